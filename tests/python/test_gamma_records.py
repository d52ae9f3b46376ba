"""The Gamma classes: registration, signatures, and the record classes'
attributes, to_dict(), str() and repr()."""

import json

import pytest

import _quorvane as q
from gamma_fixtures.support import _module_server, sample, serve_samples  # noqa: F401

RECORDS = ["Market", "MarketToken", "Event", "SeriesInfo", "SeriesData", "Tag", "RelatedTag",
           "SportMetadata", "Team", "Comment", "CommentProfile", "CommentReaction", "CommentPosition",
           "CountResponse", "Cursor", "SearchResponse", "SearchProfile", "UserResponse", "UserInfo"]
GROUPS = ["Markets", "Events", "Series", "Tags", "Comments", "Sports", "Search", "User", "Health"]
CLIENTS = (["Gamma", "GammaSync"] + [f"Gamma{g}" for g in GROUPS] + [f"Gamma{g}Sync" for g in GROUPS])

ATTRS = {
    "Event": "id ticker slug title subtitle description start_date end_date image icon active closed "
             "archived featured restricted liquidity open_interest volume_24hr volume_1wk volume_1mo markets "
             "tags series neg_risk neg_risk_market_id created_at updated_at category comments_enabled "
             "competitive",
    "Market": "id condition_id slug question description category active closed archived question_id tokens "
              "tags neg_risk volume liquidity volume_num liquidity_num end_date_iso start_date_iso volume_24hr "
              "volume_1wk volume_1mo volume_1yr submitted_by denomination_token image icon outcomes "
              "outcome_prices last_trade_price best_bid best_ask spread one_day_price_change "
              "one_week_price_change created_at updated_at closed_time market_maker_address clob_token_ids "
              "enable_order_book accepting_orders comment_count featured restricted",
    "MarketToken": "token_id outcome price winner",
    "SeriesData": "id slug title description image icon active closed archived tags volume liquidity events "
                  "competitive",
    "SeriesInfo": "id slug title ticker series_type recurrence image icon active closed archived volume_24hr "
                  "comment_count",
    "Tag": "id slug label force_show force_hide is_carousel created_at updated_at",
    "RelatedTag": "id tag_id related_tag_id rank",
    "SportMetadata": "id sport image resolution ordering tags series",
    "Team": "id name league record logo abbreviation alias created_at updated_at",
    "Comment": "id body parent_entity_type parent_entity_id parent_comment_id user_address reply_address "
               "created_at updated_at profile reactions report_count reaction_count",
    "CommentProfile": "name pseudonym display_username_public bio is_mod is_creator proxy_wallet base_address "
                      "profile_image profile_image_optimized positions",
    "CommentReaction": "id comment_id reaction_type icon user_address created_at profile",
    "CommentPosition": "token_id position_size",
    "CountResponse": "count",
    "Cursor": "next_cursor",
    "SearchResponse": "profiles events tags",
    "SearchProfile": "name display_username_public profile_image pseudonym bio proxy_wallet",
    "UserResponse": "proxy name created_at profile_image display_username_public bio pseudonym x_username "
                    "discord_username verified_badge taker_tier taker_tier_name weighted_volume users",
    "UserInfo": "id creator moderator community_mod",
}

FIXED = {
    ("Event", "volume_24hr"): "volume24hr", ("Event", "volume_1wk"): "volume1wk",
    ("Event", "volume_1mo"): "volume1mo", ("Market", "question_id"): "questionID",
    ("Market", "volume_24hr"): "volume24hr", ("Market", "volume_1wk"): "volume1wk",
    ("Market", "volume_1mo"): "volume1mo", ("Market", "volume_1yr"): "volume1yr",
    ("Market", "submitted_by"): "submitted_by", ("Market", "denomination_token"): "denomationToken",
    ("SeriesInfo", "volume_24hr"): "volume24hr", ("RelatedTag", "tag_id"): "tagID",
    ("RelatedTag", "related_tag_id"): "relatedTagID", ("Comment", "parent_entity_id"): "parentEntityID",
    ("Comment", "parent_comment_id"): "parentCommentID", ("CommentReaction", "comment_id"): "commentID",
    ("UserResponse", "proxy"): "proxyWallet", ("UserInfo", "moderator"): "mod",
}


def camel(name):
    head, *rest = name.split("_")
    return head + "".join(p[:1].upper() + p[1:] for p in rest)


def key_of(cls, attr):
    return FIXED.get((cls, attr), camel(attr))


@pytest.fixture(scope="module")
def results(_module_server):
    serve_samples(_module_server)
    g = q.GammaSync(base_url=_module_server.url)
    return {
        "Market": [g.markets().get("5120")] + g.markets().list(),
        "Event": [g.events().get("903")] + g.events().list(),
        "SeriesData": [g.series().get("s1")] + g.series().list(),
        "Tag": [g.tags().get("44")] + g.tags().list(),
        "RelatedTag": g.tags().get_related("44"),
        "SportMetadata": g.sports().list(),
        "Team": g.sports().list_teams(),
        "Comment": g.comments().list(),
        "CountResponse": [g.events().tweet_count("903")],
        "SearchResponse": [g.search().public_search("x")],
        "UserResponse": [g.user().get("x")],
    }


def test_registration_order():
    names = q.__all__
    start = names.index("TimeoutError") + 1
    assert names[start:start + len(RECORDS)] == RECORDS
    end = names.index("DataApi")
    assert names[end - len(CLIENTS):end] == CLIENTS


@pytest.mark.parametrize("name", RECORDS + CLIENTS[2:])
def test_only_the_roots_can_be_made(name):
    cls = getattr(q, name)
    assert cls.__module__ == "builtins"
    with pytest.raises(TypeError) as e:
        cls()
    assert str(e.value) == f"cannot create 'builtins.{name}' instances"


ACCESSORS = ["markets", "events", "series", "tags", "comments", "sports", "search", "user", "health"]

SIGNATURES = {
    "Events": {
        "list": "($self, *, limit=None, offset=None, order=None, ascending=None, id=None, slug=None, tag_id=None, "
                "tag_slug=None, active=None, archived=None, featured=None, closed=None, liquidity_min=None, "
                "liquidity_max=None, volume_min=None, volume_max=None)",
        "get": "($self, id, *, include_chat=None, include_template=None)",
        "get_by_slug": "($self, slug, *, include_chat=None, include_template=None)",
        "tags": "($self, id)", "tweet_count": "($self, id)", "comment_count": "($self, id)"},
    "Markets": {
        "get": "($self, id, *, include_tag=None)", "get_by_slug": "($self, slug, *, include_tag=None)",
        "list": "($self, *, limit=None, offset=None, order=None, ascending=None, id=None, slug=None, "
                "clob_token_ids=None, condition_ids=None, liquidity_num_min=None, liquidity_num_max=None, "
                "volume_num_min=None, volume_num_max=None, tag_id=None, related_tags=None, closed=None, "
                "open=None, archived=None)",
        "tags": "($self, id)"},
    "Series": {
        "list": "($self, *, limit=None, offset=None, ascending=None, closed=None, slug=None, include_chat=None, "
                "recurrence=None)",
        "get": "($self, id, *, include_chat=None)"},
    "Tags": {
        "list": "($self, *, limit=None, offset=None, order=None, ascending=None, include_template=None, "
                "is_carousel=None)",
        "get": "($self, id)", "get_by_slug": "($self, slug)",
        "get_related": "($self, id, *, omit_empty=None, status=None)",
        "get_related_by_slug": "($self, slug, *, omit_empty=None, status=None)"},
    "Comments": {
        "list": "($self, *, limit=None, offset=None, order=None, ascending=None, parent_entity_type=None, "
                "parent_entity_id=None, get_positions=None, holders_only=None)",
        "get": "($self, id)", "by_user": "($self, address)"},
    "Sports": {
        "list": "($self)", "market_types": "($self)",
        "list_teams": "($self, *, limit=None, offset=None, order=None, ascending=None, league=None, name=None, "
                      "abbreviation=None)"},
    "Search": {
        "public_search": "($self, query, *, limit_per_type=None, page=None, cache=None, events_status=None, "
                         "events_tag=None, keep_closed_markets=None, sort=None, search_tags=None, "
                         "search_profiles=None)"},
    "User": {"get": "($self, address)"},
    "Health": {"ping": "($self)"},
}


@pytest.mark.parametrize("suffix", ["", "Sync"])
def test_signatures_and_method_order(suffix):
    root = getattr(q, "Gamma" + suffix)
    assert root.__text_signature__ == "(*, base_url=None, timeout_ms=None, pool_size=None)"
    assert root.__doc__ is None
    assert [k for k in vars(root) if not k.startswith("__")] == ACCESSORS
    for a in ACCESSORS:
        assert getattr(root, a).__text_signature__ == "($self)"
    for group, methods in SIGNATURES.items():
        cls = getattr(q, f"Gamma{group}{suffix}")
        assert cls.__doc__ is None
        assert [k for k in vars(cls) if not k.startswith("__")] == list(methods)
        for name, sig in methods.items():
            fn = getattr(cls, name)
            assert fn.__text_signature__ == sig, (group, name)
            assert fn.__doc__ is None


@pytest.mark.parametrize("name", RECORDS)
def test_record_class_shape(name):
    cls = getattr(q, name)
    assert [k for k in vars(cls) if not k.startswith("__")] == ["to_dict"] + ATTRS[name].split()
    assert cls.to_dict.__text_signature__ == "($self)"
    assert cls.__doc__ is None


def nested_shapes(results):
    """The never-created classes, as the dicts they stay inside their parents."""
    market = results["Market"][0].to_dict()
    event = results["Event"][0].to_dict()
    comment = results["Comment"][0].to_dict()
    return {
        "MarketToken": market["tokens"], "SeriesInfo": event["series"],
        "CommentProfile": [comment["profile"]], "CommentReaction": comment["reactions"],
        "CommentPosition": comment["profile"]["positions"],
        "SearchProfile": [p for p in results["SearchResponse"][0].to_dict()["profiles"] if p],
        "UserInfo": results["UserResponse"][0].to_dict()["users"],
    }


@pytest.mark.parametrize("name", [n for n in RECORDS if n != "Cursor"])
def test_every_attribute_reads_its_key(results, name):
    if name in results:
        objs = results[name]
        dicts = [o.to_dict() for o in objs]
        for o, d in zip(objs, dicts):
            for attr in ATTRS[name].split():
                key = key_of(name, attr)
                assert key in d, (name, attr, key)
                assert getattr(o, attr) == d[key], (name, attr)
    else:
        # Never created: the keys its attributes would read are the ones its
        # parent's writer writes.
        for d in nested_shapes(results)[name]:
            assert all(key_of(name, a) in d for a in ATTRS[name].split()), name


def test_nested_records_are_never_objects(results):
    for name, dicts in nested_shapes(results).items():
        assert dicts and all(type(d) is dict for d in dicts), name
    event = results["Event"][0]
    assert all(type(m) is dict for m in event.markets)
    assert all(type(t) is dict for t in event.tags) and all(type(s) is dict for s in event.series)


def test_market(results):
    m = results["Market"][0]
    d = m.to_dict()
    assert len(d) == 143 and list(d) == sorted(d, key=lambda k: k.encode())
    fixture = sample("market")
    for k, v in fixture.items():
        if k not in ("tokens", "tags"):
            assert d[k] == v, k
    assert d["createdBy"] is None and d["startDateIso"] is None     # absent keys are present as None
    assert d["tokens"] == [{"outcome": "Yes", "price": "0.62", "tokenId": "7001", "winner": False},
                           {"outcome": "No", "price": None, "tokenId": "7002", "winner": None}]
    assert d["tags"] == [{"createdAt": None, "createdBy": 12, "forceHide": None, "forceShow": None, "id": "44",
                          "isCarousel": None, "label": "Weather", "publishedAt": None, "slug": "weather",
                          "updatedAt": None, "updatedBy": None}]
    assert (m.question_id, m.denomination_token, m.submitted_by) == ("0xq5120", "USDC", "0xsub")
    assert type(m.volume_24hr) is float and m.volume_24hr == 7.0 and m.volume_1mo is None
    assert m.volume == "98000.5" and m.liquidity_num == 1534.25
    assert m.tokens is not m.tokens and m.tokens == d["tokens"]
    assert m.to_dict() is not d
    text = str(m)
    assert text == json.dumps(d, separators=(",", ":"), ensure_ascii=False)
    assert '"description":"Resolves on the \\"city\\" record.\\nSee notes."' in text
    assert '"volume24hr":7.0,' in text
    assert repr(m) == f"Market({text})"
    assert json.loads(text) == d
    assert results["Market"][1].volume_num == 5.0 and type(results["Market"][1].volume_num) is float


def test_event_with_nested_data(results):
    e = results["Event"][0]
    d = e.to_dict()
    assert len(d) == 81 and list(d) == sorted(d, key=lambda k: k.encode())
    assert (e.id, e.title, e.category, e.liquidity, e.volume_1wk) == ("903", "Porto weather", "Weather", 2.0, 70.0)
    assert type(e.liquidity) is float and e.neg_risk_market_id is None and e.neg_risk is False
    assert d["published_at"] == "2031-03-29 08:00:00+00" and d["negRiskFeeBips"] == -5
    assert d["subEvents"] == ["903-a"]
    assert len(e.markets) == 1 and len(e.markets[0]) == 143 and e.markets[0]["question"] == "Sun?"
    assert e.markets[0]["tokens"] == [] and e.markets[0]["volume"] is None
    assert e.series == [{"active": None, "archived": None, "closed": None, "commentCount": 3,
                         "commentsEnabled": None, "competitive": None, "createdAt": None, "createdBy": None,
                         "featured": None, "icon": None, "id": "s1", "image": None, "layout": None,
                         "new": None, "publishedAt": None, "recurrence": None, "requiresTranslation": None,
                         "restricted": None, "seriesType": None, "slug": "city-weather", "startDate": None,
                         "ticker": None, "title": "City weather", "updatedAt": None, "updatedBy": None,
                         "volume24hr": 12.0}]
    assert e.tags[0]["isCarousel"] is True
    text = str(e)
    assert text == json.dumps(d, separators=(",", ":"), ensure_ascii=False)
    assert repr(e) == f"Event({text})"
    bare = results["Event"][2]
    assert bare.markets == [] and bare.tags == [] and bare.series == [] and bare.active is None


# Small classes: repr (and so str) exactly.
EXACT = [
    ("Tag", 0, 'Tag({"createdAt":"2030-01-01T00:00:00Z","createdBy":null,"forceHide":true,"forceShow":false,'
               '"id":"44","isCarousel":null,"label":"Weather","publishedAt":"2030-01-01","slug":"weather",'
               '"updatedAt":null,"updatedBy":3})'),
    ("RelatedTag", 1, 'RelatedTag({"id":"10","rank":null,"relatedTagID":null,"tagID":44})'),
    ("SportMetadata", 0, 'SportMetadata({"createdAt":"2030-02-02","id":1,"image":"https://img.example/c.png",'
                         '"ordering":"home","resolution":"https://res.example","series":"77","sport":"curling",'
                         '"tags":"1,2"})'),
    ("Team", 0, 'Team({"abbreviation":"HH","alias":null,"createdAt":"2031-01-01T11:00:00Z","id":5,'
                '"league":"coastal","logo":null,"name":"Harbour Hawks","record":"3-1","updatedAt":null})'),
    ("Comment", 0, 'Comment({"body":"Forecast says rain.","createdAt":"2031-04-02T07:30:00.500Z","id":"c1",'
                   '"parentCommentID":null,"parentEntityID":903,"parentEntityType":"Event","profile":'
                   '{"baseAddress":null,"bio":null,"displayUsernamePublic":true,"isCreator":null,"isMod":false,'
                   '"name":"otter","positions":[{"positionSize":"120.5","tokenId":"7001"}],"profileImage":null,'
                   '"profileImageOptimized":{"w":64},"proxyWallet":"0xp1","pseudonym":"Calm-Otter"},'
                   '"reactionCount":1,"reactions":[{"commentID":1,"createdAt":"2031-04-02T08:00:00Z","icon":null,'
                   '"id":"r1","profile":null,"reactionType":"HEART","userAddress":null}],"replyAddress":null,'
                   '"reportCount":0,"updatedAt":null,"userAddress":"0xAbC1"})'),
    ("Comment", 1, 'Comment({"body":null,"createdAt":null,"id":"c2","parentCommentID":null,"parentEntityID":null,'
                   '"parentEntityType":"Unknown","profile":null,"reactionCount":null,"reactions":[],'
                   '"replyAddress":null,"reportCount":null,"updatedAt":null,"userAddress":null})'),
    ("UserResponse", 0, 'UserResponse({"bio":null,"createdAt":"2030-05-05","discordUsername":null,'
                        '"displayUsernamePublic":true,"name":"otter","profileImage":null,"proxyWallet":"0x9f2e",'
                        '"pseudonym":null,"takerTier":2,"takerTierName":"Silver","users":[{"communityMod":false,'
                        '"creator":true,"id":"u1","mod":true}],"verifiedBadge":false,"weightedVolume":5.0,'
                        '"xUsername":"calm_otter"})'),
    ("CountResponse", 0, 'CountResponse({"count":12})'),
]


@pytest.mark.parametrize("name,index,text", EXACT, ids=[f"{e[0]}-{e[1]}" for e in EXACT])
def test_exact_text(results, name, index, text):
    obj = results[name][index]
    assert repr(obj) == text
    assert str(obj) == text[len(name) + 1:-1]
    assert obj.to_dict() == json.loads(str(obj))


def test_attribute_values(results):
    user = results["UserResponse"][0]
    assert user.proxy == "0x9f2e" and user.weighted_volume == 5.0 and type(user.weighted_volume) is float
    assert user.users == [{"communityMod": False, "creator": True, "id": "u1", "mod": True}]
    comment, bare = results["Comment"]
    assert comment.parent_entity_type == "Event" and bare.parent_entity_type == "Unknown"
    assert comment.created_at == "2031-04-02T07:30:00.500Z" and comment.parent_comment_id is None
    assert comment.profile["profileImageOptimized"] == {"w": 64}
    assert bare.reactions == [] and bare.profile is None
    search = results["SearchResponse"][0]
    assert search.profiles[1] is None and search.profiles[0]["name"] == "otter"
    assert [t["id"] for t in search.tags] == ["44"] and len(search.events[0]) == 81
    series = results["SeriesData"][0]
    assert series.tags == ["weather", "cities"] and series.volume == 12.0 and series.competitive == "0.8"
    assert type(series.events[0]) is dict
    related = results["RelatedTag"][0]
    assert (related.tag_id, related.related_tag_id, related.rank) == (44, 45, 1)
    assert results["Tag"][0].created_at == "2030-01-01T00:00:00Z"


def test_to_dict_is_new_every_time(results):
    m = results["Market"][0]
    d = m.to_dict()
    d["tokens"][0]["outcome"] = "changed"
    d["id"] = "changed"
    assert m.to_dict()["tokens"][0]["outcome"] == "Yes" and m.id == "5120"


def test_records_are_read_only(results):
    m = results["Market"][0]
    with pytest.raises(AttributeError):
        m.id = "1"
    with pytest.raises(AttributeError):
        m.anything = 1
