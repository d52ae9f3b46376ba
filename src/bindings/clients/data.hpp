// The first-generation data clients: DataApi / DataApiSync and their eight
// group classes, each declared once and made as both twins.
#pragma once

#include "bindings/declare.hpp"
#include "bindings/exceptions.hpp"
#include "data/client.hpp"
#include "data/error.hpp"

namespace qv::py {

// The exception for a data-client failure: a wrapped foundation error by
// its kind and text, a structured service error by its code with its six
// details, a paging failure as the base class. Needs no lock.
PendingError data_err(const data::DataApiError& e);

template <>
struct ServiceError<data::DataApiError> {
  static PendingError map(const data::DataApiError& e) { return data_err(e); }
};

namespace data_clients {

// In the module's registration order; each twin follows its class.
extern TypedShell<data::DataApi> kDataApi;
extern TypedShell<data::UserApi> kUser;
extern TypedShell<data::Trades> kTrades;
extern TypedShell<data::Holders> kHolders;
extern TypedShell<data::OpenInterestApi> kOpenInterest;
extern TypedShell<data::LiveVolumeApi> kLiveVolume;
extern TypedShell<data::LeaderboardApi> kLeaderboard;
extern TypedShell<data::BuildersApi> kBuilders;
extern TypedShell<data::Health> kHealth;

}  // namespace data_clients
}  // namespace qv::py
