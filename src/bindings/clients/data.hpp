// The first-generation data clients: DataApi / DataApiSync and their eight
// group classes, each declared once and made as both twins.
#pragma once

#include "bindings/exceptions.hpp"
#include "bindings/shell.hpp"
#include "data/error.hpp"

namespace qv::py {

// The exception for a data-client failure: a wrapped foundation error by
// its kind and text, a structured service error by its code with its six
// details, a paging failure as the base class. Needs no lock.
PendingError data_err(const data::DataApiError& e);

namespace data_clients {

// In the module's registration order; each twin follows its class.
extern ShellClass kDataApi;
extern ShellClass kUser;
extern ShellClass kTrades;
extern ShellClass kHolders;
extern ShellClass kOpenInterest;
extern ShellClass kLiveVolume;
extern ShellClass kLeaderboard;
extern ShellClass kBuilders;
extern ShellClass kHealth;

}  // namespace data_clients
}  // namespace qv::py
