#!/usr/bin/env python3
"""quorvane v2 walk-through: page by page through a paged feed of the data
service's second generation, once with `async for` on DataV2 (the trade feed)
and once with `for` on DataV2Sync (a wallet's activity). Each page shows its
rows and the cursor that leads to the next one.

    python3 examples/v2_walkthrough.py                        # the public service
    python3 examples/v2_walkthrough.py --base-url http://127.0.0.1:8080/

Without --wallet the wallet of the newest trade is used.
"""

from __future__ import annotations

import argparse
import asyncio
import sys
from typing import Any, Iterable

from quickstart import Col, describe, short, table, when

import quorvane

TRADES = [
    Col("time (UTC)", lambda t: when(t.timestamp)), Col("side", lambda t: t.side),
    Col("wallet", lambda t: short(t.proxy_wallet)), Col("market", lambda t: t.title, width=40),
    Col("size", lambda t: t.size, ",.1f"), Col("price", lambda t: t.price, ".3f"),
]
ACTIVITY = [
    Col("time (UTC)", lambda a: when(a.timestamp)), Col("type", lambda a: a.activity_type),
    Col("side", lambda a: a.side or None), Col("market", lambda a: a.title, width=40),
    Col("size", lambda a: a.size, ",.1f"), Col("usdc", lambda a: a.usdc_size, ",.2f"),
]


def show(number: int, page: Any, cols: Iterable[Col]) -> None:
    cursor = page.pagination.next_cursor
    title = f"page {number}: {len(page)} rows, next_cursor {cursor!r}" + ("" if cursor else " (the last page)")
    print(table(title, page.data, list(cols)))
    print()


async def walk_trades(options: dict, limit: int, max_pages: int) -> str | None:
    """The trade feed with `async for`; returns the newest trade's wallet."""
    v2 = quorvane.DataApi(**options).v2()
    print(f"DataV2.iter_trades(limit={limit}) with async for")
    print()
    wallet, number = None, 0
    async for page in v2.iter_trades(limit=limit):
        number += 1
        if wallet is None and page.data:
            wallet = page.data[0].proxy_wallet
        show(number, page, TRADES)
        if number == max_pages:
            print(f"(stopped after {max_pages} pages; iterating on would continue from this cursor)")
            print()
            break
    return wallet


def walk_activity(options: dict, wallet: str, limit: int, max_pages: int) -> None:
    """A wallet's activity with `for` on the blocking twin."""
    v2 = quorvane.DataApiSync(**options).v2()
    print(f"DataV2Sync.iter_activity({short(wallet)!r}, limit={limit}) with for")
    print()
    for number, page in enumerate(v2.iter_activity(wallet, limit=limit), 1):
        show(number, page, ACTIVITY)
        if number == max_pages:
            print(f"(stopped after {max_pages} pages)")
            print()
            break


def main(argv: list[str] | None = None) -> int:
    ap = argparse.ArgumentParser(description="quorvane v2 walk-through: paged feeds")
    ap.add_argument("--base-url", help="data service base URL (default: the public service)")
    ap.add_argument("--wallet", help="wallet whose activity is walked (default: the newest trade's)")
    ap.add_argument("--limit", type=int, default=5, help="rows per page (default 5)")
    ap.add_argument("--pages", type=int, default=3, help="pages per walk at most (0: every page)")
    args = ap.parse_args(argv)

    options = {} if args.base_url is None else {"base_url": args.base_url}
    try:
        wallet = asyncio.run(walk_trades(options, args.limit, args.pages))
        wallet = args.wallet or wallet
        if wallet is None:
            print("the trade feed is empty: no wallet to walk")
            return 0
        walk_activity(options, wallet, args.limit, args.pages)
    except (quorvane.QuorvaneError, ValueError, TypeError, OverflowError) as e:
        print(f"v2_walkthrough: {describe(e)}", file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        print("v2_walkthrough: interrupted", file=sys.stderr)
        return 130
    return 0


if __name__ == "__main__":
    sys.exit(main())
