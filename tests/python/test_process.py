"""The process around the module: os.fork(), atexit handlers and
subinterpreters. Each case runs in its own interpreter with a hard time-out,
so a hang fails one test instead of the run."""

import json
import subprocess
import sys
from pathlib import Path

import pytest

HERE = Path(__file__).resolve().parent

PING = {"/": [{"status": 200, "body": "{}"}]}
# Newer interpreters warn about forking a process that has threads; the
# warning is not what these tests look at.
INTERPRETER = [sys.executable, "-W", "ignore::DeprecationWarning"]

PRELUDE = """
import asyncio, os, sys, time, _quorvane as q
def blocking_client():
    return q.DataApiSync(base_url=URL, timeout_ms=5000)
async def aping(client=None):
    return await (client or q.DataApi(base_url=URL, timeout_ms=5000)).health().ping()
"""


def run_script(script: str, routes: dict = PING, timeout: float = 60) -> subprocess.CompletedProcess:
    srv = subprocess.Popen([sys.executable, str(HERE / "fake_server.py"), json.dumps(routes)],
                           stdout=subprocess.PIPE, text=True)
    try:
        url = srv.stdout.readline().strip()
        return subprocess.run(INTERPRETER + ["-c", f"URL = {url!r}\n" + PRELUDE + script],
                              capture_output=True, text=True, timeout=timeout)
    finally:
        srv.kill()
        srv.wait()
        srv.stdout.close()


def assert_clean(out: subprocess.CompletedProcess, *printed: str) -> None:
    assert out.returncode == 0, out.stdout + out.stderr
    assert out.stderr == ""
    for line in printed:
        assert line in out.stdout.splitlines(), out.stdout


# ---------------------------------------------------------------- fork

FORK_AFTER_USE = """
inherited = blocking_client()
inherited_async = q.DataApi(base_url=URL, timeout_ms=5000)
inherited.health().ping()
asyncio.run(aping(inherited_async))

def in_child():
    blocking_client().health().ping()
    asyncio.run(aping())
    # Clients made before the fork are refused at once, both shapes.
    for call in (lambda: inherited.health().ping(), lambda: asyncio.run(aping(inherited_async))):
        start = time.monotonic()
        try:
            call()
        except RuntimeError as e:
            assert "another process" in str(e), e
            assert time.monotonic() - start < 1
        else:
            raise AssertionError("an inherited client was used")
    # Dropping them here must leave the parent's connections alone.
    global inherited_async
    del inherited_async
    import gc; gc.collect()

pid = os.fork()
if pid == 0:
    code = 0
    try:
        in_child()
    except BaseException:
        import traceback; traceback.print_exc()
        code = 1
    sys.stdout.flush(); sys.stderr.flush()
    os._exit(code)
_, status = os.waitpid(pid, 0)
assert os.waitstatus_to_exitcode(status) == 0, status
# The parent is unaffected, its pooled connections included.
inherited.health().ping()
asyncio.run(aping(inherited_async))
asyncio.run(aping())
print("parent ok")
"""


def test_fork_after_use():
    assert_clean(run_script(FORK_AFTER_USE), "parent ok")


FORK_POOL = """
import multiprocessing as mp

def work(i):
    return blocking_client().health().ping() >= 0 and asyncio.run(aping()) >= 0

if __name__ == "__main__":
    blocking_client().health().ping()
    asyncio.run(aping())
    with mp.get_context("fork").Pool(4) as pool:
        assert pool.map(work, range(16)) == [True] * 16
    print("pool ok")
"""


def test_multiprocessing_fork_pool():
    assert_clean(run_script(FORK_POOL), "pool ok")


# ---------------------------------------------------------------- exit

# Handlers registered after the import run before the module's exit hook.
AT_EXIT_CALLS = """
import atexit
def blocking():
    blocking_client().health().ping()
    print("blocking ok", flush=True)
def awaited():
    asyncio.run(aping())
    print("awaited ok", flush=True)
atexit.register(blocking)
atexit.register(awaited)
blocking_client().health().ping()
"""


def test_calls_from_atexit_handlers_complete():
    assert_clean(run_script(AT_EXIT_CALLS), "blocking ok", "awaited ok")


# A handler registered before the import runs after the exit hook: its calls
# are refused at once instead of hanging.
AFTER_EXIT_HOOK = """
import atexit
def late():
    for call in (lambda: clients[0].health().ping(), lambda: asyncio.run(aping(clients[1]))):
        start = time.monotonic()
        try:
            call()
        except RuntimeError as e:
            assert "shutdown" in str(e), e
            assert time.monotonic() - start < 1
        else:
            raise AssertionError("a call after the exit hook went ahead")
    print("refused", flush=True)
atexit.register(late)
clients = [blocking_client(), q.DataApi(base_url=URL, timeout_ms=5000)]
clients[0].health().ping()
"""


def test_call_after_the_exit_hook_raises_at_once():
    assert_clean(run_script_with_early_handler(AFTER_EXIT_HOOK), "refused")


def run_script_with_early_handler(script: str) -> subprocess.CompletedProcess:
    srv = subprocess.Popen([sys.executable, str(HERE / "fake_server.py"), json.dumps(PING)],
                           stdout=subprocess.PIPE, text=True)
    try:
        url = srv.stdout.readline().strip()
        # The handler is registered before the module is imported.
        head, tail = script.split("atexit.register(late)\n", 1)
        code = f"URL = {url!r}\n" + head + "atexit.register(late)\n" + PRELUDE + tail
        return subprocess.run(INTERPRETER + ["-c", code], capture_output=True, text=True,
                              timeout=60)
    finally:
        srv.kill()
        srv.wait()
        srv.stdout.close()


# ---------------------------------------------------------------- subinterpreters

SUBINTERPRETER = """
try:
    import _xxsubinterpreters as si
except ImportError:
    print("no subinterpreters")
    sys.exit(0)
interp = si.create()
try:
    si.run_string(interp, "import _quorvane")
except si.RunFailedError as e:
    assert "ImportError" in str(e) and "main interpreter only" in str(e), e
else:
    raise AssertionError("imported in a subinterpreter")
si.destroy(interp)
blocking_client().health().ping()
asyncio.run(aping())
print("main ok")
"""


def test_subinterpreter_import_is_refused():
    out = run_script(SUBINTERPRETER)
    if "no subinterpreters" in out.stdout:
        pytest.skip("this interpreter has no subinterpreter module")
    assert_clean(out, "main ok")
