// ACCPACUICustomizeBox (File > Customize): an administrator chooses a
// working profile, ticks which of the screen's customizable controls it
// shows, copies the same choice to other profiles and makes new profiles.
//
// The profiles live in the session's preference store (host/desktop):
// every profile with its description, and per profile and screen key the
// names of the controls it hides. A tick takes effect on the screen at once;
// Save and OK store the unticked names for the working profile and the
// ticked other profiles; Cancel stores nothing (the shell applies the
// user's own profile again when the box closes). New Profile runs the
// profile screen AS8001 through the desktop's UI launcher and takes the
// "PROFILEID" it answers as the working profile.
//
// Failures of the store's operations go to StdACCPACErrorHandler with the
// screen, the session's error list and the template resources, and the
// step goes on; the shell sees only InitCustomizeBox's answer and
// WorkingProfile.
//
// Used on its desktop's UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/desktop/session_manager.h"
#include "host/services/localizer.h"
#include "host/ui/form.h"
#include "host/ui/grid.h"
#include "system_manager.h"
#include "wrappers.h"

namespace screens::framework {

// What the box needs of its screen: the screen as the error handler's
// site, its screen key ("ACCPAC" + program ID in capitals) and its
// ServerName.
struct CustomizeTarget {
  ErrorSite* screen = nullptr;
  std::string screen_key;
  std::string server_name;
};

class CustomizeBox {
 public:
  // The help context of the form and all its controls.
  static constexpr std::int32_t kHelpContext = 150;
  static constexpr char kFormName[] = "ACCPACUICustomizeBox";

  // Loads the form on the desktop (Initialize, Load).
  CustomizeBox(host::ui::Desktop& desktop, std::string help_file = {});
  // Unloads and destroys the form.
  ~CustomizeBox();
  CustomizeBox(const CustomizeBox&) = delete;
  CustomizeBox& operator=(const CustomizeBox&) = delete;

  // Prepares the box; False (the form unloaded, a box shown) without
  // resources or when it cannot fill itself. `controls` and `session` must
  // outlive the box.
  bool InitCustomizeBox(ACCPACCustCtls* controls, host::desktop::UiSession* session,
                        CustomizeTarget screen,
                        std::shared_ptr<const host::services::Localizer> resources,
                        std::string working_profile);
  // Shows the form modally over `owner` until it unloads.
  void Show(host::ui::Form* owner = nullptr);
  // The working profile ID when the form closed.
  const std::string& WorkingProfile() const { return working_; }

  host::ui::Form& form() const { return *form_; }

 private:
  void Load();
  void Release();
  void LoadCustomizeTexts();
  void SizeCustomizeBox();
  void FillProfileLists();
  void FillControlTree();
  void ShowProfileInTree();
  void EnableProfileEditing(bool on);
  void WorkingProfileClick();
  void NodeCheck(const std::string& key);
  void SaveProfile();
  void NewProfile();
  void ClearListTicks();
  void Unload();
  // A store operation failed: its error goes to the standard handler.
  void StoreFailed(const char* operation, host::Status status);
  void ErrorText(const std::string& text, int style, const std::string& title);
  std::string Text(std::int32_t number) const;
  ACCPACCustCtl* ControlOfNode(const std::string& key) const;

  host::ui::Desktop& desktop_;
  std::string help_file_;
  host::ui::Form* form_ = nullptr;
  host::ui::Control* combo_ = nullptr;
  host::ui::ItemView* tree_ = nullptr;
  host::ui::ItemView* list_ = nullptr;
  ACCPACCustCtls* controls_ = nullptr;
  host::desktop::UiSession* session_ = nullptr;
  CustomizeTarget screen_;
  std::shared_ptr<const host::services::Localizer> resources_;
  std::string working_, description_;
  // The prompt heading every box: texts 2201, 2206 and 2202 joined.
  std::string prompt_;
};

}  // namespace screens::framework
