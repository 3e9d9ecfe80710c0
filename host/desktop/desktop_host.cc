// The headless desktop: hosting screens by program ID, launching, stubs.
#include "host/desktop/desktop_host.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace host::desktop {

// The constructor registers a StubScreen for each of these, so launching one is logged instead of
// failing. A later Register with the same ID replaces the stub.
const std::vector<std::string> kStubPrograms = {"QM2200", "QM6206", "QM6400", "QM6600", "QM7200",
                                                "AS8001", "AR5020", "AR3100", "AP3100",
                                                "AP1200", "AR1300", "GL1100"};

StubScreen::StubScreen(std::string program_id, std::vector<std::string>* log,
                       std::function<std::string(const std::string& key)> answer)
    : program_id_(std::move(program_id)), log_(log), answer_(std::move(answer)) {}

void StubScreen::Show() {
  // The key is data: it is recorded as given, whatever it holds.
  if (log_ != nullptr) log_->push_back(program_id_ + " " + key_);
  // The answer is stored before the close is reported, so a listener that reads ReturnValue on
  // that event gets it.
  if (answer_) return_value_ = answer_(key_);
  if (listener_ != nullptr) {
    std::vector<ui::Value> none;
    listener_->OnScreenEvent(kOnUIAppClosed, none);
  }
}

// One hosted screen and the listener for its events. DesktopHost owns it through hosted_, and
// every event is logged as the program ID, a space and the event number.
struct DesktopHost::Hosted final : ScreenListener {
  DesktopHost* host = nullptr;
  std::string program_id;
  std::unique_ptr<HostedScreen> screen;
  bool closed = false;
  bool modal = false;

  void OnScreenEvent(int event, std::vector<ui::Value>& args) override {
    host->events_.push_back(program_id + " " + std::to_string(event));
    switch (event) {
      case kBeforeCtlClick:
        if (args.size() >= 3) args[2] = host->before_click_status;
        break;
      case kOnLaunchObject:
        // strTargetClass, strCodebase, strObjectHandle: the desktop opens
        // the object the handle names.
        if (args.size() >= 3) {
          const std::string handle = args[2].Text();
          // Posted, so the new screen opens after the raising one has returned from its event. The
          // handle is copied because args belongs to the caller.
          host->Later([h = host, handle] { h->Host(handle, false, nullptr); });
        }
        break;
      case kOnLaunchURL:
        if (!args.empty()) {
          host->urls_.push_back(args[0].Text());
          if (host->on_url) host->on_url(args[0].Text());
        }
        break;
      case kOnUIAppClosed:
        // A repeated close event must not queue a second Remove.
        if (!closed) {
          closed = true;
          if (ui::Form* f = screen->form(); f != nullptr && modal) f->Hide();
          // Removed once the screen's own call has returned.
          host->Later([h = host, self = this] { h->Remove(self); });
        }
        break;
      default:
        break;
    }
  }
};

DesktopHost::DesktopHost(ui::Desktop& ui, DesktopSignOn& sign_on) : ui_(ui), sign_on_(sign_on) {
  sign_on_.set_launcher(this);
  for (const std::string& program : kStubPrograms) {
    std::function<std::string(const std::string&)> answer;
    if (program == "AS8001") {
      answer = [this](const std::string&) {
        std::vector<UiProfile> profiles;
        sign_on_.preferences().Profiles(&profiles);
        const std::string id = "PROFILE" + std::to_string(profiles.size() + 1);
        // A failed add returns an empty string, so no ID is reported that was not stored.
        if (sign_on_.preferences().AddProfile({id, "New profile"}) != status::kOk) return std::string();
        return "PROFILEID=" + id + "\n";
      };
    }
    Register(program, [this, program, answer](ui::Desktop&) {
      return std::make_unique<StubScreen>(program, &stub_log_, answer);
    });
  }
}

// Queued calls are disarmed first, then the launcher is withdrawn, then the screens go, newest
// first. Remove takes the entry out of hosted_ before it calls the screen, which is what ends the
// loop.
DesktopHost::~DesktopHost() {
  *alive_ = false;
  sign_on_.set_launcher(nullptr);
  while (!hosted_.empty()) Remove(hosted_.back().get());
}

// Queues the call as an input of the UI. The shared alive flag is copied into the closure because
// the closure may outlive this object and could not read a member then.
void DesktopHost::Later(std::function<void()> call) {
  ui::Input in;
  in.kind = ui::Input::Kind::kCall;
  in.call = [alive = alive_, call = std::move(call)] {
    if (*alive) call();  // a call still queued finds the desktop gone
  };
  ui_.Post(std::move(in));
}

void DesktopHost::Register(std::string program_id, ScreenFactory factory) {
  factories_[std::move(program_id)] = std::move(factory);
}

bool DesktopHost::Registered(const std::string& program_id) const {
  return factories_.count(program_id) != 0;
}

// The registration check comes first so that an unknown program leaves no object behind in the
// sign-on. The screen stays owned by hosted_; the caller gets a borrowed pointer.
HostedScreen* DesktopHost::Open(const std::string& program_id, const std::string& object_key) {
  if (!Registered(program_id)) return nullptr;
  return Host(sign_on_.NewObjectHandle(program_id, object_key), false, nullptr);
}

// Resolves the handle to a program and key, builds the screen, and passes it its identity before
// Show. An unknown handle, an unregistered program or a factory giving null returns nullptr and
// leaves *return_value untouched.
HostedScreen* DesktopHost::Host(const std::string& handle, bool modal, std::string* return_value) {
  HostedObject object;
  if (!sign_on_.FindObject(handle, &object)) return nullptr;
  auto factory = factories_.find(object.program_id);
  if (factory == factories_.end()) return nullptr;
  auto hosted = std::make_unique<Hosted>();
  hosted->host = this;
  hosted->program_id = object.program_id;
  hosted->modal = modal;
  hosted->screen = factory->second(ui_);
  if (hosted->screen == nullptr) return nullptr;
  // Growth of hosted_ moves the owning pointers, not the Hosted objects, so h survives screens
  // being opened from within Show.
  Hosted* h = hosted.get();
  hosted_.push_back(std::move(hosted));
  HostedScreen& screen = *h->screen;
  screen.SetListener(h);
  screen.SetSessionID(sign_on_.id());
  screen.SetObjectHandle(handle);
  screen.SetObjectKey(object.object_key);
  screen.SetServerName(sign_on_.settings().server_name);
  {
    // The screen's form starts until its open sequence has ended: typing
    // into the window that appeared meanwhile waits for the start.
    ui::Form* form = screen.form();
    std::optional<ui::Desktop::Start> start;
    if (form != nullptr) start.emplace(ui_, *form);
    screen.Show();
  }
  // A screen may close during Show, as the stubs do; running it modally then would wait for a
  // close that has already happened.
  if (modal && !h->closed && screen.form() != nullptr) ui_.RunModal(*screen.form());
  if (return_value != nullptr) *return_value = screen.ReturnValue();
  return &screen;
}

// The pointer is compared before it is used, so one whose entry is already gone is ignored.
void DesktopHost::Remove(Hosted* hosted) {
  auto it = std::find_if(hosted_.begin(), hosted_.end(),
                         [hosted](const auto& h) { return h.get() == hosted; });
  if (it == hosted_.end()) return;
  std::unique_ptr<Hosted> gone = std::move(*it);
  hosted_.erase(it);
  // Detached first, so that events raised by Hide or Terminate do not come back to an entry being
  // removed.
  gone->screen->SetListener(nullptr);
  gone->screen->Hide();
  gone->screen->Terminate();
}

std::vector<HostedScreen*> DesktopHost::screens() const {
  std::vector<HostedScreen*> out;
  for (const auto& h : hosted_) out.push_back(h->screen.get());
  return out;
}

// Blocks until the modal screen ends and gives its return value; a handle that cannot be hosted
// gives an empty string.
std::string DesktopHost::RunModal(const std::string& object_handle, std::int32_t /*owner*/) {
  std::string value;
  Host(object_handle, true, &value);
  return value;
}

}  // namespace host::desktop
