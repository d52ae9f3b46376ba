// The glue between a service's error type and the Python exception it maps
// to: each service's bindings specialise ServiceError for its error.
#pragma once

#include "bindings/exceptions.hpp"

namespace qv::py {

// How a service's error type becomes the pending Python exception:
// specialise with `static PendingError map(const E&)` next to the service's
// bindings.
template <class E>
struct ServiceError;

}  // namespace qv::py
