/*
 * Sends GET /live-volume for one event, with the id as the "id" query pair, through a
 * core::Request.
 */
#include "data/api/live_volume.hpp"

#include "core/request.hpp"

namespace qv::data {

boost::asio::awaitable<Result<std::vector<LiveVolume>, DataApiError>> LiveVolumeApi::get(
    std::uint64_t event_id) const {
  core::Request<std::vector<LiveVolume>, DataApiError> req(client_, "/live-volume");
  req.query("id", event_id);
  return std::move(req).send();
}

}  // namespace qv::data
