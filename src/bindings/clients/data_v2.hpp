// The second-generation data client: DataV2 / DataV2Sync, made from a
// DataApi / DataApiSync with v2().
#pragma once

#include "bindings/declare.hpp"
#include "data/v2/client.hpp"

namespace qv::py::data_clients {

extern TypedShell<data::v2::DataV2> kDataV2;

}  // namespace qv::py::data_clients
