#include "gamma/types/event.hpp"

namespace qv::json {

bool Codec<gamma::Event>::read(Reader& r, gamma::Event& out) { return RecordInfo<gamma::Event>::read(r, out); }
Value Codec<gamma::Event>::write(const gamma::Event& v) { return RecordInfo<gamma::Event>::write(v); }
Value Codec<gamma::Event>::write_owned(gamma::Event& v) { return RecordInfo<gamma::Event>::write_owned(v); }

}  // namespace qv::json
