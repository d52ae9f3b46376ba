"""Every method of DataV2 and DataV2Sync and every iter_ twin: the exact
request target it sends and the kind of result it returns."""

import math

import pytest

import _quorvane as q
from data_fixtures.v2 import (WALLET, V2, _v2_module_server, envelope, record,  # noqa: F401
                              v2_server, v2twin)
from fake_server import Answer

W = WALLET
U = f"user={W}"
PAGED = {"positions", "combo_positions", "activity", "combo_activity", "trades", "holders",
         "prices_history", "biggest_winners", "builders_leaderboard", "leaderboard"}

# (id, method, args, kwargs (in a shuffled order), path, raw query, result class, kind)
CALLS = [
    ("approvals", "approvals", (W,), {}, "/v2/approvals", U, V2.Approvals, "one"),
    ("approvals-kw", "approvals", (), {"user": ""}, "/v2/approvals", "user=", V2.Approvals, "one"),
    ("user-pnl", "user_pnl", (W,), {}, "/v2/user-pnl", U, V2.UserPnlSeries, "one"),
    ("user-pnl-full", "user_pnl", (W,), {"fidelity": "18h", "interval": "1m"}, "/v2/user-pnl",
     f"{U}&interval=1m&fidelity=18h", V2.UserPnlSeries, "one"),
    ("user-volume", "user_volume", (), {"end": 0, "user": W, "start": -5}, "/v2/user-volume",
     f"{U}&start=-5&end=0", V2.UserVolume, "one"),
    ("value", "value", (W,), {"conditions": ("a", "b")}, "/v2/value", f"{U}&condition=a%2Cb",
     V2.PortfolioValue, "one"),
    ("value-empty-list", "value", (W,), {"conditions": []}, "/v2/value", U, V2.PortfolioValue, "one"),
    ("value-one-empty", "value", (W,), {"conditions": [""]}, "/v2/value", U, V2.PortfolioValue, "one"),
    ("value-two-empty", "value", (W,), {"conditions": ["", ""]}, "/v2/value", f"{U}&condition=%2C",
     V2.PortfolioValue, "one"),
    ("value-none", "value", (W,), {"conditions": None}, "/v2/value", U, V2.PortfolioValue, "one"),
    ("live-volume", "live_volume", (["e1", "e2"],), {}, "/v2/live-volume", "event_id=e1%2Ce2",
     V2.LiveVolume, "one"),
    ("live-volume-empty", "live_volume", (), {"event_ids": ()}, "/v2/live-volume", "", V2.LiveVolume,
     "one"),
    ("status", "status", (), {}, "/v2/status", "", V2.ServiceStatus, "one"),
    ("user-stats", "user_stats", (W,), {}, "/v2/user-stats", U, V2.UserStats, "one"),
    ("open-interest", "open_interest", (), {}, "/v2/oi", "", V2.OpenInterest, "list"),
    ("open-interest-some", "open_interest", (), {"conditions": ["c1"]}, "/v2/oi", "condition=c1",
     V2.OpenInterest, "list"),
    ("resolutions-question", "resolutions", (), {"question_id": ""}, "/v2/resolutions", "question_id=",
     V2.Resolution, "list"),
    ("resolutions-conditions", "resolutions", (), {"conditions": ["c1", "c2"]}, "/v2/resolutions",
     "condition=c1%2Cc2", V2.Resolution, "list"),
    ("resolutions-events", "resolutions", (), {"event_ids": ["e"]}, "/v2/resolutions", "event_id=e",
     V2.Resolution, "list"),
    ("resolutions-empty-list", "resolutions", (), {"conditions": []}, "/v2/resolutions", "",
     V2.Resolution, "list"),
    ("builder-volume", "builder_volume", (), {"limit": 0, "interval": "all"}, "/v2/builders/volume",
     "interval=all&limit=0", V2.BuilderVolumePoint, "list"),
    ("positions-user", "positions", (), {"user": W}, "/v2/positions", U, V2.Position, "page"),
    ("positions-market", "positions", (), {"conditions": ["c1"]}, "/v2/positions", "condition=c1",
     V2.Position, "page"),
    ("positions-market-empty-id", "positions", (), {"conditions": [""]}, "/v2/positions", "condition=",
     V2.Position, "page"),
    ("positions-both", "positions", (), {"conditions": ["c1", "c2"], "user": W}, "/v2/positions",
     f"{U}&condition=c1%2Cc2", V2.Position, "page"),
    ("positions-user-no-markets", "positions", (), {"conditions": [], "user": W}, "/v2/positions", U,
     V2.Position, "page"),
    ("positions-full", "positions", (), {
        "cursor": "", "limit": 10, "end": 2, "start": 1, "sort_direction": "DESC", "sort_by": "PRICE",
        "include_archived": False, "filter_amount": 0.5, "filter_type": "CASH", "title": "",
        "event_ids": ["e1"], "status": "open", "user": W}, "/v2/positions",
     f"{U}&status=open&event_id=e1&title=&filter_type=CASH&filter_amount=0.5&include_archived=false"
     "&sort_by=PRICE&sort_direction=DESC&start=1&end=2&limit=10&cursor=", V2.Position, "page"),
    ("combo-positions", "combo_positions", (W,), {}, "/v2/positions/combos", U, V2.ComboPosition,
     "page"),
    ("combo-positions-full", "combo_positions", (W,), {
        "cursor": "c9", "limit": 4294967295, "updated_before": 0, "updated_after": -1,
        "sort_direction": "ASC", "sort_by": "UPDATED", "statuses": ["OPEN", "RESOLVED_WIN"],
        "conditions": ["x"]}, "/v2/positions/combos",
     f"{U}&condition=x&status=OPEN%2CRESOLVED_WIN&sort_by=UPDATED&sort_direction=ASC"
     "&updated_after=-1&updated_before=0&limit=4294967295&cursor=c9", V2.ComboPosition, "page"),
    ("activity", "activity", (W,), {}, "/v2/activity", U, V2.Activity, "page"),
    ("activity-full", "activity", (W,), {
        "cursor": "abc", "limit": True, "exclude_deposits_withdrawals": True, "sort_direction": "ASC",
        "sort_by": "TIMESTAMP", "end": 9, "start": 0, "side": "buy", "event_ids": ["e"],
        "conditions": ["c"], "types": ["trade", "SPLIT", ""]}, "/v2/activity",
     f"{U}&type=trade%2CSPLIT%2C&condition=c&event_id=e&side=buy&start=0&end=9&sort_by=TIMESTAMP"
     "&sort_direction=ASC&exclude_deposits_withdrawals=true&limit=1&cursor=abc", V2.Activity, "page"),
    ("combo-activity", "combo_activity", (W,), {"cursor": "z", "limit": 0, "conditions": ["c"]},
     "/v2/activity/combos", f"{U}&condition=c&limit=0&cursor=z", V2.ComboActivity, "page"),
    ("trades", "trades", (), {}, "/v2/trades", "", V2.Trade, "page"),
    ("trades-full", "trades", (), {
        "cursor": "n", "limit": 3, "end": 9, "start": -1, "filter_amount": 5, "filter_type": "TOKENS",
        "taker_only": False, "side": "Sell", "event_ids": ("e",), "conditions": [], "user": ""},
     "/v2/trades", "user=&event_id=e&side=Sell&taker_only=false&filter_type=TOKENS&filter_amount=5"
     "&start=-1&end=9&limit=3&cursor=n", V2.Trade, "page"),
    ("holders", "holders", (["c1", "c2"],), {"cursor": "", "limit": 20, "include_pnl": True,
                                             "min_balance": 0.0000001}, "/v2/holders",
     "condition=c1%2Cc2&min_balance=0.0000001&include_pnl=true&limit=20&cursor=", V2.MetaHolder, "page"),
    ("prices-history-empty-token", "prices_history", ("",), {}, "/v2/prices-history", "token_id=",
     V2.PricePoint, "page"),
    ("prices-history-full", "prices_history", (), {
        "cursor": "q", "limit": 2, "as_of": 5, "bucket_seconds": 60, "interval": "6h", "end": 8,
        "start": 7, "token_id": "t"}, "/v2/prices-history",
     "token_id=t&start=7&end=8&interval=6h&bucket_seconds=60&as_of=5&limit=2&cursor=q", V2.PricePoint,
     "page"),
    ("biggest-winners", "biggest_winners", (), {"cursor": "", "limit": 1, "category": "sports",
                                                "time_period": "month"}, "/v2/biggest-winners",
     "time_period=month&category=sports&limit=1&cursor=", V2.BiggestWinner, "page"),
    ("builders-leaderboard", "builders_leaderboard", (), {"limit": 5, "time_period": "day"},
     "/v2/builders/leaderboard", "time_period=day&limit=5", V2.BuilderStanding, "page"),
    ("leaderboard", "leaderboard", (), {}, "/v2/leaderboard", "", V2.LeaderboardEntry, "page"),
    ("leaderboard-full", "leaderboard", (), {"cursor": "k", "limit": 2, "board": "VOLUME",
                                             "category": "X", "time_period": "all"},
     "/v2/leaderboard", "time_period=all&category=X&sort_by=VOLUME&limit=2&cursor=k",
     V2.LeaderboardEntry, "page"),
]


def check_result(result, cls, kind):
    if kind == "one":
        assert type(result) is cls
    elif kind == "list":
        assert type(result) is list and len(result) == 2
        assert all(type(r) is cls for r in result)
    else:
        assert type(result) is V2.Page and len(result) == 2
        assert all(type(r) is cls for r in result.data)
        assert type(result.pagination) is V2.Pagination


@pytest.mark.parametrize("method,args,kwargs,path,query,cls,kind", [c[1:] for c in CALLS],
                         ids=[c[0] for c in CALLS])
def test_request_and_result(v2twin, v2_server, method, args, kwargs, path, query, cls, kind):
    result = v2twin.run(lambda v2: getattr(v2, method)(*args, **kwargs))
    assert [(r.method, r.path, r.query) for r in v2_server.requests] == [("GET", path, query)]
    check_result(result, cls, kind)


@pytest.mark.parametrize("method,args,kwargs,path,query,cls,kind",
                         [c[1:] for c in CALLS if c[1] in PAGED], ids=[c[0] for c in CALLS if c[1] in PAGED])
def test_first_step_of_a_walk_sends_the_same_request(v2twin, v2_server, method, args, kwargs, path,
                                                     query, cls, kind):
    it = getattr(v2twin.api(), "iter_" + method)(*args, **kwargs)
    assert type(it) is (V2.PageIteratorSync if v2twin.sync else V2.PageIterator)
    assert v2_server.requests == []  # making the iterator sends nothing
    first = v2twin.run(lambda _: v2twin.first(it))
    assert [(r.path, r.query) for r in v2_server.requests] == [(path, query)]
    check_result(first, cls, "page")


def test_leaderboard_user_and_its_none(v2twin, v2_server):
    v2_server.script("/v2/leaderboard",
                     Answer(200, json_body=envelope(record("LeaderboardUserEntry"))),
                     Answer(200, json_body={"data": None}), Answer(200, json_body={}))
    got = v2twin.run(lambda v2: v2.leaderboard_user(W, category="Politics", time_period="week"))
    assert type(got) is V2.LeaderboardUserEntry and got.rank_volume == 4294967295
    assert v2twin.run(lambda v2: v2.leaderboard_user(W)) is None
    assert v2twin.run(lambda v2: v2.leaderboard_user(W)) is None
    assert [r.query for r in v2_server.requests] == [
        f"{U}&time_period=week&category=Politics", U, U]


def test_user_stats_none_only_from_a_2xx(v2twin, v2_server):
    v2_server.script("/v2/user-stats", Answer(200, json_body={"data": None}),
                     Answer(404, json_body={"error": "unknown wallet"}))
    assert v2twin.run(lambda v2: v2.user_stats(W)) is None
    with pytest.raises(q.ApiError):
        v2twin.run(lambda v2: v2.user_stats(W))


FLOATS = [(5, "5"), (0.5, "0.5"), (0.0000001, "0.0000001"), (math.nan, "NaN"), (math.inf, "inf"),
          (-math.inf, "-inf"), (-0.0, "-0"), (True, "1")]


@pytest.mark.parametrize("value,text", FLOATS)
def test_float_forms(v2_server, value, text):
    q.DataApiSync(base_url=v2_server.url).v2().holders(["c"], min_balance=value)
    assert v2_server.requests[0].query == f"condition=c&min_balance={text}"


def test_lists_take_any_sequence_and_keep_commas_and_text(v2_server):
    v2 = q.DataApiSync(base_url=v2_server.url).v2()
    v2.open_interest(conditions=("a,b", "c d", "é"))
    v2.open_interest(conditions=["x"])
    assert [r.query for r in v2_server.requests] == ["condition=a%2Cb%2Cc+d%2C%C3%A9", "condition=x"]


def test_new_objects_and_lists_per_call(v2twin):
    first = v2twin.run(lambda v2: v2.open_interest())
    second = v2twin.run(lambda v2: v2.open_interest())
    assert first is not second and first[0] is not second[0]


def test_v2_accessor_shares_the_root_base_url_and_makes_new_objects(v2twin, v2_server):
    base = v2_server.url + "/svc/"
    api = (q.DataApiSync if v2twin.sync else q.DataApi)(base_url=base)
    a, b = api.v2(), api.v2()
    assert a is not b and type(a) is type(b) is (V2.DataV2Sync if v2twin.sync else V2.DataV2)
    v2twin.run(lambda _: a.status())
    assert v2_server.requests[0].path == "/v2/status"
    with pytest.raises(TypeError):
        api.v2(1)
    with pytest.raises(TypeError):
        api.v2(x=1)
