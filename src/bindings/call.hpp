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

// Blocking shape: releases the interpreter lock, runs the task on the
// blocking runtime, takes the lock back and builds the result or raises.
// On a runtime worker thread it raises the panic exception instead of
// waiting for itself.
PyObject* run_blocking(Task task);

// Asynchronous shape: asyncio.get_running_loop() (its RuntimeError passes
// through), contextvars.copy_context(), loop.create_future() with a
// done-callback that cancels the task, then the task is spawned on the
// bridge's runtime and the future returned. The outcome is delivered with
// loop.call_soon_threadsafe in the captured context unless the future was
// cancelled; a closed loop drops it quietly.
//
// Calls given the same strand start in the order they were made (the steps
// of one page walk queue for the walk in that order).
using BridgeStrand = boost::asio::strand<boost::asio::io_context::executor_type>;
PyObject* run_async(Task task, const BridgeStrand* strand = nullptr);

// A new strand of the bridge's runtime (built on first use). GIL held;
// nullopt with the panic exception raised when the runtime cannot be built.
std::optional<BridgeStrand> bridge_strand();

}  // namespace qv::py
