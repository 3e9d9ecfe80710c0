// QM1100 Batch List: the list's loading and the refresh rule, the button
// states, the cell texts and toggles, the typed batch and bank, the
// launches and the screen's maker.
#include "batch_list_screen.h"

#include <cstdlib>

#include "batch_list_layout.h"
#include "QMBANK/layout.h"
#include "QMBCTL/layout.h"
#include "QMBTHD/layout.h"
#include "QMOPTIO/layout.h"
#include "screens/framework/field_names.h"
#include "host/db/filter.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "screens/framework/screen_sources.h"
#include "screens/framework/small_forms.h"
#include "screens/framework/text_routines.h"

namespace screens::batch_processing {

namespace ui = host::ui;
namespace QMBANK = qm::setup::QMBANK;
namespace QMBTHD = qm::batch::QMBTHD;
namespace QMOPTIO = qm::setup::QMOPTIO;
using ui::Value;

// ---- Loading

bool BatchListScreen::GoNewest() {
  // The newest batch is the last one in ascending order and the first in descending order. False
  // means that there is no batch or that the move failed.
  try {
    return Ascending() ? batches().GoBottom() : batches().GoTop();
  } catch (const ui::UiException&) {
    errors().Clear();
    return false;
  }
}

// Rebuilds the list from the filter boxes and the direction, and leaves the newest batch current.
// It may also close the screen, so callers that go on working test UIAppIsOpen afterwards.
void BatchListScreen::LoadList() {
  // The former value is kept because ReloadKeeping and ScreenStartUp call this with loading_
  // already set. While it is set, the record handlers ignore the moves made here.
  const bool was_loading = loading_;
  loading_ = true;
  list_->Set(ui::props::kRedraw, false);
  try {
    // The filter and its key belong together. The key must be set before Browse, which walks the
    // records in the current order.
    const ListFilter lf = BatchListFilter(Checked(kShowAll), Checked(kBankOnly), BankField());
    // The browse the list reads its rows from.
    batches().Set(ui::props::kOrder, lf.key);
    batches().Browse(lf.filter, Ascending());
    const bool any = GoNewest();
    // A posting run must not be under way while the list reads.
    if (!framework::PassPostingLock(services(), &control(), wait_pause)) {
      // The flag is restored before the close, since this way out skips the end of the method.
      loading_ = was_loading;
      CloseButton();
      return;
    }
    if (!any) {
      list_->ClearRows();
    } else if (Ascending()) {
      // The newest batch is the last: the list opens on its last page,
      // read from the end, not on every batch before it, and shows it
      // before the batches are counted (the count numbers them when idle).
      list_->RefreshAtEndCountedLater();
      list_->Set(ui::props::kRedraw, true);
    } else {
      // In descending order the newest batch is on the first page, so an ordinary refresh reaches
      // it. Its bookmark is then used to select its row.
      list_->Refresh();
      const Value mark = batches().RecordBookMark();
      list_->Set(ui::props::kRedraw, true);
      list_->GoToBookMark(mark);
    }
  } catch (const ui::UiException& e) {
    errors().Clear();
    messages().ShowErrorMsg(e.what());
  }
  // Repeated for the path through the catch, which would otherwise leave the list frozen.
  list_->Set(ui::props::kRedraw, true);
  loading_ = was_loading;
  // In a nested load the outer caller sets the buttons once it has chosen the batch.
  if (!loading_) ButtonStates();
}

void BatchListScreen::RefreshList() {
  // Status, bank and batch are taken before the load, which moves the current record to the newest
  // batch.
  const std::int32_t status = Batch(QM_FIELD(QMBCTL, STATUS)).Int();
  const std::string bank = host::core::Trimmed(Batch(QM_FIELD(QMBCTL, BANKCODE)).Text());
  const std::string batch = Batch(QM_FIELD(QMBCTL, BATCHID)).Text();
  LoadList();
  if (!UIAppIsOpen() || batch.empty()) return;
  // Judged on the values from before the load. A posted batch with the show-all box off, for
  // example, is not looked for again.
  const bool still_listed = (Checked(kShowAll) || (status != kDeletedBatch && status != kPostedBatch)) &&
                            (!Checked(kBankOnly) || BankField() == bank);
  if (!still_listed) return;  // the load left the newest batch current
  SelectListed(batch);
}

// Reloads and returns to the same batch if the list still takes it. Unlike RefreshList it leaves
// that test to SelectListed, which reads the batch afresh, so a batch just posted or deleted is
// judged by its new state.
void BatchListScreen::ReloadKeeping() {
  const std::string batch = Batch(QM_FIELD(QMBCTL, BATCHID)).Text();
  const bool was = loading_;
  // Held on so that LoadList does not set the buttons for the newest batch first; they are set
  // once, at the end.
  loading_ = true;
  LoadList();
  loading_ = was;
  if (UIAppIsOpen() && !batch.empty()) SelectListed(batch);
  if (!loading_) ButtonStates();
}

void BatchListScreen::SelectListed(const std::string& batch) {
  ui::DataSource& b = batches();
  if (list_->Empty()) return;
  // Nothing to do when the batch is already current. Both numbers are trimmed, so padding makes no
  // difference.
  if (host::core::Trimmed(Batch(QM_FIELD(QMBCTL, BATCHID)).Text()) == host::core::Trimmed(batch)) return;
  Value mark;
  // With events on, putting the number would look like a typed batch and run BatchTyped, which can
  // reload the list and come back here. They go on again after a failure too, because the catch
  // falls through to that line.
  b.SetFireEvents(false);
  try {
    const Value current = b.RecordBookMark();
    b.Put(QM_FIELD(QMBCTL, BATCHID), Value(batch), false);
    // Only a batch the list's filter takes has a row: a bookmark of any
    // other would be placed among the rows by its key.
    const bool listed = b.Read() &&
                        (Checked(kShowAll) || Batch(QM_FIELD(QMBCTL, ACTIVESW)).Text() == "A") &&
                        (!Checked(kBankOnly) ||
                         host::core::Trimmed(Batch(QM_FIELD(QMBCTL, BANKCODE)).Text()) == BankField());
    // The tests above repeat the conditions of BatchListFilter, so the two must change together.
    // Without a mark the selection stays on the batch the load chose.
    if (listed) mark = b.RecordBookMark();
    b.GoToBookMark(current);
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  b.SetFireEvents(true);
  if (!mark.empty()) list_->GoToBookMark(mark);
}

// ---- Events

void BatchListScreen::ButtonStates() {
  if (loading_) return;
  // An empty bank field takes the bank of the current batch. loading_ is on during the put so that
  // BankChanged does not answer it and reload the list.
  if (BankField().empty()) {
    try {
      const std::string bank = host::core::Trimmed(Batch(QM_FIELD(QMBCTL, BANKCODE)).Text());
      if (!bank.empty()) {
        loading_ = true;
        ds("dsQMBANK").Put(QM_FIELD(QMBANK, BANKCODE), Value(bank), false);
        loading_ = false;
      }
    } catch (const ui::UiException&) {
      loading_ = false;
      errors().Clear();
    }
    return;
  }
  // Off first; just the last branch can turn it on, for a posted batch of the EFT type.
  Enable("APP_EFT_Button", false);
  const std::int32_t status = Batch(QM_FIELD(QMBCTL, STATUS)).Int();
  if (status == kOpenBatch || status == kPrintedBatch || status == kPartlyPostedBatch) {
    for (const char* b : {"APP_Save_Button", "APP_Print_Button", "APP_Post_Button"}) Enable(b, true);
    // A batch marked Ready To Post cannot be deleted until the mark is taken off.
    Enable("APP_Delete_Button", Batch(QM_FIELD(QMBCTL, SWTOPOST)).Int() == 0);
  } else if (status == kDeletedBatch) {
    for (const char* b : {"APP_Save_Button", "APP_Print_Button", "APP_Delete_Button", "APP_Post_Button"})
      Enable(b, false);
  } else {
    // Posted batches, batches being posted and unknown statuses can be opened and printed, but not
    // deleted or posted.
    Enable("APP_Save_Button", true);
    Enable("APP_Print_Button", true);
    Enable("APP_Delete_Button", false);
    Enable("APP_Post_Button", false);
    Enable("APP_EFT_Button", status == kPostedBatch &&
                                 Batch(QM_FIELD(QMBCTL, BATCHTYPE)).Int() == kEftBatch &&
                                 main().applications().yp);
  }
}

// Replaces the stored value of a cell, in the third argument, by the text to show. Columns without
// a case keep the text they came with.
void BatchListScreen::CellText(ui::Event& e) {
  if (e.args.size() < 4) return;
  const int row = e.args[0].Int();
  // The list binds kColumns in order: a cell's column names its field, so
  // each cell is told by its number without comparing names.
  const int col = e.args[1].Int();
  // Values come from the row being drawn, not from the current record, which is usually another
  // row. Blank text gives 0.
  const auto stored = [&](int column) { return Number(list_->FieldText(row, column)); };
  const auto presented = [&](const char* f, std::int32_t value) {
    // The view is asked for a field's texts once and the answer is kept for later cells. A failed
    // request is not kept, and the cell shows the bare number.
    auto known = presentations_.find(f);
    if (known == presentations_.end()) {
      try {
        known = presentations_.emplace(f, batches().Presentation(f)).first;
      } catch (const ui::UiException&) {
        errors().Clear();
        return std::to_string(value);
      }
    }
    for (const auto& [v, text] : known->second.list)
      if (v == value) return text;
    return std::to_string(value);
  };
  // Columns count from 1 in the order of kColumns, which makes Ready To Post 4 and Status 6. They
  // are worked out at compile time because they serve as case labels.
  constexpr int kStatus = ListColumn(QM_FIELD(QMBCTL, STATUS));
  constexpr int kBatchType = ListColumn(QM_FIELD(QMBCTL, BATCHTYPE));
  constexpr int kEntryType = ListColumn(QM_FIELD(QMBCTL, ENTRYTYPE));
  constexpr int kToPost = ListColumn(QM_FIELD(QMBCTL, SWTOPOST));
  constexpr int kDeposit = ListColumn(QM_FIELD(QMBCTL, SWPRINTDEP));
  constexpr int kSingleRef = ListColumn(QM_FIELD(QMBCTL, SINGLEREF));
  constexpr int kPostSeq = ListColumn(QM_FIELD(QMBCTL, POSTSEQ));
  switch (col) {
    case kStatus: {
      const std::int32_t status = stored(kStatus);
      // A batch marked for posting shows the ready text in place of its status, unless it is
      // deleted or posted.
      e.args[2] = Value(status != kDeletedBatch && status != kPostedBatch && stored(kToPost) != 0
                            ? messages().GetMsg(kReadyToPost)
                            : presented(QM_FIELD(QMBCTL, STATUS), status));
      break;
    }
    case kBatchType:
      e.args[2] = Value(presented(QM_FIELD(QMBCTL, BATCHTYPE), stored(kBatchType)));
      break;
    case kEntryType:
      e.args[2] = Value(presented(QM_FIELD(QMBCTL, ENTRYTYPE), stored(kEntryType)));
      break;
    case kToPost: {
      const std::int32_t status = stored(kStatus);
      e.args[2] = Value(status == kDeletedBatch || status == kPostedBatch ? std::string()
                        : stored(kToPost) != 0                             ? yes_
                                                                           : no_);
      break;
    }
    case kDeposit:
      // A deposit switch of 1 or -1 counts as on, but single reference 1 overrides it: deposit 1
      // shows Yes with single 0 and No with single 1.
      e.args[2] = Value(stored(kSingleRef) != 1 && std::abs(stored(kDeposit)) == 1 ? yes_ : no_);
      break;
    case kSingleRef:
      e.args[2] = Value(stored(kSingleRef) != 0 ? yes_ : no_);
      break;
    case kPostSeq:
      // Drops padding and leading zeros: "000045" shows as "45" and a blank as "0".
      e.args[2] = Value(std::to_string(Number(e.args[2].Text())));
      break;
    default:
      break;
  }
}

void BatchListScreen::CellActivated(int row, const std::string& field) {
  // The row must become the current record first, because the checks and actions below read their
  // values from that record.
  if (!list_->SelectRow(row)) return;
  const std::int32_t status = Batch(QM_FIELD(QMBCTL, STATUS)).Int();
  if (status == kDeletedBatch) return;
  if (field == QM_FIELD(QMBCTL, SWTOPOST)) {
    if (status != kPostedBatch) ToggleReady();
    return;
  }
  // The deposit and single reference switches and the description change just while the batch is
  // open and not marked Ready To Post.
  const bool editable = Batch(QM_FIELD(QMBCTL, SWTOPOST)).Int() == 0 && status == kOpenBatch;
  if (field == QM_FIELD(QMBCTL, SWPRINTDEP)) {
    std::int32_t deposit = 0;
    // The deposit switch also needs a total credit of zero, and ToggleDeposit can still refuse.
    if (editable && Batch(QM_FIELD(QMBCTL, TOTCREDIT)).Number() == 0 &&
        ToggleDeposit(Batch(QM_FIELD(QMBCTL, SWPRINTDEP)).Int(),
                      Batch(QM_FIELD(QMBCTL, SINGLEREF)).Int(), &deposit)) {
      PutSwitches({{QM_FIELD(QMBCTL, SWPRINTDEP), deposit}});
    }
    return;
  }
  if (field == QM_FIELD(QMBCTL, SINGLEREF)) {
    std::int32_t deposit = 0, single = 0;
    if (editable &&
        ToggleSingleReference(Batch(QM_FIELD(QMBCTL, SWPRINTDEP)).Int(),
                              Batch(QM_FIELD(QMBCTL, SINGLEREF)).Int(), &deposit, &single)) {
      // Both switches go into one update, so they are stored or refused together.
      PutSwitches({{QM_FIELD(QMBCTL, SINGLEREF), single}, {QM_FIELD(QMBCTL, SWPRINTDEP), deposit}});
    }
    return;
  }
  if (field == QM_FIELD(QMBCTL, POSTSEQ)) {
    if (Batch(QM_FIELD(QMBCTL, POSTSEQ)).Int() > 0) PrintJournal(false);
    return;
  }
  if (field == QM_FIELD(QMBCTL, CNTERROR)) {
    PrintJournal(true);
    return;
  }
  // A double click here belongs to the grid's own editing, so it must not open the batch.
  if (field == QM_FIELD(QMBCTL, TEXTDESC) && editable) return;  // typed in place
  OpenBatch();
}

void BatchListScreen::ToggleReady() {
  // 1 becomes 0, and any other value becomes 1.
  PutSwitches({{QM_FIELD(QMBCTL, SWTOPOST), Batch(QM_FIELD(QMBCTL, SWTOPOST)).Int() == 1 ? 0 : 1}});
}

void BatchListScreen::PutSwitches(const std::vector<std::pair<const char*, std::int32_t>>& values) {
  // Stored at once; a value the view refuses is put back as it is stored,
  // so the list never shows a change it did not keep.
  ui::DataSource& b = batches();
  // Keeps the row being changed, which is read again at the end whether the update was stored or
  // not.
  const int row = list_->current_row();
  bool stored = false;
  try {
    for (const auto& [field, value] : values) b.Put(field, Value(value), true);
    b.Update();
    stored = b.LastReturnCode() == 0;
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  if (!stored) {
    try {
      b.Read();
    } catch (const ui::UiException&) {
      errors().Clear();
    }
  }
  list_->ReadRow(row);
}

// Runs when the batch number field changes. A number that is not found shows the view's messages
// and leaves the list as it is.
void BatchListScreen::BatchTyped() {
  ui::DataSource& b = batches();
  bool found = false;
  try {
    found = b.Read();
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  if (!found) {
    messages().ShowErrors();
    return;
  }
  const Value mark = b.RecordBookMark();
  // The batch may exist without a row the grid can go to; the list is then reloaded.
  if (!list_->GoToBookMark(mark)) ReloadKeeping();
  ButtonStates();
}

void BatchListScreen::BankChanged() {
  try {
    batches().Put(QM_FIELD(QMBCTL, NEWBANK), Value(BankField()), false);
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  // Without the bank filter the rows do not depend on the bank, so no reload is needed.
  if (Checked(kBankOnly)) RefreshList();
}

bool BatchListScreen::RightTo(const char* program) {
  // The administrator right stands for the right to any program.
  return HasSecurity("**ADMIN**") || HasSecurity(program);
}

void BatchListScreen::Launch(const char* program, const std::string& key, bool store_key) {
  // The stored key is what DoPrint later hands to its program, so a launch that passes false
  // leaves that key alone.
  if (store_key) ObjectKey = key;
  std::string handle, code_base, target;
  main().LaunchUI(program, key, control().window(), &handle, &code_base, &target);
}

void BatchListScreen::qmDoSave() {
  // On this screen the save action opens the current batch, and the list is reloaded unless the
  // opening was refused.
  if (OpenBatch()) ReloadKeeping();
}

void BatchListScreen::DoPrint() {
  Launch("QM2100", ObjectKey, false);
  desktop().mouse_pointer = ui::kPointerDefault;
}

std::unique_ptr<host::desktop::HostedScreen> MakeBatchListScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<BatchListScreen>(row, desktop, libraries);
}

}  // namespace screens::batch_processing
