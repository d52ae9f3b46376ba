"""Pages and page iteration: the Page object, walks and where they stop,
failures mid-walk, overlapping steps, cancellation, and the interpreter lock."""

import asyncio
import json
import threading
import time

import pytest

import _quorvane as q
from data_fixtures.v2 import (V2, V2Twin, _v2_module_server, page, record, v2_server,  # noqa: F401
                              v2twin)
from fake_server import Answer

DETAILS = ("status", "code", "retryable", "trace_id", "parameter", "retry_after")


def trade(n):
    t = record("Trade")
    t["transaction_hash"] = f"0xt{n}"
    return t


def pages(*cursors, rows=1):
    """Answers chained by these next cursors: one row each, numbered."""
    out = []
    for i, c in enumerate(cursors):
        out.append(Answer(200, json_body=page([trade(i * rows + k) for k in range(rows)], c)))
    return out


def hashes(p):
    return [r.transaction_hash for r in p.data]


def test_page_surface(v2_server):
    v2_server.script("/v2/trades", *pages("n1"))
    p = q.DataApiSync(base_url=v2_server.url).v2().trades(limit=1)
    assert len(p) == 1 and bool(p)
    data = p.data
    assert type(data) is list and data is not p.data and data[0] is p.data[0]
    assert p.pagination is not p.pagination and str(p.pagination) == str(p.pagination)
    text = 'Page(rows=1, pagination={"has_more":true,"limit":2,"next_cursor":"n1","offset":0})'
    assert repr(p) == text and str(p) == text
    with pytest.raises(TypeError):
        iter(p)
    with pytest.raises(TypeError):
        p[0]
    assert not hasattr(p, "to_dict")
    with pytest.raises(AttributeError):
        p.data = []
    v2_server.script("/v2/trades", Answer(200, json_body=page([], None)))
    empty = q.DataApiSync(base_url=v2_server.url).v2().trades()
    assert len(empty) == 0 and not empty and empty.data == []


def test_walk_yields_every_page_then_ends_without_sending(v2twin, v2_server):
    v2_server.script("/v2/trades", *pages("c1", "c2", None))
    walked = v2twin.walk(lambda v: v.iter_trades(limit=2, side="BUY"))
    assert [hashes(p) for p in walked] == [["0xt0"], ["0xt1"], ["0xt2"]]
    assert [r.query for r in v2_server.requests] == [
        "side=BUY&limit=2", "side=BUY&limit=2&cursor=c1", "side=BUY&limit=2&cursor=c2"]


def test_steps_after_the_end_send_nothing(v2_server):
    v2_server.script("/v2/trades", *pages("c1", None))
    it = q.DataApiSync(base_url=v2_server.url).v2().iter_trades()
    assert len(list(it)) == 2
    for _ in range(3):
        with pytest.raises(StopIteration):
            next(it)

    async def go():
        ait = q.DataApi(base_url=v2_server.url).v2().iter_trades(cursor="start")
        assert ait.__aiter__() is ait
        got = [p async for p in ait]
        for _ in range(2):
            with pytest.raises(StopAsyncIteration) as info:
                await ait.__anext__()
            assert info.value.args == ()
        return got

    v2_server.script("/v2/trades", *pages("c1", None))
    assert len(asyncio.run(go())) == 2
    assert [r.query for r in v2_server.requests] == ["", "cursor=c1", "cursor=start", "cursor=c1"]


def test_has_more_is_ignored_and_empty_pages_are_yielded(v2twin, v2_server):
    v2_server.script("/v2/trades",
                     Answer(200, json_body=page([], "c1", has_more=False)),
                     Answer(200, json_body=page([trade(1)], None, has_more=True)))
    walked = v2twin.walk(lambda v: v.iter_trades())
    assert [len(p) for p in walked] == [0, 1]
    assert len(v2_server.requests) == 2


def test_empty_cursor_is_followed_and_a_repeated_cursor_fails_the_walk(v2twin, v2_server):
    v2_server.script("/v2/trades", *pages("", ""))
    it = v2twin.api().iter_trades(limit=5)
    first = v2twin.run(lambda _: v2twin.first(it))
    assert hashes(first) == ["0xt0"]
    with pytest.raises(q.QuorvaneError) as info:
        v2twin.run(lambda _: v2twin.first(it))
    exc = info.value
    assert type(exc) is q.QuorvaneError
    assert str(exc) == "Pagination error: server returned the cursor it was sent: "
    assert tuple(getattr(exc, d) for d in DETAILS) == (None,) * 6
    end = StopIteration if v2twin.sync else StopAsyncIteration
    with pytest.raises(end):
        v2twin.run(lambda _: v2twin.first(it))
    assert [r.query for r in v2_server.requests] == ["limit=5", "limit=5&cursor="]


def test_service_error_mid_walk_then_the_end(v2twin, v2_server):
    body = {"error": "bad cursor", "code": "invalid_request", "retryable": False, "trace_id": "tr-9",
            "parameter": "cursor"}
    v2_server.script("/v2/activity", Answer(200, json_body=page([record("Activity")], "a")),
                     Answer(400, json_body=body))
    it = v2twin.api().iter_activity("w")
    assert len(v2twin.run(lambda _: v2twin.first(it))) == 1
    with pytest.raises(q.ValidationError) as info:
        v2twin.run(lambda _: v2twin.first(it))
    assert str(info.value) == "Data API 400 invalid_request: bad cursor (trace_id tr-9)"
    assert tuple(getattr(info.value, d) for d in DETAILS) == (400, "invalid_request", False, "tr-9",
                                                              "cursor", None)
    end = StopIteration if v2twin.sync else StopAsyncIteration
    with pytest.raises(end):
        v2twin.run(lambda _: v2twin.first(it))
    assert len(v2_server.requests) == 2


def test_a_429_mid_walk_is_retried_inside_the_step(v2twin, v2_server):
    v2_server.script("/v2/trades", *pages("c1")[:1], Answer(429, headers={"Retry-After": "0"}),
                     *pages(None))
    walked = v2twin.walk(lambda v: v.iter_trades())
    assert len(walked) == 2
    assert [r.query for r in v2_server.requests] == ["", "cursor=c1", "cursor=c1"]


def test_gathered_steps_run_one_after_another(v2_server):
    answers = pages("c1", "c2", "c3", None)
    for a in answers:
        a.delay = 0.05
    v2_server.script("/v2/trades", *answers)

    async def go():
        it = q.DataApi(base_url=v2_server.url).v2().iter_trades()
        return await asyncio.gather(*(it.__anext__() for _ in range(4)), return_exceptions=True)

    got = asyncio.run(go())
    assert [hashes(p) for p in got] == [["0xt0"], ["0xt1"], ["0xt2"], ["0xt3"]]
    assert v2_server.max_in_flight == 1
    assert [r.query for r in v2_server.requests] == ["", "cursor=c1", "cursor=c2", "cursor=c3"]


def test_threads_share_one_blocking_walk(v2_server):
    answers = pages(*[f"c{i}" for i in range(1, 6)], None)
    for a in answers:
        a.delay = 0.02
    v2_server.script("/v2/trades", *answers)
    it = q.DataApiSync(base_url=v2_server.url).v2().iter_trades()
    seen, lock = [], threading.Lock()

    def drain():
        for p in it:
            with lock:
                seen.extend(hashes(p))

    threads = [threading.Thread(target=drain) for _ in range(3)]
    for t in threads:
        t.start()
    for t in threads:
        t.join(10)
    assert sorted(seen) == [f"0xt{i}" for i in range(6)]
    assert v2_server.max_in_flight == 1
    assert len(v2_server.requests) == 6


def test_a_second_async_for_continues_the_walk(v2_server):
    v2_server.script("/v2/trades", *pages("c1", "c2", None))

    async def go():
        it = q.DataApi(base_url=v2_server.url).v2().iter_trades()
        first = []
        async for p in it:
            first.append(hashes(p))
            break
        rest = [hashes(p) async for p in it]
        return first, rest

    assert asyncio.run(go()) == ([["0xt0"]], [["0xt1"], ["0xt2"]])
    assert len(v2_server.requests) == 3


def test_cancelled_step_leaves_its_request_to_the_next(v2_server):
    hold = threading.Event()
    first, second = pages("c1", None)
    first.hold = hold
    v2_server.script("/v2/trades", first, second)

    async def go():
        it = q.DataApi(base_url=v2_server.url).v2().iter_trades()
        with pytest.raises(asyncio.TimeoutError):
            await asyncio.wait_for(it.__anext__(), 0.3)
        assert len(v2_server.requests) == 1
        threading.Timer(0.2, hold.set).start()
        return [hashes(p) async for p in it]

    try:
        got = asyncio.run(go())
    finally:
        hold.set()
    # the held page is delivered once, by the next step, and only then is the
    # second page asked for
    assert got == [["0xt0"], ["0xt1"]]
    assert [r.query for r in v2_server.requests] == ["", "cursor=c1"]


def test_blocking_step_releases_the_interpreter_lock(v2_server):
    answer = pages(None)[0]
    answer.delay = 0.4
    v2_server.script("/v2/trades", answer)
    it = q.DataApiSync(base_url=v2_server.url).v2().iter_trades()
    count, stop = [0], threading.Event()

    def spin():
        while not stop.is_set():
            count[0] += 1

    t = threading.Thread(target=spin)
    t.start()
    try:
        next(it)
    finally:
        stop.set()
        t.join()
    assert count[0] > 1000


def test_failures_of_plain_methods(v2twin, v2_server):
    v2_server.script("/v2/oi", Answer(200, body=b"{not json"))
    with pytest.raises(q.ApiError) as info:
        v2twin.run(lambda v: v.open_interest())
    assert type(info.value) is q.ApiError and str(info.value).startswith("Serialization error: ")
    assert info.value.status is None
    body = {"error": "busy", "code": "request_timeout", "retryable": True, "trace_id": "t1",
            "parameter": None}
    v2_server.script("/v2/status", Answer(408, json_body=body, headers={"Retry-After": "1.5"}))
    with pytest.raises(q.TimeoutError) as info:
        v2twin.run(lambda v: v.status())
    assert tuple(getattr(info.value, d) for d in DETAILS) == (408, "request_timeout", True, "t1", None, 1.5)


def test_unreachable_server(v2twin):
    import socket
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    with pytest.raises(q.NetworkError) as info:
        v2twin.run(lambda v: v.status(), base_url=f"http://127.0.0.1:{port}")
    assert str(info.value).startswith("Network error: ") and info.value.status is None
    twin = V2Twin(v2twin.kind, f"http://127.0.0.1:{port}")
    with pytest.raises(q.NetworkError):
        twin.walk(lambda v: v.iter_trades())


def test_an_item_whose_step_was_cancelled_at_the_hand_off_is_kept(v2_server):
    hold = threading.Event()
    first, second = pages("c1", None)
    first.hold = hold
    v2_server.script("/v2/trades", first, second)

    async def go():
        it = q.DataApi(base_url=v2_server.url).v2().iter_trades()
        fut = it.__anext__()
        assert v2_server.wait_for_requests(1)
        fut.cancel()
        # The loop is blocked, so the cancellation cannot reach the step
        # before its page arrives and is handed over to a cancelled future.
        hold.set()
        time.sleep(0.5)
        return [hashes(p) async for p in it]

    try:
        got = asyncio.run(go())
    finally:
        hold.set()
    assert got == [["0xt0"], ["0xt1"]]
    assert [r.query for r in v2_server.requests] == ["", "cursor=c1"]


def test_an_error_whose_step_was_cancelled_at_the_hand_off_is_kept(v2_server):
    hold = threading.Event()
    v2_server.script("/v2/trades", Answer(500, body=b"down", hold=hold))

    async def go():
        it = q.DataApi(base_url=v2_server.url).v2().iter_trades()
        fut = it.__anext__()
        assert v2_server.wait_for_requests(1)
        fut.cancel()
        hold.set()
        time.sleep(0.5)
        with pytest.raises(q.ApiError):
            await it.__anext__()
        with pytest.raises(StopAsyncIteration):
            await it.__anext__()

    try:
        asyncio.run(go())
    finally:
        hold.set()
    assert len(v2_server.requests) == 1


def test_anext_without_a_running_loop_consumes_nothing(v2_server):
    v2_server.script("/v2/trades", *pages("c1", None))
    it = q.DataApi(base_url=v2_server.url).v2().iter_trades()
    with pytest.raises(RuntimeError):
        it.__anext__()

    async def go():
        return [hashes(p) async for p in it]

    assert asyncio.run(go()) == [["0xt0"], ["0xt1"]]
    assert [r.query for r in v2_server.requests] == ["", "cursor=c1"]
