#include "web_server.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "page.h"
#include "snapshot_json.h"
#include "web_connections.h"

namespace qmdesk {

namespace ui = host::ui;
namespace fs = std::filesystem;

namespace {

// The page may load only what this server serves, run no inline script and
// be framed by nobody. A printed report opens in a tab of its own from a
// blob the page made of the fetched file; that tab keeps this policy, so
// plugin content (the browser's PDF viewer) is allowed from blobs only.
constexpr char kContentSecurityPolicy[] =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
    "connect-src 'self'; object-src blob:; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'";

constexpr int kSnapshotWaitMs = 10000;

void Json(httplib::Response& res, int status, const nlohmann::json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

void Refuse(httplib::Response& res, int status, const std::string& why) {
  Json(res, status, {{"error", why}});
}

// The text inserted into the page for the token (hex digits only, so it
// needs no escaping; checked anyway).
bool IsHex(const std::string& text) {
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return !text.empty();
}

// A file name as the Content-Disposition header carries it: letters,
// digits, '.', '-' and '_'; anything else becomes '_'.
std::string SafeFileName(std::string name) {
  for (char& c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && c != '.' && c != '-' && c != '_') c = '_';
  }
  return name;
}

// The whole file at `path`; false when it cannot be read.
bool ReadWhole(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  if (!in || !(bytes << in.rdbuf())) return false;
  *out = std::move(bytes).str();
  return true;
}

}  // namespace

bool HelpFile(const std::string& folder, const std::string& relative, std::string* path) {
  if (folder.empty() || relative.empty()) return false;
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(fs::path(folder), ec);
  if (ec) return false;
  const fs::path p = fs::weakly_canonical(root / relative, ec);
  if (ec || !fs::is_regular_file(p, ec)) return false;
  const std::string ext = p.extension().string();
  if (ext != ".html" && ext != ".css") return false;
  const auto [r, q] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
  if (r != root.end() || q == p.end()) return false;
  *path = p.string();
  return true;
}

std::string NewToken() {
  unsigned char bytes[32];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random bytes");
  static const char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token.push_back(kHex[b >> 4]);
    token.push_back(kHex[b & 15]);
  }
  OPENSSL_cleanse(bytes, sizeof bytes);
  return token;
}

bool SameToken(const std::string& given, const std::string& token) {
  if (token.empty() || given.size() != token.size()) return false;
  return CRYPTO_memcmp(given.data(), token.data(), token.size()) == 0;
}

WebServer::WebServer(ui::Desktop& desktop, WebAnswerer& answerer, std::string token)
    : desktop_(desktop), answerer_(answerer), token_(std::move(token)) {
  if (!IsHex(token_)) throw std::invalid_argument("the token must be hex digits");
}

WebServer::~WebServer() { Stop(); }

bool WebServer::Allowed(const std::string& host, const std::string& origin,
                        const std::string& token, bool token_needed) const {
  const std::string port = std::to_string(port_);
  const bool host_ok = host == "127.0.0.1:" + port || host == "localhost:" + port;
  const bool origin_ok = origin.empty() || origin == "http://127.0.0.1:" + port ||
                         origin == "http://localhost:" + port;
  // The token is compared whatever the other checks found, so the answer's
  // time tells nothing about it.
  const bool token_ok = SameToken(token, token_);
  return host_ok && origin_ok && (token_ok || !token_needed);
}

bool WebServer::Start(int port) {
  if (server_ != nullptr) return false;
  connections_ = std::make_unique<Connections>();
  server_ = std::make_unique<DesktopHttpServer>(*connections_);
  httplib::Server& s = *server_;
  s.set_payload_max_length(kMaxBody);
  // What the answers' Keep-Alive header announces; the connections keep to it.
  s.set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(kKeepAliveIdle).count());
  s.set_keep_alive_max_count(kKeepAliveRequests);
  s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    DesktopHttpServer::RequestArrived();
    std::string token = req.get_header_value(kTokenHeader);
    if (token.empty()) token = req.get_param_value("token");
    // The shipped help is read-only product text that the page opens in
    // tabs of their own, where the token must not go.
    const bool help = req.method == "GET" && req.path.rfind(kHelpRoute, 0) == 0;
    if (!Allowed(req.get_header_value("Host"), req.get_header_value("Origin"), token, !help)) {
      ++refused_;
      Refuse(res, 403, "refused");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  s.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Security-Policy", kContentSecurityPolicy);
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_header("Cache-Control", "no-store");
  });
  s.set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        Refuse(res, 500, "failed");
      });

  s.Get("/", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(PageHtml(token_), "text/html; charset=utf-8");
  });
  s.Get("/app.js", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(kAppJs, "text/javascript; charset=utf-8");
  });
  s.Get("/app.css", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(kAppCss, "text/css; charset=utf-8");
  });
  s.Get("/api/snapshot", [this](const httplib::Request& req, httplib::Response& res) {
    std::shared_ptr<const ui::Snapshot> snap;
    if (req.has_param("after")) {
      std::uint64_t after = 0;
      try {
        after = std::stoull(req.get_param_value("after"));
      } catch (const std::exception&) {
        Refuse(res, 400, "after is no number");
        return;
      }
      snap = desktop_.WaitSnapshot(after, kSnapshotWaitMs);
    } else {
      snap = desktop_.snapshot();
    }
    if (snap == nullptr) snap = std::make_shared<ui::Snapshot>();
    res.status = 200;
    res.set_content(SnapshotText(*snap, answerer_.Pending()), "application/json");
  });
  // A document a form offers (a printed report), by the ID the desktop
  // issued: any other text, a path among them, matches no route (404).
  s.Get(R"(/api/document/([0-9a-f]{32}))", [this](const httplib::Request& req,
                                                    httplib::Response& res) {
    std::string path;
    if (!desktop_.OfferedDocument(req.matches[1].str(), &path)) {
      Refuse(res, 404, "no such document");
      return;
    }
    std::string bytes;
    if (!ReadWhole(path, &bytes)) {
      Refuse(res, 404, "the document is gone");
      return;
    }
    const std::string name = SafeFileName(fs::path(path).filename().string());
    const bool pdf = fs::path(path).extension() == ".pdf";
    res.set_header("Content-Disposition", "inline; filename=\"" + name + "\"");
    res.set_content(std::move(bytes), pdf ? "application/pdf" : "application/octet-stream");
  });
  s.Get(std::string(kHelpRoute) + "(.+)", [this](const httplib::Request& req,
                                                   httplib::Response& res) {
    std::string path, bytes;
    if (!HelpFile(desktop_.help_folder(), req.matches[1].str(), &path) || !ReadWhole(path, &bytes)) {
      Refuse(res, 404, "no such help page");
      return;
    }
    const bool css = fs::path(path).extension() == ".css";
    res.set_content(std::move(bytes), css ? "text/css; charset=utf-8" : "text/html; charset=utf-8");
  });
  s.Post("/api/input", [this](const httplib::Request& req, httplib::Response& res) {
    std::shared_ptr<const ui::Snapshot> snap = desktop_.snapshot();
    if (snap == nullptr) snap = std::make_shared<ui::Snapshot>();
    ui::Input input;
    InputError error;
    if (!ParseInput(req.body, *snap, &input, &error)) {
      Refuse(res, error.status, error.why);
      return;
    }
    desktop_.Post(std::move(input));
    Json(res, 202, {{"revision", snap->revision}});
  });
  s.Post("/api/answer", [this](const httplib::Request& req, httplib::Response& res) {
    Answer answer;
    InputError error;
    if (!ParseAnswer(req.body, &answer, &error)) {
      Refuse(res, error.status, error.why);
      return;
    }
    // A folder entry clicked in a file dialog: the folder's listing.
    if (!answer.browse.empty()) {
      Question listed;
      if (const std::string why = answerer_.Browse(answer.number, answer.browse, &listed); !why.empty()) {
        Refuse(res, 409, why);
        return;
      }
      Json(res, 200, QuestionJson(listed));
      return;
    }
    const std::string why = answerer_.Give(answer);
    if (!why.empty()) {
      Refuse(res, 409, why);
      return;
    }
    Json(res, 202, {{"taken", true}});
  });

  port_ = port == 0 ? s.bind_to_any_port("127.0.0.1") : (s.bind_to_port("127.0.0.1", port) ? port : -1);
  if (port_ <= 0 || !server_->WidenBacklog()) {
    port_ = 0;
    server_.reset();
    connections_.reset();
    return false;
  }
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  return true;
}

void WebServer::Stop() {
  if (server_ == nullptr) return;
  server_->stop();
  if (thread_.joinable()) thread_.join();
  server_.reset();
}

std::uint64_t WebServer::closed_waiting() const {
  return connections_ ? connections_->closed() : 0;
}

std::string WebServer::Url() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + token_;
}

}  // namespace qmdesk
