// An HTTP answer whose head (status line and headers) has arrived. The body is
// still being received in the background and is awaited separately, so a
// caller can give back resources (a concurrency permit) before waiting for it.
// Dropping a Response before its body is complete aborts the transfer and
// frees its connection.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "core/transport/header.hpp"
#include "core/transport/transport_error.hpp"
#include "util/result.hpp"

namespace qv::core {

namespace detail {
struct Transfer;
}

class Response {
 public:
  explicit Response(std::shared_ptr<detail::Transfer> transfer) noexcept;
  Response(Response&&) noexcept = default;
  Response& operator=(Response&& other) noexcept;
  Response(const Response&) = delete;
  Response& operator=(const Response&) = delete;
  ~Response();

  std::uint16_t status() const noexcept;
  // The final header block in arrival order (1xx interim blocks and trailers
  // are not included). Values have surrounding blanks removed.
  const std::vector<Header>& headers() const noexcept;
  // Value of the first header with this name, compared without regard to case.
  std::optional<std::string_view> header(std::string_view name) const noexcept;
  // The request URL as error texts show it (password masked).
  const std::string& url() const noexcept;

  // Waits for the whole body. Call at most once; a second call fails as Body.
  // Fails with TransportErrorKind::Body when the body cannot be read to the end
  // (reset, truncation, time-out).
  boost::asio::awaitable<Result<std::string, TransportError>> body();

 private:
  void abort() noexcept;
  std::shared_ptr<detail::Transfer> t_;
};

}  // namespace qv::core
