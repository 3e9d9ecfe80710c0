#include "small_forms.h"

#include <thread>

#include "messages.h"
#include "password_verifier.h"

namespace screens::framework {

namespace ui = host::ui;

namespace {

constexpr std::int32_t kWaitCaption = 2018, kWaitLine1 = 2019, kWaitLine2 = 2020,
                       kCloseCaption = 1026;
constexpr std::int32_t kPasswordsDiffer = 10177, kPasswordTooShort = 10178,
                       kPasswordCaption = 10179, kPasswordWrong = 11011;
constexpr std::size_t kShortestPassword = 6;
constexpr char kCancelCaption[] = "Cancel";

struct WaitRow {
  const char* deliverable;
  WaitVersion version;
};
constexpr WaitRow kWaitVersions[] = {
    {"AccpacQM1200", WaitVersion::kLockManager}, {"AccpacQM6100", WaitVersion::kLockManager},
    {"AccpacQM6500", WaitVersion::kLockManager}, {"AccpacQM1100", WaitVersion::kLockManager},
    {"AccpacQM3100", WaitVersion::kLockManager}, {"AccpacQM6200", WaitVersion::kPostingView},
    {"AccpacQM7100", WaitVersion::kPostingView}, {"AccpacQM2100", WaitVersion::kPostingView},
    {"AccpacQM5100", WaitVersion::kPostingView}, {"AccpacQM3300", WaitVersion::kPostingView},
    {"AccpacQM1500", WaitVersion::kMixed},
};

// Closing by the window's close box counts as Close: the form hides with
// the caption "Cancel" instead of unloading, so its caller can still read
// it.
void CloseBoxIsClose(ui::Form& form) {
  form.On("QueryUnload", [&form](ui::Event& e) {
    if (e.args[1].Int() != ui::kUnloadCloseBox || form.Get("Caption").Text() == kCancelCaption)
      return;
    e.args[0] = 1;
    form.Hide();
    form.Set("Caption", std::string(kCancelCaption));
  });
}

ui::Control& Button(ui::Form& form, const char* name, std::string caption) {
  ui::Control& b = form.Add(ui::ControlKind::kCommandButton, name);
  b.Set("Caption", std::move(caption));
  return b;
}

ui::Control& MaskedBox(ui::Form& form, const char* name, int index = ui::kNoIndex) {
  ui::Control& box = form.Add(ui::ControlKind::kTextBox, name, index);
  box.Set("PasswordChar", std::string("*"));
  return box;
}

// Shows the form modally and answers what it handed back; the form is
// destroyed afterwards (its caller unloads it).
PasswordFormResult Ask(ui::Desktop& desktop, ui::Form& form) {
  PasswordFormResult result;
  try {
    form.Show(true);
    result.Tag = form.Get("Tag").Text();
    result.Caption = form.Get("Caption").Text();
  } catch (...) {
    result.Caption = kCancelCaption;
  }
  desktop.DestroyForm(form);
  return result;
}

}  // namespace

WaitVersion WaitVersionOf(std::string_view deliverable) {
  for (const WaitRow& row : kWaitVersions)
    if (deliverable == row.deliverable) return row.version;
  return WaitVersion::kNone;
}

bool WaitingForm::Show(ui::Form* owner) {
  WaitCancelled = false;
  passes_ = 0;
  if (services_.desktop == nullptr) return WaitCancelled;
  ui::Desktop& desktop = *services_.desktop;
  ui::Form& form = desktop.NewForm("frmWaiting");
  try {
    form.Move(0, 0, 4140, 1260);
    form.Set("Caption", services_.ScreenText(kWaitCaption, "Waiting to Obtain Access"));
    form.Add(ui::ControlKind::kLabel, "Label1")
        .Set("Caption", services_.ScreenText(kWaitLine1, "Posting in Progress."));
    form.Add(ui::ControlKind::kLabel, "Label2")
        .Set("Caption", services_.ScreenText(kWaitLine2, "Waiting to Obtain Access..."));
    Button(form, "APP_Close_Button", services_.ScreenText(kCloseCaption, "&Close"))
        .On("Click", [this](ui::Event&) { WaitCancelled = true; });
    form.On("Activate", [this, &form](ui::Event&) { Loop(form); });
    form.Show(true, owner);
  } catch (...) {
    form.errors().Clear();
  }
  desktop.DestroyForm(form);
  return WaitCancelled;
}

void WaitingForm::Loop(ui::Form& form) {
  ui::Desktop& desktop = form.desktop();
  // The form takes input as the top modal form while the loop runs.
  desktop.BeginModal(form);
  const WaitVersion version = WaitVersionOf(services_.deliverable);
  for (;;) {
    ++passes_;
    bool obtained = false;
    if (version == WaitVersion::kLockManager) {
      if (WaitCancelled) break;
      obtained = locks_.LockResource(kPostingResource);  // yields first
    } else {
      desktop.DoEvents();
      if (WaitCancelled) break;
      obtained = locks_.PostLockExclViaView(true);
    }
    if (obtained) break;
    if (pause)
      pause();
    else
      std::this_thread::sleep_for(kPause);
  }
  if (version == WaitVersion::kPostingView)
    locks_.PostLockExclViaView(false);
  else
    locks_.UnlockResource(kPostingResource);
  desktop.EndModal(form);
  form.Unload();
}

PasswordFormResult AskBankPassword(const ScreenServices& services, std::string_view bank_name) {
  if (services.desktop == nullptr) return {{}, kCancelCaption};
  ui::Form& form = services.desktop->NewForm("frmPW");
  form.Set("Caption", std::string("Bank Password"));
  form.Set("Tag", std::string());
  ui::Control& name = form.Add(ui::ControlKind::kLabel, "panelBankName");
  name.Set("Caption", std::string(bank_name));
  form.Add(ui::ControlKind::kLabel, "lblPassword").Set("Caption", std::string("Enter Password"));
  ui::Control& password = MaskedBox(form, "txtPassword");
  ui::Control& ok = Button(form, "APP_Save_Button", "OK");
  ok.Set("Default", true);
  Button(form, "APP_Close_Button", "Close").On("Click", [&](ui::Event&) {
    form.Set("Tag", password.Get("Text").Text());
    form.Hide();
    form.Set("Caption", std::string(kCancelCaption));
  });
  ok.On("Click", [&](ui::Event&) {
    form.Set("Tag", password.Get("Text").Text());
    form.Hide();
  });
  CloseBoxIsClose(form);
  return Ask(*services.desktop, form);
}

PasswordFormResult AskNewBankPassword(const ScreenServices& services) {
  if (services.desktop == nullptr) return {{}, kCancelCaption};
  ui::Form& form = services.desktop->NewForm("frmPW");
  const std::string caption =
      services.messages != nullptr ? services.messages->GetMsg(kPasswordCaption) : std::string();
  form.Set("Caption", caption.empty() ? std::string("Bank Password") : caption);
  form.Set("Tag", std::string());
  form.Add(ui::ControlKind::kLabel, "lblEnterPW", 0).Set("Caption", std::string("Enter Password"));
  ui::Control& first = MaskedBox(form, "txtPw", 0);
  form.Add(ui::ControlKind::kLabel, "lblSRNo", 1).Set("Caption", std::string("Confirm Password"));
  ui::Control& second = MaskedBox(form, "txtPw", 1);
  ui::Control& ok = Button(form, "APP_Save_Button", "&OK");
  ok.Set("Default", true);
  ok.Set("Enabled", false);
  ui::Control& close = Button(form, "APP_Close_Button", "&Close");
  close.Set("Cancel", true);
  second.On("Change", [&](ui::Event&) { ok.Set("Enabled", true); });
  ok.On("Click", [&](ui::Event&) {
    const std::string a = first.Get("Text").Text(), b = second.Get("Text").Text();
    if (a != b) {
      if (services.messages != nullptr) services.messages->ShowErrorMsg("", kPasswordsDiffer);
      return;
    }
    if (a.size() < kShortestPassword) {
      if (services.messages != nullptr) services.messages->ShowErrorMsg("", kPasswordTooShort);
      return;
    }
    form.Set("Tag", a);
    form.Hide();
  });
  close.On("Click", [&](ui::Event&) {
    form.Set("Tag", first.Get("Text").Text());
    form.Hide();
    form.Set("Caption", std::string(kCancelCaption));
  });
  CloseBoxIsClose(form);
  return Ask(*services.desktop, form);
}

bool CheckBankPassword(const ScreenServices& services, std::string_view bank_name,
                       std::string_view stored) {
  const PasswordFormResult answer = AskBankPassword(services, bank_name);
  if (services.desktop != nullptr) services.desktop->DoEvents();
  if (answer.cancelled()) return false;
  // The one verifier the bank views use: the typed password, upper-cased,
  // hashed with the stored salt. A stored value not in verifier form never
  // matches.
  if (qm::setup::VerifierMatches(reinterpret_cast<const std::uint8_t*>(stored.data()),
                                 static_cast<int>(stored.size()), answer.Tag))
    return true;
  if (services.messages != nullptr) services.messages->ShowErrorMsg("", kPasswordWrong);
  return false;
}

}  // namespace screens::framework
