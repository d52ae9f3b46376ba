"""Sample data for the bundled fake data service and the Python benchmark.

Everything here is made up for this project: wallets are hex strings derived
from a fixed seed, market titles and trader names are invented. The data is
generated deterministically, so the demo prints the same tables on every run
and tests can rely on its shape.

The records carry the same JSON keys and value types as the real service's
first-generation answers (camelCase keys, numbers as JSON numbers, ranks as
text), because the client decodes them strictly: a missing required key or a
wrong type fails the whole call.
"""

from __future__ import annotations

import hashlib
import random
from dataclasses import dataclass

SEED = 20250701
NOW = 1751328000  # 2025-07-01T00:00:00Z: "now" for the sample history
ICON_HOST = "https://assets.example.invalid"


def _hex(label: str, nbytes: int) -> str:
    """A stable pseudo-random 0x-hex string for a label."""
    digest = b""
    counter = 0
    while len(digest) < nbytes:
        digest += hashlib.sha256(f"{label}/{counter}".encode()).digest()
        counter += 1
    return "0x" + digest[:nbytes].hex()


def wallet_address(label: str) -> str:
    return _hex("wallet:" + label, 20)


def token_id(label: str) -> str:
    """Outcome tokens are identified by large decimal integers."""
    return str(int(_hex("token:" + label, 32), 16))


@dataclass(frozen=True)
class Market:
    title: str
    slug: str
    event_slug: str
    event_id: int
    end_date: str
    yes_price: float  # current price of the first outcome
    outcomes: tuple[str, str] = ("Yes", "No")

    @property
    def condition_id(self) -> str:
        return _hex("condition:" + self.slug, 32)

    def asset(self, outcome_index: int) -> str:
        return token_id(f"{self.slug}:{outcome_index}")

    def price(self, outcome_index: int) -> float:
        return round(self.yes_price if outcome_index == 0 else 1.0 - self.yes_price, 3)

    @property
    def icon(self) -> str:
        return f"{ICON_HOST}/markets/{self.slug}.png"


@dataclass(frozen=True)
class Trader:
    label: str
    name: str
    pseudonym: str
    bio: str
    x_username: str | None
    verified: bool

    @property
    def wallet(self) -> str:
        return wallet_address(self.label)

    @property
    def profile_image(self) -> str:
        return f"{ICON_HOST}/profiles/{self.label}.png"


MARKETS: tuple[Market, ...] = (
    Market("Will the Velmora Bay bridge reopen by March 31?", "velmora-bay-bridge-reopen-march-31",
           "velmora-bay-bridge", 41001, "2026-03-31T23:59:59Z", 0.62),
    Market("Will the Kestrel-9 probe reach orbit before September?", "kestrel-9-orbit-before-september",
           "kestrel-9-launch", 41002, "2025-08-31T23:59:59Z", 0.41),
    Market("Will Team Ashgrove win the Northshore Invitational?", "ashgrove-win-northshore-invitational",
           "northshore-invitational-winner", 41003, "2025-10-12T20:00:00Z", 0.27),
    Market("Will Team Halloway win the Northshore Invitational?", "halloway-win-northshore-invitational",
           "northshore-invitational-winner", 41003, "2025-10-12T20:00:00Z", 0.35),
    Market("Will the Aurel composite index close above 4,000 on Friday?", "aurel-index-above-4000-friday",
           "aurel-index-weekly-close", 41004, "2025-07-04T20:00:00Z", 0.55),
    Market("Will Dunmere record more than 80 mm of rain in July?", "dunmere-rain-over-80mm-july",
           "dunmere-july-rainfall", 41005, "2025-07-31T23:59:59Z", 0.18),
    Market("Will Brightwater's council pass the night-market bill?", "brightwater-night-market-bill",
           "brightwater-council-vote", 41006, "2025-09-15T18:00:00Z", 0.73),
    Market("Will the Corvid Works robot finish the harbor marathon?", "corvid-robot-harbor-marathon",
           "harbor-marathon-robots", 41007, "2025-11-02T16:00:00Z", 0.09),
)

TRADERS: tuple[Trader, ...] = (
    Trader("marlow", "marlow_quant", "Copper-Heron", "Mean reversion, small size, long patience.",
           "marlowquant", True),
    Trader("tessaly", "tessaly", "Quiet-Lantern", "Weather markets and not much else.", None, False),
    Trader("brannock", "brannock.eth", "Ferrous-Otter", "Building models for fun.", "brannock_builds", True),
    Trader("idunne", "idunne_trades", "Amber-Falcon", "", None, False),
    Trader("sorrel", "sorrel", "Velvet-Minnow", "Sports, mostly tennis.", "sorrel_takes", False),
    Trader("okonkwo", "okon_k", "Granite-Moth", "Event-driven. Opinions are my own.", None, True),
)

BUILDERS = (
    ("lanternworks", True), ("tidepool-apps", True), ("quayside-labs", False), ("northgate-tools", False),
)

DEMO_WALLET = TRADERS[0].wallet
DEMO_MARKET = MARKETS[0].condition_id


def _r(x: float, digits: int = 6) -> float:
    return round(x, digits)


class SampleData:
    """All answers of the fake service, built once from the fixed seed."""

    def __init__(self, seed: int = SEED) -> None:
        rng = random.Random(seed)
        self.traders = TRADERS
        self.markets = MARKETS
        self.positions: list[dict] = []
        self.closed_positions: list[dict] = []
        self.trades: list[dict] = []
        self.activity: list[dict] = []
        for t in TRADERS:
            self._make_wallet(rng, t)
        self.trades.sort(key=lambda r: -r["timestamp"])
        self.activity.sort(key=lambda r: -r["timestamp"])
        self.leaderboard = self._make_leaderboard()
        self.builder_leaderboard, self.builder_volume = self._make_builders(rng)

    # -- per wallet ---------------------------------------------------------

    def _make_wallet(self, rng: random.Random, t: Trader) -> None:
        held = rng.sample(range(len(MARKETS)), k=rng.randint(3, 5))
        for i, mi in enumerate(held):
            m = MARKETS[mi]
            oi = rng.randint(0, 1)
            size = float(rng.randint(20, 4000))
            avg = _r(min(0.97, max(0.02, m.price(oi) + rng.uniform(-0.15, 0.15))), 4)
            self.positions.append(position_record(t, m, oi, size, avg, rng))
            # Each held position comes from a few buys (and maybe a partial sell).
            ts = NOW - rng.randint(12 * 86_400, 40 * 86_400)
            fills = rng.randint(2, 4)
            for k in range(fills):
                part = size // fills + (size % fills if k == fills - 1 else 0)
                price = _r(min(0.99, max(0.01, avg + rng.uniform(-0.03, 0.03))), 3)
                self._add_trade(t, m, oi, "BUY", part, price, ts, rng)
                ts += rng.randint(600, 3 * 86_400)  # at most 12 days in all: stays before NOW
            if rng.random() < 0.5:
                self._add_trade(t, m, oi, "SELL", float(rng.randint(1, 50)),
                                _r(m.price(oi), 3), min(ts, NOW - 60), rng)
        # A few resolved markets that the wallet no longer holds.
        for mi in rng.sample(range(len(MARKETS)), k=2):
            m = MARKETS[mi]
            oi = rng.randint(0, 1)
            bought = float(rng.randint(50, 2500))
            avg = _r(rng.uniform(0.1, 0.9), 4)
            won = rng.random() < 0.5
            ts = NOW - rng.randint(41 * 86_400, 120 * 86_400)
            self.closed_positions.append({
                "proxyWallet": t.wallet, "asset": m.asset(oi), "conditionId": m.condition_id,
                "avgPrice": avg, "totalBought": bought,
                "realizedPnl": _r(bought * ((1.0 if won else 0.0) - avg), 4),
                "curPrice": 1.0 if won else 0.0, "timestamp": ts,
                "title": m.title, "slug": m.slug, "icon": m.icon, "eventSlug": m.event_slug,
                "outcome": m.outcomes[oi], "outcomeIndex": oi,
                "oppositeOutcome": m.outcomes[1 - oi], "oppositeAsset": m.asset(1 - oi),
                "endDate": m.end_date,
            })
            if won:
                self._add_activity(t, m, "REDEEM", bought, bought, ts + 3_600, rng, outcome_index=oi)
        if rng.random() < 0.7:
            m = MARKETS[held[0]]
            amount = float(rng.randint(10, 200))
            self._add_activity(t, m, "SPLIT", amount, amount, NOW - rng.randint(86_400, 9 * 86_400), rng)
        self._add_activity(t, MARKETS[held[-1]], "REWARD", 0.0, _r(rng.uniform(0.5, 25.0), 2),
                           NOW - rng.randint(3_600, 86_400), rng)

    def _add_trade(self, t: Trader, m: Market, oi: int, side: str, size: float, price: float,
                   ts: int, rng: random.Random) -> None:
        tx = _hex(f"tx:{t.label}:{m.slug}:{ts}:{side}:{size}", 32)
        self.trades.append(trade_record(t, m, oi, side, size, price, ts, tx))
        self._add_activity(t, m, "TRADE", size, _r(size * price, 4), ts, rng,
                           outcome_index=oi, side=side, price=price, tx=tx)

    def _add_activity(self, t: Trader, m: Market, kind: str, size: float, usdc: float, ts: int,
                      rng: random.Random, *, outcome_index: int | None = None, side: str | None = None,
                      price: float | None = None, tx: str | None = None) -> None:
        self.activity.append({
            "proxyWallet": t.wallet, "timestamp": ts, "conditionId": m.condition_id, "type": kind,
            "size": size, "usdcSize": usdc,
            "transactionHash": tx or _hex(f"tx:{t.label}:{m.slug}:{ts}:{kind}", 32),
            "price": price, "asset": m.asset(outcome_index) if outcome_index is not None else None,
            # The service sends an empty side for kinds that have none.
            "side": side or "", "outcomeIndex": outcome_index,
            "title": m.title, "slug": m.slug, "icon": m.icon,
            "outcome": m.outcomes[outcome_index] if outcome_index is not None else "",
            "name": t.name, "pseudonym": t.pseudonym, "bio": t.bio,
            "profileImage": t.profile_image, "profileImageOptimized": t.profile_image,
        })

    # -- service-wide boards --------------------------------------------------

    def _make_leaderboard(self) -> list[dict]:
        rows = []
        for t in TRADERS:
            mine = [p for p in self.positions if p["proxyWallet"] == t.wallet]
            vol = sum(tr["size"] * tr["price"] for tr in self.trades if tr["proxyWallet"] == t.wallet)
            pnl = sum(p["cashPnl"] + p["realizedPnl"] for p in mine) + sum(
                c["realizedPnl"] for c in self.closed_positions if c["proxyWallet"] == t.wallet)
            rows.append({
                "rank": "0", "proxyWallet": t.wallet, "userName": t.name, "vol": _r(vol, 4),
                "pnl": _r(pnl, 4), "profileImage": t.profile_image, "xUsername": t.x_username,
                "verifiedBadge": t.verified,
            })
        return rows

    def _make_builders(self, rng: random.Random) -> tuple[list[dict], list[dict]]:
        days = [NOW - 86_400 * d for d in range(7, 0, -1)]
        volume = []
        totals: dict[str, list[float]] = {}
        for name, verified in BUILDERS:
            base = rng.uniform(20_000, 400_000)
            for day in days:
                v = _r(base * rng.uniform(0.6, 1.4), 2)
                users = rng.randint(40, 3_000)
                totals.setdefault(name, [0.0, 0])
                totals[name][0] += v
                totals[name][1] = max(totals[name][1], users)
                volume.append({
                    "dt": _iso_day(day), "builder": name,
                    "builderLogo": f"{ICON_HOST}/builders/{name}.png" if verified else None,
                    "verified": verified, "volume": v, "activeUsers": users, "rank": "0",
                })
        # Rank within each day by volume, as text like the service does.
        for day in {r["dt"] for r in volume}:
            rows = sorted((r for r in volume if r["dt"] == day), key=lambda r: -r["volume"])
            for i, r in enumerate(rows, 1):
                r["rank"] = str(i)
        board = []
        for name, verified in BUILDERS:
            vol, users = totals[name]
            board.append({
                "rank": "0", "builder": name, "volume": _r(vol, 2), "activeUsers": users,
                "verified": verified,
                "builderLogo": f"{ICON_HOST}/builders/{name}.png" if verified else None,
            })
        board.sort(key=lambda r: -r["volume"])
        for i, r in enumerate(board, 1):
            r["rank"] = str(i)
        return board, volume

    # -- per market -------------------------------------------------------------

    def holders(self, market: Market) -> list[dict]:
        """One entry per outcome token, its holders by amount, largest first."""
        out = []
        for oi in (0, 1):
            asset = market.asset(oi)
            rows = []
            for p in self.positions:
                if p["asset"] != asset:
                    continue
                t = next(t for t in TRADERS if t.wallet == p["proxyWallet"])
                rows.append({
                    "proxyWallet": t.wallet, "bio": t.bio, "asset": asset, "pseudonym": t.pseudonym,
                    "amount": p["size"], "displayUsernamePublic": True, "outcomeIndex": oi,
                    "name": t.name, "profileImage": t.profile_image,
                    "profileImageOptimized": t.profile_image, "verified": t.verified,
                })
            rows.sort(key=lambda r: -r["amount"])
            out.append({"token": asset, "holders": rows})
        return out

    def open_interest(self, market: Market) -> dict:
        value = float(sum(p["size"] for p in self.positions if p["conditionId"] == market.condition_id))
        return {"market": market.condition_id, "value": _r(value, 4)}

    def live_volume(self, event_id: int) -> list[dict]:
        markets = [m for m in MARKETS if m.event_id == event_id]
        if not markets:
            return []
        entries = []
        for m in markets:
            v = float(sum(t["size"] * t["price"] for t in self.trades
                          if t["conditionId"] == m.condition_id))
            entries.append({"market": m.condition_id, "value": _r(v, 4)})
        return [{"total": _r(sum(e["value"] for e in entries), 4), "markets": entries}]


def position_record(t: Trader, m: Market, oi: int, size: float, avg: float,
                    rng: random.Random) -> dict:
    cur = m.price(oi)
    initial = _r(size * avg, 4)
    current = _r(size * cur, 4)
    cash_pnl = _r(current - initial, 4)
    realized = _r(rng.uniform(-30, 60), 4) if rng.random() < 0.4 else 0.0
    return {
        "proxyWallet": t.wallet, "asset": m.asset(oi), "conditionId": m.condition_id,
        "size": size, "avgPrice": avg, "initialValue": initial,
        "grossInitialValue": initial, "entryFeesUsdc": 0.0,
        "currentValue": current, "cashPnl": cash_pnl,
        "percentPnl": _r(100.0 * cash_pnl / initial, 4) if initial else 0.0,
        "totalBought": size, "realizedPnl": realized,
        "percentRealizedPnl": _r(100.0 * realized / initial, 4) if initial else 0.0,
        "curPrice": cur, "redeemable": False, "mergeable": False,
        "title": m.title, "slug": m.slug, "icon": m.icon, "eventSlug": m.event_slug,
        "outcome": m.outcomes[oi], "outcomeIndex": oi,
        "oppositeOutcome": m.outcomes[1 - oi], "oppositeAsset": m.asset(1 - oi),
        "endDate": m.end_date, "negativeRisk": False,
    }


def trade_record(t: Trader, m: Market, oi: int, side: str, size: float, price: float,
                 ts: int, tx: str) -> dict:
    return {
        "proxyWallet": t.wallet, "side": side, "asset": m.asset(oi), "conditionId": m.condition_id,
        "size": size, "price": price, "timestamp": ts, "title": m.title, "slug": m.slug,
        "icon": m.icon, "eventSlug": m.event_slug, "outcome": m.outcomes[oi], "outcomeIndex": oi,
        "name": t.name, "pseudonym": t.pseudonym, "bio": t.bio,
        "profileImage": t.profile_image, "profileImageOptimized": t.profile_image,
        "transactionHash": tx,
    }


def many_trades(n: int, seed: int = SEED) -> list[dict]:
    """A long trade feed (for the benchmark's large answer): n distinct trades."""
    rng = random.Random(seed)
    out = []
    ts = NOW
    for i in range(n):
        t = TRADERS[rng.randrange(len(TRADERS))]
        m = MARKETS[rng.randrange(len(MARKETS))]
        oi = rng.randint(0, 1)
        ts -= rng.randint(1, 90)
        out.append(trade_record(t, m, oi, "BUY" if rng.random() < 0.55 else "SELL",
                                _r(rng.uniform(1, 5000), 2), _r(rng.uniform(0.01, 0.99), 3), ts,
                                _hex(f"bulk-tx:{i}", 32)))
    return out


def _iso_day(ts: int) -> str:
    import datetime as _dt
    return _dt.datetime.fromtimestamp(ts, _dt.timezone.utc).strftime("%Y-%m-%dT00:00:00Z")
