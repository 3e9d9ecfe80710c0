// The desktop served to a browser: an HTTP server on 127.0.0.1 that hands
// the page out, takes the user's input and hands the desktop's snapshots
// back.
//
// Guards, on every request before any route runs (a refused request is
// answered 403 and nothing reaches the desktop):
// - the per-run token, in the "X-QM-Token" header or the "token" query
//   parameter, compared in constant time;
// - Host is "127.0.0.1:PORT" or "localhost:PORT", so that a page of another
//   site reached through a name that resolves here (DNS rebinding) is
//   refused;
// - Origin, when sent, is "http://" and one of those two hosts, so that no
//   other local page (another port) drives the session;
// - no CORS header is ever sent; bodies are capped (kMaxBody).
// GET /help/... alone needs no token: it serves the shipped help pages
// (read-only files of the desktop's help folder), which the page opens in
// tabs of their own; Host and Origin are checked as for every request.
//
// Routes: GET / (the page, its script and style), GET /api/snapshot
// (?after=REV waits up to 10 s for a newer one), POST /api/input (one input
// event, queued for the UI thread; 400 for malformed JSON, 404 for a form
// or control the last snapshot does not hold), POST /api/answer (the answer
// to the box, error display or dialog the desktop waits for), GET
// /api/document/ID (a file a form offers, by the ID the desktop issued:
// Desktop::OfferDocument; 404 for any other ID). The HTTP
// threads only queue input and read published snapshots; the screens'
// object model is never offered as calls.
//
// Connections are held as web_connections.h says: idle or half-sent
// connections from any local process, and the page's own waiting snapshot
// requests, cannot take the server from the page.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "host/ui/desktop.h"
#include "web_answerer.h"

namespace qmdesk {

class Connections;
class DesktopHttpServer;

inline constexpr std::size_t kMaxBody = 64 * 1024;
inline constexpr char kTokenHeader[] = "X-QM-Token";
inline constexpr char kHelpRoute[] = "/help/";

// The file of the help folder `relative` names into *path: an existing
// ".html" or ".css" file strictly inside the folder once normalised; false
// for anything else.
bool HelpFile(const std::string& folder, const std::string& relative, std::string* path);

// A random token of 256 bits as 64 hex digits (OpenSSL's generator).
std::string NewToken();
// Equal texts, compared in time that does not depend on where they differ.
bool SameToken(const std::string& given, const std::string& token);

class WebServer {
 public:
  // `answerer`: the desktop's answerer (its questions go into snapshots and
  // its answers come from /api/answer).
  WebServer(host::ui::Desktop& desktop, WebAnswerer& answerer, std::string token);
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // Binds 127.0.0.1 on `port` (0: any free port) and serves on a thread of
  // its own; false when the port cannot be bound.
  bool Start(int port = 0);
  void Stop();
  int port() const { return port_; }
  // The address to open, with the token.
  std::string Url() const;
  // Requests refused by the guards (for tests and the log: never the token).
  std::uint64_t refused() const { return refused_; }
  // Connections closed unheard by the bounds on waiting connections.
  std::uint64_t closed_waiting() const;

 private:
  bool Allowed(const std::string& host, const std::string& origin, const std::string& token,
               bool token_needed) const;

  host::ui::Desktop& desktop_;
  WebAnswerer& answerer_;
  const std::string token_;
  std::unique_ptr<Connections> connections_;
  std::unique_ptr<DesktopHttpServer> server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<std::uint64_t> refused_{0};
};

}  // namespace qmdesk
