// The pool itself: the pool core's life (libcurl's multi handle, spare easy
// handles and transfers, the options every request is sent with, the
// callbacks that collect an answer) and ConnectionPool, which checks a
// request, hands it to a pool core and waits for the head of its answer.
// The event glue is in pool_events.cpp, the per-thread pools in
// thread_pools.cpp, the share handle in curl_share.cpp.
#include "core/transport/connection_pool.hpp"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <string_view>
#include <tuple>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "core/transport/curl_global.hpp"
#include "core/transport/request_headers.hpp"
#include "core/transport/root_certificates.hpp"
#include "core/transport/thread_pools.hpp"
#include "core/transport/transfer.hpp"
#include "core/transport/trust_store.hpp"
#include "util/ascii.hpp"

namespace qv::core {
namespace asio = boost::asio;
using boost::system::error_code;
using namespace std::string_view_literals;

namespace detail {
namespace {

// Fixed connection behaviour of every service client.
constexpr long kConnectTimeoutMs = 10'000;
constexpr long kIdleCloseS = 90;
constexpr long kKeepAliveIdleS = 15;
constexpr long kKeepAliveIntervalS = 15;
constexpr int kKeepAliveProbes = 3;           // libcurl 7.88 has no option for it
constexpr unsigned kTcpUserTimeoutMs = 30'000;  // nor for this
constexpr std::size_t kMaxSpareEasy = 32;
constexpr std::size_t kMaxSpareTransfers = 32;

// libcurl reads 0 as "no time-out"; a configured value never means unlimited.
long clamp_timeout_ms(std::uint64_t ms) {
  if (ms == 0) return 1;
  if (ms > static_cast<std::uint64_t>(INT_MAX)) return INT_MAX;
  return static_cast<long>(ms);
}

int on_sockopt(void*, curl_socket_t fd, curlsocktype purpose) {
  if (purpose == CURLSOCKTYPE_IPCXN) {
    int probes = kKeepAliveProbes;
    (void)::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
    unsigned user_timeout = kTcpUserTimeoutMs;
    (void)::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &user_timeout, sizeof user_timeout);
  }
  return CURL_SOCKOPT_OK;
}

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Collects the header block of the final answer and raises "head ready" at
// the blank line that ends it. Interim 1xx blocks are dropped; trailers after
// a chunked body are ignored.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t len = size * count;
  if (t->head_ready) return len;
  std::string_view line(data, len);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.empty()) {
    long code = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
    if (code >= 100 && code < 200) {
      t->headers.clear();
    } else {
      t->status = static_cast<std::uint16_t>(code);
      t->head_ready = true;
      PoolCore::signal(*t);
    }
    return len;
  }
  if (line.size() >= 5 && line.substr(0, 5) == "HTTP/") {
    t->headers.clear();
    return len;
  }
  if (line.front() == ' ' || line.front() == '\t') {  // obsolete line folding
    if (!t->headers.empty()) {
      auto& value = t->headers.back().value;
      value += ' ';
      value += trim_blanks(line);
    }
    return len;
  }
  const auto colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return len;
  t->headers.push_back(Header{std::string(line.substr(0, colon)),
                              std::string(trim_blanks(line.substr(colon + 1)))});
  return len;
}

CURLcode on_ssl_ctx(CURL*, void* ssl_ctx, void* user) {
  return static_cast<const TrustStore*>(user)->install(ssl_ctx) ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

// The body is reserved once from Content-Length, so a large answer is not
// regrown and copied chunk by chunk. The header is the server's word, so
// only so much is taken on trust; past that the body grows as it arrives.
constexpr curl_off_t kMaxBodyReserve = curl_off_t(64) << 20;

size_t on_write(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t len = size * count;
  if (t->body.empty()) {
    curl_off_t declared = -1;
    if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) == CURLE_OK && declared > 0)
      t->body.reserve(size_t(declared < kMaxBodyReserve ? declared : kMaxBodyReserve));
  }
  t->body.append(data, len);
  return len;
}

// The kind is decided by where the transfer stopped, not by the code alone:
// the same "unsupported protocol" code means libcurl refused our URL when
// nothing went out, and an answer that is not HTTP once the request was sent.
TransportErrorKind head_failure_kind(CURLcode code, bool sent) {
  if (sent) return TransportErrorKind::Send;
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_BAD_FUNCTION_ARGUMENT:
      return TransportErrorKind::Builder;
    default:
      return TransportErrorKind::Send;  // connecting or TLS failed
  }
}

}  // namespace

Transfer::~Transfer() {
  // Only reached with an easy handle when the transfer never got to the multi
  // handle (the pool keeps every added transfer alive until it is removed).
  if (easy) curl_easy_cleanup(easy);
  if (header_list) curl_slist_free_all(header_list);
}

void Transfer::clear_for_reuse() noexcept {
  url.clear();
  display_url.clear();
  request_body.reset();
  if (events) events->reset();
  head_ready = false;
  status = 0;
  headers.clear();
  body.clear();
  result = CURLE_OK;
  reached_send = false;
  finished = false;
  body_taken = false;
  head_failed = false;
}

void TransferRelease::operator()(Transfer* t) const noexcept {
  // The pool may go with this reference; it deletes its spare transfers.
  std::shared_ptr<PoolCore> pool = std::move(t->pool);
  if (!pool || !pool->keep_transfer(t)) delete t;
}

PoolCore::PoolCore(PoolConfig config, std::shared_ptr<CurlShare> share)
    : config_(std::move(config)), share_(std::move(share)) {
  if (!ensure_curl_global()) return;
  if (!share_) share_ = std::make_shared<CurlShare>();
  if (!share_->get()) return;
  if (TrustStore::backend_supported()) {
    if (config_.extra_roots_pem.empty()) {
      // Parsed once per process and never freed, so no exit-time ordering
      // with OpenSSL's own clean-up can bite.
      static const TrustStore* const builtin = new TrustStore();
      trust_ = builtin;
    } else {
      own_trust_ = std::make_unique<TrustStore>(config_.extra_roots_pem);
      trust_ = own_trust_.get();
    }
    if (!trust_->ok()) return;
  } else if (!config_.extra_roots_pem.empty()) {
    roots_.assign(root_certificates());
    roots_ += '\n';
    roots_ += config_.extra_roots_pem;
  }
  multi_ = curl_multi_init();
  if (!multi_) return;
  curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &PoolCore::on_socket);
  curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
  curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &PoolCore::on_timer);
  curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
  if (config_.pool_size > 0) {
    const long keep = config_.pool_size > static_cast<std::size_t>(INT_MAX)
                          ? INT_MAX
                          : static_cast<long>(config_.pool_size);
    curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, keep);
  }
}

PoolCore::~PoolCore() {
  // Every transfer holds the pool, so none is left in the multi handle here.
  if (multi_) curl_multi_cleanup(multi_);
  for (auto& [fd, watch] : sockets_) {
    watch->removed = true;
    error_code ec;
    watch->desc.close(ec);
  }
  sockets_.clear();
  if (timer_) timer_->cancel();
  for (SpareEasy& spare : free_easy_) {
    curl_easy_cleanup(spare.easy);
    if (spare.header_list) curl_slist_free_all(spare.header_list);
  }
  for (Transfer* t : free_transfers_) delete t;
}

void PoolCore::bind(const asio::any_io_executor& ex) {
  std::call_once(bind_once_, [&] {
    strand_.emplace(asio::make_strand(ex));
    timer_.emplace(*strand_);
    context_ = &asio::query(ex, asio::execution::context);
  });
}

std::shared_ptr<Transfer> PoolCore::make_transfer(const asio::any_io_executor& ex) {
  Transfer* t = nullptr;
  {
    std::lock_guard lock(free_mu_);
    if (!free_transfers_.empty()) {
      t = free_transfers_.back();
      free_transfers_.pop_back();
    }
  }
  try {
    if (!t) t = new Transfer();
    std::shared_ptr<Transfer> owned(t, TransferRelease{});  // deletes t if this throws
    owned->pool = shared_from_this();
    if (!owned->events || owned->events->get_executor() != ex) owned->events.emplace(ex, 2);
    return owned;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool PoolCore::keep_transfer(Transfer* t) noexcept {
  // Only a transfer whose consumer saw it end, so no event is pending and
  // no one waits on its channel.
  if (!t->finished || t->easy || !(t->body_taken || t->head_failed)) return false;
  if (t->events && &asio::query(t->events->get_executor(), asio::execution::context) != context_)
    t->events.reset();
  t->clear_for_reuse();
  std::lock_guard lock(free_mu_);
  if (free_transfers_.size() >= kMaxSpareTransfers) return false;
  try {
    free_transfers_.push_back(t);
  } catch (...) {
    return false;
  }
  return true;
}

CURL* PoolCore::new_easy() const {
  CURL* e = curl_easy_init();
  if (e) configure_easy(e);
  return e;
}

void PoolCore::configure_easy(CURL* e) const {
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_SHARE, share_->get());
  curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, clamp_timeout_ms(config_.timeout_ms));
  curl_easy_setopt(e, CURLOPT_TCP_KEEPALIVE, 1L);
  curl_easy_setopt(e, CURLOPT_TCP_KEEPIDLE, kKeepAliveIdleS);
  curl_easy_setopt(e, CURLOPT_TCP_KEEPINTVL, kKeepAliveIntervalS);
  curl_easy_setopt(e, CURLOPT_SOCKOPTFUNCTION, &on_sockopt);
  curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &PoolCore::on_open_socket);
  curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, const_cast<PoolCore*>(this));
  curl_easy_setopt(e, CURLOPT_CLOSESOCKETFUNCTION, &PoolCore::on_close_socket);
  curl_easy_setopt(e, CURLOPT_CLOSESOCKETDATA, const_cast<PoolCore*>(this));
  curl_easy_setopt(e, CURLOPT_MAXAGE_CONN, kIdleCloseS);
  if (config_.pool_size == 0) curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(e, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  // Trust only the roots we carry: clearing these keeps the OS store unread.
  curl_easy_setopt(e, CURLOPT_CAINFO, static_cast<const char*>(nullptr));
  curl_easy_setopt(e, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  curl_easy_setopt(e, CURLOPT_PROXY_CAINFO, static_cast<const char*>(nullptr));
  curl_easy_setopt(e, CURLOPT_PROXY_CAPATH, static_cast<const char*>(nullptr));
  if (trust_) {
    curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &on_ssl_ctx);
    curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, const_cast<TrustStore*>(trust_));
  } else {
    // A TLS backend we cannot hand a parsed store to: give it the PEM text.
    const std::string_view roots = roots_.empty() ? root_certificates() : std::string_view(roots_);
    curl_blob blob{const_cast<char*>(roots.data()), roots.size(), CURL_BLOB_NOCOPY};
    curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, &blob);
    curl_easy_setopt(e, CURLOPT_PROXY_CAINFO_BLOB, &blob);
  }
  // Dot segments were already encoded by our URL code; never let libcurl
  // squash them into another endpoint.
  curl_easy_setopt(e, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &on_write);
}

bool PoolCore::take_easy(Transfer& t) {
  SpareEasy spare;
  {
    std::lock_guard lock(free_mu_);
    if (!free_easy_.empty()) {
      spare = std::move(free_easy_.back());
      free_easy_.pop_back();
    }
  }
  t.header_list = spare.header_list;
  t.header_text = std::move(spare.header_text);
  CURL* e = spare.easy;
  if (!e) {
    t.easy = new_easy();
    return t.easy != nullptr;
  }
  t.easy = e;
  // A recycled handle starts from a clean state, not just fresh options:
  // libcurl re-sends a request silently when a reused connection turns out
  // dead before any byte of the answer arrived, but counts those re-sends per
  // handle and gives up after a few. Without the reset that count would add
  // up over every request the handle ever carried, so a server that drops
  // idle connections would fail every few calls. The reset keeps the handle's
  // TLS session cache; the connections live in the multi handle.
  curl_easy_reset(e);
  configure_easy(e);
  return true;
}

void PoolCore::recycle_easy(Transfer& t) noexcept {
  SpareEasy spare{t.easy, t.header_list, std::move(t.header_text)};
  t.easy = nullptr;
  t.header_list = nullptr;
  t.header_text.clear();
  if (!spare.easy) return;
  {
    std::lock_guard lock(free_mu_);
    if (free_easy_.size() < kMaxSpareEasy) {
      try {
        free_easy_.push_back(std::move(spare));
        return;
      } catch (...) {
      }
    }
  }
  curl_easy_cleanup(spare.easy);
  if (spare.header_list) curl_slist_free_all(spare.header_list);
}

void PoolCore::signal(Transfer& t) noexcept {
  // Capacity 2 holds both events of a transfer, so this never blocks or drops.
  if (t.events) (void)t.events->try_send(error_code{});
}

void PoolCore::add(const std::shared_ptr<Transfer>& t) {
  if (t->finished) return;
  if (curl_multi_add_handle(multi_, t->easy) != CURLM_OK) {
    t->finished = true;
    t->result = CURLE_FAILED_INIT;
    signal(*t);
    return;
  }
  transfers_.emplace(t->easy, t);
  active_count_.fetch_add(1, std::memory_order_relaxed);
}

void PoolCore::abort(const std::shared_ptr<Transfer>& t) {
  if (t->finished) return;
  if (transfers_.count(t->easy)) {
    finish(t, CURLE_ABORTED_BY_CALLBACK);
  } else {
    t->finished = true;  // never added: add() will see this and do nothing
  }
}

void PoolCore::finish(const std::shared_ptr<Transfer>& t, CURLcode code) {
  const bool head_was_signalled = t->head_ready;
  // A header block never seen to end is a broken answer, even when libcurl
  // took the closed connection as its end.
  if (!t->head_ready && code == CURLE_OK) code = CURLE_RECV_ERROR;
  t->finished = true;
  t->result = code;
  curl_off_t pretransfer_us = 0;
  long request_bytes = 0;
  curl_easy_getinfo(t->easy, CURLINFO_PRETRANSFER_TIME_T, &pretransfer_us);
  curl_easy_getinfo(t->easy, CURLINFO_REQUEST_SIZE, &request_bytes);
  t->reached_send = pretransfer_us > 0 || request_bytes > 0;
  curl_multi_remove_handle(multi_, t->easy);
  transfers_.erase(t->easy);
  active_count_.fetch_sub(1, std::memory_order_relaxed);
  recycle_easy(*t);
  if (!head_was_signalled && t->head_ready) signal(*t);  // head, then done
  signal(*t);
}

}  // namespace detail

ConnectionPool::ConnectionPool(std::shared_ptr<detail::PoolCore> core) noexcept
    : core_(std::move(core)) {}

Result<ConnectionPool, TransportError> ConnectionPool::create(PoolConfig config) {
  // A pool reaching its end in a child process after fork (a client inherited
  // from the parent) is left alone: its sockets, TLS sessions and event
  // registrations are the parent's, and closing them here would break the
  // parent's connections.
  const pid_t owner = ::getpid();
  std::shared_ptr<detail::PoolCore> core(new detail::PoolCore(std::move(config)),
                                         [owner](detail::PoolCore* p) {
                                           if (::getpid() == owner) delete p;
                                         });
  if (!core->ok()) return Err{TransportError(TransportErrorKind::Builder)};
  return ConnectionPool(std::move(core));
}

std::size_t ConnectionPool::active_transfers() const noexcept { return core_->active(); }

asio::awaitable<Result<Response, TransportError>> ConnectionPool::send(RequestSpec spec) const {
  using detail::Transfer;
  std::string shown = spec.display_url.empty() ? spec.url : std::move(spec.display_url);
  if (!detail::is_http_url(spec.url)) co_return Err{TransportError(TransportErrorKind::Builder, std::move(shown))};
  bool has_accept = false, has_content_type = false;
  for (const auto& h : spec.headers) {
    if (!detail::header_ok(h))
      co_return Err{TransportError(TransportErrorKind::Builder, std::move(shown))};
    has_accept = has_accept || ascii_iequals(h.name, "accept");
    has_content_type = has_content_type || ascii_iequals(h.name, "content-type");
  }

  const auto ex = co_await asio::this_coro::executor;
  std::shared_ptr<detail::PoolCore> core = core_;
  // Matched by context, so strands over the thread's context count too.
  if (ThreadPools* own = detail::t_thread_pools;
      own && &asio::query(ex, asio::execution::context) == own->impl_->context) {
    core = own->impl_->own_for(core_);
    if (!core) co_return Err{TransportError(TransportErrorKind::Send, std::move(shown))};
  } else {
    core->bind(ex);
  }

  std::shared_ptr<Transfer> t = core->make_transfer(ex);
  if (!t) co_return Err{TransportError(TransportErrorKind::Send, std::move(shown))};
  t->url = std::move(spec.url);
  t->display_url = std::move(shown);
  t->request_body = std::move(spec.body);
  if (!core->take_easy(*t)) co_return Err{TransportError(TransportErrorKind::Send, t->display_url)};

  // Headers: ours first, then the caller's.
  std::string& lines = t->header_scratch;
  lines.clear();
  if (!has_accept) detail::add_header_line(lines, "accept", "*/*");
  for (const auto& h : spec.headers) detail::add_header_line(lines, h.name, h.value);
  if (t->request_body) {
    // No implied form content type and no 100-continue round trip.
    // "Name:" with no value removes a header libcurl would add.
    if (!has_content_type) lines += "Content-Type:\0"sv;
    lines += "Expect:\0"sv;
  }
  // The list stays the one for `header_text`, null while that is empty.
  if (lines != t->header_text) {
    if (t->header_list) curl_slist_free_all(t->header_list);
    t->header_list = nullptr;
    t->header_text.clear();
    if (!lines.empty()) {
      t->header_list = detail::header_list_from(lines);
      if (!t->header_list) co_return Err{TransportError(TransportErrorKind::Send, t->display_url)};
    }
    t->header_text.swap(lines);
  }

  // An option libcurl refuses (a URL over its length limit, say) means the
  // request cannot be built; nothing is sent.
  CURL* e = t->easy;
  bool options_ok = curl_easy_setopt(e, CURLOPT_URL, t->url.c_str()) == CURLE_OK;
  curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
  curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->header_list);
  const std::string method(spec.method);
  if (t->request_body) {
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(t->request_body->size()));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->request_body->data());
    if (method != "POST")
      options_ok = options_ok && curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str()) == CURLE_OK;
  } else if (method == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else if (method != "GET") {
    options_ok = options_ok && curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str()) == CURLE_OK;
  }
  if (!options_ok) co_return Err{TransportError(TransportErrorKind::Builder, t->display_url)};

  // From here the Response owns the transfer: leaving early (an error or the
  // coroutine being cancelled) aborts it on the strand.
  Response owner(t);
  asio::post(core->strand(), [t] { t->pool->add(t); });
  error_code ec;
  try {
    std::tie(ec) = co_await t->events->async_receive(asio::as_tuple(asio::use_awaitable));
  } catch (...) {
    // An already-cancelled coroutine throws here; `owner` aborts the transfer.
    ec = asio::error::operation_aborted;
  }
  if (ec) co_return Err{TransportError(TransportErrorKind::Send, t->display_url)};
  if (!t->head_ready) {
    t->head_failed = true;
    co_return Err{TransportError(detail::head_failure_kind(t->result, t->reached_send), t->display_url)};
  }
  co_return std::move(owner);
}

}  // namespace qv::core
