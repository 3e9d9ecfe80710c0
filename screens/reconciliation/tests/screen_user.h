// What the reconciliation screens' tests share: the desktop, the scripted
// user, one sign-on per user and desk name, and what the user does on a
// screen's form (typing, clicking, seeing what is usable and which
// messages were shown).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/desktop/desktop_host.h"
#include "host/ui/script.h"
#include "screens/framework/shell.h"

namespace screens::reconciliation::testing {

class ScreenUser : public ::testing::Test {
 protected:
  void TearDown() override { sign_ons_.clear(); }

  // The sign-on of settings.user on the desk named `desk`, made the first
  // time it is asked for.
  host::desktop::DesktopSignOn& SignOn(const host::desktop::DesktopSettings& settings,
                                       const std::string& desk = {}) {
    auto& sign_on = sign_ons_[settings.user + "/" + desk];
    if (sign_on == nullptr) {
      std::string error;
      EXPECT_EQ(host::desktop::DesktopSignOn::Open(settings, &sign_on, &error), 0) << error;
    }
    return *sign_on;
  }

  void Type(framework::ScreenShell& s, const std::string& control, const std::string& text) {
    user_.Type(control, text, host::ui::kNoIndex, s.control().window());
    desktop_.DoEvents();
  }
  void Click(framework::ScreenShell& s, const std::string& control) {
    user_.Click(control, host::ui::kNoIndex, s.control().window());
    desktop_.DoEvents();
  }
  static bool Usable(framework::ScreenShell& s, const char* name) {
    const host::ui::Control& c = s.control().Item(name);
    return c.EffectiveEnabled() && c.EffectiveVisible();
  }
  // Runs `open` with the password form answered `password` once it waits
  // (a screen that asks while it starts up); answers whether it was asked.
  template <class Open>
  bool AnsweringPassword(const std::string& password, Open&& open) {
    bool answered = false;
    desktop_.set_idle([&] {
      if (answered) return false;
      answered = true;
      user_.Type("txtPassword", password);
      user_.Click("APP_Save_Button");
      return true;
    });
    open();
    desktop_.set_idle([] { return false; });
    return answered;
  }
  // The texts of every message the error display showed, in order.
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (const auto& list : user_.errors_shown())
      for (const auto& m : list) out.push_back(m.text);
    return out;
  }

  host::ui::Desktop desktop_;
  host::ui::ScriptedDriver user_{desktop_, [](const std::string& why) { ADD_FAILURE() << why; }};
  std::map<std::string, std::unique_ptr<host::desktop::DesktopSignOn>> sign_ons_;
};

}  // namespace screens::reconciliation::testing
