// The headless desktop that hosts screens: screens registered by program ID,
// each opened with the desktop's SessionID and an object handle of its own,
// its events listened to, removed once it announced OnUIAppClosed.
//
// OnLaunchObject opens the target the event names; the UI launcher opens it
// modally and answers its ReturnValue. Programs of other systems that the
// screens launch are stub screens that record the key they were given
// (StubScreen); the profile screen AS8001's stub makes a profile and answers
// "PROFILEID=" and its ID as a key and value list.
//
// The desktop runs on its UI thread (host/ui/desktop.h) like everything it
// hosts.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/desktop/session_manager.h"
#include "host/ui/desktop.h"
#include "host/ui/value.h"

namespace host::desktop {

// The shell's events, by the number the shell raises them with.
enum ScreenEvent : int {
  kAfterCtlClick = 1,
  kBeforeCtlClick = 2,
  kBeforeUIAppClosed = 3,
  kBeforeUIAppOpened = 4,
  kCloseSplashScreen = 5,
  kOnLaunchObject = 6,
  kOnLaunchURL = 7,
  kOnPopupClosed = 8,
  kOnPopupOpened = 9,
  kOnUIAppClosed = 10,
  kOnUIAppOpened = 11,
  kOnUIForceSize = 12,
};

// What a hosting desktop listens to.
class ScreenListener {
 public:
  virtual ~ScreenListener() = default;
  // The event's arguments, by reference (pStatus of BeforeCtlClick).
  virtual void OnScreenEvent(int event, std::vector<ui::Value>& args) = 0;
};

// What the desktop sees of a screen control: the host properties, the public
// members and the host-driven entry points.
class HostedScreen {
 public:
  virtual ~HostedScreen() = default;
  virtual void SetSessionID(std::int32_t id) = 0;
  virtual void SetObjectHandle(std::string handle) = 0;
  virtual void SetObjectKey(std::string key) = 0;
  virtual void SetServerName(std::string name) = 0;
  virtual std::string ReturnValue() const = 0;
  virtual bool UIAppIsOpen() const = 0;
  virtual std::string UIName() const = 0;
  virtual void SetListener(ScreenListener* listener) = 0;
  // Show runs the open sequence; Hide closes; Terminate releases.
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Terminate() = 0;
  virtual bool QueryCloseUIApp() = 0;
  virtual void CloseUIApp() = 0;
  // The screen's user control form (null for a stub): a modal hosting runs
  // its loop until the screen closed.
  virtual ui::Form* form() { return nullptr; }
};

// Makes a screen of one program on the desktop's UI model.
using ScreenFactory = std::function<std::unique_ptr<HostedScreen>(ui::Desktop&)>;

// A program of another system: records the key it was opened with and
// closes at once.
class StubScreen final : public HostedScreen {
 public:
  // `answer`: the ReturnValue made from the key (null: none).
  StubScreen(std::string program_id, std::vector<std::string>* log,
             std::function<std::string(const std::string& key)> answer = nullptr);
  void SetSessionID(std::int32_t id) override { session_id_ = id; }
  void SetObjectHandle(std::string handle) override { handle_ = std::move(handle); }
  void SetObjectKey(std::string key) override { key_ = std::move(key); }
  void SetServerName(std::string) override {}
  std::string ReturnValue() const override { return return_value_; }
  bool UIAppIsOpen() const override { return false; }
  std::string UIName() const override { return program_id_; }
  void SetListener(ScreenListener* listener) override { listener_ = listener; }
  void Show() override;
  void Hide() override {}
  void Terminate() override {}
  bool QueryCloseUIApp() override { return true; }
  void CloseUIApp() override {}

 private:
  std::string program_id_;
  std::vector<std::string>* log_;
  std::function<std::string(const std::string& key)> answer_;
  std::int32_t session_id_ = 0;
  std::string handle_, key_, return_value_;
  ScreenListener* listener_ = nullptr;
};

// The programs of other systems the screens launch.
extern const std::vector<std::string> kStubPrograms;

class DesktopHost final : public Launcher {
 public:
  DesktopHost(ui::Desktop& ui, DesktopSignOn& sign_on);
  ~DesktopHost() override;
  DesktopHost(const DesktopHost&) = delete;
  DesktopHost& operator=(const DesktopHost&) = delete;

  ui::Desktop& ui() const { return ui_; }
  DesktopSignOn& sign_on() const { return sign_on_; }

  void Register(std::string program_id, ScreenFactory factory);
  bool Registered(const std::string& program_id) const;

  // Opens the program with the key (not modally): sets the host properties,
  // listens, shows. The screen, or null for a program not registered; it
  // stays hosted until it announces OnUIAppClosed.
  HostedScreen* Open(const std::string& program_id, const std::string& object_key = {});
  // The screens hosted now, in the order opened.
  std::vector<HostedScreen*> screens() const;
  // The keys the stubs were opened with: "PROGRAM key", in order.
  const std::vector<std::string>& stub_log() const { return stub_log_; }
  // The events every hosted screen raised: "PROGRAM n".
  const std::vector<std::string>& events() const { return events_; }
  // The addresses screens asked to open (OnLaunchURL), in order; `on_url`
  // is told of each as it comes (the page opens it).
  const std::vector<std::string>& urls() const { return urls_; }
  std::function<void(const std::string&)> on_url;
  // Answers a BeforeCtlClick with this status (1 cancels); 0 by default.
  std::int32_t before_click_status = 0;

  // The UI launcher: opens the screen the handle names modally; its
  // ReturnValue (empty for a handle not of this desktop).
  std::string RunModal(const std::string& object_handle, std::int32_t owner) override;

 private:
  struct Hosted;
  HostedScreen* Host(const std::string& handle, bool modal, std::string* return_value);
  void Remove(Hosted* hosted);
  // Runs `call` on the UI thread once the current call has returned.
  void Later(std::function<void()> call);

  ui::Desktop& ui_;
  DesktopSignOn& sign_on_;
  std::map<std::string, ScreenFactory> factories_;
  std::vector<std::unique_ptr<Hosted>> hosted_;
  std::vector<std::string> stub_log_;
  std::vector<std::string> events_;
  std::vector<std::string> urls_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace host::desktop
