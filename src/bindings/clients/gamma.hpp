// The Gamma clients: Gamma / GammaSync and their nine group classes, each
// declared once and made as both twins.
#pragma once

#include "bindings/declare.hpp"
#include "bindings/exceptions.hpp"
#include "gamma/client.hpp"
#include "gamma/error.hpp"

namespace qv::py {

// The exception for a Gamma failure: the wrapped foundation error by its
// kind and text, with no details. Needs no lock.
PendingError gamma_err(const gamma::GammaError& e);

template <>
struct ServiceError<gamma::GammaError> {
  static PendingError map(const gamma::GammaError& e) { return gamma_err(e); }
};

namespace gamma_clients {

// The Gamma classes as the module registers them.
ServiceAdditions gamma_additions();

}  // namespace gamma_clients
}  // namespace qv::py
