// The first-generation data clients: DataApi / DataApiSync and their eight
// group classes, each declared once and made as both twins.
#pragma once

#include "bindings/declare.hpp"
#include "bindings/exceptions.hpp"
#include "data/client.hpp"
#include "data/error.hpp"

namespace qv::py {

// The exception for a data-client failure: a wrapped foundation error by
// its kind and text, a structured service error by its code with its six
// details, a paging failure as the base class. Needs no lock.
PendingError data_err(const data::DataApiError& e);

template <>
struct ServiceError<data::DataApiError> {
  static PendingError map(const data::DataApiError& e) { return data_err(e); }
};

namespace data_clients {

// The data service's classes as the module registers them: the first
// generation's in the module; DataApi.v2()'s class, the second generation's
// records and the page classes in the submodule v2.
ServiceAdditions data_additions();

}  // namespace data_clients
}  // namespace qv::py
