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

for name in ("requests", "httpx", "aiohttp", "orjson", "pydantic", "msgspec", "pycurl"):
    pytest.importorskip(name, reason="run scripts/bench-python once to install the compared clients")


def test_every_client_path_runs_and_prints_one_table():
    r = subprocess.run([sys.executable, str(HERE / "bench_data.py"), "--rounds", "2", "--small", "3",
                        "--large", "2", "--pace", "0"], capture_output=True, text=True, timeout=180,
                       cwd="/")
    assert r.returncode == 0, r.stderr
    rows = [l for l in r.stdout.splitlines()
            if l.startswith(("small answer  ", "5000 trades  ", "decode only  "))]
    assert len(rows) == 18
    assert not any("not available" in l for l in rows)
    assert len([l for l in rows if "quorvane" in l]) == 4
    ratios = [l for l in r.stdout.splitlines() if l.startswith("ratio  ")]
    assert len(ratios) == 10 and not any("not measured" in l for l in ratios)
    assert "rate limits stay on" in r.stdout
