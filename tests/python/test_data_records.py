"""The first-generation data record classes: which key each attribute reads,
value types, to_dict(), str() and repr()."""

import json
import re

import pytest

import _quorvane as q
from data_fixtures.support import _module_server, data_server  # noqa: F401

RECORDS = ["Position", "ClosedPosition", "Trade", "Activity", "UserValue", "OpenInterest",
           "UserTraded", "MarketHolders", "Holder", "TraderRanking", "BuilderRanking",
           "BuilderVolume", "LiveVolume", "MarketVolume", "HealthResponse"]

# class -> (attributes, keys written that no attribute reads)
SHAPES = {
    "Position": ("proxy_wallet asset condition_id size avg_price initial_value gross_initial_value "
                 "entry_fees_usdc current_value cash_pnl percent_pnl total_bought realized_pnl "
                 "percent_realized_pnl cur_price redeemable mergeable title slug icon event_slug "
                 "outcome outcome_index opposite_outcome opposite_asset end_date negative_risk", ""),
    "ClosedPosition": ("proxy_wallet asset condition_id avg_price total_bought realized_pnl cur_price "
                       "timestamp title slug icon event_slug outcome outcome_index opposite_outcome "
                       "opposite_asset end_date", ""),
    "Trade": ("proxy_wallet side asset condition_id size price timestamp title slug icon event_slug "
              "outcome outcome_index name pseudonym transaction_hash",
              "bio profileImage profileImageOptimized"),
    "Activity": ("proxy_wallet timestamp condition_id activity_type size usdc_size transaction_hash "
                 "price asset side outcome_index title slug icon outcome",
                 "name pseudonym bio profileImage profileImageOptimized"),
    "UserValue": ("user value", ""),
    "UserTraded": ("user traded", ""),
    "OpenInterest": ("market value", ""),
    "LiveVolume": ("total markets", ""),
    "MarketHolders": ("token holders", ""),
    "TraderRanking": ("rank proxy_wallet user_name vol pnl profile_image x_username verified_badge", ""),
    "BuilderRanking": ("rank builder volume active_users verified builder_logo", ""),
    "BuilderVolume": ("dt builder builder_logo verified volume active_users rank", ""),
}
PARTIAL_CLASSES = {"Holder": "proxy_wallet bio asset pseudonym amount display_username_public "
                             "outcome_index name profile_image verified",
                   "MarketVolume": "market value", "HealthResponse": "data"}


def camel(name):
    head, *rest = name.split("_")
    return head + "".join(p[:1].upper() + p[1:] for p in rest)


def snake(key):
    return re.sub(r"[A-Z]", lambda m: "_" + m.group(0).lower(), key)


def key_of(cls, attr):
    if attr == "activity_type":
        return "type"
    if cls in ("BuilderRanking", "BuilderVolume"):
        return attr
    return camel(attr)


@pytest.fixture(scope="module")
def results(_module_server):
    from data_fixtures.support import serve_samples
    serve_samples(_module_server)
    api = q.DataApiSync(base_url=_module_server.url)
    u = api.user("w")
    return {
        "Position": u.list_positions(), "ClosedPosition": u.closed_positions(),
        "Trade": u.trades(), "Activity": u.activity(), "UserValue": u.positions_value(),
        "UserTraded": [u.traded()], "OpenInterest": api.open_interest().get(),
        "LiveVolume": api.live_volume().get(1), "MarketHolders": api.holders().list(["m"]),
        "TraderRanking": api.leaderboard().get(), "BuilderRanking": api.builders().leaderboard(),
        "BuilderVolume": api.builders().volume(),
    }


def test_registration_order():
    start = q.__all__.index("Position")
    assert q.__all__[start:start + 15] == RECORDS
    data_clients = ["DataApi", "DataApiUser", "DataApiTrades", "DataApiHolders", "DataApiOpenInterest",
                    "DataApiLiveVolume", "DataApiLeaderboard", "DataApiBuilders", "DataApiHealth"]
    start = q.__all__.index("DataApi")
    assert q.__all__[start:start + 18] == [n + s for n in data_clients for s in ("", "Sync")]


@pytest.mark.parametrize("cls", list(SHAPES))
def test_attributes_read_their_keys(results, cls):
    attrs, extra = SHAPES[cls]
    records = results[cls]
    assert records and all(type(r) is getattr(q, cls) for r in records)
    keys = {key_of(cls, a) for a in attrs.split()} | set(extra.split())
    for r in records:
        d = r.to_dict()
        assert set(d) == keys
        assert list(d) == sorted(d)
        for a in attrs.split():
            assert getattr(r, a) == d[key_of(cls, a)], a
        for k in extra.split():
            with pytest.raises(AttributeError):
                getattr(r, snake(k))
        assert str(r) == json.dumps(d, separators=(",", ":"), ensure_ascii=False)
        assert repr(r) == f"{cls}({r})"
        assert json.loads(str(r)) == d


ALL_ATTRS = {**{c: a for c, (a, _) in SHAPES.items()}, **PARTIAL_CLASSES}


@pytest.mark.parametrize("cls", RECORDS)
def test_each_class_has_exactly_its_attributes(cls):
    own = {n for n in vars(getattr(q, cls)) if not n.startswith("__")} - {"to_dict"}
    assert own == set(ALL_ATTRS[cls].split())


def test_values_and_their_types(results):
    p1, p2 = results["Position"]
    assert p1.size == 1200.0 and type(p1.size) is float
    assert type(p1.outcome_index) is int and p1.redeemable is False and p1.mergeable is True
    assert p2.gross_initial_value is None and p2.icon is None and p2.end_date is None
    assert "unknownKey" not in p2.to_dict()

    t1, t2 = results["Trade"]
    assert (t1.side, t2.side) == ("BUY", "UNKNOWN")
    assert type(t1.timestamp) is int and t1.timestamp == 1718000000
    assert t2.icon is None and t2.to_dict()["icon"] is None and '"icon":null' in str(t2)
    for name in ("bio", "profile_image", "profile_image_optimized"):
        assert not hasattr(t1, name)

    a1, a2 = results["Activity"]
    assert (a1.activity_type, a2.activity_type) == ("TRADE", "UNKNOWN")
    assert a2.to_dict()["type"] == "UNKNOWN" and "activity_type" not in a2.to_dict()
    assert a2.price is None and a2.outcome_index is None and a1.side == "BUY"
    for name in ("name", "pseudonym", "bio"):
        assert not hasattr(a1, name)

    assert results["UserTraded"][0].traded == 42
    (lv,) = results["LiveVolume"]
    assert lv.markets[0] == {"market": lv.markets[0]["market"], "value": 30000.0}
    assert list(lv.markets[0]) == ["market", "value"] and type(lv.markets[0]["value"]) is float
    full, empty = results["MarketHolders"]
    assert empty.holders == []
    assert sorted(full.holders[0]) == sorted(
        ["proxy_wallet", "bio", "asset", "pseudonym", "amount", "display_username_public",
         "outcome_index", "name", "profile_image", "profile_image_optimized", "verified"])
    (b,) = results["BuilderRanking"]
    assert list(b.to_dict()) == ["active_users", "builder", "builder_logo", "rank", "verified", "volume"]
    assert b.active_users == 1830 and type(b.active_users) is int
    (v,) = results["BuilderVolume"]
    assert v.active_users == 77 and v.builder_logo is None and v.volume == 120000.0
    r1, r2 = results["TraderRanking"]
    assert (r1.rank, r1.user_name, r1.x_username, r1.verified_badge) == ("1", "tidewatcher", "tide_w", True)
    assert r2.user_name is None and r2.verified_badge is None
    uv = results["UserValue"][0]
    assert repr(uv) == 'UserValue({"user":"%s","value":12873.5})' % uv.user


def test_records_are_read_only_copies(results):
    p = results["Position"][0]
    d1, d2 = p.to_dict(), p.to_dict()
    assert d1 == d2 and d1 is not d2
    d1["size"] = 0
    h = results["MarketHolders"][0]
    h.holders[0]["amount"] = -1
    assert p.size == 1200.0 and h.holders[0]["amount"] == 9100.25
    with pytest.raises(AttributeError):
        p.size = 1.0


@pytest.mark.parametrize("name", RECORDS + ["DataApiUser", "DataApiHealthSync", "DataApiTrades"])
def test_no_constructor(name):
    with pytest.raises(TypeError, match="cannot create"):
        getattr(q, name)()
