#include "clob/request.hpp"

#include <vector>

#include "json/writer.hpp"

namespace qv::clob::detail {
namespace asio = boost::asio;

asio::awaitable<Result<core::Response, ClobError>> send_raw(const RequestParts& r) {
  // A step that ends the call leaves its reason here.
  std::optional<ClobError> stop;
  core::SendHooks hooks;
  hooks.method = r.method.text();
  // Serialised once: the bytes sent are the bytes the API-key signature covers.
  std::string body_text;
  if (r.body && r.method.carries_body()) {
    body_text = json::to_compact(*r.body);
    hooks.body = body_text;
    hooks.content_type = "application/json";
  }

  // A cost without a limiter has nothing to charge.
  const bool charged = r.signer_cost && r.signer_cost->limiter;
  hooks.before_send = [&]() -> asio::awaitable<bool> {
    if (charged) {
      const SignerCost& cost = *r.signer_cost;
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
    if (!r.method.is_sendable()) {
      stop.emplace(core::ApiError::validation("Unsupported HTTP method"));
      co_return false;
    }
    co_return true;
  };
  if (!std::holds_alternative<AuthMode::None>(r.auth.mode)) {
    hooks.add_headers = [&](std::vector<core::Header>& headers) -> asio::awaitable<bool> {
      auto added = co_await add_auth_headers(headers, r.auth, r.path, r.method.text(), body_text,
                                             r.chain_id, *r.wall_clock);
      if (!added) {
        stop.emplace(std::move(added).error());
        co_return false;
      }
      co_return true;
    };
  }
  if (charged) {
    hooks.after_head = [&](const core::Response& answer) {
      r.signer_cost->limiter->observe([&](std::string_view name) { return answer.header(name); });
    };
  }

  auto out = co_await core::detail::run_pipeline(r.client, r.path, r.query, &hooks);
  using Kind = core::detail::PipelineOutcome::Kind;
  switch (out.kind) {
    case Kind::Failed:
      co_return Err{ClobError(std::move(*out.error))};
    case Kind::Stopped:
      if (stop) co_return Err{std::move(*stop)};
      co_return Err{ClobError(core::ApiError::network(core::NetworkKind::Send))};
    case Kind::Unsuccessful:
      co_return Err{core::detail::error_from_answer<ClobError>(out)};
    case Kind::Success:
      break;
  }
  co_return std::move(*out.response);
}

}  // namespace qv::clob::detail
