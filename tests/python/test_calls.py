"""The two call shapes: blocking calls on the module's runtime, asynchronous
calls through the asyncio bridge."""

import asyncio
import contextvars
import subprocess
import sys
import threading
import time

import pytest

import _quorvane as q
from fake_server import Answer


def test_async_result_and_exception_on_the_callers_loop(kit, server):
    server.script("/r", Answer(200, json_body={"conditionId": "c", "p": 0.25}))
    server.script("/gone", Answer(404, json_body={"error": "no such thing"}))
    var = contextvars.ContextVar("var", default="unset")
    seen = []

    async def main():
        k = kit.Kit(base_url=server.url)
        var.set("caller")
        fut = k.fetch("/r")
        assert isinstance(fut, asyncio.Future) and fut.get_loop() is asyncio.get_running_loop()
        fut.add_done_callback(lambda f: seen.append((threading.get_ident(), var.get())))
        rec = await fut
        assert type(rec).__name__ == "KitRecord" and (rec.condition_id, rec.price) == ("c", 0.25)
        with pytest.raises(q.ApiError) as info:
            await k.fetch("/gone")
        assert "404" in str(info.value) and info.value.status is None

    asyncio.run(main())
    assert seen == [(threading.get_ident(), "caller")]


def test_blocking_result_and_exception(kit, server):
    server.script("/r", Answer(200, json_body={"token_id": "t"}))
    server.script("/bad", Answer(200, body="{not json"))
    server.script("/", Answer(200, body="ok"))
    k = kit.KitSync(base_url=server.url)
    assert k.fetch("/r").token_id == "t"
    with pytest.raises(q.ApiError, match="^Serialization error: "):
        k.fetch("/bad")
    assert isinstance(k.ping(), float)


def test_dead_host_is_a_network_error(kit):
    k = kit.KitSync(base_url="http://127.0.0.1:9/429/timeout", timeout_ms=2000)
    with pytest.raises(q.NetworkError):
        k.fetch("/x")


def test_no_running_loop_raises_at_call_time_and_sends_nothing(kit, server):
    server.script("/r", Answer(200, json_body={}))
    with pytest.raises(RuntimeError, match="no running event loop"):
        kit.Kit(base_url=server.url).fetch("/r")
    # an argument error wins over the missing loop
    with pytest.raises(TypeError, match="argument 'path'"):
        kit.Kit(base_url=server.url).fetch(1)
    time.sleep(0.2)
    assert server.requests == []


def test_unawaited_call_still_sends(kit, server):
    server.script("/r", Answer(200, json_body={}))

    async def main():
        kit.Kit(base_url=server.url).fetch("/r")  # never awaited
        await asyncio.sleep(0)

    asyncio.run(main())
    assert server.wait_for_requests(1)


def test_cancellation_drops_the_request_and_returns_the_permit(kit, server):
    server.script("/slow", Answer(200, json_body={}, delay=3))

    async def main():
        k = kit.Kit(base_url=server.url, max_concurrent=2)
        assert k.permits() == 2
        task = asyncio.ensure_future(k.fetch("/slow"))
        while k.permits() == 2:
            await asyncio.sleep(0.01)
        task.cancel()
        with pytest.raises(asyncio.CancelledError):
            await task
        for _ in range(200):
            if k.permits() == 2:
                break
            await asyncio.sleep(0.01)
        assert k.permits() == 2
        # wait_for's time-out cancels the same way
        with pytest.raises(asyncio.TimeoutError):
            await asyncio.wait_for(k.sleep(5000), 0.05)

    t0 = time.monotonic()
    asyncio.run(main())
    assert time.monotonic() - t0 < 2.5


def test_several_loops_in_several_threads_each_get_their_own_answers(kit, server):
    for i in range(4):
        server.script(f"/t{i}", Answer(200, json_body={"conditionId": f"c{i}", "p": i / 4}, delay=0.05))
    results, errors = {}, []

    def run_loop(i):
        async def main():
            k = kit.Kit(base_url=server.url, max_concurrent=4)
            futures = [k.fetch(f"/t{i}") for _ in range(6)] + [k.echo(f"e{i}-{n}") for n in range(6)]
            for fut in futures:
                assert fut.get_loop() is asyncio.get_running_loop()
            return await asyncio.gather(*futures)

        try:
            results[i] = asyncio.run(main())
        except BaseException as e:  # reported below, with the thread's index
            errors.append((i, repr(e)))

    threads = [threading.Thread(target=run_loop, args=(i,)) for i in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join(30)
    assert errors == [] and sorted(results) == [0, 1, 2, 3]
    for i, out in results.items():
        assert [(r.condition_id, r.price) for r in out[:6]] == [(f"c{i}", i / 4)] * 6
        assert [str(r) for r in out[6:]] == [f'{{"text":"e{i}-{n}"}}' for n in range(6)]


def test_a_loop_closed_with_a_call_in_flight_drops_its_answer_quietly(kit, server):
    server.script("/slow", Answer(200, json_body={}, delay=0.3))
    loop = asyncio.new_event_loop()

    async def start():
        return kit.Kit(base_url=server.url).fetch("/slow")

    fut = loop.run_until_complete(start())
    loop.close()
    assert server.wait_for_requests(1)
    time.sleep(0.6)  # the answer arrives after the loop has gone

    async def again():
        return await kit.Kit(base_url=server.url).fetch("/slow")

    assert asyncio.run(again()).condition_id is None
    assert not fut.done()


def test_fetch_sends_the_query_pairs_in_order(kit, server):
    server.script("/q", Answer(200, json_body={}))
    k = kit.KitSync(base_url=server.url)
    k.fetch("/q")
    k.fetch("/q", tags=["x y", "é"], limit=5, cursor="a&b")
    assert [r.query for r in server.requests] == [
        "", "limit=5&cursor=a%26b&tags=x+y&tags=%C3%A9"]


# Retry through the blocking path: what comes back and how many requests the
# server saw. A short back-off keeps the failing rows quick.
@pytest.mark.parametrize("answers, outcome, sent", [
    ([Answer(429, headers={"Retry-After": "0.3"}), Answer(200, json_body={"token_id": "second"})],
     "second", 2),
    ([Answer(425), Answer(200, json_body={"token_id": "second"})], "second", 2),
    ([Answer(429, json_body={"error": "slow down"})], q.RateLimitError, 3),
    ([Answer(503, json_body={"error": "down"}), Answer(200, json_body={})], q.ApiError, 1),
], ids=["429-then-200", "425-then-200", "429-exhausts", "503-is-final"])
def test_blocking_call_retries(kit, server, answers, outcome, sent):
    server.script("/r", *answers)
    k = kit.KitSync(base_url=server.url).tuned(max_retries=2, backoff_ms=20)
    t0 = time.monotonic()
    if isinstance(outcome, str):
        assert k.fetch("/r").token_id == outcome
    else:
        with pytest.raises(outcome):
            k.fetch("/r")
    assert server.count("/r") == sent
    if "Retry-After" in answers[0].headers:
        assert time.monotonic() - t0 >= 0.29  # the header, not the 20 ms back-off, set the sleep


async def _until(cond, what, timeout=5.0):
    deadline = time.monotonic() + timeout
    while not cond():
        assert time.monotonic() < deadline, what
        await asyncio.sleep(0.01)


def test_cancel_while_waiting_in_the_rate_limiter_returns_the_permit(kit, server):
    server.script("/r", Answer(200, json_body={}))

    async def main():
        k = kit.Kit(base_url=server.url, max_concurrent=2).tuned(rate_limit=1, rate_window_ms=60000)
        await k.fetch("/r")  # takes the only cell of the window
        task = asyncio.ensure_future(k.fetch("/r"))
        await _until(lambda: k.permits() == 1, "the second call never took its permit")
        await asyncio.sleep(0.1)
        assert not task.done() and server.count("/r") == 1  # parked in the limiter
        task.cancel()
        with pytest.raises(asyncio.CancelledError):
            await task
        await _until(lambda: k.permits() == 2, "the permit was not returned")

    asyncio.run(main())
    time.sleep(0.2)
    assert server.count("/r") == 1


def test_cancel_during_a_retry_sleep_sends_nothing_more(kit, server):
    server.script("/busy", Answer(429, headers={"Retry-After": "1"}))
    server.script("/r", Answer(200, json_body={"token_id": "other"}))

    async def main():
        k = kit.Kit(base_url=server.url, max_concurrent=1)
        task = asyncio.ensure_future(k.fetch("/busy"))
        await _until(lambda: server.count("/busy") == 1, "the first attempt was not sent")
        t429 = time.monotonic()
        # The sleep holds no permit: with a cap of one, another call goes through.
        assert (await asyncio.wait_for(k.fetch("/r"), 0.9)).token_id == "other"
        assert not task.done()
        task.cancel()
        with pytest.raises(asyncio.CancelledError):
            await task
        await _until(lambda: k.permits() == 1, "the permit was not returned")
        return t429

    t429 = asyncio.run(main())
    # Past the point where the retry would have been sent.
    time.sleep(max(0.0, t429 + 1.5 - time.monotonic()))
    assert server.count("/busy") == 1


def test_blocking_call_lets_other_threads_run(kit, server):
    server.script("/slow", Answer(200, json_body={}, delay=0.5))
    k = kit.KitSync(base_url=server.url)
    ticks = 0
    stop = threading.Event()

    def count():
        nonlocal ticks
        while not stop.is_set():
            ticks += 1
            time.sleep(0.001)

    t = threading.Thread(target=count)
    t.start()
    try:
        k.fetch("/slow")
    finally:
        stop.set()
        t.join()
    assert ticks > 50


def test_two_threads_block_on_one_object_at_once(kit, server):
    server.script("/slow", Answer(200, json_body={}, delay=0.6))
    k = kit.KitSync(base_url=server.url)
    t0 = time.monotonic()
    threads = [threading.Thread(target=k.fetch, args=("/slow",)) for _ in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert time.monotonic() - t0 < 1.1


def test_task_fault_is_the_panic_exception(kit):
    with pytest.raises(BaseException) as info:
        kit.KitSync().throw()
    assert type(info.value) is kit.PanicException
    assert str(info.value) == "native task failed: boom"

    async def main():
        await kit.Kit().throw()

    with pytest.raises(kit.PanicException):
        asyncio.run(main())


def test_blocking_call_on_a_runtime_worker_is_a_panic_not_a_deadlock(kit):
    sync = kit.KitSync()
    kit.worker_fn = lambda: sync.echo("x")
    assert sync.on_worker() == (
        "PanicException: a blocking call cannot be made from a thread of the module's runtime")


def test_accessor_objects_share_the_client(kit):
    root = kit.KitSync(max_concurrent=3)
    child = root.child()
    assert type(child).__name__ == "KitChildSync" and root.child() is not child
    del root
    assert str(child.echo("still")) == '{"text":"still"}'
    with pytest.raises(TypeError, match=r"^cannot create 'builtins.KitChild' instances$"):
        kit.KitChild()


def test_runtimes_are_built_lazily():
    code = (
        "import asyncio, _quorvane_testkit as t\n"
        "assert t.runtimes_built() == (False, False)\n"
        "t.Kit()\n"
        "assert t.runtimes_built() == (False, False)\n"
        "async def m(): await t.Kit().echo('x')\n"
        "asyncio.run(m())\n"
        "assert t.runtimes_built() == (False, True)\n"
        "t.KitSync().echo('x')\n"
        "assert t.runtimes_built() == (True, True)\n"
        "assert t.cpus() >= 1\n"
    )
    from conftest import find_testkit_dir
    import os
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([str(find_testkit_dir()), os.environ.get("PYTHONPATH", "")]))
    out = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True, timeout=60)
    assert out.returncode == 0, out.stderr
