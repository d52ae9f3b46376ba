// The two call shapes. Both take a task made at call time (arguments already
// converted, GIL held) and return what the Python method returns. Once the
// interpreter's exit hook has run, both raise RuntimeError at once.
#pragma once

#include <Python.h>

#include <optional>

#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>

#include "bindings/yield.hpp"

namespace qv::py {

// Blocking shape: releases the interpreter lock and drives the task on the
// calling thread, on a context of the thread's own with connection pools of
// its own (threads sharing one client never share a multi handle, so no
// request waits for another thread), takes the lock back and builds the
// result or raises. On a runtime worker thread, or from within a blocking
// call's task, it raises the panic exception instead of waiting for itself.
PyObject* run_blocking(Task task);

// Asynchronous shape: asyncio.get_running_loop() (its RuntimeError passes
// through), loop.create_future() with the bridge's shared done-callback
// (which cancels the task when the future is cancelled), then the task is
// spawned on the bridge's runtime and the future returned. The outcome comes
// back through the loop's completion queue (an eventfd registered once per
// loop with loop.add_reader) and is converted and set on the loop's thread,
// unless the future was cancelled; a closed loop drops it quietly.
//
// Calls given the same strand start in the order they were made (the steps
// of one page walk queue for the walk in that order).
using BridgeStrand = boost::asio::strand<boost::asio::io_context::executor_type>;
PyObject* run_async(Task task, const BridgeStrand* strand = nullptr);

// A new strand of the bridge's runtime (built on first use). GIL held;
// nullopt with the panic exception raised when the runtime cannot be built.
std::optional<BridgeStrand> bridge_strand();

// In a child process after fork: the parent's loops and calls are forgotten.
void forget_loop_queues_after_fork() noexcept;

}  // namespace qv::py
