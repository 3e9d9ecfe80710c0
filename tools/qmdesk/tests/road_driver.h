// The browser and road tests' driver: headless chromium over WebDriver
// (chromedriver) on qmdesk running on its own UI thread, on a company made as
// scripts/demo makes it; and a Road, which takes a person's actions (a click,
// a double click, a field typed, a choice in a drop-down) one by one, counts
// them and keeps a screenshot of the page when one of them fails.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tools/qmdesk/desktop_app.h"
#include "host/report/report.h"
#include "host/testing/company_template.h"
#include "host/testing/language_libraries.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"

namespace qmdesk::road {

using nlohmann::json;
namespace fs = std::filesystem;

inline constexpr char kChromium[] = "/usr/bin/chromium";
inline constexpr char kDriver[] = "/usr/bin/chromedriver";
// How long the page may take to show what a step waits for; only a failing
// wait runs to the end, and busy CI machines are slow.
inline constexpr auto kWait = std::chrono::seconds(60);

// WebDriver's keys: Ctrl, Tab, Enter, Escape, the up arrow.
inline constexpr char kCtrl[] = "\xEE\x80\x89";
inline constexpr char kTab[] = "\xEE\x80\x84";
inline constexpr char kEnter[] = "\xEE\x80\x87";
inline constexpr char kEscape[] = "\xEE\x80\x8C";
inline constexpr char kUp[] = "\xEE\x80\x93";

inline int FreePort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
    port = ntohs(a.sin_port);
  ::close(s);
  return port;
}

inline bool Until(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kWait;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// A WebDriver session on headless chromium with its own empty profile.
class Browser {
 public:
  explicit Browser(const std::string& profile) {
    port_ = FreePort();
    pid_ = ::fork();
    if (pid_ == 0) {
      const std::string port = "--port=" + std::to_string(port_);
      ::freopen("/dev/null", "w", stdout);
      ::freopen("/dev/null", "w", stderr);
      ::execl(kDriver, kDriver, port.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    http_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    http_->set_read_timeout(60, 0);
    Until([&] {
      auto r = http_->Get("/status");
      return r && r->status == 200;
    });
    const json caps = {
        {"capabilities",
         {{"alwaysMatch",
           {{"goog:chromeOptions",
             {{"binary", kChromium},
              {"args",
               {"--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                "--no-first-run", "--disable-background-networking", "--disable-extensions",
                "--disable-sync", "--disable-component-update", "--window-size=1280,900",
                "--user-data-dir=" + profile}}}}}}}}};
    session_ = Call("POST", "/session", caps)["value"].value("sessionId", "");
  }
  ~Browser() {
    if (!session_.empty()) Call("DELETE", "/session/" + session_);
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Browser(const Browser&) = delete;
  Browser& operator=(const Browser&) = delete;
  bool ok() const { return !session_.empty(); }

  json Call(const std::string& method, const std::string& path, const json& body = json::object()) {
    httplib::Result r = method == "GET"      ? http_->Get(path)
                        : method == "DELETE" ? http_->Delete(path)
                                             : http_->Post(path, body.dump(), "application/json");
    if (!r) return json{{"value", {{"error", "no answer"}}}};
    json j = json::parse(r->body, nullptr, false);
    return j.is_discarded() ? json{{"value", {{"error", r->body}}}} : j;
  }
  json Session(const std::string& method, const std::string& path,
               const json& body = json::object()) {
    return Call(method, "/session/" + session_ + path, body);
  }
  void Go(const std::string& url) { Session("POST", "/url", {{"url", url}}); }
  bool Until(const std::function<bool()>& done) { return road::Until(done); }
  json Script(const std::string& body) {
    return Session("POST", "/execute/sync", {{"script", body}, {"args", json::array()}})["value"];
  }
  // The element the selector finds now ("" when none).
  std::string FindNow(const std::string& css) {
    const json r = Session("POST", "/element", {{"using", "css selector"}, {"value", css}});
    if (!r["value"].is_object() || r["value"].contains("error") || r["value"].empty()) return {};
    return r["value"].begin().value().get<std::string>();
  }
  // The element, waited for.
  std::string Find(const std::string& css) {
    std::string id;
    Until([&] { return !(id = FindNow(css)).empty(); });
    return id;
  }
  bool Shown(const std::string& css) {
    const json quoted = css;
    return Script("const e = document.querySelector(" + quoted.dump() +
                  "); return !!e && e.offsetParent !== null;") == true;
  }
  bool Gone(const std::string& css) {
    return Until([&] {
      const json r = Session("POST", "/elements", {{"using", "css selector"}, {"value", css}});
      return r["value"].is_array() && r["value"].empty();
    });
  }
  // Clicks what the selector finds (found afresh: the page redraws).
  bool Click(const std::string& css) {
    return Until([&] {
      const std::string id = FindNow(css);
      if (id.empty()) return false;
      last_ = Session("POST", "/element/" + id + "/click");
      return last_["value"].is_null();
    });
  }
  // Clicks the shown button captioned `caption` drawn last (on top).
  bool ClickCaptioned(const std::string& caption) {
    const json quoted = caption;
    return Until([&] {
      return Script("const b = [...document.querySelectorAll('button')].filter((e) =>"
                    " e.offsetParent !== null && !e.disabled && e.innerText.trim() === " +
                    quoted.dump() + "); if (!b.length) return false; b[b.length - 1].click();"
                    " return true;") == true;
    });
  }
  bool Keys(const std::string& css, const std::string& text) {
    return Until([&] {
      const std::string id = FindNow(css);
      return !id.empty() &&
             Session("POST", "/element/" + id + "/value", {{"text", text}})["value"].is_null();
    });
  }
  bool DoubleClick(const std::string& css) {
    const json quoted = css;
    return Until([&] {
      last_ = Script("const e = document.querySelector(" + quoted.dump() +
                     "); if (!e) return false;"
                     " e.dispatchEvent(new MouseEvent('dblclick', {bubbles: true})); return true;");
      return last_ == true;
    });
  }
  // The last answer of a click that failed, for a test's message.
  const json& last() const { return last_; }
  // The drop-down's item by its text, or by its place from 0 when `item`
  // is a number, once the drop-down is enabled and holds it.
  bool Choose(const std::string& css, const json& item) {
    const json select = css + " select", plain = css;
    return Until([&] {
      return Script("const e = document.querySelector(" + select.dump() +
                    ") || document.querySelector(" + plain.dump() +
                    "); if (!e || e.disabled) return false; const item = " + item.dump() +
                    "; const i = typeof item === 'number' ? item :"
                    " [...e.options].findIndex((o) => o.value === item || o.text === item);"
                    " if (i < 0 || i >= e.options.length) return false;"
                    " e.selectedIndex = i; e.dispatchEvent(new Event('change')); return true;") ==
             true;
    });
  }
  // The text of the element the selector finds, waited for ("" when none
  // came).
  std::string Text(const std::string& css) {
    const std::string id = Find(css);
    if (id.empty()) return {};
    const json v = Session("GET", "/element/" + id + "/text")["value"];
    return v.is_string() ? v.get<std::string>() : std::string();
  }
  // The value of the input the selector finds, or of the input inside it,
  // waited for ("" when none came).
  std::string Value(const std::string& css) {
    if (Find(css).empty()) return {};
    const json quoted = css;
    const json v = Script("const e = document.querySelector(" + quoted.dump() +
                          "); const i = e && (e.matches('input, textarea, select') ? e :"
                          " e.querySelector('input, textarea, select'));"
                          " return i ? i.value : '';");
    return v.is_string() ? v.get<std::string>() : std::string();
  }
  bool Property(const std::string& css, const std::string& name) {
    const std::string id = Find(css);
    if (id.empty()) return false;
    const json v = Session("GET", "/element/" + id + "/property/" + name)["value"];
    return v.is_boolean() && v.get<bool>();
  }
  // Waits until the selector's element shows `text`.
  bool WaitText(const std::string& css, const std::string& text) {
    return Until([&] { return Text(css) == text; });
  }
  bool WaitProperty(const std::string& css, const std::string& name, bool want) {
    return Until([&] { return Property(css, name) == want; });
  }
  void Screenshot(const std::string& name) {
    const json v = Session("GET", "/screenshot")["value"];
    if (!v.is_string()) return;
    const std::string b64 = v.get<std::string>();
    std::string png(b64.size(), '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(png.data()),
                                  reinterpret_cast<const unsigned char*>(b64.data()),
                                  static_cast<int>(b64.size()));
    if (n <= 0) return;
    png.resize(static_cast<std::size_t>(n));
    fs::create_directories(QM_SCREENSHOT_DIR);
    std::ofstream(fs::path(QM_SCREENSHOT_DIR) / (name + ".png"), std::ios::binary) << png;
  }

 private:
  int port_ = 0;
  pid_t pid_ = -1;
  std::unique_ptr<httplib::Client> http_;
  std::string session_;
  json last_;
};

// qmdesk on its own UI thread, as the program runs it: with the built
// screens, or with `screens` when given.
class RunningDesk {
 public:
  explicit RunningDesk(AppOptions options, std::vector<ScreenEntry> screens = {}) {
    thread_ = std::thread([this, options, screens] {
      DesktopApp app(options);
      std::string error;
      const bool started = screens.empty() ? app.Start(&error) : app.Start(screens, &error);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        app_ = started ? &app : nullptr;
        error_ = error;
        ready_ = true;
      }
      ready_cv_.notify_all();
      if (started) app.Run();
      std::lock_guard<std::mutex> lock(mutex_);
      app_ = nullptr;
    });
    std::unique_lock<std::mutex> lock(mutex_);
    ready_cv_.wait(lock, [this] { return ready_; });
    if (app_ != nullptr) url_ = app_->Url();
  }
  ~RunningDesk() { Stop(); }
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (app_ != nullptr) app_->RequestStop();
    }
    if (thread_.joinable()) thread_.join();
  }
  const std::string& url() const { return url_; }
  const std::string& error() const { return error_; }

 private:
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable ready_cv_;
  bool ready_ = false;
  DesktopApp* app_ = nullptr;
  std::string url_, error_;
};

// qmdesk running on `options` and a browser on its page, the start-up the
// browser tests share. Start answers why it did not start (no desk, no
// WebDriver session); Stop closes the browser, then the desk, so that what
// the desk wrote can be read back after it.
class DeskInBrowser {
 public:
  ::testing::AssertionResult Start(const AppOptions& options, const fs::path& profile,
                                   std::vector<ScreenEntry> screens = {}) {
    desk_.emplace(options, std::move(screens));
    if (desk_->url().empty()) return ::testing::AssertionFailure() << desk_->error();
    browser_.emplace(profile.string());
    if (!browser_->ok()) return ::testing::AssertionFailure() << "no WebDriver session";
    browser_->Go(desk_->url());
    return ::testing::AssertionSuccess();
  }
  Browser& browser() { return *browser_; }
  const std::string& url() const { return desk_->url(); }
  void Stop() {
    browser_.reset();
    if (desk_) desk_->Stop();
  }
  ~DeskInBrowser() { Stop(); }

 private:
  std::optional<RunningDesk> desk_;
  std::optional<Browser> browser_;
};

inline bool BrowserMissing() { return !fs::exists(kChromium) || !fs::exists(kDriver); }

// Skips the test where no browser is installed; fails it in CI, which has one.
#define QM_ROAD_SKIP_WITHOUT_BROWSER()                                                        \
  do {                                                                                        \
    if (::qmdesk::road::BrowserMissing()) {                                                   \
      if (std::getenv("CI") != nullptr) FAIL() << "chromium or chromedriver is missing in CI"; \
      GTEST_SKIP() << "chromium or chromedriver is not installed";                            \
    }                                                                                         \
  } while (false)

// The company as scripts/demo makes it: the sample company, then the sample
// module's `scripts` run on it in order from the source folder (`made` says
// how that went); made once per build for each list, then copied.
struct DemoCompany {
  explicit DemoCompany(std::vector<std::string> scripts) {
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_VIEW_REGISTRY");
    const std::string company = (dir / "demo.db").string();
    options.settings.company = company;
    options.resources = host::testing::ShippedResourcesRoot();
    std::string name = "demo";
    for (const std::string& script : scripts) name += "-" + fs::path(script).stem().string();
    const auto make = [scripts](const std::string& path, std::string* error) -> host::Status {
      const std::string qm = host::testing::ShellQuote(QM_PROGRAM);
      auto run = host::testing::Shell(qm + " company create " + host::testing::ShellQuote(path) +
                                      " --sample");
      for (std::size_t i = 0; i < scripts.size() && run.exit == 0; ++i) {
        run = host::testing::Shell("cd " + host::testing::ShellQuote(QM_SOURCE_DIR) + " && " + qm +
                                   " run " +
                                   host::testing::ShellQuote("modules/sample/" + scripts[i]) +
                                   " --brief --company " + host::testing::ShellQuote(path));
        if (run.exit != 0) run.output = scripts[i] + ": " + run.output;
      }
      if (run.exit == 0) return 0;
      *error = run.output;
      return host::status::kHostFailure;
    };
    const std::string source = QM_SOURCE_DIR;
    std::string error;
    if (host::testing::ProgramTemplated(name, make,
                                        {QM_PROGRAM, source + "/modules/sample",
                                         source + "/resources/eft", source + "/resources/statements",
                                         source + "/screens/batch-entry/tests"})(company,
                                                                                  &error) != 0)
      made = ::testing::AssertionFailure() << error;
  }
  host::testing::TempDir dir;
  host::testing::TempDir profile;
  AppOptions options;
  ::testing::AssertionResult made = ::testing::AssertionSuccess();
};

// The demo company (DemoCompany) with qmdesk and a browser on it
// (DeskInBrowser): what most browser tests start from. Start runs the desk on
// the company's options as they are then, so a test may change them first.
struct DemoDeskInBrowser : DemoCompany, DeskInBrowser {
  explicit DemoDeskInBrowser(std::vector<std::string> scripts) : DemoCompany(std::move(scripts)) {}
  ::testing::AssertionResult Start() {
    if (!made) return made;
    return DeskInBrowser::Start(options, profile.path());
  }
};

// The desktop's file folder (where its file dialogs and printed files
// start) made the test's own for its life.
class OwnFileFolder {
 public:
  explicit OwnFileFolder(const fs::path& folder) : kept_(host::report::DefaultDirectory()) {
    fs::create_directories(folder);
    host::report::SetDefaultDirectory(folder.string());
  }
  ~OwnFileFolder() { host::report::SetDefaultDirectory(kept_); }

 private:
  std::string kept_;
};

// A person's road through the page: each action (a click, a double click, a
// field typed, an item chosen) counts once; waiting for what the page shows
// is no action. A failed action keeps a screenshot named after the road and
// the action's number.
class Road {
 public:
  Road(Browser& b, std::string name) : b_(b), name_(std::move(name)) {}
  ~Road() {
    ::testing::Test::RecordProperty("actions", actions_);
    std::printf("[ road %s ] %d actions\n", name_.c_str(), actions_);
  }

  bool Click(const std::string& css) { return Act(b_.Click(css), "click " + css); }
  bool ClickCaptioned(const std::string& caption) {
    return Act(b_.ClickCaptioned(caption), "click the button " + caption);
  }
  bool DoubleClick(const std::string& css) {
    return Act(b_.DoubleClick(css), "double click " + css);
  }
  // Typed into the field: Ctrl+A first (what it held is replaced), then
  // `last` (Tab, or Enter where the field's value is to be taken at once).
  bool Type(const std::string& css, const std::string& text, const char* last = kTab) {
    return Act(b_.Keys(css, std::string(kCtrl) + "a" + kCtrl + text + last), "type into " + css);
  }
  // Keys typed as given.
  bool Keys(const std::string& css, const std::string& keys) {
    return Act(b_.Keys(css, keys), "keys into " + css);
  }
  bool Choose(const std::string& css, const json& item) {
    return Act(b_.Choose(css, item), "choose " + item.dump() + " in " + css);
  }
  // A check that is no action: a screenshot when it fails.
  bool See(bool shown, const std::string& what) {
    if (!shown) Failed("see " + what);
    return shown;
  }
  // The road's last step, kept whether it passed or not, from the page's
  // top (where the windows open).
  void LastStep() {
    b_.Script("window.scrollTo(0, 0); return true;");
    b_.Screenshot("road_" + name_ + "_last");
  }
  int actions() const { return actions_; }

 private:
  bool Act(bool done, const std::string& what) {
    ++actions_;
    if (!done) Failed(what);
    return done;
  }
  void Failed(const std::string& what) {
    const std::string shot = "road_" + name_ + "_failed_" + std::to_string(actions_);
    b_.Screenshot(shot);
    ADD_FAILURE() << "road " << name_ << ", action " << actions_ << ": " << what << " (" << shot
                  << ".png)";
  }

  Browser& b_;
  std::string name_;
  int actions_ = 0;
};

// The desktop list's button of a screen: the list holds the built screens
// in the screen table's order.
inline std::string ScreenButton(const std::string& program) {
  const auto built = qmdesk::BuiltScreens(host::services::LanguageLibraries(""));
  std::size_t at = 0;
  while (at < built.size() && built[at].program_id != program) ++at;
  return "[data-form=\"frmDesktop\"] [data-control=\"cmdScreen\"][data-index=\"" +
         std::to_string(at) + "\"]";
}

// The print destination dialog set to File in `folder` and confirmed (three
// actions); true once a file is there.
inline bool PrintToFolder(Road& road, const fs::path& folder) {
  const std::string dialog = "[data-form=\"frmPrintDestination\"] ";
  return road.Click(dialog + "[data-control=\"optDestination\"][data-index=\"1\"] input") &&
         road.Type(dialog + "[data-control=\"txtDirectory\"]", folder.string()) &&
         road.Click(dialog + "[data-control=\"cmdOK\"]") &&
         Until([&] { return fs::exists(folder) && !fs::is_empty(folder); });
}

// The one PDF printed into `folder`, read back with pdftotext (its first
// page kept among the screenshots as `picture` when one is named): its text.
inline std::string PrintedText(const fs::path& folder, const std::string& picture) {
  std::string file;
  for (const auto& e : fs::directory_iterator(folder)) file = e.path().string();
  if (file.empty()) return {};
  if (!picture.empty())
    host::testing::Shell("pdftoppm -png -r 60 -f 1 -l 1 -singlefile " +
                       host::testing::ShellQuote(file) + " " +
                       host::testing::ShellQuote(std::string(QM_SCREENSHOT_DIR) + "/" + picture));
  return host::testing::Shell("pdftotext -layout " + host::testing::ShellQuote(file) + " -").output;
}

}  // namespace qmdesk::road
