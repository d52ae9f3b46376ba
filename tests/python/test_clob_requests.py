"""Every order-book method of both twins: the exact request it sends and the
class of its result."""

import json

import pytest

from clob_fixtures.support import CONDITION, NO, YES, _module_server, clob_server, twin  # noqa: F401

T = f"token_id={YES}"

# (id, call, method, path, raw query, result class name)
REQUESTS = [
    ("get", lambda c: c.markets().get(CONDITION), "GET", f"/markets/{CONDITION}", "", "ClobMarket"),
    ("get-by-token-ids", lambda c: c.markets().get_by_token_ids([YES, NO]), "GET", "/markets",
     f"clob_token_ids={YES}&clob_token_ids={NO}", "ListMarketsResponse"),
    ("get-by-token-ids-tuple", lambda c: c.markets().get_by_token_ids(token_ids=("a b", "x&y")), "GET",
     "/markets", "clob_token_ids=a+b&clob_token_ids=x%26y", "ListMarketsResponse"),
    ("get-by-no-token-ids", lambda c: c.markets().get_by_token_ids([]), "GET", "/markets", "",
     "ListMarketsResponse"),
    ("list", lambda c: c.markets().list(), "GET", "/markets", "", "ListMarketsResponse"),
    ("order-book", lambda c: c.markets().order_book(YES), "GET", "/book", T, "OrderBook"),
    ("price-buy", lambda c: c.markets().price(YES, "buy"), "GET", "/price", f"{T}&side=BUY",
     "PriceResponse"),
    ("price-sell-keywords", lambda c: c.markets().price(side="Sell", token_id=YES), "GET", "/price",
     f"{T}&side=SELL", "PriceResponse"),
    ("midpoint", lambda c: c.markets().midpoint(YES), "GET", "/midpoint", T, "MidpointResponse"),
    ("prices-history", lambda c: c.markets().prices_history(YES), "GET", "/prices-history",
     f"market={YES}", "PricesHistoryResponse"),
    ("neg-risk", lambda c: c.markets().neg_risk(YES), "GET", "/neg-risk", T, "NegRiskResponse"),
    ("fee-rate", lambda c: c.markets().fee_rate(YES), "GET", "/fee-rate", T, "FeeRateResponse"),
    ("tick-size", lambda c: c.markets().tick_size(YES), "GET", "/tick-size", T, "TickSizeResponse"),
    ("spread", lambda c: c.markets().spread(YES), "GET", "/spread", T, "SpreadResponse"),
    ("last-trade-price", lambda c: c.markets().last_trade_price(YES), "GET", "/last-trade-price", T,
     "LastTradePriceResponse"),
    ("simplified", lambda c: c.markets().simplified(), "GET", "/simplified-markets", "",
     "ListMarketsResponse"),
    ("sampling", lambda c: c.markets().sampling(), "GET", "/sampling-markets", "", "ListMarketsResponse"),
    ("sampling-simplified", lambda c: c.markets().sampling_simplified(), "GET",
     "/sampling-simplified-markets", "", "ListMarketsResponse"),
    ("token-unchanged", lambda c: c.markets().midpoint(" dé/&?"), "GET", "/midpoint",
     "token_id=+d%C3%A9%2F%26%3F", "MidpointResponse"),
    ("token-empty", lambda c: c.markets().spread(""), "GET", "/spread", "token_id=", "SpreadResponse"),
    ("server-time", lambda c: c.health().server_time(), "GET", "/time", "", "ServerTimeResponse"),
]


@pytest.mark.parametrize("call,method,path,query,cls", [r[1:] for r in REQUESTS],
                         ids=[r[0] for r in REQUESTS])
def test_request(twin, clob_server, kit, call, method, path, query, cls):
    result = twin.run(call)
    assert type(result) is getattr(kit, cls)
    assert len(clob_server.requests) == 1
    req = clob_server.requests[0]
    assert (req.method, req.path, req.query, req.body) == (method, path, query, b"")
    assert not [h for h in req.headers if h.upper().startswith("QV")]


def test_get_encodes_the_condition_id_as_one_segment(twin, clob_server, kit):
    from fake_server import Answer
    from clob_fixtures.support import MARKET
    clob_server.script("/markets/a%2Fb%20c%3Fd", Answer(200, json_body=MARKET))
    assert type(twin.run(lambda c: c.markets().get("a/b c?d"))) is kit.ClobMarket
    assert (clob_server.requests[0].path, clob_server.requests[0].query) == ("/markets/a%2Fb%20c%3Fd", "")


@pytest.mark.parametrize("side,word", [("buy", "BUY"), ("SELL", "SELL"), ("ſell", "SELL")])
def test_calculate_price_posts_its_json_body(twin, clob_server, kit, side, word):
    result = twin.run(lambda c: c.markets().calculate_price(YES, side, "100.50"))
    assert repr(result) == 'CalculatePriceResponse({"price":"0.6325"})'
    req = clob_server.requests[0]
    assert (req.method, req.path, req.query) == ("POST", "/calculate-price", "")
    assert req.body == f'{{"amount":"100.50","side":"{word}","token_id":"{YES}"}}'.encode()
    assert json.loads(req.body) == {"amount": "100.50", "side": word, "token_id": YES}
    headers = {k.lower(): v for k, v in req.headers.items()}
    assert headers["content-type"] == "application/json"
    assert not [h for h in headers if h.startswith("qv")]


def test_amount_is_sent_unchanged(twin, clob_server):
    twin.run(lambda c: c.markets().calculate_price("", "buy", "not a number"))
    assert json.loads(clob_server.requests[0].body) == {"amount": "not a number", "side": "BUY", "token_id": ""}


def test_ping_returns_float_seconds(twin, clob_server):
    seconds = twin.run(lambda c: c.health().ping())
    assert type(seconds) is float and 0 < seconds < 5
    req = clob_server.requests[0]
    assert (req.method, req.path, req.query) == ("GET", "/", "")


def test_groups_are_new_objects_sharing_the_client(kit, clob_server):
    for make, suffix in ((kit.clob_client_sync, "Sync"), (kit.clob_client, "")):
        c = make(clob_server.url)
        assert c.markets() is not c.markets()
        assert type(c.markets()) is getattr(kit, "ClobMarkets" + suffix)
        assert type(c.health()) is getattr(kit, "ClobHealth" + suffix)
    c = kit.clob_client_sync(clob_server.url)
    markets, health = c.markets(), c.health()
    del c
    assert markets.midpoint(YES).mid == "0.620"
    assert health.server_time().time == 1767225600


@pytest.mark.parametrize("url", ["not a url", "", "http://"])
def test_testkit_refuses_a_base_url_that_does_not_parse(kit, url):
    for make in (kit.clob_client, kit.clob_client_sync):
        with pytest.raises(Exception) as info:
            make(url)
        assert type(info.value).__name__ == "ApiError" and str(info.value).startswith("URL error: ")
