// The order-book clients: ClobClient / ClobClientSync with their market-data
// and health groups, each declared once and made as both twins.
#pragma once

#include "bindings/declare.hpp"
#include "bindings/exceptions.hpp"
#include "clob/client.hpp"
#include "clob/error.hpp"

namespace qv::py {

// The exception for an order-book failure, with no details: a wrapped
// foundation error by its kind and text, every other case by its display
// text; the C++-only internal case is an internal fault. Needs no lock.
PendingError clob_err(const clob::ClobError& e);

template <>
struct ServiceError<clob::ClobError> {
  static PendingError map(const clob::ClobError& e) { return clob_err(e); }
};

namespace clob_clients {

// The order-book classes as the module registers them.
ServiceAdditions clob_additions();
// The root's class (the tests make roots on another base URL).
ShellClass& clob_client_class();

}  // namespace clob_clients
}  // namespace qv::py
