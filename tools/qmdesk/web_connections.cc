#include "web_connections.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>

namespace qmdesk {

namespace {

using ConnectionClock = std::chrono::steady_clock;

// The connection the calling thread serves, for RequestArrived.
struct ServingConnection {
  Connections* connections = nullptr;
  Connections::Handle handle;
};
thread_local ServingConnection tls_serving;
// The accept-order number of the connection the calling thread is about to
// serve (set by ConnectionThreads before it runs the connection's task).
thread_local std::uint64_t tls_arrival = 0;

// True when `events` can be had on `fd` before `deadline`.
bool WaitForSocket(int fd, short events, ConnectionClock::time_point deadline) {
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - ConnectionClock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
    if (n > 0) return true;  // ready, or hung up: the read or write that follows tells
    if (n < 0 && errno != EINTR) return false;
  }
}

void SocketAddress(int fd, bool remote, std::string& ip, int& port) {
  sockaddr_storage a{};
  socklen_t n = sizeof a;
  const int rc = remote ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &n)
                        : ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  ip.clear();
  port = 0;
  if (rc != 0) return;
  char text[INET6_ADDRSTRLEN] = {};
  if (a.ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&a);
    ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
    port = ntohs(v4->sin_port);
  } else if (a.ss_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&a);
    ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
    port = ntohs(v6->sin6_port);
  }
  ip = text;
}

// A connection's socket as httplib reads and writes it: reads buffered and
// bounded by the request's deadline, writes by kWriteTimeout, neither ever
// blocking past them.
class ConnectionStream final : public httplib::Stream {
 public:
  explicit ConnectionStream(int fd) : fd_(fd) {}
  void set_deadline(ConnectionClock::time_point deadline) { deadline_ = deadline; }

  bool is_readable() const override {
    return pos_ < len_ || WaitForSocket(fd_, POLLIN, deadline_);
  }
  bool is_writable() const override {
    return WaitForSocket(fd_, POLLOUT, ConnectionClock::now() + kWriteTimeout);
  }
  ssize_t read(char* ptr, size_t size) override {
    if (pos_ == len_) {
      pos_ = len_ = 0;
      for (;;) {
        if (!WaitForSocket(fd_, POLLIN, deadline_)) return -1;
        const ssize_t got = ::recv(fd_, buffer_, sizeof buffer_, MSG_DONTWAIT);
        if (got > 0) {
          len_ = static_cast<std::size_t>(got);
          break;
        }
        if (got == 0) return 0;
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
      }
    }
    const std::size_t n = std::min(size, len_ - pos_);
    std::copy(buffer_ + pos_, buffer_ + pos_ + n, ptr);
    pos_ += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char* ptr, size_t size) override {
    const auto deadline = ConnectionClock::now() + kWriteTimeout;
    for (;;) {
      if (!WaitForSocket(fd_, POLLOUT, deadline)) return -1;
      const ssize_t sent = ::send(fd_, ptr, size, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (sent >= 0) return sent;
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
    }
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    SocketAddress(fd_, true, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    SocketAddress(fd_, false, ip, port);
  }
  socket_t socket() const override { return fd_; }

 private:
  int fd_;
  ConnectionClock::time_point deadline_;
  char buffer_[4096];
  std::size_t pos_ = 0, len_ = 0;
};

}  // namespace

std::uint64_t Connections::NextArrival() {
  std::lock_guard<std::mutex> lock(mutex_);
  return ++arrivals_;
}

bool Connections::Admit(int fd, std::string address, std::uint64_t arrival, Handle* out) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopping_) return false;
  open_.push_back(Entry{fd, std::move(address), true, false, arrival});
  *out = std::prev(open_.end());
  PlaceLocked(*out);
  BoundLocked((*out)->address);
  return true;
}

// Most connections arrive in order: the search from the end is short.
void Connections::PlaceLocked(Handle h) {
  auto at = h;
  while (at != open_.begin() && std::prev(at)->arrival > h->arrival) --at;
  if (at != h) open_.splice(at, open_, h);
}

bool Connections::Busy(Handle h) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (h->closed) return false;
  h->waiting = false;
  return true;
}

void Connections::Waiting(Handle h) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (h->closed) return;
  h->waiting = true;
  h->arrival = ++arrivals_;
  // Move it to the end: the list stays in the order the connections began
  // to wait, oldest first.
  open_.splice(open_.end(), open_, h);
  if (stopping_) CloseLocked(*h);
  BoundLocked(h->address);
}

bool Connections::StillWaiting(Handle h) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return h->waiting || h->closed;
}

void Connections::Leave(Handle h) {
  std::lock_guard<std::mutex> lock(mutex_);
  open_.erase(h);
}

void Connections::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopping_ = true;
  for (Entry& e : open_)
    if (e.waiting) CloseLocked(e);
}

std::uint64_t Connections::closed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return closed_;
}

// The socket is shut down, not closed: its thread sees the end, leaves and
// closes it, so the descriptor is never reused under another connection
// while listed here.
void Connections::CloseLocked(Entry& e) {
  if (e.closed) return;
  e.closed = true;
  ++closed_;
  ::shutdown(e.fd, SHUT_RDWR);
}

void Connections::BoundLocked(const std::string& address) {
  std::size_t same = 0, all = 0;
  for (const Entry& e : open_) {
    if (!e.waiting || e.closed) continue;
    ++all;
    if (e.address == address) ++same;
  }
  // Oldest first.
  for (Entry& e : open_) {
    if (same <= kWaitingPerAddress && all <= kWaitingTotal) break;
    if (!e.waiting || e.closed) continue;
    const bool mine = e.address == address;
    if (mine || all > kWaitingTotal) {
      CloseLocked(e);
      --all;
      if (mine) --same;
    }
  }
}

ConnectionThreads::~ConnectionThreads() { shutdown(); }

void ConnectionThreads::enqueue(std::function<void()> fn) {
  // Numbered here, on the accepting thread, in the order the connections
  // were accepted: the threads that serve them may start in any order.
  fn = [fn = std::move(fn), arrival = connections_.NextArrival()] {
    tls_arrival = arrival;
    fn();
    tls_arrival = 0;
  };
  std::unique_lock<std::mutex> lock(mutex_);
  if (running_ >= kMaxConnectionThreads) {
    pending_.push_back(std::move(fn));
    return;
  }
  ++running_;
  try {
    std::thread([this, fn]() mutable { Serve(std::move(fn)); }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: a running one takes the connection when it ends;
    // with none running it is served here, holding the accepting thread.
    --running_;
    if (running_ > 0) {
      pending_.push_back(std::move(fn));
      return;
    }
    lock.unlock();
    fn();
  }
}

void ConnectionThreads::Serve(std::function<void()> fn) {
  for (;;) {
    fn();
    std::lock_guard<std::mutex> lock(mutex_);
    if (pending_.empty()) {
      --running_;
      // Notified under the lock: the queue may be destroyed as soon as
      // shutdown sees no thread running.
      ended_.notify_all();
      return;
    }
    fn = std::move(pending_.front());
    pending_.pop_front();
  }
}

void ConnectionThreads::shutdown() {
  connections_.Stop();
  std::unique_lock<std::mutex> lock(mutex_);
  ended_.wait(lock, [this] { return running_ == 0; });
}

DesktopHttpServer::DesktopHttpServer(Connections& connections) : connections_(connections) {
  new_task_queue = [this] { return new ConnectionThreads(connections_); };
}

bool DesktopHttpServer::WidenBacklog() {
  // Listening again on a bound socket only changes its queue's length.
  return svr_sock_ != INVALID_SOCKET && ::listen(svr_sock_, kListenBacklog) == 0;
}

void DesktopHttpServer::RequestArrived() {
  if (tls_serving.connections != nullptr)
    tls_serving.connections->Busy(tls_serving.handle);
}

bool DesktopHttpServer::process_and_close_socket(socket_t sock) {
  std::string ip;
  int port = 0;
  SocketAddress(sock, true, ip, port);
  Connections::Handle handle;
  bool ok = false;
  const std::uint64_t arrival = tls_arrival != 0 ? tls_arrival : connections_.NextArrival();
  if (connections_.Admit(sock, ip, arrival, &handle)) {
    tls_serving = {&connections_, handle};
    ConnectionStream stream(sock);
    auto deadline = ConnectionClock::now() + kRequestTimeout;  // the first request, whole
    for (int served = 0; served < kKeepAliveRequests && svr_sock_ != INVALID_SOCKET; ++served) {
      if (served > 0) {
        connections_.Waiting(handle);
        if (!WaitForSocket(sock, POLLIN, ConnectionClock::now() + kKeepAliveIdle)) break;
        deadline = ConnectionClock::now() + kRequestTimeout;
      }
      stream.set_deadline(deadline);
      bool closed = false;
      ok = process_request(stream, served + 1 == kKeepAliveRequests, closed, nullptr);
      // A request that never arrived whole (httplib answers it 400) ends the
      // connection too.
      if (!ok || closed || connections_.StillWaiting(handle)) break;
    }
    tls_serving = {};
    connections_.Leave(handle);
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ok;
}

}  // namespace qmdesk
