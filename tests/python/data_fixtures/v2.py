"""Helpers of the second-generation binding tests: canonical sample records
(each written back exactly as read), the answers of every route made from
them, and a server that serves them."""

from __future__ import annotations

import asyncio
import copy
import json
from pathlib import Path

import pytest

import _quorvane as q
from fake_server import Answer, FakeServer
from twin import ClientTwin

HERE = Path(__file__).resolve().parent
WALLET = "0x5a1e0f0b9c3d4e2f8a7b6c5d4e3f2a1b0c9d8e7f"
RECORDS = json.loads((HERE / "v2_records.json").read_text())
V2 = q.v2


def record(name: str) -> dict:
    return copy.deepcopy(RECORDS[name])


def envelope(data) -> dict:
    return {"data": data}


def pagination(next_cursor=None, limit=2, offset=0, has_more=None) -> dict:
    return {"has_more": next_cursor is not None if has_more is None else has_more, "limit": limit,
            "next_cursor": next_cursor, "offset": offset}


def page(rows, next_cursor=None, **kw) -> dict:
    return {"data": rows, "pagination": pagination(next_cursor, **kw)}


# path -> (answer body, Python result class, kind: "one", "list" or "page")
ENVELOPES = {
    "/v2/approvals": ("Approvals", "one"),
    "/v2/user-pnl": ("UserPnlSeries", "one"),
    "/v2/user-volume": ("UserVolume", "one"),
    "/v2/value": ("PortfolioValue", "one"),
    "/v2/live-volume": ("LiveVolume", "one"),
    "/v2/status": ("ServiceStatus", "one"),
    "/v2/user-stats": ("UserStats", "one"),
    "/v2/oi": ("OpenInterest", "list"),
    "/v2/resolutions": ("Resolution", "list"),
    "/v2/builders/volume": ("BuilderVolumePoint", "list"),
}
PAGES = {
    "/v2/positions": "Position",
    "/v2/positions/combos": "ComboPosition",
    "/v2/activity": "Activity",
    "/v2/activity/combos": "ComboActivity",
    "/v2/trades": "Trade",
    "/v2/holders": "MetaHolder",
    "/v2/prices-history": "PricePoint",
    "/v2/biggest-winners": "BiggestWinner",
    "/v2/builders/leaderboard": "BuilderStanding",
    "/v2/leaderboard": "LeaderboardEntry",
}


def sample_answer(path: str) -> dict:
    if path in ENVELOPES:
        name, kind = ENVELOPES[path]
        return envelope(record(name) if kind == "one" else [record(name), record(name)])
    rows = [record(PAGES[path]), record(PAGES[path])]
    return page(rows)


def serve_samples(server) -> None:
    for path in list(ENVELOPES) + list(PAGES):
        server.script(path, Answer(200, json_body=sample_answer(path)))


class V2Twin(ClientTwin):
    """DataV2Sync (blocking) or DataV2 (awaited under asyncio), bound to a server."""

    sync_class = q.DataApiSync
    async_class = q.DataApi

    @property
    def name(self) -> str:
        return "DataV2Sync" if self.sync else "DataV2"

    def api(self, **options):
        return super().api(**options).v2()

    def walk(self, body, **options):
        """body(v2) makes an iterator; every page it yields, in order."""
        v2 = self.api(**options)
        if self.sync:
            return list(body(v2))

        async def go():
            return [p async for p in body(v2)]

        return asyncio.run(go())

    def first(self, it):
        """The first step of an iterator (an awaitable for PageIterator)."""
        return next(it) if self.sync else it.__anext__()


@pytest.fixture(scope="module")
def _v2_module_server():
    srv = FakeServer().start()
    yield srv
    srv.stop()


@pytest.fixture
def v2_server(_v2_module_server):
    return _v2_module_server.reset(serve_samples)


@pytest.fixture(params=["sync", "async"])
def v2twin(request, v2_server) -> V2Twin:
    return V2Twin(request.param, v2_server.url)
