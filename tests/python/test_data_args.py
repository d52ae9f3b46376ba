"""Argument handling of the data clients: conversion errors, enumerated
values and when each refusal reaches the caller."""

import asyncio

import pytest

import _quorvane as q
from data_fixtures.support import _module_server, data_server  # noqa: F401

EXTRACT_STR = "Can't extract `str` to `Vec`"
OOR = "out of range integral type conversion attempted"

# (id, call on a root object, exception, exact message or None; "{S}" is the twin suffix)
ARG_ERRORS = [
    ("market-str", lambda a: a.user("w").list_positions(market="a"), TypeError,
     f"argument 'market': {EXTRACT_STR}"),
    ("event-id-item", lambda a: a.user("w").list_positions(event_id=["a", 1]), TypeError,
     "argument 'event_id': 'int' object is not an instance of 'str'"),
    ("market-set", lambda a: a.user("w").positions_value(market={"a"}), TypeError,
     "argument 'market': 'set' object is not an instance of 'Sequence'"),
    ("redeemable-int", lambda a: a.user("w").list_positions(redeemable=1), TypeError,
     "argument 'redeemable': 'int' object is not an instance of 'bool'"),
    ("title-int", lambda a: a.user("w").closed_positions(title=5), TypeError,
     "argument 'title': 'int' object is not an instance of 'str'"),
    ("limit-float", lambda a: a.user("w").list_positions(limit=1.0), TypeError,
     "argument 'limit': 'float' object cannot be interpreted as an integer"),
    ("size-threshold-str", lambda a: a.user("w").list_positions(size_threshold="x"), TypeError,
     "argument 'size_threshold': must be real number, not str"),
    ("limit-negative", lambda a: a.user("w").list_positions(limit=-1), OverflowError, OOR),
    ("limit-2^32", lambda a: a.user("w").closed_positions(offset=2**32), OverflowError, OOR),
    ("limit-huge", lambda a: a.user("w").list_positions(limit=2**70), OverflowError, None),
    ("positional", lambda a: a.user("w").list_positions("x"), TypeError,
     "DataApiUser{S}.list_positions() takes 0 positional arguments but 1 was given"),
    ("unknown-keyword", lambda a: a.user("w").activity(kind=["trade"]), TypeError,
     "DataApiUser{S}.activity() got an unexpected keyword argument 'kind'"),
    ("taker-only-int", lambda a: a.user("w").trades(taker_only=0), TypeError,
     "argument 'taker_only': 'int' object is not an instance of 'bool'"),
    ("type-before-value", lambda a: a.user("w").trades(side="hold", limit="y"), TypeError,
     "argument 'limit': 'str' object cannot be interpreted as an integer"),
    ("activity-type-str", lambda a: a.user("w").activity(activity_type="trade"), TypeError,
     f"argument 'activity_type': {EXTRACT_STR}"),
    ("start-too-big", lambda a: a.user("w").activity(start=2**63), OverflowError, None),
    ("filter-amount-huge", lambda a: a.user("w").trades(filter_amount=10**400), OverflowError, None),
    ("lone-surrogate", lambda a: a.user("w").list_positions(market=["\ud800"]), UnicodeEncodeError, None),
    ("traded-arg", lambda a: a.user("w").traded(1), TypeError, None),
    ("side-int", lambda a: a.trades().list(side=5), TypeError,
     "argument 'side': 'int' object is not an instance of 'str'"),
    ("trades-positional", lambda a: a.trades().list(["m"]), TypeError,
     "DataApiTrades{S}.list() takes 0 positional arguments but 1 was given"),
    ("holders-missing", lambda a: a.holders().list(), TypeError,
     "DataApiHolders{S}.list() missing 1 required positional argument: 'markets'"),
    ("holders-str", lambda a: a.holders().list("m1"), TypeError, f"argument 'markets': {EXTRACT_STR}"),
    ("holders-none", lambda a: a.holders().list(None), TypeError,
     "argument 'markets': 'None' is not an instance of 'Sequence'"),
    ("holders-twice", lambda a: a.holders().list(["m"], markets=["n"]), TypeError,
     "DataApiHolders{S}.list() got multiple values for argument 'markets'"),
    ("min-balance-float", lambda a: a.holders().list(["m"], min_balance=1.5), TypeError,
     "argument 'min_balance': 'float' object cannot be interpreted as an integer"),
    ("event-id-float", lambda a: a.live_volume().get(1.0), TypeError,
     "argument 'event_id': 'float' object cannot be interpreted as an integer"),
    ("event-id-digits", lambda a: a.live_volume().get("7"), TypeError,
     "argument 'event_id': 'str' object cannot be interpreted as an integer"),
    ("event-id-negative", lambda a: a.live_volume().get(-1), OverflowError, None),
    ("event-id-2^64", lambda a: a.live_volume().get(event_id=2**64), OverflowError, None),
    ("oi-positional", lambda a: a.open_interest().get(["a"]), TypeError, None),
    ("oi-str", lambda a: a.open_interest().get(market="a"), TypeError, f"argument 'market': {EXTRACT_STR}"),
    ("leaderboard-type-first", lambda a: a.leaderboard().get(category="bad", limit="5"), TypeError,
     "argument 'limit': 'str' object cannot be interpreted as an integer"),
    ("time-period-int", lambda a: a.builders().volume(time_period=1), TypeError,
     "argument 'time_period': 'int' object is not an instance of 'str'"),
    ("ping-arg", lambda a: a.health().ping(1), TypeError, None),
    ("user-missing", lambda a: a.user(), TypeError, None),
    ("user-int", lambda a: a.user(5), TypeError, "argument 'address': 'int' object is not an instance of 'str'"),
    ("accessor-arg", lambda a: a.trades(1), TypeError, None),
]


@pytest.mark.parametrize("kind", ["sync", "async"])
@pytest.mark.parametrize("call,exc,message", [r[1:] for r in ARG_ERRORS], ids=[r[0] for r in ARG_ERRORS])
def test_argument_errors_come_first_and_send_nothing(data_server, kind, call, exc, message):
    # The async form is called with no running loop: an argument error still
    # wins over the missing loop.
    suffix = "Sync" if kind == "sync" else ""
    api = getattr(q, "DataApi" + suffix)(base_url=data_server.url)
    with pytest.raises(exc) as info:
        call(api)
    assert type(info.value) is exc
    if message is not None:
        assert str(info.value) == message.replace("{S}", suffix)
    assert data_server.requests == []


CTOR_ERRORS = [
    (("x",), {}, TypeError, None),
    ((), {"host": "x"}, TypeError, None),
    ((), {"base_url": 5}, TypeError, "argument 'base_url': 'int' object is not an instance of 'str'"),
    ((), {"timeout_ms": 1.5}, TypeError,
     "argument 'timeout_ms': 'float' object cannot be interpreted as an integer"),
    ((), {"pool_size": -1}, OverflowError, None),
    ((), {"pool_size": 2**64}, OverflowError, None),
    ((), {"base_url": ""}, q.ApiError, "URL error: relative URL without a base"),
    ((), {"base_url": "data.example"}, q.ApiError, "URL error: relative URL without a base"),
]


@pytest.mark.parametrize("root", ["DataApi", "DataApiSync"])
@pytest.mark.parametrize("args,kwargs,exc,message", CTOR_ERRORS)
def test_constructor_errors(root, args, kwargs, exc, message):
    with pytest.raises(exc) as info:
        getattr(q, root)(*args, **kwargs)
    assert type(info.value) is exc
    if message:
        assert str(info.value) == message
    if isinstance(info.value, q.QuorvaneError):
        assert info.value.status is None and info.value.trace_id is None
    elif exc is TypeError and not message:
        assert f"{root}.__new__()" in str(info.value)


def test_constructor_accepts_its_keywords(data_server):
    for options in ({}, {"base_url": None, "timeout_ms": None, "pool_size": None},
                    {"timeout_ms": True, "pool_size": 0}, {"timeout_ms": 2**64 - 1}):
        q.DataApi(**options)
    api = q.DataApiSync(base_url=data_server.url, timeout_ms=5000, pool_size=1)
    assert api.leaderboard().get() and data_server.requests[0].path == "/v1/leaderboard"


def test_group_objects(data_server):
    api = q.DataApiSync(base_url=data_server.url)
    assert api.trades() is not api.trades()
    assert type(api.health()) is q.DataApiHealthSync and type(q.DataApi().health()) is q.DataApiHealth
    user = api.user("0xAbCd")
    del api
    assert user.traded().user == "0x5a1e0f0b9c3d4e2f8a7b6c5d4e3f2a1b0c9d8e7f"  # the sample's
    assert data_server.requests[0].query == "user=0xAbCd"
    assert q.DataApiUser.list_positions.__text_signature__.startswith("($self, *, market=None")
    assert q.DataApiSync.user.__doc__ is None and q.DataApi.__doc__ is None
    assert q.DataApiHolders.list.__text_signature__ == "($self, markets, *, limit=None, min_balance=None)"


SIDE = "BUY, SELL"
ACTIVITY = ("TRADE, SPLIT, MERGE, REDEEM, REWARD, CONVERSION, MAKER_REBATE, REFERRAL_REWARD, "
            "TAKER_REBATE")
POSITION_SORT = "CURRENT, INITIAL, TOKENS, CASH_PNL, PERCENT_PNL, TITLE, RESOLVING, PRICE, AVG_PRICE"
CATEGORY = ("OVERALL, POLITICS, SPORTS, ESPORTS, CRYPTO, CULTURE, MENTIONS, WEATHER, ECONOMICS, "
            "TECH, FINANCE")


def refused(text, words):
    return f"invalid value '{text}', expected one of: {words}"


# Refused at the call, on both forms.
CALL_TIME = [
    (lambda a: a.user("w").list_positions(sort_by="realized_pnl"), refused("realized_pnl", POSITION_SORT)),
    (lambda a: a.user("w").closed_positions(sort_by="current"),
     refused("current", "REALIZED_PNL, TITLE, PRICE, AVG_PRICE, TIMESTAMP")),
    (lambda a: a.user("w").list_positions(sort_by="cash pnl", sort_direction="up"),
     refused("cash pnl", POSITION_SORT)),
    (lambda a: a.user("w").list_positions(sort_direction=""), refused("", "ASC, DESC")),
    (lambda a: a.user("w").closed_positions(sort_direction="it's"), refused("it's", "ASC, DESC")),
    (lambda a: a.user("w").trades(side=" buy"), refused(" buy", SIDE)),
    (lambda a: a.user("w").trades(side="\uff42\uff55\uff59"), refused("\uff42\uff55\uff59", SIDE)),
    (lambda a: a.user("w").trades(side="sell", filter_type="cashpnl"), refused("cashpnl", "CASH, TOKENS")),
    (lambda a: a.user("w").activity(activity_type=["trade", "deposit"], side="x"),
     refused("deposit", ACTIVITY)),
    (lambda a: a.user("w").activity(activity_type=("yield",)), refused("yield", ACTIVITY)),
    (lambda a: a.user("w").activity(side="b", sort_by="bogus"), refused("b", SIDE)),
    (lambda a: a.user("w").activity(sort_by="title", sort_direction="x"),
     refused("title", "TIMESTAMP, TOKENS, CASH")),
]
# Refused only when the request runs.
RUN_TIME = [
    (lambda a: a.trades().list(side="hold", filter_type="bad"), refused("hold", SIDE)),
    (lambda a: a.trades().list(side="buy", filter_type="bad"), refused("bad", "CASH, TOKENS")),
    (lambda a: a.leaderboard().get(order_by="x", time_period="y", category="Bad"), refused("Bad", CATEGORY)),
    (lambda a: a.leaderboard().get(order_by="volume", time_period="weekly"),
     refused("weekly", "DAY, WEEK, MONTH, ALL")),
    (lambda a: a.leaderboard().get(order_by="volume"), refused("volume", "PNL, VOL")),
    (lambda a: a.builders().leaderboard(time_period="week "), refused("week ", "DAY, WEEK, MONTH, ALL")),
    (lambda a: a.builders().volume(time_period="hourly"), refused("hourly", "DAY, WEEK, MONTH, ALL")),
]
WHEN = [(c, m, "call") for c, m in CALL_TIME] + [(c, m, "run") for c, m in RUN_TIME]


@pytest.mark.parametrize("call,message,when", WHEN)
def test_refusal_texts_and_timing(data_server, call, message, when):
    # Blocking form: the ValueError comes from the call either way.
    with pytest.raises(ValueError) as info:
        call(q.DataApiSync(base_url=data_server.url))
    assert type(info.value) is ValueError and str(info.value) == message

    # Async form with no running loop: a call-time refusal is raised, a
    # run-time one is never reached (the missing loop is reported).
    api = q.DataApi(base_url=data_server.url)
    with pytest.raises(ValueError if when == "call" else RuntimeError) as info:
        call(api)
    if when == "call":
        assert str(info.value) == message

    # Async form inside a loop: a run-time refusal comes through the awaitable.
    async def under_loop():
        if when == "call":
            with pytest.raises(ValueError, match="^invalid value"):
                call(api)
            return
        future = call(api)
        assert isinstance(future, asyncio.Future)
        with pytest.raises(ValueError) as awaited:
            await future
        assert str(awaited.value) == message

    asyncio.run(under_loop())
    assert data_server.requests == []


@pytest.mark.parametrize("kind", ["DataApi", "DataApiSync"])
def test_valid_call_without_loop(data_server, kind):
    call = getattr(q, kind)(base_url=data_server.url).user("w").trades
    if kind == "DataApi":
        with pytest.raises(RuntimeError):
            call(side="buy")
        assert data_server.requests == []
    else:
        assert len(call(side="buy")) == 2
