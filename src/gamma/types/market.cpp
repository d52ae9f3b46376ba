#include "gamma/types/market.hpp"

namespace qv::json {

bool Codec<gamma::Market>::read(Reader& r, gamma::Market& out) {
  return RecordInfo<gamma::Market>::read(r, out);
}
Value Codec<gamma::Market>::write(const gamma::Market& v) { return RecordInfo<gamma::Market>::write(v); }
Value Codec<gamma::Market>::write_owned(gamma::Market& v) {
  return RecordInfo<gamma::Market>::write_owned(v);
}

}  // namespace qv::json
