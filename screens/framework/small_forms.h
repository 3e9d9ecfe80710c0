// The small forms many screens carry: frmWaiting, shown while another user
// posts, and frmPW, which asks for a bank password (the simple version) or
// a new one twice (the full version of the bank accounts screen).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "host/ui/data_source.h"
#include "host/ui/form.h"
#include "resource_locks.h"
#include "screen_services.h"

namespace screens::framework {

// How a screen's waiting form takes the posting lock in each pass.
enum class WaitVersion {
  kNone,         // the screen carries no waiting form
  kLockManager,  // LockResource("QMPOST"), then UnlockResource
  kPostingView,  // PostLockExclViaView(lock), then PostLockExclViaView(unlock)
  kMixed,        // PostLockExclViaView(lock), then UnlockResource
};
WaitVersion WaitVersionOf(std::string_view deliverable);

// frmWaiting: shown modally; at activation it tries the posting lock pass
// after pass until it could have it (given back at once: the screen takes
// its own locks afterwards) or the user presses Close, then unloads itself.
// Every pass lets the desktop dispatch its input, and a brief pause
// separates the passes, so the loop neither spins a core nor stops the
// Close button from answering.
class WaitingForm {
 public:
  static constexpr std::chrono::milliseconds kPause{100};

  WaitingForm(const ScreenServices& services, ResourceLocks& locks)
      : services_(services), locks_(locks) {}

  // Shows the form over `owner` until the wait ends; answers WaitCancelled.
  bool Show(host::ui::Form* owner = nullptr);

  bool WaitCancelled = false;
  // Runs between two passes; by default sleeps kPause.
  std::function<void()> pause;
  int passes() const { return passes_; }

 private:
  void Loop(host::ui::Form& form);
  ScreenServices services_;
  ResourceLocks& locks_;
  int passes_ = 0;
};

// The posting-lock test of a screen that must not start beside a posting
// run: the lock taken and given back at once the way the screen's version
// takes it (WaitVersionOf), else the waiting form until the run ends.
// Answers false when the user closed the waiting form. Whichever way it
// ends, the screen holds no posting lock afterwards. `pause` replaces the
// form's pause between passes (tests).
bool PassPostingLock(const ScreenServices& services, host::ui::Form* owner,
                     const std::function<void()>& pause = {});

// What frmPW hands back: `Tag` the typed password, `Caption` "Cancel" when
// the user cancelled (Close, or the window's close box).
struct PasswordFormResult {
  std::string Tag;
  std::string Caption;
  bool cancelled() const { return Caption == "Cancel"; }
};

// The simple version: one password for the bank named.
PasswordFormResult AskBankPassword(const ScreenServices& services, std::string_view bank_name);
// The full version: a new password typed twice; OK is enabled by a change
// of the confirmation, and refuses two different texts (10177) and a
// password of 5 characters or fewer (10178); the form then stays.
PasswordFormResult AskNewBankPassword(const ScreenServices& services);

// Overwrites a typed password before its text is given back.
void Forget(std::string& text);
// What a put of a view's password field takes for the typed text: its
// Windows-1252 bytes, as hexadecimal digits where the field holds bytes.
// False when no value of the field can hold it (a text longer than the
// field, a character Windows-1252 lacks).
bool PasswordPutText(const host::ui::DSField& field, const std::string& typed, std::string* out);

// Asks the password of the bank named and has `guard`, the data source of
// the view that guards the bank (QM0003, QM0094 ...), check it: the typed
// text is put into the view's BANKPW, which verifies it against the user's
// bank security row where the verifier is and stores nothing. True only
// for the right password (any letter case); a refused one shows 11011, a
// cancel answers False silently, a failure shows "Error authenticating bank
// password. " + the error's text. The typed text is overwritten once put
// and never kept, shown or traced here.
bool CheckBankPassword(const ScreenServices& services, host::ui::DataSource& guard,
                       std::string_view bank_name);
// A bank being opened: when the user must give its password (the bank
// record's SWBNKPW through GetBankPassword), CheckBankPassword; true when
// none is asked or the right one was given.
bool BankPasswordGiven(const ScreenServices& services, host::ui::DataSource& guard,
                       std::string_view bank_name);
// The test of a bank a posting run may be posting: the run's named lock
// taken and given back at once, else the waiting form until the posting
// lock is free. False when the user closed the waiting form.
bool PassBankPosting(const ScreenServices& services, std::string_view lock_name,
                     host::ui::Form* owner, const std::function<void()>& pause = {});


// frmProgress: a long operation of the screen's own, run inside the form.
// The screen sets UIProcess and its mode; at activation the form calls the
// operation the screen's row of the operation table names for that mode
// (ProgressOperation), on UIProcess, and the operation drives the form
// through the gauge members and closes it with fGaugeClose. Every member
// lets the desktop dispatch its input, so Cancel answers while the
// operation runs.
class ProgressForm {
 public:
  // The operation's name ("ReadBanks", "DeleteBatch" ...) for the screen
  // and mode; empty when the screen drives the form without one.
  static std::string ProgressOperation(std::string_view deliverable, std::int32_t mode);

  ProgressForm(const ScreenServices& services, std::int32_t mode = 0);
  ~ProgressForm();
  ProgressForm(const ProgressForm&) = delete;
  ProgressForm& operator=(const ProgressForm&) = delete;

  // Called with the operation's name at activation.
  std::function<void(const std::string& operation, ProgressForm& form)> UIProcess;
  bool CancelClicked = false;

  // Shows the form modally; returns when it has been closed.
  void Show(host::ui::Form* owner = nullptr);

  void fGaugeShow(double GaugeMaximum, std::string_view GaugeCaption);
  void fGaugeMessage(std::string_view GaugeMessage, std::int16_t LblNo);
  bool fGaugeIncr(std::int32_t aValue);
  void fGaugeFinish();
  void fGaugeClose();
  void fGaugeCancel(bool aValue);
  void fGaugeShowPBar(bool aValue);
  void fGaugeClearMessages();
  void fResetGauge();

  host::ui::Form& form() { return *form_; }
  bool loaded() const { return loaded_; }
  double bar_value() const;
  double bar_maximum() const;

 private:
  void Yield();
  void AlignColumns();
  ScreenServices services_;
  std::int32_t mode_;
  host::ui::Form* form_ = nullptr;
  bool loaded_ = false;
  bool no_maximum_ = false;
  std::string caption_;
};

}  // namespace screens::framework
