// The detail line source's notifications on the screen (a line about to be
// left, a line changed: what the grid, the header and the buttons then
// show) and what the entry's lines decide, read from the few lines that
// decide it, with the entry's total when it is asked for.
#include <cmath>
#include <string>

#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "host/core/decimal.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"
#include "host/ui/names.h"

namespace screens::batch_entry {

namespace ui = host::ui;
using framework::kSaveButton;
using ui::Value;

namespace {

// Reasons of a record-changed notification that move to another line.
bool MovedToAnotherLine(std::int32_t reason) {
  return reason == ui::kReasonRead || reason == ui::kReasonNext ||
         reason == ui::kReasonPrevious || reason == ui::kReasonEnd ||
         reason == ui::kReasonPosition;
}

// A field of the numbered set (AMTTAX1 .. AMTTAX5).
bool OfSet(const std::string& field, const char* prefix) {
  const std::string p = prefix;
  return field.size() == p.size() + 1 && field.compare(0, p.size(), p) == 0 &&
         field.back() >= '1' && field.back() <= '5';
}

}  // namespace

// ---- The line source's notifications

bool BatchEntryScreen::DetailRecordChanging(std::int32_t reason, const std::string&) {
  if (line_guard_ || gb_.Saving || gb_.LineEventsSuspended || reason == ui::kReasonInit) {
    return false;
  }
  if (reason != ui::kReasonDelete) return false;
  ui::DataSource& d = ds("dsQMBTDT");
  try {
    if (d.FieldValue(QM_FIELD(QMBTDT, SWALLOCATE)).Int() != 0) {
      const std::string type = host::core::TrimmedBlanksBothEnds(
          control().Item("fecQMBTHD_ENTRYTYPE").Get(ui::props::kText).Text());
      messages().ShowErrorMsg("You cannot delete the detail of an " + type +
                              " entry. Delete the entire entry.");
      d.Read();
      return true;
    }
    if (d.FieldValue(QM_FIELD(QMBTDT, DETAILNO)).Int() > 0) {
      if (messages().AskYesNo(messages().GetMsg(20412), messages().MsgTitle) != ui::kAnswerYes) {
        return true;
      }
    } else if (BatchValue(QM_FIELD(QMBCTL, BATCHTYPE)).Int() != kTransferBatch) {
      Enable("fecQMBTHD_BT2GLCURSR",
             !gb_.BatchViewOnly && !gb_.BatchReadyToPost && !gb_.BatchRetrieved);
    }
  } catch (...) {
    errors().Clear();
  }
  if (!gb_.BatchViewOnly && !gb_.BatchReadyToPost) Enable(kSaveButton, true);
  return false;
}

void BatchEntryScreen::DetailRecordChanged(std::int32_t reason, const std::string& field) {
  if (line_guard_ || gb_.Saving) return;
  line_guard_ = true;
  ui::DataSource& d = ds("dsQMBTDT");
  ui::ViewGrid& grid = lines_grid();
  auto show = [this](const char* control_name) {
    try {
      static_cast<ui::FieldEditControl&>(control().Item(control_name)).RecordShown();
    } catch (...) {
      errors().Clear();
    }
  };
  auto read_row = [&] {
    const int row = grid.current_row();
    if (row > 0) TryStep([&] { grid.ReadRow(row); });
  };
  if (!gb_.BatchViewOnly) {
    TryStep([&] {
      entry_total_ = HeaderValue(QM_FIELD(QMBTHD, TOTAMOUNT)).Number();
      entry_total_owed_ = false;
    });
  }
  switch (reason) {
    case ui::kReasonInit: {
      TryStep([&] { SetLineCommands(grid.current_row()); });
      TryStep([&] {
        d.Put(QM_FIELD(QMBTDT, PROCESSCMD), Value(0), false);
        d.Process();
      });
      if (gb_.QuickMode) {
        // The source code first: its own description would replace the
        // one carried.
        TryStep([&] {
          if (!quick_source_.empty()) d.Put(QM_FIELD(QMBTDT, SRCECODE), Value(quick_source_), true);
        });
        TryStep([&] {
          d.Put(QM_FIELD(QMBTDT, TEXTDESC),
                Value(quick_description_.empty() ? HeaderValue(QM_FIELD(QMBTHD, TEXTDESC)).Text()
                                                 : quick_description_),
                true);
        });
        TryStep([&] { d.Put(QM_FIELD(QMBTDT, COMMENTS), Value(quick_comments_), true); });
      }
      read_row();
      // While a new entry or a batch is being prepared the line load that
      // follows clears the guard (and so does the end of the preparation).
      if (gb_.LineEventsSuspended || gb_.NewEntryPreparing || gb_.BatchOpening) return;
      if (BatchValue(QM_FIELD(QMBCTL, SWDFLTSRCE)).Int() != 0) {
        TryStep([&] {
          d.Put(QM_FIELD(QMBTDT, PROCESSCMD), Value(6), false);
          d.Process();
          d.Put(QM_FIELD(QMBTDT, PROCESSCMD), Value(0), false);
        });
        read_row();
      }
      if (!gb_.BatchViewOnly && !gb_.BatchReadyToPost) Enable(kSaveButton, true);
      break;
    }
    case ui::kReasonInsert:
    case ui::kReasonProcess:
    case ui::kReasonDelete:
      show("fecQMBTHD_TOTAMOUNT");
      if (gb_.TaxColumnsShown) show("fecQMBTHD_TOTTAX");
      if (reason == ui::kReasonInsert) {
        Enable("fecQMBCTL_BANKCODE", false);
        // The line just stored is the line shown: its commands follow it
        // (Allocate for an entry's first line), as when the user comes to it.
        TryStep([&] { SetLineCommands(grid.new_row() != 0 ? grid.new_row() : grid.current_row()); });
      }
      if (reason != ui::kReasonProcess) TryStep([&] { UpdateCurrencyLock(); });
      break;
    case ui::kReasonField:
      if (field == QM_FIELD(QMBTDT, SRCECODE) || field == QM_FIELD(QMBTDT, ACCTID)) {
        read_row();
        if (field == QM_FIELD(QMBTDT, SRCECODE)) Enable("fecQMBTHD_ENTRYTYPE", false);
        if (HeaderValue(QM_FIELD(QMBTHD, NODETAILS)).Int() == 0 && gb_.TaxColumnsShown &&
            gb_.EntryType == 0) {
          show("fecQMBTHD_CLASSTYPE");
        }
      } else if (field == QM_FIELD(QMBTDT, DEBITAMT) || field == QM_FIELD(QMBTDT, CREDITAMT)) {
        read_row();
        TryStep([&] { RefreshTaxTotals(); });
      } else if (field == QM_FIELD(QMBTDT, GLAMOUNT)) {
        show("fecQMBTHD_BT2GLRATE");
        TryStep([&] { d.Update(); });
        read_row();
        if (!gb_.BatchViewOnly && !gb_.BatchReadyToPost) Enable(kSaveButton, true);
      } else if (OfSet(field, QM_FIELD_STEM(QMBTDT, AMTTAX)) || OfSet(field, QM_FIELD_STEM(QMBTDT, BASETAX))) {
        TryStep([&] { CalculateLineTax(); });
      } else if (OfSet(field, QM_FIELD_STEM(QMBTDT, SWTAXINCL)) ||
                 OfSet(field, QM_FIELD_STEM(QMBTDT, TAXCLASS))) {
        if (field == QM_FIELD(QMBTDT, SWTAXINCL1) || field == QM_FIELD(QMBTDT, TAXCLASS1))
          TryStep([&] { RefreshTaxTotals(); });
      } else if (field == QM_FIELD(QMBTDT, SWMANLTX)) {
        if (d.FieldValue(QM_FIELD(QMBTDT, SWMANLTX)).Int() == 0) TryStep([&] { CalculateLineTax(); });
        read_row();
      }
      // The job switch decides the Jobs button.
      if (field == QM_FIELD(QMBTDT, SWJOB)) UpdateJobsButton();
      MarkEntryChanged();
      break;
    default:
      if (MovedToAnotherLine(reason)) {
        TryStep([&] { SetLineCommands(grid.current_row()); });
        UpdateJobsButton();
      }
      break;
  }
  if (reason == ui::kReasonInsert || reason == ui::kReasonDelete ||
      reason == ui::kReasonUpdate || reason == ui::kReasonFields) {
    MarkEntryChanged();
  }
  if (d.LastReturnCode() != 0) messages().ShowErrors();
  line_guard_ = false;
}

// ---- The entry's lines

// What the entry's lines decide is read from the few lines that decide it,
// not from a walk of every line: the first line (the refund flag, the job
// column), the second (the job column), the last (the amount columns follow
// the last line that sets them) and, for an A/P or A/R entry whose first and
// last lines do not allocate, whether another line does (one count). The
// lines' sum is owed until it is asked for (EntryTotal): nothing shown
// depends on it, and a line's change replaces it with the header's total.
void BatchEntryScreen::ScanEntryLines() {
  if (!RequeryDetails()) return;
  line_guard_ = true;
  try {
    ui::DataSource& walk = ds("dsQMBTDT_Search");
    ui::DataSource& current = ds("dsQMBTDT");
    const bool jobs = main().applications().pm;
    const bool payee_entry = gb_.EntryType == 1 || gb_.EntryType == 2;
    const bool transfer = BatchValue(QM_FIELD(QMBCTL, BATCHTYPE)).Int() == kTransferBatch;
    const auto allocates = [&] {
      return payee_entry && walk.FieldValue(QM_FIELD(QMBTDT, SWALLOCATE)).Int() != 0;
    };
    if (walk.GoTop()) {
      host::core::Decimal amount;
      host::core::Decimal::Parse(
          host::core::TrimmedBlanksBothEnds(walk.FieldValue(QM_FIELD(QMBTDT, DTLAMOUNT)).Text()), &amount);
      refund_ = amount.Sign() < 0 && gb_.EntryType == 2;
      bool any_allocates = allocates();
      bool last_allocates = any_allocates;
      // One line or more: a second, and the last when it is another.
      const bool more = walk.GoNext();
      if (jobs && (more || gb_.EntryType == 0)) lines_grid().Column(QM_FIELD(QMBTDT, SWJOB)).editable = true;
      if (more && walk.GoBottom()) {
        last_allocates = allocates();
        any_allocates = any_allocates || last_allocates ||
                        (payee_entry &&
                         walk.FilterCount(walk.Get(ui::props::kBrowseFilter).Text() +
                                              " AND " + QM_FIELD(QMBTDT, SWALLOCATE) + " != 0",
                                          walk.Get(ui::props::kOrder).Int()) > 0);
      }
      // Every allocation line shows or hides the amount columns by the
      // current line's mode, every other line (outside a transfer batch)
      // shows them: the last line that does decides.
      // A last allocation line stored without a mode decides nothing, and
      // the current line's mode is put as 0.
      if (last_allocates && walk.FieldValue(QM_FIELD(QMBTDT, ALLOCMODE)).empty()) {
        if (current.Exists()) current.Put(QM_FIELD(QMBTDT, ALLOCMODE), Value(0), false);
      } else if (last_allocates || (transfer && any_allocates)) {
        SetAmountColumnsHidden(current.FieldValue(QM_FIELD(QMBTDT, ALLOCMODE)).Int() ==
                               kAppliesDocument);
      } else if (!transfer) {
        SetAmountColumnsHidden(false);
      }
      if (any_allocates) Enable("fecQMBTHD_BT2GLCURSR", false);
    }
    Enable("fecQMBTHD_ENTRYTYPE", HeaderValue(QM_FIELD(QMBTHD, NODETAILS)).Int() <= 0 &&
                                      !gb_.BatchViewOnly && !gb_.BatchReadyToPost);
    entry_total_owed_ = true;
  } catch (...) {
    messages().ShowErrorMsg(CaughtText());
  }
  line_guard_ = false;
}

double BatchEntryScreen::EntryTotal() {
  if (!entry_total_owed_) return entry_total_;
  const bool guard = line_guard_;
  line_guard_ = true;
  try {
    ui::DataSource& walk = ds("dsQMBTDT_Search");
    host::core::Decimal total = host::core::Decimal::FromInt(0);
    for (bool more = walk.GoTop(); more; more = walk.GoNext()) {
      host::core::Decimal amount, sum;
      if (host::core::Decimal::Parse(
              host::core::TrimmedBlanksBothEnds(walk.FieldValue(QM_FIELD(QMBTDT, DTLAMOUNT)).Text()),
              &amount) == host::status::kOk &&
          total.Add(amount, &sum) == host::status::kOk) {
        total = sum;
      }
    }
    entry_total_ = Value(total.ToString()).Number();
    entry_total_owed_ = false;
  } catch (...) {
    errors().Clear();
  }
  line_guard_ = guard;
  return entry_total_;
}
}  // namespace screens::batch_entry
