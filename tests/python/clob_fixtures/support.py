"""Helpers of the order-book binding tests: the sample answers, a server that
serves them, and `Twin`, which runs one call body on the blocking root
(ClobClientSync) or on the awaited one (ClobClient under asyncio), so a single
test body covers both. The roots come from the test-only extension, which
builds them on the local server's URL."""

from __future__ import annotations

import pytest

from fake_server import Answer, FakeServer
from twin import ClientTwin

CONDITION = "0x3f1c9a7e52b04d8e6a19c2f7b0d4e8a1c5f2b9e07d3a6c4e1f8b2d5a9c0e7f4b"
YES = "71321045679252212594626385532706912750332728571942532289631379312455583992563"
NO = "52114319501245915516055106046884209969926127482827954674443846427813813222426"

TOKEN = {"token_id": YES, "outcome": "Yes", "price": 0.62, "winner": False}
MARKET = {
    "condition_id": CONDITION,
    "question_id": "0x9d2e4b7a1c6f3e8d0b5a2c9f7e4d1b8a6c3f0e9d2b7a4c1f8e5d3b0a9c6f2e7d",
    "tokens": [TOKEN, {"token_id": NO, "outcome": "No", "price": 0.38}],
    "rewards": {"rates": None, "min_size": 50, "max_spread": 3.5},
    "minimum_order_size": 5,
    "minimum_tick_size": 0.01,
    "description": "Resolves Yes if the harbour bridge reopens before the deadline.",
    "category": "Infrastructure",
    "end_date_iso": "2026-09-30T00:00:00Z",
    "question": "Will the harbour bridge reopen by September?",
    "active": True,
    "closed": False,
    "archived": False,
    "accepting_orders": True,
    "neg_risk": False,
    "neg_risk_market_id": "",
    "enable_order_book": True,
}
PAGE = {"data": [MARKET], "next_cursor": "MTAw", "limit": 100, "count": 1}
BOOK = {
    "market": CONDITION,
    "asset_id": YES,
    "bids": [{"price": "0.61", "size": "1200.50"}, {"price": "0.60", "size": "300"}],
    "asks": [{"price": "0.63", "size": "85.25"}],
    "timestamp": "1767225600123",
    "hash": "5c0d8e1f2a3b4c5d6e7f8091a2b3c4d5e6f70819",
    "min_order_size": "5",
    "tick_size": "0.01",
    "neg_risk": False,
}
HISTORY = {"history": [{"t": 1767225600, "p": 0.6}, {"t": 1767229200, "p": 0.615}]}
LAST_TRADE = {"token_id": YES, "price": "0.62", "side": "BUY", "timestamp": "1767225600"}

# (method, path) -> answer body
SAMPLES = {
    ("GET", "/markets"): PAGE,
    ("GET", f"/markets/{CONDITION}"): MARKET,
    ("GET", "/simplified-markets"): PAGE,
    ("GET", "/sampling-markets"): PAGE,
    ("GET", "/sampling-simplified-markets"): PAGE,
    ("GET", "/book"): BOOK,
    ("GET", "/price"): {"price": "0.50"},
    ("GET", "/midpoint"): {"mid": "0.620"},
    ("GET", "/prices-history"): HISTORY,
    ("GET", "/neg-risk"): {"neg_risk": True},
    ("GET", "/fee-rate"): {"base_fee": 0},
    ("GET", "/tick-size"): {"minimum_tick_size": 0.001},
    ("GET", "/spread"): {"token_id": YES, "spread": "0.02", "bid": "0.61"},
    ("GET", "/last-trade-price"): LAST_TRADE,
    ("POST", "/calculate-price"): {"price": "0.6325"},
}


def serve_samples(server) -> None:
    for (method, path), body in SAMPLES.items():
        server.script(path, Answer(200, json_body=body), method=method)
    server.script("/time", Answer(200, body=b"1767225600"))
    server.script("/", Answer(200, body=b"OK"))


class Twin(ClientTwin):
    """One of the two forms of the order-book client, bound to a server: its
    roots come from the test-only extension, built on the server's URL."""

    def __init__(self, kit, kind: str, url: str) -> None:
        super().__init__(kind, url)
        self.kit = kit

    def api(self, **options):
        return (self.kit.clob_client_sync if self.sync else self.kit.clob_client)(self.url)


@pytest.fixture(scope="module")
def _module_server():
    srv = FakeServer().start()
    yield srv
    srv.stop()


@pytest.fixture
def clob_server(_module_server):
    """One server per test module, reset for every test."""
    return _module_server.reset(serve_samples)


@pytest.fixture(params=["sync", "async"])
def twin(request, kit, clob_server) -> Twin:
    return Twin(kit, request.param, clob_server.url)
