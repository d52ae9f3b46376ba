"""Sample data of the bundled fake market-metadata ("Gamma") service, also
used by the record-decoding benchmark.

Everything here is made up for this project: event and market titles, slugs,
addresses and figures are invented, generated deterministically from a fixed
seed so the walk-through prints the same tables on every run.

The answers carry the service's JSON keys and value types exactly (a market's
figures partly as text, "outcomes" and "outcomePrices" as JSON arrays inside
a string, "rewards" an object), because the client decodes them strictly: a
wrong type fails the whole call.
"""

from __future__ import annotations

import hashlib
import json
import random

SEED = 20250815
IMAGE_HOST = "https://assets.example.invalid"

# Every key of a market answer and its kind: "T" text (always present), "t"
# text, "f" number, "b" flag, "i" integer, "j" object, "tokens" / "tags" lists.
MARKET_FIELDS = [
    ("id", "T"), ("conditionId", "T"), ("questionID", "t"), ("slug", "t"), ("tokens", "tokens"),
    ("rewards", "j"), ("minimumOrderSize", "t"), ("minimumTickSize", "t"), ("description", "t"),
    ("category", "t"), ("endDateIso", "t"), ("startDateIso", "t"), ("question", "T"),
    ("minIncentiveSize", "t"), ("maxIncentiveSpread", "t"), ("submitted_by", "t"), ("volume24hr", "f"),
    ("volume1wk", "f"), ("volume1mo", "f"), ("volume1yr", "f"), ("liquidity", "t"), ("tags", "tags"),
    ("negRisk", "b"), ("negRiskMarketId", "t"), ("negRiskRequestId", "t"), ("commentCount", "i"),
    ("twitterCardImage", "t"), ("resolutionSource", "t"), ("ammType", "t"), ("sponsorName", "t"),
    ("sponsorImage", "t"), ("xAxisValue", "t"), ("yAxisValue", "t"), ("denomationToken", "t"), ("fee", "t"),
    ("image", "t"), ("icon", "t"), ("lowerBound", "t"), ("upperBound", "t"), ("outcomes", "t"),
    ("outcomePrices", "t"), ("volume", "t"), ("active", "b"), ("marketType", "t"), ("formatType", "t"),
    ("lowerBoundDate", "t"), ("upperBoundDate", "t"), ("closed", "b"), ("marketMakerAddress", "T"),
    ("createdBy", "i"), ("updatedBy", "i"), ("createdAt", "t"), ("updatedAt", "t"), ("closedTime", "t"),
    ("wideFormat", "b"), ("new", "b"), ("mailchimpTag", "t"), ("featured", "b"), ("archived", "b"),
    ("resolvedBy", "t"), ("restricted", "b"), ("marketGroup", "i"), ("groupItemTitle", "t"),
    ("groupItemThreshold", "t"), ("umaEndDate", "t"), ("umaResolutionStatus", "t"), ("umaEndDateIso", "t"),
    ("umaResolutionStatuses", "t"), ("enableOrderBook", "b"), ("orderPriceMinTickSize", "f"),
    ("orderMinSize", "f"), ("curationOrder", "i"), ("volumeNum", "f"), ("liquidityNum", "f"),
    ("hasReviewedDates", "b"), ("readyForCron", "b"), ("commentsEnabled", "b"), ("gameStartTime", "t"),
    ("secondsDelay", "i"), ("clobTokenIds", "t"), ("disqusThread", "t"), ("shortOutcomes", "t"),
    ("teamAid", "t"), ("teamBid", "t"), ("umaBond", "t"), ("umaReward", "t"), ("fpmmLive", "b"),
    ("volume24hrAmm", "f"), ("volume1wkAmm", "f"), ("volume1moAmm", "f"), ("volume1yrAmm", "f"),
    ("volume24hrClob", "f"), ("volume1wkClob", "f"), ("volume1moClob", "f"), ("volume1yrClob", "f"),
    ("volumeAmm", "f"), ("volumeClob", "f"), ("liquidityAmm", "f"), ("liquidityClob", "f"),
    ("makerBaseFee", "i"), ("takerBaseFee", "i"), ("customLiveness", "i"), ("acceptingOrders", "b"),
    ("notificationsEnabled", "b"), ("score", "i"), ("creator", "t"), ("ready", "b"), ("funded", "b"),
    ("pastSlugs", "t"), ("readyTimestamp", "t"), ("fundedTimestamp", "t"), ("acceptingOrdersTimestamp", "t"),
    ("competitive", "f"), ("rewardsMinSize", "f"), ("rewardsMaxSpread", "f"), ("spread", "f"),
    ("automaticallyResolved", "b"), ("automaticallyActive", "b"), ("oneDayPriceChange", "f"),
    ("oneHourPriceChange", "f"), ("oneWeekPriceChange", "f"), ("oneMonthPriceChange", "f"),
    ("oneYearPriceChange", "f"), ("lastTradePrice", "f"), ("bestBid", "f"), ("bestAsk", "f"),
    ("clearBookOnStart", "b"), ("chartColor", "t"), ("seriesColor", "t"), ("showGmpSeries", "b"),
    ("showGmpOutcome", "b"), ("manualActivation", "b"), ("negRiskOther", "b"), ("gameId", "t"),
    ("groupItemRange", "t"), ("sportsMarketType", "t"), ("line", "f"), ("pendingDeployment", "b"),
    ("deploying", "b"), ("deployingTimestamp", "t"), ("scheduleDeploymentTimestamp", "t"),
    ("rfqEnabled", "b"), ("eventStartTime", "t"),
]

TAGS = [
    {"id": "101", "slug": "weather", "label": "Weather"},
    {"id": "102", "slug": "sailing", "label": "Sailing"},
    {"id": "103", "slug": "civic", "label": "Civic"},
    {"id": "104", "slug": "science", "label": "Science"},
    {"id": "105", "slug": "festivals", "label": "Festivals"},
]

SERIES = [
    {"id": "9001", "slug": "harbour-weekly", "title": "Harbour weekly", "ticker": "harbour-weekly",
     "seriesType": "single", "recurrence": "weekly"},
    {"id": "9002", "slug": "valley-seasons", "title": "Valley seasons", "ticker": "valley-seasons",
     "seriesType": "single", "recurrence": "monthly"},
]

# (event title, tag slug, series index or None, market questions)
EVENT_THEMES = [
    ("Northport harbour regatta", "sailing", 0,
     ["Will the Blue Heron crew win?", "Will more than 40 boats start?", "Will the race be postponed?"]),
    ("Rainfall in Eastvale this spring", "weather", 1,
     ["Will April rainfall exceed 80 mm?", "Will May be drier than April?"]),
    ("Lakeside council budget vote", "civic", None,
     ["Will the budget pass at first reading?", "Will the library fund grow?",
      "Will the vote be unanimous?", "Will the session run past midnight?"]),
    ("Comet sighting over Brightmoor", "science", None,
     ["Will the comet be visible to the naked eye?", "Will the observatory open late?"]),
    ("Summer lantern festival", "festivals", 1,
     ["Will attendance pass 20,000?", "Will the parade start on time?", "Will it rain on opening night?"]),
    ("Westbay ferry timetable", "civic", 0,
     ["Will a night ferry be added?", "Will fares stay unchanged?"]),
    ("Glacier Point snowfall", "weather", 1,
     ["Will the first snow fall before November?", "Will the pass close for a week?"]),
    ("Old Mill rowing cup", "sailing", 0,
     ["Will the home club win?", "Will the course record fall?"]),
]


def _hex(label: str, nbytes: int) -> str:
    digest = b""
    counter = 0
    while len(digest) < nbytes:
        digest += hashlib.sha256(f"{label}/{counter}".encode()).digest()
        counter += 1
    return "0x" + digest[:nbytes].hex()


def slugify(text: str) -> str:
    out = "".join(c.lower() if c.isalnum() else "-" for c in text)
    return "-".join(p for p in out.split("-") if p)


def token_id(label: str) -> str:
    return str(int(_hex("token:" + label, 32), 16))


def _date(rng: random.Random, year: int = 2031) -> str:
    return f"{year}-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d}"


def _timestamp(rng: random.Random) -> str:
    return f"{_date(rng)}T{rng.randint(0, 23):02d}:{rng.randint(0, 59):02d}:00Z"


def tag(slug: str) -> dict:
    t = next(t for t in TAGS if t["slug"] == slug)
    return dict(t, forceShow=False, forceHide=False, isCarousel=False, publishedAt="2030-01-01 00:00:00+00",
                createdBy=7, updatedBy=7, createdAt="2030-01-01T00:00:00Z", updatedAt="2030-06-01T00:00:00Z")


def market(number: int, question: str, tag_slug: str, closed: bool = False, seed: int = SEED) -> dict:
    """One market with (nearly) every key of the service's answer present."""
    rng = random.Random(seed * 1000 + number)
    slug = slugify(question)[:60]
    yes = round(rng.uniform(0.03, 0.97), 2)
    prices = [yes, round(1 - yes, 2)]
    volume = round(rng.uniform(500, 250_000), 2)
    liquidity = round(rng.uniform(100, 40_000), 2)
    tokens = [{"tokenId": token_id(f"{slug}:{i}"), "outcome": o, "price": str(p), "winner": False}
              for i, (o, p) in enumerate(zip(("Yes", "No"), prices))]
    special = {
        "id": str(5000 + number), "conditionId": _hex(f"condition:{number}", 32), "questionID": _hex(f"q:{number}", 32),
        "slug": slug, "question": question, "tokens": tokens, "tags": [tag(tag_slug)],
        "rewards": {"rates": [{"assetAddress": _hex("asset", 20), "rewardsDailyRate": 5}], "minSize": 50,
                    "maxSpread": 3.5},
        "description": f"This market resolves Yes if: {question[:-1].lower()}.", "category": tag_slug.title(),
        "outcomes": json.dumps(["Yes", "No"]), "outcomePrices": json.dumps([str(p) for p in prices]),
        "clobTokenIds": json.dumps([t["tokenId"] for t in tokens]),
        "volume": str(volume), "volumeNum": volume, "liquidity": str(liquidity), "liquidityNum": liquidity,
        "active": True, "closed": closed, "archived": False, "marketMakerAddress": _hex(f"mm:{number}", 20),
        "lastTradePrice": yes, "bestBid": round(yes - 0.01, 2), "bestAsk": round(yes + 0.01, 2), "spread": 0.02,
        "image": f"{IMAGE_HOST}/markets/{slug}.png", "icon": f"{IMAGE_HOST}/markets/{slug}-icon.png",
        "denomationToken": "USDC", "submitted_by": _hex(f"sub:{number}", 20), "negRisk": False,
        "enableOrderBook": True, "acceptingOrders": not closed,
    }
    out = {}
    for key, kind in MARKET_FIELDS:
        if key in special:
            out[key] = special[key]
        elif kind in ("T", "t"):
            out[key] = _timestamp(rng) if key.endswith(("Date", "Time", "At", "Timestamp", "DateIso")) \
                else f"{key}-{number}"
        elif kind == "f":
            out[key] = round(rng.uniform(-1, 1) if "Change" in key else rng.uniform(0, 50_000), 4)
        elif kind == "b":
            out[key] = rng.random() < 0.5
        elif kind == "i":
            out[key] = rng.randint(0, 1000)
    for key in ("negRiskRequestId", "sponsorImage", "umaResolutionStatuses"):  # a few stay absent
        out.pop(key, None)
    return out


def markets(n: int, seed: int = SEED) -> list[dict]:
    """n full markets, for the benchmark."""
    themes = [(q, slug) for _, slug, _, qs in EVENT_THEMES for q in qs]
    return [market(i, f"{themes[i % len(themes)][0][:-1]} (round {i // len(themes) + 1})?",
                   themes[i % len(themes)][1], closed=i % 5 == 4, seed=seed) for i in range(n)]


def series_summary(index: int) -> dict:
    s = SERIES[index]
    return dict(s, active=True, closed=False, archived=False, volume24hr=1200.5, commentCount=4,
                createdAt="2030-03-01T00:00:00Z")


def events() -> list[dict]:
    """The fake service's events, each with its markets, tag and series."""
    out = []
    number = 0
    for i, (title, tag_slug, series_index, questions) in enumerate(EVENT_THEMES):
        rng = random.Random(SEED + i)
        closed = i in (5, 7)
        ms = []
        for q in questions:
            ms.append(market(number, q, tag_slug, closed=closed))
            number += 1
        slug = slugify(title)
        out.append({
            "id": str(800 + i), "ticker": slug, "slug": slug, "title": title,
            "description": f"Markets on the {title.lower()}.", "startDate": _timestamp(rng),
            "endDate": _timestamp(rng), "image": f"{IMAGE_HOST}/events/{slug}.png",
            "icon": f"{IMAGE_HOST}/events/{slug}-icon.png", "active": True, "closed": closed,
            "archived": False, "featured": i == 0, "restricted": False,
            "liquidity": round(sum(m["liquidityNum"] for m in ms), 2),
            "volume24hr": round(rng.uniform(100, 20_000), 2), "volume1wk": round(rng.uniform(20_000, 90_000), 2),
            "volume1mo": round(rng.uniform(90_000, 400_000), 2), "openInterest": round(rng.uniform(0, 5000), 2),
            "category": tag_slug.title(), "commentsEnabled": True, "competitive": round(rng.random(), 3),
            "negRisk": False, "createdAt": _timestamp(rng), "updatedAt": _timestamp(rng),
            "markets": ms, "tags": [tag(tag_slug)],
            "series": [] if series_index is None else [series_summary(series_index)],
        })
    return out


PROFILES = [
    {"name": "harbour-watcher", "pseudonym": "Quiet-Gull", "displayUsernamePublic": True, "bio": "Sails on weekends.",
     "profileImage": f"{IMAGE_HOST}/profiles/gull.png", "proxyWallet": _hex("wallet:gull", 20)},
    {"name": "rain-gauge", "pseudonym": "Patient-Heron", "displayUsernamePublic": False, "bio": None,
     "profileImage": None, "proxyWallet": _hex("wallet:heron", 20)},
]
