// The Gamma request forms: the foundation's builder and request with the
// Gamma error, and the one way a path parameter enters a path.
#pragma once

#include <string>
#include <string_view>

#include "core/request.hpp"
#include "core/request_builder.hpp"
#include "gamma/error.hpp"

namespace qv::gamma {

using core::TextList;

// An endpoint without optional parameters is the request itself.
template <class T>
using Request = core::Request<T, GammaError>;

namespace detail {

template <class T>
using RequestBuilder = core::RequestBuilder<T, GammaError>;

// prefix + "/" + the parameter as one percent-encoded segment + suffix. The
// parameter can never climb or split the path ("." and ".." are encoded).
std::string param_path(std::string_view prefix, std::string_view param, std::string_view suffix = {});

}  // namespace detail
}  // namespace qv::gamma
