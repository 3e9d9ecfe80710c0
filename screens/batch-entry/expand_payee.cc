// The expand form in mode 1, the payee's details: the payee's records and
// its code's bank accounts, its rate block on the Rates tab, the tabs
// shown, the account name typed and the payee saved.
#include "expand_form.h"

#include "QMMSCBK/layout.h"
#include "QMYPMISC/layout.h"
#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "form_steps.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"

namespace screens::batch_entry {

namespace QMMSCBK = qm::setup::QMMSCBK;

namespace ui = host::ui;
namespace YP = qm::setup::QMYPMISC;

namespace {

constexpr std::int32_t kCodeCaptions[3] = {21208, 21210, 21209};  // by entry type

}  // namespace

void ExpandForm::SetupPayeeDetails() {
  form_->Set(ui::props::kCaption, gb_.SubformCaption);
  code_banks_ = &form_->Make<ui::DataSource>("dsQMMSCBK", ui::kNoIndex, nullptr);
  eft_banks_ = &form_->Make<ui::DataSource>("dsQMYPMISC", ui::kNoIndex, nullptr);
  code_banks_->Set(ui::props::kViewID, QMMSCBK::kRotoId);
  eft_banks_->Set(ui::props::kViewID, YP::kRotoId);
  auto activate = [this](ui::DataSource& d) {
    try {
      d.Set(ui::props::kProgramName, "QM1200");
      d.SetSession(&screen_.UISession()->session(), screen_.company_link()->handle());
      d.Set(ui::props::kActive, true);
    } catch (const ui::UiException&) {
      screen_.messages().ShowErrors();
    }
  };
  activate(*code_banks_);
  const auto type =
      static_cast<std::int16_t>(header_->FieldValue(QM_FIELD(QMBTHD, ENTRYTYPE)).Int());
  ui::Control& code = form_->Item("fecQMBTMS_MISCCODE");
  code.Set(ui::props::kCaption,
           screen_.messages().GetMsg(kCodeCaptions[type >= 0 && type <= 2 ? type : 0]));
  // Keep Totals belongs to miscellaneous codes only.
  SetShown("fecQMBTMS_SWKEEPTOT", type == 0);
  SetupPayeeRates();
  FetchPayee();
  const bool eft = EftEntry();
  tab_shown_eft_ = eft;
  if (eft) {
    activate(*eft_banks_);
    eft_banks_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) { EftAccountChanged(e); });
    SetupEftTab();
  }
}

bool ExpandForm::EftEntry() {
  const bool eft_batch = gb_.BatchDS != nullptr && gb_.BatchDS->active() &&
                         gb_.BatchDS->FieldValue(QM_FIELD(QMBCTL, BATCHTYPE)).Int() == kEftBatch;
  return eft_batch && screen_.main().applications().yp && header_ != nullptr && header_->active() &&
         header_->FieldValue(QM_FIELD(QMBTHD, SWEFT)).Int() != 0;
}

void ExpandForm::SetupPayeeRates() {
  const bool multicurrency = screen_.main().company().multicurrency;
  const std::string payee = HeaderText(QM_FIELD(QMBTHD, MS2GLCURSR));
  const std::string home = HeaderText(QM_FIELD(QMBTHD, MS2GLCURHM));
  tab_shown_rates_ = multicurrency && !payee.empty() && payee != home;
  if (!tab_shown_rates_) return;
  ShowRateDescriptions(kPayeeRateBlock, kTabSuffix);
  // The payee's own rate is typed only for a currency of its own: neither
  // the bank's, the entry's nor the functional one.
  const bool own = payee != HeaderText(QM_FIELD(QMBTHD, BK2GLCURSR)) &&
                   payee != HeaderText(QM_FIELD(QMBTHD, BT2GLCURSR)) && payee != home;
  for (const char* f : {QM_RATE_FIELD(RTTYP), QM_RATE_FIELD(DATE), QM_RATE_FIELD(RATE)}) {
    Enable(std::string("fecQMBTHD_") + kPayeeRateBlock + f + kTabSuffix, own && !ReadOnly());
  }
  SetShown(std::string("fecQMBTHD_MS2GLSPRD") + kTabSuffix,
           own && header_->FieldValue(QM_FIELD(QMBTHD, MS2GLSPRD)).Number() != 0);
  for (const std::string& c : {std::string("fecQMBTHD_MISCAMOUNT") + kTabSuffix,
                               std::string("lblAMOUNT") + kTabSuffix}) {
    SetShown(c, own);
  }
}

void ExpandForm::FetchPayee() {
  if (payee_ == nullptr || !payee_->active()) return;
  try {
    payee_->Browse(
        ui::FilterEquals(QM_FIELD(QMBTMS, BATCHID), HeaderText(QM_FIELD(QMBTMS, BATCHID))) +
            " AND " +
            ui::FilterEquals(QM_FIELD(QMBTMS, ENTRYNO), HeaderText(QM_FIELD(QMBTMS, ENTRYNO))),
        true);
    if (!payee_->Fetch()) payee_->Init();
  } catch (const ui::UiException&) {
    screen_.messages().ShowErrors();
  }
}

void ExpandForm::TabChanged() {
  ui::Control& tabs = form_->Item("SSTab");
  // A tab not offered has no caption and cannot be chosen.
  if (!tab_shown_rates_) tabs.items()[kRatesTab].clear();
  if (!tab_shown_eft_) tabs.items()[kEftTab].clear();
  int tab = tabs.Get(ui::props::kTab).Int();
  const bool shown[4] = {true, true, tab_shown_rates_, tab_shown_eft_};
  if (tab < 0 || tab > 3 || !shown[tab]) tab = 0;
  tabs.Set(ui::props::kTab, tab);
  // A vendor entry of an EFT batch whose payee failed its check keeps only
  // the EFT tab usable.
  for (int t = 0; t < 4; ++t) {
    const bool on = t == tab && gb_.ExpandMode == kPayeeDetails;
    SetShown(kFrames[t], on);
    // A payee that failed its check keeps the frames as the load left
    // them, whichever tab is chosen.
    if (!ReadOnly() && !OnlyEftTabEditable()) {
      Enable(kFrames[t], on && (t != kEftTab || eft_frame_enabled_));
    }
  }
  SetShown(kEftAccountFrame, tab == kEftTab && gb_.ExpandMode == kPayeeDetails);
}

void ExpandForm::AccountNameLeft() {
  if (code_banks_ == nullptr || !code_banks_->active()) return;
  try {
    code_banks_->Browse(
        ui::FilterEquals(QM_FIELD(QMMSCBK, MISCCODE), PayeeText(QM_FIELD(QMBTMS, MISCCODE))) +
            " AND " +
            ui::FilterEquals(QM_FIELD(QMMSCBK, BANKNAME), PayeeText(QM_FIELD(QMBTMS, ACCTNAME))),
        true);
    if (code_banks_->Fetch())
      payee_->Put(QM_FIELD(QMBTMS, ACCTNO), code_banks_->FieldValue(QM_FIELD(QMMSCBK, ACCTBANK)),
                  true);
  } catch (const ui::UiException&) {
    screen_.messages().ShowErrors();
  }
}

void ExpandForm::SavePayee() {
  try {
    payee_->Update();
    payee_->Post();
    payee_->Read();
  } catch (const ui::UiException&) {
    screen_.messages().ShowErrors();
  }
}
}  // namespace screens::batch_entry
