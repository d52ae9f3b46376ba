// The Gamma record classes, in registration order, each made from its
// record's field table. A class whose attributes are a few of many keys, or
// come in another order than the fields, names them with QV_PY_RECORD_ONLY;
// the other keys show only in to_dict(), str() and repr(). Nested records
// reach Python as dicts, so eight of these classes are registered but never
// made.
#pragma once

#include "bindings/declare.hpp"
#include "gamma/types.hpp"

namespace qv::py {

QV_PY_RECORD_ONLY(gamma::Market, "id", "condition_id", "slug", "question", "description",
                  "category", "active", "closed", "archived", "question_id", "tokens", "tags", "neg_risk",
                  "volume", "liquidity", "volume_num", "liquidity_num", "end_date_iso", "start_date_iso",
                  "volume_24hr", "volume_1wk", "volume_1mo", "volume_1yr", "submitted_by",
                  "denomination_token", "image", "icon", "outcomes", "outcome_prices", "last_trade_price",
                  "best_bid", "best_ask", "spread", "one_day_price_change", "one_week_price_change",
                  "created_at", "updated_at", "closed_time", "market_maker_address", "clob_token_ids",
                  "enable_order_book", "accepting_orders", "comment_count", "featured", "restricted");
QV_PY_RECORD(gamma::MarketToken);
QV_PY_RECORD_ONLY(gamma::Event, "id", "ticker", "slug", "title", "subtitle", "description",
                  "start_date", "end_date", "image", "icon", "active", "closed", "archived", "featured",
                  "restricted", "liquidity", "open_interest", "volume_24hr", "volume_1wk", "volume_1mo",
                  "markets", "tags", "series", "neg_risk", "neg_risk_market_id", "created_at", "updated_at",
                  "category", "comments_enabled", "competitive");
QV_PY_RECORD_ONLY(gamma::SeriesInfo, "id", "slug", "title", "ticker", "series_type", "recurrence",
                  "image", "icon", "active", "closed", "archived", "volume_24hr", "comment_count");
QV_PY_RECORD(gamma::SeriesData);
QV_PY_RECORD_ONLY(gamma::Tag, "id", "slug", "label", "force_show", "force_hide", "is_carousel",
                  "created_at", "updated_at");
QV_PY_RECORD(gamma::RelatedTag);
QV_PY_RECORD(gamma::SportMetadata, {"created_at"});
QV_PY_RECORD(gamma::Team);
QV_PY_RECORD(gamma::Comment);
QV_PY_RECORD(gamma::CommentProfile);
QV_PY_RECORD(gamma::CommentReaction);
QV_PY_RECORD(gamma::CommentPosition);
QV_PY_RECORD(gamma::CountResponse);
QV_PY_RECORD(gamma::SearchResponse);
QV_PY_RECORD(gamma::SearchProfile);
QV_PY_RECORD(gamma::UserResponse);
QV_PY_RECORD(gamma::UserInfo);

// Registered with its one attribute, but no answer carries it: no record of
// the Gamma client stands behind it.
inline RecordClass kCursor{"Cursor", {Attr{"next_cursor"}}};

}  // namespace qv::py
