#!/usr/bin/env python3
"""A small fake of the exchange's market-metadata ("Gamma") service, for the demo.

Standard library only. It binds 127.0.0.1, serves the made-up sample data of
gamma_sample_data.py and prints its base URL as the first line on stdout, so a
script can start it on an ephemeral port and read where it listens:

    python3 examples/fake_gamma_service.py --port 0
    http://127.0.0.1:40124/

Paths, query keys and record keys follow the real service; filtering covers
what the walk-through needs (limit, offset, closed, active, order/ascending,
id, slug, tag_slug, q).
"""

from __future__ import annotations

import json
import sys
from http.server import BaseHTTPRequestHandler
from pathlib import Path
from urllib.parse import parse_qs, unquote, urlsplit

sys.path.insert(0, str(Path(__file__).resolve().parent))

import gamma_sample_data as sample  # noqa: E402
from fake_service import FakeService, serve  # noqa: E402


class BadRequest(Exception):
    pass


class NotFound(Exception):
    pass


class Query:
    def __init__(self, raw: str) -> None:
        self._q = parse_qs(raw, keep_blank_values=True)

    def text(self, key: str) -> str | None:
        values = self._q.get(key)
        return values[-1] if values else None

    def texts(self, key: str) -> list[str]:
        """Lists travel as the key repeated."""
        return self._q.get(key, [])

    def integer(self, key: str, default: int | None = None) -> int | None:
        value = self.text(key)
        if value is None:
            return default
        try:
            n = int(value)
        except ValueError:
            raise BadRequest(f"{key} must be an integer") from None
        if n < 0:
            raise BadRequest(f"{key} must not be negative")
        return n

    def flag(self, key: str) -> bool | None:
        value = self.text(key)
        if value is None:
            return None
        if value not in ("true", "false"):
            raise BadRequest(f"{key} must be true or false")
        return value == "true"


def page(items: list, q: Query, sort_keys: dict) -> list:
    order = q.text("order")
    if order:
        if order not in sort_keys:
            raise BadRequest(f"cannot order by {order}")
        items = sorted(items, key=sort_keys[order], reverse=q.flag("ascending") is False)
    offset = q.integer("offset", 0)
    limit = q.integer("limit", 20)
    return items[offset:offset + limit]


def flags_match(item: dict, q: Query, keys=("closed", "active", "archived")) -> bool:
    for key in keys:
        for wanted in (q.texts(key)):
            if wanted not in ("true", "false"):
                raise BadRequest(f"{key} must be true or false")
            if bool(item.get(key)) != (wanted == "true"):
                return False
    return True


class GammaService:
    """Answers by path and query; the answers are plain JSON values."""

    def __init__(self) -> None:
        self.events = sample.events()
        self.markets = [m for e in self.events for m in e["markets"]]

    def answer(self, path: str, raw_query: str):
        q = Query(raw_query)
        parts = [unquote(p) for p in path.strip("/").split("/")]
        if path == "/status":
            return "OK"
        if parts == ["events"]:
            return self.list_events(q)
        if parts[0] == "events" and len(parts) == 2:
            return self.one(self.events, "id", parts[1])
        if parts[:2] == ["events", "slug"] and len(parts) == 3:
            return self.one(self.events, "slug", parts[2])
        if parts == ["markets"]:
            return self.list_markets(q)
        if parts[0] == "markets" and len(parts) == 2:
            return self.one(self.markets, "id", parts[1])
        if parts[:2] == ["markets", "slug"] and len(parts) == 3:
            return self.one(self.markets, "slug", parts[2])
        if parts == ["tags"]:
            return page([sample.tag(t["slug"]) for t in sample.TAGS], q, {"label": lambda t: t["label"]})
        if parts == ["public-search"]:
            return self.search(q)
        raise NotFound(path)

    @staticmethod
    def one(items: list, key: str, value: str):
        for item in items:
            if item[key] == value:
                return item
        raise NotFound(value)

    def list_events(self, q: Query):
        items = [e for e in self.events if flags_match(e, q)
                 and (not q.texts("slug") or e["slug"] in q.texts("slug"))
                 and (not q.texts("id") or e["id"] in q.texts("id"))
                 and (q.text("tag_slug") is None or any(t["slug"] == q.text("tag_slug") for t in e["tags"]))]
        return page(items, q, {"volume": lambda e: e["volume1wk"], "volume24hr": lambda e: e["volume24hr"],
                               "liquidity": lambda e: e["liquidity"], "startDate": lambda e: e["startDate"]})

    def list_markets(self, q: Query):
        items = [m for m in self.markets if flags_match(m, q)
                 and (not q.texts("slug") or m["slug"] in q.texts("slug"))
                 and (not q.texts("id") or m["id"] in q.texts("id"))]
        return page(items, q, {"volume": lambda m: m["volumeNum"], "liquidity": lambda m: m["liquidityNum"]})

    def search(self, q: Query):
        text = (q.text("q") or "").lower()
        if not text:
            return {"events": [], "tags": [], "profiles": []}
        limit = q.integer("limit_per_type", 5)
        events = [e for e in self.events if text in e["title"].lower() or text in e["slug"]]
        tags = [sample.tag(t["slug"]) for t in sample.TAGS if text in t["label"].lower()
                or any(text in e["title"].lower() for e in self.events if e["tags"][0]["slug"] == t["slug"])]
        profiles = [p for p in sample.PROFILES if text in p["name"] or text in (p["bio"] or "").lower()]
        return {"events": events[:limit], "tags": tags[:limit], "profiles": profiles[:limit]}


def make_handler(service: GammaService):
    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"
        quiet = True

        def log_message(self, fmt, *args):
            if not self.quiet:
                super().log_message(fmt, *args)

        def _send(self, status: int, value) -> None:
            payload = value.encode() if isinstance(value, str) else json.dumps(value).encode()
            self.send_response(status)
            self.send_header("Content-Type", "text/plain" if isinstance(value, str) else "application/json")
            self.send_header("Content-Length", str(len(payload)))
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(payload)

        def do_GET(self) -> None:
            parts = urlsplit(self.path)
            try:
                self._send(200, service.answer(parts.path, parts.query))
            except BadRequest as e:
                self._send(400, {"error": str(e)})
            except NotFound:
                self._send(404, {"error": "not found"})
            except Exception as e:  # a bug here must still answer, not hang the client
                self._send(500, {"error": f"internal error: {type(e).__name__}"})

        do_HEAD = do_GET

        def _not_allowed(self) -> None:
            length = int(self.headers.get("Content-Length") or 0)
            if length:
                self.rfile.read(length)
            self._send(405, {"error": f"{self.command} is not allowed"})

        do_POST = do_PUT = do_DELETE = do_PATCH = _not_allowed

    return Handler



class FakeGammaService(FakeService):
    """The service on a background thread; used by tests and by main()."""

    thread_name = "fake-gamma-service"

    def __init__(self, port: int = 0, verbose: bool = False) -> None:
        super().__init__(make_handler(GammaService()), port, verbose)

def main(argv: list[str] | None = None) -> int:
    return serve(lambda port, verbose: FakeGammaService(port, verbose=verbose),
                 __doc__.splitlines()[0], argv)

if __name__ == "__main__":
    sys.exit(main())
