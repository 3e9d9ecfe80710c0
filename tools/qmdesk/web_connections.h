// How the desktop's server holds its connections, so that no local process
// can stall the page by opening connections and sending nothing (or half a
// request), and the page's own waiting requests cannot starve its clicks.
//
// - Each connection is served on a thread of its own (ConnectionThreads), at
//   most kMaxConnectionThreads at once; a snapshot request that waits for the
//   next snapshot holds its own thread only.
// - A connection is "waiting" until a complete request has arrived (a fresh
//   connection, or a kept-alive one between requests). At most
//   kWaitingPerAddress connections of one client address, and kWaitingTotal
//   in all, wait at once: a connection beyond that closes the one that has
//   waited longest, so the newest connection (the page's next request) is
//   always taken. "Longest" is in the order the connections were accepted
//   (or began to wait again), not the order their threads happen to start:
//   a burst's late-starting threads must not close a newer connection.
// - A fresh connection sends its whole request within kRequestTimeout; a
//   kept-alive one starts its next request within kKeepAliveIdle and sends it
//   whole within kRequestTimeout of its first byte; at most
//   kKeepAliveRequests are served on one connection.
// - The listening socket queues kListenBacklog connections (httplib's own 5
//   made a burst of connections wait a second each for the kernel to retry).
// - A connection closed for any of these reasons gets nothing but the closed
//   socket: it never reaches the guards (no token is compared) and nothing
//   is logged.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <string>

#include <httplib.h>

namespace qmdesk {

inline constexpr std::size_t kMaxConnectionThreads = 256;
inline constexpr int kListenBacklog = 128;
inline constexpr std::size_t kWaitingPerAddress = 16;
inline constexpr std::size_t kWaitingTotal = 64;
inline constexpr auto kRequestTimeout = std::chrono::seconds(2);
inline constexpr auto kKeepAliveIdle = std::chrono::seconds(5);
inline constexpr auto kWriteTimeout = std::chrono::seconds(5);
inline constexpr int kKeepAliveRequests = 100;

// The connections open on the server and what each is doing.
class Connections {
 public:
  struct Entry {
    int fd;
    std::string address;
    bool waiting = true;
    bool closed = false;  // closed by the bounds (or the server's stop)
    std::uint64_t arrival = 0;  // accepted (or began to wait again) as this one
  };
  using Handle = std::list<Entry>::iterator;

  // The next number in accept order (taken on the accepting thread).
  std::uint64_t NextArrival();
  // Takes a new connection (waiting) accepted as `arrival`, closing the
  // longest-waiting ones beyond the bounds. False when the server is
  // stopping.
  bool Admit(int fd, std::string address, std::uint64_t arrival, Handle* out);
  // A complete request arrived: the connection is no longer closed by the
  // bounds until it waits again. False when it was closed meanwhile.
  bool Busy(Handle h);
  // The connection waits for its next request.
  void Waiting(Handle h);
  // True when no complete request has arrived since the connection began
  // to wait (or it was closed).
  bool StillWaiting(Handle h) const;
  void Leave(Handle h);
  // Closes every waiting connection and takes no new one.
  void Stop();

  // For tests: connections closed by the bounds so far.
  std::uint64_t closed() const;

 private:
  void CloseLocked(Entry& e);
  // Moves `h` to its place in arrival order (the list is kept oldest first).
  void PlaceLocked(Handle h);
  void BoundLocked(const std::string& address);

  mutable std::mutex mutex_;
  std::list<Entry> open_;
  bool stopping_ = false;
  std::uint64_t closed_ = 0;
  std::uint64_t arrivals_ = 0;
};

// httplib's task queue: a thread for each connection (at most
// kMaxConnectionThreads; more wait for one to end). Shutdown waits for
// every connection's thread.
class ConnectionThreads final : public httplib::TaskQueue {
 public:
  explicit ConnectionThreads(Connections& connections) : connections_(connections) {}
  ~ConnectionThreads() override;
  void enqueue(std::function<void()> fn) override;
  void shutdown() override;

 private:
  void Serve(std::function<void()> fn);

  Connections& connections_;
  std::mutex mutex_;
  std::condition_variable ended_;
  std::deque<std::function<void()>> pending_;
  std::size_t running_ = 0;
};

// The HTTP server with the connection handling above in place of httplib's
// own (a fixed pool of threads, each held for a whole read timeout by a
// connection that sends nothing). The routes and guards are httplib's as
// set up on it; the pre-routing handler must call RequestArrived first.
class DesktopHttpServer final : public httplib::Server {
 public:
  explicit DesktopHttpServer(Connections& connections);
  // Marks the calling connection's request complete (see Connections::Busy).
  static void RequestArrived();
  // After binding: lets the kernel queue kListenBacklog connections.
  bool WidenBacklog();

 private:
  bool process_and_close_socket(socket_t sock) override;

  Connections& connections_;
};

}  // namespace qmdesk
