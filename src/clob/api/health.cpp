#include "clob/api/health.hpp"

#include <string>
#include <vector>

namespace qv::clob {

namespace {

boost::asio::awaitable<Result<core::Duration, ClobError>> ping_once(const core::HttpClient& client) {
  auto timed = co_await client.timed_get();
  if (!timed) co_return Err{ClobError(std::move(timed).error())};
  core::TimedAnswer answer = std::move(timed).value();
  const std::uint16_t status = answer.response.status();
  if (status >= 200 && status <= 299) co_return answer.elapsed;  // body never read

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
  co_return Err{ClobError::from_response(failed)};
}

boost::asio::awaitable<Result<core::Duration, ClobError>> ping_with(core::HttpClient client) {
  const std::string shown = client.base_url().redacted();
  try {
    co_return co_await ping_once(client);
  } catch (...) {
    // Only cancellation or exhausted memory get here; nothing may escape.
  }
  co_return Err{ClobError(core::ApiError::network(core::NetworkKind::Send, shown))};
}

}  // namespace

boost::asio::awaitable<Result<core::Duration, ClobError>> Health::ping() const { return ping_with(http_); }

}  // namespace qv::clob
