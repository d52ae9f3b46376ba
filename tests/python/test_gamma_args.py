"""Argument handling of the Gamma clients: the constructor's keywords,
conversion errors of every parameter kind, and the entity kind of comments,
refused only when the request runs."""

import asyncio
import os
import subprocess
import sys

import pytest

import _quorvane as q
from gamma_fixtures.support import _module_server, gamma_server  # noqa: F401

EXTRACT_STR = "Can't extract `str` to `Vec`"
OOR = "out of range integral type conversion attempted"
KINDS = "EVENT, SERIES, PERPSASSET"

# (id, call on a root object, exception, exact message or None; "{S}" is the twin suffix)
ARG_ERRORS = [
    # u32
    ("limit-float", lambda g: g.events().list(limit=1.0), TypeError,
     "argument 'limit': 'float' object cannot be interpreted as an integer"),
    ("limit-negative", lambda g: g.markets().list(limit=-1), OverflowError, OOR),
    ("offset-2^32", lambda g: g.tags().list(offset=2**32), OverflowError, OOR),
    # beyond 64 bits the host's own text
    ("page-huge", lambda g: g.search().public_search("x", page=2**70), OverflowError, None),
    # i32
    ("keep-closed-2^31", lambda g: g.search().public_search("x", keep_closed_markets=2**31), OverflowError, OOR),
    ("keep-closed-low", lambda g: g.search().public_search("x", keep_closed_markets=-2**31 - 1), OverflowError,
     OOR),
    ("keep-closed-str", lambda g: g.search().public_search("x", keep_closed_markets="1"), TypeError,
     "argument 'keep_closed_markets': 'str' object cannot be interpreted as an integer"),
    # i64
    ("tag-id-2^63", lambda g: g.events().list(tag_id=2**63), OverflowError, None),
    ("parent-entity-id-float", lambda g: g.comments().list(parent_entity_id=1.5), TypeError,
     "argument 'parent_entity_id': 'float' object cannot be interpreted as an integer"),
    # f64
    ("liquidity-str", lambda g: g.events().list(liquidity_min="1"), TypeError,
     "argument 'liquidity_min': must be real number, not str"),
    ("volume-huge-int", lambda g: g.markets().list(volume_num_max=10**400), OverflowError, None),
    # flag
    ("flag-int", lambda g: g.markets().list(open=1), TypeError,
     "argument 'open': 'int' object is not an instance of 'bool'"),
    ("flag-none-string", lambda g: g.events().get("1", include_chat="yes"), TypeError,
     "argument 'include_chat': 'str' object is not an instance of 'bool'"),
    # text
    ("order-int", lambda g: g.events().list(order=5), TypeError,
     "argument 'order': 'int' object is not an instance of 'str'"),
    ("id-int", lambda g: g.events().get(903), TypeError, "argument 'id': 'int' object is not an instance of 'str'"),
    ("slug-none", lambda g: g.markets().get_by_slug(None), TypeError, None),
    ("query-none", lambda g: g.search().public_search(None), TypeError, None),
    ("address-bytes", lambda g: g.user().get(b"0x1"), TypeError,
     "argument 'address': 'bytes' object is not an instance of 'str'"),
    ("path-surrogate", lambda g: g.tags().get("\ud800"), UnicodeEncodeError, None),
    ("status-surrogate", lambda g: g.tags().get_related("1", status="\udfff"), UnicodeEncodeError, None),
    # list of text
    ("slug-str", lambda g: g.events().list(slug="a"), TypeError, f"argument 'slug': {EXTRACT_STR}"),
    ("league-set", lambda g: g.sports().list_teams(league={"a"}), TypeError,
     "argument 'league': 'set' object is not an instance of 'Sequence'"),
    ("clob-ids-generator", lambda g: g.markets().list(clob_token_ids=(x for x in "ab")), TypeError,
     "argument 'clob_token_ids': 'generator' object is not an instance of 'Sequence'"),
    ("slug-item", lambda g: g.series().list(slug=["a", 1]), TypeError,
     "argument 'slug': 'int' object is not an instance of 'str'"),
    # list of i64
    ("id-str", lambda g: g.markets().list(id="12"), TypeError, f"argument 'id': {EXTRACT_STR}"),
    ("events-tag-dict", lambda g: g.search().public_search("x", events_tag={1: 2}), TypeError,
     "argument 'events_tag': 'dict' object is not an instance of 'Sequence'"),
    ("id-item-float", lambda g: g.events().list(id=[1, 2.0]), TypeError,
     "argument 'id': 'float' object cannot be interpreted as an integer"),
    ("id-item-huge", lambda g: g.events().list(id=[2**64]), OverflowError, None),
    # call shapes
    ("positional", lambda g: g.events().list(5), TypeError,
     "GammaEvents{S}.list() takes 0 positional arguments but 1 was given"),
    ("positionals", lambda g: g.tags().get_related("1", True, "x"), TypeError,
     "GammaTags{S}.get_related() takes 1 positional arguments but 3 were given"),
    ("unknown-keyword", lambda g: g.markets().list(opened=True), TypeError,
     "GammaMarkets{S}.list() got an unexpected keyword argument 'opened'"),
    ("missing", lambda g: g.comments().by_user(), TypeError,
     "GammaComments{S}.by_user() missing 1 required positional argument: 'address'"),
    ("twice", lambda g: g.series().get("s1", id="s2"), TypeError,
     "GammaSeries{S}.get() got multiple values for argument 'id'"),
    ("zero-arg-method", lambda g: g.sports().list(1), TypeError, None),
    ("ping-arg", lambda g: g.health().ping(1), TypeError, None),
    ("accessor-arg", lambda g: g.markets(1), TypeError, None),
    # the first bad argument in signature order wins, whatever the keyword order
    ("first-wins", lambda g: g.events().list(volume_max="x", limit=-1, order=1), OverflowError, OOR),
    ("first-wins-type", lambda g: g.markets().list(open=0, slug="s"), TypeError, f"argument 'slug': {EXTRACT_STR}"),
    ("kind-type-checked-at-call", lambda g: g.comments().list(parent_entity_type=1), TypeError,
     "argument 'parent_entity_type': 'int' object is not an instance of 'str'"),
    ("kind-before-later-args", lambda g: g.comments().list(parent_entity_type="bad", holders_only=1), TypeError,
     "argument 'holders_only': 'int' object is not an instance of 'bool'"),
]


@pytest.mark.parametrize("kind", ["sync", "async"])
@pytest.mark.parametrize("call,exc,message", [r[1:] for r in ARG_ERRORS], ids=[r[0] for r in ARG_ERRORS])
def test_argument_errors_come_first_and_send_nothing(gamma_server, kind, call, exc, message):
    # The async form is called with no running loop: an argument error still
    # wins over the missing loop.
    suffix = "Sync" if kind == "sync" else ""
    g = getattr(q, "Gamma" + suffix)(base_url=gamma_server.url)
    with pytest.raises(exc) as info:
        call(g)
    assert type(info.value) is exc
    if message is not None:
        assert str(info.value) == message.replace("{S}", suffix)
    assert gamma_server.requests == []


CTOR_ERRORS = [
    (("x",), {}, TypeError, "{R}.__new__() takes 0 positional arguments but 1 was given"),
    (("x", "y"), {}, TypeError, "{R}.__new__() takes 0 positional arguments but 2 were given"),
    ((), {"host": "x"}, TypeError, "{R}.__new__() got an unexpected keyword argument 'host'"),
    ((), {"base_url": 5}, TypeError, "argument 'base_url': 'int' object is not an instance of 'str'"),
    ((), {"timeout_ms": 1.5}, TypeError,
     "argument 'timeout_ms': 'float' object cannot be interpreted as an integer"),
    ((), {"pool_size": "3"}, TypeError,
     "argument 'pool_size': 'str' object cannot be interpreted as an integer"),
    ((), {"base_url": 5, "timeout_ms": 1.5}, TypeError,
     "argument 'base_url': 'int' object is not an instance of 'str'"),
    ((), {"pool_size": -1}, OverflowError, None),
    ((), {"pool_size": 2**64}, OverflowError, None),
    ((), {"timeout_ms": -1}, OverflowError, None),
    ((), {"base_url": ""}, q.ApiError, "URL error: relative URL without a base"),
    ((), {"base_url": "a few plain words"}, q.ApiError, "URL error: relative URL without a base"),
    ((), {"base_url": "http://"}, q.ApiError, "URL error: empty host"),
    ((), {"base_url": "http://127.0.0.1:99999"}, q.ApiError, "URL error: invalid port number"),
    # A URL holding words of other classes still fails as a URL error.
    ((), {"base_url": "timeout 429 Rate limit"}, q.ApiError, "URL error: relative URL without a base"),
]


@pytest.mark.parametrize("root", ["Gamma", "GammaSync"])
@pytest.mark.parametrize("args,kwargs,exc,message", CTOR_ERRORS)
def test_constructor_errors(root, args, kwargs, exc, message):
    with pytest.raises(exc) as info:
        getattr(q, root)(*args, **kwargs)
    assert type(info.value) is exc
    if message:
        assert str(info.value) == message.replace("{R}", root)
    if isinstance(info.value, q.QuorvaneError):
        e = info.value
        assert (e.status, e.code, e.retryable, e.trace_id, e.parameter, e.retry_after) == (None,) * 6


def test_constructor_keywords(gamma_server):
    for options in ({}, {"base_url": None, "timeout_ms": None, "pool_size": None},
                    {"timeout_ms": True, "pool_size": 0}, {"timeout_ms": 0}, {"timeout_ms": 2**64 - 1},
                    {"base_url": "https://gamma.example/some/path"}):
        q.Gamma(**options)
        q.GammaSync(**options)
    g = q.GammaSync(base_url=gamma_server.url, timeout_ms=5000, pool_size=1)
    assert len(g.tags().list()) == 2 and gamma_server.requests[0].path == "/tags"


def test_sub_clients(gamma_server):
    g = q.GammaSync(base_url=gamma_server.url)
    assert g.events() is not g.events()
    assert type(g.events()) is q.GammaEventsSync and type(q.Gamma().events()) is q.GammaEvents
    for name in ["markets", "events", "series", "tags", "comments", "sports", "search", "user", "health"]:
        assert type(getattr(g, name)()).__name__ == "Gamma" + name.capitalize() + "Sync"
    tags = g.tags()
    del g
    assert len(tags.list()) == 2  # outlives its root
    with pytest.raises(AttributeError):
        tags.extra = 1


def refused(text):
    return f"invalid value '{text}', expected one of: {KINDS}"


ENTITY_REFUSED = ["", "events", " Event", "Perps Asset", "Market", "\u00dferies"]


@pytest.mark.parametrize("text", ENTITY_REFUSED)
def test_entity_kind_refused_when_the_request_runs(gamma_server, text):
    def check(err):
        assert type(err) is ValueError and str(err) == refused(text)
        assert not isinstance(err, q.QuorvaneError)

    # Blocking form: raised from the call, after the run.
    with pytest.raises(ValueError) as info:
        q.GammaSync(base_url=gamma_server.url).comments().list(limit=1, parent_entity_type=text)
    check(info.value)

    # Async form with no running loop: the missing loop is reported.
    g = q.Gamma(base_url=gamma_server.url)
    with pytest.raises(RuntimeError):
        g.comments().list(parent_entity_type=text)

    # Async form inside a loop: the call returns an awaitable that raises it.
    async def under_loop():
        future = g.comments().list(parent_entity_type=text, order="x")
        assert isinstance(future, asyncio.Future)
        with pytest.raises(ValueError) as awaited:
            await future
        check(awaited.value)

    asyncio.run(under_loop())
    assert gamma_server.requests == []


@pytest.mark.skipif(not os.path.isdir("/proc/self/task"), reason="counts threads through /proc")
def test_blocking_runtime_built_only_once_conversion_succeeded(gamma_server):
    # A fresh interpreter: the blocking runtime is built at most once per
    # process. Its worker threads are what shows it was built.
    script = """
import os
import _quorvane as q
threads = lambda: len(os.listdir("/proc/self/task"))
c = q.GammaSync(base_url=URL).comments()
before = threads()
try:
    c.list(parent_entity_type="bad", limit=-1)
except OverflowError:
    pass
assert threads() == before, "built by a failed conversion"
try:
    c.list(parent_entity_type="bad")
except ValueError as e:
    assert str(e).startswith("invalid value 'bad'")
assert threads() > before, "not built by a refused word"
print("ok")
"""
    done = subprocess.run([sys.executable, "-c", f"URL = {gamma_server.url!r}\n" + script], env=dict(os.environ),
                          capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == "ok"
    assert gamma_server.requests == []
