"""Failures of Gamma calls on both forms: service statuses, retries,
transport and decoding failures, cancellation, independence of roots, and the
blocking form releasing the interpreter lock."""

import asyncio
import socket
import threading

import pytest

import _quorvane as q
from fake_server import Answer
from gamma_fixtures.support import Twin, _module_server, gamma_server, twin  # noqa: F401

DETAILS = ("status", "code", "retryable", "trace_id", "parameter", "retry_after")

# (answer, class, exact message or prefix + "*")
STATUSES = [
    (Answer(400, body=b"limit too large"), q.ValidationError, "Validation error: limit too large"),
    (Answer(401, body=b"who are you"), q.AuthenticationError, "Authentication failed: who are you"),
    (Answer(403, body=b"no"), q.AuthenticationError, "Authentication failed: no"),
    (Answer(404, json_body={"error": "no such tag"}), q.ApiError, "API error: 404*"),
    (Answer(408, body=b""), q.TimeoutError, "Request timeout"),
    (Answer(500, body=b"oops"), q.ApiError, "API error: 500*"),
    # The substring rule holds for texts built from a status and the service's message.
    (Answer(500, body=b"upstream timeout"), q.TimeoutError, "API error: 500*"),
]


def no_details(exc):
    assert tuple(getattr(exc, d) for d in DETAILS) == (None,) * 6


@pytest.mark.parametrize("answer,cls,message", STATUSES)
def test_statuses(twin, gamma_server, answer, cls, message):
    gamma_server.script("/tags/44", answer)
    with pytest.raises(q.QuorvaneError) as info:
        twin.run(lambda g: g.tags().get("44"))
    exc = info.value
    assert type(exc) is cls
    assert str(exc).startswith(message[:-1]) if message.endswith("*") else str(exc) == message
    no_details(exc)
    assert gamma_server.count("/tags/44") == 1  # not retried


def test_same_failure_same_exception_on_both_forms(gamma_server):
    gamma_server.script("/markets", Answer(400, body=b"bad order"))
    seen = []
    for kind in ("sync", "async"):
        with pytest.raises(q.QuorvaneError) as info:
            Twin(kind, gamma_server.url).run(lambda g: g.markets().list(order="x"))
        seen.append((type(info.value), str(info.value), tuple(getattr(info.value, d) for d in DETAILS)))
    assert seen[0] == seen[1] == (q.ValidationError, "Validation error: bad order", (None,) * 6)


@pytest.mark.parametrize("status", [429, 425])
def test_429_and_425_are_retried(twin, gamma_server, status):
    gamma_server.script("/events/903/tweet-count", Answer(status, headers={"Retry-After": "0"}),
                        Answer(200, json_body={"count": 4}))
    assert twin.run(lambda g: g.events().tweet_count("903")).count == 4
    assert gamma_server.count("/events/903/tweet-count") == 2


def test_exhausted_rate_limit(twin, gamma_server):
    gamma_server.script("/series", Answer(429, body=b"slow down", headers={"Retry-After": "0"}))
    with pytest.raises(q.RateLimitError) as info:
        twin.run(lambda g: g.series().list())
    assert str(info.value).startswith("Rate limit exceeded")
    no_details(info.value)
    assert gamma_server.count("/series") == 4  # three retries


# (answer, call, message part) for bodies that do not decode
DECODING = [
    (Answer(200, body=b"<html>maintenance</html>"), lambda g: g.events().list()),
    (Answer(200, json_body=[{"id": "5120"}]), lambda g: g.markets().list()),
    (Answer(200, json_body={"count": "12"}), lambda g: g.events().comment_count("1")),
    (Answer(200, body=b"null"), lambda g: g.tags().get("1")),
    (Answer(200, body=b"null"), lambda g: g.series().list()),
]


@pytest.mark.parametrize("answer,call", DECODING)
def test_decoding_failures(twin, gamma_server, answer, call):
    for path in ("/events", "/markets", "/events/1/comments/count", "/tags/1", "/series"):
        gamma_server.script(path, answer)
    with pytest.raises(q.ApiError) as info:
        twin.run(call)
    assert type(info.value) is q.ApiError and str(info.value).startswith("Serialization error: ")
    no_details(info.value)


def closed_port_url():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return f"http://127.0.0.1:{port}"


@pytest.mark.parametrize("kind", ["sync", "async"])
def test_transport_failures_are_network_errors_whatever_the_url_says(gamma_server, kind):
    refused = Twin(kind, closed_port_url())
    with pytest.raises(q.NetworkError) as info:
        refused.run(lambda g: g.tags().get_related("429-timeout-Validation", status="Authentication"))
    assert type(info.value) is q.NetworkError and str(info.value).startswith("Network error: ")
    no_details(info.value)

    with pytest.raises(q.NetworkError):
        refused.run(lambda g: g.health().ping())

    # A client-side time-out is a transport failure too, not a TimeoutError.
    gamma_server.script("/teams", Answer(200, body=b"[]", delay=1.0))
    with pytest.raises(q.NetworkError) as info:
        Twin(kind, gamma_server.url).run(lambda g: g.sports().list_teams(limit=429), timeout_ms=100)
    assert type(info.value) is q.NetworkError


def test_two_roots_do_not_share_a_pause(gamma_server):
    # Root A is told to wait two seconds; root B's request goes out meanwhile.
    gamma_server.script("/tags", Answer(429, headers={"Retry-After": "2"}), Answer(200, body=b"[]"))

    async def main():
        a = q.Gamma(base_url=gamma_server.url)
        b = q.Gamma(base_url=gamma_server.url)
        paused = asyncio.ensure_future(a.tags().list())
        assert await asyncio.to_thread(gamma_server.wait_for_requests, 1)
        await b.markets().list()
        return await paused

    assert asyncio.run(main()) == []
    assert [r.path for r in gamma_server.requests] == ["/tags", "/markets", "/tags"]


def test_cancelling_a_call_waiting_for_a_permit_sends_nothing(gamma_server):
    # Four requests fill the cap of requests in flight; the fifth waits for a
    # permit and is cancelled there; a following call is not starved.
    gamma_server.script("/comments", Answer(200, body=b"[]", delay=0.8))

    async def main():
        comments = q.Gamma(base_url=gamma_server.url).comments()
        running = [asyncio.ensure_future(comments.list(limit=i)) for i in range(4)]
        assert await asyncio.to_thread(gamma_server.wait_for_requests, 4)
        waiting = asyncio.ensure_future(comments.list(limit=99))
        await asyncio.sleep(0.1)
        waiting.cancel()
        with pytest.raises(asyncio.CancelledError):
            await waiting
        assert await asyncio.gather(*running) == [[]] * 4
        return await comments.list(limit=5)

    assert asyncio.run(main()) == []
    assert sorted(r.query for r in gamma_server.requests) == [f"limit={i}" for i in (0, 1, 2, 3, 5)]


def test_wait_for_timeout_cancels_and_the_client_stays_usable(gamma_server):
    gamma_server.script("/sports", Answer(200, body=b"[]", delay=1.0))

    async def main():
        g = q.Gamma(base_url=gamma_server.url)
        with pytest.raises(asyncio.TimeoutError):
            await asyncio.wait_for(g.sports().list(), 0.2)
        return await g.tags().list()

    assert len(asyncio.run(main())) == 2


def test_a_group_freed_while_its_call_runs(gamma_server):
    gamma_server.script("/events/903/comments/count", Answer(200, json_body={"count": 9}, delay=0.3))

    async def main():
        future = q.Gamma(base_url=gamma_server.url).events().comment_count("903")  # root and group dropped
        return (await future).count

    assert asyncio.run(main()) == 9


def test_blocking_calls_release_the_interpreter_lock(gamma_server):
    gamma_server.script("/tags", Answer(200, body=b"[]", delay=0.6))
    g = q.GammaSync(base_url=gamma_server.url)
    done = []
    threads = [threading.Thread(target=lambda: done.append(g.tags().list())) for _ in range(2)]
    for t in threads:
        t.start()
    assert gamma_server.wait_for_requests(2, timeout=5)
    assert done == []  # both requests arrived while neither call had returned
    for t in threads:
        t.join()
    assert done == [[], []]
