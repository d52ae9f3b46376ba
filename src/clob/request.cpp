#include "clob/request.hpp"

#include <vector>

#include "json/writer.hpp"

namespace qv::clob::detail {
namespace asio = boost::asio;

void Steps::plug(core::SendHooks& hooks, const std::string& path, std::optional<ClobError>& stop) const {
  hooks.method = method.text();
  // Serialised once, into the hooks: the bytes sent are the bytes the API-key
  // signature covers.
  if (body && method.carries_body()) {
    hooks.body = json::to_compact(*body);
    hooks.content_type = "application/json";
  }
  const std::string_view body_text = hooks.body ? std::string_view(*hooks.body) : std::string_view();

  // A cost without a limiter has nothing to charge.
  const bool charged = signer_cost && signer_cost->limiter;
  hooks.before_send = [this, charged, &stop]() -> asio::awaitable<bool> {
    if (charged) {
      const SignerCost& cost = *signer_cost;
      auto taken = co_await cost.limiter->acquire(cost.operation, cost.count);
      if (!taken) {
        if (const auto* burst = std::get_if<core::BurstCapacityExceeded>(&taken.error())) {
          stop.emplace(*burst);
        } else {
          stop.emplace(core::ApiError::network(core::NetworkKind::Send));  // cancelled
        }
        co_return false;
      }
    }
    // Only now, after the permit, the limiter and the tokens of the attempt.
    if (!method.is_sendable()) {
      stop.emplace(core::ApiError::validation("Unsupported HTTP method"));
      co_return false;
    }
    co_return true;
  };
  if (!std::holds_alternative<AuthMode::None>(auth.mode)) {
    hooks.add_headers = [this, &path, body_text, &stop](std::vector<core::Header>& headers) -> asio::awaitable<bool> {
      auto added = co_await add_auth_headers(headers, auth, path, method.text(), body_text, chain_id, *wall_clock);
      if (!added) {
        stop.emplace(std::move(added).error());
        co_return false;
      }
      co_return true;
    };
  }
  if (charged) {
    hooks.after_head = [this](const core::Response& answer) {
      signer_cost->limiter->observe([&](std::string_view name) { return answer.header(name); });
    };
  }
}

}  // namespace qv::clob::detail
