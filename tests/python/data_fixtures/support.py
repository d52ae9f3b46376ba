"""Helpers of the data binding tests: the sample answers, a server that serves
them, and `Twin`, which runs one call body on DataApiSync (blocking) or on
DataApi (awaited under asyncio), so a single test body covers both."""

from __future__ import annotations

import json
from pathlib import Path

import pytest

import _quorvane as q
from fake_server import Answer, FakeServer
from twin import ClientTwin

HERE = Path(__file__).resolve().parent
WALLET = "0x5a1e0f0b9c3d4e2f8a7b6c5d4e3f2a1b0c9d8e7f"


def sample(name: str):
    return json.loads((HERE / f"{name}.json").read_text())


# path -> sample answer
ROUTES = {
    "/positions": "positions",
    "/closed-positions": "closed_positions",
    "/value": "value",
    "/trades": "trades",
    "/activity": "activity",
    "/traded": "traded",
    "/holders": "holders",
    "/oi": "open_interest",
    "/live-volume": "live_volume",
    "/v1/leaderboard": "leaderboard",
    "/v1/builders/leaderboard": "builders_leaderboard",
    "/v1/builders/volume": "builders_volume",
}


def serve_samples(server) -> None:
    for path, name in ROUTES.items():
        server.script(path, Answer(200, json_body=sample(name)))
    server.script("/", Answer(200, body=b"OK"))


class Twin(ClientTwin):
    sync_class = q.DataApiSync
    async_class = q.DataApi


@pytest.fixture(scope="module")
def _module_server():
    srv = FakeServer().start()
    yield srv
    srv.stop()


@pytest.fixture
def data_server(_module_server):
    """One server per test module (stopping one takes half a second), reset
    for every test: the sample answers scripted afresh, no request recorded."""
    return _module_server.reset(serve_samples)


@pytest.fixture(params=["sync", "async"])
def twin(request, data_server) -> Twin:
    return Twin(request.param, data_server.url)
