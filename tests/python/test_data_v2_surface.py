"""Text signatures and docstrings of every DataV2 / DataV2Sync method."""

import inspect

import pytest

from data_fixtures.v2 import V2

SIGNATURES = [
    'approvals($self, user)',
    'user_pnl($self, user, *, interval=None, fidelity=None)',
    'user_volume($self, user, *, start=None, end=None)',
    'value($self, user, *, conditions=None)',
    'live_volume($self, event_ids)',
    'status($self)',
    'user_stats($self, user)',
    'leaderboard_user($self, user, *, time_period=None, category=None)',
    'open_interest($self, *, conditions=None)',
    'resolutions($self, *, question_id=None, conditions=None, event_ids=None)',
    'builder_volume($self, *, interval=None, limit=None)',
    'positions($self, *, user=None, conditions=None, status=None, event_ids=None, title=None, filter_type=None, filter_amount=None, include_archived=None, sort_by=None, sort_direction=None, start=None, end=None, limit=None, cursor=None)',
    'iter_positions($self, *, user=None, conditions=None, status=None, event_ids=None, title=None, filter_type=None, filter_amount=None, include_archived=None, sort_by=None, sort_direction=None, start=None, end=None, limit=None, cursor=None)',
    'combo_positions($self, user, *, conditions=None, statuses=None, sort_by=None, sort_direction=None, updated_after=None, updated_before=None, limit=None, cursor=None)',
    'iter_combo_positions($self, user, *, conditions=None, statuses=None, sort_by=None, sort_direction=None, updated_after=None, updated_before=None, limit=None, cursor=None)',
    'activity($self, user, *, types=None, conditions=None, event_ids=None, side=None, start=None, end=None, sort_by=None, sort_direction=None, exclude_deposits_withdrawals=None, limit=None, cursor=None)',
    'iter_activity($self, user, *, types=None, conditions=None, event_ids=None, side=None, start=None, end=None, sort_by=None, sort_direction=None, exclude_deposits_withdrawals=None, limit=None, cursor=None)',
    'combo_activity($self, user, *, conditions=None, limit=None, cursor=None)',
    'iter_combo_activity($self, user, *, conditions=None, limit=None, cursor=None)',
    'trades($self, *, user=None, conditions=None, event_ids=None, side=None, taker_only=None, filter_type=None, filter_amount=None, start=None, end=None, limit=None, cursor=None)',
    'iter_trades($self, *, user=None, conditions=None, event_ids=None, side=None, taker_only=None, filter_type=None, filter_amount=None, start=None, end=None, limit=None, cursor=None)',
    'holders($self, conditions, *, min_balance=None, include_pnl=None, limit=None, cursor=None)',
    'iter_holders($self, conditions, *, min_balance=None, include_pnl=None, limit=None, cursor=None)',
    'prices_history($self, token_id, *, start=None, end=None, interval=None, bucket_seconds=None, as_of=None, limit=None, cursor=None)',
    'iter_prices_history($self, token_id, *, start=None, end=None, interval=None, bucket_seconds=None, as_of=None, limit=None, cursor=None)',
    'biggest_winners($self, *, time_period=None, category=None, limit=None, cursor=None)',
    'iter_biggest_winners($self, *, time_period=None, category=None, limit=None, cursor=None)',
    'builders_leaderboard($self, *, time_period=None, limit=None, cursor=None)',
    'iter_builders_leaderboard($self, *, time_period=None, limit=None, cursor=None)',
    'leaderboard($self, *, time_period=None, category=None, board=None, limit=None, cursor=None)',
    'iter_leaderboard($self, *, time_period=None, category=None, board=None, limit=None, cursor=None)',
]
DOCS = {
    'approvals': "`GET /v2/approvals`: a wallet's on-chain token and operator approvals.",
    'user_pnl': "`GET /v2/user-pnl`: a wallet's cumulative PnL series. Not the same series as `data.pnl()`.",
    'user_volume': "`GET /v2/user-volume`: a wallet's traded volume over a whole-day window.",
    'value': "`GET /v2/value`: a wallet's portfolio value in USDC.",
    'live_volume': '`GET /v2/live-volume`: taker volume per market under these Gamma events.',
    'status': '`GET /v2/status`: how fresh the served data is. This is not a liveness check.',
    'user_stats': "`GET /v2/user-stats`: a wallet's profile card, or None for a wallet the API does not know.",
    'leaderboard_user': "`GET /v2/leaderboard`: one wallet's standing on both boards, or None for a wallet the API does not know.",
    'open_interest': '`GET /v2/oi`: open interest per market; one GLOBAL row without `conditions`.',
    'resolutions': '`GET /v2/resolutions`: resolution state, by exactly one of `question_id`, `conditions` or `event_ids`.',
    'builder_volume': '`GET /v2/builders/volume`: builder volume per time bucket.',
    'positions': '`GET /v2/positions`: positions for a wallet (`user`), one market (`conditions` of one id), or a wallet in some markets (both).',
    'combo_positions': "`GET /v2/positions/combos`: a wallet's combo positions.",
    'activity': "`GET /v2/activity`: a wallet's activity feed.",
    'combo_activity': "`GET /v2/activity/combos`: a wallet's combo lifecycle events.",
    'trades': '`GET /v2/trades`: the trade feed, newest first.',
    'holders': '`GET /v2/holders`: top holders per outcome token, for these markets (at most 20).',
    'prices_history': "`GET /v2/prices-history`: an outcome token's price series.",
    'biggest_winners': '`GET /v2/biggest-winners`: the largest single winning positions in a window.',
    'builders_leaderboard': '`GET /v2/builders/leaderboard`: builders ranked by volume for a window.',
    'leaderboard': '`GET /v2/leaderboard`: the trader board. `board` picks PNL or VOLUME; volume is in shares, not USDC.',
}
WALK_DOC = "Walks every page of `{}`, re-sending these filters on each one."


@pytest.mark.parametrize("cls", [V2.DataV2, V2.DataV2Sync], ids=["DataV2", "DataV2Sync"])
@pytest.mark.parametrize("signature", SIGNATURES, ids=[s.split("(")[0] for s in SIGNATURES])
def test_signature_and_doc(cls, signature):
    name, _, rest = signature.partition("(")
    method = getattr(cls, name)
    assert method.__text_signature__ == "(" + rest
    plain = name[len("iter_"):] if name.startswith("iter_") else None
    assert method.__doc__ == (WALK_DOC.format(plain) if plain else DOCS[name])
    params = list(inspect.signature(method).parameters)
    assert params[0] == "self" and all(p in rest for p in params[1:])


def test_every_method_is_listed():
    names = [s.split("(")[0] for s in SIGNATURES]
    assert len(names) == 31
    for cls in (V2.DataV2, V2.DataV2Sync):
        assert sorted(n for n in vars(cls) if not n.startswith("__")) == sorted(names)

