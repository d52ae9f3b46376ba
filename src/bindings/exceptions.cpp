/*
 * Creates the module's exception classes on first use, maps service failures to PendingError
 * values, and turns those values into raised Python exceptions. Classes of the module hierarchy
 * sit in g_classes, indexed by their ExcClass value. Each of them except QuorvaneError derives
 * from QuorvaneError, which is made first when needed. An error's class comes from its kind, its
 * v2 code or substrings of its text. make_exception builds the instance and gives module-hierarchy
 * instances six detail attributes, and raise_pending sets that instance as the current exception.
 */
#include "bindings/exceptions.hpp"

#include <array>

#include "bindings/py.hpp"

namespace qv::py {
namespace {

// The order must follow ExcClass, because kNames[i] names the class whose enum value is i.
constexpr std::array<const char*, kModuleExceptionCount> kNames = {
    "QuorvaneError", "ApiError",     "AuthenticationError", "ValidationError",
    "RateLimitError", "NetworkError", "TimeoutError",
};

// One-time cells. Creation happens with the interpreter lock held and never
// gives it up, so no second thread can observe a half-made cell.
PyObject* g_classes[kModuleExceptionCount] = {};
// Panic is kept outside g_classes because its value lies past kModuleExceptionCount and it derives
// from BaseException.
PyObject* g_panic = nullptr;

// On failure this raises the panic exception and returns nullptr, which callers pass on as an
// error with the exception set.
PyObject* create(const char* qualified, PyObject* base) {
  PyObject* cls = PyErr_NewException(qualified, base, nullptr);
  if (!cls) {
    PyErr_Clear();
    raise_panic("Failed to initialize new exception type.");
  }
  return cls;
}

}  // namespace

PyObject* exception_class(ExcClass cls) {
  switch (cls) {
    case ExcClass::HostValueError: return PyExc_ValueError;
    case ExcClass::HostTypeError: return PyExc_TypeError;
    case ExcClass::HostOverflowError: return PyExc_OverflowError;
    case ExcClass::HostRuntimeError: return PyExc_RuntimeError;
    case ExcClass::HostStopAsyncIteration: return PyExc_StopAsyncIteration;
    case ExcClass::Panic:
      if (!g_panic) {
        // A failure leaves g_panic null with an error set, so the next call tries to create the
        // class again.
        g_panic = PyErr_NewException("quorvane.PanicException", PyExc_BaseException, nullptr);
      }
      return g_panic;
    default: break;
  }
  // Only the module hierarchy reaches this point, so i is below kModuleExceptionCount.
  auto i = static_cast<std::size_t>(cls);
  if (g_classes[i]) return g_classes[i];
  PyObject* base = PyExc_Exception;
  // For example, a first request for TimeoutError makes quorvane.QuorvaneError from Exception,
  // then makes quorvane.TimeoutError from it.
  if (cls != ExcClass::QuorvaneError) {
    base = exception_class(ExcClass::QuorvaneError);
    if (!base) return nullptr;
  }
  std::string qualified = std::string("quorvane.") + kNames[i];
  g_classes[i] = create(qualified.c_str(), base);
  return g_classes[i];
}

// The module's attributes arrive as new references and replace the cached ones. A missing name
// stops the loop with the earlier entries already swapped.
bool adopt_exception_classes(PyObject* module) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    PyObject* cls = PyObject_GetAttrString(module, kNames[i]);
    if (!cls) return false;
    PyObject* old = g_classes[i];
    g_classes[i] = cls;
    Py_XDECREF(old);
  }
  return true;
}

// The checks are case-sensitive and their order decides overlaps: "Authentication timeout" gives
// AuthenticationError, and "429 connection reset" gives RateLimitError.
ExcClass class_for_message(std::string_view m) noexcept {
  auto has = [m](std::string_view s) { return m.find(s) != std::string_view::npos; };
  if (has("Authentication")) return ExcClass::AuthenticationError;
  if (has("Rate limit") || has("429")) return ExcClass::RateLimitError;
  if (has("Validation")) return ExcClass::ValidationError;
  if (has("timeout") || has("Timeout")) return ExcClass::TimeoutError;
  if (has("Network") || has("connection")) return ExcClass::NetworkError;
  return ExcClass::ApiError;
}

PendingError map_api_err(std::string message) {
  ExcClass cls = class_for_message(message);
  return PendingError{cls, std::move(message), std::nullopt};
}

// Transport and decoding kinds keep their class even when their text quotes a word such as
// "timeout".
PendingError map_api_err(std::string message, core::ApiErrorKind kind) {
  switch (kind) {
    case core::ApiErrorKind::Network:
      return PendingError{ExcClass::NetworkError, std::move(message), std::nullopt};
    case core::ApiErrorKind::Serialization:
    case core::ApiErrorKind::Url:
      return PendingError{ExcClass::ApiError, std::move(message), std::nullopt};
    default:
      return map_api_err(std::move(message));
  }
}

PendingError map_api_err(const core::ApiError& error) {
  return map_api_err(error.to_string(), error.kind());
}

ExcClass class_for_v2_code(std::string_view code) noexcept {
  if (code == "invalid_request") return ExcClass::ValidationError;
  if (code == "request_timeout") return ExcClass::TimeoutError;
  if (code == "rate_limited") return ExcClass::RateLimitError;
  return ExcClass::ApiError;
}

// For status 400, code "invalid_request", message "bad limit" and trace "t1", this gives "Data API
// 400 invalid_request: bad limit (trace_id t1)" as a ValidationError with the details kept.
PendingError data_err_v2(V2Details d, std::string_view message) {
  std::string text = "Data API ";
  text += std::to_string(d.status);
  text += ' ';
  text += d.code;
  text += ": ";
  text += message;
  text += " (trace_id ";
  text += d.trace_id;
  text += ')';
  ExcClass cls = class_for_v2_code(d.code);
  return PendingError{cls, std::move(text), std::move(d)};
}

PendingError data_err_paging(std::string_view text) {
  return PendingError{ExcClass::QuorvaneError, "Pagination error: " + std::string(text), std::nullopt};
}

PendingError panic(std::string message) {
  return PendingError{ExcClass::Panic, std::move(message), std::nullopt};
}

PendingError host_error(ExcClass cls, std::string message) {
  return PendingError{cls, std::move(message), std::nullopt};
}

namespace {

// A failed conversion reaches set as an empty Ref and makes it return false, leaving the Python
// error set. Without details, all six attributes are set to None.
bool set_details(PyObject* exc, const std::optional<V2Details>& d) {
  auto set = [exc](const char* name, Ref value) {
    if (!value) return false;
    return PyObject_SetAttrString(exc, name, value.get()) == 0;
  };
  auto none = [] { return Ref::borrow(Py_None); };
  if (!d) {
    for (const char* name : {"status", "code", "retryable", "trace_id", "parameter", "retry_after"}) {
      if (!set(name, none())) return false;
    }
    return true;
  }
  return set("status", Ref::steal(PyLong_FromLong(d->status))) &&
         set("code", str(d->code)) &&
         set("retryable", Ref::borrow(d->retryable ? Py_True : Py_False)) &&
         set("trace_id", str(d->trace_id)) &&
         set("parameter", d->parameter ? str(*d->parameter) : none()) &&
         set("retry_after", d->retry_after ? Ref::steal(PyFloat_FromDouble(*d->retry_after)) : none());
}

}  // namespace

PyObject* make_exception(const PendingError& e) {
  Gil gil;
  PyObject* cls = exception_class(e.cls);
  if (!cls) return nullptr;
  // StopAsyncIteration is called with no arguments, so the message is ignored.
  if (e.cls == ExcClass::HostStopAsyncIteration) return PyObject_CallNoArgs(cls);
  Ref msg = str(e.message);
  if (!msg) return nullptr;
  Ref exc = Ref::steal(PyObject_CallFunctionObjArgs(cls, msg.get(), nullptr));
  if (!exc) return nullptr;
  // Only the module hierarchy gets detail attributes, so Panic and the host classes skip this
  // step.
  if (static_cast<int>(e.cls) < kModuleExceptionCount && !set_details(exc.get(), e.details)) {
    PyErr_Clear();
    raise_panic("an exception instance accepts attributes");
    return nullptr;
  }
  return exc.release();
}

PyObject* raise_pending(const PendingError& e) {
  Ref exc = Ref::steal(make_exception(e));
  // When building the exception failed, the error that make_exception set stays pending.
  if (exc) PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exc.get())), exc.get());
  return nullptr;
}

PyObject* raise_panic(std::string_view message) {
  PyObject* cls = exception_class(ExcClass::Panic);
  if (!cls) return nullptr;
  return raise(cls, message);
}

// The error is cleared before the "?" fallback so the caller has no exception left pending.
std::string type_qualname(PyObject* o) {
  Ref name = Ref::steal(PyType_GetQualName(Py_TYPE(o)));
  std::string out;
  if (!name || !utf8(name.get(), out)) {
    PyErr_Clear();
    return "?";
  }
  return out;
}

PyObject* raise(PyObject* type, std::string_view message) {
  Ref msg = str(message);
  if (msg) PyErr_SetObject(type, msg.get());
  return nullptr;
}

// As with type_qualname, the error is cleared so the fallback text leaves no exception pending.
std::string to_text(PyObject* o) {
  Ref s = Ref::steal(PyObject_Str(o));
  std::string out;
  if (!s || !utf8(s.get(), out)) {
    PyErr_Clear();
    return "<unprintable>";
  }
  return out;
}

}  // namespace qv::py
