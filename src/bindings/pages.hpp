// Pages of paged routes and the iterators that walk them.
//
// A Page object holds its rows (record objects, made once) and its
// pagination record. A walk is shared by its iterator object and every step
// in flight: its page source, an asynchronous FIFO mutex that lets one step
// pull at a time, and a one-item slot for an item whose step was cancelled
// just as it arrived (the next step delivers it without sending). A step
// holds the mutex for its whole request, retries and rate-limit waits
// included, and never together with the interpreter lock.
#pragma once

#include <Python.h>

#include <memory>
#include <optional>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "bindings/record.hpp"
#include "bindings/shell.hpp"
#include "bindings/yield.hpp"

namespace qv::py {

// What a paged call hands over: the rows' record data and the pagination,
// made into a Page object only with the lock, when the result reaches Python.
Yield page_yield(RecordClass& row_class, std::vector<std::unique_ptr<RecordData>> rows,
                 RecordClass& pagination_class, std::unique_ptr<RecordData> pagination);

// The pages of one walk: each pull yields a page (a page_yield), a mapped
// error, or nothing at the end. A pull cancelled through its coroutine
// throws and keeps its request for the next pull.
class PageSource {
 public:
  virtual ~PageSource() = default;
  virtual boost::asio::awaitable<std::optional<Yield>> pull() = 0;
};

// A new PageIterator (Async) or PageIteratorSync (Sync) over `source`;
// nothing is sent until its first step. GIL held.
PyObject* make_page_iterator(std::unique_ptr<PageSource> source, Twin twin);

// The class objects (borrowed), made on first use, and their
// registration-table forms.
PyObject* page_type();
PyObject* page_iterator_type(Twin twin);
PyObject* page_type_row(const void*);
PyObject* page_iterator_row(const void*);
PyObject* page_iterator_sync_row(const void*);

}  // namespace qv::py
