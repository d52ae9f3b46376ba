/*
 * Builds the selector values for two v2 routes from optional Python arguments, and returns a
 * pending HostValueError when a combination does not fit. kDataV2Decl wraps the positions and
 * resolutions methods with checked, so these run before the request is made.
 */
#include "bindings/clients/data_v2.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "bindings/exceptions.hpp"

namespace qv::py::data_clients {
namespace {

namespace v = qv::data::v2;
using core::TextList;

// Wraps a message as a pending HostValueError instead of raising it, so the caller can return it
// inside Err.
PendingError value_error(std::string text) { return host_error(ExcClass::HostValueError, std::move(text)); }

}  // namespace

// Checked in this order: both arguments give UserInMarkets (an empty list is kept as is), a user
// alone gives User, and conditions alone must hold exactly one id. For example, conditions
// ["a","b"] with no user fails with "got 2", and [] with no user fails with "got 0".
qv::Result<v::PositionAnchor, PendingError> position_anchor(std::optional<std::string_view> user,
                                                            std::optional<TextList> conditions) {
  if (user && conditions) {
    return v::PositionAnchor(
        v::PositionAnchor::UserInMarkets{std::string(*user), {conditions->begin(), conditions->end()}});
  }
  if (user) return v::PositionAnchor(v::PositionAnchor::User{std::string(*user)});
  if (!conditions) return qv::Err{value_error("positions needs user, conditions, or both")};
  if (conditions->size() != 1) {
    return qv::Err{value_error("positions without user takes exactly one condition, got " +
                               std::to_string(conditions->size()))};
  }
  return v::PositionAnchor(v::PositionAnchor::Market{(*conditions)[0]});
}

qv::Result<v::ResolutionKey, PendingError> resolution_key(std::optional<std::string_view> question_id,
                                                          std::optional<TextList> conditions,
                                                          std::optional<TextList> event_ids) {
  // Only presence is counted, not content. question_id "" together with conditions [] gives given
  // = 2 and is refused.
  int given = (question_id ? 1 : 0) + (conditions ? 1 : 0) + (event_ids ? 1 : 0);
  if (given != 1) return qv::Err{value_error("resolutions takes exactly one of question_id, conditions or event_ids")};
  if (question_id) return v::ResolutionKey(v::ResolutionKey::QuestionId{std::string(*question_id)});
  // The conditions list is copied element by element into the key's own container; event_ids is
  // copied the same way below.
  if (conditions) return v::ResolutionKey(v::ResolutionKey::Conditions{{conditions->begin(), conditions->end()}});
  return v::ResolutionKey(v::ResolutionKey::EventIds{{event_ids->begin(), event_ids->end()}});
}

}  // namespace qv::py::data_clients
