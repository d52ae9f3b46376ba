#!/usr/bin/env python3
"""The record-decoding benchmark of the market-metadata bindings: one answer
of 1,000 markets (most of their 143 keys present, tokens, tags, a rewards
object) decoded into objects whose every attribute is read, by quorvane and by
what a Python user would otherwise write, all fetching from one fast local
server (a separate process on 127.0.0.1) that answers pre-built bytes.

Rows:
  * the floor: the answer fetched over a keep-alive socket, not decoded;
  * quorvane: GammaSync().markets().list(...) giving Market objects, every
    attribute of every market read; and the same with to_dict() of each;
  * json + pydantic: json.loads and strict pydantic models of the same shape
    (143 aliased fields, nested token and tag models, rewards as a dict);
  * msgspec: msgspec.json.decode into Structs of the same shape (renamed fields).
Both peers' models are made from one field table (gamma_sample_data.MARKET_FIELDS)
and fetch through the same raw socket as the floor. The table gives the median
time per call, the decoding time (the row minus the floor), its ratio to
quorvane's, and CPU seconds per 1,000 markets.

quorvane keeps its client-side rate limits on: the service allows one
"/markets" request every ~37 ms, so every client starts a call at most once per
--pace seconds; that wait is not timed.

Usage:  scripts/bench-python            (installs the peers, then runs)
        python3 bench/python/bench_gamma.py [--markets N] [--runs N] [--pace S]
"""

from __future__ import annotations

import argparse
import json
import os
import socket
import statistics
import sys
import time
from pathlib import Path
from typing import Callable, Optional

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "examples"))

import gamma_sample_data as sample  # noqa: E402
from answer_server import ServerProcess, json_answer, serve as serve_answers  # noqa: E402

FLOOR, QV, QV_DICT, PYDANTIC, MSGSPEC = ("raw socket, no decoding (floor)", "quorvane GammaSync, attributes",
                                          "quorvane GammaSync, to_dict()", "json + pydantic (strict)",
                                          "msgspec Structs")


# Keys whose attribute name is not their snake_case form.
RENAMED = {"questionID": "question_id", "denomationToken": "denomination_token"}


def snake(key: str) -> str:
    """The attribute name of a key: "volume24hrAmm" -> "volume_24hr_amm"."""
    if key in RENAMED:
        return RENAMED[key]
    out = []
    for i, c in enumerate(key):
        prev = key[i - 1] if i else ""
        if c.isupper():
            out.append("_" + c.lower())
        elif c.isdigit() and prev.isalpha():
            out.append("_" + c)
        else:
            out.append(c)
    return "".join(out)


# The attributes a quorvane Market exposes, read from every client's objects.
def market_attrs(q) -> list[str]:
    return [k for k in vars(q.Market) if not k.startswith("__") and k != "to_dict"]


# -- the server ---------------------------------------------------------------------

def serve(n: int) -> int:
    answer = json_answer(sample.markets(n))
    return serve_answers(lambda target: answer)


def local_server(n: int) -> ServerProcess:
    return ServerProcess(__file__, "--serve", str(n))


def raw_fetch(port: int, n: int) -> Callable[[], bytes]:
    """One keep-alive socket and a pre-built request; the body as bytes."""
    sock = socket.create_connection(("127.0.0.1", port))
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    request = f"GET /markets?limit={n} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n".encode()

    def fetch() -> bytes:
        sock.sendall(request)
        data = bytearray()
        while b"\r\n\r\n" not in data:
            data += sock.recv(1 << 20)
        end = data.index(b"\r\n\r\n")
        length = int(bytes(data[:end]).lower().split(b"content-length:")[1].split(b"\r\n")[0])
        body = data[end + 4:]
        while len(body) < length:
            body += sock.recv(1 << 20)
        return bytes(body)

    return fetch


# -- the peers' models, from the one field table -------------------------------------

TOKEN_FIELDS = [("tokenId", "T"), ("outcome", "T"), ("price", "t"), ("winner", "b")]
TAG_FIELDS = [("id", "T"), ("slug", "T"), ("label", "T"), ("forceShow", "b"), ("publishedAt", "t"),
              ("createdBy", "i"), ("updatedBy", "i"), ("createdAt", "t"), ("updatedAt", "t"),
              ("forceHide", "b"), ("isCarousel", "b")]


def peer_type(kind: str, token, tag):
    return {"T": str, "t": Optional[str], "f": Optional[float], "b": Optional[bool], "i": Optional[int],
            "j": Optional[dict], "tokens": list[token], "tags": list[tag]}[kind]


def pydantic_models(pydantic):
    from pydantic import ConfigDict, Field, TypeAdapter, create_model

    config = ConfigDict(strict=True, populate_by_name=True)

    def model(name, fields, token=None, tag=None):
        columns = {}
        for key, kind in fields:
            t = peer_type(kind, token, tag)
            default = ... if kind == "T" else [] if kind in ("tokens", "tags") else None
            columns[snake(key)] = (t, Field(default=default, alias=key))
        return create_model(name, __config__=config, **columns)

    token = model("Token", TOKEN_FIELDS)
    tag = model("Tag", TAG_FIELDS)
    market = model("Market", sample.MARKET_FIELDS, token, tag)
    return TypeAdapter(list[market])


def msgspec_types(msgspec):
    def struct(name, fields, token=None, tag=None):
        columns = []
        for key, kind in fields:
            t = peer_type(kind, token, tag)
            if kind == "T":
                columns.append((snake(key), t))
            elif kind in ("tokens", "tags"):
                columns.append((snake(key), t, msgspec.field(default_factory=list)))
            else:
                columns.append((snake(key), t, None))
        return msgspec.defstruct(name, columns, kw_only=True, rename={snake(k): k for k, _ in fields})

    token = struct("Token", TOKEN_FIELDS)
    tag = struct("Tag", TAG_FIELDS)
    return list[struct("Market", sample.MARKET_FIELDS, token, tag)]


# -- measuring ----------------------------------------------------------------------------

def read_all(objs, attrs) -> int:
    n = 0
    for o in objs:
        for a in attrs:
            getattr(o, a)
        n += 1
    return n


def measure(call: Callable[[], int], expected: int, runs: int, warmup: int, pace: float) -> tuple[list, float]:
    times = []
    next_start = 0.0
    cpu = 0.0
    for i in range(warmup + runs):
        wait = next_start - time.perf_counter()
        if wait > 0:
            time.sleep(wait)  # not timed; process_time does not count it
        t0 = time.perf_counter()
        c0 = time.process_time()
        got = call()
        c1 = time.process_time()
        t1 = time.perf_counter()
        if got != expected:
            raise RuntimeError(f"expected {expected} markets, got {got}")
        if i >= warmup:
            times.append(t1 - t0)
            cpu += c1 - c0
        next_start = t0 + pace
    return times, cpu


def run(args) -> list[tuple[str, Optional[list], float, str]]:
    import quorvane as q

    def optional(name):
        try:
            return __import__(name)
        except ImportError:
            return None

    pydantic, msgspec = optional("pydantic"), optional("msgspec")
    n, runs, pace = args.markets, args.runs, args.pace
    attrs = market_attrs(q)
    rows = []
    with local_server(n) as srv:
        fetch = raw_fetch(srv.port, n)

        def floor():
            return fetch().count(b'"conditionId"')

        rows.append((FLOOR, *measure(floor, n, runs, 2, pace), ""))

        markets = q.GammaSync(base_url=f"http://127.0.0.1:{srv.port}").markets()
        rows.append((QV, *measure(lambda: read_all(markets.list(limit=n), attrs), n, runs, 2, pace), ""))
        rows.append((QV_DICT, *measure(lambda: sum(1 for m in markets.list(limit=n) if m.to_dict()), n, runs, 2,
                                       pace), ""))
        if pydantic:
            adapter = pydantic_models(pydantic)
            rows.append((PYDANTIC, *measure(lambda: read_all(adapter.validate_python(json.loads(fetch())), attrs),
                                            n, runs, 2, pace), ""))
        else:
            rows.append((PYDANTIC, None, 0.0, "pydantic not installed"))
        if msgspec:
            decoder = msgspec.json.Decoder(msgspec_types(msgspec))
            rows.append((MSGSPEC, *measure(lambda: read_all(decoder.decode(fetch()), attrs), n, runs, 2, pace), ""))
        else:
            rows.append((MSGSPEC, None, 0.0, "msgspec not installed"))
    return rows


def print_table(rows, args, elapsed: float) -> None:
    medians = {name: statistics.median(t) for name, t, _, _ in rows if t}
    floor = medians[FLOOR]
    qv = medians[QV] - floor
    header = ("client", "median ms", "decode ms", "decode / quorvane", "CPU s per 1,000 markets")
    lines = []
    for name, times, cpu, note in rows:
        if not times:
            lines.append((name, "-", "-", "-", note))
            continue
        med = medians[name]
        decode = med - floor
        ratio = "-" if name == FLOOR else f"{decode / qv:.2f}x" if qv > 0 else "-"
        per_1000 = cpu / (len(times) * args.markets) * 1000
        lines.append((name, f"{med * 1000:.2f}", "-" if name == FLOOR else f"{decode * 1000:.2f}", ratio,
                      f"{per_1000:.3f}"))
    widths = [max(len(h), *(len(l[i]) for l in lines)) for i, h in enumerate(header)]

    def line(vals):
        return "  ".join(v.ljust(w) if i == 0 else v.rjust(w) for i, (v, w) in enumerate(zip(vals, widths)))

    print(f"{args.markets} markets per answer, {args.runs} timed calls per row "
          f"(after 2 warm-up calls); every attribute of every market read")
    print(line(header))
    print(line(["-" * w for w in widths]))
    for l in lines:
        print(line(l))
    print(f"\nPython {sys.version.split()[0]} on {os.cpu_count()} CPUs; every client starts a call at most every "
          f"{args.pace * 1000:.0f} ms (quorvane's rate limits stay on); that wait is not timed. "
          f"Total {elapsed:.1f} s.")


def main(argv: list[str] | None = None) -> int:
    ap = argparse.ArgumentParser(description="market-metadata record decoding: quorvane, pydantic, msgspec")
    ap.add_argument("--serve", type=int, help=argparse.SUPPRESS)
    ap.add_argument("--markets", type=int, default=1000, help="markets per answer (default 1000)")
    ap.add_argument("--runs", type=int, default=30, help="timed calls per row (default 30)")
    ap.add_argument("--pace", type=float, default=0.04,
                    help="seconds between the starts of two calls (default 0.04)")
    args = ap.parse_args(argv)
    if args.serve is not None:
        return serve(args.serve)
    if args.markets < 1 or args.runs < 1 or args.pace < 0:
        ap.error("--markets and --runs must be at least 1, --pace not negative")
    t0 = time.perf_counter()
    rows = run(args)
    print_table(rows, args, time.perf_counter() - t0)
    return 0


if __name__ == "__main__":
    sys.exit(main())
