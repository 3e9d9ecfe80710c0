/*
 * Builds small modal dialogs in code and runs the work behind them: waiting for a posting lock,
 * asking for a bank password and showing the progress of a long operation. Each form is created on
 * the desktop of the given services, shown modally and destroyed by the code that made it. The
 * waiting loop and the progress operation run inside the form's Activate event, between BeginModal
 * and EndModal, and must keep yielding so that clicks arrive. The password forms hand their answer
 * back through the form's Tag and Caption, which are copied out before the form is destroyed. A
 * password then goes to the guarding view, which decides whether it is right.
 */
#include "small_forms.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <utility>

#include "QMBANK/layout.h"
#include "defaults.h"
#include "field_names.h"
#include "host/core/text.h"
#include "host/services/session.h"
#include "screen_messages.h"

namespace screens::framework {
namespace QMBANK = qm::setup::QMBANK;

namespace ui = host::ui;

namespace {

constexpr std::int32_t kWaitCaption = 2018, kWaitLine1 = 2019, kWaitLine2 = 2020,
                       kCloseCaption = 1026;
constexpr std::int32_t kPasswordsDiffer = 10177, kPasswordTooShort = 10178,
                       kPasswordCaption = 10179, kPasswordWrong = 11011;
constexpr std::size_t kShortestPassword = 6;
// This caption doubles as the cancel mark: Close, the window's close box and a failed show all
// leave it in the result, so no form's ordinary title may be equal to it.
constexpr char kCancelCaption[] = "Cancel";

// Geometry of the small forms, in twips.
constexpr double kSmallMargin = 120, kSmallLine = 255, kSmallRow = 375, kSmallBox = 300;
constexpr double kSmallButtonWidth = 1140, kSmallButtonHeight = 360;
constexpr double kWaitWidth = 5400, kWaitHeight = 1380;
constexpr double kPasswordWidth = 4800, kPasswordLabelWidth = 1800;
// A password form's buttons under its `rows` rows: OK on the left, Close on
// the right; answers the form's height.
double PlacePasswordButtons(ui::Control& ok, ui::Control& close, int rows) {
  // With 2 rows the buttons start at 120 + 2 * 375 + 120 = 990 and the form's height comes to 990
  // + 360 + 120 = 1470; Close starts at 4800 - 120 - 1140 = 3540.
  const double top = kSmallMargin + rows * kSmallRow + kSmallMargin;
  ok.Move(kSmallMargin, top, kSmallButtonWidth, kSmallButtonHeight);
  close.Move(kPasswordWidth - kSmallMargin - kSmallButtonWidth, top, kSmallButtonWidth,
             kSmallButtonHeight);
  return top + kSmallButtonHeight + kSmallMargin;
}
// A caption and its box on row `row` of a password form.
void PlacePasswordRow(ui::Control& label, ui::Control& box, int row) {
  // Rows count from 0. Row 1 has its box at 120 + 375 = 495, and the label 30 lower so that its
  // text sits level with the text in the box. The box starts at 1920 and is 4800 - 240 - 1800 =
  // 2760 wide.
  const double top = kSmallMargin + row * kSmallRow;
  label.Move(kSmallMargin, top + 30, kPasswordLabelWidth, kSmallLine);
  box.Move(kSmallMargin + kPasswordLabelWidth, top, kPasswordWidth - 2 * kSmallMargin - kPasswordLabelWidth,
           kSmallBox);
}

struct WaitRow {
  const char* deliverable;
  WaitVersion version;
};
// The version picks both how the lock is tried and how it is given back. kMixed differs in the
// two: it is tried through the view, as everything but kLockManager is, and given back through
// UnlockResource.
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
  form.On(ui::events::kQueryUnload, [&form](ui::Event& e) {
    // args[1] tells who asked for the unload, and setting args[0] to 1 stops it. A form already
    // marked as cancelled is let go. The Tag is not filled here, so it keeps the empty text set
    // when the form was built.
    if (e.args[1].Int() != ui::kUnloadCloseBox || form.Get(ui::props::kCaption).Text() == kCancelCaption)
      return;
    e.args[0] = 1;
    form.Hide();
    form.Set(ui::props::kCaption, std::string(kCancelCaption));
  });
}

ui::Control& Button(ui::Form& form, const char* name, std::string caption) {
  ui::Control& b = form.Add(ui::ControlKind::kCommandButton, name);
  b.Set(ui::props::kCaption, std::move(caption));
  return b;
}

ui::Control& MaskedBox(ui::Form& form, const char* name, int index = ui::kNoIndex) {
  ui::Control& box = form.Add(ui::ControlKind::kTextBox, name, index);
  box.Set(ui::props::kPasswordChar, std::string("*"));
  return box;
}

// Shows the form modally and answers what it handed back; the form is
// destroyed afterwards (its caller unloads it).
PasswordFormResult Ask(ui::Desktop& desktop, ui::Form& form) {
  PasswordFormResult result;
  try {
    // Returns once a button's handler has hidden the form. Hidden is not destroyed, so Tag and
    // Caption can still be read.
    form.Show(true);
    result.Tag = form.Get(ui::props::kTag).Text();
    result.Caption = form.Get(ui::props::kCaption).Text();
  } catch (...) {
    result.Caption = kCancelCaption;
  }
  // The handlers refer to locals of the function that built the form, so the form has to go before
  // that function returns.
  desktop.DestroyForm(form);
  return result;
}

// The posting lock a pass took, given back the way the version gives it.
void GiveBackPostingLock(ResourceLocks& locks, WaitVersion version) {
  if (version == WaitVersion::kPostingView)
    locks.PostLockExclViaView(false);
  else
    locks.UnlockResource(kPostingResource);
}

}  // namespace

// The match is exact. A deliverable not in the table gets kNone, which takes the view's branch in
// PassPostingLock and in the loop.
WaitVersion WaitVersionOf(std::string_view deliverable) {
  for (const WaitRow& row : kWaitVersions)
    if (deliverable == row.deliverable) return row.version;
  return WaitVersion::kNone;
}

// Answers true when the user gave up. Callers negate it to learn whether they may go on.
bool WaitingForm::Show(ui::Form* owner) {
  WaitCancelled = false;
  passes_ = 0;
  if (services_.desktop == nullptr) return WaitCancelled;
  ui::Desktop& desktop = *services_.desktop;
  ui::Form& form = desktop.NewForm("frmWaiting");
  try {
    form.Move(0, 0, kWaitWidth, kWaitHeight);
    form.Set(ui::props::kCaption, services_.ScreenText(kWaitCaption, "Waiting to Obtain Access"));
    // The two lines one under the other, Close centred below them.
    const std::pair<const char*, std::string> lines[] = {
        {"Label1", services_.ScreenText(kWaitLine1, "Posting in Progress.")},
        {"Label2", services_.ScreenText(kWaitLine2, "Waiting to Obtain Access...")}};
    double top = kSmallMargin;
    for (const auto& [name, text] : lines) {
      ui::Control& line = form.Add(ui::ControlKind::kLabel, name);
      line.Set(ui::props::kCaption, text);
      line.Move(kSmallMargin * 2, top, kWaitWidth - kSmallMargin * 4, kSmallLine);
      top += kSmallRow;
    }
    ui::Control& close = Button(form, "APP_Close_Button", services_.ScreenText(kCloseCaption, "&Close"));
    // Left is (5400 - 1140) / 2 = 2130, top is 1380 - 120 - 360 = 900.
    close.Move((kWaitWidth - kSmallButtonWidth) / 2, kWaitHeight - kSmallMargin - kSmallButtonHeight,
               kSmallButtonWidth, kSmallButtonHeight);
    // The click only sets the flag; the loop sees it at its next test, so cancelling can take up
    // to one pause.
    close.On(ui::events::kClick, [this](ui::Event&) { WaitCancelled = true; });
    // The whole wait runs in this handler, inside the modal Show below, which comes back when the
    // loop unloads the form.
    form.On(ui::events::kActivate, [this, &form](ui::Event&) { Loop(form); });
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
  // Each pass has to yield before it tries the lock, or the Close click would never be delivered.
  // LockResource does so itself; the view's branch calls DoEvents first and can therefore act on a
  // click in the same pass.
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
    // A caller may supply its own pause, for example to avoid real waiting; otherwise the thread
    // sleeps for kPause between tries.
    if (pause)
      pause();
    else
      std::this_thread::sleep_for(kPause);
  }
  // The lock is not kept for the caller: obtaining it only shows that the posting which held it
  // has ended.
  GiveBackPostingLock(locks_, version);
  desktop.EndModal(form);
  form.Unload();
}

bool PassPostingLock(const ScreenServices& services, ui::Form* owner,
                     const std::function<void()>& pause) {
  // The first try is made without a form, so the user sees the waiting window only when the lock
  // is taken. True means the lock could be had a moment ago, not that the caller holds it; false
  // means the user cancelled the wait.
  ResourceLocks locks(services);
  const WaitVersion version = WaitVersionOf(services.deliverable);
  const bool through_view = version != WaitVersion::kLockManager;
  const bool free = through_view ? locks.PostLockExclViaView(true)
                                 : locks.LockResource(kPostingResource);
  if (free) {
    GiveBackPostingLock(locks, version);
    return true;
  }
  WaitingForm wait(services, locks);
  if (pause) wait.pause = pause;
  return !wait.Show(owner);
}

PasswordFormResult AskBankPassword(const ScreenServices& services, std::string_view bank_name) {
  // Without a desktop no question can be put, so the answer is the same as a cancelled one.
  if (services.desktop == nullptr) return {{}, kCancelCaption};
  ui::Form& form = services.desktop->NewForm("frmPW");
  form.Set(ui::props::kCaption, std::string("Bank Password"));
  form.Set(ui::props::kTag, std::string());
  ui::Control& name = form.Add(ui::ControlKind::kLabel, "panelBankName");
  name.Set(ui::props::kCaption, std::string(bank_name));
  name.Move(kSmallMargin, kSmallMargin + 30, kPasswordWidth - 2 * kSmallMargin, kSmallLine);
  ui::Control& label = form.Add(ui::ControlKind::kLabel, "lblPassword");
  label.Set(ui::props::kCaption, std::string("Enter Password"));
  ui::Control& password = MaskedBox(form, "txtPassword");
  // The bank's name fills row 0, so the password goes on row 1 and the buttons are placed below
  // two rows.
  PlacePasswordRow(label, password, 1);
  ui::Control& ok = Button(form, "APP_Save_Button", "OK");
  ok.Set(ui::props::kDefault, true);
  ui::Control& close = Button(form, "APP_Close_Button", "Close");
  form.Move(0, 0, kPasswordWidth, PlacePasswordButtons(ok, close, 2));
  // Close hands back the typed text as well; what tells it from OK is the caption alone, so
  // callers must test for the cancel mark before they use the Tag.
  close.On(ui::events::kClick, [&](ui::Event&) {
    form.Set(ui::props::kTag, password.Get(ui::props::kText).Text());
    form.Hide();
    form.Set(ui::props::kCaption, std::string(kCancelCaption));
  });
  ok.On(ui::events::kClick, [&](ui::Event&) {
    form.Set(ui::props::kTag, password.Get(ui::props::kText).Text());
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
  form.Set(ui::props::kCaption, caption.empty() ? std::string("Bank Password") : caption);
  form.Set(ui::props::kTag, std::string());
  ui::Control& enter = form.Add(ui::ControlKind::kLabel, "lblEnterPW", 0);
  enter.Set(ui::props::kCaption, std::string("Enter Password"));
  ui::Control& first = MaskedBox(form, "txtPw", 0);
  PlacePasswordRow(enter, first, 0);
  ui::Control& confirm = form.Add(ui::ControlKind::kLabel, "lblSRNo", 1);
  confirm.Set(ui::props::kCaption, std::string("Confirm Password"));
  ui::Control& second = MaskedBox(form, "txtPw", 1);
  PlacePasswordRow(confirm, second, 1);
  ui::Control& ok = Button(form, "APP_Save_Button", "&OK");
  ok.Set(ui::props::kDefault, true);
  // OK stays disabled until the confirming box changes for the first time, so the form cannot be
  // accepted with only the first box filled in.
  ok.Set(ui::props::kEnabled, false);
  ui::Control& close = Button(form, "APP_Close_Button", "&Close");
  form.Move(0, 0, kPasswordWidth, PlacePasswordButtons(ok, close, 2));
  close.Set(ui::props::kCancel, true);
  second.On(ui::events::kChange, [&](ui::Event&) { ok.Set(ui::props::kEnabled, true); });
  ok.On(ui::events::kClick, [&](ui::Event&) {
    const std::string a = first.Get(ui::props::kText).Text(), b = second.Get(ui::props::kText).Text();
    // The comparison comes before the length, so two different short texts are reported as
    // different. Either message leaves the form open with both entries in place for correction.
    if (a != b) {
      if (services.messages != nullptr) services.messages->ShowErrorMsg("", kPasswordsDiffer);
      return;
    }
    // Only the first text needs measuring, both being equal by now: five characters such as
    // "abcde" are refused, "abcdef" passes.
    if (a.size() < kShortestPassword) {
      if (services.messages != nullptr) services.messages->ShowErrorMsg("", kPasswordTooShort);
      return;
    }
    form.Set(ui::props::kTag, a);
    form.Hide();
  });
  close.On(ui::events::kClick, [&](ui::Event&) {
    form.Set(ui::props::kTag, first.Get(ui::props::kText).Text());
    form.Hide();
    form.Set(ui::props::kCaption, std::string(kCancelCaption));
  });
  CloseBoxIsClose(form);
  return Ask(*services.desktop, form);
}

// Clearing a string only resets its length and can leave the characters in its buffer, so they are
// overwritten first.
void Forget(std::string& text) {
  std::fill(text.begin(), text.end(), '\0');
  text.clear();
}

// Turns the typed UTF-8 text into what the field takes. False means a character has no place in
// code page 1252 or the text is longer than the field, and then `out` is untouched. The length is
// measured in converted bytes, not in hex digits or UTF-8 bytes. `out` should come in empty, as
// the digits are appended to it.
bool PasswordPutText(const ui::DSField& field, const std::string& typed, std::string* out) {
  std::string single;
  int replaced = 0;
  const bool fits = host::core::Utf8ToCp1252(typed, &single, &replaced) == 0 && replaced == 0 &&
                    single.size() <= static_cast<std::size_t>(field.size);
  if (fits && field.type == host::core::FieldType::kBytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (const char c : single) {
      // A bytes field takes two hex digits a byte: "Ab" is 41 and 62, giving "4162". Without the
      // unsigned cast a character above 127 could be negative and index outside the digits.
      const auto b = static_cast<unsigned char>(c);
      out->push_back(kDigits[b >> 4]);
      out->push_back(kDigits[b & 15]);
    }
  } else if (fits) {
    *out = typed;
  }
  // The converted copy holds the password too and is wiped whatever the outcome.
  Forget(single);
  return fits;
}

namespace {

// The view refused the value put (its "invalid value" status).
constexpr std::int32_t kViewRefused = ui::kErrViewBase + 1140;


// Puts the typed text into the guarding view's BANKPW: true when the view
// took it, false when it refused it. What the view posts on a refusal is
// dropped (11011 stands for it); any other failure raises without the
// typed text in its description.
bool PutPassword(ui::DataSource& guard, const std::string& typed) {
  host::services::Session* session = guard.session();
  // The number of messages before the put marks where its own begin, so that DropSince leaves
  // earlier ones alone.
  const std::size_t posted = session != nullptr ? session->errors().messages().size() : 0;
  std::string text;
  // A text that cannot be stored in the field counts as refused and never reaches the view.
  if (!PasswordPutText(guard.Field(QM_FIELD(QMBANK, BANKPW)), typed, &text)) return false;
  bool taken = false;
  try {
    taken = guard.Put(QM_FIELD(QMBANK, BANKPW), ui::Value(text));
  } catch (const ui::UiException& e) {
    const bool refused = e.error().number == kViewRefused;
    if (session != nullptr) session->errors().DropSince(posted);
    // This search must run before Forget empties the text it looks for.
    const bool names_it = std::string_view(e.what()).find(text) != std::string_view::npos;
    Forget(text);
    if (refused) return false;
    // Keeps the error's number but replaces the description, because the original one repeats the
    // password. An error that does not contain it is passed on unchanged.
    if (names_it) ui::Raise(e.error().number, guard.name(), "the view refused the password");
    throw;
  }
  Forget(text);
  // A view can also refuse by answering false without raising; what it posted is dropped in the
  // same way.
  if (!taken && session != nullptr) session->errors().DropSince(posted);
  return taken;
}

}  // namespace

// True only when the view took the password. Each way out after the form has answered wipes the
// Tag, the cancelled one included, since Close returns typed text too. Errors that are not a
// UiException are not handled here and go on to the caller.
bool CheckBankPassword(const ScreenServices& services, ui::DataSource& guard,
                       std::string_view bank_name) {
  PasswordFormResult answer;
  bool taken = false;
  try {
    answer = AskBankPassword(services, bank_name);
    if (services.desktop != nullptr) services.desktop->DoEvents();
    if (answer.cancelled()) {
      Forget(answer.Tag);
      return false;
    }
    // The guarding view checks the text where the verifier is and keeps
    // nothing.
    taken = PutPassword(guard, answer.Tag);
    Forget(answer.Tag);
  } catch (const ui::UiException& e) {
    Forget(answer.Tag);
    if (services.messages != nullptr)
      services.messages->ShowErrorMsg(std::string("Error authenticating bank password. ") +
                                      e.what());
    return false;
  }
  if (taken) return true;
  // A wrong password and one that does not fit the field end in the same message.
  if (services.messages != nullptr) services.messages->ShowErrorMsg("", kPasswordWrong);
  return false;
}

bool BankPasswordGiven(const ScreenServices& services, ui::DataSource& guard,
                       std::string_view bank_name) {
  // Stays false unless GetBankPassword sets it; then the bank needs no password and the answer is
  // true without any form. Errors that call collected are shown before the question.
  bool asked = false;
  GetBankPassword(services, &guard, &asked);
  if (services.messages != nullptr) services.messages->ShowErrors();
  if (!asked) return true;
  return CheckBankPassword(services, guard, bank_name);
}

bool PassBankPosting(const ScreenServices& services, std::string_view lock_name, ui::Form* owner,
                     const std::function<void()>& pause) {
  ResourceLocks locks(services);
  const std::string lock(lock_name);
  // Taking the lock serves as a test and it is returned at once, so the caller does not own it
  // afterwards.
  if (locks.LockResource(lock)) {
    locks.UnlockResource(lock);
    return true;
  }
  WaitingForm wait(services, locks);
  if (pause) wait.pause = pause;
  return !wait.Show(owner);
}


namespace {

constexpr std::int32_t kProcessing = 10077, kSureToCancel = 10173;
constexpr char kCancelTitle[] = "Quillmark for SAGE 300";

// The operation each screen's progress form calls, by mode (-1: any mode
// not listed before it).
struct OperationRow {
  const char* deliverable;
  std::int32_t mode;
  const char* operation;
};
// The lookup stops at the first match, so a row with -1 has to stand after the rows of the same
// deliverable that name a mode.
constexpr OperationRow kOperations[] = {
    {"AccpacQM3100", 1, "ReadBanks"},
    {"AccpacQM3100", 2, "ClearMisc"},
    {"AccpacQM6100", 9, "GetMarkedTotal"},
    {"AccpacQM6100", 8, "RangeBalance"},
    {"AccpacQM2300", 1, "DoEFT"},
    {"AccpacQM2300", -1, "ChecksAcceptReject"},
    {"AccpacQM7100", -1, "DoInterestCalc"},
    {"AccpacQM7400", -1, "PrintReport"},
    {"AccpacQM1100", -1, "DeleteBatch"},
    {"AccpacQM5300", -1, "ProcessMissingChecks"},
    {"AccpacQM4911", -1, "CreateWizardDefaults"},
    {"AccpacQM5100", -1, "DoPrintFlagUpdate"},
};

}  // namespace

// For AccpacQM2300 mode 1 gives "DoEFT" and mode 4 falls to the -1 row, "ChecksAcceptReject".
// AccpacQM3100 has no -1 row, so mode 3 gives an empty text and Activate calls nothing.
std::string ProgressForm::ProgressOperation(std::string_view deliverable, std::int32_t mode) {
  for (const OperationRow& row : kOperations)
    if (deliverable == row.deliverable && (row.mode == mode || row.mode == -1))
      return row.operation;
  return {};
}

ProgressForm::ProgressForm(const ScreenServices& services, std::int32_t mode)
    : services_(services), mode_(mode) {
  // The desktop must not be null here, unlike in the password forms, which test for it.
  ui::Desktop& desktop = *services_.desktop;
  form_ = &desktop.NewForm("frmProgress");
  ui::Form& f = *form_;
  f.Move(0, 0, 5700, 1665);
  const double tops[] = {150, 382, 615};
  for (int line = 1; line <= 3; ++line) {
    ui::Control& name = f.Add(ui::ControlKind::kLabel, "lblMessage", line * 10);
    name.Move(135, tops[line - 1], 0, 195);
    name.Set(ui::props::kVisible, line == 1);
    ui::Control& colon = f.Add(ui::ControlKind::kLabel, "Colon", line * 10 + 1);
    colon.Set(ui::props::kCaption, std::string(" "));
    colon.Set(ui::props::kVisible, false);
    colon.Move(135, tops[line - 1], 60, 195);
    ui::Control& value = f.Add(ui::ControlKind::kLabel, "lblMessage", line * 10 + 1);
    value.Move(300, tops[line - 1], 3510, 195);
    value.Set(ui::props::kVisible, line == 1);
  }
  f.Add(ui::ControlKind::kProgressBar, "pgBar").Move(150, 930, 4065, 270);
  f.Add(ui::ControlKind::kLabel, "lblProgress").Move(135, 1320, 4080, 195);
  ui::Control& cancel = f.Add(ui::ControlKind::kCommandButton, "cmdCancel");
  cancel.Set(ui::props::kCaption, std::string("Cancel"));
  // The button only asks for an unload. The question is put in QueryUnload, so the button and the
  // window's close box follow one path.
  cancel.On(ui::events::kClick, [this](ui::Event&) { form_->Unload(ui::kUnloadCode); });
  f.On(ui::events::kLoad, [this](ui::Event&) {
    loaded_ = true;
    if (services_.messages != nullptr)
      form_->Item("lblMessage", 10).Set(ui::props::kCaption, services_.messages->GetMsg(kProcessing));
  });
  f.On(ui::events::kQueryUnload, [this](ui::Event& e) {
    // Already set when the user has said yes or when fGaugeClose is closing the form; neither case
    // may ask again.
    if (CancelClicked) return;
    if (!form_->Item("cmdCancel").Get(ui::props::kEnabled).Bool()) {
      e.args[0] = 1;  // the user cannot close it
      return;
    }
    const std::string prompt =
        services_.messages != nullptr ? services_.messages->GetMsg(kSureToCancel) : std::string();
    // Yes lets the unload go on and leaves the flag for the running operation, which learns of it
    // when fGaugeIncr answers false. Any other answer keeps the form open.
    if (services_.desktop->MsgBox(prompt, ui::kBoxYesNo | ui::kBoxQuestion, kCancelTitle) ==
        ui::kAnswerYes)
      CancelClicked = true;
    else
      e.args[0] = 1;
  });
  f.On(ui::events::kUnload, [this](ui::Event&) { loaded_ = false; });
  f.On(ui::events::kActivate, [this](ui::Event&) {
    ui::Desktop& d = form_->desktop();
    d.BeginModal(*form_);
    Yield();
    CancelClicked = false;
    const std::string operation = ProgressOperation(services_.deliverable, mode_);
    // The operation runs to its end inside this handler and receives this object to report
    // through, so the form answers clicks only when one of the gauge calls yields.
    if (UIProcess && !operation.empty()) UIProcess(operation, *this);
    d.EndModal(*form_);
  });
}

ProgressForm::~ProgressForm() {
  // The form's handlers hold a pointer to this object, so the form must not outlive it.
  if (form_ != nullptr) services_.desktop->DestroyForm(*form_);
}

void ProgressForm::Show(ui::Form* owner) {
  try {
    form_->Show(true, owner);
  } catch (...) {
    form_->errors().Clear();
  }
  // Dropped after the show, whether it worked or failed, so the callback and what it captured are
  // not kept; it must be set again before another Show.
  UIProcess = nullptr;
}

// Nearly every gauge call ends here, which lets the form repaint and a Cancel click come in while
// the operation keeps the thread busy.
void ProgressForm::Yield() { form_->desktop().DoEvents(); }

double ProgressForm::bar_value() const { return form_->Item("pgBar").Get(ui::props::kValue).Number(); }
double ProgressForm::bar_maximum() const { return form_->Item("pgBar").Get(ui::props::kMax).Number(); }

void ProgressForm::fGaugeShow(double GaugeMaximum, std::string_view GaugeCaption) {
  CancelClicked = false;
  caption_ = std::string(GaugeCaption);
  form_->Set(ui::props::kCaption, caption_);
  ui::Control& bar = form_->Item("pgBar");
  bar.Set(ui::props::kMin, 0);
  // A maximum of 0 stands for an unknown amount of work: the bar then gets a range of 100 and
  // smooth scrolling, and fGaugeIncr steps differently. With 250 the range is 0 to 250.
  no_maximum_ = GaugeMaximum == 0;
  bar.Set(ui::props::kMax, no_maximum_ ? 100.0 : GaugeMaximum);
  bar.Set("Scrolling", no_maximum_ ? 1 : 0);  // 1 smooth, 0 standard
  Yield();
}

void ProgressForm::fGaugeMessage(std::string_view GaugeMessage, std::int16_t LblNo) {
  try {
    ui::Control& label = form_->Item("lblMessage", LblNo);
    label.Set(ui::props::kCaption, std::string(GaugeMessage));
    label.Set(ui::props::kVisible, true);
    // A multiple of 10 is a name, whose new length can shift the columns; another number is a
    // value, which brings up its colon. So 20 realigns, and 21 shows colon 21.
    if (LblNo % 10 == 0) {
      AlignColumns();
    } else {
      ui::Control& colon = form_->Item("Colon", LblNo);
      if (!colon.Get(ui::props::kVisible).Bool()) colon.Set(ui::props::kVisible, true);
    }
  } catch (...) {
    form_->errors().Clear();
  }
  Yield();
}

// The values start right of the widest name shown (a label sizes to its
// caption: here its width is taken as 90 twips a character).
void ProgressForm::AlignColumns() {
  // With the names "Bank" and "Statement" the widths are 360 and 810, so the colons go to 135 +
  // 810 + 5 = 950 and the values to 135 + 810 + 60 + 10 = 1015. Hidden names do not count.
  double widest = 0;
  for (int n : {10, 20, 30}) {
    ui::Control& name = form_->Item("lblMessage", n);
    if (!name.Get(ui::props::kVisible).Bool()) continue;
    const double w = std::round(name.Get(ui::props::kCaption).Text().size() * 90.0);
    name.Move(name.Left(), name.Top(), w);
    widest = std::max(widest, w);
  }
  const double left = form_->Item("lblMessage", 10).Left() + widest + 5;
  // If the first colon is already there the widest name has not changed, and neither moves nor a
  // further yield are needed.
  if (form_->Item("Colon", 11).Left() == left) return;
  for (int n : {11, 21, 31}) {
    ui::Control& colon = form_->Item("Colon", n);
    colon.Move(left, colon.Top(), colon.Width());
  }
  const double value_left =
      form_->Item("lblMessage", 10).Left() + widest + form_->Item("Colon", 11).Width() + 10;
  for (int n : {11, 21, 31}) {
    ui::Control& value = form_->Item("lblMessage", n);
    value.Move(value_left, value.Top(), value.Width());
  }
  Yield();
}

// A step that would pass the maximum is left out, not cut short: at 95 of 100 a step of 10 leaves
// the bar at 95, and fGaugeFinish fills the rest. The answer is read after the yield, so a cancel
// confirmed during this very call already gives false.
bool ProgressForm::fGaugeIncr(std::int32_t aValue) {
  try {
    ui::Control& bar = form_->Item("pgBar");
    const double max = bar.Get(ui::props::kMax).Number(), value = bar.Get(ui::props::kValue).Number();
    if (no_maximum_) {
      // No maximum: the bar steps to 5, or to its maximum past it.
      bar.Set(ui::props::kValue, value > max ? max : 5.0);
    } else if (value + aValue <= max) {
      bar.Set(ui::props::kValue, value + aValue);
    }
  } catch (...) {
    form_->errors().Clear();
  }
  Yield();
  return !CancelClicked;
}

void ProgressForm::fGaugeFinish() {
  form_->Item("lblProgress").Set(ui::props::kCaption, std::string("100% Completed"));
  ui::Control& bar = form_->Item("pgBar");
  bar.Set(ui::props::kValue, bar.Get(ui::props::kMax));
  Yield();
}

void ProgressForm::fGaugeClose() {
  // A bar short of its maximum is filled first, so the user sees the work as complete before the
  // form goes.
  if (bar_value() != bar_maximum()) fGaugeFinish();
  // Must be set before Unload, or QueryUnload would ask the user or, with Cancel disabled, refuse.
  // It stays set after a normal finish too, so by itself it does not prove that the user
  // cancelled.
  CancelClicked = true;
  form_->Unload();
  Yield();
}

// Disabling the button also blocks the window's close box, because QueryUnload tests the same
// property.
void ProgressForm::fGaugeCancel(bool aValue) { form_->Item("cmdCancel").Set(ui::props::kEnabled, aValue); }

void ProgressForm::fGaugeShowPBar(bool aValue) {
  form_->Item("pgBar").Set(ui::props::kVisible, aValue);
  form_->Item("lblProgress").Set(ui::props::kVisible, aValue);
  Yield();
}

void ProgressForm::fGaugeClearMessages() {
  // Only the texts go; which labels are visible and where they stand remains as it was.
  for (int n : {10, 11, 20, 21, 30, 31}) form_->Item("lblMessage", n).Set(ui::props::kCaption, std::string());
  for (int n : {11, 21, 31}) form_->Item("Colon", n).Set(ui::props::kCaption, std::string());
  form_->Item("lblProgress").Set(ui::props::kCaption, std::string());
  Yield();
}

// Value and maximum are both 0 afterwards, so fGaugeClose sees a full bar and skips the finish.
// With a known maximum, positive steps have no effect until fGaugeShow sets a new range.
void ProgressForm::fResetGauge() {
  ui::Control& bar = form_->Item("pgBar");
  bar.Set(ui::props::kMax, 0.0);
  bar.Set(ui::props::kValue, 0.0);
  Yield();
}

}  // namespace screens::framework
