// The typed record reader on arbitrary bytes, for record lists of several
// shapes, and the writer on whatever it accepts.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "data/records.hpp"
#include "data/v2/error.hpp"
#include "json/record.hpp"
#include "json/utf8.hpp"
#include "json/writer.hpp"

namespace {

template <class T>
void read_and_write(std::string_view text) {
  auto got = qv::json::read_document<T>(text);
  if (got) (void)qv::json::to_compact(qv::json::to_value(got.value()));
  else (void)got.error().to_string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  read_and_write<std::vector<qv::data::Position>>(text);
  read_and_write<std::vector<qv::data::Trade>>(text);
  read_and_write<std::vector<qv::data::Activity>>(text);
  read_and_write<qv::data::v2::Body>(text);
  // As the pipeline sees a body: lossy UTF-8 first.
  read_and_write<std::vector<qv::data::Trade>>(qv::json::lossy_utf8(text));
  return 0;
}
