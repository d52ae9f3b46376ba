// Every entry from Python into native code goes through `boundary`: a C++
// exception becomes the panic exception instead of crossing into the host.
// A forced unwind (a thread ended by the host at shutdown) passes through.
#pragma once

#include <cxxabi.h>

#include <exception>
#include <string>

#include "bindings/exceptions.hpp"

namespace qv::py {

// The text of an in-flight exception, for panic messages.
inline std::string describe(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (abi::__forced_unwind&) {
    throw;
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "unknown exception";
  }
}

template <class R, class F>
R boundary(R on_fault, F&& body) {
  try {
    return body();
  } catch (abi::__forced_unwind&) {
    throw;
  } catch (...) {
    raise_panic(describe(std::current_exception()));
  }
  return on_fault;
}

}  // namespace qv::py
