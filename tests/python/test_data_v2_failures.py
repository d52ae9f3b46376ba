"""Paths every second-generation call shares with the first generation: the
root's cap on requests in flight, unawaited and cancelled calls, blocking
calls releasing the interpreter lock, and interpreter exit with v2 work in
flight."""

import asyncio
import json
import threading

import pytest

import _quorvane as q
from data_fixtures.v2 import _v2_module_server, envelope, page, record, v2_server  # noqa: F401
from fake_server import Answer
from test_shutdown import run_against

DETAILS = ("status", "code", "retryable", "trace_id", "parameter", "retry_after")


def test_v2_calls_share_the_roots_cap_of_four(v2_server):
    hold = threading.Event()
    v2_server.script("/v2/status", Answer(200, json_body=envelope(record("ServiceStatus")), hold=hold))
    v2_server.script("/v1/builders/volume", Answer(200, body=b"[]", hold=hold))

    async def main():
        api = q.DataApi(base_url=v2_server.url)
        calls = [api.v2().status() for _ in range(4)] + [api.builders().volume(), api.v2().status()]
        assert await asyncio.to_thread(v2_server.wait_for_requests, 4)
        await asyncio.sleep(0.2)
        assert len(v2_server.requests) == 4  # the other two wait for a permit
        hold.set()
        return await asyncio.gather(*calls)

    try:
        got = asyncio.run(main())
    finally:
        hold.set()
    assert len(got) == 6 and v2_server.max_in_flight == 4


def test_cancelling_a_pending_call_drops_its_request_and_its_permit(v2_server):
    v2_server.script("/v2/oi", Answer(200, json_body=envelope([]), delay=0.6))

    async def main():
        v2 = q.DataApi(base_url=v2_server.url).v2()
        running = [v2.open_interest(conditions=[str(i)]) for i in range(4)]
        assert await asyncio.to_thread(v2_server.wait_for_requests, 4)
        waiting = asyncio.ensure_future(v2.open_interest(conditions=["late"]))
        await asyncio.sleep(0.1)
        waiting.cancel()
        with pytest.raises(asyncio.CancelledError):
            await waiting
        assert await asyncio.gather(*running) == [[]] * 4
        assert await v2.open_interest(conditions=["after"]) == []  # every permit came back

    asyncio.run(main())
    assert sorted(r.query for r in v2_server.requests) == [f"condition={c}" for c in
                                                           ["0", "1", "2", "3", "after"]]


def test_an_unawaited_call_is_still_sent(v2_server):
    async def main():
        future = q.DataApi(base_url=v2_server.url).v2().trades(limit=3)
        assert await asyncio.to_thread(v2_server.wait_for_requests, 1)
        return future

    future = asyncio.run(main())
    assert (v2_server.requests[0].path, v2_server.requests[0].query) == ("/v2/trades", "limit=3")
    assert not future.cancelled()


def test_blocking_calls_release_the_interpreter_lock(v2_server):
    v2_server.script("/v2/trades", Answer(200, json_body=page([], None), delay=0.6))
    v2 = q.DataApiSync(base_url=v2_server.url).v2()
    done = []
    threads = [threading.Thread(target=lambda: done.append(len(v2.trades()))) for _ in range(2)]
    for t in threads:
        t.start()
    assert v2_server.wait_for_requests(2, timeout=5)
    assert done == []
    for t in threads:
        t.join()
    assert done == [0, 0]


def test_same_failure_same_exception_on_both_twins(v2_server):
    body = {"error": "slow down", "code": "internal", "retryable": True, "trace_id": "t-1",
            "parameter": None}
    seen = []

    async def awaited(v2):
        return await v2.value("w")

    for root in (q.DataApiSync, q.DataApi):
        v2_server.script("/v2/value", Answer(503, json_body=body, headers={"Retry-After": "3"}))
        v2 = root(base_url=v2_server.url).v2()
        with pytest.raises(q.QuorvaneError) as info:
            if root is q.DataApiSync:
                v2.value("w")
            else:
                asyncio.run(awaited(v2))
        seen.append((type(info.value), str(info.value), tuple(getattr(info.value, d) for d in DETAILS)))
    assert seen[0] == seen[1]
    assert seen[0] == (q.ApiError, "Data API 503 internal: slow down (trace_id t-1)",
                       (503, "internal", True, "t-1", None, 3.0))


BLOCKING = """
import threading, time, _quorvane as q
v2 = q.DataApiSync(base_url=URL).v2()
threading.Thread(target=v2.status, daemon=True).start()
time.sleep(0.3)
"""

AWAITED = """
import asyncio, _quorvane as q
async def main():
    fut = q.DataApi(base_url=URL).v2().status()
    await asyncio.sleep(0.3)
asyncio.run(main())
"""

WALK_STEPS = """
import asyncio, threading, time, _quorvane as q
async def main():
    it = q.DataApi(base_url=URL).v2().iter_trades()
    fut = it.__anext__()
    await asyncio.sleep(0.3)
asyncio.run(main())
it = q.DataApiSync(base_url=URL).v2().iter_trades()
threading.Thread(target=lambda: list(it), daemon=True).start()
time.sleep(0.3)
"""


@pytest.mark.parametrize("delay", [0.31, 1.0])
@pytest.mark.parametrize("script", [BLOCKING, AWAITED, WALK_STEPS], ids=["blocking", "awaited", "walk"])
def test_exit_with_v2_work_in_flight(kit, script, delay):
    # A valid answer: one that came before the loop closed must leave nothing
    # on stderr either (an error answer nobody awaited would be logged).
    status = {"status": 200, "body": json.dumps(envelope(record("ServiceStatus"))), "delay": delay}
    trades = {"status": 200, "body": '{"data": [], "pagination": {"has_more": true, "limit": 1, '
                                     '"next_cursor": "n", "offset": 0}}', "delay": delay}
    out = run_against(script, {"/v2/status": [status], "/v2/trades": [trades]})
    assert out.returncode == 0, out.stderr
    assert out.stderr == ""


FORK_WALKS = """
import asyncio, os, sys, _quorvane as q
walk = q.DataApiSync(base_url=URL).v2().iter_trades()
awalk = q.DataApi(base_url=URL).v2().iter_leaderboard()
assert len(next(walk)) == 0
async def first():
    return await awalk.__anext__()
assert len(asyncio.run(first())) == 0
pid = os.fork()
if pid == 0:
    code = 0
    for step in (lambda: next(walk), lambda: asyncio.run(first())):
        try:
            step()
            code = 1
        except RuntimeError as e:
            code = code or (0 if "another process" in str(e) else 1)
    sys.stdout.flush()
    os._exit(code)
_, status = os.waitpid(pid, 0)
assert os.waitstatus_to_exitcode(status) == 0, status
assert len(next(walk)) == 0 and len(asyncio.run(first())) == 0
print("parent ok")
"""


def test_walks_made_before_a_fork_are_refused_in_the_child(kit):
    def answer(cursor):
        return {"status": 200, "body": json.dumps({"data": [], "pagination": {
            "has_more": True, "limit": 1, "next_cursor": cursor, "offset": 0}})}

    pages = [answer("n"), answer(None)]
    out = run_against("import warnings; warnings.simplefilter('ignore', DeprecationWarning)\n" + FORK_WALKS,
                      {"/v2/trades": pages, "/v2/leaderboard": pages})
    assert out.returncode == 0, out.stdout + out.stderr
    assert "parent ok" in out.stdout
