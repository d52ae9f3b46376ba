// The service route: how fresh the served data is.
#pragma once

#include "data/v2/envelope.hpp"
#include "data/v2/types/service.hpp"

namespace qv::data::v2 {

// GET /v2/status: the bare path, no setters.
class GetStatus : public EnvelopeRequest<GetStatus, ServiceStatus> {
 public:
  explicit GetStatus(core::HttpClient client) : EnvelopeRequest(std::move(client), "/v2/status") {}
};

}  // namespace qv::data::v2
