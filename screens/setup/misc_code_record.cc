// The miscellaneous codes screen's code: the rows of a bank, the code's
// events, a code loaded and shown with its descriptions, currency and
// banks, the tab change, New, Delete and Save.
#include "miscellaneous_codes_screen.h"

#include <utility>

#include "QMMISC/layout.h"
#include "QMYPMISC/layout.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "host/core/text.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "modules/cs_layout.h"
#include "miscellaneous_codes_parts.h"

namespace screens::setup {

namespace ui = host::ui;
namespace QMMISC = qm::setup::QMMISC;
namespace QMYPMISC = qm::setup::QMYPMISC;
using framework::kSaveButton;
using host::core::Trimmed;
using ui::Value;
using namespace miscellaneous_codes_parts;

namespace {

// Messages.
constexpr std::int32_t kMiscAskDelete = 20600;
constexpr std::int32_t kMiscBlankCode = 20601;
constexpr std::int32_t kMiscAddFailed = 20602;
constexpr std::int32_t kMiscAskAdd = 20604;
constexpr std::int32_t kMiscAskSave = 20605;
constexpr std::int32_t kMiscDeletedMeanwhile = 20608;
constexpr std::int32_t kMiscAddedMeanwhile = 20609;
constexpr std::int32_t kMiscSaveFailed = 20610;
constexpr std::int32_t kMiscBanksUnread = 20618;

// The help contexts of the tabs.
constexpr std::int32_t kMiscHelp = 2355, kMiscEftHelp = 2756;

}  // namespace

// ---- The code

std::string MiscellaneousCodesScreen::RowsFilter(const std::string& bank) const {
  // The code's bank accounts or its EFT banks (those with the bank the EFT
  // banks only).
  std::string filter = framework::TextCondition(QM_FIELD(QMYPMISC, MISCCODE), "=", current_code_);
  if (!bank.empty()) filter += " AND " + framework::TextCondition(QM_FIELD(QMYPMISC, BANKCODE), "=", bank);
  return filter;
}

void MiscellaneousCodesScreen::CodeChanging(ui::Event& e) {
  if (busy() || !IsFieldPut(e, QM_FIELD(QMMISC, MISCCODE), true)) return;
  const std::string typed =
      Trimmed(control().Item(MiscControl(QM_FIELD(QMMISC, MISCCODE))).Get(ui::props::kText).Text());
  // The code shown typed again is no put at all: the record stays as edited
  // (a new code's put would take a vendor's details afresh).
  if (state() != RecordState::kNone && Upper(typed) == Upper(current_code_)) {
    e.args[1] = 1;
    return;
  }
  // Another code: the question about the code left, before the put.
  if (!ConfirmPendingSave()) {
    e.args[1] = 1;
    return;
  }
  // No code (the view takes none): the screen starts afresh.
  if (typed.empty()) {
    e.args[1] = 1;
    if (state() != RecordState::kNone) NewMiscCode();
  }
}

void MiscellaneousCodesScreen::RecordChanged(ui::Event& e) {
  const std::string field = PutField(e);
  if (field.empty()) return;
  if (field == QM_FIELD(QMMISC, MISCCODE)) {
    LoadMiscCode(misc_->FieldValue(QM_FIELD(QMMISC, MISCCODE)).Text());
    return;
  }
  MarkChanged();
  if (field == QM_FIELD(QMMISC, DFLTDIST) || field == QM_FIELD(QMMISC, CURRCODE) ||
      field == QM_FIELD(QMMISC, RATETYPE))
    ShowDescriptions();
}

void MiscellaneousCodesScreen::LoadMiscCode(const std::string& typed) {
  const std::string code = Trimmed(typed);
  // The same code again, or none over none: nothing changes.
  if (code.empty() && current_code_.empty() && state() == RecordState::kNone) return;
  if (!code.empty() && Upper(code) == Upper(current_code_) && state() != RecordState::kNone) return;
  Busy busy(*this);
  current_code_ = code;
  if (code.empty()) {
    NewMiscCode();
    return;
  }
  ClearMiscCode();
  StartRecord(*misc_, QM_FIELD(QMMISC, MISCCODE), code);
  EnableCodeControls(true);
  ShowMiscCode();
  messages().ClearErrors();
  ui::Control& name = control().Item(MiscControl(QM_FIELD(QMMISC, MISCNAME)));
  if (name.CanTakeFocus()) control().SetFocus(name);
}

void MiscellaneousCodesScreen::ShowMiscCode() {
  Busy busy(*this);
  ShowFieldControls();
  ShowCurrencyControls();
  ShowDescriptions();
  LoadBanksGrid();
  if (eft_active_) LoadEftGrid();
}

void MiscellaneousCodesScreen::ShowDescriptions() {
  const auto lookup = [this](std::int32_t cookie, const char* field) {
    try {
      if (cookie != 0 && !Trimmed(misc_->FieldValue(field).Text()).empty()) {
        return Trimmed(misc_->GetLookupValue(cookie).Text());
      }
    } catch (const ui::UiException&) {
      messages().ClearErrors();
    }
    return std::string();
  };
  control()
      .Item("lblCURRCODE_DESC")
      .Set(ui::props::kCaption, lookup(currency_lookup_, QM_FIELD(QMMISC, CURRCODE)));
  control()
      .Item("lblRATETYPE_DESC")
      .Set(ui::props::kCaption, lookup(rate_lookup_, QM_FIELD(QMMISC, RATETYPE)));
  std::string dist;
  try {
    if (misc_->active()) dist = Trimmed(misc_->FieldValue(QM_FIELD(QMMISC, DISTDESC)).Text());
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
  control().Item("LBLDFLTDIST_DESC").Set(ui::props::kCaption, dist);
}

void MiscellaneousCodesScreen::ShowCurrencyControls() {
  const bool multicurrency = main().company().multicurrency;
  for (const char* name : {"fecQMMISC_CURRCODE", "lblCURRCODE_DESC", "fecQMMISC_RATETYPE",
                           "lblRATETYPE_DESC"}) {
    Shown(name, multicurrency);
  }
}

void MiscellaneousCodesScreen::ClearMiscCode() {
  Busy busy(*this);
  ++eft_busy_;
  try {
    misc_->Init();
  } catch (const ui::UiException&) {
  }
  banks_grid_->ClearRows();
  eft_grid_->ClearRows();
  --eft_busy_;
  ShowCurrencyControls();
  messages().ClearErrors();
}

void MiscellaneousCodesScreen::LoadBanksGrid() {
  banks_grid_->ClearRows();
  try {
    banks_->Browse(RowsFilter(), true);
    banks_grid_->Refresh();
  } catch (const ui::UiException&) {
    messages().ClearErrors();
    messages().ShowErrorMsg("", kMiscBanksUnread);
  }
}

void MiscellaneousCodesScreen::EnableCodeControls(bool enabled) {
  control().Item(kMiscTabs).Set(ui::props::kEnabled, enabled);
  control().Item(MiscControl(QM_FIELD(QMMISC, MISCNAME))).Set(ui::props::kEnabled, enabled);
  if (!enabled) {
    SetSaveEnabled(false);
    control().Item(kDeleteButton).Set(ui::props::kEnabled, false);
  }
}

void MiscellaneousCodesScreen::TabChanged() {
  const int tab = control().Item(kMiscTabs).Get(ui::props::kTab).Int();
  for (int i = 0; i < 4; ++i) {
    ui::Control& frame = control().Item(kMiscFrames[i]);
    frame.Set(ui::props::kVisible, i == tab);
    frame.Set(ui::props::kEnabled, i == tab);
  }
  // The EFT tab has a help topic of its own.
  const std::int32_t context = tab == 3 ? kMiscEftHelp : kMiscHelp;
  if (context == help_context_) return;
  help_context_ = context;
  for (ui::Control* c : control().Controls()) {
    if (c->kind() != ui::ControlKind::kMenu && c->Has(ui::props::kHelpContextID)) {
      c->Set(ui::props::kHelpContextID, context);
    }
  }
}

void MiscellaneousCodesScreen::NewMiscCode() {
  messages().SuppressMessages = false;
  if (!ConfirmPendingSave()) return;
  Busy busy(*this);
  ClearMiscCode();
  current_code_.clear();
  SetState(RecordState::kNone);
  EnableCodeControls(false);
  ShowFieldControls();
  ShowDescriptions();
  ui::Control& code = control().Item(MiscControl(QM_FIELD(QMMISC, MISCCODE)));
  if (code.CanTakeFocus()) control().SetFocus(code);
}

void MiscellaneousCodesScreen::DeleteMiscCode() {
  // A refused delete leaves the code on screen and the screen out of its
  // busy state (DeleteAsked's guard), so later edits turn Save on again.
  if (!DeleteAsked(*misc_, messages().GetMsg(kMiscAskDelete, Value(current_code_)))) return;
  Busy busy(*this);
  ClearMiscCode();
  current_code_.clear();
  SetState(RecordState::kNone);
  EnableCodeControls(false);
  ShowFieldControls();
  ShowDescriptions();
}

std::string MiscellaneousCodesScreen::PendingQuestion() {
  return messages().GetMsg(state() == RecordState::kNew ? kMiscAskAdd : kMiscAskSave,
                           Value(current_code_));
}

void MiscellaneousCodesScreen::DiscardChanges() {
  Busy busy(*this);
  ++eft_busy_;
  for (ui::DataSource* d : {banks_, eft_}) {
    try {
      if (d->active()) d->RevisionCancel(0);
    } catch (const ui::UiException&) {
      messages().ClearErrors();
    }
  }
  --eft_busy_;
  RevertRecord(*misc_, QM_FIELD(QMMISC, MISCCODE), current_code_);
  ShowMiscCode();
}

bool MiscellaneousCodesScreen::SaveRecord() {
  messages().SuppressMessages = false;
  if (current_code_.empty()) {
    // Nothing to store under no code.
    messages().ShowInfoMsg("", kMiscBlankCode);
    ui::Control& key = control().Item(MiscControl(QM_FIELD(QMMISC, MISCCODE)));
    if (key.CanTakeFocus()) control().SetFocus(key);
    return true;
  }
  Busy busy(*this);
  // The rows being typed are kept first, then everything is checked.
  banks_grid_->SaveNewRow();
  if (eft_active_) eft_grid_->SaveNewRow();
  try {
    misc_->Verify();
    if (eft_active_ && !eft_grid_->Empty() && eft_->GoTop()) eft_->Verify();
  } catch (const ui::UiException&) {
  }
  if (messages().ShowErrors() > 0) return false;
  // Whether the code is stored now: another session may have added or
  // deleted it since it was shown.
  const bool adding = state() == RecordState::kNew;
  const auto stored = [this, adding] {
    try {
      return misc_->Exists();
    } catch (const ui::UiException&) {
      return !adding;
    }
  };
  std::int32_t failure = 0;
  if (adding == stored()) {
    failure = adding ? kMiscAddedMeanwhile : kMiscDeletedMeanwhile;
  } else {
    try {
      bool written = true;
      if (adding) {
        written = misc_->Insert();
      } else {
        misc_->Update();
      }
      if (written) misc_->Post();
      written = written && misc_->LastReturnCode() == 0;
      if (written) {
        banks_->Post();
        if (eft_active_) PostEftRows();
      } else {
        failure = adding ? kMiscAddFailed : kMiscSaveFailed;
      }
    } catch (const ui::UiException&) {
      failure = adding ? kMiscAddFailed : kMiscSaveFailed;
    }
    if (failure != 0 && adding == stored()) {
      failure = adding ? kMiscAddedMeanwhile : kMiscDeletedMeanwhile;
    }
  }
  if (failure != 0) {
    // Each way the edits stay on screen with Save enabled: the save failed.
    if (failure == kMiscAddFailed) {
      messages().ShowErrors();
      messages().ShowErrorMsg("", kMiscAddFailed);
    } else if (failure == kMiscSaveFailed) {
      messages().ShowErrors();
      messages().ShowInfoMsg("", kMiscSaveFailed, Value(current_code_));
    } else {
      messages().ClearErrors();
      messages().ShowInfoMsg("", failure, Value(current_code_));
    }
    // Gone: what is on screen can only be added again.
    if (failure == kMiscDeletedMeanwhile) SetState(RecordState::kNew);
    SetSaveEnabled(true);
    return false;
  }
  misc_->Read();
  SetState(RecordState::kStored);
  ShowMiscCode();
  return true;
}

// The factory of the Miscellaneous Codes screen's row in the screen table.

}  // namespace screens::setup
