"""Tests of the order-book part of the demo: the fake order-book service and
the walk-through.

The fake's answers are checked by the client itself: it decodes every answer
strictly (a missing required key or a wrong type fails the whole call), so
every route is fetched through the order-book classes. The order-book client
takes no base URL, so these tests (like the demo) reach the fake through the
test-only extension, found through QUORVANE_TESTKIT_DIR or build/testkit.
"""

from __future__ import annotations

import importlib
import os
import signal
import subprocess
import sys
from pathlib import Path

import pytest

import quorvane

EXAMPLES = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(EXAMPLES))

import sample_data  # noqa: E402
from fake_clob_service import FakeClobService  # noqa: E402


def find_testkit() -> Path:
    for d in (os.environ.get("QUORVANE_TESTKIT_DIR"), EXAMPLES.parent / "build" / "testkit"):
        if d and list(Path(d).glob("_quorvane_testkit*.so")):
            return Path(d)
    pytest.fail("the test-only extension is not built: run `make testkit` or set QUORVANE_TESTKIT_DIR")


@pytest.fixture(scope="module")
def service():
    with FakeClobService() as s:
        yield s


@pytest.fixture(scope="module")
def kit():
    d = str(find_testkit())
    if d not in sys.path:
        sys.path.insert(0, d)
    return importlib.import_module("_quorvane_testkit")


@pytest.fixture(scope="module")
def clob(kit, service):
    return kit.clob_client_sync(service.url)


def test_every_market_decodes(clob):
    markets = clob.markets()
    page = markets.list()
    assert [m["condition_id"] for m in page.data] == [m.condition_id for m in sample_data.MARKETS]
    for m in page.data:
        assert markets.get(m["condition_id"]).to_dict() == m
        ids = [t["token_id"] for t in m["tokens"]]
        assert markets.get_by_token_ids(ids[:1]).data == [m]
    for listing in (markets.simplified, markets.sampling, markets.sampling_simplified):
        assert len(listing().data) == len(sample_data.MARKETS)


def test_every_token_answers(clob):
    markets, health = clob.markets(), clob.health()
    for m in sample_data.MARKETS:
        for i in range(2):
            token = m.asset(i)
            book = markets.order_book(token)
            assert book.asset_id == token and book.market == m.condition_id
            assert all(type(lv["price"]) is str and type(lv["size"]) is str for lv in book.bids + book.asks)
            buy, sell = markets.price(token, "buy").price, markets.price(token, "sell").price
            assert float(sell) < float(markets.midpoint(token).mid) < float(buy)
            spread = markets.spread(token)
            assert (spread.bid, spread.ask) == (sell, buy)
            assert markets.tick_size(token).minimum_tick_size == "0.01"
            assert markets.neg_risk(token).neg_risk is False and markets.fee_rate(token).base_fee == 0
            assert markets.last_trade_price(token).to_dict()["side"] in ("BUY", "SELL")
            history = markets.prices_history(token).history
            assert len(history) == 48 and all(type(p["t"]) is int for p in history)
            assert markets.calculate_price(token, "buy", "1").price == buy
            assert markets.calculate_price(token, "sell", "1").price == sell
    assert health.server_time().time == sample_data.NOW
    assert type(health.ping()) is float


def test_failures_are_service_errors(clob):
    with pytest.raises(quorvane.ApiError, match="^API error: 404 - No orderbook exists"):
        clob.markets().order_book("123")
    with pytest.raises(quorvane.ValidationError):
        clob.markets().calculate_price(sample_data.MARKETS[0].asset(0), "buy", "not a number")


def test_cli_prints_its_url_first_and_stops_on_sigterm():
    p = subprocess.Popen([sys.executable, str(EXAMPLES / "fake_clob_service.py"), "--port", "0"],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        first = p.stdout.readline().strip()
        assert first.startswith("http://127.0.0.1:")
        p.send_signal(signal.SIGTERM)
        assert p.wait(timeout=10) == 0
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()


def walkthrough(*args):
    # Run from outside the source tree so the installed package is imported.
    return subprocess.run([sys.executable, str(EXAMPLES / "orderbook.py"), *args],
                          capture_output=True, text=True, timeout=120, cwd="/")


def test_walkthrough_prints_both_runs(service):
    r = walkthrough("--clob-base-url", service.url, "--testkit-dir", str(find_testkit()))
    assert r.returncode == 0, r.stderr
    out = r.stdout
    for header in ("== Blocking client (ClobClientSync) ==", "== Asyncio client (ClobClient) =="):
        assert header in out
    for title in ("Markets (first page: 8 markets", "Outcome tokens", "Top of the book", "Quotes",
                  "Price history: 48 points", "A market buy of 250 USDC fills up to", "Server time 1751328000"):
        assert out.count(title) == 2, title
    assert out.count(sample_data.MARKETS[0].title) >= 4
    # The two runs print the same tables (the ping time aside).
    sync_part, async_part = out.split("== Asyncio client (ClobClient) ==")
    strip = lambda part: [ln for ln in part.splitlines() if ln and "ping" not in ln and "==" not in ln]  # noqa: E731
    assert strip(sync_part) == strip(async_part)


def test_walkthrough_reports_a_failure_in_one_line():
    # Port 9 on loopback: nothing listens there, so the connection is refused.
    r = walkthrough("--clob-base-url", "http://127.0.0.1:9", "--testkit-dir", str(find_testkit()), "--only", "sync")
    assert r.returncode == 1
    lines = r.stderr.strip().splitlines()
    assert len(lines) == 1 and lines[0].startswith("orderbook: NetworkError: "), r.stderr
