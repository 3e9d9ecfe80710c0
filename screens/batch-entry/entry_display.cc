// The entry shown and what follows it on the screen: the display after an
// entry was reached, the header's editability, the layout by entry type,
// the totals' currency and the parts laid out by the batch's bank. The
// header's record-changed reactions and the payee's name are in
// header_changes.cc.
#include <algorithm>

#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"
#include "host/ui/names.h"

namespace screens::batch_entry {

namespace ui = host::ui;
using framework::kSaveButton;
using ui::Value;

// ---- The display after an entry was reached

void BatchEntryScreen::RefreshEntryDisplay() {
  // Line events stay suspended until the matching resume at the end. ApplyEntryTypeLayout takes
  // its own suspend and resume pair inside this one, so a return added in between would leave the
  // events off and the hourglass showing.
  SuspendLineEvents();
  const int pointer = desktop().mouse_pointer;
  desktop().mouse_pointer = ui::kPointerHourglass;
  const bool locked = gb_.BatchViewOnly || gb_.BatchReadyToPost;
  TryStep([&] {
    gb_.CurrentEntryNo = HeaderValue(QM_FIELD(QMBTHD, ENTRYNO)).Text();
    gb_.EntryDate = HeaderValue(QM_FIELD(QMBTHD, DATE)).Text();
    // Cleared for every entry, because only a printed cheque writes the caption again below;
    // otherwise the previous entry's text would stay.
    control().Item("lblCheckPrinted").Set(ui::props::kCaption, "");
  });
  TryStep([&] {
    const bool error = HeaderValue(QM_FIELD(QMBTHD, SWINTERCO)).Int() != 0;
    if (error) control().Item("lblPostStatus").Set(ui::props::kCaption, "Error during Posting");
    SetShown("lblPostStatus", error);
  });
  TryStep([&] {
    // Read before the editability is decided: the lock below, EnableHeaderControls and
    // UpdateCurrencyLock all go by this flag.
    gb_.EntryChequePrinted = HeaderValue(QM_FIELD(QMBTHD, SWCHQPRN)).Int() != 0;
    if (gb_.EntryChequePrinted) {
      control()
          .Item("lblCheckPrinted")
          .Set(ui::props::kCaption,
               messages().GetMsg(20456, Value(HeaderValue(QM_FIELD(QMBTHD, DATECHQPRN)).Text())));
    }
  });
  TryStep([&] {
    // The type has to be known before ScanEntryLines runs, which uses it for the refund flag and
    // for whether lines allocate. With neither A/R nor A/P, EntryType keeps its value and the
    // layout is not applied from here.
    if (main().applications().ar || main().applications().ap) {
      gb_.EntryType = static_cast<std::int16_t>(HeaderValue(QM_FIELD(QMBTHD, ENTRYTYPE)).Int());
      ApplyEntryTypeLayout();
    }
  });
  TryStep([&] { SetTotalsCurrency(); });
  TryStep([&] { ArrangeRateControls(); });
  TryStep([&] { ScanEntryLines(); });
  TryStep([&] { UpdateGLAmountColumn(); });
  TryStep([&] { ShowPeriod(); });
  // EnableHeaderControls picks its saved-entry branch by this mode, which keeps the entry type
  // disabled and restricts when the payee can be changed.
  gb_.EntryMode = kSavedEntry;
  bool stop = false;
  // Two cases share this branch. In a locked batch the display ends here and the buttons further
  // down are not touched; a printed cheque in an open batch also makes the entry read-only but
  // goes on, so that Jobs, Delete and Print are still set.
  if (gb_.EntryChequePrinted || locked) {
    TryStep([&] { SetEntryEditable(false); });
    // EnableHeaderControls leaves the rate fields alone in a locked batch, so they are disabled
    // here by name. Their _EX counterparts and the grid are enabled afterwards, although the entry
    // cannot be edited.
    for (const char* c : {"fecQMBTHD_BT2GLRTTYP", "fecQMBTHD_BT2GLRATE", "fecQMBTHD_BK2GLRATE"}) {
      Enable(c, false);
    }
    Enable("fecQMBTHD_BT2GLRATE_EX", true);
    Enable("fecQMBTHD_BK2GLRATE_EX", true);
    Enable("APP_Post_Button", BatchValue(QM_FIELD(QMBCTL, STATUS)).Int() != kPostedBatch);
    Enable("avlcQMBTDT", true);
    stop = locked;
  } else {
    TryStep([&] { SetEntryEditable(true); });
  }
  if (!stop) {
    TryStep([&] { control().Item(kSaveButton).Set(ui::props::kCaption, gb_.SaveCaption); });
    UpdateJobsButton();
    // An entry just shown has no change to save. The line notifications enable the button again,
    // for instance when a line is started.
    Enable(kSaveButton, false);
    if (gb_.EntryChequePrinted) {
      // The entry of a printed cheque cannot be deleted. Its Post button keeps the state given
      // above from the batch status.
      Enable("APP_Delete_Button", false);
    } else {
      Enable("APP_Delete_Button", true);
      Enable("APP_Post_Button", true);
    }
    SetPrintButton();
    // Comes after the general editability and narrows it: even in an editable entry the reference
    // is open only while SWCHEQUE is 0 and no cheque was printed.
    Enable("fecQMBTHD_REFERENCE",
           HeaderValue(QM_FIELD(QMBTHD, SWCHEQUE)).Int() == 0 && !gb_.EntryChequePrinted);
  }
  messages().ClearErrors();
  desktop().mouse_pointer = pointer;
  ResumeLineEvents();
}

// Most controls simply follow the argument, but the batch type, the lock and the entry mode
// override or skip some. EntryMode, EntryType and EntryChequePrinted must already describe the
// entry shown. A control that is skipped keeps its earlier state, so a caller cannot assume that
// false disables everything.
void BatchEntryScreen::EnableHeaderControls(bool editable) {
  const bool locked = gb_.BatchViewOnly || gb_.BatchReadyToPost;
  const std::int16_t batch_type =
      static_cast<std::int16_t>(BatchValue(QM_FIELD(QMBCTL, BATCHTYPE)).Int());
  if (gb_.BatchViewOnly && gb_.MulticurrencyBank && main().company().multicurrency &&
      Enabled("fecQMBTHD_BT2GLRTTYP")) {
    Enable("fecQMBTHD_BT2GLRTTYP", false);
    Enable("fecQMBTHD_BT2GLCURSR", false);
  }
  // Without a batch the entry number is left as it is.
  if (!gb_.NoBatchShown()) {
    // The number stays enabled in a locked batch or on a printed cheque even when the argument is
    // false, so another entry can still be chosen.
    Enable("fecQMBTHD_ENTRYNO", locked || gb_.EntryChequePrinted || editable);
  }
  Enable("fecQMBTHD_SWCHEQUE", editable);
  Enable("fecQMBTHD_SWCASH", editable);
  // An EFT batch shows the EFT switch in place of the cheque switch. Outside it the cheque switch
  // comes back, except in a deposit-printing batch, where its visibility is left as it was.
  if (batch_type == kEftBatch) {
    Enable("fecQMBTHD_SWEFT", editable);
    SetShown("fecQMBTHD_SWEFT", true);
    SetShown("fecQMBTHD_SWCHEQUE", false);
  } else {
    Enable("fecQMBTHD_SWEFT", false);
    SetShown("fecQMBTHD_SWEFT", false);
    if (!gb_.PrintDeposit) SetShown("fecQMBTHD_SWCHEQUE", true);
  }
  for (const char* c : {"fecQMBTHD_DATE", "fecQMBTHD_YEARPERIOD", "fecQMBTHD_REFERENCE"}) {
    Enable(c, editable);
  }
  if (gb_.BankTracksTax) {
    Enable("fecQMBTHD_TAXGROUP", editable);
    Enable("fecQMBTHD_CLASSTYPE", editable);
  }
  if (batch_type != kTransferBatch) Enable("fecQMBTHD_BT2GLCURSR", editable);
  Enable("fecQMBTHD_BT2GLRTTYP", editable);
  Enable("fecQMBTHD_TEXTDESC", editable);
  Enable("fecQMBTHD_DISTCODE", editable);
  if (batch_type == kTransferBatch) {
    SetShown("fecQMBTHD_DISTCODE", false);
  }
  Enable("fecQMBTHD_CUSTCHQNO", editable);
  // In a locked batch the rates and the New buttons are left untouched; RefreshEntryDisplay sets
  // the rate controls itself in that case.
  if (!locked) {
    for (const char* c : {"fecQMBTHD_BT2GLRATE", "fecQMBTHD_BT2GLRATE_EX", "fecQMBTHD_BK2GLRATE",
                          "fecQMBTHD_BK2GLRATE_EX"}) {
      Enable(c, editable);
    }
    SetButton("fecQMBTHD_MISCCODE", ui::kButtonNew, editable);
    SetButton("fecQMBTHD_DISTCODE", ui::kButtonNew, editable);
    SetButton("fecQMBTHD_ENTRYNO", ui::kButtonNew, editable && !gb_.EntryChequePrinted);
  }
  if (gb_.EntryMode == kSavedEntry) {
    Enable("fecQMBTHD_ENTRYTYPE", false);
    gb_.PayeeChangeAllowed = true;
    if (gb_.EntryType == 0) {
      Enable("fecQMBTHD_MISCCODE", editable);
    } else if (gb_.EntryType == 1 && batch_type == kEftBatch) {
      // A saved EFT payment whose payee is in error may take another payee.
      ui::DataSource& payee = ds("dsQMBTMS");
      try {
        // Updating the payee as it was read makes its view check the record. The number of
        // messages left afterwards decides, not whether something was thrown, and only a refused
        // payee opens the field.
        payee.Read();
        payee.Update();
        payee.Read();
      } catch (...) {
        errors().Clear();
      }
      const bool refused = messages().ErrorCount() > 0;
      gb_.PayeeChangeAllowed = !refused;
      Enable("fecQMBTHD_MISCCODE", refused);
    } else {
      Enable("fecQMBTHD_MISCCODE", false);
    }
  } else {
    gb_.PayeeChangeAllowed = true;
    Enable("fecQMBTHD_ENTRYTYPE", editable);
    Enable("fecQMBTHD_MISCCODE", editable);
  }
}

// Types 1 and 2 are the payee entries and get the Allocate button; other types get the
// distribution code, except in a transfer batch. The lock used here also counts a retrieved batch,
// unlike the one in EnableHeaderControls. RefreshEntryDisplay sets EntryType first and scans the
// lines afterwards, which may change column and tax total visibility again.
void BatchEntryScreen::ApplyEntryTypeLayout() {
  SuspendLineEvents();
  const std::int16_t batch_type =
      static_cast<std::int16_t>(BatchValue(QM_FIELD(QMBCTL, BATCHTYPE)).Int());
  const bool locked = gb_.BatchViewOnly || gb_.BatchReadyToPost || gb_.BatchRetrieved;
  ui::ViewGrid& grid = lines_grid();
  if (gb_.EntryType == 1 || gb_.EntryType == 2) {
    TryStep([&] {
      control().Item("fecQMBTHD_MISCCODE")
          .Set(ui::props::kCaption, messages().GetMsg(gb_.EntryType == 1 ? 20465 : 20466));
    });
    SetShown("fecQMBTHD_DISTCODE", false);
    SetShown("fecQMBTHD_CUSTCHQNO", gb_.EntryType == 2);
    TryStep([&] { SetupTaxControls(); });
    SetShown("APP_Allocate_Button", true);
    // Shown but not yet usable: the line commands enable it according to the current line.
    Enable("APP_Allocate_Button", false);
    SetShown("lblTaxTotal", false);
    SetShown("fecQMBTHD_TOTTAX", false);
  } else {
    // From the second entry of a deposit-printing batch on, the currency field keeps its state:
    // entry 1 sets it, entry 2 leaves it alone. Transfer batches are exempt from this rule.
    const bool later_deposit = gb_.PrintDeposit && batch_type != kTransferBatch &&
                               HeaderValue(QM_FIELD(QMBTHD, ENTRYNO)).Int() > 1;
    if (!later_deposit) {
      Enable("fecQMBTHD_BT2GLCURSR",
             main().company().multicurrency && !locked && batch_type != kTransferBatch);
    }
    if (batch_type != kTransferBatch) {
      TryStep([&] {
        ui::Control& code = control().Item("fecQMBTHD_MISCCODE");
        const std::string caption = messages().GetMsg(20463);
        if (code.Get(ui::props::kCaption).Text() != caption) code.Set(ui::props::kCaption, caption);
      });
    }
    SetShown("fecQMBTHD_CUSTCHQNO", false);
    SetShown("fecQMBTHD_DISTCODE", batch_type != kTransferBatch);
    TryStep([&] {
      // ColumnOf gives 0 for a column the grid does not have, so it is asked before the column is
      // touched.
      if (grid.ColumnOf(QM_FIELD(QMBTDT, ACCTID)) != 0)
        grid.Column(QM_FIELD(QMBTDT, ACCTID)).editable = true;
      if (grid.ColumnOf(QM_FIELD(QMBTDT, ACCTDESC)) != 0)
        grid.Column(QM_FIELD(QMBTDT, ACCTDESC)).visible = true;
    });
    TryStep([&] { SetupTaxControls(); });
    SetShown("APP_Allocate_Button", false);
  }
  TryStep([&] {
    if (ui::Control* picker = control().Find("fecQMBTHD_YEARPERIOD"); picker != nullptr) {
      picker->Set("Ledger", gb_.EntryType == 1 ? "AP" : gb_.EntryType == 2 ? "AR" : "QM");
    }
  });
  ShowJobsColumn();
  messages().ClearErrors();
  ArrangeRightColumn();
  ResumeLineEvents();
}

// The mask is remembered even when the layout has no reference field to apply it to.
void BatchEntryScreen::SetReferenceMask(const std::string& mask) {
  reference_mask_ = mask;
  if (ui::Control* c = control().Find("fecQMBTHD_REFERENCE"); c != nullptr) {
    static_cast<ui::FieldEditControl*>(c)->SetMask(mask);
  }
}

// Runs after a line is inserted or deleted, since the presence of lines can fix the entry's
// currency. Locked batches and printed cheques are left as they are.
void BatchEntryScreen::UpdateCurrencyLock() {
  if (!main().company().multicurrency || gb_.BatchViewOnly || gb_.BatchReadyToPost ||
      gb_.EntryChequePrinted) {
    return;
  }
  const std::string entry =
      host::core::TrimmedBlanksBothEnds(HeaderValue(QM_FIELD(QMBTHD, BT2GLCURSR)).Text());
  const std::string home =
      host::core::TrimmedBlanksBothEnds(HeaderValue(QM_FIELD(QMBTHD, BT2GLCURHM)).Text());
  // With USD as home currency, a USD entry is locked if BK2GLCURSR is USD too, and otherwise keeps
  // its state. A EUR entry is open while NODETAILS is 0 and locked once it has a line. The codes
  // are trimmed so that padding does not make equal ones differ.
  if (entry == home) {
    if (host::core::TrimmedBlanksBothEnds(HeaderValue(QM_FIELD(QMBTHD, BK2GLCURSR)).Text()) == entry) {
      Enable("fecQMBTHD_BT2GLCURSR", false);
    }
  } else {
    Enable("fecQMBTHD_BT2GLCURSR", HeaderValue(QM_FIELD(QMBTHD, NODETAILS)).Int() == 0);
  }
}

// ---- What the batch shown decides

void BatchEntryScreen::SetTotalsCurrency() {
  gb_.TotalsCurrency = HeaderValue(QM_FIELD(QMBTHD, BT2GLCURSR)).Text();
}

// ScanEntryLines hides these columns when the deciding allocation line applies a document. Showing
// them is not a plain reversal: quantity also needs SWGLQTY on the header, and the tax columns go
// through SetupTaxColumns.
void BatchEntryScreen::SetAmountColumnsHidden(bool hidden) {
  auto& grid = lines_grid();
  for (const char* field : {QM_FIELD(QMBTDT, DEBITAMT), QM_FIELD(QMBTDT, CREDITAMT)}) {
    if (grid.ColumnOf(field) != 0) grid.Column(field).visible = !hidden;
  }
  if (grid.ColumnOf(QM_FIELD(QMBTDT, QUANTITY)) != 0) {
    grid.Column(QM_FIELD(QMBTDT, QUANTITY)).visible =
        !hidden && HeaderValue(QM_FIELD(QMBTHD, SWGLQTY)).Int() != 0;
  }
  grid.Column(QM_FIELD(QMBTDT, TCAMTINCTX)).visible = !hidden && gb_.TaxColumnsShown;
  if (gb_.TaxColumnsShown) {
    if (hidden) {
      for (const char* field :
           {QM_FIELD(QMBTDT, TOTTAX), QM_FIELD(QMBTDT, TAXCLASS1), QM_FIELD(QMBTDT, SWTAXINCL1),
            QM_FIELD(QMBTDT, SWMANLTX), QM_FIELD(QMBTDT, AMTTAX1)}) {
        grid.Column(field).visible = false;
      }
    } else {
      SetupTaxColumns();
    }
    for (const char* c : {"lblTaxTotal", "fecQMBTHD_TOTTAX", "fecQMBTHD_TAXGROUP",
                          "fecQMBTHD_CLASSTYPE"}) {
      SetShown(c, !hidden);
    }
  }
  // A transfer pays out only.
  if (BatchValue(QM_FIELD(QMBCTL, BATCHTYPE)).Int() == kTransferBatch &&
      grid.ColumnOf(QM_FIELD(QMBTDT, DEBITAMT)) != 0) {
    // Must stay after the loop at the top, which makes the debit column visible whenever the
    // amounts are shown.
    grid.Column(QM_FIELD(QMBTDT, DEBITAMT)).visible = false;
  }
}

// Only visibility is decided here; ScanEntryLines makes the column editable.
void BatchEntryScreen::ShowJobsColumn() {
  const bool jobs = main().applications().pm;
  auto& grid = lines_grid();
  if (grid.ColumnOf(QM_FIELD(QMBTDT, SWJOB)) != 0)
    grid.Column(QM_FIELD(QMBTDT, SWJOB)).visible = jobs;
  SetShown("APP_Jobs_Button", jobs);
}

// These two are placed at fixed spots in the band by ArrangeBankCurrencyFrame, so they must not be
// shifted with the entry's fields.
bool BatchEntryScreen::InBankCurrencyBand(const std::string& name) {
  return name == "fecQMBTHD_BT2GLCURSR" || name == "fecQMBTHD_BT2GLRTTYP";
}

void BatchEntryScreen::ArrangeBankCurrencyFrame() {
  const bool multicurrency = gb_.MulticurrencyBank;
  SetShown("frameBankCurrency", multicurrency);
  SetShown("fecQMBTHD_BT2GLCURSR", multicurrency);
  SetShown("fecQMBTHD_BT2GLRTTYP", multicurrency);
  // A multicurrency bank opens a band of 445 twips above the entry's
  // fields: the bank currency frame with the entry currency and its rate
  // type. The entry's fields and the grid's top move down with it (the
  // grid's bottom stays); for another bank they stand 445 twips higher.
  constexpr double kBand = 445;
  const double band = multicurrency ? kBand : 0;
  // bank_band_ holds the band already applied, so only the difference is moved: 445 when it opens,
  // -445 when it closes, and 0 on a repeated call, which returns before anything can shift twice.
  const double delta = band - bank_band_;
  if (delta == 0) return;
  ui::Control& panel = control().Item("panelBtchS");
  const double panel_top = panel.Top();
  for (ui::Control* c : control().Controls()) {
    // Tops are compared with the panel's position from before the move, so the panel itself is
    // moved only after this loop.
    if (c->container() != &panel || InBankCurrencyBand(c->name()) || c->Top() < panel_top) continue;
    c->Set(ui::props::kTop, c->Top() + delta);
  }
  panel.Move(panel.Left(), panel_top + delta, panel.Width(), panel.Height());
  ui::Control& grid = control().Item("avlcQMBTDT");
  // Top and height change by opposite amounts: a grid at 3000 with height 4000 goes to 3445 and
  // 3555, and its bottom stays at 7000.
  grid.Move(grid.Left(), grid.Top() + delta, grid.Width(), grid.Height() - delta);
  bank_band_ = band;
  // The band itself, where the entry's fields began.
  const double band_top = panel_top + delta - kBand;
  ui::Control& frame = control().Item("frameBankCurrency");
  // The frame is 385 twips high, which leaves a gap of 60 above the panel. When the band closes it
  // is still positioned, but was hidden above.
  frame.Move(panel.Left(), band_top, panel.Width(), kBand - 60);
  ui::Control& currency = control().Item("fecQMBTHD_BT2GLCURSR");
  ui::Control& rate_type = control().Item("fecQMBTHD_BT2GLRTTYP");
  const double left_column = control().Item("fecQMBTHD_ENTRYNO").Left();
  currency.Set(ui::props::kLeft, left_column);
  currency.Set(ui::props::kTop, band_top + 60);
  rate_type.Set(ui::props::kTop, band_top + 60);
  // The bank's currency at the band's end, after the rate type.
  ui::Control& label = control().Item("lblBankCurrency");
  const double after = rate_type.Left() + rate_type.Width() + 120;
  // The label takes what is left of the frame, less a margin of 60, but at least 300 twips: a
  // frame ending at 9120 gives 360 when the label starts at 8700, and 300 when it starts at 8900.
  label.Move(after, band_top + 90, std::max(300.0, frame.Left() + frame.Width() - after - 60),
             label.Height());
}

// Must run before the batch's entries are laid out, because ApplyEntryTypeLayout and
// EnableHeaderControls read PrintDeposit. SingleReference is set by the value 1 alone,
// PrintDeposit by any nonzero value.
void BatchEntryScreen::PrepareBatchDisplay() {
  SetShown("lblPostStatus", false);
  gb_.SingleReference = BatchValue(QM_FIELD(QMBCTL, SINGLEREF)).Int() == 1;
  gb_.PrintDeposit = BatchValue(QM_FIELD(QMBCTL, SWPRINTDEP)).Int() != 0;
  SetShown("fecQMBTHD_ENTRYTYPE", main().applications().ar || main().applications().ap);
}

}  // namespace screens::batch_entry
