"""Tests of the demo: the fake data service and the quickstart.

Run with:  python3 -m pytest examples/tests

The record schemas below are the client's decoding rules for each answer
(required keys and value types). An answer that breaks them would make the
real client fail the whole call, so every route is checked against them for
every sample wallet.
"""

from __future__ import annotations

import http.client
import json
import os
import signal
import subprocess
import sys
import urllib.error
import urllib.request
from pathlib import Path

import pytest

EXAMPLES = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(EXAMPLES))

import sample_data  # noqa: E402
from fake_data_service import FakeDataService  # noqa: E402

TEXT, FLOAT, INT, BOOL = "text", "float", "int", "bool"
OPT = "optional"


def rec(**fields):
    """key -> (type, required?) ; a tuple (type, OPT) marks an optional key."""
    return {k: (v if isinstance(v, tuple) else (v, True)) for k, v in fields.items()}


POSITION = rec(proxyWallet=TEXT, asset=TEXT, conditionId=TEXT, size=FLOAT, avgPrice=FLOAT,
               initialValue=FLOAT, grossInitialValue=(FLOAT, OPT), entryFeesUsdc=(FLOAT, OPT),
               currentValue=FLOAT, cashPnl=FLOAT, percentPnl=FLOAT, totalBought=FLOAT,
               realizedPnl=FLOAT, percentRealizedPnl=FLOAT, curPrice=FLOAT, redeemable=BOOL,
               mergeable=BOOL, title=TEXT, slug=TEXT, icon=(TEXT, OPT), eventSlug=(TEXT, OPT),
               outcome=TEXT, outcomeIndex=INT, oppositeOutcome=TEXT, oppositeAsset=TEXT,
               endDate=(TEXT, OPT), negativeRisk=BOOL)
CLOSED = rec(proxyWallet=TEXT, asset=TEXT, conditionId=TEXT, avgPrice=FLOAT, totalBought=FLOAT,
             realizedPnl=FLOAT, curPrice=FLOAT, timestamp=INT, title=TEXT, slug=TEXT,
             icon=(TEXT, OPT), eventSlug=(TEXT, OPT), outcome=TEXT, outcomeIndex=INT,
             oppositeOutcome=TEXT, oppositeAsset=TEXT, endDate=(TEXT, OPT))
TRADE = rec(proxyWallet=TEXT, side=TEXT, asset=TEXT, conditionId=TEXT, size=FLOAT, price=FLOAT,
            timestamp=INT, title=TEXT, slug=TEXT, icon=(TEXT, OPT), eventSlug=(TEXT, OPT),
            outcome=TEXT, outcomeIndex=INT, name=(TEXT, OPT), pseudonym=(TEXT, OPT),
            bio=(TEXT, OPT), profileImage=(TEXT, OPT), profileImageOptimized=(TEXT, OPT),
            transactionHash=(TEXT, OPT))
ACTIVITY = rec(proxyWallet=TEXT, timestamp=INT, conditionId=TEXT, type=TEXT, size=FLOAT,
               usdcSize=FLOAT, transactionHash=(TEXT, OPT), price=(FLOAT, OPT), asset=(TEXT, OPT),
               side=(TEXT, OPT), outcomeIndex=(INT, OPT), title=(TEXT, OPT), slug=(TEXT, OPT),
               icon=(TEXT, OPT), outcome=(TEXT, OPT), name=(TEXT, OPT), pseudonym=(TEXT, OPT),
               bio=(TEXT, OPT), profileImage=(TEXT, OPT), profileImageOptimized=(TEXT, OPT))
USER_VALUE = rec(user=TEXT, value=FLOAT)
TRADED = rec(user=TEXT, traded=INT)
HOLDER = rec(proxyWallet=TEXT, bio=(TEXT, OPT), asset=(TEXT, OPT), pseudonym=(TEXT, OPT),
             amount=FLOAT, displayUsernamePublic=(BOOL, OPT), outcomeIndex=INT, name=(TEXT, OPT),
             profileImage=(TEXT, OPT), profileImageOptimized=(TEXT, OPT), verified=(BOOL, OPT))
MARKET_HOLDERS = rec(token=TEXT, holders=("holders", True))
RANKING = rec(rank=TEXT, proxyWallet=TEXT, userName=(TEXT, OPT), vol=FLOAT, pnl=FLOAT,
              profileImage=(TEXT, OPT), xUsername=(TEXT, OPT), verifiedBadge=(BOOL, OPT))
BUILDER_RANKING = rec(rank=TEXT, builder=TEXT, volume=FLOAT, activeUsers=INT, verified=BOOL,
                      builderLogo=(TEXT, OPT))
BUILDER_VOLUME = rec(dt=TEXT, builder=TEXT, builderLogo=(TEXT, OPT), verified=BOOL, volume=FLOAT,
                     activeUsers=INT, rank=TEXT)
MARKET_VOLUME = rec(market=TEXT, value=FLOAT)
LIVE_VOLUME = rec(total=FLOAT, markets=("markets", True))
OPEN_INTEREST = rec(market=TEXT, value=FLOAT)
ACTIVITY_TYPES = {"TRADE", "SPLIT", "MERGE", "REDEEM", "REWARD", "CONVERSION", "DEPOSIT",
                  "WITHDRAWAL", "YIELD", "MAKER_REBATE", "REFERRAL_REWARD", "TAKER_REBATE"}


def check(obj, schema, where):
    """Fail where the client's decoder would: a missing key or a wrong type."""
    assert isinstance(obj, dict), where
    for key, (kind, required) in schema.items():
        assert key in obj or required is OPT, f"{where}: missing field `{key}`"
        value = obj.get(key)
        if value is None:
            assert required is OPT, f"{where}: null under required `{key}`"
            continue
        ok = {
            TEXT: lambda v: isinstance(v, str),
            FLOAT: lambda v: isinstance(v, (int, float)) and not isinstance(v, bool),
            INT: lambda v: isinstance(v, int) and not isinstance(v, bool) and v >= 0
            or (key == "timestamp" and isinstance(v, int)),
            BOOL: lambda v: isinstance(v, bool),
            "holders": lambda v: isinstance(v, list) and all(check(h, HOLDER, where) or True
                                                             for h in v),
            "markets": lambda v: isinstance(v, list) and all(check(m, MARKET_VOLUME, where) or True
                                                             for m in v),
        }[kind](value)
        assert ok, f"{where}: `{key}` has the wrong type: {value!r}"


@pytest.fixture(scope="module")
def service():
    with FakeDataService(0) as s:
        yield s


def get(service, path, expect=200):
    try:
        with urllib.request.urlopen(service.url.rstrip("/") + path, timeout=10) as r:
            status, body = r.status, r.read()
    except urllib.error.HTTPError as e:
        status, body = e.code, e.read()
    assert status == expect, (path, status, body[:300])
    return json.loads(body)


WALLETS = [t.wallet for t in sample_data.TRADERS]
M0, M1 = sample_data.MARKETS[0].condition_id, sample_data.MARKETS[1].condition_id


@pytest.mark.parametrize("path, schema", [
    ("/positions?user={w}", POSITION),
    ("/closed-positions?user={w}", CLOSED),
    ("/value?user={w}", USER_VALUE),
    ("/trades?user={w}", TRADE),
    ("/activity?user={w}", ACTIVITY),
    ("/traded?user={w}", TRADED),
])
def test_wallet_routes_decode_for_every_wallet(service, path, schema):
    for w in WALLETS:
        body = get(service, path.format(w=w))
        rows = body if isinstance(body, list) else [body]
        assert rows, f"{path} is empty for {w}: the demo would show nothing"
        for i, row in enumerate(rows):
            check(row, schema, f"{path}[{i}]")
            if "proxyWallet" in row:
                assert row["proxyWallet"] == w
        if schema is ACTIVITY:
            assert {r["type"] for r in rows} <= ACTIVITY_TYPES


@pytest.mark.parametrize("path, schema", [
    ("/trades", TRADE),
    (f"/holders?market={M0}%2C{M1}", MARKET_HOLDERS),
    ("/v1/leaderboard?timePeriod=ALL&orderBy=VOL", RANKING),
    ("/v1/leaderboard?category=SPORTS", RANKING),
    ("/v1/builders/leaderboard?timePeriod=WEEK", BUILDER_RANKING),
    ("/v1/builders/volume?timePeriod=WEEK", BUILDER_VOLUME),
    (f"/live-volume?id={sample_data.MARKETS[2].event_id}", LIVE_VOLUME),
    ("/oi", OPEN_INTEREST),
])
def test_service_wide_routes_decode(service, path, schema):
    rows = get(service, path)
    assert isinstance(rows, list) and rows
    for i, row in enumerate(rows):
        check(row, schema, f"{path}[{i}]")


def test_filters_and_paging(service):
    w = WALLETS[1]
    everything = get(service, f"/trades?user={w}&limit=500")
    # limit/offset page through the same ordered list
    assert get(service, f"/trades?user={w}&limit=2&offset=1") == everything[1:3]
    # a comma-joined market list arrives form-encoded and keeps both markets
    markets = {r["conditionId"] for r in everything}
    two = sorted(markets)[:2]
    joined = get(service, f"/trades?user={w}&market={two[0]}%2C{two[1]}&limit=500")
    assert {r["conditionId"] for r in joined} == set(two)
    assert len(joined) == sum(r["conditionId"] in two for r in everything)
    # the service-wide feed and the holders of two markets (two tokens each)
    assert {r["proxyWallet"] for r in get(service, "/trades?limit=10000")} == set(WALLETS)
    assert len(get(service, f"/holders?market={M0}%2C{M1}")) == 4
    kinds = get(service, f"/activity?user={w}&type=TRADE%2CREWARD&limit=500")
    assert kinds and {r["type"] for r in kinds} <= {"TRADE", "REWARD"}
    buys = get(service, f"/trades?user={w}&side=SELL&limit=500")
    assert all(r["side"] == "SELL" for r in buys)
    assert get(service, "/positions?user=0x0000000000000000000000000000000000000000") == []


@pytest.mark.parametrize("path, status, code, parameter", [
    ("/positions", 400, "invalid_request", "user"),
    ("/trades?limit=ten", 400, "invalid_request", "limit"),
    ("/trades?side=HOLD", 400, "invalid_request", "side"),
    ("/holders", 400, "invalid_request", "market"),
    ("/no/such/route", 404, "not_found", None),
])
def test_failures_carry_the_structured_error_body(service, path, status, code, parameter):
    body = get(service, path, expect=status)
    assert isinstance(body["error"], str) and body["code"] == code
    assert body["retryable"] is False and isinstance(body["trace_id"], str)
    assert body.get("parameter") == parameter


def test_keep_alive_and_health(service):
    host, port = service.httpd.server_address[:2]
    conn = http.client.HTTPConnection(host, port, timeout=10)
    try:
        for path in ("/", "/v1/leaderboard?limit=1", "/"):
            conn.request("GET", path)
            r = conn.getresponse()
            body = json.loads(r.read())
            assert r.status == 200
        assert body == {"data": "OK"}
    finally:
        conn.close()


def test_cli_prints_its_url_first_and_stops_on_sigterm():
    p = subprocess.Popen([sys.executable, str(EXAMPLES / "fake_data_service.py"), "--port", "0"],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        url = p.stdout.readline().strip()
        assert url.startswith("http://127.0.0.1:") and url.endswith("/")
        with urllib.request.urlopen(url, timeout=10) as r:
            assert json.loads(r.read()) == {"data": "OK"}
        p.send_signal(signal.SIGTERM)
        assert p.wait(timeout=10) == 0
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()


def quickstart(base_url, *extra):
    # Run from outside the source tree so the installed package is imported.
    return subprocess.run([sys.executable, str(EXAMPLES / "quickstart.py"), "--base-url", base_url,
                           *extra], capture_output=True, text=True, timeout=120, cwd="/")


def test_quickstart_prints_both_runs(service):
    r = quickstart(service.url)
    assert r.returncode == 0, r.stderr
    out = r.stdout
    for header in ("== DataApiSync", "== DataApi (asyncio)"):
        assert header in out
    top = max(sample_data.SampleData().leaderboard, key=lambda x: x["pnl"])
    assert out.count(f"Wallet {top['proxyWallet']}") == 2
    for title in ("Trader leaderboard", "Open positions", "Recent trades", "Recent activity",
                  "Top holders of market"):
        assert out.count(title) == 2, title
    # The two runs print the same tables (the ping time aside).
    sync_part, async_part = out.split("== DataApi (asyncio)")
    assert sync_part.split("\n", 1)[1].strip() == async_part.split("\n", 1)[1].strip()


def test_quickstart_reports_a_failure_in_one_line():
    # Port 9 on loopback: nothing listens there, so the connection is refused.
    r = quickstart("http://127.0.0.1:9/", "--only", "sync")
    assert r.returncode == 1
    lines = r.stderr.strip().splitlines()
    assert len(lines) == 1 and lines[0].startswith("quickstart: NetworkError: "), r.stderr


# -- the second generation: paged feeds and the walk-through ---------------------

V2_TRADE = rec(bio=TEXT, condition_id=TEXT, event_slug=TEXT, icon=TEXT, name=TEXT, outcome=TEXT,
               outcome_index=INT, price=FLOAT, profile_image=TEXT, profile_image_optimized=TEXT,
               proxy_wallet=TEXT, pseudonym=TEXT, side=TEXT, size=FLOAT, slug=TEXT, timestamp=INT,
               title=TEXT, token_id=TEXT, transaction_hash=TEXT)
V2_ACTIVITY = dict(V2_TRADE, **rec(is_combo=(BOOL, OPT), type=TEXT, usdc_size=FLOAT))
V2_PAGINATION = rec(limit=INT, offset=INT, has_more=BOOL, next_cursor=(TEXT, OPT))


def walk_v2(service, path, limit):
    """Every page of a v2 route, following next_cursor; checks each against the schemas."""
    pages, cursor = [], None
    sep = "&" if "?" in path else "?"
    while True:
        body = get(service, f"{path}{sep}limit={limit}" + (f"&cursor={cursor}" if cursor else ""))
        assert set(body) == {"data", "pagination"}
        check(body["pagination"], V2_PAGINATION, path)
        assert len(body["data"]) <= limit and body["pagination"]["limit"] == limit
        pages.append(body)
        cursor = body["pagination"]["next_cursor"]
        if cursor is None:
            return pages
        assert len(pages) < 1000, "the walk does not end"


@pytest.mark.parametrize("path, schema, rows", [
    ("/v2/trades", V2_TRADE, lambda d: d.trades),
    ("/v2/activity?user={w}", V2_ACTIVITY, lambda d: [r for r in d.activity if r["proxyWallet"] == WALLETS[0]]),
])
def test_v2_feeds_decode_and_chain_by_cursor(service, path, schema, rows):
    pages = walk_v2(service, path.format(w=WALLETS[0]), 7)
    got = [r for p in pages for r in p["data"]]
    for i, row in enumerate(got):
        check(row, schema, f"{path}[{i}]")
        assert set(row) == set(schema)
    assert len(got) == len(rows(sample_data.SampleData())) and len(pages) > 2
    assert [p["pagination"]["has_more"] for p in pages] == [True] * (len(pages) - 1) + [False]


@pytest.mark.parametrize("path, parameter", [
    ("/v2/trades?cursor=not-ours", "cursor"),
    ("/v2/trades?limit=0", "limit"),
    ("/v2/activity", "user"),
])
def test_v2_bad_input_gets_the_structured_error_body(service, path, parameter):
    body = get(service, path, expect=400)
    assert body["code"] == "invalid_request" and body.get("parameter") == parameter


def test_v2_walkthrough(service):
    r = subprocess.run([sys.executable, str(EXAMPLES / "v2_walkthrough.py"), "--base-url", service.url,
                        "--limit", "40", "--pages", "0"], capture_output=True, text=True, timeout=120)
    assert r.returncode == 0, r.stderr
    out = r.stdout
    assert "DataV2.iter_trades(limit=40) with async for" in out
    assert "DataV2Sync.iter_activity(" in out
    assert out.count("(the last page)") == 2
    trades = len(sample_data.SampleData().trades)
    assert out.count("page ") >= -(-trades // 40) + 1


def test_v2_walkthrough_reports_a_failure_in_one_line():
    r = subprocess.run([sys.executable, str(EXAMPLES / "v2_walkthrough.py"), "--base-url",
                        "http://127.0.0.1:9/"], capture_output=True, text=True, timeout=120)
    assert r.returncode == 1
    lines = r.stderr.strip().splitlines()
    assert len(lines) == 1 and lines[0].startswith("v2_walkthrough: NetworkError: "), r.stderr
