// The exception hierarchy of the module and the mapping of service errors to
// it. A failure travels through native code as a PendingError (class and
// text, no Python object); it becomes an exception object only with the
// interpreter lock held, at the moment it is raised or delivered.
#pragma once

#include <Python.h>

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"

namespace qv::py {

enum class ExcClass : std::uint8_t {
  // The module's hierarchy, in registration order.
  QuorvaneError,
  ApiError,
  AuthenticationError,
  ValidationError,
  RateLimitError,
  NetworkError,
  TimeoutError,
  // Internal faults: "quorvane.PanicException", derived from BaseException,
  // never a module attribute.
  Panic,
  // The host's own classes, for argument errors that surface late.
  HostValueError,
  HostTypeError,
  HostOverflowError,
  HostRuntimeError,
  HostStopAsyncIteration,  // the end of an async walk, made with no arguments
};
inline constexpr int kModuleExceptionCount = 7;

// The structured error body of the second data generation, as plain fields,
// so the data bindings can hand theirs over without this layer knowing it.
struct V2Details {
  std::uint16_t status = 0;
  std::string code;  // "invalid_request", ..., "unknown"
  bool retryable = false;
  std::string trace_id;
  std::optional<std::string> parameter;
  std::optional<double> retry_after;  // seconds
};

struct PendingError {
  ExcClass cls = ExcClass::Panic;
  std::string message;
  std::optional<V2Details> details;  // only for the module's hierarchy
};

// The class object (borrowed; created on first use, kept for the process).
// Returns nullptr with a Python error set when the class cannot be made.
PyObject* exception_class(ExcClass cls);

// A second extension built on this toolkit (the test kit) shares the classes
// of an already imported `_quorvane` instead of making its own. GIL held.
bool adopt_exception_classes(PyObject* quorvane_module);

// Substring rule over the whole text, first match wins.
ExcClass class_for_message(std::string_view message) noexcept;

// Any service error with a display text.
PendingError map_api_err(std::string message);
// The foundation's error: transport, decoding and URL failures keep their
// class whatever URL or data their text quotes (Network -> NetworkError,
// Serialization and Url -> ApiError); every other case by its text.
PendingError map_api_err(const core::ApiError& error);
PendingError map_api_err(std::string message, core::ApiErrorKind kind);
template <class E>
  requires requires(const E& e) {
    { e.to_string() } -> std::convertible_to<std::string>;
  } && (!std::same_as<E, core::ApiError>)
PendingError map_api_err(const E& error) {
  return map_api_err(std::string(error.to_string()));
}

// Attaches details (or none) to a mapped error.
inline PendingError with_details(PendingError e, std::optional<V2Details> details) {
  e.details = std::move(details);
  return e;
}

// The class of a structured data error, by its code only.
ExcClass class_for_v2_code(std::string_view code) noexcept;
// "Data API {status} {code}: {message} (trace_id {trace_id})", class by code.
PendingError data_err_v2(V2Details details, std::string_view message);
// "Pagination error: {}", raised as the base class.
PendingError data_err_paging(std::string_view text);

PendingError panic(std::string message);
PendingError host_error(ExcClass cls, std::string message);

// Makes the exception object with its six detail attributes (module
// hierarchy) and returns it, taking the interpreter lock itself if this
// thread does not hold it. Returns nullptr with a Python error set on failure.
PyObject* make_exception(const PendingError& e);
// Sets `e` as the current Python exception; GIL held. Always returns nullptr.
PyObject* raise_pending(const PendingError& e);

// Raises the panic exception with this message; GIL held. Returns nullptr.
PyObject* raise_panic(std::string_view message);

}  // namespace qv::py
