// The Adjustments dialog's batch commands: Batch Create turns the chosen
// rows into one adjustment batch, Post Batch posts it through Post Batches
// (QM1500), Batch List and the batch entry and entry details screens of a
// row.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "QMADJ/layout.h"
#include "QMBCTL/layout.h"
#include "dialog_texts.h"
#include "screens/framework/field_names.h"
#include "host/db/filter.h"
#include "host/ui/names.h"
#include "modules/gl_layout.h"
#include "modules/tx_layout.h"
#include "screens/framework/optional_fields_form.h"
#include "reconciliation_screen.h"
#include "adjustments_dialog.h"

namespace screens::reconciliation {

namespace ui = host::ui;
namespace QMADJ = qm::batch::QMADJ;
namespace QMBCTL = qm::batch::QMBCTL;
using ui::Value;

// Each pass of the loop is one attempt: confirm, prepare the record, run command 5, report. Only a
// busy status answered with Retry starts another pass, and that pass asks for confirmation again.
void AdjustmentsDialog::BatchCreate() {
  framework::MessageModule& m = s_.messages();
  for (;;) {
    if (m.AskYesNo(s_.AppText(26239, "Are you sure you want to create a batch for the selected "
                                      "entries?")) != ui::kAnswerYes)
      return;
    m.ShowErrors();
    // The Close button's enabled state doubles as the busy flag that Closing tests, so each way
    // out of the method after this point has to switch it back on.
    f_->Item(framework::kCloseButton).Set(ui::props::kEnabled, false);
    const int row = list_->current_row();
    batch_.clear();
    bool run = true;
    try {
      adj_->Put(QM_FIELD(QMADJ, BATCHID), Value(std::string("000000")), false);
      adj_->Put(QM_FIELD(QMADJ, SWUNRECON), Value(unreconciled_ ? 1 : 0), false);
      if (unreconciled_) {
        const std::string amount = Cell(row, QM_FIELD(QMADJ, TOTIMP));
        // Both sides go through AmountText with the same 6, so zero is recognised by equal texts.
        // A zero adjustment amount skips command 5; status then stays 0 and made stays empty,
        // which ends in message 26243.
        if (AmountText(amount, 6) == AmountText("0", 6)) run = false;
        else
          adj_->Put(QM_FIELD(QMADJ, AMOUNT), Value(amount), false);
      }
    } catch (const ui::UiException&) {
      s_.errors().Clear();
    }
    std::int32_t status = 0;
    if (run) {
      Command(5);
      status = adj_->LastReturnCode();
    }
    // A busy status is handled before the general error display: its messages are cleared and the
    // Retry question takes their place. Other non-zero statuses fall through to ShowErrors without
    // a list refresh.
    if (const std::int32_t busy = GenerationBusyMessage(status); busy != 0) {
      m.ClearErrors();
      f_->Item(framework::kCloseButton).Set(ui::props::kEnabled, true);
      if (m.AskRetryCancel(s_.AppText(busy, "")) == ui::kAnswerRetry) continue;
      return;
    }
    if (status == 0) {
      // The view leaves the new batch's number in its record.
      std::string made;
      if (run) adj_->view().Get(QM_FIELD(QMADJ, BATCHID), &made);
      made = host::core::TrimmedBlanksBothEnds(made);
      // An empty number and the 000000 put in before the command both count as no batch made;
      // batch_ then stays empty and Post Batch is not enabled here.
      if (made.empty() || made == "000000") {
        m.PutInfoMsg("", 26243);
      } else {
        batch_ = made;
        m.PutInfoMsg("", 26242, Value(made));
        f_->Item("APP_Post_Button").Set(ui::props::kEnabled, true);
      }
      RefreshList(row);
    }
    f_->Item(framework::kCloseButton).Set(ui::props::kEnabled, true);
    m.ShowErrors();
    return;
  }
}

void AdjustmentsDialog::PostBatch() {
  f_->Item(framework::kCloseButton).Set(ui::props::kEnabled, false);
  // The main grid's row is noted before the launch because RequeryGrid reloads that grid; it is
  // selected again only if the row number still exists.
  const int screen_row = s_.grid().current_row();
  // The batch this dialog created, whatever row is current.
  s_.LaunchProgram("QM1500",
                   "P_QMADJ_" + batch_ + "_" + host::core::TrimmedBlanksBothEnds(s_.bank().bank_code));
  s_.RequeryGrid();
  try {
    if (screen_row >= 1 && screen_row <= s_.grid().RowCount()) s_.grid().SelectRow(screen_row);
  } catch (const ui::UiException&) {
    s_.errors().Clear();
  }
  s_.RefreshBankBalances();
  RefreshList(list_->current_row());
  if (!batch_.empty()) {
    try {
      control_->Put(QM_FIELD(QMBCTL, BATCHID), Value(batch_), false);
      // Status 3 switches off both Post Batch and Batch Create. With another status or a failed
      // read the buttons stay as they are.
      if (control_->Read() && control_->FieldValue(QM_FIELD(QMBCTL, STATUS)).Int() == 3) {
        f_->Item("APP_Post_Button").Set(ui::props::kEnabled, false);
        f_->Item("App_Batch_Button").Set(ui::props::kEnabled, false);
      }
    } catch (const ui::UiException&) {
      s_.errors().Clear();
    }
  }
  f_->Item(framework::kCloseButton).Set(ui::props::kEnabled, true);
}

void AdjustmentsDialog::BatchList() {
  s_.LaunchProgram("QM1100", "P_QMPLIN");
  s_.RequeryGrid();
  RefreshList(list_->current_row());
}

void AdjustmentsDialog::ViewEntry(int row) {
  if (row < 1 || row > list_->RowCount()) return;
  s_.launching_ = true;
  s_.LaunchProgram("QM6600", DetailsKey(s_.bank().bank_code, Cell(row, QM_FIELD(QMADJ, REFERENCE)),
                                        Cell(row, QM_FIELD(QMADJ, UNIQUIFIER)),
                                        s_.bank().view_mode == kHistory));
  s_.launching_ = false;
  s_.RequeryGrid();
  RefreshList(row);
}

void AdjustmentsDialog::OpenBatchEntry(int row) {
  const std::string batch = host::core::TrimmedBlanksBothEnds(Cell(row, QM_FIELD(QMADJ, BATCHID))),
                    entry = host::core::TrimmedBlanksBothEnds(Cell(row, QM_FIELD(QMADJ, ENTRYNO)));
  long number = 0;
  try {
    // The two texts are joined before conversion, so one test covers both: 000012 and 00003 give
    // 1200003 and open the entry, while all zeros give 0. Blank texts make stol throw, which also
    // leaves 0, and nothing is launched.
    number = std::stol(batch + entry);
  } catch (...) {
  }
  if (number == 0) return;
  s_.LaunchProgram("QM1200", "P_QMPLIN" + batch + entry);
  RefreshList(row);
}

}  // namespace screens::reconciliation
