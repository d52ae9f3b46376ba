// The first-generation request builders: the foundation's builder with the
// data service's error.
#pragma once

#include "core/request_builder.hpp"
#include "data/error.hpp"

namespace qv::data {

using core::TextList;

namespace detail {
template <class T>
using RequestBuilder = core::RequestBuilder<T, DataApiError>;
}  // namespace detail

}  // namespace qv::data
