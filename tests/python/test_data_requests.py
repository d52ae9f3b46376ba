"""Every data method of both twins: the exact request it sends and the kind
of result it returns."""

import math

import pytest

import _quorvane as q
from data_fixtures.support import WALLET, _module_server, data_server, twin  # noqa: F401
from fake_server import Answer

W = WALLET
U = f"user={W}"

# (id, call, path, raw query, result class, number of records or None for one record)
REQUESTS = [
    ("positions-bare", lambda a: a.user(W).list_positions(), "/positions", U, q.Position, 2),
    ("positions-full", lambda a: a.user(W).list_positions(
        title="", sort_direction="desc", sort_by="cash_pnl", offset=4294967295, limit=0,
        mergeable=True, redeemable=False, size_threshold=0.0000001, event_id=("e1",),
        market=["a", "b"]), "/positions",
     f"{U}&market=a%2Cb&eventId=e1&sizeThreshold=0.0000001&redeemable=false&mergeable=true"
     "&limit=0&offset=4294967295&sortBy=CASH_PNL&sortDirection=DESC&title=", q.Position, 2),
    ("positions-empty-lists", lambda a: a.user(W).list_positions(market=[], event_id=()),
     "/positions", U, q.Position, 2),
    ("value", lambda a: a.user(W).positions_value(market=("a", "b")), "/value",
     f"{U}&market=a%2Cb", q.UserValue, 1),
    ("closed-full", lambda a: a.user(W).closed_positions(
        sort_direction="asc", sort_by="realized_pnl", offset=3, limit=2, title="harbour plan",
        event_id=["e1", "e2"], market=["m"]), "/closed-positions",
     f"{U}&market=m&eventId=e1%2Ce2&title=harbour+plan&limit=2&offset=3&sortBy=REALIZED_PNL"
     "&sortDirection=ASC", q.ClosedPosition, 1),
    ("user-trades-keyword-order", lambda a: a.user(W).trades(offset=5, market=["a", "b"], side="sell"),
     "/trades", f"{U}&market=a%2Cb&side=SELL&offset=5", q.Trade, 2),
    ("user-trades-full", lambda a: a.user(W).trades(
        offset=1, limit=True, filter_amount=5, filter_type="cash", taker_only=False, side="Buy",
        event_id=["e"], market=["m"]), "/trades",
     f"{U}&market=m&eventId=e&side=BUY&takerOnly=false&filterType=CASH&filterAmount=5&limit=1&offset=1",
     q.Trade, 2),
    ("activity-full", lambda a: a.user(W).activity(
        sort_direction="Asc", sort_by="tokens", offset=0, limit=10, end=0, start=-1, side="sell",
        activity_type=["redeem", "TRADE", "redeem"], event_id=["e"], market=["m"]), "/activity",
     f"{U}&market=m&eventId=e&type=REDEEM%2CTRADE%2CREDEEM&side=SELL&start=-1&end=0&limit=10"
     "&offset=0&sortBy=TOKENS&sortDirection=ASC", q.Activity, 2),
    ("activity-empty-types", lambda a: a.user(W).activity(activity_type=[]), "/activity", U,
     q.Activity, 2),
    ("traded", lambda a: a.user(W).traded(), "/traded", U, q.UserTraded, None),
    ("address-unchanged", lambda a: a.user("0xAbC dé/&").traded(), "/traded",
     "user=0xAbC+d%C3%A9%2F%26", q.UserTraded, None),
    ("address-empty", lambda a: a.user(address="").list_positions(), "/positions", "user=",
     q.Position, 2),
    ("trades-bare", lambda a: a.trades().list(), "/trades", "", q.Trade, 2),
    ("trades-keyword-order", lambda a: a.trades().list(offset=5, market=["a", "b"], side="sell", user="u"),
     "/trades", "user=u&market=a%2Cb&side=SELL&offset=5", q.Trade, 2),
    ("trades-full", lambda a: a.trades().list(
        offset=2, limit=7, filter_amount=2.5, filter_type="tokens", taker_only=True, side="buy",
        event_id=("e1",), market=[], user=""), "/trades",
     "user=&eventId=e1&side=BUY&takerOnly=true&filterType=TOKENS&filterAmount=2.5&limit=7&offset=2",
     q.Trade, 2),
    ("holders", lambda a: a.holders().list(["m1", "m2"], min_balance=1, limit=10), "/holders",
     "market=m1%2Cm2&limit=10&minBalance=1", q.MarketHolders, 2),
    ("holders-keyword-empty", lambda a: a.holders().list(markets=[]), "/holders", "",
     q.MarketHolders, 2),
    ("oi-bare", lambda a: a.open_interest().get(), "/oi", "", q.OpenInterest, 2),
    ("oi-none", lambda a: a.open_interest().get(market=None), "/oi", "", q.OpenInterest, 2),
    ("oi-comma-item", lambda a: a.open_interest().get(market=["a,b", "c"]), "/oi",
     "market=a%2Cb%2Cc", q.OpenInterest, 2),
    ("live-volume-max", lambda a: a.live_volume().get(2**64 - 1), "/live-volume",
     "id=18446744073709551615", q.LiveVolume, 1),
    ("live-volume-keyword-bool", lambda a: a.live_volume().get(event_id=True), "/live-volume",
     "id=1", q.LiveVolume, 1),
    ("leaderboard-bare", lambda a: a.leaderboard().get(), "/v1/leaderboard", "", q.TraderRanking, 2),
    ("leaderboard-keyword-order", lambda a: a.leaderboard().get(user_name="x", category="politics", limit=5),
     "/v1/leaderboard", "category=POLITICS&limit=5&userName=x", q.TraderRanking, 2),
    ("leaderboard-full", lambda a: a.leaderboard().get(
        user_name="n", user="u", offset=4, limit=3, order_by="vol", time_period="all",
        category="\ufb01nance"), "/v1/leaderboard",
     "category=FINANCE&timePeriod=ALL&orderBy=VOL&limit=3&offset=4&user=u&userName=n",
     q.TraderRanking, 2),
    ("builders-leaderboard", lambda a: a.builders().leaderboard(offset=20, limit=10, time_period="week"),
     "/v1/builders/leaderboard", "timePeriod=WEEK&limit=10&offset=20", q.BuilderRanking, 1),
    ("builders-volume", lambda a: a.builders().volume(), "/v1/builders/volume", "",
     q.BuilderVolume, 1),
    ("builders-volume-period", lambda a: a.builders().volume(time_period="Day"),
     "/v1/builders/volume", "timePeriod=DAY", q.BuilderVolume, 1),
]


@pytest.mark.parametrize("call,path,query,cls,count", [r[1:] for r in REQUESTS],
                         ids=[r[0] for r in REQUESTS])
def test_request_and_result(twin, data_server, call, path, query, cls, count):
    server = data_server
    result = twin.run(call)
    assert len(server.requests) == 1
    sent = server.requests[0]
    assert (sent.method, sent.path, sent.query) == ("GET", path, query)
    if count is None:
        assert type(result) is cls
    else:
        assert type(result) is list and len(result) == count
        assert all(type(r) is cls for r in result)


# Floats go out in plain shortest form; the upper-casing of enumerated texts
# is the host's full Unicode mapping.
VALUES = [
    ("size_threshold", 5, "sizeThreshold=5"),
    ("size_threshold", 0.5, "sizeThreshold=0.5"),
    ("size_threshold", -1.0, "sizeThreshold=-1"),
    ("size_threshold", 1e16, "sizeThreshold=10000000000000000"),
    ("size_threshold", 1.5e-7, "sizeThreshold=0.00000015"),
    ("size_threshold", math.nan, "sizeThreshold=NaN"),
    ("size_threshold", -math.inf, "sizeThreshold=-inf"),
    ("sort_by", "t\u0131tle", "sortBy=TITLE"),          # dotless i
    ("sort_by", "avg_price", "sortBy=AVG_PRICE"),
    ("sort_direction", "DeSc", "sortDirection=DESC"),
    ("limit", True, "limit=1"),
]


@pytest.mark.parametrize("name,value,pair", VALUES)
def test_value_forms(data_server, name, value, pair):
    server = data_server
    q.DataApiSync(base_url=server.url).user("w").list_positions(**{name: value})
    assert server.requests[0].query == f"user=w&{pair}"


@pytest.mark.parametrize("call,pair", [
    (lambda u: u.trades(side="\u017fell"), "side=SELL"),                  # long s
    (lambda u: u.activity(sort_by="ca\u017fh"), "sortBy=CASH"),
    (lambda u: u.closed_positions(sort_by="t\u0131tle"), "sortBy=TITLE"),
    (lambda u: u.activity(activity_type=["Maker_Rebate", "referral_reward"]),
     "type=MAKER_REBATE%2CREFERRAL_REWARD"),
])
def test_unicode_upper_casing(data_server, call, pair):
    server = data_server
    call(q.DataApiSync(base_url=server.url).user("w"))
    assert server.requests[0].query == f"user=w&{pair}"


def test_base_url_path_is_replaced_but_kept_for_the_ping(twin, data_server):
    server = data_server
    base = server.url + "/svc/"
    server.script("/svc/", Answer(200, body=b"not json at all"))
    records = twin.run(lambda a: a.user(W).list_positions(), base_url=base)
    elapsed = twin.run(lambda a: a.health().ping(), base_url=base)
    assert [r.path for r in server.requests] == ["/positions", "/svc/"]
    assert server.requests[1].query == ""
    assert len(records) == 2
    assert type(elapsed) is float and elapsed >= 0


def test_null_and_empty_answers(twin, data_server):
    server = data_server
    server.script("/holders", Answer(200, body=b"null"))
    server.script("/oi", Answer(200, body=b"[]"))
    assert twin.run(lambda a: a.holders().list(["m"])) == []
    assert twin.run(lambda a: a.open_interest().get()) == []


def test_answer_order_is_kept_and_calls_share_nothing(twin, data_server):
    first = twin.run(lambda a: a.leaderboard().get())
    second = twin.run(lambda a: a.leaderboard().get())
    assert [r.rank for r in first] == ["1", "2"]
    assert first is not second and first[0] is not second[0]


def test_thirty_two_threads_share_one_blocking_client(data_server):
    import threading

    calls = [
        lambda a: a.trades().list(),
        lambda a: a.holders().list(["m1"]),
        lambda a: a.open_interest().get(),
        lambda a: a.leaderboard().get(),
    ]
    api = q.DataApiSync(base_url=data_server.url)
    expected = [[r.to_dict() for r in call(api)] for call in calls]
    barrier = threading.Barrier(32)
    wrong, errors = [], []

    def worker(i):
        try:
            barrier.wait(10)
            for n in range(6):
                k = (i + n) % len(calls)
                got = [r.to_dict() for r in calls[k](api)]
                if got != expected[k]:
                    wrong.append((i, n, k))
        except BaseException as e:  # reported below, with the thread's index
            errors.append((i, repr(e)))

    threads = [threading.Thread(target=worker, args=(i,)) for i in range(32)]
    for t in threads:
        t.start()
    for t in threads:
        t.join(60)
    assert errors == [] and wrong == []
    assert len(data_server.requests) == len(calls) + 32 * 6
