#!/usr/bin/env python3
"""The page-walk benchmark: walking a whole second-generation trade feed with
quorvane's page iterators against a hand-written cursor loop, all talking to
one fast local server (a separate process on 127.0.0.1) that answers
pre-built pages.

The feed is --pages pages of --rows trades (19 keys each), chained by
next_cursor and ending with a null cursor. Each client walks it whole and reads
every attribute of every row:
  * DataV2Sync.iter_trades(limit=rows) with `for`;
  * DataV2.iter_trades(limit=rows) with `async for`;
  * httpx (sync) with a cursor loop and json;
  * aiohttp with the same loop and orjson.
Reported per full walk: the wall time (median of --walks walks) and the CPU
seconds (user + sys of this process, all threads; median).

quorvane keeps its client-side rate limits on: "/v2/trades" admits one request
every ~56 ms. Every client is held to the same minimum spacing (--pace)
between page requests, so wall times compare like with like; CPU per walk is
the headline.

Usage:  scripts/bench-python            (installs the compared clients, then runs)
        python3 bench/python/bench_walk.py [--pages N] [--rows N] [--walks N] [--pace S]
"""

from __future__ import annotations

import argparse
import asyncio
import json
import os
import statistics
import sys
import time
from pathlib import Path
from typing import Any, Callable

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "examples"))

import sample_data  # noqa: E402
from fake_data_service import v2_trade  # noqa: E402
from answer_server import ServerProcess, json_answer, serve as serve_answers  # noqa: E402

ATTRS = ["bio", "condition_id", "event_slug", "icon", "name", "outcome", "outcome_index", "price",
         "profile_image", "profile_image_optimized", "proxy_wallet", "pseudonym", "side", "size",
         "slug", "timestamp", "title", "token_id", "transaction_hash"]
ROW_ORDER = ["quorvane DataV2Sync.iter_trades (for)", "quorvane DataV2.iter_trades (async for)",
             "httpx + json, cursor loop (sync)", "aiohttp + orjson, cursor loop (asyncio)"]


# ---------------------------------------------------------------------------
# The server: pre-built pages, keep-alive, chosen by the cursor in the query.
# ---------------------------------------------------------------------------

def build_pages(pages: int, rows: int) -> dict[str, bytes]:
    base = [v2_trade(t) for t in sample_data.many_trades(rows)]
    out = {}
    for k in range(pages):
        data = [dict(t, transaction_hash=f"{t['transaction_hash']}-{k}") for t in base]
        nxt = f"p{k + 1}" if k + 1 < pages else None
        body = {"data": data, "pagination": {"limit": rows, "offset": k * rows,
                                             "has_more": nxt is not None, "next_cursor": nxt}}
        out["" if k == 0 else f"p{k}"] = json_answer(body)
    return out


def serve(pages: int, rows: int) -> int:
    answers = build_pages(pages, rows)
    missing = b"HTTP/1.1 404 Not Found\r\nContent-Length: 2\r\n\r\n{}"

    def pick(target: bytes) -> bytes:
        _, _, query = target.partition(b"?")
        cursor = ""
        for pair in query.split(b"&"):
            if pair.startswith(b"cursor="):
                cursor = pair[7:].decode()
        return answers.get(cursor, missing)

    return serve_answers(pick)


def local_server(pages: int, rows: int) -> ServerProcess:
    return ServerProcess(__file__, "--serve", "--pages", str(pages), "--rows", str(rows))


# ---------------------------------------------------------------------------
# Walking
# ---------------------------------------------------------------------------

class Pacer:
    """Holds page requests at least `pace` seconds apart (the limiter's spacing)."""

    def __init__(self, pace: float) -> None:
        self.pace, self.last = pace, 0.0

    def wait(self) -> float:
        delay = self.last + self.pace - time.perf_counter()
        self.last = max(time.perf_counter(), self.last + self.pace)
        return max(delay, 0.0)


def read_objects(rows) -> int:
    for r in rows:
        for a in ATTRS:
            getattr(r, a)
    return len(rows)


def read_dicts(rows) -> int:
    for r in rows:
        for a in ATTRS:
            r[a]
    return len(rows)


def timed(walk: Callable[[], int], expected: int, walks: int) -> tuple[list[float], list[float]]:
    walls, cpus = [], []
    for _ in range(walks):
        c0, t0 = time.process_time(), time.perf_counter()
        got = walk()
        walls.append(time.perf_counter() - t0)
        cpus.append(time.process_time() - c0)
        if got != expected:  # a short walk must never pass as a fast one
            raise RuntimeError(f"expected {expected} rows, walked {got}")
    return walls, cpus


async def atimed(walk, expected: int, walks: int) -> tuple[list[float], list[float]]:
    walls, cpus = [], []
    for _ in range(walks):
        c0, t0 = time.process_time(), time.perf_counter()
        got = await walk()
        walls.append(time.perf_counter() - t0)
        cpus.append(time.process_time() - c0)
        if got != expected:
            raise RuntimeError(f"expected {expected} rows, walked {got}")
    return walls, cpus


def optional_import(name: str):
    try:
        return __import__(name)
    except ImportError:
        return None


def run(args: argparse.Namespace) -> dict[str, Any]:
    q = optional_import("quorvane")
    if q is not None and not hasattr(q, "v2"):
        q = None
    httpx, aiohttp, orjson = (optional_import(n) for n in ("httpx", "aiohttp", "orjson"))
    expected, rows, pace, walks = args.pages * args.rows, args.rows, args.pace, args.walks
    results: dict[str, Any] = {}

    with local_server(args.pages, args.rows) as srv:
        url = srv.url + "/v2/trades"
        if q:
            v2 = q.DataApiSync(base_url=srv.url + "/").v2()

            def qsync() -> int:
                return sum(read_objects(page.data) for page in v2.iter_trades(limit=rows))

            qsync()  # warm-up
            results[ROW_ORDER[0]] = timed(qsync, expected, walks)
        if httpx:
            with httpx.Client(timeout=30) as c:
                def hsync() -> int:
                    pacer, n, cursor = Pacer(pace), 0, None
                    while True:
                        time.sleep(pacer.wait())
                        params = {"limit": rows} if cursor is None else {"limit": rows, "cursor": cursor}
                        body = json.loads(c.get(url, params=params).content)
                        n += read_dicts(body["data"])
                        cursor = body["pagination"]["next_cursor"]
                        if cursor is None:
                            return n

                hsync()
                results[ROW_ORDER[2]] = timed(hsync, expected, walks)

        async def async_part() -> None:
            if q:
                av2 = q.DataApi(base_url=srv.url + "/").v2()

                async def qasync() -> int:
                    n = 0
                    async for page in av2.iter_trades(limit=rows):
                        n += read_objects(page.data)
                    return n

                await qasync()
                results[ROW_ORDER[1]] = await atimed(qasync, expected, walks)
            if aiohttp and orjson:
                async with aiohttp.ClientSession() as s:
                    async def awalk() -> int:
                        pacer, n, cursor = Pacer(pace), 0, None
                        while True:
                            await asyncio.sleep(pacer.wait())
                            params = {"limit": rows} if cursor is None else {"limit": rows, "cursor": cursor}
                            async with s.get(url, params=params) as r:
                                body = orjson.loads(await r.read())
                            n += read_dicts(body["data"])
                            cursor = body["pagination"]["next_cursor"]
                            if cursor is None:
                                return n

                    await awalk()
                    results[ROW_ORDER[3]] = await atimed(awalk, expected, walks)

        asyncio.run(async_part())
    return results


def print_table(results: dict[str, Any], args: argparse.Namespace, elapsed: float) -> None:
    headers = ("client", "walks", "wall s / walk", "CPU s / walk", "CPU vs quorvane sync")
    base = results.get(ROW_ORDER[0])
    base_cpu = statistics.median(base[1]) if base else None
    cells = []
    for name in ROW_ORDER:
        if name not in results:
            cells.append((name, "-", "-", "-", "not available"))
            continue
        walls, cpus = results[name]
        cpu = statistics.median(cpus)
        ratio = f"{cpu / base_cpu:.2f}x" if base_cpu else "-"
        cells.append((name, str(len(walls)), f"{statistics.median(walls):.3f}", f"{cpu:.3f}", ratio))
    widths = [max(len(h), *(len(c[i]) for c in cells)) for i, h in enumerate(headers)]
    right = (False, True, True, True, True)

    def line(vals):
        return "  ".join(v.rjust(w) if rj else v.ljust(w) for v, w, rj in zip(vals, widths, right))

    print(line(headers))
    print(line("-" * w for w in widths))
    for c in cells:
        print(line(c))
    print()
    print(f"feed: {args.pages} pages of {args.rows} trades (19 keys each), every attribute of every "
          f"row read; medians of {args.walks} walks after one warm-up walk.")
    print(f"quorvane's rate limits stay on (\"/v2/trades\": one request every ~56 ms); the other "
          f"clients wait at least {args.pace * 1000:.0f} ms between page requests.")
    print(f"CPU = user + sys of this process (all threads). Python {sys.version.split()[0]} on "
          f"{os.cpu_count()} CPUs. Whole run: {elapsed:.1f} s.")


def main(argv: list[str] | None = None) -> int:
    ap = argparse.ArgumentParser(description="quorvane page-walk benchmark")
    ap.add_argument("--serve", action="store_true", help=argparse.SUPPRESS)
    ap.add_argument("--pages", type=int, default=50, help="pages in the feed")
    ap.add_argument("--rows", type=int, default=1000, help="trades per page")
    ap.add_argument("--walks", type=int, default=3, help="timed walks per client")
    ap.add_argument("--pace", type=float, default=0.057, help="seconds between page requests")
    args = ap.parse_args(argv)
    if args.serve:
        return serve(args.pages, args.rows)
    if args.pages < 1 or args.rows < 1 or args.walks < 1 or args.pace < 0:
        ap.error("--pages, --rows and --walks must be at least 1, --pace not negative")
    print(f"walking {args.pages} pages x {args.rows} trades, {args.walks + 1} walks per client...\n",
          flush=True)
    t0 = time.perf_counter()
    results = run(args)
    print_table(results, args, time.perf_counter() - t0)
    return 0


if __name__ == "__main__":
    sys.exit(main())
