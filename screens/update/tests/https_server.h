// What the update download's tests and benchmark serve from: two test
// certificate authorities made afresh in a folder (the server's certificate
// is signed by the first, for 127.0.0.1 and localhost), and an HTTPS server
// on 127.0.0.1 (cpp-httplib) that serves the bodies it is given by path,
// redirects where it is told to, streams a body of a given size made on
// the fly, and stalls (a few bytes, then nothing until it stops).
#pragma once

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

namespace screens::update::testing {

// A key and a certificate signed by `issuer` (itself when null).
struct Issued {
  // Both are owned and freed by the destructor, so a copied Issued would free them twice; Issue
  // hands it on in a unique_ptr.
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  // Both free functions accept null, so an Issued left half filled when Issue throws is cleaned up
  // as well.
  ~Issued() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
};

// Builds the extension from OpenSSL's configuration text. `issuer` matters for values derived from
// the signing certificate, such as the authority key identifier; a self-signed certificate passes
// itself.
inline void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (ext == nullptr) throw std::runtime_error("certificate extension refused");
  // The position -1 appends. X509_add_ext stores a copy, so `ext` is still owned here and must be
  // freed.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// Fills in the certificate first and signs it last, with the issuer's key or, for an authority,
// its own. `issuer` is only borrowed for the call.
inline std::unique_ptr<Issued> Issue(const char* common_name, const Issued* issuer, long serial) {
  auto out = std::make_unique<Issued>();
  out->key = EVP_EC_gen("P-256");
  out->cert = X509_new();
  if (out->key == nullptr || out->cert == nullptr) throw std::runtime_error("no key");
  X509* x = out->cert;
  // X.509 versions count from zero, so 2 means version 3, the version that may carry extensions.
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), serial);
  // Valid from an hour ago, which tolerates a small clock difference, until seven days from now.
  X509_gmtime_adj(X509_getm_notBefore(x), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x), 7 * 24 * 3600);
  X509_set_pubkey(x, out->key);
  X509_NAME_add_entry_by_txt(X509_get_subject_name(x), "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  // The subject name is already set here, so a self-signed certificate can copy its own name as
  // its issuer.
  X509* signer = issuer != nullptr ? issuer->cert : x;
  X509_set_issuer_name(x, X509_get_subject_name(signer));
  // "hash" is computed from the certificate's public key, so the key must be set before this. An
  // authority needs this identifier because "keyid:always" below copies it into the certificates
  // it signs.
  AddExtension(x, x, NID_subject_key_identifier, "hash");
  if (issuer == nullptr) {
    AddExtension(x, x, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(x, x, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    AddExtension(x, signer, NID_authority_key_identifier, "keyid:always");
    AddExtension(x, signer, NID_basic_constraints, "critical,CA:FALSE");
    // Clients match the host they connect to against these names, so an address using another host
    // name fails verification even though the authority is trusted.
    AddExtension(x, signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    AddExtension(x, signer, NID_ext_key_usage, "serverAuth");
  }
  // The signature covers everything set above; a field or extension changed after this would make
  // it invalid.
  if (X509_sign(x, issuer != nullptr ? issuer->key : out->key, EVP_sha256()) == 0)
    throw std::runtime_error("certificate not signed");
  return out;
}

// Writes whichever of the two is not null, replacing an existing file. The private key goes out
// unencrypted, since no cipher or passphrase is given.
inline void WritePem(const std::string& path, X509* cert, EVP_PKEY* key) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) throw std::runtime_error("cannot write " + path);
  if (cert != nullptr) PEM_write_X509(f, cert);
  if (key != nullptr) PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(f);
}

// ca.pem (the server's authority), other-ca.pem, server.pem, server.key.
struct TestCertificates {
  // The folder must exist already. `other` signs nothing here, so a client that trusts only
  // other_ca refuses the server. Of the three private keys only the server's is written; the
  // authorities' keys are gone when the constructor returns.
  explicit TestCertificates(const std::string& folder)
      : ca(folder + "/ca.pem"), other_ca(folder + "/other-ca.pem"),
        server_cert(folder + "/server.pem"), server_key(folder + "/server.key") {
    const auto root = Issue("Update Test CA", nullptr, 1);
    const auto other = Issue("Other Test CA", nullptr, 2);
    const auto server = Issue("127.0.0.1", root.get(), 3);
    WritePem(ca, root->cert, nullptr);
    WritePem(other_ca, other->cert, nullptr);
    WritePem(server_cert, server->cert, nullptr);
    WritePem(server_key, nullptr, server->key);
  }
  std::string ca, other_ca, server_cert, server_key;
};

class HttpsServer {
 public:
  // Loads the certificate and key from their files, so `certs` must have written them before the
  // server is made.
  explicit HttpsServer(const TestCertificates& certs)
      : server_(certs.server_cert.c_str(), certs.server_key.c_str()) {
    // One handler answers every GET path. A path registered in several ways is looked up as a
    // redirect first, then a stream, a stall and a body; a path found in none of them gets 404.
    server_.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex_);
      const std::string path = req.path;
      // Recorded before the lookup, so requested() also lists paths that end in 404 or a redirect.
      requested_.push_back(path);
      agents_.push_back(req.get_header_value("User-Agent"));
      if (auto r = redirects_.find(path); r != redirects_.end()) {
        res.set_redirect(r->second);
        return;
      }
      if (auto s = streams_.find(path); s != streams_.end()) {
        const std::size_t size = s->second;
        // The library calls the provider again with the new offset and the length still to send
        // until `size` bytes are out. For 100,000 bytes that is one chunk of 65,536 and then
        // 34,464, so a large body is never held in memory whole.
        res.set_content_provider(size, "application/octet-stream",
                                 [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                   static const std::string chunk(64 * 1024, 'x');
                                   (void)offset;
                                   sink.write(chunk.data(), std::min(length, chunk.size()));
                                   return true;
                                 });
        return;
      }
      if (stalls_.count(path) != 0) {
        res.set_chunked_content_provider("text/plain", [this](std::size_t offset,
                                                              httplib::DataSink& sink) {
          // Only the first call sends anything. The offset is 5 from then on, so later calls fall
          // through to the wait.
          if (offset == 0) return sink.write("QM67A", 5);
          std::unique_lock<std::mutex> lock(stall_mutex_);
          // Returning true without writing keeps the connection open and silent, and the library
          // calls again. Once stopping_ is set the provider returns false, which ends the
          // response.
          stall_cv_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stopping_; });
          return !stopping_;
        });
        return;
      }
      if (auto b = bodies_.find(path); b != bodies_.end()) {
        res.set_content(b->second, "application/octet-stream");
        return;
      }
      res.status = 404;
    });
    // Binding happens before the thread starts, so Url() has the real port as soon as the
    // constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    // Thrown while no thread is running yet; unwinding past a joinable std::thread would terminate
    // the program.
    if (port_ <= 0) throw std::runtime_error("no port for the test server");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  // The order matters: stalled responses are released first, then the server is stopped, then the
  // thread is joined. The join must come before the members go, because the handlers use them.
  ~HttpsServer() {
    {
      // Setting the flag under the waiters' mutex keeps a wait from missing the notification
      // between its check and its sleep.
      std::lock_guard<std::mutex> lock(stall_mutex_);
      stopping_ = true;
    }
    stall_cv_.notify_all();
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  // This and the three registrations below may be called while the server runs; a later call for
  // the same path replaces the earlier value.
  void Serve(const std::string& path, std::string body) {
    std::lock_guard<std::mutex> lock(mutex_);
    bodies_[path] = std::move(body);
  }
  void Redirect(const std::string& path, std::string to) {
    std::lock_guard<std::mutex> lock(mutex_);
    redirects_[path] = std::move(to);
  }
  void Stall(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    stalls_.insert(path);
  }
  void Stream(const std::string& path, std::size_t size) {
    std::lock_guard<std::mutex> lock(mutex_);
    streams_[path] = size;
  }
  // `path` must begin with "/". The certificate also names "localhost", so that works as `host`
  // too.
  std::string Url(const std::string& path, const char* host = "127.0.0.1") const {
    return "https://" + std::string(host) + ":" + std::to_string(port_) + path;
  }
  int port() const { return port_; }
  // Returns a copy taken under the lock, since handler threads may be appending meanwhile.
  std::vector<std::string> requested() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requested_;
  }
  std::vector<std::string> agents() {
    std::lock_guard<std::mutex> lock(mutex_);
    return agents_;
  }

 private:
  httplib::SSLServer server_;
  int port_ = 0;
  std::thread thread_;
  // Guards the four path tables and the two request records; stopping_ has its own mutex, so a
  // stalled response does not hold up other requests.
  std::mutex mutex_;
  std::map<std::string, std::string> bodies_;
  std::map<std::string, std::string> redirects_;
  std::map<std::string, std::size_t> streams_;
  std::set<std::string> stalls_;
  std::mutex stall_mutex_;
  std::condition_variable stall_cv_;
  bool stopping_ = false;
  std::vector<std::string> requested_;
  std::vector<std::string> agents_;
};

}  // namespace screens::update::testing
