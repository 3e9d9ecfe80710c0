// An entry saved and deleted on the screen: the save (insert or update,
// the applied documents and job lines with it), the question asked before
// unsaved work is left, the lines read again, and the delete.
#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "screens/framework/filter_texts.h"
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
      if (host::core::TrimmedBlanksBothEnds(BatchValue(QM_FIELD(QMBCTL, SRCELEDGER)).Text()) != "AP" &&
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
  const std::string filter = EntryRowsFilter(BatchValue(QM_FIELD(QMBCTL, BATCHID)).Text(),
                                             HeaderValue(QM_FIELD(QMBTHD, ENTRYNO)).Text());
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
      const std::string batch =
          framework::TextCondition(QM_FIELD(QMBTHD, BATCHID), "=",
                                   BatchValue(QM_FIELD(QMBCTL, BATCHID)).Text());
      const auto entry = [&](const char* op) {
        return " AND " + framework::TextCondition(QM_FIELD(QMBTHD, ENTRYNO), op, number);
      };
      bool moved = false;
      SuspendLineEvents();
      try {
        header.FilterSelect(batch + entry(">"), true, 0, 1);
        moved = header.FilterFetch(false);
        if (!moved) {
          header.FilterSelect(batch + entry("<"), false, 0, 1);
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
}  // namespace screens::batch_entry
