// The Asio side of libcurl's multi handle: the sockets libcurl asks us to
// watch and the one timer it asks for, both on the pool's strand, turned
// into curl_multi_socket_action calls, and the transfers that finished in
// each of them handed back to their callers.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include <boost/asio/post.hpp>

#include "core/transport/transfer.hpp"

namespace qv::core::detail {
namespace asio = boost::asio;
using boost::system::error_code;

int PoolCore::on_socket(CURL*, curl_socket_t s, int what, void* userp, void*) {
  auto* self = static_cast<PoolCore*>(userp);
  auto it = self->sockets_.find(s);
  if (what == CURL_POLL_REMOVE) {
    // The transfer is done with the socket, not necessarily the connection:
    // stop waiting, keep the registration for the next transfer on it.
    if (it != self->sockets_.end()) {
      SocketWatch& w = *it->second;
      w.want = 0;
      if (w.reading || w.writing) {
        ++w.epoch;
        w.reading = w.writing = false;
        error_code ec;
        w.desc.cancel(ec);
      }
    }
    return 0;
  }
  if (!self->strand_) return -1;
  std::shared_ptr<SocketWatch> watch;
  int newly_wanted = 0;  // on a kept registration
  if (it == self->sockets_.end()) {
    const int dup_fd = ::fcntl(s, F_DUPFD_CLOEXEC, 0);
    if (dup_fd < 0) return -1;
    watch = std::make_shared<SocketWatch>(*self->strand_, s);
    error_code ec;
    watch->desc.assign(dup_fd, ec);
    if (ec) {
      ::close(dup_fd);
      return -1;
    }
    self->sockets_.emplace(s, watch);
  } else {
    watch = it->second;
    newly_wanted = what & ~watch->want;
  }
  watch->want = what;
  self->arm(watch);
  // A kept registration is edge-triggered: readiness that came before the
  // wait was queued (an answer already there, a socket already writable)
  // raised its edge already, so look once.
  if (newly_wanted) {
    asio::post(*self->strand_, [weak = self->weak_from_this(), watch, newly_wanted,
                                epoch = watch->epoch] {
      if (watch->epoch != epoch) return;
      if (auto pool = weak.lock()) pool->check_ready(watch, newly_wanted);
    });
  }
  return 0;
}

void PoolCore::check_ready(const std::shared_ptr<SocketWatch>& w, int wanted) {
  wanted &= w->want;
  if (w->removed || !wanted) return;
  pollfd p{w->fd, static_cast<short>(((wanted & CURL_POLL_IN) ? POLLIN : 0) |
                                     ((wanted & CURL_POLL_OUT) ? POLLOUT : 0)),
           0};
  if (::poll(&p, 1, 0) <= 0) return;
  if ((wanted & CURL_POLL_IN) && (p.revents & (POLLIN | POLLERR | POLLHUP))) on_ready(w, CURL_CSELECT_IN);
  if ((wanted & CURL_POLL_OUT) && (p.revents & (POLLOUT | POLLERR | POLLHUP)) && !w->removed)
    on_ready(w, CURL_CSELECT_OUT);
}

// libcurl opens and closes its sockets through these two, so a watch never
// outlives its socket, and a new socket that gets the number of a closed one
// never meets the old registration.
curl_socket_t PoolCore::on_open_socket(void* userp, curlsocktype, curl_sockaddr* address) {
  const curl_socket_t s = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  if (s != CURL_SOCKET_BAD) static_cast<PoolCore*>(userp)->forget_socket(s);
  return s;
}

int PoolCore::on_close_socket(void* userp, curl_socket_t s) {
  static_cast<PoolCore*>(userp)->forget_socket(s);
  return ::close(s) == 0 ? 0 : 1;
}

void PoolCore::forget_socket(curl_socket_t s) {
  auto it = sockets_.find(s);
  if (it == sockets_.end()) return;
  SocketWatch& w = *it->second;
  w.removed = true;
  ++w.epoch;
  error_code ec;
  w.desc.close(ec);
  sockets_.erase(it);
}

void PoolCore::arm(const std::shared_ptr<SocketWatch>& w) {
  using Desc = asio::posix::stream_descriptor;
  if (w->removed) return;
  if ((w->want & CURL_POLL_IN) && !w->reading) {
    w->reading = true;
    w->desc.async_wait(Desc::wait_read, [weak = weak_from_this(), w, epoch = w->epoch](const error_code& ec) {
      if (epoch != w->epoch) return;
      w->reading = false;
      if (ec || w->removed) return;
      if (auto self = weak.lock()) self->on_ready(w, CURL_CSELECT_IN);
    });
  }
  if ((w->want & CURL_POLL_OUT) && !w->writing) {
    w->writing = true;
    w->desc.async_wait(Desc::wait_write, [weak = weak_from_this(), w, epoch = w->epoch](const error_code& ec) {
      if (epoch != w->epoch) return;
      w->writing = false;
      if (ec || w->removed) return;
      if (auto self = weak.lock()) self->on_ready(w, CURL_CSELECT_OUT);
    });
  }
}

void PoolCore::on_ready(const std::shared_ptr<SocketWatch>& w, int flag) {
  const int wanted = flag == CURL_CSELECT_IN ? CURL_POLL_IN : CURL_POLL_OUT;
  if (!(w->want & wanted)) return;
  int running = 0;
  curl_multi_socket_action(multi_, w->fd, flag, &running);
  drain_done();
  if (!w->removed) arm(w);
}

// libcurl moves its timer several times per request (run now, connect
// time-out, whole-request time-out). Re-arming an Asio timer each time costs a
// timerfd update, so the timer only ever moves earlier: a later deadline is
// remembered and the timer re-armed for it when the earlier wait fires, and
// "run now" is a plain post.
int PoolCore::on_timer(CURLM*, long timeout_ms, void* userp) {
  auto* self = static_cast<PoolCore*>(userp);
  if (!self->timer_) return 0;
  if (timeout_ms < 0) {
    self->curl_deadline_.reset();
    return 0;
  }
  if (timeout_ms == 0) {
    self->curl_deadline_.reset();
    if (!self->kick_posted_) {
      self->kick_posted_ = true;
      asio::post(*self->strand_, [weak = self->weak_from_this()] {
        if (auto pool = weak.lock()) {
          pool->kick_posted_ = false;
          pool->on_timeout();
        }
      });
    }
    return 0;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  self->curl_deadline_ = deadline;
  if (!self->timer_armed_ || deadline < self->armed_for_) self->arm_timer(deadline);
  return 0;
}

void PoolCore::arm_timer(std::chrono::steady_clock::time_point at) {
  const std::uint64_t generation = ++timer_generation_;
  timer_armed_ = true;
  armed_for_ = at;
  timer_->expires_at(at);
  timer_->async_wait([weak = weak_from_this(), generation](const error_code& ec) {
    if (ec) return;
    auto pool = weak.lock();
    if (!pool || generation != pool->timer_generation_) return;
    pool->timer_armed_ = false;
    if (!pool->curl_deadline_) return;  // libcurl withdrew it meanwhile
    if (std::chrono::steady_clock::now() < *pool->curl_deadline_) {
      pool->arm_timer(*pool->curl_deadline_);
      return;
    }
    pool->curl_deadline_.reset();
    pool->on_timeout();
  });
}

void PoolCore::on_timeout() {
  int running = 0;
  curl_multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &running);
  drain_done();
}

void PoolCore::drain_done() {
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    // Copy out: the message dies with curl_multi_remove_handle.
    CURL* easy = msg->easy_handle;
    const CURLcode code = msg->data.result;
    auto it = transfers_.find(easy);
    if (it == transfers_.end()) continue;
    auto t = it->second;
    finish(t, code);
  }
}

}  // namespace qv::core::detail
