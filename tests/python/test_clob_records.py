"""The order-book record classes: attributes in their order with their values
and Python types, and the exact to_dict(), str() and repr() of every class a
method returns."""

import json

import pytest

from clob_fixtures.support import (BOOK, CONDITION, HISTORY, LAST_TRADE, MARKET, NO, PAGE, YES,  # noqa: F401
                                   _module_server, clob_server, twin)
from fake_server import Answer

# class -> its attributes, in method-table order
ATTRIBUTES = {
    "ClobMarket": ["condition_id", "question_id", "tokens", "rewards", "minimum_order_size", "minimum_tick_size",
                   "description", "category", "end_date_iso", "question", "active", "closed", "archived",
                   "neg_risk", "neg_risk_market_id", "enable_order_book"],
    "ClobMarketToken": ["token_id", "outcome", "price", "winner"],
    "ListMarketsResponse": ["data", "next_cursor"],
    "OrderBook": ["market", "asset_id", "bids", "asks", "timestamp", "hash", "min_order_size", "tick_size",
                  "neg_risk", "last_trade_price"],
    "OrderLevel": ["price", "size"],
    "PriceResponse": ["price"],
    "MidpointResponse": ["mid"],
    "PriceHistoryPoint": ["timestamp", "price"],
    "PricesHistoryResponse": ["history"],
    "NegRiskResponse": ["neg_risk"],
    "FeeRateResponse": ["base_fee"],
    "TickSizeResponse": ["minimum_tick_size"],
    "SpreadResponse": ["token_id", "spread", "bid", "ask"],
    "LastTradePriceResponse": ["token_id", "last_trade_price", "timestamp"],
    "CalculatePriceResponse": ["price"],
    "ServerTimeResponse": ["time"],
}


@pytest.mark.parametrize("name", ATTRIBUTES)
def test_class_shape(kit, name):
    cls = getattr(kit, name)
    attrs = [k for k in vars(cls) if not k.startswith("_") and k != "to_dict"]
    assert attrs == ATTRIBUTES[name]
    assert cls.__module__ == "builtins" and cls.__doc__ is None
    assert cls.to_dict.__text_signature__ == "($self)" and cls.to_dict.__doc__ is None
    with pytest.raises(TypeError, match=rf"^cannot create 'builtins\.{name}' instances$"):
        cls()


def test_keys_without_attributes(kit):
    assert not hasattr(kit.ClobMarket, "accepting_orders")
    assert not hasattr(kit.LastTradePriceResponse, "price")
    assert not hasattr(kit.LastTradePriceResponse, "side")


def compact(value) -> str:
    return json.dumps(value, separators=(",", ":"), sort_keys=True, ensure_ascii=False)


MARKET_DICT = {
    **MARKET,
    "minimum_order_size": 5.0,
    "tokens": [dict(MARKET["tokens"][0]), {**MARKET["tokens"][1], "winner": None}],
}
BOOK_DICT = {**BOOK, "last_trade_price": None}
SAMPLE_CALLS = [
    ("get", lambda m: m.get(CONDITION), "ClobMarket", MARKET_DICT),
    ("list", lambda m: m.list(), "ListMarketsResponse", {"data": [MARKET_DICT], "next_cursor": "MTAw"}),
    ("order_book", lambda m: m.order_book(YES), "OrderBook", BOOK_DICT),
    ("price", lambda m: m.price(YES, "buy"), "PriceResponse", {"price": "0.50"}),
    ("midpoint", lambda m: m.midpoint(YES), "MidpointResponse", {"mid": "0.620"}),
    ("prices_history", lambda m: m.prices_history(YES), "PricesHistoryResponse", HISTORY),
    ("neg_risk", lambda m: m.neg_risk(YES), "NegRiskResponse", {"neg_risk": True}),
    ("fee_rate", lambda m: m.fee_rate(YES), "FeeRateResponse", {"base_fee": 0}),
    ("tick_size", lambda m: m.tick_size(YES), "TickSizeResponse", {"minimum_tick_size": "0.001"}),
    ("spread", lambda m: m.spread(YES), "SpreadResponse",
     {"token_id": YES, "spread": "0.02", "bid": "0.61", "ask": None}),
    ("last_trade_price", lambda m: m.last_trade_price(YES), "LastTradePriceResponse",
     {**LAST_TRADE, "last_trade_price": None}),
    ("calculate_price", lambda m: m.calculate_price(YES, "sell", "10"), "CalculatePriceResponse",
     {"price": "0.6325"}),
]


@pytest.mark.parametrize("call,name,expected", [c[1:] for c in SAMPLE_CALLS], ids=[c[0] for c in SAMPLE_CALLS])
def test_record_forms(twin, kit, call, name, expected):
    r = twin.run(lambda c: call(c.markets()))
    assert type(r) is getattr(kit, name)
    d = r.to_dict()
    assert d == expected and list(d) == sorted(d)
    assert str(r) == compact(expected)
    assert repr(r) == f"{name}({compact(expected)})"
    for attr in ATTRIBUTES[name]:
        got = getattr(r, attr)
        assert got == expected[attr] and type(got) is type(expected[attr]), attr
        if isinstance(got, (list, dict)):
            assert got is not getattr(r, attr)  # a new object at every access


def test_exact_texts_and_types(clob_server, kit):
    m = kit.clob_client_sync(clob_server.url).markets()
    book = m.order_book(YES)
    assert book.bids == [{"price": "0.61", "size": "1200.50"}, {"price": "0.60", "size": "300"}]
    assert str(book).startswith('{"asks":[{"price":"0.63","size":"85.25"}],"asset_id":')
    market = m.get(CONDITION)
    assert type(market.minimum_order_size) is float and market.minimum_order_size == 5.0
    assert '"minimum_order_size":5.0,' in str(market)
    assert market.rewards == {"max_spread": 3.5, "min_size": 50, "rates": None}
    assert type(market.rewards["min_size"]) is int
    assert market.tokens[1] == {"outcome": "No", "price": 0.38, "token_id": NO, "winner": None}
    history = m.prices_history(YES).history
    assert [type(p["t"]) for p in history] == [int, int] and [type(p["p"]) for p in history] == [float, float]
    assert repr(m.price(YES, "buy")) == 'PriceResponse({"price":"0.50"})'


@pytest.mark.parametrize("body,text", [(b'{"minimum_tick_size":"0.0100"}', "0.0100"),
                                       (b'{"minimum_tick_size":1}', "1"),
                                       (b'{"minimum_tick_size":0.1}', "0.1")])
def test_tick_size_is_text(clob_server, kit, body, text):
    clob_server.script("/tick-size", Answer(200, body=body))
    r = kit.clob_client_sync(clob_server.url).markets().tick_size(YES)
    assert r.minimum_tick_size == text and str(r) == f'{{"minimum_tick_size":"{text}"}}'


def test_absent_values_are_none(clob_server, kit):
    bare = {"condition_id": "c", "tokens": [], "active": False, "closed": True, "archived": False}
    clob_server.script("/markets", Answer(200, json_body={"data": [bare]}))
    page = kit.clob_client_sync(clob_server.url).markets().list()
    assert page.next_cursor is None
    market = page.data[0]
    assert market["rewards"] is None and market["accepting_orders"] is None and market["question"] is None
    assert list(market) == sorted(market) and len(market) == 17


@pytest.mark.parametrize("body,time", [(b"1767225600", 1767225600), (b"0", 0), (b"-5", -5)])
def test_server_time(twin, clob_server, kit, body, time):
    clob_server.script("/time", Answer(200, body=body))
    r = twin.run(lambda c: c.health().server_time())
    assert type(r) is kit.ServerTimeResponse
    assert r.time == time and type(r.time) is int
    assert str(r) == f'{{"time":{time}}}' and repr(r) == f'ServerTimeResponse({{"time":{time}}})'
    assert r.to_dict() == {"time": time}
