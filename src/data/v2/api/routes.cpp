/*
 * Builds the queries of the two routes whose selector is a variant: std::visit hands the held
 * alternative to a generic lambda, and if constexpr picks that type's branch at compile time.
 */
#include <type_traits>
#include <variant>

#include "data/v2/api/markets.hpp"
#include "data/v2/api/wallet.hpp"

namespace qv::data::v2 {

ListPositions::ListPositions(core::HttpClient client, const PositionAnchor& anchor)
    : Paged(std::move(client), "/v2/positions") {
  std::visit(
      [this](const auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, PositionAnchor::User>) {
          add("user", a.user);
        } else if constexpr (std::is_same_v<A, PositionAnchor::Market>) {
          add("condition", a.condition);  // also when empty
        } else {
          // The final else takes any alternative that is neither User nor Market, here the
          // wallet-and-market anchor, so that alternative must carry both .user and .conditions.
          add("user", a.user);
          add_csv("condition", a.conditions);
        }
      },
      anchor.value);
}

GetResolutions::GetResolutions(core::HttpClient client, const ResolutionKey& key)
    : EnvelopeRequest(std::move(client), "/v2/resolutions") {
  std::visit(
      [this](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, ResolutionKey::QuestionId>) {
          add("question_id", k.question_id);  // also when empty
        } else if constexpr (std::is_same_v<K, ResolutionKey::Conditions>) {
          add_csv("condition", k.conditions);
        } else {
          // Likewise, whatever key is neither QuestionId nor Conditions lands here and needs
          // .event_ids.
          add_csv("event_id", k.event_ids);
        }
      },
      key.value);
}

}  // namespace qv::data::v2
