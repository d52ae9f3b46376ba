"""The module entry, the exception hierarchy and the mapping of service errors."""

import builtins
import importlib
import subprocess
import sys

import pytest

import _quorvane as q

EXCEPTIONS = ["QuorvaneError", "ApiError", "AuthenticationError", "ValidationError",
              "RateLimitError", "NetworkError", "TimeoutError"]


def test_registration_order_and_all():
    # Later bindings add their classes between the exceptions and "v2".
    assert q.__all__[:7] == EXCEPTIONS
    assert q.__all__[-1] == "v2"
    assert q.__doc__ == ""
    assert q.v2.__name__ == "v2"
    assert isinstance(q.v2.__all__, list)
    public = {n for n in vars(q) if not n.startswith("__")}
    assert public == set(q.__all__)


def test_v2_is_an_attribute_not_an_importable_module():
    from _quorvane import v2
    assert v2 is q.v2
    assert "_quorvane.v2" not in sys.modules
    with pytest.raises(ModuleNotFoundError):
        importlib.import_module("_quorvane.v2")


# The kit's declared service: groups under groups, one registered in the
# submodule with a group of its own under it, and a group reached twice.
WALK = [
    # (accessor path from the root, where the class is registered, its name)
    ("inner", "module", "WalkInner"),
    ("inner.leaf", "module", "WalkLeaf"),
    ("sub", "v2", "WalkSub"),
    ("sub.deep", "v2", "WalkDeep"),
    ("sub.inner", "module", "WalkInner"),
]


def test_every_class_an_accessor_hands_out_is_registered_once_where_it_belongs(kit):
    start = kit.__all__.index("WalkRoot")
    assert kit.__all__[start:-1] == ["WalkRoot", "WalkRootSync", "WalkInner", "WalkInnerSync",
                                     "WalkLeaf", "WalkLeafSync"]
    assert kit.v2.__all__[-4:] == ["WalkSub", "WalkSubSync", "WalkDeep", "WalkDeepSync"]
    for suffix in ("", "Sync"):
        root = getattr(kit, "WalkRoot" + suffix)()
        for path, home, name in WALK:
            obj = root
            for step in path.split("."):
                obj = getattr(obj, step)()
            place = kit if home == "module" else kit.v2
            assert type(obj) is getattr(place, name + suffix), path


def test_exception_hierarchy():
    assert q.QuorvaneError.__bases__ == (Exception,)
    for name in EXCEPTIONS:
        cls = getattr(q, name)
        assert cls.__module__ == "quorvane"
        assert cls.__name__ == name
        assert cls.__doc__ is None
        if name != "QuorvaneError":
            assert cls.__bases__ == (q.QuorvaneError,)
    assert not issubclass(q.TimeoutError, builtins.TimeoutError)
    assert q.TimeoutError is not builtins.TimeoutError


def test_panic_exception_is_private_and_not_an_exception(kit):
    assert kit.PanicException.__name__ == "PanicException"
    assert kit.PanicException.__module__ == "quorvane"
    assert kit.PanicException.__bases__ == (BaseException,)
    assert not hasattr(q, "PanicException")


def test_testkit_shares_the_module_classes(kit):
    k = kit.KitSync()
    with pytest.raises(q.ApiError):
        k.fail("anything")


# The substring rule, first match wins; the foundation's transport, decoding
# and URL cases keep their class whatever their text quotes.
MAPPING = [
    # (message, foundation case or None, expected class)
    ("Validation error: Authentication required", None, "AuthenticationError"),
    ("Authentication failed: nope", "authentication", "AuthenticationError"),
    ("Rate limit exceeded: slow", "ratelimit", "RateLimitError"),
    ("API error: 429 - too many", "api", "RateLimitError"),
    ("API error: 400 - rate limit reached", "api", "ApiError"),
    ("Validation error: bad", "validation", "ValidationError"),
    ("Request timeout", "timeout", "TimeoutError"),
    ("API error: 504 - upstream Timeout", "api", "TimeoutError"),
    ("connection reset, then timeout", None, "TimeoutError"),
    ("lost connection", None, "NetworkError"),
    ("Network trouble", None, "NetworkError"),
    ("API error: 500 - boom", "api", "ApiError"),
    # the mend: a transport failure is a NetworkError even when its URL says otherwise
    ("Network error: error sending request for url (http://h/429?q=timeout)", "network", "NetworkError"),
    ("Network error: error sending request for url (http://h/Authentication)", "network", "NetworkError"),
    ("Serialization error: missing field `Validation`", "serialization", "ApiError"),
    ("URL error: relative URL without a base: timeout", "url", "ApiError"),
    # without the case, the same text follows the substring rule
    ("Network error: error sending request for url (http://h/429)", None, "RateLimitError"),
]


@pytest.mark.parametrize("message,case,expected", MAPPING)
def test_map_api_err(kit, message, case, expected):
    k = kit.KitSync()
    with pytest.raises(q.QuorvaneError) as info:
        k.fail(message, kind=case)
    e = info.value
    assert type(e) is getattr(q, expected)
    assert str(e) == message and e.args == (message,)
    assert (e.status, e.code, e.retryable, e.trace_id, e.parameter, e.retry_after) == (None,) * 6


@pytest.mark.parametrize("code,expected", [
    ("invalid_request", "ValidationError"), ("unauthorized", "ApiError"),
    ("not_found", "ApiError"), ("method_not_allowed", "ApiError"),
    ("request_timeout", "TimeoutError"), ("rate_limited", "RateLimitError"),
    ("dependency_unavailable", "ApiError"), ("internal", "ApiError"), ("unknown", "ApiError"),
])
def test_structured_data_error_class_by_code(kit, code, expected):
    # The message text plays no part: it names Authentication on purpose.
    with pytest.raises(q.QuorvaneError) as info:
        kit.KitSync().fail_v2(401, code, "Authentication needed", "t-1")
    assert type(info.value) is getattr(q, expected)


def test_structured_data_error_details(kit):
    with pytest.raises(q.RateLimitError) as info:
        kit.KitSync().fail_v2(429, "rate_limited", "slow down", "tr-9", retryable=True,
                              parameter="limit", retry_after=1.5)
    e = info.value
    assert str(e) == "Data API 429 rate_limited: slow down (trace_id tr-9)"
    assert (e.status, e.code, e.retryable, e.trace_id, e.parameter, e.retry_after) == \
        (429, "rate_limited", True, "tr-9", "limit", 1.5)
    assert list(vars(e)) == ["status", "code", "retryable", "trace_id", "parameter", "retry_after"]

    with pytest.raises(q.ValidationError) as info:
        kit.KitSync().fail_v2(400, "invalid_request", "bad", "t")
    assert info.value.parameter is None and info.value.retry_after is None
    assert info.value.retryable is False


def test_paging_error_is_the_base_class(kit):
    with pytest.raises(q.QuorvaneError) as info:
        kit.KitSync().fail_paging("cursor loop")
    assert type(info.value) is q.QuorvaneError
    assert str(info.value) == "Pagination error: cursor loop"
    assert info.value.code is None


def test_import_builds_no_runtime_and_reads_nothing():
    code = ("import os; n = len(os.listdir('/proc/self/task')); import _quorvane; "
            "assert len(os.listdir('/proc/self/task')) == n; print('ok')")
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=60)
    assert out.returncode == 0, out.stderr
