"""Arguments of the second-generation methods: matching, extraction,
exact-match enumerations and the combination checks, their exact texts,
their order, and that every refusal comes at the call with nothing sent."""

import pytest

import _quorvane as q
from data_fixtures.v2 import WALLET, V2, _v2_module_server, v2_server, v2twin  # noqa: F401

W = WALLET
CLASSES = [("DataV2", q.DataApi), ("DataV2Sync", q.DataApiSync)]


@pytest.fixture(params=CLASSES, ids=[c[0] for c in CLASSES])
def any_v2(request, v2_server):
    """Either class; refused calls never reach the point where the two differ."""
    name, root = request.param
    return name, root(base_url=v2_server.url).v2()


def refused(v2, call):
    with pytest.raises(BaseException) as info:
        call(v2)
    return info.value


MATCHING = [
    (lambda v: v.trades(1), "{}.trades() takes 0 positional arguments but 1 was given"),
    (lambda v: v.approvals(W, W), "{}.approvals() takes 1 positional arguments but 2 were given"),
    (lambda v: v.trades(users=W), "{}.trades() got an unexpected keyword argument 'users'"),
    (lambda v: v.approvals(W, user=W), "{}.approvals() got multiple values for argument 'user'"),
    (lambda v: v.approvals(), "{}.approvals() missing 1 required positional argument: 'user'"),
    (lambda v: v.iter_holders(), "{}.iter_holders() missing 1 required positional argument: 'conditions'"),
    (lambda v: v.iter_trades(1), "{}.iter_trades() takes 0 positional arguments but 1 was given"),
]


@pytest.mark.parametrize("call,text", MATCHING)
def test_matching_texts_name_the_twin(any_v2, v2_server, call, text):
    name, v2 = any_v2
    exc = refused(v2, call)
    assert type(exc) is TypeError and str(exc) == text.format(name)
    assert v2_server.requests == []


def test_status_takes_no_argument(any_v2):
    _, v2 = any_v2
    with pytest.raises(TypeError):
        v2.status(1)


EXTRACTION = [
    (lambda v: v.approvals(5), TypeError, "argument 'user': 'int' object is not an instance of 'str'"),
    (lambda v: v.approvals(None), TypeError, "argument 'user': 'None' is not an instance of 'str'"),
    (lambda v: v.holders("abc"), TypeError, "argument 'conditions': Can't extract `str` to `Vec`"),
    (lambda v: v.value(W, conditions="abc"), TypeError,
     "argument 'conditions': Can't extract `str` to `Vec`"),
    (lambda v: v.live_volume(5), TypeError,
     "argument 'event_ids': 'int' object is not an instance of 'Sequence'"),
    (lambda v: v.live_volume({"a"}), TypeError,
     "argument 'event_ids': 'set' object is not an instance of 'Sequence'"),
    (lambda v: v.open_interest(conditions=["a", 1]), TypeError,
     "argument 'conditions': 'int' object is not an instance of 'str'"),
    (lambda v: v.trades(taker_only=1), TypeError,
     "argument 'taker_only': 'int' object is not an instance of 'bool'"),
    (lambda v: v.trades(limit=-1), OverflowError, "out of range integral type conversion attempted"),
    (lambda v: v.trades(limit=2**32), OverflowError, "out of range integral type conversion attempted"),
    (lambda v: v.trades(limit="5"), TypeError, "argument 'limit': *"),
    (lambda v: v.trades(start=2**63), OverflowError, "*"),
    (lambda v: v.trades(start=1.5), TypeError, "argument 'start': *"),
    (lambda v: v.trades(filter_amount="x"), TypeError, "argument 'filter_amount': *"),
    (lambda v: v.trades(filter_type=5), TypeError,
     "argument 'filter_type': 'int' object is not an instance of 'str'"),
    (lambda v: v.trades(side=b"BUY"), TypeError,
     "argument 'side': 'bytes' object is not an instance of 'str'"),
    (lambda v: v.approvals("\ud800"), UnicodeEncodeError, "*"),
    (lambda v: v.activity(W, types=["ok", "\udfff"]), UnicodeEncodeError, "*"),
]


@pytest.mark.parametrize("call,cls,text", EXTRACTION)
def test_extraction_texts(any_v2, v2_server, call, cls, text):
    _, v2 = any_v2
    exc = refused(v2, call)
    assert type(exc) is cls
    if text.endswith("*"):
        assert str(exc).startswith(text[:-1])
    else:
        assert str(exc) == text
    assert v2_server.requests == []


PERIODS = "day, week, month, all"
CHOICES = [
    (lambda v: v.trades(filter_type="cash"), 'invalid filter_type "cash", expected one of: CASH, TOKENS'),
    (lambda v: v.positions(user=W, filter_type=" CASH"),
     'invalid filter_type " CASH", expected one of: CASH, TOKENS'),
    (lambda v: v.leaderboard(time_period="Day"), f'invalid time_period "Day", expected one of: {PERIODS}'),
    (lambda v: v.leaderboard_user(W, time_period="DAY"),
     f'invalid time_period "DAY", expected one of: {PERIODS}'),
    (lambda v: v.biggest_winners(time_period="1d"), f'invalid time_period "1d", expected one of: {PERIODS}'),
    (lambda v: v.builders_leaderboard(time_period=""), f'invalid time_period "", expected one of: {PERIODS}'),
    (lambda v: v.builder_volume(interval="weekly"), f'invalid interval "weekly", expected one of: {PERIODS}'),
    (lambda v: v.user_pnl(W, fidelity="1D"), 'invalid fidelity "1D", expected one of: 1d, 18h, 12h, 3h, 1h'),
    (lambda v: v.user_pnl(W, interval="1h"),
     'invalid interval "1h", expected one of: max, all, 1m, 1w, 1d, 12h, 6h'),
    (lambda v: v.prices_history("t", interval="12h"),
     'invalid interval "12h", expected one of: max, all, 1m, 1w, 1d, 6h, 1h'),
    (lambda v: v.activity(W, sort_by="timestamp"), 'invalid sort_by "timestamp", expected one of: TIMESTAMP'),
    (lambda v: v.positions(user=W, sort_by="CASH"),
     'invalid sort_by "CASH", expected one of: CURRENT_VALUE, PRICE, TOKENS, UNREALIZED_PNL, '
     'REALIZED_PNL, TOTAL_PNL, TIMESTAMP'),
    (lambda v: v.combo_positions(W, sort_by="PRICE"),
     'invalid sort_by "PRICE", expected one of: FIRST_ENTRY, ENTRY_COST, CURRENT_VALUE, UPDATED'),
    (lambda v: v.leaderboard(board="pnl"), 'invalid board "pnl", expected one of: PNL, VOLUME'),
    (lambda v: v.iter_leaderboard(board="PROFIT"), 'invalid board "PROFIT", expected one of: PNL, VOLUME'),
    (lambda v: v.combo_positions(W, statuses=["OPEN", "won", "lost"]),
     'invalid statuses "won", expected one of: OPEN, REDEEMABLE, PARTIAL, RESOLVED_WIN, RESOLVED_LOSS, '
     'RESOLVED_PARTIAL'),
    (lambda v: v.activity(W, sort_direction="asc"), 'invalid sort_direction "asc", expected one of: ASC, DESC'),
    (lambda v: v.positions(user=W, sort_direction="DESCENDING"),
     'invalid sort_direction "DESCENDING", expected one of: ASC, DESC'),
    (lambda v: v.iter_combo_positions(W, sort_direction="Desc"),
     'invalid sort_direction "Desc", expected one of: ASC, DESC'),
]


@pytest.mark.parametrize("call,text", CHOICES)
def test_exact_enumerations_refuse_near_misses(any_v2, v2_server, call, text):
    _, v2 = any_v2
    exc = refused(v2, call)
    assert type(exc) is ValueError and str(exc) == text
    assert not hasattr(exc, "status")  # the host's plain ValueError
    assert v2_server.requests == []


QUOTED = [
    ('a"b', r'"a\"b"'),
    ("back\\slash", r'"back\\slash"'),
    ("t\tn\nr\r", r'"t\tn\nr\r"'),
    ("nul\x00", r'"nul\0"'),
    ("del\x7f", r'"del\u{7f}"'),
    ("nb\u00a0sp", r'"nb\u{a0}sp"'),
    ("e\u0301", r'"e\u{301}"'),
    ("zw\u200bj", r'"zw\u{200b}j"'),
    ("bell\x07", r'"bell\u{7}"'),
    ("it's é ü", "\"it's é ü\""),
    ("a b", '"a b"'),
]


@pytest.mark.parametrize("text,shown", QUOTED)
def test_quoted_form_of_refused_texts(v2_server, text, shown):
    v2 = q.DataApiSync(base_url=v2_server.url).v2()
    with pytest.raises(ValueError) as info:
        v2.trades(filter_type=text)
    assert str(info.value) == f"invalid filter_type {shown}, expected one of: CASH, TOKENS"


COMBINATIONS = [
    (lambda v: v.positions(), "positions needs user, conditions, or both"),
    (lambda v: v.positions(user=None, conditions=None), "positions needs user, conditions, or both"),
    (lambda v: v.positions(conditions=[]), "positions without user takes exactly one condition, got 0"),
    (lambda v: v.iter_positions(conditions=("a", "b")),
     "positions without user takes exactly one condition, got 2"),
    (lambda v: v.resolutions(), "resolutions takes exactly one of question_id, conditions or event_ids"),
    (lambda v: v.resolutions(question_id="", conditions=[]),
     "resolutions takes exactly one of question_id, conditions or event_ids"),
    (lambda v: v.resolutions(conditions=["c"], event_ids=["e"]),
     "resolutions takes exactly one of question_id, conditions or event_ids"),
]


@pytest.mark.parametrize("call,text", COMBINATIONS)
def test_combination_checks(any_v2, v2_server, call, text):
    _, v2 = any_v2
    exc = refused(v2, call)
    assert type(exc) is ValueError and str(exc) == text
    assert v2_server.requests == []


ORDER = [
    # every argument is extracted before anything is converted
    (lambda v: v.positions(filter_type="bad", limit=-1), OverflowError),
    (lambda v: v.user_pnl(W, interval="bad", fidelity=5), TypeError),
    # then the anchor, then the enumerations in setter order
    (lambda v: v.positions(sort_direction="x", filter_type="y"), "positions needs user, conditions, or both"),
    (lambda v: v.positions(user=W, sort_direction="x", sort_by="y", filter_type="z"),
     'invalid filter_type "z", expected one of: CASH, TOKENS'),
    (lambda v: v.positions(user=W, sort_direction="x", sort_by="y"), 'invalid sort_by "y"*'),
    (lambda v: v.activity(W, sort_direction="x", sort_by="y"), 'invalid sort_by "y"*'),
    (lambda v: v.combo_positions(W, sort_direction="x", sort_by="y", statuses=["z"]), 'invalid statuses "z"*'),
    (lambda v: v.combo_positions(W, sort_direction="x", sort_by="y"), 'invalid sort_by "y"*'),
    (lambda v: v.user_pnl(W, fidelity="x", interval="y"), 'invalid interval "y"*'),
    (lambda v: v.leaderboard(board="x", time_period="y"), 'invalid time_period "y"*'),
]


@pytest.mark.parametrize("call,expected", ORDER)
def test_order_of_checks(any_v2, call, expected):
    _, v2 = any_v2
    exc = refused(v2, call)
    if isinstance(expected, type):
        assert type(exc) is expected
    elif expected.endswith("*"):
        assert type(exc) is ValueError and str(exc).startswith(expected[:-1])
    else:
        assert type(exc) is ValueError and str(exc) == expected


OPEN_TEXTS = [
    (lambda v: v.trades(side="bUy"), "side=bUy"),
    (lambda v: v.trades(side=""), "side="),
    (lambda v: v.activity("w", types=["Trade", "gift"]), "user=w&type=Trade%2Cgift"),
    (lambda v: v.positions(user="w", status="closed "), "user=w&status=closed+"),
    (lambda v: v.leaderboard(category="pOLITICS"), "category=pOLITICS"),
    (lambda v: v.biggest_winners(category=""), "category="),
]


@pytest.mark.parametrize("call,query", OPEN_TEXTS)
def test_open_and_free_texts_pass_unchanged(v2_server, call, query):
    call(q.DataApiSync(base_url=v2_server.url).v2())
    assert v2_server.requests[0].query == query


def test_async_method_without_a_running_loop(v2_server):
    v2 = q.DataApi(base_url=v2_server.url).v2()
    with pytest.raises(ValueError, match="invalid board"):
        v2.leaderboard(board="x")
    with pytest.raises(ValueError, match="positions needs"):
        v2.positions()
    with pytest.raises(RuntimeError):
        v2.leaderboard(board="PNL")
    with pytest.raises(RuntimeError):
        v2.status()
    it = v2.iter_trades(limit=1)  # no loop needed, nothing sent
    assert type(it) is V2.PageIterator
    with pytest.raises(RuntimeError):
        it.__anext__()
    assert v2_server.requests == []


def test_iterator_made_without_sending(v2_server):
    v2 = q.DataApiSync(base_url=v2_server.url).v2()
    it = v2.iter_leaderboard(board="PNL", cursor="c")
    assert type(it) is V2.PageIteratorSync and iter(it) is it
    assert v2_server.requests == []
