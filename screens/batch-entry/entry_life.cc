// The life of one entry on the screen: a new entry, another entry shown,
// the buttons after a change, the save (insert or update), the delete and
// the question asked before unsaved work is left.
#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"
#include "host/ui/names.h"

namespace screens::batch_entry {

namespace ui = host::ui;
using framework::kSaveButton;
using ui::Value;

namespace {

// Yes/No/Cancel with the second button as default.
constexpr int kSecondButtonDefault = 256;

// The edit buttons an entry moves between.
constexpr const char* kEditButtons[] = {kSaveButton, "APP_Delete_Button", "APP_Print_Button",
                                        "APP_Allocate_Button", "APP_Jobs_Button"};

// The entry's data sources whose unsaved changes make Save usable.
constexpr const char* kEntrySources[] = {"dsQMBTHD", "dsQMBTDT", "dsQMBTHDO", "dsQMBTDTO"};

}  // namespace

// ---- Save

void BatchEntryScreen::DoSave() {
  gb_.EntrySaved = false;
  // A batch that may only be looked at is never written, whoever asks.
  if (gb_.BatchViewOnly || gb_.BatchReadyToPost) return;
  try {
    if (SaveEntry()) {
      required_.erase("fecQMBCTL_BANKCODE");
      gb_.EntrySaved = true;
      gb_.EntryMode = kSavedEntry;
      control().Item(kSaveButton).Set(ui::props::kCaption, gb_.SaveCaption);
      Enable(kSaveButton, false);
      Enable("APP_Delete_Button", true);
      Enable("APP_Post_Button", true);
      const bool transfer = BatchValue(QM_FIELD(QMBCTL, BATCHTYPE)).Int() == kTransferBatch;
      const bool lines = HeaderValue(QM_FIELD(QMBTHD, NODETAILS)).Int() > 0;
      const bool printed =
          !control().Item("lblCheckPrinted").Get(ui::props::kCaption).Text().empty();
      if (Trimmed(BatchValue(QM_FIELD(QMBCTL, SRCELEDGER)).Text()) != "AP" &&
          (gb_.PrintDeposit || (!transfer && lines && !printed))) {
        if (AutoClear && !ApplyFormLoaded) {
          NewEntry();
        } else {
          SetPrintButton();
        }
      }
    }
  } catch (...) {
    errors().Clear();
  }
  messages().ShowErrors();
  UpdateJobsButton();
}

bool BatchEntryScreen::SaveEntry() {
  const int pointer = desktop().mouse_pointer;
  desktop().mouse_pointer = ui::kPointerHourglass;
  bool saved = false;
  try {
    ui::ViewGrid& grid = lines_grid();
    ui::DataSource& detail = ds("dsQMBTDT");
    bool lines_ok = true;
    // A line typed into the blank row is added first; a changed line is
    // written before the header, and a refusal stops the save there.
    if (grid.new_row() != 0) {
      try {
        lines_ok = grid.SaveNewRow();
      } catch (...) {
        errors().Clear();
        lines_ok = false;
      }
    } else if (detail.Exists() && detail.Dirty() &&
               detail.FieldValue(QM_FIELD(QMBTDT, SWALLOCATE)).Int() == 0) {
      lines_ok = Write(detail, [](ui::DataSource& d) { d.Update(); });
    }
    if (!lines_ok) {
      messages().ShowErrors();
    } else {
      const std::int16_t mode = gb_.EntryMode;
      bool written = true;
      if (mode == kNewEntry) written = InsertEntry();
      if (mode == kSavedEntry) written = UpdateEntry();
      if (written) {
        if (mode == kNewEntry) Enable("fecQMBCTL_BANKCODE", false);
        RefreshGrid();
        RefreshBatchTotals();
        Enable(kSaveButton, false);
        if (gb_.EntryType == 1 || gb_.EntryType == 2) Enable("APP_Allocate_Button", true);
        saved = true;
      }
    }
  } catch (...) {
    errors().Clear();
    saved = false;
  }
  desktop().mouse_pointer = pointer;
  return saved;
}

bool BatchEntryScreen::InsertEntry() {
  ui::DataSource& header = ds("dsQMBTHD");
  if (gb_.EntryType != 0) {
    // The vendor's or customer's line first; a refusal answers at once.
    if (!Write(ds("dsQMBTDT"), [](ui::DataSource& d) { d.Update(); })) {
      messages().ShowErrors();
      return false;
    }
  }
  if (BatchValue(QM_FIELD(QMBCTL, BATCHTYPE)).Int() == kEftBatch) {
    // A refused payee is shown; the header's own checks decide the insert.
    if (!Write(ds("dsQMBTMS"), [](ui::DataSource& d) { d.Verify(); })) messages().ShowErrors();
  }
  if (!Write(header, [](ui::DataSource& d) { d.Insert(); })) {
    messages().ShowErrors();
    return false;
  }
  SetBatchCommands(true);
  return PostAppliedDocuments();
}

bool BatchEntryScreen::PostAppliedDocuments() {
  // The documents a vendor's or customer's line applies (the Apply Amounts
  // form's work, held by the applied-document view) are stored with the
  // entry, with their adjustment lines; a refusal is shown and the save
  // answers failure, so that Save stays usable.
  // Their adjustment lines (QM0013) go with them; the lines' job-cost
  // lines first (job_form.cc).
  if (!PostJobLines()) return false;
  if (gb_.EntryType == 0) return true;
  for (const char* name : {"dsQMBTAD", "dsQMBTSD"}) {
    ui::DataSource& rows = ds(name);
    if (!rows.active()) continue;
    // The views hold them at two levels: the second is posted first.
    if (!Write(rows, [](ui::DataSource& d) {
          if (d.RevisionUnposted(2)) d.RevisionPost(2);
          d.Post();
        })) {
      messages().ShowErrors();
      return false;
    }
  }
  return true;
}

bool BatchEntryScreen::UpdateEntry() {
  gb_.Saving = true;
  bool updated = false;
  // A line the view refuses stops the save before the header is touched.
  if (gb_.EntryType == 0 || Write(ds("dsQMBTDT"), [](ui::DataSource& d) { d.Update(); })) {
    if (BatchValue(QM_FIELD(QMBCTL, BATCHTYPE)).Int() == kEftBatch) {
      ui::DataSource& payee = ds("dsQMBTMS");
      Write(payee, [](ui::DataSource& d) { d.Read(); });
      if (!Write(payee, [](ui::DataSource& d) { d.Verify(); })) messages().ShowErrors();
    }
    updated = Write(ds("dsQMBTHD"), [](ui::DataSource& d) { d.Update(); }) &&
              PostAppliedDocuments();
  }
  if (!updated) messages().ShowErrors();
  gb_.Saving = false;
  return updated;
}

bool BatchEntryScreen::SavePending() {
  if (!user_mode() || !UIAppIsOpen()) return false;
  return UIEnabled(kSaveButton) && Shown(kSaveButton);
}

bool BatchEntryScreen::ScreenMayClose() {
  try {
    return !SavePending() || !AskSaveChanges();
  } catch (...) {
    errors().Catch(std::current_exception());
    ShellOnError(Epilogue::kStandard);
    return false;
  }
}

bool BatchEntryScreen::AskSaveChanges() {
  try {
    if (gb_.BatchViewOnly || gb_.BatchReadyToPost) return false;
    if (!UIEnabled(kSaveButton) || gb_.EntryMode == kNoEntryInEdit) return false;
    messages().MsgText = gb_.EntryMode == kNewEntry
                             ? messages().GetMsg(20408, HeaderValue(QM_FIELD(QMBTHD, ENTRYNO)))
                             : messages().GetMsg(20409);
    switch (messages().AskYesNoCancelPlain(messages().MsgText, messages().MsgTitle,
                                           kSecondButtonDefault)) {
      case ui::kAnswerYes:
        DoSave();
        // A save that failed stops whatever asked.
        return !gb_.EntrySaved;
      case ui::kAnswerNo:
        RequeryDetails();
        Enable(kSaveButton, false);
        return false;
      default:
        messages().ClearErrors();
        return true;
    }
  } catch (...) {
    errors().Clear();
    return false;
  }
}

bool BatchEntryScreen::RequeryDetails() {
  const std::string filter =
      "BATCHID = " + host::db::FilterQuote(BatchValue(QM_FIELD(QMBCTL, BATCHID)).Text()) +
      " AND ENTRYNO = " + host::db::FilterQuote(HeaderValue(QM_FIELD(QMBTHD, ENTRYNO)).Text());
  // The guard holds the line reactions off while the lines change; it is
  // cleared whatever the query answers.
  line_guard_ = true;
  try {
    gb_.HoldOpenDocEvents = true;
    ds("dsQMBTDT").FilterSelect(filter, true, 0, 1);
    ds("dsQMBTDT_Search").FilterSelect(filter, true, 0, 1);
    gb_.HoldOpenDocEvents = false;
    line_guard_ = false;
    RefreshGrid();
    return true;
  } catch (...) {
    line_guard_ = false;
    gb_.HoldOpenDocEvents = false;
    messages().ShowErrorMsg(CaughtText());
    return false;
  }
}

// ---- Delete

void BatchEntryScreen::DeleteButton() {
  if (!user_mode() || !UIAppIsOpen()) return;
  desktop().DoEvents();
  DeleteEntry();
  desktop().mouse_pointer = ui::kPointerDefault;
}

void BatchEntryScreen::DeleteEntry() {
  if (gb_.BatchViewOnly || gb_.BatchReadyToPost) return;
  const std::string number = HeaderValue(QM_FIELD(QMBTHD, ENTRYNO)).Text();
  if (messages().AskYesNo(messages().GetMsg(20410, Value(number)), messages().MsgTitle) !=
      ui::kAnswerYes) {
    return;
  }
  ui::DataSource& header = ds("dsQMBTHD");
  const int pointer = desktop().mouse_pointer;
  desktop().mouse_pointer = ui::kPointerHourglass;
  try {
    bool deleted = false;
    try {
      deleted = header.Delete();
    } catch (...) {
      errors().Clear();
    }
    if (!deleted || header.LastReturnCode() != 0) {
      messages().ShowErrors();
    } else {
      DisableEditButtons();
      Enable("APP_Post_Button", false);
      RefreshBatchTotals();
      // The next entry, else the one before, else a new one; then the
      // batch's entries are the browse again.
      gb_.EntryMode = kNoEntryInEdit;
      gb_.CurrentEntryNo.clear();
      const std::string batch = host::db::FilterQuote(BatchValue(QM_FIELD(QMBCTL, BATCHID)).Text());
      const std::string entry = host::db::FilterQuote(number);
      bool moved = false;
      SuspendLineEvents();
      try {
        header.FilterSelect("BATCHID = " + batch + " AND ENTRYNO > " + entry, true, 0, 1);
        moved = header.FilterFetch(false);
        if (!moved) {
          header.FilterSelect("BATCHID = " + batch + " AND ENTRYNO < " + entry, false, 0, 1);
          moved = header.FilterFetch(false) &&
                  std::stoi("0" + HeaderValue(QM_FIELD(QMBTHD, ENTRYNO)).Text()) > 0;
        }
        header.FilterSelect(EntriesFilter(BatchValue(QM_FIELD(QMBCTL, BATCHID)).Text()), true, 0,
                            1);
      } catch (...) {
        errors().Clear();
        moved = false;
      }
      ResumeLineEvents();
      if (moved) {
        EntryNumberChanged();
      } else {
        NewEntry();
      }
    }
  } catch (...) {
    messages().ShowInfoMsg(CaughtText());
  }
  desktop().mouse_pointer = pointer;
}

// ---- A new entry and another entry

void BatchEntryScreen::NewEntry() {
  if (AskSaveChanges()) return;
  ui::ViewGrid& grid = lines_grid();
  grid.Set(ui::props::kRedraw, false);
  Enable("APP_Post_Button", false);
  auto start = [this] {
    ds("dsQMBTHD").Init();
    if (ds("dsQMDISTH").active()) ds("dsQMDISTH").Init();
    if (gb_.OpenDocDS != nullptr) gb_.OpenDocDS->RevisionCancel(0);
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
  Enable("APP_Allocate_Button", false);
  gb_.Loading = true;
  SetTotalsCurrency();
  ArrangeRateControls();
  gb_.Loading = false;
  gb_.EntryMode = kNewEntry;
  control().Item(kSaveButton).Set(ui::props::kCaption, gb_.AddCaption);
}

void BatchEntryScreen::PrepareNewEntry() {
  gb_.NewEntryPreparing = true;
  try {
    SetAmountColumnsHidden(false);
    ApplyFormLoaded = false;
    gb_.BatchRetrieved = gb_.BatchRetrieved && gb_.BatchViewOnly;
    ResetEntryState();
    const std::int16_t type =
        static_cast<std::int16_t>(BatchValue(QM_FIELD(QMBCTL, BATCHTYPE)).Int());
    const bool later_deposit = gb_.PrintDeposit && type != kTransferBatch &&
                               HeaderValue(QM_FIELD(QMBTHD, ENTRYNO)).Int() > 1;
    // Every entry after the first of a deposit keeps the first's currency.
    const bool currency = !later_deposit && type != kTransferBatch;
    for (const char* c : {"fecQMBTHD_BT2GLCURSR", "fecQMBTHD_BT2GLRTTYP", "fecQMBTHD_BT2GLRATE",
                          "fecQMBTHD_BT2GLRATE_EX", "fecQMBTHD_BK2GLRATE",
                          "fecQMBTHD_BK2GLRATE_EX"}) {
      Enable(c, currency);
    }
    if (type == kTransferBatch) {
      for (const char* c : {"fecQMBTHD_BT2GLRTTYP", "fecQMBTHD_BT2GLRATE",
                            "fecQMBTHD_BT2GLRATE_EX"}) {
        Enable(c, true);
      }
      SetShown("fecQMBTHD_BK2GLRATE", false);
      SetShown("fecQMBTHD_BK2GLRATE_EX", false);
    }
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
    if (main().company().multicurrency && !Enabled("fecQMBTHD_BT2GLCURSR") &&
        BatchValue(QM_FIELD(QMBCTL, BATCHTYPE)).Int() != kTransferBatch) {
      Enable("fecQMBTHD_BT2GLCURSR",
             !gb_.BatchViewOnly && !gb_.BatchReadyToPost && !gb_.BatchRetrieved);
    }
  });
  TryStep([&] {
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
  if (messages().SuppressMessages || gb_.BatchOpening) return;
  ui::DataSource& header = ds("dsQMBTHD");
  if (!header.active()) return;
  const std::string number = HeaderValue(QM_FIELD(QMBTHD, ENTRYNO)).Text();
  if (!gb_.CurrentEntryNo.empty() && number == gb_.CurrentEntryNo) return;
  if (AskSaveChanges()) return;  // the header keeps the number typed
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
    gb_.Loading = false;
    errors().Clear();
  }
  grid.Set(ui::props::kRedraw, true);
}

bool BatchEntryScreen::ReloadEntry() {
  if (gb_.OpenedForBatch || gb_.OpenedForEntry) gb_.Loading = false;
  ui::DataSource& header = ds("dsQMBTHD");
  SuspendLineEvents();
  bool exists = false;
  try {
    exists = header.Exists() && header.Read();
    if (!exists) {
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
    Enable("APP_Allocate_Button",
           gb_.EntryType == 0 ? false : (gb_.EntryChequePrinted ? true : editable));
  }
  gb_.Loading = was_loading;
}

void BatchEntryScreen::UpdateJobsButton() {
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
  facts.source_ledger = Trimmed(BatchValue(QM_FIELD(QMBCTL, SRCELEDGER)).Text());
  facts.single_reference = BatchValue(QM_FIELD(QMBCTL, SINGLEREF)).Int() == 1;
  try {
    ui::DataSource& detail = ds("dsQMBTDT");
    facts.alloc_mode = detail.Exists() ? detail.FieldValue(QM_FIELD(QMBTDT, ALLOCMODE)).Int() : 0;
  } catch (...) {
    errors().Clear();
  }
  switch (PrintRule(facts)) {
    case PrintButton::kEnable: Enable("APP_Print_Button", true); break;
    case PrintButton::kDisable: Enable("APP_Print_Button", false); break;
    case PrintButton::kLeave: break;
  }
}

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
  return !raised && d.LastReturnCode() == 0;
}

std::string BatchEntryScreen::CaughtText() {
  errors().Catch(std::current_exception());
  std::string text = errors().current().description;
  errors().Clear();
  return text;
}

std::string QuoteTyped(const std::string& value) { return host::db::FilterQuote(Trimmed(value)); }

std::string EntriesFilter(const std::string& batch) {
  return "BATCHID = " + host::db::FilterQuote(batch) + " AND ENTRYNO > " +
         host::db::FilterQuote("00000");
}

std::string Trimmed(const std::string& text) { return std::string(host::core::TrimBlanksBothEnds(text)); }

}  // namespace screens::batch_entry
