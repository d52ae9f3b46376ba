"""Shared fixtures: the fake HTTP server, and the test-only extension
`_quorvane_testkit` (built from tests/python_ext by `make py-test`, or found
through QUORVANE_TESTKIT_DIR)."""

import importlib
import os
import sys
from pathlib import Path

import pytest

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

from fake_server import Answer, FakeServer  # noqa: E402

ROOT = HERE.parent.parent


def find_testkit_dir() -> Path | None:
    candidates = [os.environ.get("QUORVANE_TESTKIT_DIR"), ROOT / "build" / "testkit"]
    for c in candidates:
        if c and list(Path(c).glob("_quorvane_testkit*.so")):
            return Path(c)
    return None


@pytest.fixture(scope="session")
def kit():
    d = find_testkit_dir()
    if d is None:
        pytest.fail("the test-only extension is not built: run `make testkit` "
                    "or set QUORVANE_TESTKIT_DIR")
    if str(d) not in sys.path:
        sys.path.insert(0, str(d))
    return importlib.import_module("_quorvane_testkit")


@pytest.fixture
def server():
    srv = FakeServer().start()
    yield srv
    srv.stop()


__all__ = ["Answer", "FakeServer"]
