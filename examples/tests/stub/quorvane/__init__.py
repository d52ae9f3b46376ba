"""A pure-Python stand-in for the data part of quorvane, used only by the
examples' own tests so the quickstart can be exercised before (or without) the
native build. It mimics the public surface the quickstart touches: the class
and method names, keyword arguments, record attributes and the exception
hierarchy. It is not the product and is never installed.
"""

from __future__ import annotations

import asyncio
import json
import re
import time
import urllib.error
import urllib.parse
import urllib.request

STUB = True


class QuorvaneError(Exception):
    status = code = retryable = trace_id = parameter = retry_after = None


class ApiError(QuorvaneError):
    pass


class ValidationError(QuorvaneError):
    pass


class NetworkError(QuorvaneError):
    pass


def _camel(name: str) -> str:
    return re.sub(r"_(.)", lambda m: m.group(1).upper(), name)


def _snake(name: str) -> str:
    return re.sub(r"([A-Z])", lambda m: "_" + m.group(1).lower(), name)


class _Record:
    _attr_keys: dict[str, str] = {}

    def __init__(self, obj: dict) -> None:
        self._obj = obj

    def __getattr__(self, name: str):
        if name.startswith("_"):
            raise AttributeError(name)
        key = self._attr_keys.get(name)
        if key is not None:
            return self._obj.get(key)
        for k in (_camel(name), name):
            if k in self._obj:
                return self._obj[k]
        raise AttributeError(name)

    def to_dict(self) -> dict:
        return dict(self._obj)


class Activity(_Record):
    _attr_keys = {"activity_type": "type"}


class MarketHolders(_Record):
    def __init__(self, obj: dict) -> None:
        obj = dict(obj, holders=[{_snake(k): v for k, v in h.items()} for h in obj["holders"]])
        super().__init__(obj)


class _Client:
    def __init__(self, base_url: str | None = None, timeout_ms: int | None = None) -> None:
        if base_url is None:
            raise ApiError("the stub needs base_url")
        self.base = base_url
        self.timeout = (timeout_ms or 30000) / 1000

    def get(self, path: str, pairs: list[tuple[str, object]], record=_Record):
        query = urllib.parse.urlencode([(k, v) for k, v in pairs if v is not None])
        url = urllib.parse.urljoin(self.base, path) + ("?" + query if query else "")
        try:
            with urllib.request.urlopen(url, timeout=self.timeout) as r:
                body = json.loads(r.read())
        except urllib.error.HTTPError as e:
            err = json.loads(e.read() or b"{}")
            exc = (ValidationError if e.code == 400 else ApiError)(err.get("error", str(e)))
            exc.status, exc.code, exc.parameter = e.code, err.get("code"), err.get("parameter")
            raise exc from None
        except OSError as e:
            raise NetworkError(f"Network error: {e}") from None
        if isinstance(body, list):
            return [record(x) for x in body]
        return record(body)


def _join(v):
    return None if not v else ",".join(v)


def _up(v):
    return None if v is None else v.upper()


class _Group:
    def __init__(self, client: _Client, address: str | None = None) -> None:
        self._c, self.address = client, address


class _User(_Group):
    def list_positions(self, *, market=None, limit=None, sort_by=None, sort_direction=None, **_):
        return self._c.get("/positions", [("user", self.address), ("market", _join(market)),
                                          ("limit", limit), ("sortBy", _up(sort_by)),
                                          ("sortDirection", _up(sort_direction))])

    def positions_value(self, *, market=None):
        return self._c.get("/value", [("user", self.address), ("market", _join(market))])

    def traded(self):
        return self._c.get("/traded", [("user", self.address)])

    def trades(self, *, limit=None, **_):
        return self._c.get("/trades", [("user", self.address), ("limit", limit)])

    def activity(self, *, limit=None, sort_by=None, sort_direction=None, **_):
        return self._c.get("/activity", [("user", self.address), ("limit", limit),
                                         ("sortBy", _up(sort_by)),
                                         ("sortDirection", _up(sort_direction))], Activity)


class _Trades(_Group):
    def list(self, *, user=None, market=None, limit=None, offset=None, **_):
        return self._c.get("/trades", [("user", user), ("market", _join(market)), ("limit", limit),
                                       ("offset", offset)])


class _Holders(_Group):
    def list(self, markets, *, limit=None, min_balance=None):
        return self._c.get("/holders", [("market", _join(markets)), ("limit", limit),
                                        ("minBalance", min_balance)], MarketHolders)


class _Leaderboard(_Group):
    def get(self, *, time_period=None, order_by=None, limit=None, **_):
        return self._c.get("/v1/leaderboard", [("timePeriod", _up(time_period)),
                                               ("orderBy", _up(order_by)), ("limit", limit)])


class _Health(_Group):
    def ping(self):
        t = time.monotonic()
        self._c.get("/", [])
        return time.monotonic() - t


class _Async:
    """Wraps a blocking group: every method returns an awaitable."""

    def __init__(self, group) -> None:
        self._g = group

    def __getattr__(self, name):
        fn = getattr(self._g, name)
        return lambda *a, **k: asyncio.ensure_future(asyncio.to_thread(fn, *a, **k))


class DataApiSync:
    _wrap = staticmethod(lambda g: g)

    def __init__(self, *, base_url=None, timeout_ms=None, pool_size=None) -> None:
        self._c = _Client(base_url, timeout_ms)

    def user(self, address):
        return self._wrap(_User(self._c, address))

    def trades(self):
        return self._wrap(_Trades(self._c))

    def holders(self):
        return self._wrap(_Holders(self._c))

    def leaderboard(self):
        return self._wrap(_Leaderboard(self._c))

    def health(self):
        return self._wrap(_Health(self._c))


class DataApi(DataApiSync):
    _wrap = staticmethod(_Async)
