// The batch chosen: its read, the state it is shown in (editable,
// view-only, Ready To Post), its lock, and the layout by batch type.
#include <algorithm>

#include "QMOPTIO/layout.h"
#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "host/db/filter.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"
#include "host/ui/names.h"

namespace screens::batch_entry {

namespace QMOPTIO = qm::setup::QMOPTIO;

namespace ui = host::ui;
using ui::Value;

namespace {

// The batch read's answer for an unreadable batch (that for a batch of
// another user is kBatchOfAnotherUser).
constexpr std::int32_t kBatchUnreadable = 9002;
// The batch view's commands on its lock (PROCESSCMD).
constexpr std::int32_t kTakeLock = 2;
constexpr std::int32_t kReleaseLock = 3;

}  // namespace

bool BatchEntryScreen::LockBatch(const std::string& batch) {
  try {
    ui::DataSource& lock = ds("dsQMBCTL_MU");
    lock.Put(QM_FIELD(QMBCTL, BATCHID), Value(batch), false);
    lock.Put(QM_FIELD(QMBCTL, PROCESSCMD), Value(kTakeLock), false);
    lock.Process();
    if (lock.LastReturnCode() != 0) {
      // The screen says who holds it (26118): the lock manager's own
      // words are not shown as well.
      messages().ClearErrors();
      return false;
    }
    locked_batch_ = batch;
    return true;
  } catch (...) {
    // A lock call that failed took no lock: the batch is not ours to edit.
    errors().Clear();
    messages().ClearErrors();
    return false;
  }
}

void BatchEntryScreen::UnlockBatch(const std::string& batch) {
  try {
    ui::DataSource& lock = ds("dsQMBCTL_MU");
    if (!lock.active()) return;
    lock.Put(QM_FIELD(QMBCTL, BATCHID), Value(batch), false);
    lock.Put(QM_FIELD(QMBCTL, PROCESSCMD), Value(kReleaseLock), false);
    lock.Process();
    if (locked_batch_ == batch) locked_batch_.clear();
  } catch (...) {
    errors().Clear();
  }
}

bool BatchEntryScreen::ReadBatchState() {
  ui::DataSource& batch = ds("dsQMBCTL");
  const std::string shown = BatchValue(QM_FIELD(QMBCTL, BATCHID)).Text();
  if (shown == kNoBatch) return false;
  gb_.BatchRetrieved = false;
  SetShown("fecTransDrillDown", false);
  std::string refused;
  try {
    batch.Read();
  } catch (...) {
    refused = CaughtText();
  }
  gb_.LastBatchReadCode = batch.LastReturnCode();
  const std::int32_t code = gb_.LastBatchReadCode;
  if (code != kBatchUnreadable && code != kBatchOfAnotherUser && !batch.Exists()) return false;

  gb_.PreviousBatchID = gb_.CurrentBatchID;
  gb_.CurrentBatchID = shown;

  auto view_only = [this] {
    gb_.BatchViewOnly = true;
    gb_.BatchReadyToPost = false;
    SetNewEntryButton(false);
  };
  if (code == kBatchUnreadable) {
    Enable("fecQMBCTL_BANKCODE", false);
    view_only();
    // The view's words, also when its refusal came with the read's error.
    if (messages().ErrorCount() == 0 && !refused.empty()) messages().PutErrorMsg(refused);
    messages().ShowErrors();
  } else if (code == kBatchOfAnotherUser) {
    SetBatchCommands(false);
    SetEntryEditable(false);
    DisableEditButtons();
    messages().ShowErrors();
    // The batch of another user is not shown: the one before comes back.
    gb_.CurrentBatchID = gb_.PreviousBatchID;
    try {
      batch.Put(QM_FIELD(QMBCTL, BATCHID), Value(gb_.PreviousBatchID), false);
    } catch (...) {
      errors().Clear();
    }
    return false;
  } else if (BatchValue(QM_FIELD(QMBCTL, STATUS)).Int() == kPostedBatch) {
    view_only();
    required_markers_ = false;
    SetShown("fecTransDrillDown", gb_.OpenedFromSageDrill ||
                                      !(gb_.OpenedFromDrillDown && !gb_.OpenedFromSageDrill));
  } else if (BatchValue(QM_FIELD(QMBCTL, SWTOPOST)).Int() != 0) {
    messages().ShowInfoMsg("", 26117, Value(shown));
    gb_.BatchReadyToPost = true;
    gb_.BatchViewOnly = false;
    SetNewEntryButton(false);
    required_markers_ = false;
  } else if (BatchValue(QM_FIELD(QMBCTL, ENTRYTYPE)).Int() == kRetrievedBatch &&
             BatchValue(QM_FIELD(QMBCTL, SRCELEDGER)).Text() != "QM") {
    SetShown("fecTransDrillDown", true);
    control().Item("fecTransDrillDown").Set(ui::props::kCaption, "Drill Down");
    if (ds("dsQMOPTIO").FieldValue(QM_FIELD(QMOPTIO, SWEDITRTRV)).Int() == 0) {
      messages().ShowInfoMsg("", 26121, Value(shown), BatchValue(QM_FIELD(QMBCTL, SRCELEDGER)));
      view_only();
      gb_.BatchRetrieved = true;
      gb_.CurrentEntryNo.clear();
      required_markers_ = false;
    } else {
      SetNewEntryButton(true);
      gb_.BatchViewOnly = gb_.BatchReadyToPost = false;
    }
  } else {
    SetNewEntryButton(true);
    gb_.BatchViewOnly = gb_.BatchReadyToPost = false;
    required_markers_ = true;
  }

  SuspendLineEvents();
  // The lock of the batch shown before goes first (only a lock we hold).
  if (!locked_batch_.empty() && locked_batch_ != shown) UnlockBatch(locked_batch_);
  gb_.BatchLockNotHeld = false;
  if (!gb_.BatchViewOnly && locked_batch_ != shown) {
    if (!LockBatch(shown)) {
      gb_.BatchLockNotHeld = true;
      gb_.BatchViewOnly = true;
      gb_.BatchReadyToPost = false;
      SetNewEntryButton(false);
      messages().ShowErrorMsg("", 26118, Value(shown));
    }
  }
  try {
    // The batch number is data: it reaches the filter quoted.
    ds("dsQMBTHD").FilterSelect(EntriesFilter(shown), true, 0, 1);
    // The walks of the entries (first, last, next) browse again with the
    // data source's browse filter: it names the batch as well, or a walk
    // would leave the batch (a batch without entries would show another
    // batch's first entry).
    ds("dsQMBTHD").Browse(EntriesFilter(shown), true);
  } catch (...) {
    errors().Clear();
  }
  ResumeLineEvents();
  return true;
}

void BatchEntryScreen::LayoutForBatchType() {
  auto& grid = static_cast<ui::ViewGrid&>(control().Item("avlcQMBTDT"));
  auto column = [&](const char* field) -> ui::GridColumn* {
    try {
      return &grid.Column(field);
    } catch (...) {
      errors().Clear();
      return nullptr;
    }
  };
  const std::int16_t type =
      static_cast<std::int16_t>(BatchValue(QM_FIELD(QMBCTL, BATCHTYPE)).Int());
  const framework::ActiveApplications& apps = main().applications();
  if (type == kNormalBatch || type == kEftBatch) {
    Enable("fecQMBTHD_REFERENCE", true);
    if (ui::GridColumn* c = column(QM_FIELD(QMBTDT, CREDITAMT)))
      c->caption = messages().GetMsg(20431);
    Enable("fecQMBTHD_BT2GLCURSR",
           !gb_.BatchViewOnly && !gb_.BatchReadyToPost && !gb_.EntryChequePrinted);
    SetAmountColumnsHidden(false);
    ShowJobsColumn();
    SetShown("fecQMBTHD_ENTRYTYPE", apps.ar || apps.ap);
    if (BatchValue(QM_FIELD(QMBCTL, SWPRINTDEP)).Int() != 0) {
      SetShown("fecQMBTHD_SWCASH", true);
      SetShown("fecQMBTHD_SWCHEQUE", false);
      if (apps.yp) SetShown("fecQMBTHD_SWEFT", false);
      SetShown("fecQMBCTL_TOTDEBIT", true);
      if (BatchValue(QM_FIELD(QMBCTL, SINGLEREF)).Int() == 0) {
        SetShown("fecQMBCTL_TOTDEBIT", false);
        control().Item("frameBalances").Set(ui::props::kHeight, 745);
      }
    } else {
      SetShown("fecQMBTHD_SWCASH", false);
      SetShown("fecQMBTHD_SWCHEQUE", true);
      SetShown("fecQMBTHD_SWEFT", type == kEftBatch);
      control().Item("frameBalances").Set(ui::props::kHeight, 1020);
      SetShown("fecQMBCTL_TOTDEBIT", true);
      SetShown("fecQMBCTL_TOTCREDIT", true);
      control().Item("fecQMBCTL_TOTCREDIT")
          .Set(ui::props::kTop, control().Item("frameBalances").Top() + 715);
    }
    SetShown("fecQMBCTL_TOTDEBIT", true);
  } else if (type == kTransferBatch) {
    if (ui::GridColumn* c = column(QM_FIELD(QMBTDT, CREDITAMT))) {
      c->caption = messages().GetMsg(20498);
      c->visible = true;
    }
    Enable("fecQMBTHD_REFERENCE", true);
    SetShown("fecQMBTHD_ENTRYTYPE", false);
    control().Item("fecQMBTHD_MISCCODE").Set(ui::props::kCaption, messages().GetMsg(20464));
    Enable("fecQMBTHD_BT2GLCURSR", false);
    if (ui::GridColumn* c = column(QM_FIELD(QMBTDT, DEBITAMT))) c->visible = false;
    if (ui::GridColumn* c = column(QM_FIELD(QMBTDT, SWJOB))) c->visible = false;
    for (const char* c : {"APP_Jobs_Button", "fecQMBTHD_SWCASH", "fecQMBCTL_TOTDEBIT"}) {
      SetShown(c, false);
    }
    SetShown("fecQMBCTL_TOTCREDIT", true);
    control().Item("fecQMBCTL_TOTCREDIT")
        .Set(ui::props::kTop, control().Item("frameBalances").Top() + 420);
    control().Item("frameBalances").Set(ui::props::kHeight, 745);
  }
  FitBalancesFrame();
}

void BatchEntryScreen::FitBalancesFrame() {
  // The frame's heights above are for captions above their boxes; here a
  // row is a caption and its box side by side, 300 twips high, so the
  // frame grows to keep its lowest shown box inside its border.
  ui::Control& frame = control().Item("frameBalances");
  double bottom = 0;
  for (const char* c : {"fecQMBCTL_CNTENTRY", "fecQMBCTL_TOTDEBIT", "fecQMBCTL_TOTCREDIT"}) {
    const ui::Control& box = control().Item(c);
    if (box.Get(ui::props::kVisible).Bool()) bottom = std::max(bottom, box.Top() + box.Height());
  }
  constexpr double kInside = 90;
  if (bottom + kInside > frame.Top() + frame.Height()) {
    frame.Set(ui::props::kHeight, bottom + kInside - frame.Top());
  }
}

}  // namespace screens::batch_entry
