// Small RAII layer over the limited C API: owned references and the two ways
// a thread holds or gives up the interpreter lock. Everything else in the
// bindings is written against these.
#pragma once

#include <Python.h>

#include <string>
#include <string_view>
#include <utility>

namespace qv::py {

// An owned (strong) reference; empty means "no object" (usually: an error is set).
class Ref {
 public:
  Ref() noexcept = default;
  static Ref steal(PyObject* o) noexcept { return Ref(o); }
  static Ref borrow(PyObject* o) noexcept {
    Py_XINCREF(o);
    return Ref(o);
  }
  Ref(const Ref& o) noexcept : p_(o.p_) { Py_XINCREF(p_); }
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  Ref& operator=(Ref o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~Ref() { Py_XDECREF(p_); }

  PyObject* get() const noexcept { return p_; }
  PyObject* release() noexcept { return std::exchange(p_, nullptr); }
  explicit operator bool() const noexcept { return p_ != nullptr; }

 private:
  explicit Ref(PyObject* p) noexcept : p_(p) {}
  PyObject* p_ = nullptr;
};

// Releases the interpreter lock for its scope (PyEval_SaveThread) and takes it
// back on every way out.
class AllowThreads {
 public:
  AllowThreads() noexcept : state_(PyEval_SaveThread()) {}
  ~AllowThreads() {
    if (state_) PyEval_RestoreThread(state_);
  }
  AllowThreads(const AllowThreads&) = delete;
  AllowThreads& operator=(const AllowThreads&) = delete;
  // Takes the lock back early (it is not released again by the destructor).
  void restore() {
    PyEval_RestoreThread(std::exchange(state_, nullptr));
  }
  // For a thread that must never take the lock again (interpreter shut down).
  void abandon() noexcept { state_ = nullptr; }

 private:
  PyThreadState* state_;
};

// Holds the interpreter lock for its scope from any thread; re-entrant, so a
// thread that already holds it neither takes nor gives it back.
class Gil {
 public:
  Gil() noexcept : state_(PyGILState_Ensure()) {}
  ~Gil() { PyGILState_Release(state_); }
  Gil(const Gil&) = delete;
  Gil& operator=(const Gil&) = delete;

 private:
  PyGILState_STATE state_;
};

inline Ref str(std::string_view s) {
  return Ref::steal(PyUnicode_FromStringAndSize(s.data(), static_cast<Py_ssize_t>(s.size())));
}

// The UTF-8 text of a str; false with the host's error (UnicodeEncodeError
// for a lone surrogate) set on failure.
inline bool utf8(PyObject* s, std::string& out) {
  Py_ssize_t n = 0;
  const char* p = PyUnicode_AsUTF8AndSize(s, &n);
  if (!p) return false;
  out.assign(p, static_cast<std::size_t>(n));
  return true;
}

// str's own upper() applied to `s` (a str, or an instance of a subclass): the
// full Unicode upper-case mapping as a plain str, whatever a subclass does to
// upper(). Null with the host's error set on failure.
inline Ref upper_str(PyObject* s) {
  static PyObject* name = PyUnicode_InternFromString("upper");
  if (!name) return Ref();
  return Ref::steal(PyObject_CallMethodObjArgs(reinterpret_cast<PyObject*>(&PyUnicode_Type), name, s, nullptr));
}

// The qualified name of an object's type, for error texts.
std::string type_qualname(PyObject* o);

// Raises `type` with a UTF-8 message; always returns nullptr.
PyObject* raise(PyObject* type, std::string_view message);

// The text of str(o), or "<unprintable>" when that fails (never leaves an error set).
std::string to_text(PyObject* o);

}  // namespace qv::py
