// The freshness report of the service-status route.
//
// Every record follows the second generation's record rules: fields declared
// in the byte order of their keys (the array-form order and the written
// order), undeclared keys skipped, absent optionals written as null.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"

namespace qv::data::v2 {

// One ingestion cursor that lags.
struct CursorLag {
  std::int64_t behind_max = 0;
  std::int64_t block = 0;
  std::string source;

  static constexpr auto json_record() {
    using M = CursorLag;
    return json::record("CursorLag",
                        QV_FIELD(M, "behind_max", behind_max),
                        QV_FIELD(M, "block", block),
                        QV_FIELD(M, "source", source));
  }
};

// The ingestion side of the freshness report.
struct IngestionFreshness {
  std::int64_t chain_id = 0;
  std::uint64_t cursors = 0;
  std::vector<CursorLag> lagging;
  std::optional<std::int64_t> max_synced_block;
  std::optional<std::int64_t> min_synced_block;
  std::optional<CursorLag> most_lagged;
  std::optional<std::string> network;

  static constexpr auto json_record() {
    using M = IngestionFreshness;
    return json::record("IngestionFreshness",
                        QV_FIELD(M, "chain_id", chain_id),
                        QV_FIELD(M, "cursors", cursors),
                        QV_FIELD(M, "lagging", lagging),
                        QV_FIELD(M, "max_synced_block", max_synced_block),
                        QV_FIELD(M, "min_synced_block", min_synced_block),
                        QV_FIELD(M, "most_lagged", most_lagged),
                        QV_FIELD(M, "network", network));
  }
};

// One serving mechanism's freshness.
struct ServingMechanism {
  std::int64_t age_seconds = 0;
  std::optional<std::int64_t> blocks_behind;
  std::string name;

  static constexpr auto json_record() {
    using M = ServingMechanism;
    return json::record("ServingMechanism",
                        QV_FIELD(M, "age_seconds", age_seconds),
                        QV_FIELD(M, "blocks_behind", blocks_behind),
                        QV_FIELD(M, "name", name));
  }
};

// The serving side of the freshness report.
struct ServingFreshness {
  std::optional<std::int64_t> lag_seconds;
  std::vector<ServingMechanism> mechanisms;
  std::optional<std::string> worst;

  static constexpr auto json_record() {
    using M = ServingFreshness;
    return json::record("ServingFreshness",
                        QV_FIELD(M, "lag_seconds", lag_seconds),
                        QV_FIELD(M, "mechanisms", mechanisms),
                        QV_FIELD(M, "worst", worst));
  }
};

// How fresh the served data is.
struct ServiceStatus {
  std::int64_t age_seconds = 0;
  std::string computed_at;
  IngestionFreshness ingestion;
  ServingFreshness serving;

  static constexpr auto json_record() {
    using M = ServiceStatus;
    return json::record("ServiceStatus",
                        QV_FIELD(M, "age_seconds", age_seconds),
                        QV_FIELD(M, "computed_at", computed_at),
                        QV_FIELD(M, "ingestion", ingestion),
                        QV_FIELD(M, "serving", serving));
  }
};


}  // namespace qv::data::v2
