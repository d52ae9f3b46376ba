// The first-generation data record classes, each made from its record's
// field table. Departures from "every written field is an attribute" are
// listed here: the members whose keys show only in to_dict(), str() and
// repr().
#pragma once

#include "bindings/declare.hpp"
#include "data/records.hpp"

namespace qv::py {

QV_PY_RECORD(data::Position);
QV_PY_RECORD(data::ClosedPosition);
QV_PY_RECORD(data::Trade, {"bio", "profile_image", "profile_image_optimized"});
QV_PY_RECORD(data::Activity,
             {"name", "pseudonym", "bio", "profile_image", "profile_image_optimized"});
QV_PY_RECORD(data::UserValue);
QV_PY_RECORD(data::OpenInterest);
QV_PY_RECORD(data::UserTraded);
QV_PY_RECORD(data::MarketHolders);
QV_PY_RECORD(data::Holder, {"profile_image_optimized"});
QV_PY_RECORD(data::TraderRanking);
QV_PY_RECORD(data::BuilderRanking);
QV_PY_RECORD(data::BuilderVolume);
QV_PY_RECORD(data::LiveVolume);
QV_PY_RECORD(data::MarketVolume);

// Registered but never returned (the ping answers with float seconds), so no
// record of the data client stands behind it.
inline RecordClass kHealthResponse{"HealthResponse", {Attr{"data", "data"}}};

}  // namespace qv::py
