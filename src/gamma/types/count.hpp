// The answer of the count endpoints.
#pragma once

#include "gamma/types/common.hpp"

namespace qv::gamma {

struct CountResponse {
  std::uint64_t count = 0;

  bool operator==(const CountResponse&) const = default;

  static constexpr auto json_record() { return json::record("CountResponse", QV_FIELD(CountResponse, "count", count)); }
};

}  // namespace qv::gamma
