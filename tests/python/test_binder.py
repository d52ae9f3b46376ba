"""The argument binder: matching, conversion and their exact texts, derived
from one parameter table for both twins."""

import inspect
from types import SimpleNamespace

import numpy as np
import pytest


class StrSub(str):
    pass


class Idx:
    def __index__(self):
        return 7


def call(kit, twin, *args, **kwargs):
    cls = kit.KitSync if twin == "Sync" else kit.Kit
    return cls().echo(*args, **kwargs)


MATCHING = [
    # (args, kwargs, message without the "Kit[Sync].echo()" prefix)
    ((), {}, "missing 1 required positional argument: 'text'"),
    (("a", "b", "c"), {}, "takes 2 positional arguments but 3 were given"),
    (("a",), {"bogus": 1}, "got an unexpected keyword argument 'bogus'"),
    (("a",), {"text": "b"}, "got multiple values for argument 'text'"),
]


@pytest.mark.parametrize("twin", ["", "Sync"])
@pytest.mark.parametrize("args,kwargs,message", MATCHING)
def test_matching_texts(kit, twin, args, kwargs, message):
    with pytest.raises(TypeError) as info:
        call(kit, twin, *args, **kwargs)
    assert str(info.value) == f"Kit{twin}.echo() {message}"


@pytest.mark.parametrize("args,message", [
    ((), "missing 4 required positional arguments: 'status', 'code', 'message', and 'trace_id'"),
    ((1, "c"), "missing 2 required positional arguments: 'message' and 'trace_id'"),
    ((1, "c", "m", "t", "x"), "takes 4 positional arguments but 5 were given"),
])
def test_plural_matching_texts(kit, args, message):
    with pytest.raises(TypeError) as info:
        kit.KitSync().fail_v2(*args)
    assert str(info.value) == f"KitSync.fail_v2() {message}"


def test_one_given_is_singular_was(kit):
    with pytest.raises(TypeError, match=r"^KitSync.sleep\(\) takes 1 positional arguments but 2 were given$"):
        kit.KitSync().sleep(1, 2)
    with pytest.raises(TypeError, match=r"^Kit.__new__\(\) takes 0 positional arguments but 1 was given$"):
        kit.Kit("http://x")


def test_methods_without_parameters_use_the_hosts_texts(kit):
    with pytest.raises(TypeError, match=r"takes no arguments \(1 given\)"):
        kit.KitSync().permits(1)


CONVERSION = [
    # (kwargs, exception class, exact text)
    (dict(text=5), TypeError, "argument 'text': 'int' object is not an instance of 'str'"),
    (dict(text=None), TypeError, "argument 'text': 'None' is not an instance of 'str'"),
    (dict(text="a", maybe=b"x"), TypeError, "argument 'maybe': 'bytes' object is not an instance of 'str'"),
    (dict(text="a", texts="ab"), TypeError, "argument 'texts': Can't extract `str` to `Vec`"),
    (dict(text="a", texts=StrSub("ab")), TypeError, "argument 'texts': Can't extract `str` to `Vec`"),
    (dict(text="a", texts={"a"}), TypeError, "argument 'texts': 'set' object is not an instance of 'Sequence'"),
    (dict(text="a", texts={"a": 1}), TypeError, "argument 'texts': 'dict' object is not an instance of 'Sequence'"),
    (dict(text="a", texts=iter(["a"])), TypeError,
     "argument 'texts': 'list_iterator' object is not an instance of 'Sequence'"),
    (dict(text="a", texts=["a", 1]), TypeError, "argument 'texts': 'int' object is not an instance of 'str'"),
    (dict(text="a", limit=-1), OverflowError, "out of range integral type conversion attempted"),
    (dict(text="a", limit=2**32), OverflowError, "out of range integral type conversion attempted"),
    (dict(text="a", limit=2**64), OverflowError, "Python int too large to convert to C long"),
    (dict(text="a", limit=1.0), TypeError, "argument 'limit': 'float' object cannot be interpreted as an integer"),
    (dict(text="a", limit="1"), TypeError, "argument 'limit': 'str' object cannot be interpreted as an integer"),
    (dict(text="a", offset=2**31), OverflowError, "out of range integral type conversion attempted"),
    (dict(text="a", start=2**63), OverflowError, "Python int too large to convert to C long"),
    (dict(text="a", big=-1), OverflowError, "can't convert negative int to unsigned"),
    (dict(text="a", ids=[1, "2"]), TypeError, "argument 'ids': 'str' object cannot be interpreted as an integer"),
    (dict(text="a", ratio="x"), TypeError, "argument 'ratio': must be real number, not str"),
    (dict(text="a", ratio=10**400), OverflowError, "int too large to convert to float"),
    (dict(text="a", flag=1), TypeError, "argument 'flag': 'int' object is not an instance of 'bool'"),
    (dict(text="a", flag=np.int64(1)), TypeError, "argument 'flag': 'int64' object is not an instance of 'bool'"),
    (dict(text="\ud800"), UnicodeEncodeError, None),
    (dict(text="a", texts=["\udcff"]), UnicodeEncodeError, None),
    # call-time enumerations, after every conversion
    (dict(text="a", side="hold"), ValueError, "invalid value 'hold', expected one of: BUY, SELL"),
    (dict(text="a", sides=["buy", "x"]), ValueError, "invalid value 'x', expected one of: BUY, SELL"),
    (dict(text="a", time_period="Day"), ValueError,
     'invalid time_period "Day", expected one of: day, week, month, all'),
    (dict(text="a", sort_direction="asc"), ValueError,
     'invalid sort_direction "asc", expected one of: ASC, DESC'),
    (dict(text="a", periods=["day", "yr"]), ValueError,
     'invalid period "yr", expected one of: day, week, month, all'),
    # the first failure in parameter order wins; conversions before validation
    (dict(text="a", side="hold", flag=0), TypeError, "argument 'flag': 'int' object is not an instance of 'bool'"),
    (dict(text="a", side="hold", time_period="x"), ValueError, "invalid value 'hold', expected one of: BUY, SELL"),
    (dict(text=1, maybe=2), TypeError, "argument 'text': 'int' object is not an instance of 'str'"),
]


@pytest.mark.parametrize("twin", ["", "Sync"])
@pytest.mark.parametrize("kwargs,exc,text", CONVERSION)
def test_conversion_texts(kit, twin, kwargs, exc, text):
    # The async twin raises at call time, before looking for a running loop.
    with pytest.raises(exc) as info:
        call(kit, twin, **kwargs)
    assert type(info.value) is exc
    if text is not None:
        assert str(info.value) == text


def test_wrapped_type_error_keeps_the_cause(kit):
    class Bad:
        def __index__(self):
            try:
                raise KeyError("inner")
            except KeyError as k:
                raise TypeError("outer") from k

    with pytest.raises(TypeError) as info:
        kit.KitSync().echo("a", limit=Bad())
    assert str(info.value) == "argument 'limit': outer"
    assert isinstance(info.value.__cause__, KeyError)


def test_subclass_of_type_error_is_not_wrapped(kit):
    class MyTypeError(TypeError):
        pass

    class Bad:
        def __index__(self):
            raise MyTypeError("mine")

    with pytest.raises(MyTypeError, match="^mine$"):
        kit.KitSync().echo("a", limit=Bad())


def test_accepted_values(kit):
    out = kit.KitSync().echo(
        StrSub("t"), None, texts=("a", "a", ""), limit=True, offset=-5, start=Idx(), big=2**64 - 1,
        ids=[-(2**63)], ratio=float("nan"), flag=np.bool_(True), side="ſell", sides=["Buy"],
        time_period="week", periods=[])
    d = out.to_dict()
    assert d["text"] == "t" and "maybe" not in d
    assert d["texts"] == ["a", "a", ""]
    assert (d["limit"], d["offset"], d["start"], d["big"]) == (1, -5, 7, 2**64 - 1)
    assert d["ids"] == [-(2**63)]
    assert d["ratio"] is None or d["ratio"] != d["ratio"]  # NaN is written as null
    assert d["flag"] is True
    assert (d["side"], d["sides"], d["time_period"]) == ("SELL", ["BUY"], "week")


def test_run_time_enumeration_is_reported_by_the_call_not_at_it(kit):
    import asyncio

    with pytest.raises(ValueError, match="^invalid value 'hold', expected one of: BUY, SELL$"):
        kit.KitSync().echo("a", late_side="hold")
    # Asynchronous: no running loop wins over a value checked only when the task runs.
    with pytest.raises(RuntimeError, match="no running event loop"):
        kit.Kit().echo("a", late_side="hold")

    async def main():
        fut = kit.Kit().echo("a", late_side="hold")
        with pytest.raises(ValueError):
            await fut

    asyncio.run(main())


def test_signatures_and_docs(kit):
    for cls in (kit.Kit, kit.KitSync):
        assert cls.sleep.__text_signature__ == "($self, ms)"
        assert list(inspect.signature(cls.sleep).parameters) == ["self", "ms"]
        assert cls.fail.__text_signature__ == "($self, message, *, kind=None)"
        assert cls.echo.__text_signature__.startswith("($self, text, maybe=None, *, texts=None, ")
        assert cls.fetch.__doc__ == "Fetches one record."
        assert cls.sleep.__doc__ is None
        assert cls.__doc__ is None
        assert cls.__text_signature__ == "(*, base_url=None, timeout_ms=None, pool_size=None, max_concurrent=None)"
        assert cls.permits.__text_signature__ == "($self)"


def test_quoted_form(kit):
    cases = {
        'a"b\\c': '"a\\"b\\\\c"',
        "t\tn\nr\r0\0": '"t\\tn\\nr\\r0\\0"',
        "it's é": "\"it's é\"",
        "e\u0301": '"e\\u{301}"',
        "\u00a0x\u200b": '"\\u{a0}x\\u{200b}"',
        "a b": '"a b"',
        "\x7f": '"\\u{7f}"',
    }
    for given, expected in cases.items():
        assert kit.quoted(given) == expected, given
