// The Apply Amounts form: its start-up, the states of its buttons, Save,
// Close and what the form keeps when it unloads. Its controls and their
// layout are in apply_layout.cc, its two lists' columns in apply_columns.cc,
// the layout by mode and the read-only form in apply_modes.cc, the list's
// work (filling, applying, Auto, locating, the finders) in apply_list.cc.
#include <string>

#include "apply_form.h"
#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "form_steps.h"
#include "host/core/text.h"
#include "host/services/session.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "job_form.h"

namespace screens::batch_entry {

namespace ui = host::ui;
using ui::Value;

namespace {

constexpr std::int32_t kApHelpContext = 2273;

// Strings of the screen library.
constexpr std::int32_t kApAutoCaption = 1280, kApJobsCaption = 1281, kApAdjustCaption = 1282,
                       kApCloseCaption = 1284, kApDateCaption = 1534;
// Messages of the module library.
constexpr std::int32_t kApRefundSuffix = 23979;

}  // namespace

// The four data source pointers are copied from the screen's state once, here. AllocateDetail
// therefore sets OpenDocDS to the receivables or payables source before it constructs the form; a
// later change there would not reach documents_.
ApplyAmountsForm::ApplyAmountsForm(BatchEntryScreen& screen)
    : screen_(screen),
      gb_(screen.state()),
      header_(gb_.HeaderDS),
      detail_(gb_.DetailDS),
      documents_(gb_.OpenDocDS),
      sub_(gb_.SubDetailDS) {
  form_ = &screen_.desktop().NewForm("frmBtchARAP");
  Build();
}

// The posted source is switched off before the form that shows it is destroyed. The screen's
// pointer to this object is cleared too, so nothing can reach it through apply_form_ afterwards.
ApplyAmountsForm::~ApplyAmountsForm() {
  Attempt([&] {
    if (posted_ != nullptr && posted_->active()) posted_->Set(ui::props::kActive, false);
  });
  screen_.ApplyFormLoaded = false;
  screen_.apply_form_ = nullptr;
  if (form_ != nullptr) screen_.desktop().DestroyForm(*form_);
}

// This decides which list is in use: the posted one when true, the open documents when false.
bool ApplyAmountsForm::ReadOnly() const { return gb_.BatchViewOnly || gb_.BatchRetrieved; }
// Wider than ReadOnly: a batch ready to post or an entry with a printed cheque still shows the
// open documents list, but nothing in it may be changed. Code that picks a list asks ReadOnly,
// code that guards a change asks NoChanges.
bool ApplyAmountsForm::NoChanges() const {
  return ReadOnly() || gb_.BatchReadyToPost || gb_.EntryChequePrinted;
}
bool ApplyAmountsForm::Payables() const { return gb_.EntryType == 1; }

std::string ApplyAmountsForm::StringOf(std::int32_t number) const {
  const auto s = screen_.screen_resources();
  // Without the screen's string library the caption becomes empty.
  return s ? s->GetResString(number) : std::string();
}

std::string ApplyAmountsForm::Text(ui::DataSource* d, const char* field) const {
  return FieldTextOf(d, field);
}

void ApplyAmountsForm::Enable(const std::string& name, bool enabled) {
  EnableControl(*form_, name, enabled);
}
void ApplyAmountsForm::SetShown(const std::string& name, bool shown) {
  ShowControl(*form_, name, shown);
}
bool ApplyAmountsForm::IsShown(const std::string& name) const {
  const ui::Control* c = form_->Find(name);
  // A control that does not exist counts as not shown.
  return c != nullptr && c->Get(ui::props::kVisible).Bool();
}
void ApplyAmountsForm::SetCaption(const std::string& name, const std::string& caption) {
  if (ui::Control* c = form_->Find(name); c != nullptr) c->Set(ui::props::kCaption, caption);
}
ui::ViewGrid& ApplyAmountsForm::List() {
  // The cast is not checked at run time, so the control of this name must have been created as a
  // ViewGrid.
  return static_cast<ui::ViewGrid&>(form_->Item("avlcQMBTSD"));
}
ui::ViewGrid& ApplyAmountsForm::PostedList() {
  return static_cast<ui::ViewGrid&>(form_->Item("avlcQMBTSD_POSTED"));
}

// ---- Start-up

void ApplyAmountsForm::Show() {
  // loading_ is true only while Startup runs, and is cleared again even when Startup throws,
  // because both handlers end here in the normal flow.
  loading_ = true;
  try {
    Startup();
  } catch (const std::exception& e) {
    screen_.messages().ShowInfoMsg(e.what());
  } catch (...) {
    screen_.messages().ShowErrors();
  }
  loading_ = false;
  Resize();
  screen_.desktop().mouse_pointer = ui::kPointerDefault;
  // The form is shown even after a failed start-up, once the error has been reported. The call is
  // modal: AllocateDetail goes on to destroy the form and put back the line filter only after it
  // returns.
  form_->Show(true, &screen_.control());
}

// The order of the steps matters: the currency and its decimals come before the columns, binding
// comes before column set-up, and the allocation mode is settled before the layout and the filling
// that depend on it.
void ApplyAmountsForm::Startup() {
  SetCaption("APP_Auto_Button", StringOf(kApAutoCaption));
  SetCaption("APP_Job_Button", StringOf(kApJobsCaption));
  SetCaption("APP_Close_Button", StringOf(kApCloseCaption));
  SetCaption("APP_Adjustment_Button", StringOf(kApAdjustCaption));
  std::string caption = "Apply Amounts";
  // The payer is a national account when its own code equals the account number. The test for an
  // empty code is needed because two empty fields would also compare equal.
  gb_.NationalAccount =
      !Text(header_, QM_FIELD(QMBTHD, MISCCODE)).empty() &&
      Text(header_, QM_FIELD(QMBTHD, ACCTNAT)) == Text(header_, QM_FIELD(QMBTHD, MISCCODE));
  // Captions: the views' descriptions, the screen's own where it has one.
  for (ui::Control* c : form_->Controls()) {
    // This general pass goes first, so that the particular captions set below replace the field
    // descriptions. Controls without a data source have no description to take.
    auto* fe = dynamic_cast<ui::FieldEditControl*>(c);
    if (fe == nullptr || fe->data_source() == nullptr) continue;
    Attempt([&] { fe->Set(ui::props::kCaption, fe->FieldDescription()); });
  }
  // The entry's fields under the screen's own short captions.
  for (const char* name : {"fecQMBTHD_ENTRYNO", "fecQMBTHD_REFERENCE", "fecQMBTHD_DATE"}) {
    Attempt([&] { SetCaption(name, screen_.control().Item(name).Get(ui::props::kCaption).Text()); });
  }
  Attempt([&] {
    SetCaption("fecQMBTHD_BATCHID",
               screen_.control().Item("fecQMBCTL_BATCHID").Get(ui::props::kCaption).Text());
  });
  SetCaption("fecQMBTHD_BALDUE", "Balance O/S");
  SetCaption("fecQMBTSD_ALLOCMODE", "Mode");
  SetCaption("fecQMALLOC_TOTAPPLAMT", "Applied");
  SetCaption("fecQMALLOC_TOTUNAPPL", "Unapplied");
  SetCaption("fecQMBTHD_MISCCODE",
             screen_.control().Item("fecQMBTHD_MISCCODE").Get(ui::props::kCaption).Text());
  SetCaption("lblMiscDesc", screen_.control().Item("lblMISCCODE_DESC").Get(ui::props::kCaption).Text());
  SetCaption("fecARCUS_IDCUST", "");
  SetCaption("lblStartingMisc", "Starting Customer");
  SetCaption("lblShow", "Show");
  SetCaption("lblSort", "Order");
  // The bank amount: the line's payment when it has one, else its receipt.
  const bool credit = !Text(detail_, QM_FIELD(QMBTDT, CREDITAMT)).empty() &&
                      std::stod(Text(detail_, QM_FIELD(QMBTDT, CREDITAMT))) != 0;
  // The choice is made on the numeric value, so a CREDITAMT of "0.000" counts as no payment and
  // the control is bound to DEBITAMT.
  static_cast<ui::FieldEditControl&>(form_->Item("fecQMBTDT_BATCHAMOUNT"))
      .Bind(detail_, credit ? QM_FIELD(QMBTDT, CREDITAMT) : QM_FIELD(QMBTDT, DEBITAMT));
  // Amounts in the payer's currency; the bank amount in the bank's.
  misc_currency_ = Text(header_, QM_FIELD(QMBTHD, MS2GLCURSR));
  // Kept in a member because SetApplyColumns uses the same decimals for the list's amounts later
  // in the start-up.
  misc_decimals_ = screen_.CurrencyDecimals(misc_currency_);
  for (const char* name : {"fecQMALLOC_TOTAPPLAMT", "fecQMALLOC_TOTUNAPPL", "fecQMBTDT_TOTAPPLDSC",
                           "fecQMBTDT_MISCAMOUNT", "fecQMBTDT_MISCAMOUNT_PP", "fecQMBTHD_BALDUE"}) {
    Attempt([&] { static_cast<ui::FieldEditControl&>(form_->Item(name)).SetDecimals(misc_decimals_); });
  }
  Attempt([&] {
    static_cast<ui::FieldEditControl&>(form_->Item("fecQMBTDT_BATCHAMOUNT"))
        .SetDecimals(screen_.CurrencyDecimals(Text(header_, QM_FIELD(QMBTHD, BT2GLCURSR))));
  });
  SetCaption("lblMiscCurrency", misc_currency_);
  SetCaption("lblBatchCurrency", Text(header_, QM_FIELD(QMBTHD, BT2GLCURSR)));
  // A read-only form never binds this list; it reads the posted lines through
  // LoadPostedAllocations further down.
  if (!ReadOnly()) {
    List().Bind(documents_, {QM_FIELD(QMALLOC, SWAPPLY),
                             QM_FIELD(QMALLOC, TXTTRXTYPE),
                             QM_FIELD(QMALLOC, IDCUST),
                             QM_FIELD(QMALLOC, IDINVC),
                             QM_FIELD(QMALLOC, DATEINVC),
                             QM_FIELD(QMALLOC, APPLAMOUNT),
                             QM_FIELD(QMALLOC, DISCOUNT),
                             QM_FIELD(QMALLOC, AMTREMAIN),
                             QM_FIELD(QMALLOC, AMTPYMRMTC),
                             QM_FIELD(QMALLOC, ADJAMOUNT),
                             QM_FIELD(QMALLOC, AMTDSCRMTC),
                             QM_FIELD(QMALLOC, DATEDUE),
                             QM_FIELD(QMALLOC, DATEDISC),
                             QM_FIELD(QMALLOC, CNTPAYM),
                             QM_FIELD(QMALLOC, PENDAMOUNT),
                             QM_FIELD(QMALLOC, PENDDISC),
                             QM_FIELD(QMALLOC, PNDADJAMT),
                             Payables() ? QM_FIELD(QMALLOC, PONUMBER) : QM_FIELD(QMALLOC, IDCUSTPO),
                             QM_FIELD(QMALLOC, IDORDRNBR),
                             QM_FIELD(QMALLOC, SWJOB),
                             QM_FIELD(QMALLOC, IDSHIPNBR)});
  }
  // The order list has to be filled before the stored choice can be selected in it.
  FillOrderList();
  Attempt([&] {
    std::string stored;
    // Despite its name, SHOWPOSTED holds the item chosen in lSort: Unloading writes it from there.
    // A result of 0 from the read means a value was found; StoredOrderIndex turns it into an index
    // for the ledger in use.
    if (screen_.UISession()->ReadUserPreference(kBatchEntryProgram, "SHOWPOSTED", &stored) == 0)
      ChooseItem(form_->Item("lSort"), StoredOrderIndex(stored, Payables()));
  });
  Attempt([&] {
    std::string height, width;
    // Height and width are restored independently. A value that is missing, empty or holds
    // anything but digits and points, such as "-300", leaves that dimension as laid out.
    const bool h = screen_.UISession()->ReadUserPreference(kBatchEntryProgram, "FORMHEIGHT", &height) == 0;
    const bool w = screen_.UISession()->ReadUserPreference(kBatchEntryProgram, "FORMWIDTH", &width) == 0;
    if (h && !height.empty() && height.find_first_not_of("0123456789.") == std::string::npos)
      form_->Set(ui::props::kHeight, std::stod(height));
    if (w && !width.empty() && width.find_first_not_of("0123456789.") == std::string::npos)
      form_->Set(ui::props::kWidth, std::stod(width));
  });
  // Needs the bound columns and misc_decimals_, so it cannot move above either step.
  if (!ReadOnly()) SetApplyColumns();
  SetCaption("lblDate", StringOf(kApDateCaption));
  SetStartingLabel();
  SetupApplyRatePanels();
  if (!screen_.main().applications().pm) SetShown("APP_Job_Button", false);
  // A refund is forced to mode 0 and its mode control is disabled. This must happen before mode_
  // is read from the line below, or the form would be laid out for the mode the line had before.
  if (gb_.RefundEntry) {
    Attempt([&] { detail_->Put(QM_FIELD(QMBTDT, ALLOCMODE), Value(0), false); });
    Enable("fecQMBTSD_ALLOCMODE", false);
    caption += " (" + host::core::Trimmed(screen_.control().Item("fecQMBTHD_ENTRYTYPE")
                                              .Get(ui::props::kText).Text()) +
               screen_.messages().GetMsg(kApRefundSuffix);
  }
  form_->Set(ui::props::kCaption, caption);
  // The form's own copy and the shared one are set together from the line, so both start out
  // equal.
  mode_ = gb_.AllocMode =
      static_cast<std::int32_t>(detail_->FieldValue(QM_FIELD(QMBTDT, ALLOCMODE)).Int());
  LayoutByAllocationMode();
  // Save is enabled only if the screen's own Save is and changes are allowed. Later code reads
  // this enabled state as the sign of unsaved work.
  Enable("APP_Save_Button", screen_.control().Item(framework::kSaveButton).Get(ui::props::kEnabled).Bool() &&
                                !NoChanges());
  SetCaption("APP_Save_Button",
             screen_.control().Item(framework::kSaveButton).Get(ui::props::kCaption).Text());
  screen_.ApplyFormLoaded = true;
  // Adjust and Jobs follow the row chosen; none is chosen yet.
  Enable("APP_Adjustment_Button", false);
  Enable("APP_Job_Button", false);
  if (ReadOnly()) {
    LoadPostedAllocations();
  } else {
    // The mode is written to the document source only where it differs, so an unchanged mode
    // causes no needless put.
    const auto put_mode = [&] {
      if (documents_->FieldValue(QM_FIELD(QMALLOC, ALLOCMODE)).Int() != mode_)
        documents_->Put(QM_FIELD(QMALLOC, ALLOCMODE), Value(mode_), true);
    };
    // For a prepayment the mode is put only while SWJOBPP is 0; a job-related prepayment keeps
    // what the source already holds.
    if (mode_ == kPrepayment) {
      Attempt([&] {
        if (documents_->FieldValue(QM_FIELD(QMALLOC, SWJOBPP)).Int() == 0) put_mode();
      });
      RefreshJobsButton();
    } else if (mode_ == kUnappliedCash) {
      Attempt(put_mode);
    } else {
      // The list fills by itself only for a saved entry or for the entry last saved from this
      // form. The slash keeps keys apart: batch 1 entry 23 gives "1/23" and batch 12 entry 3 gives
      // "12/3", which would both be "123" without it.
      const std::string entry = gb_.CurrentBatchID + "/" + gb_.CurrentEntryNo;
      if (gb_.ApplyListEntry == entry || gb_.EntryMode == kSavedEntry) {
        // Auto is enabled only when FillApplyList reports success; otherwise its state stays as
        // the layout left it.
        if (FillApplyList()) Enable("APP_Auto_Button", true);
      }
      Attempt(put_mode);
    }
  }
  if (header_->FieldValue(QM_FIELD(QMBTHD, DATALEVEL)).Int() == 1) SetShown("pnlTotals", false);
  for (ui::Control* c : form_->Controls()) {
    Attempt([&] {
      if (c->Has(ui::props::kHelpContextID)) c->Set(ui::props::kHelpContextID, kApHelpContext);
    });
  }
  for (ui::Control* c : form_->Controls()) {
    if (auto* fe = dynamic_cast<ui::FieldEditControl*>(c); fe != nullptr && fe->data_source())
      Attempt([&] { fe->RecordShown(); });
  }
  screen_.messages().ShowErrors();
}
// ---- The buttons' states

void ApplyAmountsForm::MarkAllocationChanged() {
  // The guard keeps a locked or posted entry from getting an enabled Save here or on the screen
  // behind.
  if (NoChanges()) return;
  Enable("APP_Save_Button", true);
  screen_.Enable(framework::kSaveButton, true);
  EnableAdjustments();
}

void ApplyAmountsForm::EnableAdjustments() {
  // For a refund that can still be changed the button keeps the disabled state Startup gave it.
  if (gb_.RefundEntry && !NoChanges()) return;
  std::string amount;
  if (ReadOnly()) {
    // What counts as adjustable depends on the state. Posted and locked documents need an existing
    // adjustment to look at, so ADJAMOUNT is read; an editable document needs an amount applied to
    // it, so APPLAMOUNT is read.
    amount = Text(posted_, QM_FIELD(QMBTSD, ADJAMOUNT));
  } else if (gb_.BatchReadyToPost || gb_.EntryChequePrinted) {
    amount = Text(documents_, QM_FIELD(QMALLOC, ADJAMOUNT));
  } else {
    amount = Text(documents_, QM_FIELD(QMALLOC, APPLAMOUNT));
  }
  // Zero is recognised from the text: "-0.00" holds nothing but zeros, point and sign and counts
  // as zero, while "-12.50" does not. An empty text is zero too.
  const bool nonzero = !amount.empty() && amount.find_first_not_of("0.-") != std::string::npos;
  // The batch carries one permission for each ledger, and only "1" allows adjustments.
  const char* allowed = Payables() ? QM_FIELD(QMBCTL, SWAPADJ) : QM_FIELD(QMBCTL, SWARADJ);
  const bool batch_allows = Text(gb_.BatchDS, allowed) == "1";
  // A job-related document whose PJCSDAMT is zero or empty has not been split over its job lines
  // yet, and Adjust stays disabled until it has.
  const bool job_without_split =
      Text(sub_, QM_FIELD(QMBTSD, SWJOB)) == "1" &&
      Text(sub_, QM_FIELD(QMBTSD, PJCSDAMT)).find_first_not_of("0.-") == std::string::npos;
  Enable("APP_Adjustment_Button", batch_allows && nonzero && !job_without_split);
}

void ApplyAmountsForm::RefreshJobsButton() {
  // Without the job application Startup has hidden the button, so its state no longer matters.
  if (!screen_.main().applications().pm) return;
  bool on = false;
  if (ReadOnly()) {
    on = Text(posted_, QM_FIELD(QMBTSD, SWJOB)) == "1";
  } else if (mode_ == kPrepayment) {
    on = Text(documents_, QM_FIELD(QMALLOC, SWJOBPP)) == "1";
  } else {
    // An open document must be both job-related and applied; being job-related alone is not
    // enough. That is why toggling a row can change this button.
    on = Text(documents_, QM_FIELD(QMALLOC, SWJOB)) == "1" &&
         Text(documents_, QM_FIELD(QMALLOC, SWAPPLY)) == "1";
  }
  Enable("APP_Job_Button", on);
}

bool ApplyAmountsForm::FinaliseForm() {
  // A disabled Save means there is nothing unsaved and so nothing to check.
  if (!form_->Item("APP_Save_Button").Get(ui::props::kEnabled).Bool()) return true;
  screen_.messages().SuppressMessages = false;
  if (mode_ == kApplyDocument) {
    // An amount without a document number gets message 23963. The message only informs: the method
    // returns true on both of its paths, and its callers do not look at the result.
    const std::string& number = remembered_number_;
    if (number.empty() &&
        Text(detail_, QM_FIELD(QMBTDT, MISCAMOUNT)).find_first_not_of("0.-") != std::string::npos)
      screen_.messages().PutErrorMsgEx(screen_.messages().GetMsg(23963));
  }
  return true;
}

// ---- Buttons

void ApplyAmountsForm::Save() {
  FinaliseForm();
  // Close is disabled for the length of the save, so the form cannot be unloaded by it while
  // DoSave works on its sources.
  Enable("APP_Close_Button", false);
  const std::string number = remembered_number_;
  if (mode_ == kApplyDocument) {
    if (!number.empty()) {
      Attempt([&] {
        // The number goes onto the line before DoSave so that it is stored with the entry.
        // RCPTDESC holds the bare number, from which AllocateDetail takes it back when the entry
        // is opened again; TEXTDESC gets the readable form, such as "Applied Document 1001".
        detail_->Put(QM_FIELD(QMBTDT, RCPTDESC), Value(number), false);
        detail_->Put(QM_FIELD(QMBTDT, TEXTDESC), Value("Applied Document " + number), false);
      });
      if (!gb_.ApplyTaxAccount.empty())
        Attempt(
            [&] { detail_->Put(QM_FIELD(QMBTDT, ACCTTAXUF), Value(gb_.ApplyTaxAccount), false); });
    }
  } else {
    // Other modes have no single document, so a number and tax account left from an earlier one
    // must not carry over.
    gb_.ApplyDocNumber.clear();
    gb_.ApplyTaxAccount.clear();
  }
  Value bookmark;
  // Saving may move the document source, so the current record is remembered first. If no bookmark
  // could be taken it stays empty and the return below is skipped. A prepayment has no list to
  // return to.
  if (mode_ != kPrepayment) Attempt([&] { bookmark = documents_->RecordBookMark(); });
  screen_.DoSave();
  if (mode_ != kPrepayment && !bookmark.Text().empty()) {
    Attempt([&] {
      // The list is asked first so that its current row follows; the source is moved directly only
      // if the list cannot find the record.
      if (!List().GoToBookMark(bookmark)) documents_->GoToBookMark(bookmark);
    });
  }
  // After a failed save, Save stays enabled and Unloading still treats the changes as pending.
  if (gb_.EntrySaved) {
    Enable("APP_Save_Button", false);
    if (mode_ == kApplyDocuments || mode_ == kApplyDocument) EnableAdjustments();
    // The key is built after DoSave, from the entry as it now stands, and makes Startup refill the
    // list when the form is opened again for it.
    gb_.ApplyListEntry = gb_.CurrentBatchID + "/" + gb_.CurrentEntryNo;
  }
  // The caption is copied again because the screen's button may read differently once the entry
  // has been saved.
  SetCaption("APP_Save_Button",
             screen_.control().Item(framework::kSaveButton).Get(ui::props::kCaption).Text());
  // Close comes back whether or not the entry was saved, so a failed save does not hold the user
  // in the form.
  Enable("APP_Close_Button", true);
}

void ApplyAmountsForm::Close() { form_->Unload(); }

void ApplyAmountsForm::Unloading() {
  // The check runs only while the form is still on display.
  if (form_->shown()) FinaliseForm();
  // The size is kept for read-only forms too, under the names Startup reads it back from.
  SaveFormSize(screen_, *form_, "FORMHEIGHT", "FORMWIDTH");
  if (ReadOnly()) {
    Attempt([&] {
      if (posted_ != nullptr && posted_->active()) posted_->Set(ui::props::kActive, false);
    });
  } else {
    Attempt([&] {
      // Stores the order chosen in lSort; a read-only form leaves the stored choice untouched.
      screen_.UISession()->WriteUserPreference(
          kBatchEntryProgram, "SHOWPOSTED",
          std::to_string(ChosenItem(form_->Item("lSort"))));
    });
    // An enabled Save means the form is closing with changes it has not saved. They are put on the
    // line just as Save does, without saving, so that the entry's own Save can store them.
    if (form_->Item("APP_Save_Button").Get(ui::props::kEnabled).Bool()) {
      if (mode_ == kApplyDocument) {
        // The shared number is replaced even by an empty one, but the line's fields are written
        // only when there is a number.
        gb_.ApplyDocNumber = remembered_number_;
        if (!gb_.ApplyDocNumber.empty()) {
          Attempt([&] {
            detail_->Put(QM_FIELD(QMBTDT, RCPTDESC), Value(gb_.ApplyDocNumber), false);
            detail_->Put(QM_FIELD(QMBTDT, TEXTDESC),
                         Value("Applied Document " + gb_.ApplyDocNumber), false);
            if (!gb_.ApplyTaxAccount.empty())
              detail_->Put(QM_FIELD(QMBTDT, ACCTTAXUF), Value(gb_.ApplyTaxAccount), false);
          });
        }
      } else {
        // As in Save, a mode without a single document drops the remembered number and tax
        // account.
        gb_.ApplyDocNumber.clear();
        gb_.ApplyTaxAccount.clear();
      }
    }
  }
  screen_.ApplyFormLoaded = false;
}
}  // namespace screens::batch_entry
