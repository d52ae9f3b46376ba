#!/usr/bin/env python3
"""A small fake of the exchange's data service, for the demo.

Standard library only. It binds 127.0.0.1, serves the made-up sample data of
sample_data.py and prints its base URL as the first line on stdout, so a
script can start it on an ephemeral port and read where it listens:

    python3 examples/fake_data_service.py --port 0
    http://127.0.0.1:40123/

Paths, query keys and record keys follow the real service; filtering covers
what a demo needs (user, market, eventId, limit, offset, and a few more).
Failures answer with the service's structured error body.

Of the second generation it serves the paged trade feed and a wallet's
activity ("/v2/trades", "/v2/activity"): snake_case records made from the
same sample data, "limit" honoured, an opaque "cursor" whose "next_cursor" is
null on the last page.
"""

from __future__ import annotations

import base64
import binascii
import json
import sys
import uuid
from http.server import BaseHTTPRequestHandler
from pathlib import Path
from urllib.parse import parse_qs, urlsplit

sys.path.insert(0, str(Path(__file__).resolve().parent))

import sample_data  # noqa: E402
from fake_service import FakeService, serve  # noqa: E402
from sample_data import MARKETS, SampleData  # noqa: E402


class BadRequest(Exception):
    def __init__(self, parameter: str, message: str) -> None:
        super().__init__(message)
        self.parameter = parameter


class NotFound(Exception):
    pass


class Query:
    """The parsed query string with typed, validated getters."""

    def __init__(self, raw: str) -> None:
        self._q = parse_qs(raw, keep_blank_values=True)

    def text(self, key: str) -> str | None:
        values = self._q.get(key)
        return values[-1] if values else None

    def required(self, key: str) -> str:
        value = self.text(key)
        if value is None or value == "":
            raise BadRequest(key, f"{key} is required")
        return value

    def csv(self, key: str) -> list[str] | None:
        """Lists travel as one comma-joined value."""
        value = self.text(key)
        if value is None or value == "":
            return None
        return [v for v in value.split(",") if v]

    def integer(self, key: str, default: int | None = None, lo: int = 0,
                hi: int = 2**63 - 1) -> int | None:
        value = self.text(key)
        if value is None:
            return default
        try:
            n = int(value)
        except ValueError:
            raise BadRequest(key, f"{key} must be an integer") from None
        if not lo <= n <= hi:
            raise BadRequest(key, f"{key} must be between {lo} and {hi}")
        return n

    def number(self, key: str) -> float | None:
        value = self.text(key)
        if value is None:
            return None
        try:
            return float(value)
        except ValueError:
            raise BadRequest(key, f"{key} must be a number") from None

    def flag(self, key: str) -> bool | None:
        value = self.text(key)
        if value is None:
            return None
        if value not in ("true", "false"):
            raise BadRequest(key, f"{key} must be true or false")
        return value == "true"

    def choice(self, key: str, allowed: tuple[str, ...], default: str | None = None) -> str | None:
        value = self.text(key)
        if value is None:
            return default
        if value not in allowed:
            raise BadRequest(key, f"{key} must be one of {', '.join(allowed)}")
        return value


def page(rows: list, q: Query, default_limit: int, max_limit: int) -> list:
    limit = q.integer("limit", default_limit, 0, max_limit)
    offset = q.integer("offset", 0, 0, 100_000)
    return rows[offset:offset + limit]


def same_wallet(a: str, b: str) -> bool:
    return a.lower() == b.lower()


def by_user(rows: list[dict], user: str | None) -> list[dict]:
    return rows if user is None else [r for r in rows if same_wallet(r["proxyWallet"], user)]


def by_market_and_event(rows: list[dict], q: Query) -> list[dict]:
    markets = q.csv("market")
    if markets is not None:
        wanted = {m.lower() for m in markets}
        rows = [r for r in rows if r["conditionId"].lower() in wanted]
    events = q.csv("eventId")
    if events is not None:
        ids = {m.condition_id for m in MARKETS if str(m.event_id) in events}
        rows = [r for r in rows if r["conditionId"] in ids]
    return rows


def sort_rows(rows: list[dict], q: Query, keys: dict[str, str], default: str) -> list[dict]:
    by = q.choice("sortBy", tuple(keys), default)
    direction = q.choice("sortDirection", ("ASC", "DESC"), "DESC")
    return sorted(rows, key=lambda r: (r[keys[by]] is None, r[keys[by]]), reverse=direction == "DESC")


SIDES = ("BUY", "SELL")
PERIOD_SCALE = {"DAY": 0.04, "WEEK": 0.2, "MONTH": 0.55, "ALL": 1.0}
CATEGORIES = ("OVERALL", "POLITICS", "SPORTS", "ESPORTS", "CRYPTO", "CULTURE", "MENTIONS",
              "WEATHER", "ECONOMICS", "TECH", "FINANCE")
ACTIVITY_TYPES = ("TRADE", "SPLIT", "MERGE", "REDEEM", "REWARD", "CONVERSION", "DEPOSIT",
                  "WITHDRAWAL", "YIELD", "MAKER_REBATE", "REFERRAL_REWARD", "TAKER_REBATE")


class DataService:
    """Route handlers: each takes the parsed query and returns a JSON-able value."""

    def __init__(self, data: SampleData) -> None:
        self.d = data
        self.routes = {
            "/": self.health,
            "/positions": self.positions,
            "/value": self.value,
            "/closed-positions": self.closed_positions,
            "/trades": self.trades,
            "/activity": self.activity,
            "/traded": self.traded,
            "/holders": self.holders,
            "/v1/leaderboard": self.leaderboard,
            "/v1/builders/leaderboard": self.builder_leaderboard,
            "/v1/builders/volume": self.builder_volume,
            "/live-volume": self.live_volume,
            "/oi": self.open_interest,
            "/v2/trades": self.v2_trades,
            "/v2/activity": self.v2_activity,
        }

    def answer(self, path: str, raw_query: str):
        handler = self.routes.get(path.rstrip("/") or "/")
        if handler is None:
            raise NotFound(path)
        return handler(Query(raw_query))

    def health(self, q: Query):
        return {"data": "OK"}

    def positions(self, q: Query):
        rows = by_market_and_event(by_user(self.d.positions, q.required("user")), q)
        threshold = q.number("sizeThreshold")
        if threshold is not None:
            rows = [r for r in rows if r["size"] >= threshold]
        for key in ("redeemable", "mergeable"):
            want = q.flag(key)
            if want is not None:
                rows = [r for r in rows if r[key] == want]
        title = q.text("title")
        if title:
            rows = [r for r in rows if title.lower() in r["title"].lower()]
        rows = sort_rows(rows, q, {
            "CURRENT": "currentValue", "INITIAL": "initialValue", "TOKENS": "size",
            "CASH_PNL": "cashPnl", "PERCENT_PNL": "percentPnl", "TITLE": "title",
            "RESOLVING": "endDate", "PRICE": "curPrice", "AVG_PRICE": "avgPrice"}, "TOKENS")
        return page(rows, q, 100, 500)

    def value(self, q: Query):
        user = q.required("user")
        rows = by_market_and_event(by_user(self.d.positions, user), q)
        return [{"user": user.lower(), "value": round(sum(r["currentValue"] for r in rows), 4)}]

    def closed_positions(self, q: Query):
        rows = by_market_and_event(by_user(self.d.closed_positions, q.required("user")), q)
        title = q.text("title")
        if title:
            rows = [r for r in rows if title.lower() in r["title"].lower()]
        rows = sort_rows(rows, q, {"REALIZED_PNL": "realizedPnl", "TITLE": "title", "PRICE": "curPrice",
                                   "AVG_PRICE": "avgPrice", "TIMESTAMP": "timestamp"}, "REALIZED_PNL")
        return page(rows, q, 10, 50)

    def trades(self, q: Query):
        rows = by_market_and_event(by_user(self.d.trades, q.text("user")), q)
        side = q.choice("side", SIDES)
        if side:
            rows = [r for r in rows if r["side"] == side]
        q.flag("takerOnly")  # every sample trade counts as a taker trade
        kind = q.choice("filterType", ("CASH", "TOKENS"))
        amount = q.number("filterAmount")
        if (kind is None) != (amount is None):
            raise BadRequest("filterType", "filterType and filterAmount must be given together")
        if kind == "CASH":
            rows = [r for r in rows if r["size"] * r["price"] >= amount]
        elif kind == "TOKENS":
            rows = [r for r in rows if r["size"] >= amount]
        return page(rows, q, 100, 10_000)

    def activity(self, q: Query):
        rows = by_market_and_event(by_user(self.d.activity, q.required("user")), q)
        kinds = q.csv("type")
        if kinds is not None:
            for k in kinds:
                if k not in ACTIVITY_TYPES:
                    raise BadRequest("type", f"unknown activity type {k}")
            rows = [r for r in rows if r["type"] in kinds]
        side = q.choice("side", SIDES)
        if side:
            rows = [r for r in rows if r["side"] == side]
        start = q.integer("start", None, -2**63, 2**63 - 1)
        end = q.integer("end", None, -2**63, 2**63 - 1)
        if start is not None:
            rows = [r for r in rows if r["timestamp"] >= start]
        if end is not None:
            rows = [r for r in rows if r["timestamp"] <= end]
        rows = sort_rows(rows, q, {"TIMESTAMP": "timestamp", "TOKENS": "size", "CASH": "usdcSize"},
                         "TIMESTAMP")
        return page(rows, q, 100, 500)

    def traded(self, q: Query):
        user = q.required("user")
        markets = {r["conditionId"] for r in by_user(self.d.trades, user)}
        return {"user": user.lower(), "traded": len(markets)}

    def holders(self, q: Query):
        wanted = q.csv("market")
        if wanted is None:
            raise BadRequest("market", "market is required")
        limit = q.integer("limit", 20, 0, 500)
        min_balance = q.integer("minBalance", 1, 0, 2**32 - 1)
        out = []
        for m in MARKETS:
            if m.condition_id.lower() not in {w.lower() for w in wanted}:
                continue
            for token in self.d.holders(m):
                rows = [h for h in token["holders"] if h["amount"] >= min_balance][:limit]
                out.append({"token": token["token"], "holders": rows})
        return out

    def leaderboard(self, q: Query):
        category = q.choice("category", CATEGORIES, "OVERALL")
        scale = PERIOD_SCALE[q.choice("timePeriod", tuple(PERIOD_SCALE), "DAY")]
        order = q.choice("orderBy", ("PNL", "VOL"), "PNL")
        # Categories narrow the board to a stable share of the sample traders.
        shift = CATEGORIES.index(category)
        rows = []
        for i, r in enumerate(self.d.leaderboard):
            if category != "OVERALL" and (i + shift) % 3 == 0:
                continue
            rows.append(dict(r, vol=round(r["vol"] * scale, 4), pnl=round(r["pnl"] * scale, 4)))
        rows.sort(key=lambda r: -r["pnl" if order == "PNL" else "vol"])
        for i, r in enumerate(rows, 1):
            r["rank"] = str(i)
        user, name = q.text("user"), q.text("userName")
        if user is not None:
            rows = by_user(rows, user)
        if name is not None:
            rows = [r for r in rows if (r["userName"] or "").lower() == name.lower()]
        return page(rows, q, 25, 50)

    def builder_leaderboard(self, q: Query):
        scale = PERIOD_SCALE[q.choice("timePeriod", tuple(PERIOD_SCALE), "DAY")]
        rows = [dict(r, volume=round(r["volume"] * scale, 2)) for r in self.d.builder_leaderboard]
        return page(rows, q, 25, 50)

    def builder_volume(self, q: Query):
        period = q.choice("timePeriod", tuple(PERIOD_SCALE), "DAY")
        days = {"DAY": 1, "WEEK": 7, "MONTH": 30, "ALL": 10_000}[period]
        dts = sorted({r["dt"] for r in self.d.builder_volume})[-days:]
        return [r for r in self.d.builder_volume if r["dt"] in dts]

    def live_volume(self, q: Query):
        q.required("id")
        return self.d.live_volume(q.integer("id", None, 0, 2**64 - 1))

    def open_interest(self, q: Query):
        wanted = q.csv("market")
        rows = [self.d.open_interest(m) for m in MARKETS]
        if wanted is not None:
            keep = {w.lower() for w in wanted}
            rows = [r for r in rows if r["market"].lower() in keep]
        return rows


    # -- second generation ------------------------------------------------------

    def v2_trades(self, q: Query):
        rows = self.d.trades
        user = q.text("user")
        if user:
            rows = by_user(rows, user)
        side = q.text("side")
        if side:
            rows = [r for r in rows if r["side"] == side]
        return v2_page([v2_trade(r) for r in rows], q)

    def v2_activity(self, q: Query):
        rows = by_user(self.d.activity, q.required("user"))
        kinds = q.csv("type")
        if kinds is not None:
            rows = [r for r in rows if r["type"] in kinds]
        return v2_page([v2_activity(r) for r in rows], q)


def v2_cursor(offset: int) -> str:
    return base64.urlsafe_b64encode(f"offset:{offset}".encode()).decode().rstrip("=")


def v2_offset(cursor: str) -> int:
    try:
        text = base64.urlsafe_b64decode(cursor + "=" * (-len(cursor) % 4)).decode()
        kind, _, n = text.partition(":")
        if kind == "offset" and n.isdigit():
            return int(n)
    except (binascii.Error, UnicodeDecodeError):
        pass
    raise BadRequest("cursor", "cursor is not one this service gave out")


def v2_page(rows: list[dict], q: Query) -> dict:
    limit = q.integer("limit", 100, 1, 1000)
    cursor = q.text("cursor")
    offset = 0 if cursor is None else v2_offset(cursor)
    chunk = rows[offset:offset + limit]
    more = offset + limit < len(rows)
    return {"data": chunk, "pagination": {"limit": limit, "offset": offset, "has_more": more,
                                          "next_cursor": v2_cursor(offset + limit) if more else None}}


def _profile(r: dict) -> dict:
    return {"bio": r.get("bio") or "", "name": r.get("name") or "", "pseudonym": r.get("pseudonym") or "",
            "profile_image": r.get("profileImage") or "",
            "profile_image_optimized": r.get("profileImageOptimized") or ""}


def _market(r: dict) -> dict:
    return {"condition_id": r["conditionId"], "event_slug": r.get("eventSlug") or "", "icon": r.get("icon") or "",
            "slug": r.get("slug") or "", "title": r.get("title") or ""}


def v2_trade(r: dict) -> dict:
    return {**_profile(r), **_market(r), "outcome": r["outcome"], "outcome_index": r["outcomeIndex"],
            "price": float(r["price"]), "proxy_wallet": r["proxyWallet"], "side": r["side"],
            "size": float(r["size"]), "timestamp": r["timestamp"], "token_id": r["asset"],
            "transaction_hash": r.get("transactionHash") or ""}


def v2_activity(r: dict) -> dict:
    return {**_profile(r), **_market(r), "is_combo": False, "outcome": r.get("outcome") or "",
            "outcome_index": r.get("outcomeIndex") or 0, "price": float(r.get("price") or 0.0),
            "proxy_wallet": r["proxyWallet"], "side": r.get("side") or "", "size": float(r["size"]),
            "timestamp": r["timestamp"], "token_id": r.get("asset") or "",
            "transaction_hash": r.get("transactionHash") or "", "type": r["type"],
            "usdc_size": float(r["usdcSize"])}


def error_body(status_code: str, message: str, parameter: str | None = None) -> dict:
    body = {"error": message, "code": status_code, "retryable": False, "trace_id": uuid.uuid4().hex}
    if parameter is not None:
        body["parameter"] = parameter
    return body


def make_handler(service: DataService):
    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"  # keep-alive, as a pooled client expects
        server_version = "fake-data-service/1"
        quiet = True

        def log_message(self, fmt, *args):
            if not self.quiet:
                super().log_message(fmt, *args)

        def _send(self, status: int, body: object) -> None:
            payload = json.dumps(body, separators=(",", ":")).encode()
            self.send_response(status)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(payload)))
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(payload)

        def do_GET(self) -> None:
            parts = urlsplit(self.path)
            try:
                self._send(200, service.answer(parts.path, parts.query))
            except BadRequest as e:
                self._send(400, error_body("invalid_request", str(e), e.parameter))
            except NotFound:
                self._send(404, error_body("not_found", f"no route for {parts.path}"))
            except Exception as e:  # a bug here must still answer, not hang the client
                self._send(500, error_body("internal", f"internal error: {type(e).__name__}"))

        do_HEAD = do_GET

        def _not_allowed(self) -> None:
            length = int(self.headers.get("Content-Length") or 0)
            if length:
                self.rfile.read(length)
            self._send(405, error_body("method_not_allowed", f"{self.command} is not allowed"))

        do_POST = do_PUT = do_DELETE = do_PATCH = _not_allowed

    return Handler


class FakeDataService(FakeService):
    """The service on a background thread; used by tests and by main()."""

    thread_name = "fake-data-service"

    def __init__(self, port: int = 0, data: SampleData | None = None, verbose: bool = False) -> None:
        super().__init__(make_handler(DataService(data or SampleData())), port, verbose)

def main(argv: list[str] | None = None) -> int:
    return serve(lambda port, verbose: FakeDataService(port, verbose=verbose),
                 __doc__.splitlines()[0], argv, notes=(f"sample wallet: {sample_data.DEMO_WALLET}",))

if __name__ == "__main__":
    sys.exit(main())
