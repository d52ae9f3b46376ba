// The first-generation data record classes, each made from its record's
// field table. Departures from "every written field is an attribute" are
// listed here: the members whose keys show only in to_dict(), str() and
// repr().
#pragma once

#include "bindings/declare.hpp"
#include "data/records.hpp"

namespace qv::py {

QV_PY_RECORD(data::Position, "Position");
QV_PY_RECORD(data::ClosedPosition, "ClosedPosition");
QV_PY_RECORD(data::Trade, "Trade", {"bio", "profile_image", "profile_image_optimized"});
QV_PY_RECORD(data::Activity, "Activity",
             {"name", "pseudonym", "bio", "profile_image", "profile_image_optimized"});
QV_PY_RECORD(data::UserValue, "UserValue");
QV_PY_RECORD(data::OpenInterest, "OpenInterest");
QV_PY_RECORD(data::UserTraded, "UserTraded");
QV_PY_RECORD(data::MarketHolders, "MarketHolders");
QV_PY_RECORD(data::Holder, "Holder", {"profile_image_optimized"});
QV_PY_RECORD(data::TraderRanking, "TraderRanking");
QV_PY_RECORD(data::BuilderRanking, "BuilderRanking");
QV_PY_RECORD(data::BuilderVolume, "BuilderVolume");
QV_PY_RECORD(data::LiveVolume, "LiveVolume");
QV_PY_RECORD(data::MarketVolume, "MarketVolume");

// Registered but never returned (the ping answers with float seconds), so no
// record of the data client stands behind it.
inline RecordClass kHealthResponse{"HealthResponse", {Attr{"data", "data"}}};

}  // namespace qv::py
