#!/usr/bin/env python3
"""A small fake of the exchange's order-book service (market data and health), for the demo.

Standard library only. It binds 127.0.0.1, serves made-up order books for the
markets of sample_data.py (the same markets and outcome tokens the data demo
talks about) and prints its base URL as the first line on stdout:

    python3 examples/fake_clob_service.py --port 0
    http://127.0.0.1:40125

Answers follow the client's decoding rules: level prices and sizes, prices,
midpoints and spreads as decimal strings, history times as integers, the
server time as a bare integer.
"""

from __future__ import annotations

import json
import random
import sys
from decimal import ROUND_HALF_UP, Decimal
from http.server import BaseHTTPRequestHandler
from pathlib import Path
from urllib.parse import parse_qs, unquote, urlsplit

sys.path.insert(0, str(Path(__file__).resolve().parent))

import sample_data  # noqa: E402
from fake_service import FakeService, serve  # noqa: E402

TICK = Decimal("0.01")
LEVELS = 6
HISTORY_POINTS = 48  # hourly, up to NOW
PAGE_END = "LTE="  # the cursor of the last page


class ApiError(Exception):
    def __init__(self, status: int, message: str) -> None:
        super().__init__(message)
        self.status = status


def text(d: Decimal, places: str = "0.01") -> str:
    return str(d.quantize(Decimal(places), rounding=ROUND_HALF_UP))


class Book:
    """One outcome token's book: bids below, asks above its price."""

    def __init__(self, rng: random.Random, market: sample_data.Market, outcome: int) -> None:
        self.market = market
        self.token_id = market.asset(outcome)
        mid = Decimal(str(market.price(outcome))).quantize(TICK)
        mid = min(max(mid, Decimal("0.03")), Decimal("0.97"))
        self.bids = [(mid - TICK * (i + 1), Decimal(rng.randrange(50, 2500)) + Decimal(rng.randrange(0, 4)) / 4)
                     for i in range(LEVELS) if mid - TICK * (i + 1) > 0]
        self.asks = [(mid + TICK * (i + 1), Decimal(rng.randrange(50, 2500)) + Decimal(rng.randrange(0, 4)) / 4)
                     for i in range(LEVELS) if mid + TICK * (i + 1) < 1]
        self.last_trade = (mid, "BUY" if rng.random() < 0.5 else "SELL")
        self.history = []
        p = float(mid)
        for i in range(HISTORY_POINTS):
            p = min(0.99, max(0.01, p + rng.uniform(-0.015, 0.015)))
            self.history.append({"t": sample_data.NOW - (HISTORY_POINTS - 1 - i) * 3600, "p": round(p, 4)})

    def best_bid(self) -> Decimal:
        return self.bids[0][0]

    def best_ask(self) -> Decimal:
        return self.asks[0][0]

    def to_json(self) -> dict:
        return {
            "market": self.market.condition_id,
            "asset_id": self.token_id,
            # The service lists bids from the lowest price up and asks from the highest down.
            "bids": [{"price": text(p), "size": text(s)} for p, s in reversed(self.bids)],
            "asks": [{"price": text(p), "size": text(s)} for p, s in reversed(self.asks)],
            "timestamp": str(sample_data.NOW * 1000),
            "hash": sample_data._hex("book:" + self.token_id, 20)[2:],
            "min_order_size": "5",
            "tick_size": "0.01",
            "neg_risk": False,
            "last_trade_price": text(self.last_trade[0]),
        }

    def market_price(self, side: str, amount: Decimal) -> Decimal:
        """The worst price a market order of `amount` reaches: USDC to spend
        for a buy, shares to sell for a sell."""
        levels = self.asks if side == "BUY" else self.bids
        left = amount
        for price, size in levels:
            take = size * price if side == "BUY" else size
            if left <= take:
                return price
            left -= take
        raise ApiError(400, "no match")


class ClobData:
    def __init__(self, seed: int = sample_data.SEED) -> None:
        rng = random.Random(seed + 7)
        self.markets = sample_data.MARKETS
        self.books: dict[str, Book] = {}
        for m in self.markets:
            for i in range(2):
                b = Book(rng, m, i)
                self.books[b.token_id] = b

    def market(self, m: sample_data.Market, simplified: bool = False) -> dict:
        tokens = [{"token_id": m.asset(i), "outcome": m.outcomes[i], "price": m.price(i), "winner": False}
                  for i in range(2)]
        rewards = {"rates": None, "min_size": 50, "max_spread": 3.5}
        if simplified:
            return {"condition_id": m.condition_id, "rewards": rewards, "tokens": tokens, "active": True,
                    "closed": False, "archived": False, "accepting_orders": True}
        return {
            "condition_id": m.condition_id,
            "question_id": sample_data._hex("question:" + m.slug, 32),
            "tokens": tokens,
            "rewards": rewards,
            "minimum_order_size": 5,
            "minimum_tick_size": 0.01,
            "description": f"Resolves Yes if the answer to \"{m.title}\" is yes by {m.end_date[:10]}.",
            "category": "Sample",
            "end_date_iso": m.end_date,
            "question": m.title,
            "active": True,
            "closed": False,
            "archived": False,
            "accepting_orders": True,
            "neg_risk": False,
            "neg_risk_market_id": "",
            "enable_order_book": True,
        }

    def page(self, markets, simplified: bool = False) -> dict:
        data = [self.market(m, simplified) for m in markets]
        return {"limit": 500, "count": len(data), "next_cursor": PAGE_END, "data": data}

    def book(self, q: dict) -> Book:
        token = one(q, "token_id")
        if token not in self.books:
            raise ApiError(404, "No orderbook exists for the requested token id")
        return self.books[token]

    def get(self, method: str, path: str, q: dict, body: bytes):
        if method == "POST" and path == "/calculate-price":
            return self.calculate_price(body)
        if method != "GET":
            raise ApiError(405, "method not allowed")
        if path == "/":
            return "OK"
        if path == "/time":
            return sample_data.NOW
        if path == "/markets":
            ids = q.get("clob_token_ids", [])
            markets = [m for m in self.markets if not ids or m.asset(0) in ids or m.asset(1) in ids]
            return self.page(markets)
        if path.startswith("/markets/"):
            cid = unquote(path[len("/markets/"):])
            for m in self.markets:
                if m.condition_id == cid:
                    return self.market(m)
            raise ApiError(404, "market not found")
        if path in ("/simplified-markets", "/sampling-simplified-markets"):
            return self.page(self.markets, simplified=True)
        if path == "/sampling-markets":
            return self.page(self.markets)
        if path == "/book":
            return self.book(q).to_json()
        if path == "/price":
            b, side = self.book(q), one(q, "side")
            if side not in ("BUY", "SELL"):
                raise ApiError(400, "Invalid side")
            return {"price": text(b.best_ask() if side == "BUY" else b.best_bid())}
        if path == "/midpoint":
            b = self.book(q)
            return {"mid": text((b.best_bid() + b.best_ask()) / 2, "0.001")}
        if path == "/spread":
            b = self.book(q)
            return {"token_id": b.token_id, "spread": text(b.best_ask() - b.best_bid()),
                    "bid": text(b.best_bid()), "ask": text(b.best_ask())}
        if path == "/tick-size":
            self.book(q)
            return {"minimum_tick_size": 0.01}
        if path == "/neg-risk":
            self.book(q)
            return {"neg_risk": False}
        if path == "/fee-rate":
            self.book(q)
            return {"base_fee": 0}
        if path == "/last-trade-price":
            b = self.book(q)
            return {"token_id": b.token_id, "price": text(b.last_trade[0]), "side": b.last_trade[1],
                    "timestamp": str(sample_data.NOW)}
        if path == "/prices-history":
            token = one(q, "market")
            if token not in self.books:
                raise ApiError(404, "market not found")
            return {"history": self.books[token].history}
        raise ApiError(404, "not found")

    def calculate_price(self, body: bytes) -> dict:
        try:
            req = json.loads(body)
            token, side, amount = req["token_id"], req["side"], Decimal(req["amount"])
        except (ValueError, KeyError, TypeError, ArithmeticError):
            raise ApiError(400, "Invalid payload") from None
        if side not in ("BUY", "SELL") or amount <= 0:
            raise ApiError(400, "Invalid payload")
        return {"price": text(self.book({"token_id": [token]}).market_price(side, amount))}


def one(q: dict, key: str) -> str:
    values = q.get(key)
    if not values:
        raise ApiError(400, f"missing {key}")
    return values[0]


def make_handler(data: ClobData):
    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"
        quiet = True

        def log_message(self, fmt, *args):
            if not self.quiet:
                sys.stderr.write("fake-clob: " + fmt % args + "\n")

        def _serve(self):
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length) if length else b""
            parts = urlsplit(self.path)
            q = parse_qs(parts.query, keep_blank_values=True)
            try:
                status, answer = 200, data.get(self.command, parts.path, q, body)
            except ApiError as e:
                status, answer = e.status, {"error": str(e)}
            payload = (answer if isinstance(answer, str) else json.dumps(answer)).encode()
            self.send_response(status)
            self.send_header("Content-Type", "text/plain" if isinstance(answer, str) else "application/json")
            self.send_header("Content-Length", str(len(payload)))
            self.end_headers()
            self.wfile.write(payload)

        do_GET = do_POST = _serve

    return Handler



class FakeClobService(FakeService):
    """The service on a background thread; used by tests and by main()."""

    thread_name = "fake-clob-service"
    trailing_slash = False

    def __init__(self, port: int = 0, verbose: bool = False) -> None:
        self.data = ClobData()
        super().__init__(make_handler(self.data), port, verbose)

def main(argv: list[str] | None = None) -> int:
    return serve(lambda port, verbose: FakeClobService(port, verbose=verbose),
                 __doc__.splitlines()[0], argv)

if __name__ == "__main__":
    sys.exit(main())
