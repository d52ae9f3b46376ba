#!/usr/bin/env python3
"""quorvane quickstart: a wallet's positions, value, trades and activity, a
market's holders and the trader leaderboard, fetched from the data service
once with the blocking client (DataApiSync) and once with the asyncio client
(DataApi, several calls awaited together).

    python3 examples/quickstart.py                        # the public service
    python3 examples/quickstart.py --base-url http://127.0.0.1:8080/

Without --wallet the top trader of the leaderboard is shown; without --market
the market of that wallet's largest position.
"""

from __future__ import annotations

import argparse
import asyncio
import sys
from datetime import datetime, timezone
from typing import Any, Sequence

try:
    import quorvane
except ImportError as e:  # the package itself is missing
    print(f"quickstart: cannot import quorvane ({e}); install it with `pip install .`",
          file=sys.stderr)
    sys.exit(2)

ROWS = 5  # rows per table


# -- text tables -----------------------------------------------------------------

from text_table import Col, table  # noqa: E402  (re-exported for the other walk-throughs)


def short(address: str | None) -> str | None:
    if not address or len(address) <= 14:
        return address
    return f"{address[:6]}…{address[-4:]}"


def when(ts: int | None) -> str | None:
    if ts is None:
        return None
    return datetime.fromtimestamp(ts, timezone.utc).strftime("%Y-%m-%d %H:%M")


LEADERBOARD = [
    Col("rank", lambda r: r.rank), Col("trader", lambda r: r.user_name or short(r.proxy_wallet), width=18),
    Col("wallet", lambda r: short(r.proxy_wallet)), Col("pnl", lambda r: r.pnl, ",.2f"),
    Col("volume", lambda r: r.vol, ",.2f"),
]
POSITIONS = [
    Col("market", lambda p: p.title, width=44), Col("outcome", lambda p: p.outcome),
    Col("size", lambda p: p.size, ",.1f"), Col("avg", lambda p: p.avg_price, ".3f"),
    Col("price", lambda p: p.cur_price, ".3f"), Col("value", lambda p: p.current_value, ",.2f"),
    Col("pnl", lambda p: p.cash_pnl, "+,.2f"),
]
TRADES = [
    Col("time (UTC)", lambda t: when(t.timestamp)), Col("side", lambda t: t.side),
    Col("market", lambda t: t.title, width=40), Col("outcome", lambda t: t.outcome),
    Col("size", lambda t: t.size, ",.1f"), Col("price", lambda t: t.price, ".3f"),
]
ACTIVITY = [
    Col("time (UTC)", lambda a: when(a.timestamp)), Col("type", lambda a: a.activity_type),
    Col("side", lambda a: a.side or None), Col("market", lambda a: a.title, width=40),
    Col("size", lambda a: a.size, ",.1f"), Col("usdc", lambda a: a.usdc_size, ",.2f"),
]
HOLDERS = [
    Col("outcome #", lambda h: h["outcome_index"]), Col("holder", lambda h: h["name"] or h["pseudonym"],
                                                      width=18),
    Col("wallet", lambda h: short(h["proxy_wallet"])), Col("amount", lambda h: h["amount"], ",.1f"),
]


def holder_rows(tokens: Sequence[Any]) -> list[dict]:
    """Flatten the per-token holder lists, largest holders of each token first."""
    rows = []
    for token in tokens:
        rows.extend(token.holders[:ROWS])
    return rows


# -- the two ways of calling ---------------------------------------------------------

def pick_market(positions: Sequence[Any], trades: Sequence[Any], wanted: str | None) -> str | None:
    if wanted:
        return wanted
    if positions:
        return max(positions, key=lambda p: p.current_value).condition_id
    return trades[0].condition_id if trades else None


def report(wallet: str, board, positions, value, traded, trades, activity, market, holders) -> None:
    total = sum(v.value for v in value)
    print(table(f"Trader leaderboard (top {len(board)})", board, LEADERBOARD))
    print()
    print(f"Wallet {wallet}: portfolio value {total:,.2f} USDC, traded in {traded.traded} markets")
    print()
    print(table(f"Open positions ({len(positions)})", positions, POSITIONS))
    print()
    print(table("Recent trades", trades, TRADES))
    print()
    print(table("Recent activity", activity, ACTIVITY))
    print()
    if market is None:
        print("Holders: this wallet has no market to show")
    else:
        print(table(f"Top holders of market {short(market)}", holder_rows(holders), HOLDERS))
    print()


def run_blocking(args: argparse.Namespace, options: dict) -> None:
    api = quorvane.DataApiSync(**options)
    latency = api.health().ping()
    print(f"== DataApiSync (blocking) · service answered the ping in {latency * 1000:.1f} ms\n")
    board = api.leaderboard().get(time_period="all", order_by="pnl", limit=ROWS)
    wallet = args.wallet or (board[0].proxy_wallet if board else None)
    if wallet is None:
        print("The leaderboard is empty and no --wallet was given: nothing more to show.")
        return
    user = api.user(wallet)
    positions = user.list_positions(sort_by="current", sort_direction="desc", limit=ROWS)
    value = user.positions_value()
    traded = user.traded()
    trades = user.trades(limit=ROWS)
    activity = user.activity(limit=ROWS, sort_by="timestamp", sort_direction="desc")
    market = pick_market(positions, trades, args.market)
    holders = api.holders().list([market], limit=ROWS) if market else []
    report(wallet, board, positions, value, traded, trades, activity, market, holders)


async def run_async(args: argparse.Namespace, options: dict) -> None:
    api = quorvane.DataApi(**options)
    latency, board = await asyncio.gather(
        api.health().ping(),
        api.leaderboard().get(time_period="all", order_by="pnl", limit=ROWS),
    )
    print(f"== DataApi (asyncio) · service answered the ping in {latency * 1000:.1f} ms\n")
    wallet = args.wallet or (board[0].proxy_wallet if board else None)
    if wallet is None:
        print("The leaderboard is empty and no --wallet was given: nothing more to show.")
        return
    user = api.user(wallet)
    # The five wallet queries go out together; the client's own cap on
    # requests in flight and its rate limiter pace them.
    positions, value, traded, trades, activity = await asyncio.gather(
        user.list_positions(sort_by="current", sort_direction="desc", limit=ROWS),
        user.positions_value(),
        user.traded(),
        user.trades(limit=ROWS),
        user.activity(limit=ROWS, sort_by="timestamp", sort_direction="desc"),
    )
    market = pick_market(positions, trades, args.market)
    holders = await api.holders().list([market], limit=ROWS) if market else []
    report(wallet, board, positions, value, traded, trades, activity, market, holders)


def describe(e: BaseException) -> str:
    """One line: the exception class, its message and the service's details."""
    text = " ".join(str(e).split()) or "(no message)"
    details = []
    for name in ("status", "code", "parameter", "trace_id"):
        value = getattr(e, name, None)
        if value is not None:
            details.append(f"{name}={value}")
    suffix = f" [{', '.join(details)}]" if details else ""
    return f"{type(e).__name__}: {text}{suffix}"


def main(argv: list[str] | None = None) -> int:
    ap = argparse.ArgumentParser(description="quorvane quickstart: data service tables")
    ap.add_argument("--base-url", help="data service base URL (default: the public service)")
    ap.add_argument("--wallet", help="wallet address to show (default: the leaderboard's top trader)")
    ap.add_argument("--market", help="market condition id for the holders table")
    ap.add_argument("--timeout-ms", type=int, help="whole-request time-out in milliseconds")
    ap.add_argument("--only", choices=("sync", "async"), help="run only one of the two clients")
    args = ap.parse_args(argv)

    if not (hasattr(quorvane, "DataApi") and hasattr(quorvane, "DataApiSync")):
        print("quickstart: quorvane data bindings not available in this build "
              "(no DataApi / DataApiSync)", file=sys.stderr)
        return 2

    options = {}
    if args.base_url is not None:
        options["base_url"] = args.base_url
    if args.timeout_ms is not None:
        options["timeout_ms"] = args.timeout_ms

    errors = (quorvane.QuorvaneError, ValueError, TypeError)
    try:
        if args.only != "async":
            run_blocking(args, options)
        if args.only != "sync":
            asyncio.run(run_async(args, options))
    except errors as e:
        print(f"quickstart: {describe(e)}", file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        print("quickstart: interrupted", file=sys.stderr)
        return 130
    return 0


if __name__ == "__main__":
    sys.exit(main())
