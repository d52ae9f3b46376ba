#!/usr/bin/env python3
"""quorvane Gamma walk-through: open events, the markets of one event with
their outcomes and prices, one market fetched by its slug, and a public
search, from the market-metadata service, once with the blocking client
(GammaSync) and once with the asyncio client (Gamma, calls awaited together).

    python3 examples/gamma_quickstart.py                        # the public service
    python3 examples/gamma_quickstart.py --base-url http://127.0.0.1:8081/
"""

from __future__ import annotations

import argparse
import asyncio
import json
import sys
from typing import Any, Sequence

try:
    import quorvane
except ImportError as e:  # the package itself is missing
    print(f"gamma quickstart: cannot import quorvane ({e}); install it with `pip install .`", file=sys.stderr)
    sys.exit(2)

ROWS = 5  # rows per table


from text_table import Col, table  # noqa: E402


def listed(text: str | None) -> list:
    """Outcomes and prices come as a JSON array inside a string."""
    try:
        value = json.loads(text) if text else []
    except ValueError:
        return []
    return value if isinstance(value, list) else []


def outcome_rows(markets: Sequence[dict]) -> list[dict]:
    rows = []
    for m in markets:
        prices = listed(m.get("outcomePrices"))
        for i, outcome in enumerate(listed(m.get("outcomes"))):
            price = prices[i] if i < len(prices) else None
            rows.append({"question": m.get("question") if i == 0 else "", "outcome": outcome,
                         "price": float(price) if price is not None else None})
    return rows


EVENTS = [
    Col("event", lambda e: e.title, width=40), Col("24h volume", lambda e: e.volume_24hr, ",.2f"),
    Col("week volume", lambda e: e.volume_1wk, ",.2f"), Col("markets", lambda e: len(e.markets)),
    Col("slug", lambda e: e.slug, width=32),
]
OUTCOMES = [
    Col("market", lambda r: r["question"], width=48), Col("outcome", lambda r: r["outcome"]),
    Col("price", lambda r: r["price"], ".2f"),
]
MARKET = [
    Col("field", lambda r: r[0]), Col("value", lambda r: "-" if r[1] is None else str(r[1]), width=60),
]
SEARCH_EVENTS = [Col("event", lambda e: e["title"], width=40), Col("slug", lambda e: e["slug"], width=32)]
SEARCH_TAGS = [Col("tag", lambda t: t["label"]), Col("slug", lambda t: t["slug"])]
SEARCH_PROFILES = [Col("name", lambda p: p["name"]), Col("pseudonym", lambda p: p["pseudonym"])]


def market_fields(m) -> list[tuple[str, Any]]:
    return [("question", m.question), ("slug", m.slug), ("category", m.category),
            ("outcomes", ", ".join(map(str, listed(m.outcomes)))),
            ("prices", ", ".join(map(str, listed(m.outcome_prices)))), ("last trade", m.last_trade_price),
            ("best bid / ask", f"{m.best_bid} / {m.best_ask}"), ("volume", m.volume),
            ("liquidity", m.liquidity), ("closed", m.closed), ("tags", ", ".join(t["label"] for t in m.tags))]


def report(events, event, market, query, found) -> None:
    print(table("Open events, by week volume", events, EVENTS))
    print()
    if event is not None:
        print(table(f"Markets of \"{event.title}\"", outcome_rows(event.markets), OUTCOMES))
        print()
    if market is not None:
        print(table(f"Market by slug \"{market.slug}\"", market_fields(market), MARKET))
        print()
    print(table(f"Search \"{query}\": events", found.events[:ROWS], SEARCH_EVENTS))
    print(table("  tags", found.tags[:ROWS], SEARCH_TAGS))
    print(table("  profiles", [p for p in found.profiles if p][:ROWS], SEARCH_PROFILES))
    print()


def first_market_slug(event) -> str | None:
    return event.markets[0].get("slug") if event is not None and event.markets else None


def run_blocking(args: argparse.Namespace, options: dict) -> None:
    g = quorvane.GammaSync(**options)
    latency = g.health().ping()
    print(f"== GammaSync (blocking) · service answered the ping in {latency * 1000:.1f} ms\n")
    events = g.events().list(closed=False, order="volume", ascending=False, limit=ROWS)
    event = g.events().get_by_slug(events[0].slug) if events else None
    slug = first_market_slug(event)
    market = g.markets().get_by_slug(slug) if slug else None
    query = args.query
    report(events, event, market, query, g.search().public_search(query, limit_per_type=ROWS))


async def run_async(args: argparse.Namespace, options: dict) -> None:
    g = quorvane.Gamma(**options)
    latency, events = await asyncio.gather(
        g.health().ping(), g.events().list(closed=False, order="volume", ascending=False, limit=ROWS))
    print(f"== Gamma (asyncio) · service answered the ping in {latency * 1000:.1f} ms\n")
    event = await g.events().get_by_slug(events[0].slug) if events else None
    slug = first_market_slug(event)
    query = args.query
    # The market and the search go out together; the client's cap on requests
    # in flight and its rate limiter pace them.
    market, found = await asyncio.gather(
        g.markets().get_by_slug(slug) if slug else asyncio.sleep(0, None),
        g.search().public_search(query, limit_per_type=ROWS))
    report(events, event, market, query, found)


def main(argv: list[str] | None = None) -> int:
    ap = argparse.ArgumentParser(description="quorvane Gamma walk-through: market-metadata tables")
    ap.add_argument("--base-url", help="Gamma service base URL (default: the public service)")
    ap.add_argument("--query", default="harbour", help="text of the public search (default: harbour)")
    ap.add_argument("--timeout-ms", type=int, help="whole-request time-out in milliseconds")
    ap.add_argument("--only", choices=("sync", "async"), help="run only one of the two clients")
    args = ap.parse_args(argv)

    if not (hasattr(quorvane, "Gamma") and hasattr(quorvane, "GammaSync")):
        print("gamma quickstart: quorvane Gamma bindings not available in this build", file=sys.stderr)
        return 2

    options = {}
    if args.base_url is not None:
        options["base_url"] = args.base_url
    if args.timeout_ms is not None:
        options["timeout_ms"] = args.timeout_ms

    try:
        if args.only != "async":
            run_blocking(args, options)
        if args.only != "sync":
            asyncio.run(run_async(args, options))
    except (quorvane.QuorvaneError, ValueError, TypeError) as e:
        print(f"gamma quickstart: {type(e).__name__}: {' '.join(str(e).split())}", file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        print("gamma quickstart: interrupted", file=sys.stderr)
        return 130
    return 0


if __name__ == "__main__":
    sys.exit(main())
