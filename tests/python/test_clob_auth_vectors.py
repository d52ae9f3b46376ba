"""The order-book client's authentication vectors are computed independently
of the C++ code; the committed file must be exactly what the script makes."""

import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent.parent


def test_committed_vectors_match_the_independent_computation():
    run = subprocess.run(
        [sys.executable, str(ROOT / "tests" / "vectors" / "clob_auth_vectors.py"), "--check"],
        capture_output=True,
        text=True,
    )
    assert run.returncode == 0, run.stderr
