// The Apply Amounts form by allocation mode: the Show and Order lists, the
// rate rows of the totals panel, the controls each mode shows, the posted
// applications of a batch that may only be looked at, and the fields reset
// when the mode changes.
#include <algorithm>
#include <utility>

#include "apply_form.h"
#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "form_steps.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"

namespace screens::batch_entry {

namespace ui = host::ui;
using ui::Value;

namespace {

// Messages of the module library.
constexpr std::int32_t kApShowTexts = 23918, kApArOrders = 23917, kApApOrders = 23919;
constexpr std::int32_t kApDocumentNumber = 23961, kApPrepayNumber = 23962, kApUnappliedCashCaption = 23945;
// The first index is the ledger, the second the row: the miscellaneous side, then the batch side.
// A/P therefore uses 23927 and 23928.
constexpr std::int32_t kApRateLabels[2][2] = {{23929, 23930}, {23927, 23928}};  // A/R, A/P

}  // namespace

// The texts come from one message, split at its commas. Their position is what FillApplyList
// passes on as the choice, so the order of the texts in the message matters.
void ApplyAmountsForm::FillShowList() {
  ui::Control& show = form_->Item("lShow");
  show.items() = SplitAtCommas(screen_.messages().GetMsg(kApShowTexts));
  ChooseItem(show, 0);
}

void ApplyAmountsForm::FillOrderList() {
  FillShowList();
  ui::Control& sort = form_->Item("lSort");
  sort.items() = SplitAtCommas(screen_.messages().GetMsg(Payables() ? kApApOrders : kApArOrders));
  // Fits the list to the number of orders the ledger has, cutting off surplus texts, so that a
  // chosen position always stands for a real order.
  sort.items().resize(static_cast<std::size_t>(OrderCount(Payables())));
  ChooseItem(sort, 0);
}

void ApplyAmountsForm::SetStartingLabel() {
  const std::int32_t order = ChosenItem(form_->Item("lSort"));
  SetCaption("lblStartingDocument",
             screen_.messages().GetMsg(StartingFieldOf(order, Payables()).label));
  // The starting value belongs to the order chosen before, for example a date where a number is
  // now expected, so it is emptied.
  form_->Item("fecAPAR_DOCS").Set(ui::props::kText, std::string());
  SetShown("fecARCUS_IDCUST", gb_.NationalAccount);
  SetShown("lblStartingMisc", gb_.NationalAccount);
}

// Lays out the rate rows by comparing three currencies: the miscellaneous side's, the bank's and
// the home currency. A rate is shown only for a side that differs from home, and none at all when
// both sides share a currency.
void ApplyAmountsForm::SetupApplyRatePanels() {
  const bool ap = Payables();
  SetCaption("lblMCMiscRate", screen_.messages().GetMsg(kApRateLabels[ap ? 1 : 0][0]));
  SetCaption("lblMCRateBatch", screen_.messages().GetMsg(kApRateLabels[ap ? 1 : 0][1]));
  form_->Item("txtWorkField").Set(ui::props::kText, misc_currency_);
  const std::string misc = Text(header_, QM_FIELD(QMBTHD, MS2GLCURSR)),
                    bank = Text(header_, QM_FIELD(QMBTHD, BT2GLCURSR));
  // Only "1" gives "M"; any other value, an empty one included, gives "D".
  const auto op = [&](const char* field) { return Text(header_, field) == "1" ? "M" : "D"; };
  const auto bind = [&](const char* control, const char* field) {
    Attempt([&] { static_cast<ui::FieldEditControl&>(form_->Item(control)).Bind(header_, field); });
  };
  ui::Control& panel = form_->Item("pnlTotals");
  ui::Control& bank_row = form_->Item("pnlBtchAmt");
  ui::Control& misc_row = form_->Item("pnlMiscAmt");
  const auto row_shown = [&](int i, bool shown) { form_->Item("pnlMCInfo", i).Set(ui::props::kVisible, shown); };
  // With one currency there is nothing to convert. The panel ends 90 units below the miscellaneous
  // row: a row at 1000 with height 300, in a panel at 200, gives 1000 + 300 + 90 - 200 = 1190.
  if (misc == bank) {
    for (int i = 0; i < 3; ++i) row_shown(i, false);
    bank_row.Set(ui::props::kVisible, false);
    SetShown("lblMiscCurrency", false);
    SetShown("lblBatchCurrency", false);
    panel.Set(ui::props::kHeight, misc_row.Top() + misc_row.Height() + 90 - panel.Top());
    return;
  }
  // The miscellaneous side is in home currency, so only the bank's rate counts. Its row, number 2,
  // moves up into the place of the hidden row 1.
  if (misc == Text(header_, QM_FIELD(QMBTHD, MS2GLCURHM))) {
    bind("fecQMHD_RATETYPE", QM_FIELD(QMBTHD, BT2GLRTTYP));
    bind("fecQMHD_RATEDATE", QM_FIELD(QMBTHD, BT2GLDATE));
    row_shown(0, true);
    row_shown(1, false);
    SetShown("lblMiscCurrency", false);
    SetCaption("lblOperator_SOURCE", op(QM_FIELD(QMBTHD, BT2GLOP)));
    ui::Control& two = form_->Item("pnlMCInfo", 2);
    ui::Control& one = form_->Item("pnlMCInfo", 1);
    two.Move(one.Left(), one.Top(), two.Width(), two.Height());
    row_shown(2, true);
  } else if (bank == Text(header_, QM_FIELD(QMBTHD, BT2GLCURHM))) {
    // The mirror case: the bank is in home currency, so the type, date and operator come from the
    // miscellaneous side.
    bind("fecQMHD_RATETYPE", QM_FIELD(QMBTHD, MS2GLRTTYP));
    bind("fecQMHD_RATEDATE", QM_FIELD(QMBTHD, MS2GLDATE));
    SetCaption("lblOperator_MISC", op(QM_FIELD(QMBTHD, MS2GLOP)));
    row_shown(0, true);
    row_shown(1, true);
    row_shown(2, false);
  } else {
    // Neither side is in home currency, so both operators are shown. The one pair of type and date
    // fields takes the miscellaneous side's.
    SetShown("txtWorkField", true);
    SetShown("lblMiscCurrency", true);
    SetShown("lblBatchCurrency", true);
    bind("fecQMHD_RATETYPE", QM_FIELD(QMBTHD, MS2GLRTTYP));
    bind("fecQMHD_RATEDATE", QM_FIELD(QMBTHD, MS2GLDATE));
    SetCaption("lblOperator_MISC", op(QM_FIELD(QMBTHD, MS2GLOP)));
    SetCaption("lblOperator_SOURCE", op(QM_FIELD(QMBTHD, BT2GLOP)));
    for (int i = 0; i < 3; ++i) row_shown(i, true);
  }
  bank_row.Set(ui::props::kVisible, true);
  ui::Control& last = form_->Item("pnlMCInfo", 2);
  // The panel must reach below the lower of the two rows, and a hidden row 2 counts as 0. With the
  // bank row ending at 1500, a visible row 2 ending at 1800 and the panel at 200, the height is
  // 1800 + 90 - 200 = 1690.
  const double bottom = std::max(bank_row.Top() + bank_row.Height(),
                                 last.Get(ui::props::kVisible).Bool() ? last.Top() + last.Height() : 0.0);
  panel.Set(ui::props::kHeight, bottom + 90 - panel.Top());
  for (const char* name : {"fecQMHD_RATETYPE", "fecQMHD_RATEDATE"}) {
    Attempt([&] { static_cast<ui::FieldEditControl&>(form_->Item(name)).RecordShown(); });
  }
}

// Shows the controls that belong to mode_, which must be set beforehand. The controls outlive a
// change of mode, so a branch also has to undo what another one hid or disabled. The amount
// columns are brought back first, because only the last branch hides them.
void ApplyAmountsForm::LayoutByAllocationMode() {
  screen_.HideGridAmountColumns(false);
  const bool jobs = screen_.main().applications().pm;
  // Auto needs a bank that allocates automatically and a form that can be changed.
  const bool auto_shown = gb_.BankAutoAllocate && !ReadOnly();
  ui::Control& frame = form_->Item("framePrepay");
  if (mode_ == kApplyDocuments) {
    frame.Set(ui::props::kVisible, false);
    FillShowList();
    for (const char* n : {"avlcQMBTSD", "pnlSelect", "txtLocateInvoice", "lblLocate",
                          "cmdLocateInvoice", "fecQMBTDT_TOTAPPLDSC", "pnlTotals",
                          "APP_Adjustment_Button"}) {
      SetShown(n, true);
    }
    SetShown("APP_Auto_Button", auto_shown);
    SetShown("fecQMBTSD_SWJOB", false);
    SetShown("APP_Job_Button", jobs);
  } else if (mode_ == kPrepayment || mode_ == kUnappliedCash) {
    for (const char* n : {"pnlSelect", "avlcQMBTSD", "avlcQMBTSD_POSTED", "APP_Auto_Button",
                          "pnlTotals", "txtLocateInvoice", "lblLocate", "cmdLocateInvoice",
                          "APP_Adjustment_Button"}) {
      SetShown(n, false);
    }
    frame.Set(ui::props::kVisible, true);
    Attempt([&] { frame.Set(ui::props::kBorderStyle, 1); });
    // The branch for a single document disables these two fields, so they are enabled again here.
    Enable("fecAPAR_DOCTYPE", true);
    Enable("fecAPAR_DOCS_DOCDATE", true);
    // The two modes share the panel and differ in its contents: unapplied cash has no document
    // type, number, date or job.
    const bool prepay = mode_ == kPrepayment;
    for (const char* n : {"fecAPAR_DOCTYPE", "lblDocumentNumber", "fecAPAR_DOCS_PP", "lblDate",
                          "fecAPAR_DOCS_DOCDATE"}) {
      SetShown(n, prepay);
    }
    SetShown("fecQMBTSD_SWJOB", prepay && jobs);
    SetShown("APP_Job_Button", prepay && jobs);
    SetCaption("lblDocumentNumber", screen_.messages().GetMsg(kApDocumentNumber));
    SetCaption("framePrepay",
               screen_.messages().GetMsg(prepay ? kApDocumentNumber : kApUnappliedCashCaption));
    // Runs after the caption was set above, because it replaces it with the one for the document
    // type.
    if (prepay) DocumentTypeChanged();
    SetupPrepayFinder();
  } else {
    // Zero entry is switched off in the shared flag and in the record. Otherwise CanEditCell would
    // keep the amounts of unapplied rows closed.
    gb_.ZeroEntry = false;
    Attempt([&] { detail_->Put(QM_FIELD(QMBTDT, SWZEROENT), Value(0), false); });
    // An empty number does not wipe out the one remembered. FillApplyList writes the remembered
    // number into the field again after each fill.
    if (!gb_.ApplyDocNumber.empty()) remembered_number_ = gb_.ApplyDocNumber;
    Attempt([&] { form_->Item("fecAPAR_DOCS_PP").Set(ui::props::kText, remembered_number_); });
    SetShown("fecQMBTSD_SWJOB", false);
    SetShown("APP_Job_Button", jobs);
    for (const char* n : {"pnlSelect", "avlcQMBTSD", "txtLocateInvoice", "lblLocate",
                          "cmdLocateInvoice", "pnlTotals", "lblDocumentNumber", "fecAPAR_DOCS_PP"}) {
      SetShown(n, true);
    }
    SetShown("APP_Auto_Button", auto_shown);
    SetupPrepayFinder();
    // In this mode the batch amount field shows the entry's own side: the credit for A/P, the
    // debit for A/R.
    Attempt([&] {
      static_cast<ui::FieldEditControl&>(form_->Item("fecQMBTDT_BATCHAMOUNT"))
          .Bind(detail_, Payables() ? QM_FIELD(QMBTDT, CREDITAMT) : QM_FIELD(QMBTDT, DEBITAMT));
    });
    SetShown("APP_Adjustment_Button", Payables());
    SetCaption("lblDocumentNumber", screen_.messages().GetMsg(kApPrepayNumber));
    for (const char* n : {"fecAPAR_DOCTYPE", "lblDate", "fecAPAR_DOCS_DOCDATE"}) SetShown(n, false);
    Enable("fecAPAR_DOCTYPE", false);
    Enable("fecQMBTDT_MISCAMOUNT_PP", false);
    Enable("fecAPAR_DOCS_DOCDATE", false);
    SetShown("fecQMBTDT_MISCAMOUNT_PP", false);
    frame.Set(ui::props::kVisible, true);
    Attempt([&] { frame.Set(ui::props::kBorderStyle, 0); });
    screen_.HideGridAmountColumns(true);
  }
  Resize();
}

// Turns the form into a view of what was posted: hides the controls for choosing and applying,
// opens a data source on the posted records of this entry, and shows them as a list or, for a
// prepayment, in the fields of the panel.
void ApplyAmountsForm::LoadPostedAllocations() {
  for (const char* n : {"pnlSelect", "fecQMBTSD_ALLOCMODE", "framePrepay"}) Enable(n, false);
  for (const char* n : {"fecQMBTHD_BALDUE", "APP_Auto_Button", "txtLocateInvoice", "lblLocate",
                        "cmdLocateInvoice", "avlcQMBTSD"}) {
    SetShown(n, false);
  }
  Enable("cmdGo", false);
  Enable("APP_Save_Button", false);
  // The form makes and holds this source; posted_ only points to it. LocateDocument searches
  // through it later.
  posted_ = &form_->Make<ui::DataSource>("dsQMBTSD_POSTED", ui::kNoIndex, nullptr);
  // The view, program and session are given before the source is made active, as it opens with
  // them.
  posted_->Set(ui::props::kViewID, std::string(QMBTSD::kRotoId));
  posted_->Set(ui::props::kProgramName, std::string(kBatchEntryProgram));
  posted_->SetSession(&screen_.UISession()->session(), screen_.company_link()->handle());
  posted_->Set(ui::props::kActive, true);
  const std::string filter =
      ui::FilterEquals(QM_FIELD(QMBTSD, BATCHID), Text(header_, QM_FIELD(QMBTHD, BATCHID))) +
      " AND " +
      ui::FilterEquals(QM_FIELD(QMBTSD, ENTRYNO), Text(header_, QM_FIELD(QMBTHD, ENTRYNO)));
  // Tracing has its own Attempt, apart from the load itself.
  Attempt([&] {
    screen_.UISession()->session().Trace(std::string("Batch Allocate, Form_Load: Fetching Posted Allocations - ") + filter);
  });
  posted_->Set(ui::props::kOrder, 0);
  posted_->Browse(filter, true);
  if (mode_ == kPrepayment || mode_ == kUnappliedCash) {
    SetShown("pnlSelect", false);
    // A prepayment has no list, so its fields are bound to the first posted record. If there is
    // none, they keep their former binding.
    if (mode_ == kPrepayment && posted_->GoTop()) {
      // The prepayment as posted.
      for (const auto& [control, field] :
           std::initializer_list<std::pair<const char*, const char*>>{
               {"fecAPAR_DOCS_PP", QM_FIELD(QMBTSD, DOCNUMBER)},
               {"fecAPAR_DOCS_DOCDATE", QM_FIELD(QMBTSD, DATEDOC)},
               {"fecAPAR_DOCTYPE", QM_FIELD(QMBTSD, DOCTYPE)},
               {"fecQMBTSD_SWJOB", QM_FIELD(QMBTSD, SWJOB)}}) {
        Attempt([&] { static_cast<ui::FieldEditControl&>(form_->Item(control)).Bind(posted_, field); });
      }
    }
  } else {
    // The columns are set before the list is shown and refreshed, so the rows are read into the
    // right ones.
    SetPostedColumns();
    SetShown("avlcQMBTSD_POSTED", true);
    PostedList().Refresh();
    if (mode_ == kApplyDocument) {
      Attempt([&] {
        static_cast<ui::FieldEditControl&>(form_->Item("fecAPAR_DOCS_PP"))
            .Bind(posted_, QM_FIELD(QMBTSD, DOCNUMBER));
      });
    }
  }
  // Nothing here changes what was posted.
  for (ui::Control* c : form_->Controls()) {
    // The cast picks the field edits out of all the form's controls. The posted list is not one of
    // them and stays usable for scrolling.
    if (dynamic_cast<ui::FieldEditControl*>(c) != nullptr) c->Set(ui::props::kEnabled, false);
  }
  // Both buttons start out disabled, and the two calls below have the last word on them.
  Enable("APP_Adjustment_Button", false);
  Enable("APP_Job_Button", false);
  RefreshJobsButton();
  EnableAdjustments();
}

// Starts the entry afresh under a new mode. ModeTyped calls it after the layout, with mode_
// already changed.
void ApplyAmountsForm::ResetModeFields() {
  Attempt([&] { documents_->Put(QM_FIELD(QMALLOC, DOCNUMBER), Value(std::string()), false); });
  Attempt([&] {
    // Nothing is applied yet, so the whole amount becomes unapplied: 250.00 gives 0 applied and
    // 250.00 unapplied. A prepayment keeps its applied amount. The puts share one Attempt, so if
    // the first throws, the second is not made.
    if (mode_ != kPrepayment) detail_->Put(QM_FIELD(QMBTDT, TOTAPPLAMT), Value(0), false);
    detail_->Put(QM_FIELD(QMBTDT, TOTUNAPPL), detail_->FieldValue(QM_FIELD(QMBTDT, MISCAMOUNT)),
                 false);
  });
  SetupApplyRatePanels();
  // Comes last, so that the total fields show the amounts just put.
  RefreshTotals();
}

}  // namespace screens::batch_entry
