// What a native task hands back to Python: a value to be made into Python
// objects, or a pending error. Built without the interpreter lock; turned
// into Python objects only with it.
#pragma once

#include <Python.h>

#include <boost/asio/awaitable.hpp>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "bindings/exceptions.hpp"
#include "bindings/record.hpp"
#include "json/value.hpp"

namespace qv::py {

// For results that need their own Python construction (pages, iterators).
class CustomYield {
 public:
  virtual ~CustomYield() = default;
  virtual PyObject* make() = 0;  // GIL held; new reference or nullptr with an error set
};

class Yield {
 public:
  Yield() = default;  // None
  static Yield none() { return Yield(); }
  static Yield number(double d) { return Yield(d); }
  static Yield record(RecordClass& cls, std::unique_ptr<RecordData> d) {
    return Yield(One{&cls, std::move(d)});
  }
  static Yield record(RecordClass& cls, json::Value v);
  static Yield records(RecordClass& cls, std::vector<std::unique_ptr<RecordData>> d) {
    return Yield(Many{&cls, std::move(d)});
  }
  static Yield json(json::Value v) { return Yield(Free{std::move(v)}); }
  static Yield error(PendingError e) { return Yield(std::move(e)); }
  static Yield custom(std::unique_ptr<CustomYield> c) { return Yield(std::move(c)); }

  // GIL held: a new reference, or nullptr with the error (or a conversion
  // failure) set as the current Python exception.
  PyObject* to_python() &&;

 private:
  struct One {
    RecordClass* cls;
    std::unique_ptr<RecordData> data;
  };
  struct Many {
    RecordClass* cls;
    std::vector<std::unique_ptr<RecordData>> data;
  };
  struct Free {
    json::Value value;
  };
  using V = std::variant<std::monostate, double, One, Many, Free, PendingError,
                         std::unique_ptr<CustomYield>>;
  template <class T>
  explicit Yield(T&& v) : v_(std::forward<T>(v)) {}
  V v_;
};

using Task = boost::asio::awaitable<Yield>;

}  // namespace qv::py
