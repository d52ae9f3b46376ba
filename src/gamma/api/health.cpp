#include "gamma/api/health.hpp"

#include <optional>
#include <string>
#include <vector>

namespace qv::gamma {

namespace {

bool is_success(std::uint16_t status) { return status >= 200 && status <= 299; }

boost::asio::awaitable<Result<core::Duration, GammaError>> ping_once(const core::HttpClient& client) {
  auto timed = co_await client.timed_get_path_gated("/status");
  if (!timed) co_return Err{GammaError::from_api_error(std::move(timed).error())};
  core::TimedAnswer answer = std::move(timed).value();
  const std::uint16_t status = answer.response.status();
  if (is_success(status)) co_return answer.elapsed;  // the body is never read

  // The body is read while the permit is still held; a cancelled or failed
  // read counts as an unreadable body.
  core::FailedResponse failed;
  failed.status = status;
  std::string body;
  try {
    auto read = co_await answer.response.body();
    if (read)
      body = std::move(read).value();
    else
      failed.body_read_failed = true;
  } catch (...) {
    failed.body_read_failed = true;
  }
  std::vector<core::HeaderPair> headers;
  headers.reserve(answer.response.headers().size());
  for (const auto& h : answer.response.headers()) headers.emplace_back(h.name, h.value);
  failed.headers = headers;
  failed.body = body;
  GammaError e = GammaError::from_response(failed);
  answer.permit.reset();
  co_return Err{std::move(e)};
}

boost::asio::awaitable<Result<core::Duration, GammaError>> ping_with(core::HttpClient client) {
  std::string shown = client.base_url().redacted();
  try {
    co_return co_await ping_once(client);
  } catch (...) {
    // Only cancellation or exhausted memory get here; nothing may escape.
  }
  co_return Err{GammaError::from_api_error(core::ApiError::network(core::NetworkKind::Send, shown))};
}

}  // namespace

boost::asio::awaitable<Result<core::Duration, GammaError>> Health::ping() const { return ping_with(client_); }

}  // namespace qv::gamma
