"""Every Gamma method of both twins: the exact request it sends and the kind
of result it returns."""

import asyncio
import math

import pytest

import _quorvane as q
from fake_server import Answer
from gamma_fixtures.support import ADDRESS, Twin, _module_server, gamma_server, raw, twin  # noqa: F401

A = ADDRESS

# (id, call, path, raw query, sample answer, result class, number of records or None for one)
REQUESTS = [
    # events
    ("events-bare", lambda g: g.events().list(), "/events", "", "events", q.Event, 2),
    ("events-full-reversed-keywords", lambda g: g.events().list(
        volume_max=-math.inf, volume_min=math.nan, liquidity_max=1e21, liquidity_min=0.5, closed=False,
        featured=True, archived=False, active=True, tag_slug="sun & rain", tag_id=-7, slug=["a b", "c~"],
        id=[1, -2], ascending=False, order="volume", offset=0, limit=5), "/events",
     "limit=5&offset=0&order=volume&ascending=false&id=1&id=-2&slug=a+b&slug=c%7E&tag_id=-7"
     "&tag_slug=sun+%26+rain&active=true&archived=false&featured=true&closed=false&liquidity_min=0.5"
     "&liquidity_max=1000000000000000000000&volume_min=NaN&volume_max=-inf", "events", q.Event, 2),
    ("events-empty-lists", lambda g: g.events().list(id=[], slug=(), order=""), "/events", "order=",
     "events", q.Event, 2),
    ("event-get", lambda g: g.events().get("903", include_template=False, include_chat=True), "/events/903",
     "include_chat=true&include_template=false", "event", q.Event, None),
    ("event-get-dotdot", lambda g: g.events().get(".."), "/events/%2E%2E", "", "event", q.Event, None),
    ("event-by-slug", lambda g: g.events().get_by_slug(slug="porto-weather", include_template=True),
     "/events/slug/porto-weather", "include_template=true", "event", q.Event, None),
    ("event-tags", lambda g: g.events().tags("903"), "/events/903/tags", "", "tags", q.Tag, 2),
    ("event-tags-encoded", lambda g: g.events().tags("a/b?c#d é~"), "/events/a%2Fb%3Fc%23d%20%C3%A9~/tags",
     "", "tags", q.Tag, 2),
    ("event-tweet-count", lambda g: g.events().tweet_count("903"), "/events/903/tweet-count", "", "count",
     q.CountResponse, None),
    ("event-count-empty-id", lambda g: g.events().tweet_count(""), "/events//tweet-count", "", "count",
     q.CountResponse, None),
    ("event-comment-count", lambda g: g.events().comment_count(id="903"), "/events/903/comments/count", "",
     "count", q.CountResponse, None),
    # markets
    ("market-get", lambda g: g.markets().get("5120", include_tag=True), "/markets/5120", "include_tag=true",
     "market", q.Market, None),
    ("market-by-slug", lambda g: g.markets().get_by_slug("a/b c"), "/markets/slug/a%2Fb%20c", "", "market",
     q.Market, None),
    ("markets-bare", lambda g: g.markets().list(), "/markets", "", "markets", q.Market, 2),
    ("markets-full-reversed-keywords", lambda g: g.markets().list(
        archived=True, open=True, closed=True, related_tags=False, tag_id=2**63 - 1, volume_num_max=5,
        volume_num_min=-0.0, liquidity_num_max=1.5e-7, liquidity_num_min=1e16, condition_ids=["0xc1", "0xc2"],
        clob_token_ids=("7001",), slug=["s"], id=range(3), ascending=True, order="id", offset=1, limit=True),
     "/markets",
     "limit=1&offset=1&order=id&ascending=true&id=0&id=1&id=2&slug=s&clob_token_ids=7001&condition_ids=0xc1"
     "&condition_ids=0xc2&liquidity_num_min=10000000000000000&liquidity_num_max=0.00000015&volume_num_min=-0"
     "&volume_num_max=5&tag_id=9223372036854775807&related_tags=false&closed=true&closed=false&archived=true",
     "markets", q.Market, 2),
    ("markets-open-false", lambda g: g.markets().list(open=False), "/markets", "closed=true", "markets",
     q.Market, 2),
    ("market-tags", lambda g: g.markets().tags("5120"), "/markets/5120/tags", "", "tags", q.Tag, 2),
    # series
    ("series-bare", lambda g: g.series().list(), "/series", "", "series_list", q.SeriesData, 2),
    ("series-full", lambda g: g.series().list(
        recurrence="weekly", include_chat=True, slug=["x", "y"], closed=False, ascending=True, offset=3,
        limit=4294967295), "/series",
     "limit=4294967295&offset=3&ascending=true&closed=false&slug=x&slug=y&include_chat=true&recurrence=weekly",
     "series_list", q.SeriesData, 2),
    ("series-get", lambda g: g.series().get("s1", include_chat=False), "/series/s1", "include_chat=false",
     "series", q.SeriesData, None),
    # tags
    ("tags-full", lambda g: g.tags().list(
        is_carousel=True, include_template=False, ascending=True, order="label", offset=2, limit=3), "/tags",
     "limit=3&offset=2&order=label&ascending=true&include_template=false&is_carousel=true", "tags", q.Tag, 2),
    ("tag-get", lambda g: g.tags().get("44"), "/tags/44", "", "tag", q.Tag, None),
    ("tag-by-slug-dot", lambda g: g.tags().get_by_slug("."), "/tags/slug/%2E", "", "tag", q.Tag, None),
    ("tag-by-slug-empty", lambda g: g.tags().get_by_slug(""), "/tags/slug/", "", "tag", q.Tag, None),
    ("tag-related", lambda g: g.tags().get_related("44", status="all", omit_empty=True),
     "/tags/44/related-tags", "omit_empty=true&status=all", "related_tags", q.RelatedTag, 2),
    ("tag-related-dotdot", lambda g: g.tags().get_related(".."), "/tags/%2E%2E/related-tags", "",
     "related_tags", q.RelatedTag, 2),
    ("tag-related-by-slug", lambda g: g.tags().get_related_by_slug("weather", status=""),
     "/tags/slug/weather/related-tags", "status=", "related_tags", q.RelatedTag, 2),
    # comments
    ("comments-bare", lambda g: g.comments().list(), "/comments", "", "comments", q.Comment, 2),
    ("comments-full", lambda g: g.comments().list(
        holders_only=False, get_positions=True, parent_entity_id=-3, parent_entity_type="\u017feries",
        ascending=False, order="createdAt", offset=0, limit=10), "/comments",
     "limit=10&offset=0&order=createdAt&ascending=false&parent_entity_type=Series&parent_entity_id=-3"
     "&get_positions=true&holders_only=false", "comments", q.Comment, 2),
    ("comments-perps", lambda g: g.comments().list(parent_entity_type="PerpsAsset"), "/comments",
     "parent_entity_type=PerpsAsset", "comments", q.Comment, 2),
    ("comments-event", lambda g: g.comments().list(parent_entity_type="event"), "/comments",
     "parent_entity_type=Event", "comments", q.Comment, 2),
    ("comment-get-is-a-list", lambda g: g.comments().get("c1"), "/comments/c1", "", "comments", q.Comment, 2),
    ("comment-get-dotdot", lambda g: g.comments().get(".."), "/comments/%2E%2E", "", "comments", q.Comment, 2),
    ("comments-by-user", lambda g: g.comments().by_user(A), f"/comments/user_address/{A}", "", "comments",
     q.Comment, 2),
    ("comments-by-user-dotdot", lambda g: g.comments().by_user(".."), "/comments/user_address/%2E%2E", "",
     "comments", q.Comment, 2),
    # sports
    ("sports", lambda g: g.sports().list(), "/sports", "", "sports", q.SportMetadata, 2),
    ("market-types", lambda g: g.sports().market_types(), "/sports/market-types", "", "market_types", dict,
     None),
    ("teams-full", lambda g: g.sports().list_teams(
        abbreviation=["HH"], name=["Harbour Hawks", "Gulls"], league=[], ascending=False, order="name",
        offset=1, limit=2), "/teams",
     "limit=2&offset=1&order=name&ascending=false&name=Harbour+Hawks&name=Gulls&abbreviation=HH", "teams",
     q.Team, 2),
    # search, user
    ("search-empty-query", lambda g: g.search().public_search(""), "/public-search", "q=", "search",
     q.SearchResponse, None),
    ("search-full", lambda g: g.search().public_search(
        "rain porto", search_profiles=False, search_tags=True, sort="volume", keep_closed_markets=-1,
        events_tag=[4, 5], events_status="active", cache=False, page=2, limit_per_type=10), "/public-search",
     "q=rain+porto&limit_per_type=10&page=2&cache=false&events_status=active&events_tag=4&events_tag=5"
     "&keep_closed_markets=-1&sort=volume&search_tags=true&search_profiles=false", "search",
     q.SearchResponse, None),
    ("user", lambda g: g.user().get(A), "/public-profile", f"address={A}", "user", q.UserResponse, None),
    ("user-address-unchanged", lambda g: g.user().get(address="0xAbC d\u00e9/&"), "/public-profile",
     "address=0xAbC+d%C3%A9%2F%26", "user", q.UserResponse, None),
]


@pytest.mark.parametrize("call,path,query,answer,cls,count", [r[1:] for r in REQUESTS],
                         ids=[r[0] for r in REQUESTS])
def test_request_and_result(twin, gamma_server, call, path, query, answer, cls, count):
    server = gamma_server
    server.script(path, Answer(200, body=raw(answer)))
    result = twin.run(call)
    assert len(server.requests) == 1
    sent = server.requests[0]
    assert (sent.method, sent.path, sent.query) == ("GET", path, query)
    if count is None:
        assert type(result) is cls
    else:
        assert type(result) is list and len(result) == count
        assert all(type(r) is cls for r in result)


def test_both_twins_send_the_same_bytes(gamma_server):
    server = gamma_server

    def call(g):
        return g.markets().list(limit=2, closed=True, open=True, id=[7], slug=["a b"])

    Twin("sync", server.url).run(call)
    Twin("async", server.url).run(call)
    first, second = server.requests
    assert (first.method, first.path, first.query) == (second.method, second.path, second.query)
    assert first.headers == second.headers
    assert first.body == second.body == b""


def test_answer_order_and_new_objects(twin, gamma_server):
    first = twin.run(lambda g: g.markets().list())
    second = twin.run(lambda g: g.markets().list())
    assert [m.id for m in first] == ["5120", "5121"]
    assert first is not second and first[0] is not second[0]


def test_market_types_are_plain_python_values(twin, gamma_server):
    value = twin.run(lambda g: g.sports().market_types())
    assert value == {"a": {"x": None, "y": True, "z": "t"}, "a2": 2,
                     "b": [1, -1, 1.0, 1000.0, -0.0, 18446744073709551615, 1.8446744073709552e19,
                           -9223372036854775808]}
    assert list(value) == ["a", "a2", "b"]
    kinds = [type(v) for v in value["b"]]
    assert kinds == [int, int, float, float, float, int, float, int]
    assert math.copysign(1.0, value["b"][4]) == -1.0


def test_ping_times_status_at_the_host_root(twin, gamma_server):
    server = gamma_server
    server.script("/status", Answer(200, body=b"OK"))
    elapsed = twin.run(lambda g: g.health().ping(), base_url=server.url + "/svc/v1/")
    assert type(elapsed) is float and elapsed >= 0
    assert [(r.path, r.query) for r in server.requests] == [("/status", "")]


def test_ping_is_never_retried_and_records_no_pause(twin, gamma_server):
    server = gamma_server
    server.script("/status", Answer(429, body=b"slow down", headers={"Retry-After": "30"}))

    def body(g):
        async def both():
            try:
                await g.health().ping()
            except q.RateLimitError as e:
                first = e
            return first, await g.tags().list()

        if twin.sync:
            try:
                g.health().ping()
            except q.RateLimitError as e:
                return e, g.tags().list()
        return both()

    err, tags = twin.run(body)
    assert type(err) is q.RateLimitError
    assert len(tags) == 2  # no 30 s pause was recorded
    assert [r.path for r in server.requests] == ["/status", "/tags"]


def test_path_of_base_url_is_replaced(twin, gamma_server):
    server = gamma_server
    twin.run(lambda g: g.tags().get("44"), base_url=server.url + "/ignored/base/")
    assert server.requests[0].path == "/tags/44"


def test_unawaited_call_still_sends(gamma_server):
    server = gamma_server

    async def main():
        g = q.Gamma(base_url=server.url)
        fut = g.tags().list(limit=1)
        assert server.wait_for_requests(1, timeout=5)
        return await fut

    assert len(asyncio.run(main())) == 2
    assert server.requests[0].query == "limit=1"


def test_numpy_bool_is_a_flag(twin, gamma_server):
    numpy = pytest.importorskip("numpy")
    twin.run(lambda g: g.markets().get("5120", include_tag=numpy.bool_(False)))
    assert gamma_server.requests[0].query == "include_tag=false"
