// The Gamma request builders: the foundation's builder with the Gamma error.
// A path parameter enters a path only through core::path_with_segment.
#pragma once

#include "core/request_builder.hpp"
#include "core/url.hpp"
#include "gamma/error.hpp"

namespace qv::gamma {

using core::TextList;

namespace detail {

template <class T>
using RequestBuilder = core::RequestBuilder<T, GammaError>;

}  // namespace detail
}  // namespace qv::gamma
