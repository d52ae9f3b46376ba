#!/usr/bin/env python3
"""The data-service benchmark: quorvane against what a Python user would
otherwise write, all talking to one fast local server (a separate process on
127.0.0.1) that answers pre-built bytes.

Measured, side by side:
  * one call with a small trades answer: DataApiSync vs requests, httpx and a
    reused pycurl handle + json (the blocking floor of a real HTTP client);
    DataApi vs httpx.AsyncClient and aiohttp; raw sockets with no decoding,
    blocking and asyncio, as the floors;
  * a large trades answer (5,000 trades, a few MB) decoded into objects with
    every attribute read: quorvane vs httpx + json, httpx + pydantic models,
    aiohttp + orjson dicts and pycurl + msgspec Structs (the strongest typed
    peer);
  * the same 5,000 trades decoded from memory by msgspec, orjson and pydantic
    (no network), as the decoding floors.

How: every client runs in blocks of calls; a round runs one block of every
client, in a freshly shuffled order; ratios are the median of the per-round
ratios, so a busy machine, which slows the whole round, cancels out. Latency
is the median call of a block; CPU is the user + sys time of this process (all
its threads) while one call runs, also the median call of a block: on a shared
virtual machine the process clock now and then counts time the machine spent
elsewhere, and a block's total would carry those spikes.

quorvane keeps its client-side rate limits on: the data service allows 200
"/trades" requests per 10 s, one every ~56 ms. So that the numbers show the
cost of a call and not the limiter's wait, every client (not only quorvane)
starts its calls at most once per --pace seconds; the wait between calls is
not timed.

Usage:  scripts/bench-python            (installs the compared clients, then runs)
        python3 bench/python/bench_data.py [--rounds N] [--small N] [--large N] [--pace S]
"""

from __future__ import annotations

import argparse
import asyncio
import gc
import io
import json
import os
import random
import socket
import statistics
import sys
import time
from dataclasses import dataclass, field
from pathlib import Path
from typing import Any, Callable, Optional

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "examples"))

import sample_data  # noqa: E402
from answer_server import ServerProcess, json_answer, serve as serve_answers  # noqa: E402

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
KEYS = [k for _, k in TRADE_FIELDS]

S, L, D = "small answer", f"{LARGE_N} trades", "decode only"
# Client names, in the order the table shows them.
Q_SYNC, Q_ASYNC = "quorvane DataApiSync", "quorvane DataApi (asyncio)"
RAW_SYNC, RAW_ASYNC = "raw socket, no decoding (floor)", "raw asyncio socket, no decoding (floor)"
REQUESTS, HTTPX, PYCURL = "requests (sync)", "httpx (sync)", "pycurl + json (sync)"
HTTPX_ASYNC, AIOHTTP = "httpx.AsyncClient", "aiohttp"
HTTPX_JSON, HTTPX_PYD = "httpx + json (sync)", "httpx + pydantic (sync)"
AIOHTTP_ORJSON, PYCURL_MSGSPEC = "aiohttp + orjson dicts (asyncio)", "pycurl + msgspec Structs (sync)"
MEM_MSGSPEC, MEM_ORJSON, MEM_PYD = "msgspec Structs", "orjson dicts", "pydantic models"
ROW_ORDER = [RAW_SYNC, Q_SYNC, REQUESTS, HTTPX, PYCURL, RAW_ASYNC, Q_ASYNC, HTTPX_ASYNC, AIOHTTP,
             HTTPX_JSON, HTTPX_PYD, AIOHTTP_ORJSON, PYCURL_MSGSPEC, MEM_MSGSPEC, MEM_ORJSON, MEM_PYD]
SCENARIO_ORDER = [S, L, D]

# The ratios the project tracks: (what, numerator, denominator, metric,
# scenario, goal, before); a floor has no goal. "before" is what the same
# ratio measured before the call path, the bridge, the records and the reader
# were reworked for speed, kept for comparison.
RATIOS = [
    ("CPU per small call, DataApiSync / httpx sync", Q_SYNC, HTTPX, "cpu", S, "<= 0.30", "0.41-0.45"),
    ("CPU per small call, DataApi / aiohttp", Q_ASYNC, AIOHTTP, "cpu", S, "<= 0.75", "1.13-1.16"),
    ("5,000 trades, all 16 attributes read, latency / httpx + pydantic", Q_SYNC, HTTPX_PYD, "lat", L,
     "<= 0.45", "0.74-0.84"),
    ("the same / aiohttp + orjson dicts (DataApi)", Q_ASYNC, AIOHTTP_ORJSON, "lat", L, "<= 0.9",
     "1.39-1.56"),
    ("the same / pycurl + msgspec Structs", Q_SYNC, PYCURL_MSGSPEC, "lat", L, "<= 1.3", "2.3-2.5"),
    ("small call latency, DataApiSync / httpx sync", Q_SYNC, HTTPX, "lat", S, "", ""),
    ("small call latency, DataApi / aiohttp", Q_ASYNC, AIOHTTP, "lat", S, "", ""),
    ("floor: raw blocking socket / httpx sync, CPU", RAW_SYNC, HTTPX, "cpu", S, "", "0.10"),
    ("floor: raw asyncio socket / aiohttp, CPU", RAW_ASYNC, AIOHTTP, "cpu", S, "", "0.50"),
    ("floor: pycurl + json / httpx sync, CPU", PYCURL, HTTPX, "cpu", S, "", ""),
]


# ---------------------------------------------------------------------------
# The server: a raw asyncio protocol answering pre-built responses, keep-alive.
# ---------------------------------------------------------------------------

def build_responses() -> dict[str, bytes]:
    trades = sample_data.many_trades(LARGE_N)
    return {
        "small": json_answer(trades[:SMALL_N]),
        "large": json_answer(trades),
        "health": json_answer({"data": "OK"}),
        "missing": json_answer({"error": "no route", "code": "not_found", "retryable": False,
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

    return serve_answers(pick)


def local_server() -> ServerProcess:
    return ServerProcess(__file__, "--serve")


# ---------------------------------------------------------------------------
# Measuring
# ---------------------------------------------------------------------------

@dataclass
class Client:
    scenario: str
    name: str
    call: Optional[Callable[[], Any]] = None   # one call; a coroutine function when is_async
    expected: int = 0
    is_async: bool = False
    block: int = 0                             # calls per block
    paced: bool = True
    note: str = ""
    times: list[float] = field(default_factory=list)       # every timed call
    round_lat: list[float] = field(default_factory=list)   # median call of each round's block
    round_cpu: list[float] = field(default_factory=list)   # median call's CPU seconds, per round

    def calls(self) -> int:
        return len(self.times)


def check_result(result: Any, expected: int) -> None:
    # A wrong answer must never pass as a fast one.
    if result != expected:
        raise RuntimeError(f"expected {expected} trades, got {result}")


def sync_block(c: Client, n: int, pace: float) -> tuple[list[float], list[float]]:
    lat, cpu = [], []
    next_start = time.perf_counter()
    for _ in range(n):
        now = time.perf_counter()
        if now < next_start:
            time.sleep(next_start - now)  # the pause is not timed
        c0, t0 = time.process_time(), time.perf_counter()
        result = c.call()
        lat.append(time.perf_counter() - t0)
        cpu.append(time.process_time() - c0)
        check_result(result, c.expected)
        next_start = t0 + pace
    return lat, cpu


async def async_block(c: Client, n: int, pace: float) -> tuple[list[float], list[float]]:
    lat, cpu = [], []
    next_start = time.perf_counter()
    for _ in range(n):
        now = time.perf_counter()
        if now < next_start:
            await asyncio.sleep(next_start - now)
        c0, t0 = time.process_time(), time.perf_counter()
        result = await asyncio.wait_for(c.call(), 60)
        lat.append(time.perf_counter() - t0)
        cpu.append(time.process_time() - c0)
        check_result(result, c.expected)
        next_start = t0 + pace
    return lat, cpu


def run_block(loop: asyncio.AbstractEventLoop, c: Client, n: int, pace: float):
    p = pace if c.paced else 0.0
    # The garbage a previous block left (5,000 records of objects) is
    # collected now, not timed inside whichever block comes next.
    gc.collect()
    if c.is_async:
        return loop.run_until_complete(async_block(c, n, p))
    return sync_block(c, n, p)


def interleave(loop: asyncio.AbstractEventLoop, clients: list[Client], rounds: int, pace: float,
               seed: int = 1) -> None:
    """Warms every client up, then runs `rounds` rounds of one block each, in
    a freshly shuffled order every round."""
    rng = random.Random(seed)
    for c in clients:
        run_block(loop, c, max(2, c.block // 5), pace)
    order = list(clients)
    for r in range(rounds):
        rng.shuffle(order)
        for c in order:
            lat, cpu = run_block(loop, c, c.block, pace)
            c.times.extend(lat)
            c.round_lat.append(statistics.median(lat))
            c.round_cpu.append(statistics.median(cpu))
        print(f"  round {r + 1}/{rounds} done", file=sys.stderr, flush=True)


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


def pydantic_adapter():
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


def msgspec_decoder():
    import msgspec

    class TradeStruct(msgspec.Struct, frozen=True, kw_only=True, rename="camel"):
        proxy_wallet: str
        side: str
        asset: str
        condition_id: str
        size: float
        price: float
        timestamp: int
        title: str
        slug: str
        icon: Optional[str] = None
        event_slug: Optional[str] = None
        outcome: str
        outcome_index: int
        name: Optional[str] = None
        pseudonym: Optional[str] = None
        bio: Optional[str] = None
        profile_image: Optional[str] = None
        profile_image_optimized: Optional[str] = None
        transaction_hash: Optional[str] = None

    return msgspec.json.Decoder(list[TradeStruct])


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


async def raw_asyncio_client(port: int) -> Callable[[], Any]:
    """The asyncio floor: one keep-alive stream, a pre-built request, no decoding."""
    reader, writer = await asyncio.open_connection("127.0.0.1", port)
    writer.get_extra_info("socket").setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    request = f"GET {SMALL_PATH} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n".encode()

    async def call() -> int:
        writer.write(request)
        head = await reader.readuntil(b"\r\n\r\n")
        length = int(head.lower().split(b"content-length:")[1].split(b"\r\n")[0])
        body = await reader.readexactly(length)
        return body.count(b'"proxyWallet"')

    return call


def pycurl_getter(pycurl, url: str) -> Callable[[], bytes]:
    """GET with one reused easy handle (keep-alive), the body as bytes."""
    handle = pycurl.Curl()
    handle.setopt(pycurl.URL, url)
    handle.setopt(pycurl.TCP_NODELAY, 1)

    def get() -> bytes:
        buf = io.BytesIO()
        handle.setopt(pycurl.WRITEDATA, buf)
        handle.perform()
        if handle.getinfo(pycurl.RESPONSE_CODE) != 200:
            raise RuntimeError("pycurl: unexpected status")
        return buf.getvalue()

    return get


def build_clients(srv: ServerProcess, loop: asyncio.AbstractEventLoop, args, closers: list) -> list[Client]:
    q = quorvane_module()
    mods = {n: optional_import(n) for n in
            ("requests", "httpx", "aiohttp", "orjson", "pydantic", "msgspec", "pycurl")}
    base = srv.url
    ns, nl = args.small, args.large
    out: list[Client] = []

    def add(scenario, name, call, expected, block, is_async=False, paced=True):
        out.append(Client(scenario, name, call, expected, is_async, block, paced))

    def missing(scenario, name, what):
        out.append(Client(scenario, name, note=f"{what} not available"))

    def need(*names) -> Optional[str]:
        for n in names:
            if mods[n] is None:
                return n
        return None

    run = loop.run_until_complete

    # -- small answer -------------------------------------------------------------
    add(S, RAW_SYNC, raw_socket_client(srv.port), SMALL_N, ns)
    add(S, RAW_ASYNC, run(raw_asyncio_client(srv.port)), SMALL_N, ns, is_async=True)
    if q:
        trades = q.DataApiSync(base_url=base + "/").trades()
        add(S, Q_SYNC, lambda: len(trades.list(limit=SMALL_N)), SMALL_N, ns)
        large_trades = q.DataApiSync(base_url=base + "/").trades()
        add(L, Q_SYNC, lambda: read_objects(large_trades.list(limit=LARGE_N)), LARGE_N, nl)

        async def make_async():
            return q.DataApi(base_url=base + "/").trades(), q.DataApi(base_url=base + "/").trades()
        q_small, q_large = run(make_async())

        async def qsmall():
            return len(await q_small.list(limit=SMALL_N))

        async def qlarge():
            return read_objects(await q_large.list(limit=LARGE_N))
        add(S, Q_ASYNC, qsmall, SMALL_N, ns, is_async=True)
        add(L, Q_ASYNC, qlarge, LARGE_N, nl, is_async=True)
    else:
        for sc, name in ((S, Q_SYNC), (L, Q_SYNC), (S, Q_ASYNC), (L, Q_ASYNC)):
            missing(sc, name, "quorvane data bindings")

    if mods["requests"]:
        rs = mods["requests"].Session()
        closers.append(rs.close)
        add(S, REQUESTS, lambda: len(rs.get(base + SMALL_PATH, timeout=30).json()), SMALL_N, ns)
    else:
        missing(S, REQUESTS, "requests")

    if mods["httpx"]:
        hc = mods["httpx"].Client(timeout=30)
        closers.append(hc.close)
        add(S, HTTPX, lambda: len(hc.get(base + SMALL_PATH).json()), SMALL_N, ns)
        add(L, HTTPX_JSON, lambda: read_dicts(json.loads(hc.get(base + LARGE_PATH).content)),
            LARGE_N, nl)
        if mods["pydantic"]:
            adapter = pydantic_adapter()
            add(L, HTTPX_PYD,
                lambda: read_objects(adapter.validate_json(hc.get(base + LARGE_PATH).content)),
                LARGE_N, nl)
        else:
            missing(L, HTTPX_PYD, "pydantic")

        async def make_httpx_async():
            return mods["httpx"].AsyncClient(timeout=30)
        hac = run(make_httpx_async())
        closers.append(lambda: run(hac.aclose()))

        async def hsmall():
            return len((await hac.get(base + SMALL_PATH)).json())
        add(S, HTTPX_ASYNC, hsmall, SMALL_N, ns, is_async=True)
    else:
        for sc, name in ((S, HTTPX), (L, HTTPX_JSON), (L, HTTPX_PYD), (S, HTTPX_ASYNC)):
            missing(sc, name, "httpx")

    if mods["aiohttp"]:
        async def make_session():
            return mods["aiohttp"].ClientSession()
        sess = run(make_session())
        closers.append(lambda: run(sess.close()))

        async def asmall():
            async with sess.get(base + SMALL_PATH) as r:
                return len(await r.json())
        add(S, AIOHTTP, asmall, SMALL_N, ns, is_async=True)
        if mods["orjson"]:
            orjson = mods["orjson"]

            async def alarge():
                async with sess.get(base + LARGE_PATH) as r:
                    return read_dicts(orjson.loads(await r.read()))
            add(L, AIOHTTP_ORJSON, alarge, LARGE_N, nl, is_async=True)
        else:
            missing(L, AIOHTTP_ORJSON, "orjson")
    else:
        missing(S, AIOHTTP, "aiohttp")
        missing(L, AIOHTTP_ORJSON, "aiohttp")

    if mods["pycurl"]:
        small_get = pycurl_getter(mods["pycurl"], base + SMALL_PATH)
        add(S, PYCURL, lambda: len(json.loads(small_get())), SMALL_N, ns)
        if mods["msgspec"]:
            decoder = msgspec_decoder()
            large_get = pycurl_getter(mods["pycurl"], base + LARGE_PATH)
            add(L, PYCURL_MSGSPEC, lambda: read_objects(decoder.decode(large_get())), LARGE_N, nl)
        else:
            missing(L, PYCURL_MSGSPEC, "msgspec")
    else:
        missing(S, PYCURL, "pycurl")
        missing(L, PYCURL_MSGSPEC, "pycurl")

    # -- decoding from memory (no network, not paced) -------------------------------
    body = json.dumps(sample_data.many_trades(LARGE_N), separators=(",", ":")).encode()
    if mods["msgspec"]:
        mdec = msgspec_decoder()
        add(D, MEM_MSGSPEC, lambda: read_objects(mdec.decode(body)), LARGE_N, 3 * nl, paced=False)
    else:
        missing(D, MEM_MSGSPEC, "msgspec")
    if mods["orjson"]:
        oloads = mods["orjson"].loads
        add(D, MEM_ORJSON, lambda: read_dicts(oloads(body)), LARGE_N, 3 * nl, paced=False)
    else:
        missing(D, MEM_ORJSON, "orjson")
    if mods["pydantic"]:
        padapter = pydantic_adapter()
        add(D, MEM_PYD, lambda: read_objects(padapter.validate_json(body)), LARGE_N, 3 * nl, paced=False)
    else:
        missing(D, MEM_PYD, "pydantic")
    return out


def run_all(args: argparse.Namespace) -> list[Client]:
    loop = asyncio.new_event_loop()
    closers: list[Callable[[], Any]] = []
    try:
        with local_server() as srv:
            try:
                clients = build_clients(srv, loop, args, closers)
                interleave(loop, [c for c in clients if c.call is not None], args.rounds, args.pace)
            finally:
                for close in reversed(closers):
                    close()
    finally:
        loop.close()
    order = {name: i for i, name in enumerate(ROW_ORDER)}
    return sorted(clients, key=lambda c: (SCENARIO_ORDER.index(c.scenario), order.get(c.name, 99)))


# ---------------------------------------------------------------------------
# Reporting
# ---------------------------------------------------------------------------

def per_round_ratios(a: Client, b: Client, metric: str) -> list[float]:
    xs = a.round_lat if metric == "lat" else a.round_cpu
    ys = b.round_lat if metric == "lat" else b.round_cpu
    return [x / y for x, y in zip(xs, ys) if y > 0]


def table(headers, cells, right) -> list[str]:
    widths = [max(len(h), *(len(c[i]) for c in cells)) for i, h in enumerate(headers)]

    def line(vals):
        return "  ".join(v.rjust(w) if rj else v.ljust(w) for v, w, rj in zip(vals, widths, right))

    out = [line(headers), line("-" * w for w in widths)]
    previous = None
    for c in cells:
        if previous is not None and c[0] != previous:
            out.append("")
        previous = c[0]
        out.append(line(c))
    return out


def print_report(clients: list[Client], elapsed: float, args: argparse.Namespace) -> None:
    headers = ("scenario", "client", "calls", "median ms", "p90 ms", "CPU ms / call")
    cells = []
    for c in clients:
        if c.calls():
            p90 = statistics.quantiles(c.times, n=10)[-1] if len(c.times) > 1 else c.times[0]
            cells.append((c.scenario, c.name, str(c.calls()), f"{statistics.median(c.round_lat) * 1e3:.3f}",
                          f"{p90 * 1e3:.3f}", f"{statistics.median(c.round_cpu) * 1e3:.3f}"))
        else:
            cells.append((c.scenario, c.name, "-", "-", "-", c.note))
    print("\n".join(table(headers, cells, (False, False, True, True, True, True))))
    print()

    by_name = {(c.scenario, c.name): c for c in clients if c.calls()}
    rows = []
    for what, num, den, metric, sc, goal, before in RATIOS:
        a, b = by_name.get((sc, num)), by_name.get((sc, den))
        if a is None or b is None:
            rows.append(("ratio", what, "-", "not measured", goal, before))
            continue
        r = sorted(per_round_ratios(a, b, metric))
        rows.append(("ratio", what, f"{statistics.median(r):.2f}", f"{r[0]:.2f} to {r[-1]:.2f}", goal,
                     before))
    print("\n".join(table(("", "ratio (median of per-round ratios)", "median", "rounds", "goal", "before"),
                           rows, (False, False, True, True, True, True))))
    print()
    print(f"Python {sys.version.split()[0]} on {os.cpu_count()} CPUs; server: raw asyncio "
          f"protocol in a separate process on 127.0.0.1, pre-built answers, keep-alive.")
    print(f"small answer: {SMALL_N} trades; large answer: {LARGE_N} trades "
          f"({len(build_responses()['large']) / 1e6:.1f} MB), decoded and all {len(ATTRS)} "
          f"Trade attributes read; decode only: the same body from memory.")
    print(f"{args.rounds} rounds, each one block per client in a shuffled order: {args.small} calls "
          f"(small answer), {args.large} (large), {3 * args.large} (decode only). median ms: median over rounds "
          f"of each block's median call; CPU ms / call: user + sys of this process (all threads) "
          f"while a call runs, median over rounds of each block's median call.")
    print(f"quorvane's client-side rate limits stay on (200 \"/trades\" per 10 s): every client "
          f"starts a call at most every {args.pace * 1000:.0f} ms; that wait is not timed.")
    print(f"Whole run: {elapsed:.1f} s.")


def main(argv: list[str] | None = None) -> int:
    ap = argparse.ArgumentParser(description="quorvane data-service benchmark")
    ap.add_argument("--serve", action="store_true", help=argparse.SUPPRESS)
    ap.add_argument("--rounds", type=int, default=7, help="rounds, each one block per client")
    ap.add_argument("--small", type=int, default=30, help="calls per block, small answer")
    ap.add_argument("--large", type=int, default=4, help="calls per block, large answer")
    ap.add_argument("--pace", type=float, default=0.06,
                    help="seconds between call starts (>= 0.056 keeps quorvane's limiter idle)")
    args = ap.parse_args(argv)
    if args.serve:
        return serve()
    if args.small < 2 or args.large < 2 or args.rounds < 1 or args.pace < 0:
        ap.error("--small and --large must be at least 2, --rounds at least 1, --pace not negative")

    if quorvane_module() is None:
        print("note: quorvane data bindings not available (no DataApi / DataApiSync): "
              "measuring the other clients only\n")
    budget = args.rounds * args.pace * (9 * args.small + 6 * args.large)
    print(f"running about {budget:.0f} s or more (the large answers take what they take)...\n",
          flush=True)
    t0 = time.perf_counter()
    clients = run_all(args)
    print_report(clients, time.perf_counter() - t0, args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
