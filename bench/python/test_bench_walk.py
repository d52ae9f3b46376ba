"""A smoke run of the page-walk benchmark with tiny counts: every client walks
the whole feed (the bench checks the row counts itself). Timings are printed,
never asserted. Needs the compared packages that scripts/bench-python installs.

Run with:  python3 -m pytest bench/python
"""

import subprocess
import sys
from pathlib import Path

import pytest

HERE = Path(__file__).resolve().parent

for name in ("httpx", "aiohttp", "orjson"):
    pytest.importorskip(name, reason="run scripts/bench-python once to install the compared clients")


def test_every_client_walks_the_feed_and_one_table_is_printed():
    r = subprocess.run([sys.executable, str(HERE / "bench_walk.py"), "--pages", "3", "--rows", "4",
                        "--walks", "1", "--pace", "0"], capture_output=True, text=True, timeout=120,
                       cwd="/")
    assert r.returncode == 0, r.stderr
    rows = [l for l in r.stdout.splitlines() if l.startswith(("quorvane ", "httpx ", "aiohttp "))]
    assert len(rows) == 4 and not any("not available" in l for l in rows)
    assert "rate limits stay on" in r.stdout
