// What every Gamma record header shares.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"
#include "json/value.hpp"

namespace qv::gamma {

using OptText = std::optional<std::string>;
using OptBool = std::optional<bool>;
using OptF64 = std::optional<double>;
using OptI64 = std::optional<std::int64_t>;
using OptU64 = std::optional<std::uint64_t>;
using OptJson = std::optional<json::Value>;

}  // namespace qv::gamma
