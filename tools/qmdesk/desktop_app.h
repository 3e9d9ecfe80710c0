// The desktop application of qmdesk: the sign-on, the UI desktop with its
// hosted screens, the desktop list of the registered screens and the web
// server, run on the thread that made it (the UI thread).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/desktop/desktop_host.h"
#include "host/desktop/session_manager.h"
#include "host/services/language_libraries.h"
#include "host/ui/desktop.h"
#include "web_answerer.h"
#include "web_server.h"

namespace qmdesk {

struct AppOptions {
  host::desktop::DesktopSettings settings;
  int port = 0;              // 0: any free port
  std::string open, key;     // a screen to open at start, with its object key
  std::string resources;     // root of the language libraries
  std::string token;         // empty: a new random one (tests give their own)
  // Told the address once the server listens, before the screen asked for
  // opens (its start-up boxes wait for the page at that address).
  std::function<void(const std::string& url)> serving;
};

// The name of the desktop list form and of its buttons (one per screen).
inline constexpr char kDesktopForm[] = "frmDesktop";
inline constexpr char kScreenButton[] = "cmdScreen";
inline constexpr char kGroupHeading[] = "lblTask";  // a heading over each task's screens

// A screen qmdesk can open: its program ID, the caption of its button and
// how to make it.
struct ScreenEntry {
  std::string program_id;
  std::string title;
  host::desktop::ScreenFactory factory;
};
// The screens that are built: the rows of the screen table with a factory,
// grouped by task (batches, reconciliation, statement matching, setup,
// reports) in program-ID order within a group, each made on `libraries`.
std::vector<ScreenEntry> BuiltScreens(const host::services::LanguageLibraries& libraries);

class DesktopApp {
 public:
  explicit DesktopApp(AppOptions options);
  ~DesktopApp();
  DesktopApp(const DesktopApp&) = delete;
  DesktopApp& operator=(const DesktopApp&) = delete;

  // Signs on, registers the screens, builds the desktop list, starts
  // serving and then opens the screen asked for (a box it asks while it
  // starts is shown on the page); false with *error on failure.
  // `screens`: what the desktop lists (BuiltScreens by default).
  bool Start(std::string* error);
  bool Start(std::vector<ScreenEntry> screens, std::string* error);
  // Runs the UI thread's loop until RequestStop.
  void Run();
  // Any thread: ends Run (and every question and modal loop it waits in).
  void RequestStop();

  std::string Url() const { return server_ != nullptr ? server_->Url() : std::string(); }
  int port() const { return server_ != nullptr ? server_->port() : 0; }
  const std::string& token() const { return token_; }
  host::ui::Desktop& ui() { return ui_; }
  host::desktop::DesktopHost* host() { return host_.get(); }
  host::desktop::DesktopSignOn* sign_on() { return sign_on_.get(); }
  WebServer* server() { return server_.get(); }
  WebAnswerer& answerer() { return answerer_; }
  const host::services::LanguageLibraries& libraries() const { return libraries_; }

 private:
  void BuildDesktopList(const std::vector<ScreenEntry>& screens);

  AppOptions options_;
  std::string token_;
  host::services::LanguageLibraries libraries_;
  host::ui::Desktop ui_;
  WebAnswerer answerer_{ui_};
  std::unique_ptr<host::desktop::DesktopSignOn> sign_on_;
  std::unique_ptr<host::desktop::DesktopHost> host_;
  std::unique_ptr<WebServer> server_;
  std::atomic<bool> stop_{false};
};

}  // namespace qmdesk
