"""Interpreter exit while native work is in flight: exit code 0, no crash,
no hang."""

import json
import os
import subprocess
import sys
from pathlib import Path

import pytest

from conftest import find_testkit_dir

HERE = Path(__file__).resolve().parent

BLOCKING = """
import threading, time, _quorvane_testkit as t
k = t.KitSync(base_url=URL)
threading.Thread(target=k.fetch, args=("/slow",), daemon=True).start()
time.sleep(0.3)
"""

AWAITED = """
import asyncio, _quorvane_testkit as t
async def main():
    k = t.Kit(base_url=URL)
    fut = k.fetch("/slow")
    await asyncio.sleep(0.3)
asyncio.run(main())
"""

# Both call shapes parked in a retry sleep after a real 429: the answer is
# held until the sleep ends, which is after exit (Retry-After 5) or while the
# interpreter is finalising (Retry-After 0.6, so the second attempt goes out
# and its answer lands mid-exit).
RETRY_SLEEP = """
import asyncio, threading, time, _quorvane_testkit as t
async def main():
    k = t.Kit(base_url=URL)
    fut = k.fetch("/busy-async")
    await asyncio.sleep(0.3)
    assert not fut.done()
asyncio.run(main())
s = t.KitSync(base_url=URL)
th = threading.Thread(target=s.fetch, args=("/busy-sync",), daemon=True)
th.start()
time.sleep(0.3)
assert th.is_alive()
"""


def run_against(script: str, routes: dict) -> subprocess.CompletedProcess:
    srv = subprocess.Popen([sys.executable, str(HERE / "fake_server.py"), json.dumps(routes)],
                           stdout=subprocess.PIPE, text=True)
    try:
        url = srv.stdout.readline().strip()
        env = dict(os.environ, PYTHONPATH=os.pathsep.join([str(find_testkit_dir()), os.environ.get("PYTHONPATH", "")]))
        return subprocess.run([sys.executable, "-c", f"URL = {url!r}\n" + script], env=env,
                              capture_output=True, text=True, timeout=30)
    finally:
        srv.kill()
        srv.wait()
        srv.stdout.close()


# Answers that arrive well after exit, and ones that land while the
# interpreter is finalising.
@pytest.mark.parametrize("delay", [0.31, 0.34, 1.0])
@pytest.mark.parametrize("script", [BLOCKING, AWAITED], ids=["blocking", "awaited"])
def test_exit_with_work_in_flight(kit, script, delay):
    out = run_against(script, {"/slow": [{"status": 200, "body": "{}", "delay": delay}]})
    assert out.returncode == 0, out.stderr
    assert out.stderr == ""


@pytest.mark.parametrize("retry_after", ["5", "0.6"])
def test_exit_while_a_retry_sleep_is_in_flight(kit, retry_after):
    busy = [{"status": 429, "headers": {"Retry-After": retry_after}, "body": "{}"},
            {"status": 200, "body": "{}", "delay": 0.2}]
    out = run_against(RETRY_SLEEP, {"/busy-async": busy, "/busy-sync": busy})
    assert out.returncode == 0, out.stderr
    assert out.stderr == ""
