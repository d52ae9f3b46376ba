"""Argument rules that every service shares, on both twins: None given where
a value is required (or as an element of a list), and enumerated words given
as str subclasses, which are matched by their text alone."""

import asyncio

import pytest

import _quorvane as q
from clob_fixtures.support import YES, serve_samples as clob_samples
from data_fixtures.support import serve_samples as data_samples
from data_fixtures.v2 import serve_samples as v2_samples
from fake_server import FakeServer
from gamma_fixtures.support import serve_samples as gamma_samples

SAMPLES = {"data": data_samples, "v2": v2_samples, "gamma": gamma_samples, "clob": clob_samples}


@pytest.fixture(scope="module")
def servers():
    started = {name: FakeServer().start() for name in SAMPLES}
    yield started
    for s in started.values():
        s.stop()


def root(kit, service, sync, url):
    if service == "clob":
        return (kit.clob_client_sync if sync else kit.clob_client)(url)
    if service == "gamma":
        return (q.GammaSync if sync else q.Gamma)(base_url=url)
    api = (q.DataApiSync if sync else q.DataApi)(base_url=url)
    return api.v2() if service == "v2" else api


def outcome(kit, servers, service, sync, call, value):
    """What a call does: the exception it raises (class and text), or the
    requests it sends (path, query, body)."""
    server = servers[service].reset(SAMPLES[service])
    api = root(kit, service, sync, server.url)
    try:
        if sync:
            call(api, value)
        else:
            async def go():
                return await call(api, value)

            asyncio.run(go())
    except Exception as e:  # noqa: BLE001 - the outcome under test
        return type(e), str(e), len(server.requests)
    return [(r.path, r.query, r.body) for r in server.requests]


NS = "'None' is not an instance of 'str'"
NSEQ = "'None' is not an instance of 'Sequence'"
NONE_ARGS = [
    # (id, service, call with the value, exact TypeError text)
    ("clob-token-ids", "clob", lambda a, v: a.markets().get_by_token_ids(v),
     f"argument 'token_ids': {NSEQ}"),
    ("clob-token-ids-item", "clob", lambda a, v: a.markets().get_by_token_ids(["a", v]),
     f"argument 'token_ids': {NS}"),
    ("clob-token-id", "clob", lambda a, v: a.markets().tick_size(v), f"argument 'token_id': {NS}"),
    ("clob-side", "clob", lambda a, v: a.markets().price(YES, v), f"argument 'side': {NS}"),
    ("clob-amount", "clob", lambda a, v: a.markets().calculate_price(YES, "buy", v),
     f"argument 'amount': {NS}"),
    ("data-address", "data", lambda a, v: a.user(v), f"argument 'address': {NS}"),
    ("data-markets", "data", lambda a, v: a.holders().list(v), f"argument 'markets': {NSEQ}"),
    ("data-markets-item", "data", lambda a, v: a.holders().list(["m", v]),
     f"argument 'markets': {NS}"),
    ("data-market-item", "data", lambda a, v: a.user("w").list_positions(market=[v]),
     f"argument 'market': {NS}"),
    ("data-event-id", "data", lambda a, v: a.live_volume().get(v),
     "argument 'event_id': 'NoneType' object cannot be interpreted as an integer"),  # the host's
    ("v2-user", "v2", lambda a, v: a.leaderboard_user(v), f"argument 'user': {NS}"),
    ("v2-conditions", "v2", lambda a, v: a.holders(v), f"argument 'conditions': {NSEQ}"),
    ("v2-conditions-item", "v2", lambda a, v: a.holders([v]), f"argument 'conditions': {NS}"),
    ("v2-event-ids", "v2", lambda a, v: a.live_volume(v), f"argument 'event_ids': {NSEQ}"),
    ("v2-token-id", "v2", lambda a, v: a.prices_history(v), f"argument 'token_id': {NS}"),
    ("gamma-slug", "gamma", lambda a, v: a.markets().get_by_slug(v), f"argument 'slug': {NS}"),
    ("gamma-id", "gamma", lambda a, v: a.events().get(v), f"argument 'id': {NS}"),
    ("gamma-token-ids-item", "gamma", lambda a, v: a.markets().list(clob_token_ids=["1", v]),
     f"argument 'clob_token_ids': {NS}"),
    ("gamma-address", "gamma", lambda a, v: a.comments().by_user(v), f"argument 'address': {NS}"),
]


@pytest.mark.parametrize("sync", [True, False], ids=["sync", "async"])
@pytest.mark.parametrize("service,call,text", [r[1:] for r in NONE_ARGS], ids=[r[0] for r in NONE_ARGS])
def test_none_for_a_required_value_or_an_element_names_none(kit, servers, sync, service, call, text):
    assert outcome(kit, servers, service, sync, call, None) == (TypeError, text, 0)


def lying(text, upper):
    """A str subclass holding `text` whose own upper() answers `upper`."""
    return type("Lying", (str,), {"upper": lambda self: upper})(text)


# (id, service, call with the word, an accepted text, its upper-case form, a refused text)
WORDS = [
    ("clob-side", "clob", lambda a, v: a.markets().price(YES, v), "buy", "BUY", "hold"),
    ("clob-calculate-side", "clob", lambda a, v: a.markets().calculate_price(YES, v, "5"), "sell", "SELL", "x"),
    ("data-trades-side", "data", lambda a, v: a.trades().list(side=v), "buy", "BUY", "hold"),
    ("data-user-side", "data", lambda a, v: a.user("w").trades(side=v), "sell", "SELL", "hold"),
    ("data-filter-type", "data", lambda a, v: a.trades().list(filter_type=v), "cash", "CASH", "coins"),
    ("data-sort-by", "data", lambda a, v: a.user("w").list_positions(sort_by=v), "tokens", "TOKENS", "size"),
    ("data-closed-sort-by", "data", lambda a, v: a.user("w").closed_positions(sort_by=v), "realized_pnl",
     "REALIZED_PNL", "nope"),
    ("data-sort-direction", "data", lambda a, v: a.user("w").activity(sort_direction=v), "asc", "ASC", "up"),
    ("data-activity-type", "data", lambda a, v: a.user("w").activity(activity_type=[v]), "trade", "TRADE",
     "gift"),
    ("data-time-period", "data", lambda a, v: a.leaderboard().get(time_period=v), "week", "WEEK", "year"),
    ("data-order-by", "data", lambda a, v: a.leaderboard().get(order_by=v), "pnl", "PNL", "luck"),
    ("data-builders-period", "data", lambda a, v: a.builders().volume(time_period=v), "day", "DAY", "eon"),
    ("gamma-parent-entity-type", "gamma", lambda a, v: a.comments().list(parent_entity_type=v), "event",
     "EVENT", "planet"),
    ("v2-time-period", "v2", lambda a, v: a.builders_leaderboard(time_period=v), "week", "WEEK", "year"),
]


@pytest.mark.parametrize("sync", [True, False], ids=["sync", "async"])
@pytest.mark.parametrize("service,call,good,good_upper,bad", [r[1:] for r in WORDS], ids=[r[0] for r in WORDS])
def test_a_str_subclass_is_matched_by_its_text_not_its_upper(kit, servers, sync, service, call, good,
                                                              good_upper, bad):
    refused = outcome(kit, servers, service, sync, call, bad)
    assert refused[0] is ValueError and refused[2] == 0
    # An upper() that answers a valid word does not make a refused text pass...
    assert outcome(kit, servers, service, sync, call, lying(bad, good_upper)) == refused
    # ...and one that answers something else (not even a str) changes nothing.
    accepted = outcome(kit, servers, service, sync, call, good)
    assert isinstance(accepted, list) and len(accepted) == 1
    for broken in (5, "SOMETHING ELSE"):
        assert outcome(kit, servers, service, sync, call, lying(good, broken)) == accepted
