// The details form's fields for the line shown: its descriptions, period,
// variance, status and batch, and which of its defaults the line's kind,
// state and the editor's option leave editable.
#include "line_details_form.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "QMRIMP/layout.h"
#include "editor_filters.h"
#include "screens/framework/field_names.h"
#include "hand_matching.h"
#include "history_filters.h"
#include "host/db/filter.h"
#include "host/ui/desktop.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"
#include "host/ui/names.h"
#include "line_forms.h"
#include "matching_rules.h"
#include "modules/ap_layout.h"
#include "modules/ar_layout.h"
#include "modules/gl_layout.h"
#include "modules/tx_layout.h"
#include "statement_matching_screen.h"
#include "line_details_parts.h"

namespace screens::matching {

namespace QMRIMP = qm::matching::QMRIMP;

namespace ui = host::ui;
using ui::Value;
using namespace line_details_parts;

namespace {

constexpr char kApRefused[] = "AP line must have a payment amount.";

}  // namespace

// Fills the form from the line's current record. The order matters: the texts come first, then
// visibility, then the enabling rules, and Save is set last because the steps before it can change
// the line.
void LineDetailsForm::SetupDetail() {
  // The old value is restored at the end rather than cleared, so a fill that starts inside a
  // guarded move does not lift the guard early.
  const bool was = loading_;
  loading_ = true;
  ui::Form& f = *form_;
  loading_ = true;
  try {
    // With loading_ set, SearchChanged ignores this put; otherwise showing a line would start a
    // search for its own reference.
    context_.search->Put(QM_FIELD(QMRIMP, REFERENCE),
                         context_.line->FieldValue(QM_FIELD(QMRIMP, REFERENCE)), false);
  } catch (const ui::UiException&) {
    screen_.messages().ClearErrors();
  }
  ShowDescriptions();
  try {
    ShowLinePeriod(f.Item("fecQMRIMP_YEARPERIOD"), *context_.line);
  } catch (const ui::UiException&) {
    screen_.messages().ClearErrors();
  }
  // The amounts are compared as whole units, so the variance has no rounding error. A QM amount of
  // 0 shows no variance: 500 against 0 gives 0, 500 against 480 gives 20.
  const std::int64_t amount = AmountUnits(Text(QM_FIELD(QMRIMP, AMOUNT))),
                     qm = AmountUnits(Text(QM_FIELD(QMRIMP, QMAMOUNT)));
  f.Item("lblVariance").Set(ui::props::kCaption,
                            UnitsText(qm == 0 ? 0 : amount - qm, context_.decimals));
  static const char* const kStatus[] = {"Unreconciled", "Reconciled", "Reconciled in Error",
                                        "Voided", "Unposted"};
  const std::int32_t status = Int(QM_FIELD(QMRIMP, STATUS));
  // The range check keeps the array index valid; a status outside 0 to 4 leaves the caption as it
  // was.
  if (status >= 0 && status <= 4) f.Item("lblStatus").Set(ui::props::kCaption, std::string(kStatus[status]));
  // The number 000000 stands for no batch; options 10 and 11 show the batch boxes even then.
  const bool batch =
      Text(QM_FIELD(QMRIMP, BATCHID)) != "000000" || context_.option == 10 || context_.option == 11;
  for (const char* name : {"lblBatch", "txtBatchEntry"}) Visible(name, batch);
  f.Item("txtBatchEntry")
      .Set(ui::props::kCaption,
           Text(QM_FIELD(QMRIMP, BATCHID)) + " - " + Text(QM_FIELD(QMRIMP, ENTRYNO)));
  if (context_.foreign_currency)
    Visible(Control(QM_FIELD(QMRIMP, BT2GLRATE)).c_str(), *context_.foreign_currency);
  const bool ledgers = context_.receivables || context_.payables;
  Visible(Control(QM_FIELD(QMRIMP, IENTRYTYPE)).c_str(), ledgers);
  Visible(Control(QM_FIELD(QMRIMP, AUTOALLOC)).c_str(), ledgers);
  SetupTaxFields();
  const bool posted = Int(QM_FIELD(QMRIMP, SWPOSTTOQM)) > 0;
  const std::int32_t imp = Int(QM_FIELD(QMRIMP, IMPSTATUS));
  // A posted line, a read-only context or a batch mark above 1 locks the defaults and the mark
  // together, and the finer rules below are skipped.
  if ((posted && imp == kImpGroupMember) || context_.read_only || posted ||
      Int(QM_FIELD(QMRIMP, SWFORBATCH)) > 1) {
    Enable("frameDefaults", false);
    Enable(Control(QM_FIELD(QMRIMP, SWFORBATCH)).c_str(), false);
  } else {
    Enable(Control(QM_FIELD(QMRIMP, SWFORBATCH)).c_str(),
           imp == kImpUnmatched || imp == kImpGroupMember);
    Enable("frameDefaults", true);
    // Runs before the rules for QMREF and ACCTID because it can put the entry type back to 0, and
    // both read that type.
    SetupAutoAllocFields();
    SetupAutoNumberFields();
    SetupQMRefFields();
    // The account can be typed only on an entry of type 0 without a distribution code.
    Enable(Control(QM_FIELD(QMRIMP, ACCTID)).c_str(),
           Int(QM_FIELD(QMRIMP, IENTRYTYPE)) == 0 && Text(QM_FIELD(QMRIMP, DISTCODE)).empty());
    Enable(Control(QM_FIELD(QMRIMP, IENTRYTYPE)).c_str(), imp != kImpGroupMember);
  }
  // A default the form itself put back is saved with the line.
  Enable("APP_Save_Button", put_back_);
  // Cleared once used, so another fill does not enable Save again for the same put-back.
  put_back_ = false;
  loading_ = was;
}

void LineDetailsForm::SetupTaxFields() {
  const bool misc = Int(QM_FIELD(QMRIMP, IENTRYTYPE)) == 0;
  for (const char* field : {QM_FIELD(QMRIMP, CLASSTYPE), QM_FIELD(QMRIMP, TAXGROUP),
                            QM_FIELD(QMRIMP, TAXCLASS1), QM_FIELD(QMRIMP, SWTAXINCL1)}) {
    Visible(Control(field).c_str(), context_.tax_tracking);
    Enable(Control(field).c_str(), misc);
  }
  Visible(kTaxGroupDescription, context_.tax_tracking);
}

void LineDetailsForm::SetupAutoAllocFields() {
  const std::int32_t type = Int(QM_FIELD(QMRIMP, IENTRYTYPE));
  // Type 1 is refused only for an amount above zero: 25.00 goes back to type 0, while 0 and -25.00
  // keep type 1.
  if (type == 1 && AmountUnits(Text(QM_FIELD(QMRIMP, AMOUNT))) > 0) {
    screen_.messages().ShowErrorMsg(kApRefused);
    put_back_ = true;
    const bool was = loading_;
    // Keeps LineChanged from answering this put, which would call this method again.
    loading_ = true;
    try {
      context_.line->Put(QM_FIELD(QMRIMP, IENTRYTYPE), Value(0), true);
    } catch (const ui::UiException&) {
      screen_.messages().ClearErrors();
    }
    loading_ = was;
  }
  // Read again, since the type may just have been put back to 0.
  const bool misc = Int(QM_FIELD(QMRIMP, IENTRYTYPE)) == 0;
  Enable(Control(QM_FIELD(QMRIMP, AUTOALLOC)).c_str(), !misc);
  Enable(Control(QM_FIELD(QMRIMP, MISCCODE)).c_str(), true);
  Enable(Control(QM_FIELD(QMRIMP, DISTCODE)).c_str(), misc);
}

void LineDetailsForm::SetupAutoNumberFields() {
  // Option 2 rules out automatic numbering. Under other options the next number and the prefix
  // also need AUTONUMBER above 0.
  const bool numbering = context_.option != 2;
  Enable(Control(QM_FIELD(QMRIMP, AUTONUMBER)).c_str(), numbering);
  const bool next = numbering && Int(QM_FIELD(QMRIMP, AUTONUMBER)) > 0;
  Enable(Control(QM_FIELD(QMRIMP, NEXTNUMBER)).c_str(), next);
  Enable(Control(QM_FIELD(QMRIMP, PREFIX)).c_str(), next);
}

void LineDetailsForm::SetupQMRefFields() {
  const std::int32_t imp = Int(QM_FIELD(QMRIMP, IMPSTATUS));
  bool enabled = imp != kImpGroupMember && Int(QM_FIELD(QMRIMP, IENTRYTYPE)) != 1;
  // Under option 6 a line that is no longer unmatched keeps the reference it has; an unmatched
  // line, or one with an empty reference, stays editable.
  if (context_.option == 6 && imp != kImpUnmatched && !Text(QM_FIELD(QMRIMP, QMREF)).empty())
    enabled = false;
  Enable(Control(QM_FIELD(QMRIMP, QMREF)).c_str(), enabled);
}

}  // namespace screens::matching
