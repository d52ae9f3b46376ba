"""Helpers of the Gamma binding tests: the sample answers, a server that
serves them, and `Twin`, which runs one call body on GammaSync (blocking) or
on Gamma (awaited under asyncio), so a single test body covers both."""

from __future__ import annotations

import json
from pathlib import Path

import pytest

import _quorvane as q
from fake_server import Answer, FakeServer
from twin import ClientTwin

HERE = Path(__file__).resolve().parent
ADDRESS = "0x9f2e4c1d0b7a6e5f4d3c2b1a0f9e8d7c6b5a4f3e"


def raw(name: str) -> bytes:
    return (HERE / f"{name}.json").read_bytes()


def sample(name: str):
    return json.loads(raw(name))


# path -> sample answer, for the calls the tests make with the sample ids
ROUTES = {
    "/events": "events",
    "/events/903": "event",
    "/events/slug/porto-weather": "event",
    "/events/903/tags": "tags",
    "/events/903/tweet-count": "count",
    "/events/903/comments/count": "count",
    "/markets": "markets",
    "/markets/5120": "market",
    "/markets/slug/rain-in-porto-friday": "market",
    "/markets/5120/tags": "tags",
    "/series": "series_list",
    "/series/s1": "series",
    "/tags": "tags",
    "/tags/44": "tag",
    "/tags/slug/weather": "tag",
    "/tags/44/related-tags": "related_tags",
    "/tags/slug/weather/related-tags": "related_tags",
    "/comments": "comments",
    "/comments/c1": "comments",
    f"/comments/user_address/{ADDRESS}": "comments",
    "/sports": "sports",
    "/sports/market-types": "market_types",
    "/teams": "teams",
    "/public-search": "search",
    "/public-profile": "user",
}


def serve_samples(server) -> None:
    for path, name in ROUTES.items():
        server.script(path, Answer(200, body=raw(name)))
    server.script("/status", Answer(200, body=b"OK"))


class Twin(ClientTwin):
    sync_class = q.GammaSync
    async_class = q.Gamma


@pytest.fixture(scope="module")
def _module_server():
    srv = FakeServer().start()
    yield srv
    srv.stop()


@pytest.fixture
def gamma_server(_module_server):
    """One server per test module, reset for every test: the sample answers
    scripted afresh, no request recorded."""
    return _module_server.reset(serve_samples)


@pytest.fixture(params=["sync", "async"])
def twin(request, gamma_server) -> Twin:
    return Twin(request.param, gamma_server.url)
