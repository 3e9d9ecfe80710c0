// The EFT tab of the expand form: the bank details an EFT payment goes to,
// on the entry's payee record. Unapproved details are typed here and
// approved only by a holder of "YPAPPROVE" (the payee view checks the right
// again when the approval is put); approved ones come from the payee's
// stored EFT bank accounts (QM0102) and stay as approved.
#include <string>

#include "QMYPMISC/layout.h"
#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "expand_form.h"
#include "host/ui/desktop.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "screens/framework/filter_texts.h"

namespace screens::batch_entry {

namespace QMYPMISC = qm::setup::QMYPMISC;

namespace ui = host::ui;
namespace YP = qm::setup::QMYPMISC;
using ui::Value;

namespace {

constexpr char kApproveRight[] = "YPAPPROVE";
// What a chosen stored account gives the payee: (payee field, account field).
constexpr std::pair<const char*, const char*> kFromAccount[] = {
    {QM_FIELD(QMBTMS, EFTDESC), QM_FIELD(QMYPMISC, OWNSTMTDSC)},
    {QM_FIELD(QMBTMS, BANKNAME), QM_FIELD(QMYPMISC, BANKNAME)},
    {QM_FIELD(QMBTMS, ACCOUNT), QM_FIELD(QMYPMISC, ACCOUNT)},
    {QM_FIELD(QMBTMS, BRANCH), QM_FIELD(QMYPMISC, BRANCH)},
    {QM_FIELD(QMBTMS, ACCTYPE), QM_FIELD(QMYPMISC, ACCTYPE)},
    {QM_FIELD(QMBTMS, BANKID), QM_FIELD(QMYPMISC, BANKID)},
    {QM_FIELD(QMBTMS, SWIFTCTY), QM_FIELD(QMYPMISC, SWIFTCTY)},
    {QM_FIELD(QMBTMS, PAYDETL), QM_FIELD(QMYPMISC, PAYDETL)}};
// EITYPE of a payee whose bank takes a payment type.
constexpr std::int32_t kPaymentTypeBank = 1;

}  // namespace

void ExpandForm::SetupEftTab() {
  approve_right_ = screen_.HasSecurity(kApproveRight);
  Enable("fecQMBTMS_SWAPPROVED", false);
  for (const char* f : kEftDetailFields) Enable(std::string("fecQMBTMS_") + f, false);
  Enable("fecQMYPMISC_MISCCODE", false);
  eft_frame_enabled_ = false;
  static_cast<ui::FieldEditControl&>(form_->Item("fecQMYPMISC_MISCCODE"))
      .Bind(eft_banks_, QM_FIELD(QMYPMISC, MISCCODE));
  static_cast<ui::FieldEditControl&>(form_->Item("fecQMYPMISC_ACCOUNT"))
      .Bind(eft_banks_, QM_FIELD(QMYPMISC, ACCOUNT));
  const bool approved = payee_->FieldValue(QM_FIELD(QMBTMS, SWAPPROVED)).Int() != 0;
  if (!approved) {
    eft_frame_enabled_ = true;
    for (const char* f : kEftDetailFields) Enable(std::string("fecQMBTMS_") + f, true);
    Enable("fecQMBTMS_SWAPPROVED", approve_right_);
    ShowPaymentType();
    return;
  }
  try {
    const std::string base =
        ui::FilterEquals(QM_FIELD(QMYPMISC, MISCCODE), HeaderText(QM_FIELD(QMBTHD, MISCCODE))) +
        " AND " +
        ui::FilterEquals(QM_FIELD(QMYPMISC, BANKCODE), HeaderText(QM_FIELD(QMBTHD, BANKCODE)));
    const std::int32_t count = eft_banks_->FilterCount(base, 0);
    if (count == 0) {
      ShowPaymentType();
      return;
    }
    if (count > 1) Enable("fecQMYPMISC_MISCCODE", true);
    const std::string account = PayeeText(QM_FIELD(QMBTMS, ACCOUNT));
    std::string filter = base;
    const std::string by_default = " AND " + framework::Condition(QM_FIELD(QMYPMISC, SWDEFAULT), "!=", 0);
    if (!account.empty()) {
      // The account already on the payee stays.
      filter += " AND " + ui::FilterEquals(QM_FIELD(QMYPMISC, ACCOUNT), account);
    } else if (count > 1 && eft_banks_->FilterCount(base + by_default, 0) > 0) {
      filter += by_default;
    }
    eft_banks_->Browse(filter, true);
    eft_banks_->Fetch();
  } catch (const ui::UiException&) {
    screen_.messages().ClearErrors();
  }
  ShowPaymentType();
}

void ExpandForm::ShowPaymentType() {
  const bool typed = payee_->FieldValue(QM_FIELD(QMBTMS, EITYPE)).Int() == kPaymentTypeBank;
  SetShown("lPaymentType", typed);
  SetShown("lblPaymentType", typed);
  ui::Control& types = form_->Item("lPaymentType");
  types.Set(ui::props::kEnabled, typed && approve_right_ && !ReadOnly());
  if (typed && approve_right_) {
    types.Set(ui::props::kText, PayeeText(QM_FIELD(QMBTMS, BANKID)).substr(0, 4));
  }
}

void ExpandForm::PaymentTypeChosen() {
  if (loading_ || ReadOnly()) return;
  const std::string code = form_->Item("lPaymentType").Get(ui::props::kText).Text();
  try {
    const std::string bank_id = payee_->FieldValue(QM_FIELD(QMBTMS, BANKID)).Text();
    if (payee_->Put(QM_FIELD(QMBTMS, BANKID), Value(WithPaymentType(bank_id, code)), true)) {
      changed_ = true;
      SavePayee();
    }
  } catch (const ui::UiException&) {
    screen_.messages().ShowErrors();
  }
}

void ExpandForm::ApprovalChanged() {
  // Approved details are locked at once, the switch with them.
  if (payee_->FieldValue(QM_FIELD(QMBTMS, SWAPPROVED)).Int() == 0) return;
  Enable("fecQMBTMS_SWAPPROVED", false);
  for (const char* f : kEftDetailFields) Enable(std::string("fecQMBTMS_") + f, false);
}

void ExpandForm::ChooseEftAccount(ui::Event& e) {
  if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder) return;
  // The control's own finder is not used: the chooser lists the payee's
  // stored accounts at the entry's bank and loads the one picked.
  if (e.args.size() > 1) e.args[1] = 1;
  if (ReadOnly() || eft_banks_ == nullptr || !eft_banks_->active()) return;
  auto& chooser = static_cast<ui::FieldEditControl&>(form_->Item("fecQMYPMISC_MISCCODE"));
  ui::Finder& f = chooser.finder();
  const std::string code = HeaderText(QM_FIELD(QMBTHD, MISCCODE)),
                    bank = HeaderText(QM_FIELD(QMBTHD, BANKCODE));
  f.ViewID = YP::kRotoId;
  f.Filter = "(" + ui::FilterEquals(QM_FIELD(QMYPMISC, MISCCODE), code) + ") AND (" +
             ui::FilterEquals(QM_FIELD(QMYPMISC, BANKCODE), bank) + ") AND " +
             framework::Condition(QM_FIELD(QMYPMISC, UNIQUIFIER), ">", 0);
  f.DisplayFieldIDs = {YP::BANKNAME, YP::ACCOUNT, YP::BRANCH};
  f.ReturnFieldIDs = {YP::MISCCODE, YP::BANKCODE, YP::UNIQUIFIER, YP::EFTDESC, YP::BANKNAME,
                      YP::ACCOUNT};
  f.InitKeyType = 1;
  f.InitKeyValue = {Value(code), Value(bank),
                    eft_banks_->FieldValue(QM_FIELD(QMYPMISC, UNIQUIFIER))};
  if (eft_banks_->client() == nullptr ||
      !f.Show(screen_.desktop(), *eft_banks_->client(), YP::kRotoId) || f.returned().size() < 3) {
    return;
  }
  try {
    eft_banks_->Put(QM_FIELD(QMYPMISC, MISCCODE), Value(f.returned()[0]), false);
    eft_banks_->Put(QM_FIELD(QMYPMISC, BANKCODE), Value(f.returned()[1]), false);
    // The new uniquifier loads the account (EftAccountChanged).
    eft_banks_->Put(QM_FIELD(QMYPMISC, UNIQUIFIER), Value(f.returned()[2]), false);
  } catch (const ui::UiException&) {
    screen_.messages().ShowErrors();
  }
  screen_.desktop().DoEvents();
}

void ExpandForm::EftAccountChanged(ui::Event& e) {
  if (loading_ || e.args.size() < 2 || e.args[0].Int() != ui::kReasonField) return;
  if (e.args[1].Text() != QM_FIELD(QMYPMISC, UNIQUIFIER) || ReadOnly()) return;
  try {
    if (!eft_banks_->Read()) return;
    for (const auto& [own, theirs] : kFromAccount) {
      payee_->Put(own, eft_banks_->FieldValue(theirs), false);
    }
    changed_ = true;
    SavePayee();
  } catch (const ui::UiException&) {
    screen_.messages().ShowErrors();
  }
}

}  // namespace screens::batch_entry
