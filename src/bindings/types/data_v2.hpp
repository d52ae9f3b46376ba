// The second-generation data record classes, each made from its record's
// field table; every written field is an attribute (activity_type and
// combo_activity_type are the members read from "type"), in the byte order of
// the keys they read.
#pragma once

#include "bindings/declare.hpp"
#include "data/v2/envelope.hpp"
#include "data/v2/types/boards.hpp"
#include "data/v2/types/feeds.hpp"
#include "data/v2/types/markets.hpp"
#include "data/v2/types/service.hpp"
#include "data/v2/types/wallet.hpp"

namespace qv::py {

QV_PY_RECORD_IN_KEY_ORDER(data::v2::Approvals, "Approvals");
QV_PY_RECORD_IN_KEY_ORDER(data::v2::Position, "Position");
QV_PY_RECORD_IN_KEY_ORDER(data::v2::ComboPosition, "ComboPosition");
QV_PY_RECORD_IN_KEY_ORDER(data::v2::UserPnlSeries, "UserPnlSeries");
QV_PY_RECORD_IN_KEY_ORDER(data::v2::UserStats, "UserStats");
QV_PY_RECORD_IN_KEY_ORDER(data::v2::UserVolume, "UserVolume");
QV_PY_RECORD_IN_KEY_ORDER(data::v2::PortfolioValue, "PortfolioValue");
QV_PY_RECORD_IN_KEY_ORDER(data::v2::Activity, "Activity");
QV_PY_RECORD_IN_KEY_ORDER(data::v2::ComboActivity, "ComboActivity");
QV_PY_RECORD_IN_KEY_ORDER(data::v2::Trade, "Trade");
QV_PY_RECORD_IN_KEY_ORDER(data::v2::MetaHolder, "MetaHolder");
QV_PY_RECORD_IN_KEY_ORDER(data::v2::LiveVolume, "LiveVolume");
QV_PY_RECORD_IN_KEY_ORDER(data::v2::OpenInterest, "OpenInterest");
QV_PY_RECORD_IN_KEY_ORDER(data::v2::PricePoint, "PricePoint");
QV_PY_RECORD_IN_KEY_ORDER(data::v2::Resolution, "Resolution");
QV_PY_RECORD_IN_KEY_ORDER(data::v2::BiggestWinner, "BiggestWinner");
QV_PY_RECORD_IN_KEY_ORDER(data::v2::BuilderStanding, "BuilderStanding");
QV_PY_RECORD_IN_KEY_ORDER(data::v2::BuilderVolumePoint, "BuilderVolumePoint");
QV_PY_RECORD_IN_KEY_ORDER(data::v2::LeaderboardEntry, "LeaderboardEntry");
QV_PY_RECORD_IN_KEY_ORDER(data::v2::LeaderboardUserEntry, "LeaderboardUserEntry");
QV_PY_RECORD_IN_KEY_ORDER(data::v2::ServiceStatus, "ServiceStatus");
QV_PY_RECORD_IN_KEY_ORDER(data::v2::Pagination, "Pagination");

}  // namespace qv::py
