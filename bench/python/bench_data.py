#!/usr/bin/env python3
"""The data-service benchmark: quorvane against what a Python user would
otherwise write, all talking to one fast local server (a separate process on
127.0.0.1) that answers pre-built bytes.

Measured, side by side:
  * latency of one call with a small trades answer (median and p90 of many
    sequential calls): DataApiSync vs requests and httpx; DataApi vs
    httpx.AsyncClient and aiohttp;
  * a large trades answer (5,000 trades, a few MB) decoded into objects with
    every attribute read: quorvane vs httpx + json, aiohttp + orjson and
    httpx + pydantic models of the same record;
  * CPU seconds (user + sys of this process, all its threads) per 1,000 calls.

quorvane keeps its client-side rate limits on: the data service allows 200
"/trades" requests per 10 s, one every ~56 ms. So that the numbers show the
cost of a call and not the limiter's wait, every client (not only quorvane)
starts its calls at most once per --pace seconds; the wait between calls is
not timed. The default counts finish in well under two minutes.

Usage:  scripts/bench-python            (installs the competitors, then runs)
        python3 bench/python/bench_data.py [--small N] [--large N] [--pace S]
"""

from __future__ import annotations

import argparse
import asyncio
import json
import os
import socket
import statistics
import subprocess
import sys
import time
from dataclasses import dataclass, field
from pathlib import Path
from typing import Any, Callable

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "examples"))

import sample_data  # noqa: E402

SMALL_N = 5         # trades in the small answer
LARGE_N = 5000      # trades in the large answer
SMALL_PATH = f"/trades?limit={SMALL_N}"
LARGE_PATH = f"/trades?limit={LARGE_N}"
# The attributes a quorvane Trade exposes; every client reads these same fields.
TRADE_FIELDS = [
    ("proxy_wallet", "proxyWallet"), ("side", "side"), ("asset", "asset"),
    ("condition_id", "conditionId"), ("size", "size"), ("price", "price"),
    ("timestamp", "timestamp"), ("title", "title"), ("slug", "slug"), ("icon", "icon"),
    ("event_slug", "eventSlug"), ("outcome", "outcome"), ("outcome_index", "outcomeIndex"),
    ("name", "name"), ("pseudonym", "pseudonym"), ("transaction_hash", "transactionHash"),
]
ATTRS = [a for a, _ in TRADE_FIELDS]
ROW_ORDER = [
    "raw socket, no decoding (floor)", "quorvane DataApiSync", "requests (sync)", "httpx (sync)",
    "quorvane DataApi (asyncio)", "httpx.AsyncClient", "aiohttp",
    "httpx + json (sync)", "aiohttp + orjson (asyncio)", "httpx + pydantic (sync)",
]
KEYS = [k for _, k in TRADE_FIELDS]


# ---------------------------------------------------------------------------
# The server: a raw asyncio protocol answering pre-built responses, keep-alive.
# ---------------------------------------------------------------------------

def build_responses() -> dict[str, bytes]:
    trades = sample_data.many_trades(LARGE_N)

    def response(body: object, status: str = "200 OK") -> bytes:
        payload = json.dumps(body, separators=(",", ":")).encode()
        head = (f"HTTP/1.1 {status}\r\nContent-Type: application/json\r\n"
                f"Content-Length: {len(payload)}\r\n\r\n").encode()
        return head + payload

    return {
        "small": response(trades[:SMALL_N]),
        "large": response(trades),
        "health": response({"data": "OK"}),
        "missing": response({"error": "no route", "code": "not_found", "retryable": False,
                             "trace_id": "bench"}, "404 Not Found"),
    }


def serve() -> int:
    answers = build_responses()

    def pick(target: bytes) -> bytes:
        path, _, query = target.partition(b"?")
        if path == b"/trades":
            return answers["large"] if f"limit={LARGE_N}".encode() in query else answers["small"]
        if path == b"/":
            return answers["health"]
        return answers["missing"]

    class Http(asyncio.Protocol):
        def connection_made(self, transport):
            self.t = transport
            self.buf = b""

        def data_received(self, data):
            self.buf += data
            while True:
                end = self.buf.find(b"\r\n\r\n")
                if end < 0:
                    return
                head, self.buf = self.buf[:end], self.buf[end + 4:]
                line, _, headers = head.partition(b"\r\n")
                parts = line.split(b" ")
                self.t.write(pick(parts[1] if len(parts) > 1 else b"/"))
                if b"connection: close" in headers.lower():
                    self.t.close()
                    return

    async def main():
        loop = asyncio.get_running_loop()
        server = await loop.create_server(Http, "127.0.0.1", 0, backlog=256)
        print(server.sockets[0].getsockname()[1], flush=True)
        await server.serve_forever()

    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        pass
    return 0


class Server:
    def __enter__(self) -> "Server":
        self.p = subprocess.Popen([sys.executable, __file__, "--serve"], stdout=subprocess.PIPE,
                                  text=True)
        line = self.p.stdout.readline().strip()
        if not line.isdigit():
            self.p.kill()
            raise RuntimeError("the benchmark server did not start")
        self.port = int(line)
        self.url = f"http://127.0.0.1:{self.port}"
        return self

    def __exit__(self, *exc) -> None:
        self.p.terminate()
        try:
            self.p.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.p.kill()
            self.p.wait()


# ---------------------------------------------------------------------------
# Measuring
# ---------------------------------------------------------------------------

@dataclass
class Row:
    scenario: str
    client: str
    calls: int = 0
    times: list[float] = field(default_factory=list)
    cpu: float = 0.0
    note: str = ""

    def median_ms(self) -> float:
        return statistics.median(self.times) * 1e3

    def p90_ms(self) -> float:
        return statistics.quantiles(self.times, n=10)[-1] * 1e3 if len(self.times) > 1 else \
            self.times[0] * 1e3

    def cpu_per_1000(self) -> float:
        return self.cpu / self.calls * 1000


def check_result(result: Any, expected: int) -> None:
    # A wrong answer must never pass as a fast one.
    if result != expected:
        raise RuntimeError(f"expected {expected} trades, got {result}")


def measure(row: Row, call: Callable[[], int], expected: int, n: int, warmup: int,
            pace: float) -> Row:
    for _ in range(warmup):
        check_result(call(), expected)
    next_start = time.perf_counter()
    cpu0 = time.process_time()
    for _ in range(n):
        now = time.perf_counter()
        if now < next_start:
            # the pause is excluded from the timings; process_time does not count it
            time.sleep(next_start - now)
        t0 = time.perf_counter()
        result = call()
        row.times.append(time.perf_counter() - t0)
        check_result(result, expected)
        next_start = t0 + pace
    row.cpu = time.process_time() - cpu0
    row.calls = n
    return row


async def ameasure(row: Row, call: Callable[[], Any], expected: int, n: int, warmup: int,
                   pace: float) -> Row:
    for _ in range(warmup):
        check_result(await asyncio.wait_for(call(), 60), expected)
    next_start = time.perf_counter()
    cpu0 = time.process_time()
    for _ in range(n):
        now = time.perf_counter()
        if now < next_start:
            await asyncio.sleep(next_start - now)
        t0 = time.perf_counter()
        result = await asyncio.wait_for(call(), 60)
        row.times.append(time.perf_counter() - t0)
        check_result(result, expected)
        next_start = t0 + pace
    row.cpu = time.process_time() - cpu0
    row.calls = n
    return row


def read_objects(objs) -> int:
    """Read every exposed attribute of every record; returns the count."""
    for o in objs:
        for a in ATTRS:
            getattr(o, a)
    return len(objs)


def read_dicts(rows) -> int:
    for r in rows:
        for k in KEYS:
            r[k]
    return len(rows)


# ---------------------------------------------------------------------------
# Clients
# ---------------------------------------------------------------------------

def optional_import(name: str):
    try:
        return __import__(name)
    except ImportError:
        return None


def quorvane_module():
    q = optional_import("quorvane")
    if q is None or not (hasattr(q, "DataApi") and hasattr(q, "DataApiSync")):
        return None
    return q


def pydantic_adapter(pydantic):
    from typing import Optional

    from pydantic import BaseModel, ConfigDict, Field, TypeAdapter

    class TradeModel(BaseModel):
        model_config = ConfigDict(frozen=True)
        proxy_wallet: str = Field(alias="proxyWallet")
        side: str
        asset: str
        condition_id: str = Field(alias="conditionId")
        size: float
        price: float
        timestamp: int
        title: str
        slug: str
        icon: Optional[str] = None
        event_slug: Optional[str] = Field(default=None, alias="eventSlug")
        outcome: str
        outcome_index: int = Field(alias="outcomeIndex")
        name: Optional[str] = None
        pseudonym: Optional[str] = None
        bio: Optional[str] = None
        profile_image: Optional[str] = Field(default=None, alias="profileImage")
        profile_image_optimized: Optional[str] = Field(default=None, alias="profileImageOptimized")
        transaction_hash: Optional[str] = Field(default=None, alias="transactionHash")

    return TypeAdapter(list[TradeModel])


def raw_socket_client(port: int) -> Callable[[], int]:
    """The floor: one keep-alive socket, a pre-built request, no decoding."""
    sock = socket.create_connection(("127.0.0.1", port))
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    request = f"GET {SMALL_PATH} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n".encode()

    def call() -> int:
        sock.sendall(request)
        data = b""
        while b"\r\n\r\n" not in data:
            data += sock.recv(65536)
        head, _, body = data.partition(b"\r\n\r\n")
        length = int(head.lower().split(b"content-length:")[1].split(b"\r\n")[0])
        while len(body) < length:
            body += sock.recv(65536)
        return body.count(b'"proxyWallet"')

    return call


def run(args: argparse.Namespace) -> list[Row]:
    q = quorvane_module()
    requests = optional_import("requests")
    httpx = optional_import("httpx")
    aiohttp = optional_import("aiohttp")
    orjson = optional_import("orjson")
    pydantic = optional_import("pydantic")
    rows: list[Row] = []
    skipped: list[Row] = []

    def missing(scenario: str, client: str, what: str) -> None:
        skipped.append(Row(scenario, client, note=f"{what} not available"))

    S, L = "small answer", f"{LARGE_N} trades"
    ns, nl, pace = args.small, args.large, args.pace

    with Server() as srv:
        base = srv.url
        # -- blocking clients ----------------------------------------------------
        rows.append(measure(Row(S, "raw socket, no decoding (floor)"), raw_socket_client(srv.port),
                            SMALL_N, ns, 10, pace))
        if q:
            api = q.DataApiSync(base_url=base + "/")
            trades = api.trades()
            rows.append(measure(Row(S, "quorvane DataApiSync"),
                                lambda: len(trades.list(limit=SMALL_N)), SMALL_N, ns, 10, pace))
        else:
            missing(S, "quorvane DataApiSync", "quorvane data bindings")
        if requests:
            with requests.Session() as s:
                rows.append(measure(Row(S, "requests (sync)"),
                                    lambda: len(s.get(base + SMALL_PATH, timeout=30).json()),
                                    SMALL_N, ns, 10, pace))
        else:
            missing(S, "requests (sync)", "requests")
        if httpx:
            with httpx.Client(timeout=30) as c:
                rows.append(measure(Row(S, "httpx (sync)"),
                                    lambda: len(c.get(base + SMALL_PATH).json()), SMALL_N, ns, 10,
                                    pace))
                rows_large_httpx = measure(
                    Row(L, "httpx + json (sync)"),
                    lambda: read_dicts(json.loads(c.get(base + LARGE_PATH).content)),
                    LARGE_N, nl, 2, pace)
                if pydantic:
                    adapter = pydantic_adapter(pydantic)
                    rows_large_pyd = measure(
                        Row(L, "httpx + pydantic (sync)"),
                        lambda: read_objects(adapter.validate_json(c.get(base + LARGE_PATH).content)),
                        LARGE_N, nl, 2, pace)
                else:
                    rows_large_pyd = None
                    missing(L, "httpx + pydantic (sync)", "pydantic")
        else:
            rows_large_httpx = rows_large_pyd = None
            missing(S, "httpx (sync)", "httpx")
            missing(L, "httpx + json (sync)", "httpx")
            missing(L, "httpx + pydantic (sync)", "httpx")

        # -- asyncio clients -------------------------------------------------------
        async def async_part() -> tuple[list[Row], list[Row]]:
            small, large = [], []
            if q:
                aapi = q.DataApi(base_url=base + "/")
                atrades = aapi.trades()

                async def qsmall():
                    return len(await atrades.list(limit=SMALL_N))

                async def qlarge():
                    return read_objects(await atrades.list(limit=LARGE_N))

                small.append(await ameasure(Row(S, "quorvane DataApi (asyncio)"), qsmall, SMALL_N,
                                            ns, 10, pace))
                large.append(await ameasure(Row(L, "quorvane DataApi (asyncio)"), qlarge, LARGE_N,
                                            nl, 2, pace))
            else:
                missing(S, "quorvane DataApi (asyncio)", "quorvane data bindings")
                missing(L, "quorvane DataApi (asyncio)", "quorvane data bindings")
            if httpx:
                async with httpx.AsyncClient(timeout=30) as c:
                    async def hsmall():
                        return len((await c.get(base + SMALL_PATH)).json())
                    small.append(await ameasure(Row(S, "httpx.AsyncClient"), hsmall, SMALL_N, ns, 10,
                                                pace))
            else:
                missing(S, "httpx.AsyncClient", "httpx")
            if aiohttp:
                async with aiohttp.ClientSession() as s:
                    async def asmall():
                        async with s.get(base + SMALL_PATH) as r:
                            return len(await r.json())
                    small.append(await ameasure(Row(S, "aiohttp"), asmall, SMALL_N, ns, 10, pace))
                    if orjson:
                        async def alarge():
                            async with s.get(base + LARGE_PATH) as r:
                                return read_dicts(orjson.loads(await r.read()))
                        large.append(await ameasure(Row(L, "aiohttp + orjson (asyncio)"), alarge,
                                                    LARGE_N, nl, 2, pace))
                    else:
                        missing(L, "aiohttp + orjson (asyncio)", "orjson")
            else:
                missing(S, "aiohttp", "aiohttp")
                missing(L, "aiohttp + orjson (asyncio)", "aiohttp")
            return small, large

        async_small, async_large = asyncio.run(async_part())
        rows.extend(async_small)

        if q:
            large_trades = q.DataApiSync(base_url=base + "/").trades()
            rows.append(measure(Row(L, "quorvane DataApiSync"),
                                lambda: read_objects(large_trades.list(limit=LARGE_N)), LARGE_N,
                                nl, 2, pace))
        else:
            missing(L, "quorvane DataApiSync", "quorvane data bindings")
        rows.extend(async_large)
        rows.extend(r for r in (rows_large_httpx, rows_large_pyd) if r is not None)
    # One fixed order, whatever ran or was skipped.
    order = {name: i for i, name in enumerate(ROW_ORDER)}
    return sorted(rows + skipped, key=lambda r: (r.scenario != S, order.get(r.client, 99)))


def print_table(rows: list[Row], elapsed: float, args: argparse.Namespace) -> None:
    headers = ("scenario", "client", "calls", "median ms", "p90 ms", "CPU s / 1000 calls")
    cells = []
    for r in rows:
        if r.calls:
            cells.append((r.scenario, r.client, str(r.calls), f"{r.median_ms():.3f}",
                          f"{r.p90_ms():.3f}", f"{r.cpu_per_1000():.3f}"))
        else:
            cells.append((r.scenario, r.client, "-", "-", "-", r.note))
    widths = [max(len(h), *(len(c[i]) for c in cells)) for i, h in enumerate(headers)]
    right = (False, False, True, True, True, True)

    def line(vals):
        return "  ".join(v.rjust(w) if rj else v.ljust(w) for v, w, rj in zip(vals, widths, right))

    print(line(headers))
    print(line("-" * w for w in widths))
    previous = None
    for c in cells:
        if previous is not None and c[0] != previous:
            print()
        previous = c[0]
        print(line(c))
    print()
    print(f"Python {sys.version.split()[0]} on {os.cpu_count()} CPUs; server: raw asyncio "
          f"protocol in a separate process on 127.0.0.1, pre-built answers, keep-alive.")
    print(f"small answer: {SMALL_N} trades; large answer: {LARGE_N} trades "
          f"({len(build_responses()['large']) / 1e6:.1f} MB), decoded and all {len(ATTRS)} "
          f"Trade attributes read.")
    print(f"quorvane's client-side rate limits stay on (200 \"/trades\" per 10 s): every client "
          f"starts a call at most every {args.pace * 1000:.0f} ms; that wait is not timed.")
    print(f"CPU = user + sys of this process (all threads) during the timed calls. "
          f"Whole run: {elapsed:.1f} s.")


def main(argv: list[str] | None = None) -> int:
    ap = argparse.ArgumentParser(description="quorvane data-service benchmark")
    ap.add_argument("--serve", action="store_true", help=argparse.SUPPRESS)
    ap.add_argument("--small", type=int, default=150, help="timed calls per client, small answer")
    ap.add_argument("--large", type=int, default=20, help="timed calls per client, large answer")
    ap.add_argument("--pace", type=float, default=0.06,
                    help="seconds between call starts (>= 0.056 keeps quorvane's limiter idle)")
    args = ap.parse_args(argv)
    if args.serve:
        return serve()
    if args.small < 2 or args.large < 2 or args.pace < 0:
        ap.error("--small and --large must be at least 2, --pace not negative")

    if quorvane_module() is None:
        print("note: quorvane data bindings not available (no DataApi / DataApiSync): "
              "measuring the other clients only\n")
    budget = args.pace * 6 * (args.small + 10) + args.pace * 5 * (args.large + 2)
    print(f"running about {budget:.0f} s or more (the large answers take what they take)...\n",
          flush=True)
    t0 = time.perf_counter()
    rows = run(args)
    print_table(rows, time.perf_counter() - t0, args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
