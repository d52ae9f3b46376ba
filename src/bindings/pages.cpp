#include "bindings/pages.hpp"

#include <boost/asio/error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/system/system_error.hpp>

#include <string>
#include <string_view>
#include <utility>

#include "bindings/boundary.hpp"
#include "bindings/call.hpp"
#include "bindings/lifecycle.hpp"
#include "bindings/literal.hpp"
#include "bindings/py.hpp"
#include "core/async/mutex.hpp"
#include "json/writer.hpp"

// GCC 12 misreads the frame allocator of Asio's awaitable as a mismatched
// new/delete pair in coroutines.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace qv::py {
namespace {

// ---- Page ------------------------------------------------------------------------

struct PageObject {
  PyObject_HEAD
  PyObject* rows;  // a tuple of record objects
  RecordClass* pagination_class;
  RecordData* pagination;
};

PageObject* as_page(PyObject* o) { return reinterpret_cast<PageObject*>(o); }

void page_dealloc(PyObject* self) {
  PyTypeObject* type = Py_TYPE(self);
  Py_XDECREF(as_page(self)->rows);
  delete as_page(self)->pagination;
  auto free_fn = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
  free_fn(self);
  Py_DECREF(type);
}

Py_ssize_t page_length(PyObject* self) { return PyTuple_Size(as_page(self)->rows); }

PyObject* page_data(PyObject* self, void*) { return PySequence_List(as_page(self)->rows); }

PyObject* page_pagination(PyObject* self, void*) {
  return boundary<PyObject*>(nullptr, [&] {
    return make_record(*as_page(self)->pagination_class, as_page(self)->pagination->clone());
  });
}

PyObject* page_repr(PyObject* self) {
  return boundary<PyObject*>(nullptr, [&]() -> PyObject* {
    std::string text = "Page(rows=" + std::to_string(PyTuple_Size(as_page(self)->rows)) + ", pagination=";
    json::Value scratch;
    json::write_compact(as_page(self)->pagination->value(scratch), text);
    text += ')';
    return str(text).release();
  });
}

PyGetSetDef kPageGetSet[] = {
    {"data", &page_data, nullptr, "The page's rows.", nullptr},
    {"pagination", &page_pagination, nullptr, "Paging state; follow `next_cursor` until it is `None`.",
     nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// No iteration and no indexing: iter(page) raises TypeError (an item slot
// would let the host iterate it by index).
PyType_Slot kPageSlots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(&page_dealloc)},
    {Py_tp_repr, reinterpret_cast<void*>(&page_repr)},
    {Py_mp_length, reinterpret_cast<void*>(&page_length)},
    {Py_tp_getset, kPageGetSet},
    {Py_tp_doc, const_cast<char*>("One page of a paged route: its rows, already wrapped, and its pagination.")},
    {0, nullptr},
};

class PageBuilder final : public CustomYield {
 public:
  PageBuilder(RecordClass& row_class, std::vector<std::unique_ptr<RecordData>> rows,
              RecordClass& pagination_class, std::unique_ptr<RecordData> pagination)
      : row_class_(row_class),
        rows_(std::move(rows)),
        pagination_class_(pagination_class),
        pagination_(std::move(pagination)) {}

  PyObject* make() override {
    PyObject* type = page_type();
    if (!type || !record_type(row_class_) || !record_type(pagination_class_)) return nullptr;
    Ref rows = Ref::steal(PyTuple_New(static_cast<Py_ssize_t>(rows_.size())));
    if (!rows) return nullptr;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      PyObject* row = make_record(row_class_, std::move(rows_[i]));
      if (!row) return nullptr;
      PyTuple_SetItem(rows.get(), static_cast<Py_ssize_t>(i), row);
    }
    auto* t = reinterpret_cast<PyTypeObject*>(type);
    auto alloc = reinterpret_cast<allocfunc>(PyType_GetSlot(t, Py_tp_alloc));
    PyObject* page = alloc(t, 0);
    if (!page) return nullptr;
    as_page(page)->rows = rows.release();
    as_page(page)->pagination_class = &pagination_class_;
    as_page(page)->pagination = pagination_.release();
    return page;
  }

 private:
  RecordClass& row_class_;
  std::vector<std::unique_ptr<RecordData>> rows_;
  RecordClass& pagination_class_;
  std::unique_ptr<RecordData> pagination_;
};

// ---- the walk --------------------------------------------------------------------

struct Walk {
  explicit Walk(std::unique_ptr<PageSource> s) : source(std::move(s)) {}
  core::AsyncMutex mutex;
  std::unique_ptr<PageSource> source;
  std::optional<Yield> held;  // under the mutex
  // The async steps start on one strand, in the order of their __anext__,
  // so they queue for the mutex in that order. Made with the GIL held.
  std::optional<BridgeStrand> strand;
};
using WalkPtr = std::shared_ptr<Walk>;

// The end of a blocking walk: NULL with no exception set, which ends a for
// loop.
class EndOfWalk final : public CustomYield {
 public:
  PyObject* make() override { return nullptr; }
};

Yield end_of_walk(Twin twin) {
  if (twin == Twin::Sync) return Yield::custom(std::make_unique<EndOfWalk>());
  return Yield::error(host_error(ExcClass::HostStopAsyncIteration, ""));
}

[[noreturn]] void aborted() { throw boost::system::system_error(boost::asio::error::operation_aborted); }

// A page or an error on its way to Python. The step's hold on the walk goes
// with it: made into Python objects, it lets the walk go first; dropped
// instead (its future was cancelled before the hand-off), it goes back to
// the walk for the next step, so no page is skipped and no error lost.
class Delivery final : public CustomYield {
 public:
  Delivery(WalkPtr walk, core::AsyncMutex::Guard guard, Yield item)
      : walk_(std::move(walk)), guard_(std::move(guard)), item_(std::move(item)) {}
  ~Delivery() override {
    if (item_) walk_->held = std::move(item_);
  }
  PyObject* make() override {
    Yield item = std::move(*item_);
    item_.reset();
    guard_.release();
    return std::move(item).to_python();
  }

 private:
  WalkPtr walk_;
  core::AsyncMutex::Guard guard_;  // released after the item is settled
  std::optional<Yield> item_;
};

// One step: wait for the walk, then deliver the kept item or pull the next.
// A cancelled wait leaves the queue; a cancelled pull leaves its request
// with the source; an item that arrives as its step is cancelled is kept.
Task step(WalkPtr walk, Twin twin) {
  namespace asio = boost::asio;
  core::AsyncMutex::Guard guard = co_await walk->mutex.lock();
  if (!guard) aborted();
  std::optional<Yield> item;
  if (walk->held) {
    item = std::move(walk->held);
    walk->held.reset();
  } else {
    item = co_await walk->source->pull();
  }
  asio::cancellation_state state = co_await asio::this_coro::cancellation_state;
  if (item && state.cancelled() != asio::cancellation_type::none) {
    walk->held = std::move(item);
    aborted();
  }
  if (!item) co_return end_of_walk(twin);
  co_return Yield::custom(std::make_unique<Delivery>(walk, std::move(guard), std::move(*item)));
}

struct IterObject {
  PyObject_HEAD
  WalkPtr walk;
  std::uint64_t generation;  // process_generation() when made
};

IterObject* as_iter(PyObject* o) { return reinterpret_cast<IterObject*>(o); }

void iter_dealloc(PyObject* self) {
  PyTypeObject* type = Py_TYPE(self);
  as_iter(self)->walk.~WalkPtr();
  auto free_fn = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
  free_fn(self);
  Py_DECREF(type);
}

PyObject* iter_self(PyObject* self) { return Ref::borrow(self).release(); }

// A walk holds its client's pool and, once stepped asynchronously, a strand of
// the bridge's runtime: both belong to the process that made it.
bool inherited(PyObject* self) { return as_iter(self)->generation != process_generation(); }

PyObject* iter_next_sync(PyObject* self) {
  return boundary<PyObject*>(nullptr, [&]() -> PyObject* {
    if (inherited(self)) return raise_inherited_client();
    return run_blocking(step(as_iter(self)->walk, Twin::Sync));
  });
}

PyObject* iter_next_async(PyObject* self) {
  return boundary<PyObject*>(nullptr, [&]() -> PyObject* {
    if (inherited(self)) return raise_inherited_client();
    Walk& walk = *as_iter(self)->walk;
    if (!walk.strand && !(walk.strand = bridge_strand())) return nullptr;
    return run_async(step(as_iter(self)->walk, Twin::Async), &*walk.strand);
  });
}

PyType_Slot kAsyncSlots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(&iter_dealloc)},
    {Py_am_aiter, reinterpret_cast<void*>(&iter_self)},
    {Py_am_anext, reinterpret_cast<void*>(&iter_next_async)},
    {Py_tp_doc, const_cast<char*>("Async iterator over every page of a route, from `DataV2.iter_*`. Each page\n"
                                  "re-sends the filters the walk started with.")},
    {0, nullptr},
};

PyType_Slot kSyncSlots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(&iter_dealloc)},
    {Py_tp_iter, reinterpret_cast<void*>(&iter_self)},
    {Py_tp_iternext, reinterpret_cast<void*>(&iter_next_sync)},
    {Py_tp_doc, const_cast<char*>("Iterator over every page of a route, from `DataV2Sync.iter_*`.")},
    {0, nullptr},
};

constexpr unsigned int kFlags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION;

// The blocking iterator is named as a blocking twin is.
constexpr std::string_view kIteratorName = "builtins.PageIterator";
constexpr auto kSyncIteratorName = joined<kIteratorName.size() + kSyncSuffix.size() + 1>({kIteratorName, kSyncSuffix});

PyType_Spec kPageSpec = {"builtins.Page", sizeof(PageObject), 0, kFlags, kPageSlots};
PyType_Spec kAsyncSpec = {kIteratorName.data(), sizeof(IterObject), 0, kFlags, kAsyncSlots};
PyType_Spec kSyncSpec = {kSyncIteratorName.data(), sizeof(IterObject), 0, kFlags, kSyncSlots};

// GIL held; made once and kept for the process.
PyObject* cached(PyObject*& cell, PyType_Spec& spec) {
  if (!cell) cell = PyType_FromSpec(&spec);
  return cell;
}

PyObject* g_page = nullptr;
PyObject* g_iters[2] = {nullptr, nullptr};

}  // namespace

Yield page_yield(RecordClass& row_class, std::vector<std::unique_ptr<RecordData>> rows,
                 RecordClass& pagination_class, std::unique_ptr<RecordData> pagination) {
  return Yield::custom(
      std::make_unique<PageBuilder>(row_class, std::move(rows), pagination_class, std::move(pagination)));
}

PyObject* page_type() { return cached(g_page, kPageSpec); }

PyObject* page_iterator_type(Twin twin) {
  return twin == Twin::Sync ? cached(g_iters[1], kSyncSpec) : cached(g_iters[0], kAsyncSpec);
}

PyObject* page_type_row(const void*) { return page_type(); }
PyObject* page_iterator_row(const void*) { return page_iterator_type(Twin::Async); }
PyObject* page_iterator_sync_row(const void*) { return page_iterator_type(Twin::Sync); }

PyObject* make_page_iterator(std::unique_ptr<PageSource> source, Twin twin) {
  PyObject* type = page_iterator_type(twin);
  if (!type) return nullptr;
  auto walk = std::make_shared<Walk>(std::move(source));
  auto* t = reinterpret_cast<PyTypeObject*>(type);
  auto alloc = reinterpret_cast<allocfunc>(PyType_GetSlot(t, Py_tp_alloc));
  PyObject* it = alloc(t, 0);
  if (!it) return nullptr;
  new (&as_iter(it)->walk) WalkPtr(std::move(walk));
  as_iter(it)->generation = process_generation();
  return it;
}

}  // namespace qv::py
