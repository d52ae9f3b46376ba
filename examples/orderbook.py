#!/usr/bin/env python3
"""quorvane order-book walk-through: the first market page, one market's
outcome tokens, the top of its book, prices, midpoint, spread, tick size and
last trade, a price-history summary, a market order priced, and the service's
clock and ping; once with the blocking client (ClobClientSync) and once with
the asyncio client (ClobClient, calls awaited together).

    python3 examples/orderbook.py          # the public order-book service

The order-book client takes no configuration. To run against a local fake
service, the demo passes its URL and the directory of the test-only extension,
which builds the same classes on another base URL:

    python3 examples/orderbook.py --clob-base-url http://127.0.0.1:8082 --testkit-dir build/testkit
"""

from __future__ import annotations

import argparse
import asyncio
import datetime as dt
import importlib
import sys
from typing import Any, Callable, Iterable, Sequence

try:
    import quorvane
except ImportError as e:  # the package itself is missing
    print(f"orderbook: cannot import quorvane ({e}); install it with `pip install .`", file=sys.stderr)
    sys.exit(2)

ROWS = 5  # rows per table
ORDER_USDC = "250"  # the market order priced by calculate_price


class Col:
    """One column: a header, how to read the cell from a row, and how to show it."""

    def __init__(self, header: str, get: Callable[[Any], Any], width: int = 0, right: bool = False) -> None:
        self.header, self.get, self.width, self.right = header, get, width, right

    def cell(self, row: Any) -> str:
        value = self.get(row)
        text = "-" if value is None else str(value)
        if self.width and len(text) > self.width:
            text = text[: self.width - 1] + "…"
        return text


def table(title: str, rows: Sequence[Any], cols: Sequence[Col]) -> str:
    """Render rows as an aligned text table."""
    lines = [title]
    if not rows:
        lines.append("  (none)")
        return "\n".join(lines)
    cells = [[c.cell(r) for c in cols] for r in rows]
    widths = [max(len(c.header), *(len(row[i]) for row in cells)) for i, c in enumerate(cols)]

    def line(values: Iterable[str]) -> str:
        parts = [v.rjust(w) if c.right else v.ljust(w) for v, w, c in zip(values, widths, cols)]
        return "  " + "  ".join(parts).rstrip()

    lines.append(line(c.header for c in cols))
    lines.append(line("-" * w for w in widths))
    lines.extend(line(row) for row in cells)
    return "\n".join(lines)


def short(text: str | None, keep: int = 10) -> str | None:
    if text is None or len(text) <= 2 * keep:
        return text
    return f"{text[:keep]}…{text[-4:]}"


def clock(seconds: int) -> str:
    return dt.datetime.fromtimestamp(seconds, dt.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")


def show_page(page) -> None:
    print(table(f"Markets (first page: {len(page.data)} markets, next cursor {page.next_cursor!r})",
                page.data[:ROWS],
                [Col("question", lambda m: m.get("question"), 52), Col("condition id", lambda m: short(m["condition_id"])),
                 Col("active", lambda m: m["active"]), Col("tick", lambda m: m.get("minimum_tick_size"), right=True)]))


def show_market(market) -> None:
    print(f"\n{market.question}")
    print(f"  condition {short(market.condition_id)}, ends {market.end_date_iso}, "
          f"min order {market.minimum_order_size}, tick {market.minimum_tick_size}")
    print(table("Outcome tokens", market.tokens,
                [Col("outcome", lambda t: t["outcome"]), Col("token id", lambda t: short(t["token_id"])),
                 Col("price", lambda t: t["price"], right=True)]))


def show_book(book) -> None:
    # Best prices first: the highest bids and the lowest asks.
    bids = sorted(book.bids, key=lambda lv: float(lv["price"]), reverse=True)[:ROWS]
    asks = sorted(book.asks, key=lambda lv: float(lv["price"]))[:ROWS]
    rows = [(bids[i] if i < len(bids) else None, asks[i] if i < len(asks) else None)
            for i in range(max(len(bids), len(asks)))]
    print(table(f"\nTop of the book (tick {book.tick_size}, last trade {book.last_trade_price})", rows,
                [Col("bid size", lambda r: r[0] and r[0]["size"], right=True),
                 Col("bid", lambda r: r[0] and r[0]["price"], right=True),
                 Col("ask", lambda r: r[1] and r[1]["price"], right=True),
                 Col("ask size", lambda r: r[1] and r[1]["size"], right=True)]))


def show_quotes(buy, sell, mid, spread, tick, last) -> None:
    print("\nQuotes (exact decimal texts as sent)")
    print(f"  buy {buy.price}   sell {sell.price}   midpoint {mid.mid}   spread {spread.spread}"
          f" (bid {spread.bid}, ask {spread.ask})")
    print(f"  tick size {tick.minimum_tick_size}   last trade {last.last_trade_price or last.to_dict()['price']}"
          f" ({last.to_dict()['side']})")


def show_history(history) -> None:
    points = history.history
    if not points:
        print("\nPrice history: no points")
        return
    prices = [p["p"] for p in points]
    print(f"\nPrice history: {len(points)} points from {clock(points[0]['t'])} to {clock(points[-1]['t'])}")
    print(f"  first {prices[0]:.3f}  last {prices[-1]:.3f}  low {min(prices):.3f}  high {max(prices):.3f}")


def show_health(priced, server_time, ping) -> None:
    print(f"\nA market buy of {ORDER_USDC} USDC fills up to {priced.price}")
    print(f"Server time {server_time.time} ({clock(server_time.time)}), ping {ping * 1000:.1f} ms")


def run_blocking(client) -> None:
    print("== Blocking client (ClobClientSync) ==")
    markets, health = client.markets(), client.health()
    page = markets.list()
    show_page(page)
    if not page.data:
        return
    market = markets.get(page.data[0]["condition_id"])
    show_market(market)
    token = market.tokens[0]["token_id"]
    show_book(markets.order_book(token))
    show_quotes(markets.price(token, "buy"), markets.price(token, "sell"), markets.midpoint(token),
                markets.spread(token), markets.tick_size(token), markets.last_trade_price(token))
    show_history(markets.prices_history(token))
    show_health(markets.calculate_price(token, "buy", ORDER_USDC), health.server_time(), health.ping())


async def run_async(client) -> None:
    print("\n== Asyncio client (ClobClient) ==")
    markets, health = client.markets(), client.health()
    page = await markets.list()
    show_page(page)
    if not page.data:
        return
    market = await markets.get(page.data[0]["condition_id"])
    show_market(market)
    token = market.tokens[0]["token_id"]
    book, buy, sell, mid, spread, tick, last, history = await asyncio.gather(
        markets.order_book(token), markets.price(token, "buy"), markets.price(token, "sell"),
        markets.midpoint(token), markets.spread(token), markets.tick_size(token),
        markets.last_trade_price(token), markets.prices_history(token))
    show_book(book)
    show_quotes(buy, sell, mid, spread, tick, last)
    show_history(history)
    show_health(*await asyncio.gather(markets.calculate_price(token, "buy", ORDER_USDC), health.server_time(),
                                      health.ping()))


def clients(args: argparse.Namespace):
    """The blocking and the asyncio root: the public service, or the local
    one through the test-only extension."""
    if args.clob_base_url is None:
        return quorvane.ClobClientSync(), quorvane.ClobClient
    if args.testkit_dir is None:
        raise SystemExit("orderbook: --clob-base-url needs --testkit-dir (the order-book client takes no URL)")
    sys.path.insert(0, args.testkit_dir)
    kit = importlib.import_module("_quorvane_testkit")
    return kit.clob_client_sync(args.clob_base_url), lambda: kit.clob_client(args.clob_base_url)


def main(argv: list[str] | None = None) -> int:
    ap = argparse.ArgumentParser(description="quorvane order-book walk-through")
    ap.add_argument("--clob-base-url", help="a local order-book service (needs --testkit-dir)")
    ap.add_argument("--testkit-dir", help="directory of the built test-only extension _quorvane_testkit")
    ap.add_argument("--only", choices=("sync", "async"), help="run only one of the two clients")
    args = ap.parse_args(argv)

    if not (hasattr(quorvane, "ClobClient") and hasattr(quorvane, "ClobClientSync")):
        print("orderbook: quorvane order-book bindings not available in this build", file=sys.stderr)
        return 2
    try:
        blocking, make_async = clients(args)
        if args.only != "async":
            run_blocking(blocking)
        if args.only != "sync":

            async def go():
                await run_async(make_async())

            asyncio.run(go())
    except (quorvane.QuorvaneError, ValueError, TypeError) as e:
        print(f"orderbook: {type(e).__name__}: {' '.join(str(e).split())}", file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        print("orderbook: interrupted", file=sys.stderr)
        return 130
    return 0


if __name__ == "__main__":
    sys.exit(main())
