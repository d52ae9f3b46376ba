/*
 * Reads UserResponse's role list: read_null reports a null, which stops there; anything else goes
 * to the vector codec.
 */
#include "gamma/types/user.hpp"

namespace qv::gamma {

bool deserialize_users(json::Reader& r, std::vector<UserInfo>& out) {
  bool was_null;
  if (!r.read_null(was_null)) return false;
  // out is left as the caller passed it, so it is empty only if it came in empty.
  if (was_null) return true;  // the empty list
  return json::Codec<std::vector<UserInfo>>::read(r, out);
}

}  // namespace qv::gamma
