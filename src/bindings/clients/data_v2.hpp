// The second-generation data client: DataV2 / DataV2Sync, made from a
// DataApi / DataApiSync with v2().
#pragma once

#include "bindings/declare.hpp"
#include "data/v2/client.hpp"

namespace qv::py {

// Reached through DataApi.v2(), but registered in the submodule v2 with the
// second generation's records and pages.
template <>
inline constexpr Target home_of<data::v2::DataV2> = Target::V2;

namespace data_clients {

// Named here, not only through its declaration: the first generation's
// root, in another file, has the accessor that makes it.
extern TypedShell<data::v2::DataV2> kDataV2;

// The submodule's classes as the module registers them: records, the
// client, then the page classes.
ServiceAdditions data_v2_additions();

}  // namespace data_clients
}  // namespace qv::py
