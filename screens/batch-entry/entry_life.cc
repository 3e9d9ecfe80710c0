// The life of one entry on the screen: a new entry, another entry shown,
// the buttons after a change and the routines several files share. The
// save, the delete and the save question are in entry_save.cc.
#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "screens/framework/filter_texts.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"
#include "host/ui/names.h"
#include "screens/framework/text_routines.h"

namespace screens::batch_entry {

namespace ui = host::ui;
using framework::kSaveButton;
using ui::Value;

namespace {

// The edit buttons an entry moves between.
constexpr const char* kEditButtons[] = {kSaveButton, "APP_Delete_Button", "APP_Print_Button",
                                        "APP_Allocate_Button", "APP_Jobs_Button"};

// The entry's data sources whose unsaved changes make Save usable.
constexpr const char* kEntrySources[] = {"dsQMBTHD", "dsQMBTDT", "dsQMBTHDO", "dsQMBTDTO"};

}  // namespace

// ---- A new entry and another entry

void BatchEntryScreen::NewEntry() {
  // True from AskSaveChanges means stop: the question was cancelled, or the save it started
  // failed. When DoSave comes here after a save, Save is already disabled, so no second question
  // appears.
  if (AskSaveChanges()) return;
  ui::ViewGrid& grid = lines_grid();
  grid.Set(ui::props::kRedraw, false);
  Enable("APP_Post_Button", false);
  // The steps are kept in a lambda because they may run twice. The header is initialised first,
  // since PrepareNewEntry reads its entry number, type and date.
  auto start = [this] {
    ds("dsQMBTHD").Init();
    if (ds("dsQMDISTH").active()) ds("dsQMDISTH").Init();
    if (gb_.OpenDocDS != nullptr) gb_.OpenDocDS->RevisionCancel(0);
    // EntryNumberChanged returns early when the number equals CurrentEntryNo. An empty value
    // switches that test off, so the next entry chosen is loaded even if it has the number shown
    // last.
    gb_.CurrentEntryNo.clear();
    PrepareNewEntry();
    SetEntryEditable(true);
  };
  try {
    start();
  } catch (...) {
    // Once more with every error passed over.
    errors().Clear();
    try {
      start();
    } catch (...) {
      errors().Clear();
    }
  }
  grid.Set(ui::props::kRedraw, true);
  Enable(kSaveButton, false);
  // SetEntryEditable(true) may just have enabled this button for a nonzero entry type; a new entry
  // starts with it off.
  Enable("APP_Allocate_Button", false);
  // MarkEntryChanged returns at once while Loading is set, so changes caused by arranging these
  // controls do not enable Save on an untouched entry.
  gb_.Loading = true;
  SetTotalsCurrency();
  ArrangeRateControls();
  gb_.Loading = false;
  // Set again here because the preparation may have stopped after ResetEntryState left
  // kNoEntryInEdit. In that mode SaveEntry would insert nothing and AskSaveChanges would let typed
  // work go without a question.
  gb_.EntryMode = kNewEntry;
  control().Item(kSaveButton).Set(ui::props::kCaption, gb_.AddCaption);
}

// Errors are cleared in here, so a failure skips the remaining steps but does not set off the
// retry in NewEntry. NewEntryPreparing keeps MarkEntryChanged quiet throughout and is dropped on
// both paths.
void BatchEntryScreen::PrepareNewEntry() {
  gb_.NewEntryPreparing = true;
  try {
    SetAmountColumnsHidden(false);
    ApplyFormLoaded = false;
    // The flag survives only on a batch that may just be viewed. This must come before
    // ResetEntryState, which reads BatchRetrieved when it decides whether the currency can be
    // changed.
    gb_.BatchRetrieved = gb_.BatchRetrieved && gb_.BatchViewOnly;
    ResetEntryState();
    const std::int16_t type =
        static_cast<std::int16_t>(BatchValue(QM_FIELD(QMBCTL, BATCHTYPE)).Int());
    // With PrintDeposit set on a batch that is no transfer, entry 3 gives later_deposit true and
    // the six currency and rate controls below are disabled; entry 1 gives false and they are
    // enabled.
    const bool later_deposit = gb_.PrintDeposit && type != kTransferBatch &&
                               HeaderValue(QM_FIELD(QMBTHD, ENTRYNO)).Int() > 1;
    // Every entry after the first of a deposit keeps the first's currency.
    const bool currency = !later_deposit && type != kTransferBatch;
    for (const char* c : {"fecQMBTHD_BT2GLCURSR", "fecQMBTHD_BT2GLRTTYP", "fecQMBTHD_BT2GLRATE",
                          "fecQMBTHD_BT2GLRATE_EX", "fecQMBTHD_BK2GLRATE",
                          "fecQMBTHD_BK2GLRATE_EX"}) {
      Enable(c, currency);
    }
    // For a transfer the loop above has disabled all six controls. Three rate controls are opened
    // again here, the currency itself stays closed, and the two BK2GLRATE controls are hidden.
    if (type == kTransferBatch) {
      for (const char* c : {"fecQMBTHD_BT2GLRTTYP", "fecQMBTHD_BT2GLRATE",
                            "fecQMBTHD_BT2GLRATE_EX"}) {
        Enable(c, true);
      }
      SetShown("fecQMBTHD_BK2GLRATE", false);
      SetShown("fecQMBTHD_BK2GLRATE_EX", false);
    }
    // ResetEntryState has left the mode at kNoEntryInEdit, so kNewEntry can only be set after it.
    gb_.EntryMode = kNewEntry;
    SetTotalsCurrency();
    ArrangeRateControls();
    DisableEditButtons();
    ReloadEntry();
    // The new entry's line starts blank, not as the last entry's line.
    try {
      ds("dsQMBTDT").Init();
    } catch (...) {
      errors().Clear();
    }
    // Points both line sources at the new entry's key, so the grid no longer holds the lines of
    // the entry shown before.
    RequeryDetails();
  } catch (...) {
    errors().Clear();
  }
  gb_.NewEntryPreparing = false;
  // A new line met during the preparation left the guard for the line
  // load; that load may have failed.
  if (suspended_ == 0) line_guard_ = false;
}

void BatchEntryScreen::ResetEntryState() {
  SuspendLineEvents();
  // The mode stays at kNoEntryInEdit when this method ends. A caller that starts or shows an entry
  // has to set the proper mode afterwards, as PrepareNewEntry does.
  gb_.EntryMode = kNoEntryInEdit;
  TryStep([&] { gb_.EntryDate = HeaderValue(QM_FIELD(QMBTHD, DATE)).Text(); });
  TryStep([&] { control().Item("lblCheckPrinted").Set(ui::props::kCaption, ""); });
  TryStep([&] { control().Item("lblMISCCODE_DESC").Set(ui::props::kCaption, ""); });
  TryStep([&] {
    gb_.EntryType = static_cast<std::int16_t>(HeaderValue(QM_FIELD(QMBTHD, ENTRYTYPE)).Int());
  });
  TryStep([&] { ds("dsQMBTMS").Init(); });
  TryStep([&] {
    // The entry type (and the tax class) is chosen before the first line.
    const bool no_lines = !ds("dsQMBTDT").Exists();
    // On a view-only batch without a stored header these controls are left as they are.
    if (!gb_.BatchViewOnly || ds("dsQMBTHD").Exists()) {
      Enable("fecQMBTHD_ENTRYTYPE", no_lines);
      if (gb_.BankTracksTax) {
        Enable("fecQMBTHD_CLASSTYPE", no_lines);
        Enable("fecQMBTHD_TAXGROUP", no_lines);
      }
    }
  });
  TryStep([&] { ApplyEntryTypeLayout(); });
  TryStep([&] {
    // Only a currency control that is disabled is looked at here. PrepareNewEntry sets the same
    // control again after this method, so its rule for later deposit entries has the last word.
    if (main().company().multicurrency && !Enabled("fecQMBTHD_BT2GLCURSR") &&
        BatchValue(QM_FIELD(QMBCTL, BATCHTYPE)).Int() != kTransferBatch) {
      Enable("fecQMBTHD_BT2GLCURSR",
             !gb_.BatchViewOnly && !gb_.BatchReadyToPost && !gb_.BatchRetrieved);
    }
  });
  TryStep([&] {
    // The bank can be changed only while the batch counts no entries; SaveEntry closes the control
    // after the first insert.
    Enable("fecQMBCTL_BANKCODE",
           !gb_.BatchLockNotHeld && BatchValue(QM_FIELD(QMBCTL, CNTENTRY)).Int() == 0);
  });
  TryStep([&] {
    ui::DataSource& detail = ds("dsQMBTDT");
    if (detail.Exists() && detail.FieldValue(QM_FIELD(QMBTDT, ALLOCMODE)).Int() != 0) {
      detail.Put(QM_FIELD(QMBTDT, ALLOCMODE), Value(0), false);
    }
  });
  ResumeLineEvents();
  ApplyFormLoaded = false;
  messages().ClearErrors();
}

void BatchEntryScreen::EntryNumberChanged() {
  // DeleteEntry also calls this after moving to a neighbouring entry, with CurrentEntryNo cleared
  // so that the comparison below cannot skip the load.
  if (messages().SuppressMessages || gb_.BatchOpening) return;
  ui::DataSource& header = ds("dsQMBTHD");
  if (!header.active()) return;
  std::string number = HeaderValue(QM_FIELD(QMBTHD, ENTRYNO)).Text();
  // A number typed short ("1") names the entry it pads to ("00001"), as the
  // batch number does.
  const std::string typed = host::core::Trimmed(number);
  // The padded number is put with line events suspended and read back, so the comparison below
  // works on the stored form. Typing "1" while "00001" is shown becomes "00001", matches
  // CurrentEntryNo and returns without a question.
  if (const std::string padded = framework::PaddedNumberKey(
          typed, header.Field(QM_FIELD(QMBTHD, ENTRYNO)).size);
      padded != typed) {
    SuspendLineEvents();
    try {
      header.Put(QM_FIELD(QMBTHD, ENTRYNO), Value(padded), false);
      number = HeaderValue(QM_FIELD(QMBTHD, ENTRYNO)).Text();
    } catch (...) {
      errors().Clear();
    }
    ResumeLineEvents();
  }
  if (!gb_.CurrentEntryNo.empty() && number == gb_.CurrentEntryNo) return;
  if (AskSaveChanges()) return;  // the header keeps the number typed
  // Taken over only once the save question lets the move go on. After a Cancel the old number is
  // still held, so typing it again returns early and the unsaved entry stays as it was.
  gb_.CurrentEntryNo = number;
  ui::ViewGrid& grid = lines_grid();
  grid.Set(ui::props::kRedraw, false);
  try {
    ResetEntryState();
    gb_.Loading = true;
    const bool exists = ReloadEntry();
    gb_.Loading = false;
    if (exists) RefreshEntryDisplay();
  } catch (...) {
    // Loading must be dropped on this path too: left set, it would make MarkEntryChanged ignore
    // later changes, and Save would not become usable.
    gb_.Loading = false;
    errors().Clear();
  }
  grid.Set(ui::props::kRedraw, true);
}

// Answers true only when the header exists and was read. For a missing entry it takes the type
// from the header and applies that type's layout, so the screen is usable for typing; an error
// also answers false.
bool BatchEntryScreen::ReloadEntry() {
  if (gb_.OpenedForBatch || gb_.OpenedForEntry) gb_.Loading = false;
  ui::DataSource& header = ds("dsQMBTHD");
  SuspendLineEvents();
  bool exists = false;
  try {
    exists = header.Exists() && header.Read();
    if (!exists) {
      // Exists is asked again because a header that exists but could not be read also comes here,
      // and that one is not cleared.
      if (!header.Exists()) header.RecordClear();
      gb_.EntryType = static_cast<std::int16_t>(HeaderValue(QM_FIELD(QMBTHD, ENTRYTYPE)).Int());
      ApplyEntryTypeLayout();
    }
  } catch (...) {
    errors().Clear();
  }
  ResumeLineEvents();
  return exists;
}

// ---- The buttons and the entry's editability

bool BatchEntryScreen::AnyEntrySourceDirty() {
  for (const char* name : kEntrySources) {
    // The try is inside the loop, so a source that raises counts as unchanged and the remaining
    // ones are still asked.
    try {
      ui::DataSource& d = ds(name);
      if (d.active() && d.Dirty()) return true;
    } catch (...) {
      errors().Clear();
    }
  }
  return false;
}

void BatchEntryScreen::MarkEntryChanged() {
  if (gb_.BatchViewOnly || gb_.BatchReadyToPost || gb_.EntryChequePrinted || gb_.Loading ||
      gb_.NewEntryPending || gb_.BankRefreshing || gb_.NewEntryPreparing ||
      gb_.LineEventsSuspended) {
    return;
  }
  if (!AnyEntrySourceDirty()) return;
  // The first change finds Save off, turns it on and closes Post; a further change finds Save on
  // and closes Print. While a grid row is being edited, edit_row is not 0 and Save stays off.
  if (UIEnabled(kSaveButton)) {
    Enable("APP_Print_Button", false);
  } else if (lines_grid().edit_row() == 0) {
    Enable(kSaveButton, true);
    Enable("APP_Post_Button", false);
  }
  SetButton("fecQMBTHD_ENTRYNO", ui::kButtonNew, true);
}

void BatchEntryScreen::DisableEditButtons() {
  for (const char* b : kEditButtons) Enable(b, false);
}

void BatchEntryScreen::SetEntryEditable(bool editable) {
  // The former value is restored instead of false, because a caller may already be holding Loading
  // for its own work.
  const bool was_loading = gb_.Loading;
  gb_.Loading = true;
  EnableHeaderControls(editable);
  ArrangeRateControls();
  ui::ViewGrid& grid = lines_grid();
  grid.Set(ui::props::kReadOnly, !editable);
  grid.Set(ui::props::kAllowAdd, editable);
  DisableEditButtons();
  if (gb_.BatchViewOnly || gb_.BatchReadyToPost) {
    // The applications of a vendor or customer entry can still be looked at.
    if (gb_.EntryType != 0) Enable("APP_Allocate_Button", true);
    UpdateJobsButton();
  } else {
    if (UIEnabled("avlcQMBTDT") != editable) Enable("avlcQMBTDT", editable);
    // Type 0 has nothing to allocate, so the button is off. For another type with a printed cheque
    // it is on even when editable is false; otherwise it follows editable.
    Enable("APP_Allocate_Button",
           gb_.EntryType == 0 ? false : (gb_.EntryChequePrinted ? true : editable));
  }
  gb_.Loading = was_loading;
}

void BatchEntryScreen::UpdateJobsButton() {
  // Without this application the button is left alone, which keeps it off after
  // DisableEditButtons.
  if (!main().applications().pm) return;
  try {
    ui::DataSource& detail = ds("dsQMBTDT");
    Enable("APP_Jobs_Button",
           detail.Exists() && detail.FieldValue(QM_FIELD(QMBTDT, SWJOB)).Int() != 0);
  } catch (...) {
    errors().Clear();
  }
}

void BatchEntryScreen::SetPrintButton() {
  PrintFacts facts;
  facts.batch_type = static_cast<std::int16_t>(BatchValue(QM_FIELD(QMBCTL, BATCHTYPE)).Int());
  facts.cheque_printed = gb_.EntryChequePrinted;
  facts.lines = HeaderValue(QM_FIELD(QMBTHD, NODETAILS)).Int();
  facts.deposit_slip = BatchValue(QM_FIELD(QMBCTL, SWPRINTDEP)).Int() != 0;
  facts.source_ledger = host::core::TrimmedBlanksBothEnds(BatchValue(QM_FIELD(QMBCTL, SRCELEDGER)).Text());
  facts.single_reference = BatchValue(QM_FIELD(QMBCTL, SINGLEREF)).Int() == 1;
  try {
    ui::DataSource& detail = ds("dsQMBTDT");
    facts.alloc_mode = detail.Exists() ? detail.FieldValue(QM_FIELD(QMBTDT, ALLOCMODE)).Int() : 0;
  } catch (...) {
    errors().Clear();
  }
  // kLeave touches nothing, so the button keeps the state that earlier steps gave it.
  switch (PrintRule(facts)) {
    case PrintButton::kEnable: Enable("APP_Print_Button", true); break;
    case PrintButton::kDisable: Enable("APP_Print_Button", false); break;
    case PrintButton::kLeave: break;
  }
}

// A single reference rules printing out before anything else is weighed. An unprinted cheque entry
// with 2 lines is printable, and a deposit slip makes even a transfer printable, but source ledger
// "AP" blocks both.
PrintButton PrintRule(const PrintFacts& f) {
  if (f.single_reference) return PrintButton::kDisable;
  const bool printable =
      ((f.batch_type != kTransferBatch && !f.cheque_printed && f.lines > 0) || f.deposit_slip) &&
      f.source_ledger != "AP";
  if (!printable) return PrintButton::kDisable;
  return f.alloc_mode == kAppliesDocument ? PrintButton::kLeave : PrintButton::kEnable;
}

// ---- What several routines share

void BatchEntryScreen::RefreshGrid() {
  try {
    ui::ViewGrid& grid = lines_grid();
    grid.Set(ui::props::kRedraw, false);
    grid.Refresh();
    grid.Set(ui::props::kRedraw, true);
  } catch (...) {
    errors().Clear();
  }
}

void BatchEntryScreen::RefreshBatchTotals() {
  // The views read the batch row again after each save and delete: its
  // counters are shown again.
  for (const char* name : {"fecQMBCTL_CNTENTRY", "fecQMBCTL_TOTDEBIT", "fecQMBCTL_TOTCREDIT"}) {
    // Each control has its own try, so one failure neither stops the other counters nor reaches
    // SaveEntry, which would then report a written entry as not saved.
    try {
      static_cast<ui::FieldEditControl&>(control().Item(name)).RecordShown();
    } catch (...) {
      errors().Clear();
    }
  }
}

bool BatchEntryScreen::Write(ui::DataSource& d,
                             const std::function<void(ui::DataSource&)>& operation) {
  bool raised = false;
  try {
    operation(d);
  } catch (...) {
    raised = true;
    // A refusal the view told nobody about is told by its description:
    // a write that failed never passes in silence.
    const std::string why = CaughtText();
    if (messages().ErrorCount() == 0) messages().PutErrorMsg(why);
  }
  // Both tests are needed: a view can refuse by raising or by a return code alone. Callers get
  // false in either case and need no catch of their own.
  return !raised && d.LastReturnCode() == 0;
}

std::string BatchEntryScreen::CaughtText() {
  // Call this only inside a catch block, where std::current_exception has something to give. The
  // description is copied before Clear empties the error.
  errors().Catch(std::current_exception());
  std::string text = errors().current().description;
  errors().Clear();
  return text;
}

std::string QuoteTyped(const std::string& value) {
  return host::db::FilterQuote(host::core::TrimmedBlanksBothEnds(value));
}

std::string EntriesFilter(const std::string& batch) {
  // The second condition leaves out entry "00000", so the browse starts at "00001" at the
  // earliest. DeleteEntry puts this filter back after its search for a neighbouring entry.
  return framework::TextCondition(QM_FIELD(QMBTHD, BATCHID), "=", batch) + " AND " +
         framework::TextCondition(QM_FIELD(QMBTHD, ENTRYNO), ">", "00000");
}

std::string EntryRowsFilter(const std::string& batch, const std::string& entry) {
  return framework::TextCondition(QM_FIELD(QMBTDT, BATCHID), "=", batch) + " AND " +
         framework::TextCondition(QM_FIELD(QMBTDT, ENTRYNO), "=", entry);
}

std::string ActiveBatchesFilter() {
  return framework::TextCondition(QM_FIELD(QMBCTL, ACTIVESW), "=", "A");
}


}  // namespace screens::batch_entry
