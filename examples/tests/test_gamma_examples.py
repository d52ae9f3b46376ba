"""Tests of the Gamma part of the demo: the fake market-metadata service and
the walk-through.

The fake's answers are checked by the client itself: it decodes every answer
strictly (a missing required key or a wrong type fails the whole call), so
every route the walk-through uses is fetched through quorvane.
"""

from __future__ import annotations

import json
import signal
import subprocess
import sys
import urllib.request
from pathlib import Path

import pytest

import quorvane

EXAMPLES = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(EXAMPLES))

import gamma_sample_data as sample  # noqa: E402
from fake_gamma_service import FakeGammaService  # noqa: E402


@pytest.fixture(scope="module")
def service():
    with FakeGammaService() as s:
        yield s


@pytest.fixture(scope="module")
def gamma(service):
    return quorvane.GammaSync(base_url=service.url)


def test_every_event_and_market_decodes(gamma):
    events = gamma.events().list(limit=100)
    assert [e.id for e in events] == [e["id"] for e in sample.events()]
    for e in events:
        assert gamma.events().get(e.id).to_dict() == e.to_dict()
        assert gamma.events().get_by_slug(e.slug).id == e.id
        for m in e.markets:
            market = gamma.markets().get(m["id"])
            assert market.to_dict() == m
            assert gamma.markets().get_by_slug(market.slug).id == market.id


def test_market_answers_carry_the_record_keys(gamma):
    market = gamma.markets().list(limit=1)[0]
    written = set(market.to_dict())
    assert written == {key for key, _ in sample.MARKET_FIELDS} and len(written) == 143
    sent = sample.markets(1)[0]
    assert len(sent) >= 140 and set(sent) <= written
    assert json.loads(market.outcomes) == ["Yes", "No"] and len(json.loads(market.outcome_prices)) == 2
    assert type(market.to_dict()["rewards"]) is dict


def test_filters_and_paging(gamma):
    everything = gamma.events().list(limit=100)
    open_events = gamma.events().list(closed=False, limit=100)
    assert open_events and all(e.closed is False for e in open_events)
    assert len(open_events) < len(everything)
    by_volume = gamma.events().list(order="volume", ascending=False, limit=3)
    assert [e.volume_1wk for e in by_volume] == sorted((e.volume_1wk for e in everything), reverse=True)[:3]
    assert [e.id for e in gamma.events().list(offset=2, limit=2)] == [e.id for e in everything[2:4]]
    sailing = gamma.events().list(tag_slug="sailing", limit=100)
    assert sailing and all(e.tags[0]["slug"] == "sailing" for e in sailing)
    slug = everything[1].slug
    assert [e.slug for e in gamma.events().list(slug=[slug])] == [slug]
    closed_markets = gamma.markets().list(closed=True, limit=100)
    assert closed_markets and all(m.closed for m in closed_markets)


def test_search_health_and_failures(gamma):
    found = gamma.search().public_search("harbour")
    assert [e["slug"] for e in found.events] == ["northport-harbour-regatta"]
    assert found.tags and found.profiles[0]["name"] == "harbour-watcher"
    empty = gamma.search().public_search("")
    assert (empty.events, empty.tags, empty.profiles) == ([], [], [])
    assert gamma.health().ping() >= 0
    with pytest.raises(quorvane.ApiError, match="^API error: 404"):
        gamma.markets().get("no-such-market")
    with pytest.raises(quorvane.ValidationError):
        gamma.events().list(order="no-such-order")


def test_cli_prints_its_url_first_and_stops_on_sigterm():
    p = subprocess.Popen([sys.executable, str(EXAMPLES / "fake_gamma_service.py"), "--port", "0"],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        url = p.stdout.readline().strip()
        assert url.startswith("http://127.0.0.1:") and url.endswith("/")
        with urllib.request.urlopen(url + "status", timeout=10) as r:
            assert r.read() == b"OK"
        p.send_signal(signal.SIGTERM)
        assert p.wait(timeout=10) == 0
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()


def walkthrough(base_url, *extra):
    # Run from outside the source tree so the installed package is imported.
    return subprocess.run([sys.executable, str(EXAMPLES / "gamma_quickstart.py"), "--base-url", base_url,
                           *extra], capture_output=True, text=True, timeout=120, cwd="/")


def test_walkthrough_prints_both_runs(service):
    r = walkthrough(service.url)
    assert r.returncode == 0, r.stderr
    out = r.stdout
    for header in ("== GammaSync (blocking)", "== Gamma (asyncio)"):
        assert header in out
    for title in ("Open events, by week volume", "Markets of \"", "Market by slug \"", "Search \"harbour\": events"):
        assert out.count(title) == 2, title
    assert out.count("Northport harbour regatta") >= 4 and out.count("harbour-watcher") == 2
    # The two runs print the same tables (the ping time aside).
    sync_part, async_part = out.split("== Gamma (asyncio)")
    assert sync_part.split("\n", 1)[1].strip() == async_part.split("\n", 1)[1].strip()


def test_walkthrough_reports_a_failure_in_one_line():
    # Port 9 on loopback: nothing listens there, so the connection is refused.
    r = walkthrough("http://127.0.0.1:9/", "--only", "sync")
    assert r.returncode == 1
    lines = r.stderr.strip().splitlines()
    assert len(lines) == 1 and lines[0].startswith("gamma quickstart: NetworkError: "), r.stderr
