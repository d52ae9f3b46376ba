"""The v2 submodule and its classes: names and order, class properties, and
every record class read back from a realistic answer."""

import json

import pytest

import _quorvane as q
import quorvane
from data_fixtures.v2 import (RECORDS, WALLET, V2, _v2_module_server, envelope, page,  # noqa: F401
                              pagination, record, v2_server, v2twin)
from fake_server import Answer

NAMES = ["Approvals", "Position", "ComboPosition", "UserPnlSeries", "UserStats", "UserVolume",
         "PortfolioValue", "Activity", "ComboActivity", "Trade", "MetaHolder", "LiveVolume",
         "OpenInterest", "PricePoint", "Resolution", "BiggestWinner", "BuilderStanding",
         "BuilderVolumePoint", "LeaderboardEntry", "LeaderboardUserEntry", "ServiceStatus", "Pagination",
         "DataV2", "DataV2Sync", "Page", "PageIterator", "PageIteratorSync"]
# Every record class of the submodule, wherever a new one is listed.
RECORD_NAMES = [n for n in NAMES if n not in ("DataV2", "DataV2Sync", "Page", "PageIterator", "PageIteratorSync")]


def test_submodule_names_and_order():
    assert list(V2.__all__) == NAMES
    assert [n for n in vars(V2) if not n.startswith("__")] == NAMES
    assert quorvane.v2 is V2 is q.v2


@pytest.mark.parametrize("name", NAMES)
def test_class_properties(name):
    cls = getattr(V2, name)
    assert cls.__module__ == "builtins" and cls.__name__ == name
    with pytest.raises(TypeError) as info:
        cls()
    assert str(info.value) == f"cannot create 'builtins.{name}' instances"
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})


CLASS_DOCS = {
    "DataV2": "Async Data API v2 routes. Obtain with `DataApi().v2()`.",
    "DataV2Sync": "Sync Data API v2 routes. Obtain with `DataApiSync().v2()`.",
    "Page": "One page of a paged route: its rows, already wrapped, and its pagination.",
    "PageIterator": "Async iterator over every page of a route, from `DataV2.iter_*`. Each page\n"
                    "re-sends the filters the walk started with.",
    "PageIteratorSync": "Iterator over every page of a route, from `DataV2Sync.iter_*`.",
}


def test_docs():
    for name, doc in CLASS_DOCS.items():
        assert getattr(V2, name).__doc__ == doc
    assert V2.Page.data.__doc__ == "The page's rows."
    assert V2.Page.pagination.__doc__ == "Paging state; follow `next_cursor` until it is `None`."
    for name in RECORD_NAMES:
        cls = getattr(V2, name)
        assert cls.__doc__ is None
        assert cls.to_dict.__text_signature__ == "($self)"
    for root in (q.DataApi, q.DataApiSync):
        assert root.v2.__text_signature__ == "($self)"
        assert root.v2.__doc__ == ("The Data API v2 routes, sharing this client's connection pool and "
                                   "rate limiter.")


# Attributes named otherwise than the key they read.
READS_KEY = {"activity_type": "type", "combo_activity_type": "type"}


@pytest.mark.parametrize("name", RECORD_NAMES)
def test_attributes_follow_the_byte_order_of_their_keys(name):
    keys = list(pagination("c")) if name == "Pagination" else list(RECORDS[name])
    members = [n for n in vars(getattr(V2, name)) if not n.startswith("__")]
    assert members[0] == "to_dict"
    assert [READS_KEY.get(a, a) for a in members[1:]] == sorted(keys, key=str.encode)


def test_method_order_is_the_declaration_order():
    order = ["approvals", "user_pnl", "user_volume", "value", "live_volume", "status", "user_stats",
             "leaderboard_user", "open_interest", "resolutions", "builder_volume"]
    for name in ["positions", "combo_positions", "activity", "combo_activity", "trades", "holders",
                 "prices_history", "biggest_winners", "builders_leaderboard", "leaderboard"]:
        order += [name, "iter_" + name]
    for cls in (V2.DataV2, V2.DataV2Sync):
        assert [n for n in vars(cls) if not n.startswith("__")] == order


# record name -> how a test reads one: (path, answer, call, pick)
def _one(name):
    return envelope(record(name))


READS = {
    "Approvals": ("/v2/approvals", _one, lambda v: v.approvals("w"), lambda r: r),
    "Position": ("/v2/positions", None, lambda v: v.positions(user="w"), lambda r: r.data[0]),
    "ComboPosition": ("/v2/positions/combos", None, lambda v: v.combo_positions("w"), lambda r: r.data[0]),
    "UserPnlSeries": ("/v2/user-pnl", _one, lambda v: v.user_pnl("w"), lambda r: r),
    "UserStats": ("/v2/user-stats", _one, lambda v: v.user_stats("w"), lambda r: r),
    "UserVolume": ("/v2/user-volume", _one, lambda v: v.user_volume("w"), lambda r: r),
    "PortfolioValue": ("/v2/value", _one, lambda v: v.value("w"), lambda r: r),
    "Activity": ("/v2/activity", None, lambda v: v.activity("w"), lambda r: r.data[0]),
    "ComboActivity": ("/v2/activity/combos", None, lambda v: v.combo_activity("w"), lambda r: r.data[0]),
    "Trade": ("/v2/trades", None, lambda v: v.trades(), lambda r: r.data[0]),
    "MetaHolder": ("/v2/holders", None, lambda v: v.holders(["c"]), lambda r: r.data[0]),
    "LiveVolume": ("/v2/live-volume", _one, lambda v: v.live_volume(["e"]), lambda r: r),
    "OpenInterest": ("/v2/oi", None, lambda v: v.open_interest(), lambda r: r[0]),
    "PricePoint": ("/v2/prices-history", None, lambda v: v.prices_history("t"), lambda r: r.data[0]),
    "Resolution": ("/v2/resolutions", None, lambda v: v.resolutions(question_id="x"), lambda r: r[0]),
    "BiggestWinner": ("/v2/biggest-winners", None, lambda v: v.biggest_winners(), lambda r: r.data[0]),
    "BuilderStanding": ("/v2/builders/leaderboard", None, lambda v: v.builders_leaderboard(),
                        lambda r: r.data[0]),
    "BuilderVolumePoint": ("/v2/builders/volume", None, lambda v: v.builder_volume(), lambda r: r[0]),
    "LeaderboardEntry": ("/v2/leaderboard", None, lambda v: v.leaderboard(), lambda r: r.data[0]),
    "LeaderboardUserEntry": ("/v2/leaderboard", _one, lambda v: v.leaderboard_user("w"), lambda r: r),
    "ServiceStatus": ("/v2/status", _one, lambda v: v.status(), lambda r: r),
}
RENAMED = {"activity_type": "type", "combo_activity_type": "type"}


def compact(value) -> str:
    return json.dumps(value, separators=(",", ":"), sort_keys=True, ensure_ascii=False)


@pytest.mark.parametrize("name", sorted(READS))
def test_record_reads_back(v2twin, v2_server, name):
    path, answer, call, pick = READS[name]
    if answer is not None:
        v2_server.script(path, Answer(200, json_body=answer(name)))
    obj = pick(v2twin.run(call))
    want = RECORDS[name]
    assert type(obj) is getattr(V2, name)
    attrs = sorted(a for a in dir(obj) if not a.startswith("_") and a != "to_dict")
    assert sorted(RENAMED.get(a, a) for a in attrs) == sorted(want)
    for attr in attrs:
        value = getattr(obj, attr)
        expected = want[RENAMED.get(attr, attr)]
        assert value == expected and type(value) is type(expected), attr
        if isinstance(value, (list, dict)):
            assert getattr(obj, attr) is not value  # a new object on every read
    assert obj.to_dict() == want and obj.to_dict() is not obj.to_dict()
    assert str(obj) == compact(want)
    assert repr(obj) == f"{name}({compact(want)})"
    assert json.loads(str(obj)) == obj.to_dict()
    with pytest.raises(AttributeError):
        obj.extra = 1
    with pytest.raises(AttributeError):
        setattr(obj, attrs[0], None)


def test_pagination_record(v2twin, v2_server):
    v2_server.script("/v2/trades", Answer(200, json_body=page([], "c\u00e9\n", limit=4294967295, offset=3)))
    p = v2twin.run(lambda v: v.trades()).pagination
    assert (p.has_more, p.limit, p.next_cursor, p.offset) == (True, 4294967295, "c\u00e9\n", 3)
    assert str(p) == '{"has_more":true,"limit":4294967295,"next_cursor":"c\u00e9\\n","offset":3}'
    assert repr(p) == f"Pagination({p})"


def test_allowances_reach_python_as_text(v2twin, v2_server):
    contract = record("Approvals")["contracts"][0]
    amounts = ["max", None, "absent", "1.50", "+007.50", "MAX", "1e6"]
    contracts = []
    for a in amounts:
        c = dict(contract)
        if a == "absent":
            del c["amount"]
        else:
            c["amount"] = a
        contracts.append(c)
    body = record("Approvals")
    body["contracts"] = contracts
    v2_server.script("/v2/approvals", Answer(200, json_body=envelope(body)))
    got = v2twin.run(lambda v: v.approvals("w"))
    expected = ["max", None, None, "1.50", "7.50", "MAX", "1e6"]
    assert [c["amount"] for c in got.contracts] == expected
    assert [c["amount"] for c in got.to_dict()["contracts"]] == expected
    assert [c["amount"] for c in json.loads(str(got))["contracts"]] == expected


def test_whole_floats_stay_floats_and_big_ints_stay_ints(v2twin, v2_server):
    row = record("UserVolume")
    row.update(trade_count=18446744073709551615, volume=3.0, volume_usdc=1e16)
    v2_server.script("/v2/user-volume", Answer(200, json_body=envelope(row)))
    got = v2twin.run(lambda v: v.user_volume("w"))
    assert got.trade_count == 2**64 - 1 and type(got.volume) is float and got.volume == 3.0
    assert str(got) == '{"trade_count":18446744073709551615,"volume":3.0,"volume_usdc":1e+16}'


def test_client_page_and_iterator_objects_take_no_attributes(v2_server):
    import weakref
    v2s = q.DataApiSync(base_url=v2_server.url).v2()
    objects = [v2s, q.DataApi(base_url=v2_server.url).v2(), v2s.trades(), v2s.iter_trades(),
               q.DataApi(base_url=v2_server.url).v2().iter_trades()]
    for obj in objects:
        with pytest.raises(AttributeError):
            obj.extra = 1
        with pytest.raises(TypeError):
            weakref.ref(obj)
    assert repr(v2s).startswith("<builtins.DataV2Sync object at ")
