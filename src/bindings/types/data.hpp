// The first-generation data record classes. Each holds the record written
// back to JSON (sorted keys); the attribute tables say which key each
// attribute reads.
#pragma once

#include "bindings/record.hpp"

namespace qv::py::data_types {

// In the module's registration order.
extern RecordClass kPosition;
extern RecordClass kClosedPosition;
extern RecordClass kTrade;
extern RecordClass kActivity;
extern RecordClass kUserValue;
extern RecordClass kOpenInterest;
extern RecordClass kUserTraded;
extern RecordClass kMarketHolders;
extern RecordClass kHolder;
extern RecordClass kTraderRanking;
extern RecordClass kBuilderRanking;
extern RecordClass kBuilderVolume;
extern RecordClass kLiveVolume;
extern RecordClass kMarketVolume;
extern RecordClass kHealthResponse;

}  // namespace qv::py::data_types
