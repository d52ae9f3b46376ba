"""A smoke run of the market-metadata benchmark with tiny counts: every row
runs and decodes complete answers (the bench checks the market counts
itself). Timings are printed, never asserted. Needs the peers that
scripts/bench-python installs.

Run with:  python3 -m pytest bench/python
"""

import subprocess
import sys
from pathlib import Path

import pytest

HERE = Path(__file__).resolve().parent

for name in ("pydantic", "msgspec"):
    pytest.importorskip(name, reason="run scripts/bench-python once to install the compared libraries")


def test_every_row_runs_and_prints_one_table():
    r = subprocess.run([sys.executable, str(HERE / "bench_gamma.py"), "--markets", "5", "--runs", "2",
                        "--pace", "0.04"], capture_output=True, text=True, timeout=120, cwd="/")
    assert r.returncode == 0, r.stderr
    rows = [l for l in r.stdout.splitlines()
            if l.startswith(("raw socket", "quorvane", "json + pydantic", "msgspec"))]
    assert len(rows) == 5
    assert not any("not installed" in l for l in rows)
    assert "rate limits stay on" in r.stdout
