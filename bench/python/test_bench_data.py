"""A smoke run of the benchmark with tiny counts: every client path runs and
returns complete answers (the bench checks the trade counts itself). Timings
are printed, never asserted.

Run with:  python3 -m pytest bench/python
"""

import os
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
STUB = HERE.parent.parent / "examples" / "tests" / "stub"


def test_every_client_path_runs_and_prints_one_table():
    env = dict(os.environ, PYTHONPATH=str(STUB) + os.pathsep + os.environ.get("PYTHONPATH", ""))
    r = subprocess.run([sys.executable, str(HERE / "bench_data.py"), "--small", "3", "--large", "2",
                        "--pace", "0", "--allow-stub"],
                       capture_output=True, text=True, timeout=120, env=env)
    assert r.returncode == 0, r.stderr
    lines = r.stdout.splitlines()
    rows = [l for l in lines if l.startswith(("small answer  ", "5000 trades  "))]
    assert len(rows) == 12
    quorvane_rows = [l for l in rows if "quorvane" in l]
    assert len(quorvane_rows) == 4 and not any("not available" in l for l in quorvane_rows)
    assert "rate limits stay on" in r.stdout


def test_the_stand_in_is_never_reported_as_quorvane():
    env = dict(os.environ, PYTHONPATH=str(STUB))
    r = subprocess.run([sys.executable, str(HERE / "bench_data.py"), "--small", "2", "--large", "2",
                        "--pace", "0"], capture_output=True, text=True, timeout=120, env=env)
    assert r.returncode == 0, r.stderr
    assert "quorvane data bindings not available" in r.stdout
