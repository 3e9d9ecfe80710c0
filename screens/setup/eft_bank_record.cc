// The EFT bank codes screen's bank: the bank's code typed and accepted, its
// EFT setup loaded or cleared, New, Delete, the required fields checked and
// Save.
#include "eft_bank_codes_screen.h"

#include "QMBANK/layout.h"
#include "QMYPBANK/layout.h"
#include "screens/framework/field_names.h"
#include "host/core/text.h"
#include "host/ui/common_dialog.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "screens/framework/list_fields.h"
#include "screens/framework/small_forms.h"
#include "eft_bank_codes_parts.h"

namespace screens::setup {

namespace ui = host::ui;
namespace QMYPBANK = qm::setup::QMYPBANK;
namespace QMBANK = qm::setup::QMBANK;
using framework::kSaveButton;
using host::core::Trimmed;
using ui::Value;
using namespace eft_bank_codes_parts;

namespace {

// Messages.
constexpr std::int32_t kYpAskAdd = 20304;
constexpr std::int32_t kYpAskSave = 20305;
constexpr std::int32_t kYpUpdateFailed = 20308;
constexpr std::int32_t kYpBlankCode = 20312;
constexpr std::int32_t kYpAskDelete = 26704;

constexpr char kYpRequiredText[] = "All the Required fields for this bank must have values.";
constexpr std::int16_t kYpNewArray = 630;

}  // namespace

// ---- The bank

void EftBankCodesScreen::BankChanged(ui::Event& e) {
  // Puts made while the screen is busy, such as its own loading and clearing, are ignored, so they
  // do not start another load.
  if (!busy() && IsFieldPut(e, QM_FIELD(QMBANK, BANKCODE), false, true)) BankCodeChanged();
}

void EftBankCodesScreen::BankCodeChanged() {
  const std::string code = Trimmed(bank_->FieldValue(QM_FIELD(QMBANK, BANKCODE)).Text());
  // The same code in another letter case does nothing while a bank is shown, so edits not yet
  // saved are not overwritten by a reload. In state kNone the code is always taken up again.
  if (Upper(code) == Upper(last_bank_) && state() != RecordState::kNone) return;
  // Set before the load, since LoadBankSetup takes the key of the settings from last_bank_ and not
  // from the field.
  last_bank_ = code;
  if (code.empty()) {
    ClearBankSetup();
    return;
  }
  if (!AcceptBank(code)) {
    // Refused: no settings shown, none held; the same code asks again.
    ClearBankSetup();
    last_bank_.clear();
    Busy busy(*this);
    try {
      settings_->Init();
    } catch (const ui::UiException&) {
      messages().ClearErrors();
    }
    ShowFieldControls();
    return;
  }
  LoadBankSetup();
  ui::Control& format = control().Item(kYpFormat);
  if (format.CanTakeFocus()) control().SetFocus(format);
}

// Reads the bank for the code already held in bank_, then asks for the password where one applies.
// False means the caller must not show any settings, whether the bank is unknown or the password
// was not given.
bool EftBankCodesScreen::AcceptBank(const std::string& code) {
  Busy busy(*this);
  bool found = false;
  try {
    found = bank_->Read();
  } catch (const ui::UiException&) {
    found = false;
  }
  if (!found) {
    // The settings view names what is wrong with the code.
    try {
      settings_->Init();
      settings_->Put(QM_FIELD(QMYPBANK, BANKCODE), Value(code), true);
    } catch (const ui::UiException&) {
    }
    messages().ShowErrors();
    return false;
  }
  ShowFieldControls();
  // The password is asked only when security is on for the application and the bank's own
  // SWPWACTIVE is not zero; otherwise a bank that was found is accepted at once.
  if (!main().applications().security_on ||
      bank_->FieldValue(QM_FIELD(QMBANK, SWPWACTIVE)).Int() == 0)
    return true;
  return framework::BankPasswordGiven(
      services(), *bank_, Trimmed(bank_->FieldValue(QM_FIELD(QMBANK, BANKNAME)).Text()));
}

void EftBankCodesScreen::LoadBankSetup() {
  Busy busy(*this);
  for (const char* box : {"chkStmtOptFields", "chkBenOptFields"}) {
    control().Item(box).Set(ui::props::kValue, 0);
  }
  // The value 6 applies while settings are loaded and shown. SaveRecord sets 0 before it checks
  // and writes, and returns to 6 once the record is written.
  settings_->Set(ui::props::kSystemAccess, 6);
  bool stored = false;
  try {
    settings_->Put(QM_FIELD(QMYPBANK, BANKCODE), Value(last_bank_), false);
    stored = settings_->Read();
    if (!stored) {
      // Defaults shown under Add; nothing is written until Add.
      settings_->Init();
      // The key is put a second time because Init starts a fresh record. Name, array, folder and
      // extension are filled in after it.
      settings_->Put(QM_FIELD(QMYPBANK, BANKCODE), Value(last_bank_), true);
      settings_->Put(QM_FIELD(QMYPBANK, EFTNAME), bank_->FieldValue(QM_FIELD(QMBANK, BANKNAME)),
                     false);
      settings_->Put(QM_FIELD(QMYPBANK, EFTARRAY), Value(static_cast<std::int32_t>(kYpNewArray)),
                     false);
      // Folder and extension get these defaults only when the fresh record has none, so a value
      // that Init supplies is kept.
      if (Text(QM_FIELD(QMYPBANK, XPRTPATH)).empty()) {
        settings_->Put(QM_FIELD(QMYPBANK, XPRTPATH),
                       Value(DefaultEftFolder(UISession()->SharedDataFolder())), false);
      }
      if (Text(QM_FIELD(QMYPBANK, FILEEXT)).empty())
        settings_->Put(QM_FIELD(QMYPBANK, FILEEXT), Value(std::string("IMP")), false);
    }
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
  // The state must be set before FormatLostFocus runs below, which uses it to decide whether the
  // format field, the folder and Delete are open.
  SetState(stored ? RecordState::kStored : RecordState::kNew);
  SetSaveEnabled(false);
  Enable(kYpFormat, true);
  ShowFieldControls();
  ShowStatementLists();
  // Comes before FormatLostFocus, whose rules read the two boxes. A new bank keeps both unticked,
  // as set at the start.
  if (stored) TickOptionalFieldBoxes();
  last_format_ = Format();
  FormatLostFocus();
  messages().ClearErrors();
}

// Resets the controls and the state but neither the data sources nor last_bank_; callers that need
// those cleared do it themselves.
void EftBankCodesScreen::ClearBankSetup() {
  Busy busy(*this);
  ApplyBankFormat(true);
  messages().ClearErrors();
  SetState(RecordState::kNone);
  SetSaveEnabled(false);
  Enable(kYpFormat, false);
  static_cast<ui::FieldEditControl&>(control().Item(kYpFormat)).ShowZoomButton(false);
  ShowStatementLists();
}

void EftBankCodesScreen::NewBank() {
  messages().SuppressMessages = false;
  // If the user does not let the pending changes be settled, the method stops before anything is
  // reset and the bank stays on the screen.
  if (!ConfirmPendingSave()) return;
  Busy busy(*this);
  try {
    bank_->Init();
    settings_->Init();
    header_->Init();
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
  ClearBankSetup();
  last_bank_.clear();
  last_format_.clear();
  ShowFieldControls();
  ui::Control& code = control().Item(kYpBankCode);
  if (code.CanTakeFocus()) control().SetFocus(code);
}

void EftBankCodesScreen::DeleteBank() {
  if (DeleteAsked(*settings_, messages().GetMsg(kYpAskDelete, Value(last_bank_)))) NewBank();
}

std::string EftBankCodesScreen::PendingQuestion() {
  return messages().GetMsg(state() == RecordState::kNew ? kYpAskAdd : kYpAskSave, Value(last_bank_));
}

// Loads again from last_bank_: stored settings return as they were saved, and a bank not yet added
// returns to its defaults.
void EftBankCodesScreen::DiscardChanges() { LoadBankSetup(); }

// ---- Saving

bool EftBankCodesScreen::ValidateRequiredFields() {
  for (const char* n :
       {QM_FIELD(QMYPBANK, ACCOUNTNO), QM_FIELD(QMYPBANK, BRANCHCODE), QM_FIELD(QMYPBANK, SORTCODE),
        QM_FIELD(QMYPBANK, TEXTDESC), QM_FIELD(QMYPBANK, REMITNAME), QM_FIELD(QMYPBANK, REFERENCE),
        QM_FIELD(QMYPBANK, SEEDNO), QM_FIELD(QMYPBANK, OPTFIELD1), QM_FIELD(QMYPBANK, OPTFIELD2),
        QM_FIELD(QMYPBANK, OPTFIELD3), QM_FIELD(QMYPBANK, OPTFIELD4),
        QM_FIELD(QMYPBANK, OPTFIELD5)}) {
    bool empty = true;
    try {
      empty = Text(n).empty();
    } catch (const ui::UiException&) {
      // A value that cannot be read counts as empty, so a required field in that condition stops
      // the save.
      empty = true;
    }
    if (required(n) && empty) {
      // Stops at the first required field without a value, before the view's own check is run.
      messages().ShowErrorMsg(kYpRequiredText);
      return false;
    }
  }
  try {
    // The exception is not needed here: the result comes from the count of errors that ShowErrors
    // returns below, and any error refuses the save.
    settings_->Verify();
  } catch (const ui::UiException&) {
  }
  return messages().ShowErrors() == 0;
}

bool EftBankCodesScreen::SaveRecord() {
  messages().SuppressMessages = false;
  if (state() == RecordState::kNone) return false;
  Busy busy(*this);
  settings_->Set(ui::props::kSystemAccess, 0);
  if (!ValidateRequiredFields()) return false;
  bool written = false;
  try {
    // The state, not a new read, decides between changing and adding, so it has to be right before
    // a save. Insert must also return true, besides leaving a return code of 0.
    if (state() == RecordState::kStored) {
      settings_->Update();
      written = settings_->LastReturnCode() == 0;
    } else {
      written = settings_->Insert() && settings_->LastReturnCode() == 0;
    }
    // Post runs only after a successful write, and its own return code can still turn the save
    // into a failure.
    if (written) {
      settings_->Post();
      written = settings_->LastReturnCode() == 0;
    }
  } catch (const ui::UiException& e) {
    written = false;
    if (state() != RecordState::kNew) {
      messages().PutErrorMsg("", kYpUpdateFailed, Value(last_bank_), Value(std::string(e.what())));
    }
  }
  if (!written) {
    if (state() == RecordState::kNew) messages().PutErrorMsg("", kYpBlankCode);
    messages().ShowErrors();
    return false;
  }
  settings_->Set(ui::props::kSystemAccess, 6);
  // Read again so that the screen shows the record as stored. With the state now kStored, the next
  // save updates instead of inserting.
  settings_->Read();
  SetState(RecordState::kStored);
  ShowFieldControls();
  ShowStatementLists();
  return true;
}

}  // namespace screens::setup
