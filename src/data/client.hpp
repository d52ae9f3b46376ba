// DataApi: the data service's client. Built once from DataApiBuilder, then
// shared; it hands out endpoint groups, each holding a copy of the data
// host's HttpClient. Copies share one pool, one rate limiter and one cap on
// requests in flight, so every group of one DataApi counts against the same
// limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/http_client.hpp"
#include "core/service_client.hpp"
#include "data/api/builders.hpp"
#include "data/api/health.hpp"
#include "data/api/holders.hpp"
#include "data/api/leaderboard.hpp"
#include "data/api/live_volume.hpp"
#include "data/api/open_interest.hpp"
#include "data/api/trades.hpp"
#include "data/api/users.hpp"
#include "data/defaults.hpp"
#include "data/error.hpp"
#include "util/result.hpp"

namespace qv::data {

class DataApi;
namespace v2 {
class DataV2;
}

class DataApiBuilder {
 public:
  // Nothing is checked here; a bad URL shows at build().
  DataApiBuilder& base_url(std::string url) & {
    options_.base_url = std::move(url);
    return *this;
  }
  DataApiBuilder base_url(std::string url) && { return std::move(base_url(std::move(url))); }
  DataApiBuilder& timeout_ms(std::uint64_t ms) & {
    options_.timeout_ms = ms;
    return *this;
  }
  DataApiBuilder timeout_ms(std::uint64_t ms) && { return std::move(timeout_ms(ms)); }
  DataApiBuilder& pool_size(std::size_t n) & {
    options_.pool_size = n;
    return *this;
  }
  DataApiBuilder pool_size(std::size_t n) && { return std::move(pool_size(n)); }

  // The first failure decides: the connection client ("Network error:
  // builder error"), then the data URL, the profit-and-loss URL and the
  // leaderboard URL ("URL error: ..."). Sends nothing.
  Result<DataApi, DataApiError> build() const;

  const std::string& base_url() const noexcept { return options_.base_url; }
  const std::string& pnl_url() const noexcept { return pnl_url_; }
  const std::string& leaderboard_url() const noexcept { return leaderboard_url_; }
  std::uint64_t timeout_ms() const noexcept { return options_.timeout_ms; }
  std::size_t pool_size() const noexcept { return options_.pool_size; }

 private:
  friend class DataApi;
  DataApiBuilder() = default;

  // The data host's settings. Its retry and max_concurrent have no setter:
  // the service's defaults always apply.
  core::ClientOptions options_{kDefaults};
  std::string pnl_url_ = kDefaultPnlUrl;
  std::string leaderboard_url_ = kDefaultLeaderboardUrl;
};

class DataApi {
 public:
  static DataApiBuilder builder() { return DataApiBuilder(); }

  // The groups; infallible and cheap (a copy of the data host's client).
  UserApi user(std::string address) const { return UserApi(data_client_, std::move(address)); }
  Trades trades() const { return Trades(data_client_); }
  Holders holders() const { return Holders(data_client_); }
  LeaderboardApi leaderboard() const { return LeaderboardApi(data_client_); }
  BuildersApi builders() const { return BuildersApi(data_client_); }
  LiveVolumeApi live_volume() const { return LiveVolumeApi(data_client_); }
  OpenInterestApi open_interest() const { return OpenInterestApi(data_client_); }
  Health health() const { return Health(data_client_); }
  // The second-generation routes over a copy of the data host's client
  // (defined with DataV2, in data/v2/client.hpp).
  qv::data::v2::DataV2 v2() const;

  // Every request goes to the data host; the other two are kept, unused.
  const core::HttpClient& data_client() const noexcept { return data_client_; }
  const core::HttpClient& pnl_client() const noexcept { return pnl_client_; }
  const core::HttpClient& leaderboard_client() const noexcept { return leaderboard_client_; }

 private:
  friend class DataApiBuilder;
  DataApi(core::HttpClient data, core::HttpClient pnl, core::HttpClient leaderboard)
      : data_client_(std::move(data)),
        pnl_client_(std::move(pnl)),
        leaderboard_client_(std::move(leaderboard)) {}

  core::HttpClient data_client_;
  core::HttpClient pnl_client_;
  core::HttpClient leaderboard_client_;
};

}  // namespace qv::data
