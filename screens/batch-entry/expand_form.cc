// The expand form frmBtchEx: the screen's zoom buttons that open it, the
// form's state and its show by mode, and its close. Its controls are built
// in expand_layout.cc, mode 1 (the payee's details) is in expand_payee.cc,
// mode 2 (a rate block) in expand_rates.cc and the EFT tab in
// eft_payee_tab.cc.
#include "expand_form.h"

#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "form_steps.h"
#include "host/core/text.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"

namespace screens::batch_entry {

namespace ui = host::ui;

std::string WithPaymentType(const std::string& bank_id, const std::string& code) {
  std::string id = bank_id.size() < 4 ? std::string(4, ' ') : bank_id;
  std::string head = code.substr(0, 4);
  head.resize(4, ' ');
  return head + id.substr(4);
}

// ---- The screen's side

void BatchEntryScreen::ZoomFrom(const std::string& name) {
  if (!gb_.HeaderDS || !gb_.HeaderDS->active()) return;
  const bool transfer = BatchValue(QM_FIELD(QMBCTL, BATCHTYPE)).Int() == kTransferBatch;
  if (name == "fecQMBTHD_MISCCODE") {
    // The payee code opens the payee, or in a transfer batch the transfer
    // bank's rates.
    if (host::core::Trimmed(HeaderValue(QM_FIELD(QMBTHD, MISCCODE)).Text()).empty()) return;
    if (transfer) {
      OpenMiscDetails(kRateDetails, kBankRateSet, messages().GetMsg(20419));
      return;
    }
    const auto type = static_cast<std::int16_t>(HeaderValue(QM_FIELD(QMBTHD, ENTRYTYPE)).Int());
    const std::int32_t title = type == 0 ? 20420 : type == 1 ? 20422 : 20421;
    if (!OpenMiscDetails(kPayeeDetails, kPayeeRateSet, messages().GetMsg(title))) return;
    ShowPayeeLabel();
    if (gb_.EntryMode == kSavedEntry && !gb_.BatchViewOnly && !gb_.BatchReadyToPost) {
      Enable(framework::kSaveButton, true);
    }
    return;
  }
  if (name.rfind("fecQMBTHD_BT2GLRATE", 0) == 0) {
    const auto s = screen_resources();
    OpenMiscDetails(kRateDetails, kEntryRateSet,
                    messages().GetMsg(20417, s ? s->GetResString(1214) : "Source"));
  } else if (name.rfind("fecQMBTHD_BK2GLRATE", 0) == 0) {
    OpenMiscDetails(kRateDetails, kBankRateSet, messages().GetMsg(20418));
  }
}

bool BatchEntryScreen::OpenMiscDetails(std::int16_t mode, std::int16_t rate_set,
                                       const std::string& caption) {
  gb_.ExpandMode = mode;
  gb_.RateSet = rate_set;
  gb_.SubformCaption = caption;
  gb_.DialogCancelled = true;
  try {
    ExpandForm form(*this);
    form.Show();
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
  return !gb_.DialogCancelled;
}

// ---- The form

ExpandForm::ExpandForm(BatchEntryScreen& screen)
    : screen_(screen), gb_(screen.state()), header_(gb_.HeaderDS), payee_(gb_.PayeeDS) {
  form_ = &screen_.desktop().NewForm("frmBtchEx");
  Build();
}

ExpandForm::~ExpandForm() {
  for (ui::DataSource* d : {code_banks_, eft_banks_}) {
    try {
      if (d != nullptr && d->active()) d->Set(ui::props::kActive, false);
    } catch (...) {
    }
  }
  gb_.ExpandFormLoaded = false;
  screen_.messages().SuppressMessages = false;
  if (form_ != nullptr) screen_.desktop().DestroyForm(*form_);
}

bool ExpandForm::ReadOnly() const {
  return gb_.BatchViewOnly || gb_.BatchReadyToPost || gb_.BatchRetrieved;
}

bool ExpandForm::OnlyEftTabEditable() const {
  if (gb_.ExpandMode != kPayeeDetails || gb_.EntryMode != kSavedEntry || gb_.PayeeChangeAllowed) {
    return false;
  }
  try {
    return header_ != nullptr && header_->active() &&
           header_->FieldValue(QM_FIELD(QMBTHD, ENTRYTYPE)).Int() == 1 && gb_.BatchDS != nullptr &&
           gb_.BatchDS->active() &&
           gb_.BatchDS->FieldValue(QM_FIELD(QMBCTL, BATCHTYPE)).Int() == kEftBatch;
  } catch (const ui::UiException&) {
    return false;
  }
}

bool ExpandForm::RatesAsOpened() const {
  return HeaderText(rate_block_ + QM_RATE_FIELD(RTTYP)) == opened_rate_type_ &&
         HeaderText(rate_block_ + QM_RATE_FIELD(DATE)) == opened_rate_date_ &&
         HeaderText(rate_block_ + QM_RATE_FIELD(RATE)) == opened_rate_;
}

std::string ExpandForm::StringOf(std::int32_t number) const {
  const auto s = screen_.screen_resources();
  return s ? s->GetResString(number) : std::string();
}

std::string ExpandForm::TextOf(ui::DataSource* source, const std::string& field) {
  return FieldTextOf(source, field);
}

void ExpandForm::Enable(const std::string& name, bool enabled) { EnableControl(*form_, name, enabled); }

void ExpandForm::SetShown(const std::string& name, bool shown) { ShowControl(*form_, name, shown); }
void ExpandForm::Show() {
  loading_ = true;
  gb_.ExpandFormLoaded = true;
  if (gb_.ExpandMode == kRateDetails) {
    SetShown("SSTab", false);
    Enable("SSTab", false);
    SetShown("cmdClose", false);
    SetShown("fecQMBTMS_MISCCODE", false);
    SetupRateDetails();
    if (ReadOnly()) {
      // Looked at only: no Close on the panel (the form's close box
      // closes it) and nothing to type.
      SetShown("cmdRatesClose", false);
      Enable("pnlMCRates", false);
    }
  } else {
    Enable("pnlMCRates", false);
    SetupPayeeDetails();
    if (ReadOnly()) {
      for (const char* f : kFrames) Enable(f, false);
      Enable(kEftAccountFrame, false);
    } else if (OnlyEftTabEditable()) {
      for (const Tab t : {kAddressTab, kBanksTab, kRatesTab}) Enable(kFrames[t], false);
      Enable(kFrames[kEftTab], true);
      Enable("fecQMYPMISC_MISCCODE", false);
    }
  }
  form_->Item("SSTab").Set(ui::props::kTab, 0);
  TabChanged();
  // Controls bound after their record was read show it now.
  for (ui::Control* c : form_->Controls()) {
    if (auto* fe = dynamic_cast<ui::FieldEditControl*>(c); fe != nullptr && fe->data_source()) {
      fe->RecordShown();
    }
  }
  loading_ = false;
  form_->Show(true, &screen_.control());
}
// ---- Closing

void ExpandForm::Close() {
  if (!changed_) gb_.DialogCancelled = true;
  form_->Unload();
}

void ExpandForm::Unloading() {
  if (!changed_) return;
  if (gb_.ExpandMode == kRateDetails) {
    // Rates typed and put back as they were are no change.
    if (RatesAsOpened()) return;
    // The header keeps the new rates unless the view refused something.
    if (screen_.messages().ErrorCount() == 0) gb_.DialogCancelled = false;
    return;
  }
  // Nothing is written for a batch that may only be looked at.
  if (ReadOnly()) return;
  try {
    if (payee_->Exists()) {
      payee_->Update();
      payee_->Post();
      if (tab_shown_eft_ && screen_.messages().ShowErrors() > 0) gb_.PayeeChangeAllowed = false;
      payee_->Read();
    }
  } catch (const ui::UiException&) {
    if (screen_.messages().ShowErrors() > 0 && tab_shown_eft_) gb_.PayeeChangeAllowed = false;
  }
  gb_.DialogCancelled = false;
}

}  // namespace screens::batch_entry
