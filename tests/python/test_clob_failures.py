"""Failures of order-book calls on both twins (the exception class and text,
no details), retries, the ping's own path, cancellation, the cap on requests
in flight, and the blocking form releasing the interpreter lock."""

import asyncio
import socket
import threading
import time

import pytest

import _quorvane as q
from clob_fixtures.support import YES, Twin, _module_server, clob_server, twin  # noqa: F401
from fake_server import Answer

DETAILS = ("status", "code", "retryable", "trace_id", "parameter", "retry_after")
FOK = "order couldn't be fully filled. FOK orders are fully filled or killed."
FAK = "no orders found to match with FAK order. FAK orders are partially filled or killed."

# (answer, class, exact message)
FAILURES = [
    (Answer(400, json_body={"error": "invalid amount"}), q.ValidationError, "Validation error: invalid amount"),
    (Answer(400, json_body={"error": FOK}), q.ApiError, f"FOK order killed unfilled: {FOK}"),
    (Answer(400, json_body={"error": FAK}), q.ApiError, f"FAK order killed unmatched: {FAK}"),
    (Answer(400, json_body={"error": "FAK order: no match before the matching timeout"}), q.TimeoutError,
     "FAK order killed unmatched: FAK order: no match before the matching timeout"),
    (Answer(401, json_body={"error": "Unauthorized"}), q.AuthenticationError, "Authentication failed: Unauthorized"),
    (Answer(403, body=b"forbidden"), q.AuthenticationError, "Authentication failed: forbidden"),
    (Answer(404, json_body={"error": "market not found"}), q.ApiError, "API error: 404 - market not found"),
    (Answer(408, body=b""), q.TimeoutError, "Request timeout"),
    (Answer(503, body=b"maintenance"), q.ApiError, "API error: 503 - maintenance"),
    (Answer(502, body=b"upstream connection reset"), q.NetworkError, "API error: 502 - upstream connection reset"),
    (Answer(200, body=b'{"mid":5}'), q.ApiError,
     "Serialization error: invalid type: integer `5`, expected a string at line 1 column 8"),
]


def check(exc, cls, message):
    assert type(exc) is cls
    assert str(exc) == message
    assert [getattr(exc, d) for d in DETAILS] == [None] * 6


@pytest.mark.parametrize("answer,cls,message", FAILURES)
def test_failures(twin, clob_server, answer, cls, message):
    clob_server.script("/midpoint", answer)
    with pytest.raises(q.QuorvaneError) as info:
        twin.run(lambda c: c.markets().midpoint(YES))
    check(info.value, cls, message)
    assert clob_server.count("/midpoint") == 1


def test_rate_limit_after_the_retries(kit, clob_server):
    clob_server.script("/book", Answer(429, body=b"slow down"))
    with pytest.raises(q.QuorvaneError) as info:
        kit.clob_client_sync(clob_server.url).markets().order_book(YES)
    check(info.value, q.RateLimitError, "Rate limit exceeded: slow down")
    assert clob_server.count("/book") == 4


@pytest.mark.parametrize("status", [429, 425])
def test_retried_statuses(twin, clob_server, status):
    clob_server.script("/time", Answer(status, body=b"wait"), Answer(200, body=b"17"))
    assert twin.run(lambda c: c.health().server_time()).time == 17
    assert clob_server.count("/time") == 2


def test_server_time_refuses_quoted_digits(twin, clob_server):
    clob_server.script("/time", Answer(200, body=b'"1767225600"'))
    with pytest.raises(q.ApiError) as info:
        twin.run(lambda c: c.health().server_time())
    check(info.value, q.ApiError,
          'Serialization error: invalid type: string "1767225600", expected i64 at line 1 column 12')


def test_transport_failure(kit):
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    for kind in ("sync", "async"):
        with pytest.raises(q.NetworkError) as info:
            Twin(kit, kind, f"http://127.0.0.1:{port}").run(lambda c: c.markets().spread(YES))
        check(info.value, q.NetworkError,
              f"Network error: error sending request for url (http://127.0.0.1:{port}/spread?token_id={YES})")


@pytest.mark.parametrize("status,cls", [(503, q.ApiError), (429, q.RateLimitError)])
def test_ping_fails_after_one_request(twin, clob_server, status, cls):
    clob_server.script("/", Answer(status, body=b"down"))
    with pytest.raises(q.QuorvaneError) as info:
        twin.run(lambda c: c.health().ping())
    assert type(info.value) is cls
    assert clob_server.count("/") == 1


def test_ping_does_not_wait_for_the_body(twin, clob_server):
    clob_server.script("/", Answer(200, body=b"OK", body_delay=2.0))
    started = time.monotonic()
    seconds = twin.run(lambda c: c.health().ping())
    assert time.monotonic() - started < 1.5 and seconds < 1.5


def test_ping_passes_the_cap(kit, clob_server):
    clob_server.script("/book", Answer(200, json_body={"market": "m", "asset_id": "a", "bids": [], "asks": [],
                                                       "timestamp": "1", "hash": "h"}, delay=1.5))
    client = kit.clob_client(clob_server.url)

    async def go():
        books = [asyncio.ensure_future(client.markets().order_book(YES)) for _ in range(8)]
        assert await asyncio.to_thread(clob_server.wait_for_requests, 8)
        started = time.monotonic()
        await client.health().ping()
        took = time.monotonic() - started
        await asyncio.gather(*books)
        return took

    assert asyncio.run(go()) < 1.0


def test_cap_of_eight_per_root(kit, clob_server):
    clob_server.script("/midpoint", Answer(200, json_body={"mid": "0.5"}, delay=0.3))
    one = kit.clob_client(clob_server.url)

    async def go(clients):
        calls = [c.markets().midpoint(YES) for c in clients for _ in range(12)]
        return await asyncio.gather(*calls)

    assert len(asyncio.run(go([one]))) == 12
    assert clob_server.max_in_flight == 8
    clob_server.max_in_flight = 0
    two = [kit.clob_client(clob_server.url), kit.clob_client(clob_server.url)]
    asyncio.run(go(two))
    assert clob_server.max_in_flight > 8


def test_cancelling_gives_the_permit_back(kit, clob_server):
    clob_server.script("/spread", Answer(200, json_body={"spread": "0.01"}, delay=2.0))
    client = kit.clob_client(clob_server.url)

    async def go():
        slow = [asyncio.ensure_future(client.markets().spread(YES)) for _ in range(8)]
        assert await asyncio.to_thread(clob_server.wait_for_requests, 8)
        for f in slow:
            f.cancel()
        await asyncio.gather(*slow, return_exceptions=True)
        started = time.monotonic()
        mid = await client.markets().midpoint(YES)
        return mid.mid, time.monotonic() - started

    mid, took = asyncio.run(go())
    assert mid == "0.620" and took < 1.5


def test_blocking_call_releases_the_lock(kit, clob_server):
    clob_server.script("/book", Answer(200, json_body={"market": "m", "asset_id": "a", "bids": [], "asks": [],
                                                       "timestamp": "1", "hash": "h"}, delay=0.8))
    ticks = []
    done = threading.Event()

    def ticker():
        while not done.is_set():
            ticks.append(1)
            time.sleep(0.05)

    t = threading.Thread(target=ticker)
    t.start()
    try:
        kit.clob_client_sync(clob_server.url).markets().order_book(YES)
    finally:
        done.set()
        t.join()
    assert len(ticks) >= 5
