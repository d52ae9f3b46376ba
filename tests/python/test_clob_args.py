"""Order-book arguments and call shapes: the binder's texts on both twins,
the side words and when a refusal is raised, the missing event loop, and the
release module's order-book classes."""

import asyncio
import re

import pytest

import _quorvane as q
from clob_fixtures.support import YES, _module_server, clob_server  # noqa: F401

# (call on a markets group, exception class, message with {c} for the class name)
ARG_ERRORS = [
    (lambda m: m.price(), TypeError, "{c}.price() missing 2 required positional arguments: 'token_id' and 'side'"),
    (lambda m: m.price(YES), TypeError, "{c}.price() missing 1 required positional argument: 'side'"),
    (lambda m: m.calculate_price(), TypeError,
     "{c}.calculate_price() missing 3 required positional arguments: 'token_id', 'side', and 'amount'"),
    (lambda m: m.get("a", "b"), TypeError, "{c}.get() takes 1 positional arguments but 2 were given"),
    (lambda m: m.tick_size(), TypeError, "{c}.tick_size() missing 1 required positional argument: 'token_id'"),
    (lambda m: m.get(cursor="x"), TypeError, "{c}.get() got an unexpected keyword argument 'cursor'"),
    (lambda m: m.spread(YES, token_id=YES), TypeError, "{c}.spread() got multiple values for argument 'token_id'"),
    (lambda m: m.get(7), TypeError, "argument 'condition_id': 'int' object is not an instance of 'str'"),
    (lambda m: m.midpoint(None), TypeError, "argument 'token_id': 'None' is not an instance of 'str'"),
    (lambda m: m.price(YES, 1), TypeError, "argument 'side': 'int' object is not an instance of 'str'"),
    (lambda m: m.get_by_token_ids("ab"), TypeError, "argument 'token_ids': Can't extract `str` to `Vec`"),
    (lambda m: m.get_by_token_ids({"a"}), TypeError, "argument 'token_ids': 'set' object is not an instance of 'Sequence'"),
    (lambda m: m.get_by_token_ids(["a", 1]), TypeError, "argument 'token_ids': 'int' object is not an instance of 'str'"),
    (lambda m: m.calculate_price(YES, "hold", 5), TypeError, "argument 'amount': 'int' object is not an instance of 'str'"),
    (lambda m: m.order_book("\ud800"), UnicodeEncodeError, "'utf-8' codec can't encode character '\\ud800' in position 0: surrogates not allowed"),
    (lambda m: m.list(1), TypeError, "{c}.list() takes no arguments (1 given)"),
    (lambda m: m.sampling(cursor="x"), TypeError, "{c}.sampling() takes no keyword arguments"),
]


@pytest.mark.parametrize("sync", [True, False], ids=["sync", "async"])
@pytest.mark.parametrize("call,exc,message", ARG_ERRORS)
def test_argument_errors(kit, clob_server, sync, call, exc, message):
    name = "ClobMarketsSync" if sync else "ClobMarkets"
    markets = (kit.clob_client_sync if sync else kit.clob_client)(clob_server.url).markets()

    def check():
        with pytest.raises(exc) as info:
            call(markets)
        assert str(info.value) == message.format(c=name)

    if sync:
        check()
    else:
        async def go():  # raised at the call, before the loop is asked for
            check()
        asyncio.run(go())
        check()  # and with no loop at all: still the argument error, not RuntimeError
    assert clob_server.requests == []


def test_group_accessors_take_no_arguments(kit, clob_server):
    for make, c in ((kit.clob_client_sync, "ClobClientSync"), (kit.clob_client, "ClobClient")):
        client = make(clob_server.url)
        for group in ("markets", "health"):
            with pytest.raises(TypeError, match=re.escape(f"{c}.{group}() takes no arguments (1 given)")):
                getattr(client, group)(1)
        health = client.health()
        with pytest.raises(TypeError, match=re.escape("ping() takes no arguments (1 given)")):
            health.ping(1)


@pytest.mark.parametrize("side,word", [("buy", "BUY"), ("Sell", "SELL"), ("bUy", "BUY"), ("ſell", "SELL"),
                                       ("BUY", "BUY")])
def test_side_words(kit, clob_server, side, word):
    kit.clob_client_sync(clob_server.url).markets().price(YES, side)
    assert clob_server.requests[0].query == f"token_id={YES}&side={word}"


REFUSED = ["hold", " buy", "", "buy ", "BUYS", "ｂｕｙ"]


def check_refusal(e, side):
    assert type(e) is ValueError
    assert str(e) == f"invalid value '{side}', expected one of: BUY, SELL"
    with pytest.raises(AttributeError):
        e.status


@pytest.mark.parametrize("side", REFUSED)
def test_side_refused_from_the_blocking_call(kit, clob_server, side):
    markets = kit.clob_client_sync(clob_server.url).markets()
    for call in (lambda: markets.price(YES, side), lambda: markets.calculate_price(YES, side, "10")):
        with pytest.raises(ValueError) as info:
            call()
        check_refusal(info.value, side)
    assert clob_server.requests == []


@pytest.mark.parametrize("side", REFUSED)
def test_side_refused_when_awaited(kit, clob_server, side):
    markets = kit.clob_client(clob_server.url).markets()

    async def go():
        for make in (lambda: markets.price(YES, side), lambda: markets.calculate_price(YES, side, "10")):
            awaitable = make()  # returned: the refusal waits for the run
            with pytest.raises(ValueError) as info:
                await awaitable
            check_refusal(info.value, side)

    asyncio.run(go())
    assert clob_server.requests == []


def test_no_running_loop(kit, clob_server):
    client = kit.clob_client(clob_server.url)
    for call in (lambda: client.markets().price(YES, "hold"), lambda: client.markets().list(),
                 lambda: client.health().ping(), lambda: client.health().server_time()):
        with pytest.raises(RuntimeError):
            call()
    assert clob_server.requests == []


# ---- the release module --------------------------------------------------------

RECORDS = ["ClobMarket", "ClobMarketToken", "ListMarketsResponse", "OrderBook", "OrderLevel", "PriceResponse",
           "MidpointResponse", "PriceHistoryPoint", "PricesHistoryResponse", "NegRiskResponse", "FeeRateResponse",
           "TickSizeResponse", "SpreadResponse", "LastTradePriceResponse", "CalculatePriceResponse",
           "ServerTimeResponse"]
CLIENTS = ["ClobClient", "ClobClientSync", "ClobMarkets", "ClobMarketsSync", "ClobHealth", "ClobHealthSync"]
SIGNATURES = {
    "get": "(condition_id)", "get_by_token_ids": "(token_ids)", "list": "()", "order_book": "(token_id)",
    "price": "(token_id, side)", "midpoint": "(token_id)", "prices_history": "(token_id)",
    "neg_risk": "(token_id)", "fee_rate": "(token_id)", "tick_size": "(token_id)", "spread": "(token_id)",
    "last_trade_price": "(token_id)", "simplified": "()", "sampling": "()", "sampling_simplified": "()",
    "calculate_price": "(token_id, side, amount)",
}


def test_registration_order():
    names = q.__all__
    at = names.index("HealthResponse")
    assert names[at + 1:at + 17] == RECORDS
    at = names.index("DataApiHealthSync")
    assert names[at + 1:at + 7] == CLIENTS
    assert sorted(n for n in dir(q) if not n.startswith("_")) == sorted(names)


@pytest.mark.parametrize("name", RECORDS + CLIENTS)
def test_classes(name):
    cls = getattr(q, name)
    assert cls.__module__ == "builtins" and cls.__doc__ is None
    if name.startswith("ClobClient"):
        assert cls.__text_signature__ == "()"
    else:
        with pytest.raises(TypeError, match=rf"^cannot create 'builtins\.{name}' instances$"):
            cls()


@pytest.mark.parametrize("cls", [q.ClobMarkets, q.ClobMarketsSync])
def test_market_signatures(cls):
    methods = [k for k in vars(cls) if not k.startswith("_")]
    assert methods == list(SIGNATURES)
    for name, sig in SIGNATURES.items():
        m = getattr(cls, name)
        assert m.__text_signature__ == "($self" + (", " + sig[1:] if sig != "()" else ")")
        assert m.__doc__ is None


def test_other_signatures():
    for cls in (q.ClobClient, q.ClobClientSync):
        assert [k for k in vars(cls) if not k.startswith("_")] == ["markets", "health"]
        assert cls.markets.__text_signature__ == cls.health.__text_signature__ == "($self)"
    for cls in (q.ClobHealth, q.ClobHealthSync):
        assert [k for k in vars(cls) if not k.startswith("_")] == ["ping", "server_time"]
        assert cls.ping.__text_signature__ == cls.server_time.__text_signature__ == "($self)"
        assert cls.ping.__doc__ is None


def test_roots_construct_without_network():
    for cls, suffix in ((q.ClobClient, ""), (q.ClobClientSync, "Sync")):
        c = cls()
        assert type(c.markets()) is getattr(q, "ClobMarkets" + suffix)
        assert type(c.health()) is getattr(q, "ClobHealth" + suffix)
        with pytest.raises(TypeError, match=re.escape(f"ClobClient{suffix}.__new__() takes 0 positional "
                                                      "arguments but 1 was given")):
            cls("http://127.0.0.1:1")
        with pytest.raises(TypeError, match=re.escape(f"ClobClient{suffix}.__new__() got an unexpected "
                                                      "keyword argument 'base_url'")):
            cls(base_url="http://127.0.0.1:1")
