"""Failures of data calls on both forms: service errors and their details,
retries, transport and decoding failures, cancellation, and the blocking
form releasing the interpreter lock."""

import asyncio
import socket
import threading

import pytest

import _quorvane as q
from data_fixtures.support import Twin, _module_server, data_server, twin  # noqa: F401
from fake_server import Answer

DETAILS = ("status", "code", "retryable", "trace_id", "parameter", "retry_after")


def structured(code, message="bad limit", retryable=False, parameter=None, trace="tr-7f3a"):
    return {"error": message, "code": code, "retryable": retryable, "trace_id": trace,
            "parameter": parameter}


# (answer, class, exact message or prefix + "*", details or None)
SERVICE_ERRORS = [
    (Answer(400, json_body=structured("invalid_request", parameter="limit")), q.ValidationError,
     "Data API 400 invalid_request: bad limit (trace_id tr-7f3a)",
     (400, "invalid_request", False, "tr-7f3a", "limit", None)),
    (Answer(503, json_body=structured("dependency_unavailable", "upstream down", True),
            headers={"Retry-After": "2.5"}), q.ApiError,
     "Data API 503 dependency_unavailable: upstream down (trace_id tr-7f3a)",
     (503, "dependency_unavailable", True, "tr-7f3a", None, 2.5)),
    (Answer(408, json_body=structured("request_timeout", "slow")), q.TimeoutError,
     "Data API 408 request_timeout: slow (trace_id tr-7f3a)",
     (408, "request_timeout", False, "tr-7f3a", None, None)),
    (Answer(418, json_body=structured("teapot", "short and stout")), q.ApiError,
     "Data API 418 unknown: short and stout (trace_id tr-7f3a)",
     (418, "unknown", False, "tr-7f3a", None, None)),
    (Answer(404, json_body={"error": "no such wallet"}), q.ApiError, "API error: 404*", None),
    (Answer(500, body=b"oops"), q.ApiError, "API error: 500*", None),
    (Answer(401, json_body={"error": "who"}), q.AuthenticationError, "Authentication failed*", None),
    (Answer(400, json_body={"error": "limit too large"}), q.ValidationError, "Validation error*", None),
    (Answer(408, body=b""), q.TimeoutError, "Request timeout", None),
]


def check(exc, cls, message, details):
    assert type(exc) is cls
    if message.endswith("*"):
        assert str(exc).startswith(message[:-1])
    else:
        assert str(exc) == message
    assert tuple(getattr(exc, d) for d in DETAILS) == (details or (None,) * 6)


@pytest.mark.parametrize("answer,cls,message,details", SERVICE_ERRORS)
def test_service_errors(twin, data_server, answer, cls, message, details):
    data_server.script("/value", answer)
    with pytest.raises(q.QuorvaneError) as info:
        twin.run(lambda a: a.user("w").positions_value())
    check(info.value, cls, message, details)
    assert data_server.count("/value") == 1  # not retried


@pytest.mark.parametrize("status", [429, 425])
def test_429_and_425_are_retried(twin, data_server, status):
    data_server.script("/traded", Answer(status, headers={"Retry-After": "0"}),
                       Answer(200, json_body={"user": "w", "traded": 3}))
    assert twin.run(lambda a: a.user("w").traded()).traded == 3
    assert data_server.count("/traded") == 2


def test_exhausted_rate_limit_keeps_its_details(data_server):
    data_server.script("/oi", Answer(429, json_body=structured("rate_limited", "slow down", True),
                                     headers={"Retry-After": "0.01"}))
    with pytest.raises(q.RateLimitError) as info:
        q.DataApiSync(base_url=data_server.url).open_interest().get()
    check(info.value, q.RateLimitError, "Data API 429 rate_limited: slow down (trace_id tr-7f3a)",
          (429, "rate_limited", True, "tr-7f3a", None, 0.01))
    assert data_server.count("/oi") == 4  # three retries


@pytest.mark.parametrize("status", [503, 429])
def test_ping_failures_are_not_retried(twin, data_server, status):
    data_server.script("/", Answer(status, body=b"busy"))
    with pytest.raises(q.QuorvaneError) as info:
        twin.run(lambda a: a.health().ping())
    assert type(info.value) is (q.RateLimitError if status == 429 else q.ApiError)
    assert data_server.count("/") == 1


# (answer, path call, message part) for bodies that do not decode
DECODING = [
    (Answer(200, body=b"<html>maintenance</html>"), lambda a: a.user("w").list_positions(), "Serialization error"),
    (Answer(200, json_body=[{"user": "w"}]), lambda a: a.user("w").positions_value(), "missing field `value`"),
    (Answer(200, body=b"null"), lambda a: a.trades().list(), "Serialization error"),
    (Answer(200, body=b"null"), lambda a: a.live_volume().get(1), "Serialization error"),
    (Answer(200, json_body={"user": "w", "traded": "3"}), lambda a: a.user("w").traded(), "Serialization error"),
]


@pytest.mark.parametrize("answer,call,part", DECODING)
def test_decoding_failures(twin, data_server, answer, call, part):
    for path in ("/positions", "/value", "/trades", "/live-volume", "/traded"):
        data_server.script(path, answer)
    with pytest.raises(q.ApiError) as info:
        twin.run(call)
    assert type(info.value) is q.ApiError and part in str(info.value)
    assert info.value.status is None


def closed_port_url():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return f"http://127.0.0.1:{port}"


@pytest.mark.parametrize("kind", ["sync", "async"])
def test_transport_failures(data_server, kind):
    refused = Twin(kind, closed_port_url())
    with pytest.raises(q.NetworkError) as info:
        refused.run(lambda a: a.user("w").list_positions(limit=3))
    assert "/positions?user=w&limit=3" in str(info.value)
    assert info.value.code is None

    with pytest.raises(q.NetworkError):
        refused.run(lambda a: a.health().ping())

    # A client-side time-out is a transport failure too, not a TimeoutError.
    data_server.script("/oi", Answer(200, body=b"[]", delay=1.0))
    slow = Twin(kind, data_server.url)
    with pytest.raises(q.NetworkError):
        slow.run(lambda a: a.open_interest().get(), timeout_ms=100)


def test_same_failure_same_exception_on_both_forms(data_server):
    data_server.script("/holders", Answer(400, json_body=structured("invalid_request", parameter="market")))
    seen = []
    for kind in ("sync", "async"):
        with pytest.raises(q.QuorvaneError) as info:
            Twin(kind, data_server.url).run(lambda a: a.holders().list(["m"]))
        seen.append((type(info.value), str(info.value), tuple(getattr(info.value, d) for d in DETAILS)))
    assert seen[0] == seen[1]


def test_cancelling_a_call_waiting_for_a_permit_sends_nothing(data_server):
    # Four requests fill the cap of requests in flight; the fifth waits for a
    # permit and is cancelled there.
    data_server.script("/positions", Answer(200, body=b"[]", delay=0.8))

    async def main():
        user = q.DataApi(base_url=data_server.url).user("w")
        running = [asyncio.ensure_future(user.list_positions(limit=i)) for i in range(4)]
        assert await asyncio.to_thread(data_server.wait_for_requests, 4)
        waiting = asyncio.ensure_future(user.list_positions(limit=99))
        await asyncio.sleep(0.1)
        waiting.cancel()
        with pytest.raises(asyncio.CancelledError):
            await waiting
        assert await asyncio.gather(*running) == [[]] * 4
        await asyncio.sleep(0.2)

    asyncio.run(main())
    assert sorted(r.query for r in data_server.requests) == [f"user=w&limit={i}" for i in range(4)]


def test_wait_for_timeout_cancels_and_the_client_stays_usable(data_server):
    data_server.script("/live-volume", Answer(200, body=b"[]", delay=1.0))

    async def main():
        api = q.DataApi(base_url=data_server.url)
        with pytest.raises(asyncio.TimeoutError):
            await asyncio.wait_for(api.live_volume().get(5), 0.2)
        assert await api.open_interest().get() != []

    asyncio.run(main())


def test_an_unawaited_call_is_still_sent(data_server):
    async def main():
        future = q.DataApi(base_url=data_server.url).builders().volume()
        assert await asyncio.to_thread(data_server.wait_for_requests, 1)
        return future

    future = asyncio.run(main())
    assert data_server.requests[0].path == "/v1/builders/volume"
    assert not future.cancelled()


def test_a_group_freed_while_its_call_runs(data_server):
    data_server.script("/traded", Answer(200, json_body={"user": "w", "traded": 9}, delay=0.3))

    async def main():
        future = q.DataApi(base_url=data_server.url).user("w").traded()  # root and group dropped
        return (await future).traded

    assert asyncio.run(main()) == 9


def test_blocking_calls_release_the_interpreter_lock(data_server):
    # Two blocking calls on two threads are in flight at the same time (the
    # server answers only after a delay); the fake server and this thread run
    # Python code meanwhile.
    data_server.script("/v1/leaderboard", Answer(200, body=b"[]", delay=0.6))
    api = q.DataApiSync(base_url=data_server.url)
    done = []
    threads = [threading.Thread(target=lambda: done.append(api.leaderboard().get())) for _ in range(2)]
    for t in threads:
        t.start()
    assert data_server.wait_for_requests(2, timeout=5)
    assert done == []  # both requests arrived while neither call had returned
    for t in threads:
        t.join()
    assert done == [[], []]


def test_blocking_call_inside_a_coroutine(data_server):
    async def main():
        return q.DataApiSync(base_url=data_server.url).user("w").traded().traded

    assert asyncio.run(main()) == 42
