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

QV_PY_RECORD_IN_KEY_ORDER(data::v2::Approvals);
QV_PY_RECORD_IN_KEY_ORDER(data::v2::Position);
QV_PY_RECORD_IN_KEY_ORDER(data::v2::ComboPosition);
QV_PY_RECORD_IN_KEY_ORDER(data::v2::UserPnlSeries);
QV_PY_RECORD_IN_KEY_ORDER(data::v2::UserStats);
QV_PY_RECORD_IN_KEY_ORDER(data::v2::UserVolume);
QV_PY_RECORD_IN_KEY_ORDER(data::v2::PortfolioValue);
QV_PY_RECORD_IN_KEY_ORDER(data::v2::Activity);
QV_PY_RECORD_IN_KEY_ORDER(data::v2::ComboActivity);
QV_PY_RECORD_IN_KEY_ORDER(data::v2::Trade);
QV_PY_RECORD_IN_KEY_ORDER(data::v2::MetaHolder);
QV_PY_RECORD_IN_KEY_ORDER(data::v2::LiveVolume);
QV_PY_RECORD_IN_KEY_ORDER(data::v2::OpenInterest);
QV_PY_RECORD_IN_KEY_ORDER(data::v2::PricePoint);
QV_PY_RECORD_IN_KEY_ORDER(data::v2::Resolution);
QV_PY_RECORD_IN_KEY_ORDER(data::v2::BiggestWinner);
QV_PY_RECORD_IN_KEY_ORDER(data::v2::BuilderStanding);
QV_PY_RECORD_IN_KEY_ORDER(data::v2::BuilderVolumePoint);
QV_PY_RECORD_IN_KEY_ORDER(data::v2::LeaderboardEntry);
QV_PY_RECORD_IN_KEY_ORDER(data::v2::LeaderboardUserEntry);
QV_PY_RECORD_IN_KEY_ORDER(data::v2::ServiceStatus);
QV_PY_RECORD_IN_KEY_ORDER(data::v2::Pagination);

}  // namespace qv::py
