/*
 * Runs the attempt loop behind every request. The URL is built once; then each pass takes a permit
 * and a rate-limit slot, runs any hooks, sends, and lets the client choose between sleeping for a
 * retry and ending. The outcome carries one of four endings: the unread 2xx answer, a non-2xx
 * answer already read with its permit kept, the pipeline's own error, or a stop by a hook.
 */
#include "core/request.hpp"

namespace qv::core::detail {
namespace asio = boost::asio;

namespace {

PipelineOutcome failed(ApiError e) {
  PipelineOutcome out;
  out.kind = PipelineOutcome::Kind::Failed;
  out.error.emplace(std::move(e));
  return out;
}

// Only 200 through 299 count; a 304 or a 100 ends up as Unsuccessful.
bool is_success(std::uint16_t status) { return status >= 200 && status <= 299; }

PipelineOutcome stopped() {
  PipelineOutcome out;
  out.kind = PipelineOutcome::Kind::Stopped;
  return out;
}

}  // namespace

asio::awaitable<PipelineOutcome> run_pipeline(const HttpClient& client, const std::string& path,
                                              const QueryPairs& query, const SendHooks* hooks) {
  // Resolved once per call; every attempt sends the same URL.
  auto url = client.base_url().join_path(path, form_encode(query));
  if (!url) co_return failed(ApiError::url(url.error()));
  // Every error from this call carries the redacted form; only spec.url gets the full text.
  const std::string shown = url->redacted();
  // A cancelled coroutine throws at its next wait; nothing may escape.
  try {
    // attempt counts the retries taken so far: it is 0 for the first answer and is raised just
    // before each sleep.
    for (std::uint32_t attempt = 0;;) {
      auto permit = co_await client.acquire_concurrency();
      if (!permit) co_return failed(ApiError::network(NetworkKind::Send, shown));
      if (!co_await client.acquire_rate_limit(path, hooks ? hooks->method.c_str() : nullptr))
        co_return failed(ApiError::network(NetworkKind::Send, shown));
      if (hooks && hooks->before_send && !co_await hooks->before_send()) co_return stopped();

      RequestSpec spec;
      spec.url = url->text();
      spec.display_url = shown;
      if (hooks) {
        spec.method = hooks->method;
        if (hooks->body) {
          if (!hooks->content_type.empty())
            spec.headers.push_back(Header{"content-type", hooks->content_type});
          spec.body = *hooks->body;
        }
        if (hooks->add_headers && !co_await hooks->add_headers(spec.headers)) co_return stopped();
      }
      auto sent = co_await client.pool().send(std::move(spec));
      if (!sent) co_return failed(network_error(sent.error()));  // permit goes with the scope
      Response answer = std::move(sent).value();

      const std::uint16_t status = answer.status();
      const auto retry_after = retry_after_header(answer.headers());
      // This runs on every answer, retried ones included, so the limiter's pause is recorded
      // before the retry decision.
      client.note_rate_limited(status, retry_after);
      if (hooks && hooks->after_head) hooks->after_head(answer);
      if (auto delay = client.should_retry(status, attempt, retry_after)) {
        ++attempt;
        // Dropping the permit before the back-off sleep lets other requests run while this one
        // waits.
        permit.reset();
        if (!co_await sleep_for(client.clock(), saturating_millis(*delay)))
          co_return failed(ApiError::network(NetworkKind::Send, shown));
        continue;  // the answer is dropped only now, after the sleep
      }

      if (!is_success(status)) {
        PipelineOutcome out;
        out.kind = PipelineOutcome::Kind::Unsuccessful;
        out.status = status;
        auto body = co_await answer.body();
        if (body) {
          out.body = std::move(body).value();
        } else {
          out.body_read_failed = true;
        }
        out.headers = answer.headers();
        // The permit travels with the outcome, so error_from_answer can release it after the error
        // is built.
        out.permit = std::move(permit);
        co_return out;
      }

      permit.reset();
      PipelineOutcome out;
      out.kind = PipelineOutcome::Kind::Success;
      out.response.emplace(std::move(answer));
      co_return out;
    }
  } catch (...) {
    // Any exception, a cancelled wait included, becomes a Send network error, and the permit is
    // released as the frame unwinds.
    co_return failed(ApiError::network(NetworkKind::Send, shown));
  }
}

}  // namespace qv::core::detail
