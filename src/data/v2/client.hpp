// DataV2: the entry object of the data service's second-generation routes.
// It holds one copy of the first-generation client's data-host HttpClient,
// so every route shares that client's pool, rate limiter (with its 429
// pause) and cap on requests in flight. Immutable and cheap to copy; every
// route constructor clones the client again.
#pragma once

#include <string>
#include <utility>

#include "core/http_client.hpp"
#include "data/client.hpp"
#include "data/v2/api/boards.hpp"
#include "data/v2/api/feeds.hpp"
#include "data/v2/api/markets.hpp"
#include "data/v2/api/service.hpp"
#include "data/v2/api/wallet.hpp"
#include "data/v2/envelope.hpp"
#include "data/v2/page_stream.hpp"

namespace qv::data::v2 {

class DataV2 {
 public:
  // Always the data host: never the profit-and-loss or leaderboard host.
  explicit DataV2(const DataApi& api) : client_(api.data_client().clone()) {}

  const core::HttpClient& client() const noexcept { return client_; }

  // Feeds.
  ListTrades trades() const { return ListTrades(client_.clone()); }
  ListActivity activity(std::string_view user) const { return ListActivity(client_.clone(), user); }
  ListComboActivity combo_activity(std::string_view user) const {
    return ListComboActivity(client_.clone(), user);
  }

  // Wallet.
  ListPositions positions(const PositionAnchor& anchor) const { return ListPositions(client_.clone(), anchor); }
  ListComboPositions combo_positions(std::string_view user) const {
    return ListComboPositions(client_.clone(), user);
  }
  GetValue value(std::string_view user) const { return GetValue(client_.clone(), user); }
  GetUserPnl user_pnl(std::string_view user) const { return GetUserPnl(client_.clone(), user); }
  GetUserStats user_stats(std::string_view user) const { return GetUserStats(client_.clone(), user); }
  GetUserVolume user_volume(std::string_view user) const { return GetUserVolume(client_.clone(), user); }
  GetApprovals approvals(std::string_view user) const { return GetApprovals(client_.clone(), user); }

  // Boards.
  ListLeaderboard leaderboard() const { return ListLeaderboard(client_.clone()); }
  GetLeaderboardUser leaderboard_user(std::string_view user) const {
    return GetLeaderboardUser(client_.clone(), user);
  }
  ListBuildersLeaderboard builders_leaderboard() const { return ListBuildersLeaderboard(client_.clone()); }
  GetBuilderVolume builder_volume() const { return GetBuilderVolume(client_.clone()); }
  ListBiggestWinners biggest_winners() const { return ListBiggestWinners(client_.clone()); }

  // Markets and service.
  ListHolders holders(TextList conditions) const { return ListHolders(client_.clone(), conditions); }
  ListPricesHistory prices_history(std::string_view token_id) const {
    return ListPricesHistory(client_.clone(), token_id);
  }
  GetLiveVolume live_volume(TextList event_ids) const { return GetLiveVolume(client_.clone(), event_ids); }
  GetOpenInterest open_interest() const { return GetOpenInterest(client_.clone()); }
  GetResolutions resolutions(const ResolutionKey& key) const { return GetResolutions(client_.clone(), key); }
  GetStatus status() const { return GetStatus(client_.clone()); }

 private:
  core::HttpClient client_;
};

}  // namespace qv::data::v2

namespace qv::data {
inline qv::data::v2::DataV2 DataApi::v2() const { return qv::data::v2::DataV2(*this); }
}  // namespace qv::data
