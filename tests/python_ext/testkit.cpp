// _quorvane_testkit: a test-only extension declared with the binding toolkit,
// so the Python tests can drive the binder, both call shapes, the bridge,
// record objects and the error mapping before any service binding exists.
// Never installed.
#include <Python.h>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <stdexcept>

#include "bindings/call.hpp"
#include "bindings/clients/clob.hpp"
#include "bindings/exceptions.hpp"
#include "bindings/lifecycle.hpp"
#include "bindings/record.hpp"
#include "bindings/registry.hpp"
#include "bindings/runtime.hpp"
#include "bindings/shell.hpp"
#include "core/http_client.hpp"
#include "core/ping.hpp"
#include "core/rate_limit.hpp"
#include "core/request.hpp"
#include "json/parse.hpp"

// GCC 12 misreads the frame allocator of Asio's awaitable as a mismatched
// new/delete pair in large coroutines.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

namespace asio = boost::asio;
using namespace qv::py;
using qv::json::Value;

// ---- records -------------------------------------------------------------

const Attr kRecordAttrs[] = {
    {"condition_id"}, {"token_id"}, {"time"}, {"_id"}, {"a__b"},
    {"price", "p"},   {"kind", "type"},
};
RecordClass kKitRecord{"KitRecord", {std::begin(kRecordAttrs), std::end(kRecordAttrs)}};
const Attr kV2Attrs[] = {{"value"}};
RecordClass kKitV2Record{"KitV2Record", {std::begin(kV2Attrs), std::end(kV2Attrs)}};

// ---- the client ------------------------------------------------------------

// What a client is built from, kept so `tuned` can rebuild it with a
// limiter or another retry policy.
struct Settings {
  std::string base_url = "http://127.0.0.1:9";
  std::optional<std::uint64_t> timeout_ms;
  std::optional<std::size_t> pool_size;
  std::size_t max_concurrent = 2;
  std::optional<std::uint32_t> rate_limit;  // one global bucket: limit per window
  std::uint64_t rate_window_ms = 1000;
  qv::core::RetryConfig retry;
};

struct Client {
  qv::core::HttpClient http;
  Settings settings;
};

const char* const kSideWords[] = {"BUY", "SELL"};
const Words kSide{kSideWords};
const char* const kPeriodWords[] = {"day", "week", "month", "all"};
const Words kPeriod{kPeriodWords};
const char* const kDirectionWords[] = {"ASC", "DESC"};
const Words kDirection{kDirectionWords};

// The rules the echo's enumerations exercise besides the default one
// (upper-cased, refused at the call).
constexpr WordRule kAtRun{Match::Upper, When::Run};
constexpr WordRule kExact{Match::Exact, When::Call};

qv::Result<Held, PendingError> build_client(Settings s) {
  qv::core::HttpClientBuilder b(s.base_url);
  if (s.timeout_ms) b.timeout_ms(*s.timeout_ms);
  if (s.pool_size) b.pool_size(*s.pool_size);
  b.max_concurrent(s.max_concurrent);
  if (s.rate_limit) {
    auto window = std::chrono::duration_cast<qv::core::Duration>(
        std::chrono::milliseconds(s.rate_window_ms));
    auto limiter = qv::core::RateLimiter::create({*s.rate_limit, window}, {});
    if (!limiter) {
      return qv::Err{host_error(ExcClass::HostValueError, qv::core::describe(limiter.error()))};
    }
    b.rate_limiter(std::move(limiter.value()));
  }
  b.retry_config(s.retry);
  auto built = b.build();
  if (!built) return qv::Err{map_api_err(built.error())};
  return Held(std::make_shared<Client>(Client{std::move(built.value()), std::move(s)}));
}

const Param kCtorParams[] = {
    kw("base_url", Kind::Text), kw("timeout_ms", Kind::U64), kw("pool_size", Kind::U64),
    kw("max_concurrent", Kind::U64),
};

qv::Result<Held, PendingError> make_client(Args& a) {
  Settings s;
  if (auto* u = a.text(0)) s.base_url = *u;
  s.timeout_ms = a.u64(1);
  if (auto p = a.u64(2)) s.pool_size = static_cast<std::size_t>(*p);
  if (auto m = a.u64(3)) s.max_concurrent = static_cast<std::size_t>(*m);
  return build_client(std::move(s));
}
const Ctor kCtor{kCtorParams, &make_client};

// echo: every converter kind; the task hands the converted values back as a
// record, so both twins and the bridge carry them.
const Param kEchoParams[] = {
    arg("text", Kind::Text),
    arg_opt("maybe", Kind::Text),
    kw("texts", Kind::TextList),
    kw("limit", Kind::U32),
    kw("offset", Kind::I32),
    kw("start", Kind::I64),
    kw("big", Kind::U64),
    kw("ids", Kind::I64List),
    kw("ratio", Kind::F64),
    kw("flag", Kind::Bool),
    kw_word("side", kSide),
    kw_words("sides", kSide),
    kw_word("late_side", kSide, kAtRun),
    kw_word("time_period", kPeriod, kExact),
    kw_word("interval", kPeriod, kExact, "interval"),
    kw_word("sort_direction", kDirection, kExact),
    kw_words("periods", kPeriod, kExact, "period"),
};

Value texts_value(const std::vector<std::string>& v) {
  Value out = Value::array();
  for (const auto& s : v) out.push_back(Value(s));
  return out;
}

Task echo_body(std::shared_ptr<Client>, Args a) {
  auto late = a.word(12);
  if (!late) co_return Yield::error(late.error());
  Value out = Value::object();
  out.insert("text", Value(*a.text(0)));
  if (auto* s = a.text(1)) out.insert("maybe", Value(*s));
  if (auto* t = a.texts(2)) out.insert("texts", texts_value(*t));
  if (auto v = a.u32(3)) out.insert("limit", Value::u64(*v));
  if (auto v = a.i32(4)) out.insert("offset", Value::i64(*v));
  if (auto v = a.i64(5)) out.insert("start", Value::i64(*v));
  if (auto v = a.u64(6)) out.insert("big", Value::u64(*v));
  if (auto* v = a.ints(7)) {
    Value arr = Value::array();
    for (auto i : *v) arr.push_back(Value::i64(i));
    out.insert("ids", std::move(arr));
  }
  if (auto v = a.f64(8)) out.insert("ratio", Value(*v));
  if (auto v = a.flag(9)) out.insert("flag", Value::boolean(*v));
  if (auto w = a.word(10); w && *w >= 0) out.insert("side", Value(kSideWords[*w]));
  if (auto w = a.word_list(11); w && a.given(11)) {
    Value arr = Value::array();
    for (int i : *w) arr.push_back(Value(kSideWords[i]));
    out.insert("sides", std::move(arr));
  }
  if (*late >= 0) out.insert("late_side", Value(kSideWords[*late]));
  if (auto w = a.word(13); w && *w >= 0) out.insert("time_period", Value(kPeriodWords[*w]));
  co_return Yield::record(kKitRecord, std::move(out));
}

// sleep: a cancellable wait, then the number of milliseconds.
const Param kSleepParams[] = {arg("ms", Kind::U64)};
Task sleep_body(std::shared_ptr<Client>, Args a) {
  asio::steady_timer timer(co_await asio::this_coro::executor);
  timer.expires_after(std::chrono::milliseconds(*a.u64(0)));
  co_await timer.async_wait(asio::use_awaitable);
  co_return Yield::number(static_cast<double>(*a.u64(0)));
}

// fail: a service error mapped as the bindings map theirs. `kind` names the
// foundation error case (Api, Network, Serialization, Url...), else the
// message alone decides.
const char* const kKindWords[] = {"API",     "AUTHENTICATION", "VALIDATION", "RATELIMIT",
                                  "TIMEOUT", "NETWORK",        "SERIALIZATION", "URL"};
const Words kKinds{kKindWords};
const Param kFailParams[] = {arg("message", Kind::Text), kw_word("kind", kKinds)};
Task fail_body(std::shared_ptr<Client>, Args a) {
  auto kind = a.word(1);
  if (*kind < 0) co_return Yield::error(map_api_err(*a.text(0)));
  co_return Yield::error(map_api_err(*a.text(0), static_cast<qv::core::ApiErrorKind>(*kind)));
}

const Param kFailV2Params[] = {
    arg("status", Kind::U32),  arg("code", Kind::Text),     arg("message", Kind::Text),
    arg("trace_id", Kind::Text), kw("retryable", Kind::Bool), kw("parameter", Kind::Text),
    kw("retry_after", Kind::F64),
};
Task fail_v2_body(std::shared_ptr<Client>, Args a) {
  V2Details d;
  d.status = static_cast<std::uint16_t>(*a.u32(0));
  d.code = *a.text(1);
  d.retryable = a.flag(4).value_or(false);
  d.trace_id = *a.text(3);
  if (auto* p = a.text(5)) d.parameter = *p;
  d.retry_after = a.f64(6);
  co_return Yield::error(data_err_v2(std::move(d), *a.text(2)));
}

const Param kPagingParams[] = {arg("text", Kind::Text)};
Task paging_body(std::shared_ptr<Client>, Args a) { co_return Yield::error(data_err_paging(*a.text(0))); }

Task throw_body(std::shared_ptr<Client>, Args) {
  throw std::runtime_error("boom");
  co_return Yield::none();
}

// ping: one timed GET of the base URL through the permit and the limiter.
Task ping_body(std::shared_ptr<Client> c, Args) {
  auto answer = co_await qv::core::detail::timed_get(
      c->http, qv::core::PingRoute{.path = {}, .gated = true, .limiter_key = "/"});
  if (!answer) co_return Yield::error(map_api_err(answer.error()));
  std::uint16_t status = answer->response.status();
  if (status < 200 || status > 299) {
    co_return Yield::error(map_api_err(qv::core::ApiError::api(status, "ping failed")));
  }
  co_return Yield::number(std::chrono::duration<double>(answer->elapsed).count());
}

// fetch: GET of base URL + path through the full send pipeline (permit,
// limiter, retry), the JSON body as a record. `limit`, `cursor` and `tags`
// go into the query in that order, each only when given.
const Param kFetchParams[] = {arg("path", Kind::Text), kw("limit", Kind::U32),
                              kw("cursor", Kind::Text), kw("tags", Kind::TextList)};
Task fetch_body(std::shared_ptr<Client> c, Args a) {
  std::optional<std::string> cursor;
  if (auto* s = a.text(2)) cursor = *s;
  qv::core::Request<Value, qv::core::ApiError> request(c->http, *a.text(0));
  request.query_opt("limit", a.u32(1)).query_opt("cursor", cursor);
  if (auto* tags = a.texts(3)) request.query_many("tags", *tags);
  auto value = co_await std::move(request).send();
  if (!value) co_return Yield::error(map_api_err(value.error()));
  co_return Yield::record(kKitRecord, std::move(value).value());
}

// permits: free permits of the cap on requests in flight (GIL held, no task).
PyObject* permits(PyObject*, const Held& held, Args&, Twin) {
  auto& sem = std::static_pointer_cast<Client>(held)->http.concurrency();
  return PyLong_FromSize_t(sem ? sem->available() : 0);
}

// The knobs of `tuned` (defined after the class it makes).
const Param kTunedParams[] = {kw("rate_limit", Kind::U32), kw("rate_window_ms", Kind::U64),
                              kw("max_retries", Kind::U32), kw("backoff_ms", Kind::U64)};

// record: a KitRecord holding the parsed JSON text (GIL held, no task).
const Param kRecordParams[] = {arg("json", Kind::Text)};
PyObject* record(PyObject*, const Held&, Args& a, Twin) {
  auto v = qv::json::parse_value(*a.text(0));
  if (!v) return raise_pending(host_error(ExcClass::HostValueError, v.error().to_string()));
  return make_record(kKitRecord, std::move(v.value()));
}

// on_worker: calls `fn` on a worker thread of the runtime the twin uses and
// returns what it returned, or the text of what it raised. This breaks the
// rule that tasks hold no Python object, which only a test may do.
PyObject* on_worker(PyObject*, const Held&, Args&, Twin);
// child(): an accessor, the new object sharing this one's client.
PyObject* child(PyObject*, const Held& held, Args&, Twin twin);
PyObject* tuned(PyObject*, const Held& held, Args& a, Twin twin);

const Method kMethods[] = {
    {"echo", kEchoParams, &coro<Client, &echo_body>},
    {"sleep", kSleepParams, &coro<Client, &sleep_body>},
    {"fail", kFailParams, &coro<Client, &fail_body>},
    {"fail_v2", kFailV2Params, &coro<Client, &fail_v2_body>},
    {"fail_paging", kPagingParams, &coro<Client, &paging_body>},
    {"throw", {}, &coro<Client, &throw_body>},
    {"ping", {}, &coro<Client, &ping_body>},
    {"fetch", kFetchParams, &coro<Client, &fetch_body>, nullptr, "Fetches one record."},
    {"permits", {}, nullptr, &permits},
    {"tuned", kTunedParams, nullptr, &tuned},
    {"record", kRecordParams, nullptr, &record},
    {"on_worker", {}, nullptr, &on_worker},
    {"child", {}, nullptr, &child},
};
ShellClass kKit{"Kit", kMethods, &kCtor};

// A class with no constructor, reached through an accessor.
const Method kChildMethods[] = {{"echo", kEchoParams, &coro<Client, &echo_body>}};
ShellClass kKitChild{"KitChild", kChildMethods};

PyObject* child(PyObject*, const Held& held, Args&, Twin twin) { return make_shell(kKitChild, twin, held); }

// tuned: a new object of the same twin on a new client built like this one,
// plus a global rate limit and/or another retry policy (the back-off cap
// stays at 10 s, so a Retry-After of a few seconds sets the sleep).
PyObject* tuned(PyObject*, const Held& held, Args& a, Twin twin) {
  Settings s = std::static_pointer_cast<Client>(held)->settings;
  if (auto n = a.u32(0)) s.rate_limit = *n;
  if (auto w = a.u64(1)) s.rate_window_ms = *w;
  if (auto n = a.u32(2)) s.retry.max_retries = *n;
  if (auto ms = a.u64(3)) s.retry.initial_backoff_ms = *ms;
  auto client = build_client(std::move(s));
  if (!client) return raise_pending(client.error());
  return make_shell(kKit, twin, client.value());
}


PyObject* on_worker(PyObject*, const Held&, Args&, Twin) {
  Ref mod = Ref::steal(PyImport_ImportModule("_quorvane_testkit"));
  if (!mod) return nullptr;
  PyObject* fn = PyObject_GetAttrString(mod.get(), "worker_fn");  // owned by the task
  if (!fn) return nullptr;
  auto body = [](PyObject* f) -> Task {
    Value out;
    {
      PythonSection py;
      if (!py.entered()) co_return Yield::none();
      Ref r = Ref::steal(PyObject_CallNoArgs(f));
      if (!r) {
        PyObject *t = nullptr, *v = nullptr, *tb = nullptr;
        PyErr_Fetch(&t, &v, &tb);
        PyErr_NormalizeException(&t, &v, &tb);
        out = Value(type_qualname(v) + ": " + to_text(v));
        Py_XDECREF(t);
        Py_XDECREF(v);
        Py_XDECREF(tb);
      } else {
        out = Value("returned");
      }
      Py_DECREF(f);
    }
    co_return Yield::json(std::move(out));
  };
  return run_blocking(body(fn));
}

// ---- a declared service reached through accessors only --------------------

// Groups under groups, one registered in the submodule with a group under
// it, and a group reached twice: the registration finds each class from the
// root, once, where it belongs.
struct WalkLeaf {};
struct WalkDeep {};
struct WalkInner {
  WalkLeaf leaf() const { return {}; }
};
struct WalkSub {
  WalkInner inner() const { return {}; }
  WalkDeep deep() const { return {}; }
};
struct WalkRoot {
  WalkInner inner() const { return {}; }
  WalkSub sub() const { return {}; }
};
qv::Result<WalkRoot, qv::clob::ClobError> make_walk_root() { return WalkRoot{}; }

constexpr auto kWalkLeafDecl = shell<WalkLeaf>("WalkLeaf");
constexpr auto kWalkDeepDecl = shell<WalkDeep>("WalkDeep");
constexpr auto kWalkInnerDecl =
    shell<WalkInner>("WalkInner", accessor("leaf", &WalkInner::leaf, py_shell<kWalkLeafDecl>));
constexpr auto kWalkSubDecl = shell<WalkSub>("WalkSub", accessor("inner", &WalkSub::inner, py_shell<kWalkInnerDecl>),
                                             accessor("deep", &WalkSub::deep, py_shell<kWalkDeepDecl>))
                                  .registered_in(Target::V2);
constexpr auto kWalkRootDecl =
    root<WalkRoot>("WalkRoot", ctor_from(&make_walk_root),
                   accessor("inner", &WalkRoot::inner, py_shell<kWalkInnerDecl>),
                   accessor("sub", &WalkRoot::sub, py_shell<kWalkSubDecl>));

// ---- module ----------------------------------------------------------------

const Addition kKitClasses[] = {
    record_row(kKitRecord),
    twin_row(kKit, Twin::Async),
    twin_row(kKit, Twin::Sync),
    twin_row(kKitChild, Twin::Async),
    twin_row(kKitChild, Twin::Sync),
};
const Addition kKitV2Classes[] = {record_row(kKitV2Record)};

// clob_client(base_url) / clob_client_sync(base_url): the order-book root on
// another base URL, so the tests and the demo can reach a local service.
PyObject* clob_client_on(PyObject* arg, Twin twin) {
  std::string url;
  if (!PyUnicode_Check(arg) || !utf8(arg, url)) {
    return PyErr_Occurred() ? nullptr : raise(PyExc_TypeError, "str expected");
  }
  qv::clob::ClobSettings settings;
  settings.base_url = std::move(url);
  auto built = qv::clob::Clob::with_settings(std::move(settings));
  if (!built) return raise_pending(clob_err(built.error()));
  return make_shell(clob_clients::clob_client_class(), twin,
                    std::make_shared<qv::clob::Clob>(std::move(built).value()));
}
PyObject* clob_client(PyObject*, PyObject* arg) { return clob_client_on(arg, Twin::Async); }
PyObject* clob_client_sync(PyObject*, PyObject* arg) { return clob_client_on(arg, Twin::Sync); }

// Python-side helpers the tests use.
PyObject* camel(PyObject*, PyObject* arg) {
  std::string s;
  if (!PyUnicode_Check(arg) || !utf8(arg, s)) return raise(PyExc_TypeError, "str expected");
  return str(camel_key(s)).release();
}
PyObject* json_to_python(PyObject*, PyObject* arg) {
  std::string s;
  if (!PyUnicode_Check(arg) || !utf8(arg, s)) return raise(PyExc_TypeError, "str expected");
  auto v = qv::json::parse_value(s);
  if (!v) return raise(PyExc_ValueError, v.error().to_string());
  return to_python(v.value());
}
PyObject* cpus(PyObject*, PyObject*) { return PyLong_FromUnsignedLong(available_cpus()); }
PyObject* runtimes_built(PyObject*, PyObject*) {
  return Py_BuildValue("(OO)", runtime_built(RuntimeKind::Blocking) ? Py_True : Py_False,
                       runtime_built(RuntimeKind::Bridge) ? Py_True : Py_False);
}
PyObject* quoted_text(PyObject*, PyObject* arg) {
  std::string s;
  if (!PyUnicode_Check(arg) || !utf8(arg, s)) return nullptr;
  return str(quoted(s)).release();
}

PyMethodDef kFunctions[] = {
    {"camel_key", &camel, METH_O, nullptr},
    {"json_to_python", &json_to_python, METH_O, nullptr},
    {"cpus", &cpus, METH_NOARGS, nullptr},
    {"runtimes_built", &runtimes_built, METH_NOARGS, nullptr},
    {"quoted", &quoted_text, METH_O, nullptr},
    {"clob_client", &clob_client, METH_O, nullptr},
    {"clob_client_sync", &clob_client_sync, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

int exec_testkit(PyObject* module) {
  // Share the exception classes of the real module.
  Ref q = Ref::steal(PyImport_ImportModule("_quorvane"));
  if (!q || !adopt_exception_classes(q.get())) return -1;
  Ref panic_cls = Ref::borrow(exception_class(ExcClass::Panic));
  if (!panic_cls || PyObject_SetAttrString(module, "PanicException", panic_cls.get()) != 0) return -1;
  if (!prepare_process()) return -1;
  // The kit's classes, then the order-book classes as the release module
  // registers them, then the classes found from the walk's root.
  const ServiceAdditions clob = clob_clients::clob_additions();
  const ServiceAdditions walk = service_additions<kWalkRootDecl, Twins::Paired>({});
  const Section order[] = {
      {Target::Module, kKitClasses},
      {Target::V2, kKitV2Classes},
      {Target::Module, clob.records_in(Target::Module)},
      {Target::Module, clob.clients_in(Target::Module)},
      {Target::Module, walk.clients_in(Target::Module)},
      {Target::V2, walk.clients_in(Target::V2)},
  };
  return register_all(module, order) ? 0 : -1;
}

PyModuleDef_Slot kSlots[] = {{Py_mod_exec, reinterpret_cast<void*>(&exec_testkit)}, {0, nullptr}};
PyModuleDef kDef = {PyModuleDef_HEAD_INIT, "_quorvane_testkit", "", 0, kFunctions, kSlots,
                    nullptr, nullptr, nullptr};

}  // namespace

extern "C" __attribute__((visibility("default"))) PyObject* PyInit__quorvane_testkit() {
  return PyModuleDef_Init(&kDef);
}
