"""A smoke run of the benchmark with tiny counts: every client path runs and
returns complete answers (the bench checks the trade counts itself). Timings
are printed, never asserted. Needs the competitor packages that
scripts/bench-python installs.

Run with:  python3 -m pytest bench/python
"""

import subprocess
import sys
from pathlib import Path

import pytest

HERE = Path(__file__).resolve().parent

for name in ("requests", "httpx", "aiohttp", "orjson", "pydantic"):
    pytest.importorskip(name, reason="run scripts/bench-python once to install the compared clients")


def test_every_client_path_runs_and_prints_one_table():
    r = subprocess.run([sys.executable, str(HERE / "bench_data.py"), "--small", "3", "--large", "2",
                        "--pace", "0"], capture_output=True, text=True, timeout=120, cwd="/")
    assert r.returncode == 0, r.stderr
    rows = [l for l in r.stdout.splitlines() if l.startswith(("small answer  ", "5000 trades  "))]
    assert len(rows) == 12
    quorvane_rows = [l for l in rows if "quorvane" in l]
    assert len(quorvane_rows) == 4 and not any("not available" in l for l in quorvane_rows)
    assert "rate limits stay on" in r.stdout
