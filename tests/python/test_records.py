"""Record objects: the field reader, to_dict(), str() and repr()."""

import pytest


@pytest.fixture
def rec(kit):
    k = kit.KitSync()
    return lambda text: k.record(text)


def test_class_shape(kit, rec):
    cls = kit.KitRecord
    assert cls.__module__ == "builtins" and cls.__qualname__ == "KitRecord"
    assert cls.__doc__ is None
    with pytest.raises(TypeError, match=r"^cannot create 'builtins.KitRecord' instances$"):
        cls()
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})
    r = rec('{"a":1}')
    with pytest.raises(AttributeError):
        r.other = 1
    assert not hasattr(r, "__dict__")
    assert cls.to_dict.__text_signature__ == "($self)" and cls.to_dict.__doc__ is None
    assert kit.v2.KitV2Record is not kit.KitRecord


FIELDS = [
    # (held JSON, attribute, expected)
    ('{"conditionId":"x","condition_id":"y"}', "condition_id", "x"),
    ('{"condition_id":"y"}', "condition_id", "y"),
    ('{"conditionId":null,"condition_id":"y"}', "condition_id", None),  # present wins, null too
    ('{"token_id":"7"}', "token_id", "7"),
    ('{"Id":1}', "_id", 1),
    ('{"aB":2}', "a__b", 2),
    ('{"time":5}', "time", 5),
    ('{"time":5.0}', "time", 5.0),
    ('{"time":null}', "time", None),
    ("{}", "time", None),
    ("[1,2]", "time", None),
    ('{"p":0.5,"price":9}', "price", 0.5),  # fixed key, no probe
    ('{"price":9}', "price", None),
    ('{"type":"BUY","kind":"x"}', "kind", "BUY"),
    ('{"time":18446744073709551615}', "time", 2**64 - 1),
    ('{"time":-9223372036854775808}', "time", -(2**63)),
]


@pytest.mark.parametrize("held,attr,expected", FIELDS)
def test_get_field(rec, held, attr, expected):
    value = getattr(rec(held), attr)
    assert value == expected and type(value) is type(expected)


def test_camel_key(kit):
    cases = {"condition_id": "conditionId", "a__b": "aB", "_id": "Id", "a_": "a", "a_1": "a1",
             "price": "price", "aB_c": "aBC", "a_\u00df": "aSS", "a_\u00e9t\u00e9": "a\u00c9t\u00e9",
             "x_\ufb01": "xFI", "\u00e9_a": "\u00e9A"}
    for name, key in cases.items():
        assert kit.camel_key(name) == key


def test_to_dict_is_new_each_time_and_sorted(rec):
    r = rec('{"b":[1,{"y":2,"x":1}],"a":{"k":"v"},"c":-0.0}')
    d = r.to_dict()
    assert list(d) == ["a", "b", "c"] and list(d["b"][1]) == ["x", "y"]
    d["a"]["k"] = "changed"
    d["b"].append(3)
    again = r.to_dict()
    assert again == {"a": {"k": "v"}, "b": [1, {"x": 1, "y": 2}], "c": -0.0}
    assert again is not d and again["b"] is not d["b"]
    assert r.condition_id is None


def test_str_and_repr(rec):
    r = rec('{"b":1,"a":"x\\"\\\\/\\u0001\\n\\u007f\u00e9","f":[5.0,1e16,1.5e-7,0.00001,-0.0,12.0]}')
    text = '{"a":"x\\"\\\\/\\u0001\\n\x7f\u00e9","b":1,"f":[5.0,1e+16,1.5e-7,0.00001,-0.0,12.0]}'
    assert str(r) == text
    assert repr(r) == f"KitRecord({text})"
    assert repr(rec('{"time":5}')) == 'KitRecord({"time":5})'


def test_records_have_no_equality(rec):
    assert rec("{}") != rec("{}")


def test_json_conversion(kit):
    v = kit.json_to_python('{"n":null,"t":true,"u":1,"i":-1,"f":1.0,"s":"é","a":[],"o":{}}')
    assert v == {"a": [], "f": 1.0, "i": -1, "n": None, "o": {}, "s": "é", "t": True, "u": 1}
    assert type(v["f"]) is float and type(v["u"]) is int
