// The PEM bundle of trusted roots compiled into the library (data/ca-bundle.pem).
#pragma once

#include <string_view>

namespace qv::core::detail {

// Static storage: the view stays valid for the life of the process, so it can
// be handed to libcurl without a copy.
std::string_view root_certificates() noexcept;

}  // namespace qv::core::detail
