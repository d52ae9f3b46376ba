// GET /live-volume: the live volume of one event.
#pragma once

#include <cstdint>
#include <vector>

#include "data/api/request_builder.hpp"
#include "data/records.hpp"

namespace qv::data {

// There are no setters: the event id is the whole query.
class GetLiveVolume : public detail::RequestBuilder<std::vector<LiveVolume>> {
 public:
  // The id is required, so the constructor takes it and adds the "id" pair before anything else.
  GetLiveVolume(core::HttpClient client, std::uint64_t event_id)
      : RequestBuilder(std::move(client), "/live-volume") {
    add("id", event_id);
  }
};

// get() builds a GetLiveVolume for the given event over a copy of client_.
class LiveVolumeApi {
 public:
  explicit LiveVolumeApi(core::HttpClient client) : client_(std::move(client)) {}
  GetLiveVolume get(std::uint64_t event_id) const { return GetLiveVolume(client_, event_id); }

 private:
  core::HttpClient client_;
};

}  // namespace qv::data
