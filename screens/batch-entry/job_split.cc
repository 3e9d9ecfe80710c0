// The job form's work on the split: Go (the default split of the applied
// document), Clear, the job lines' notifications and the checks on closing.
#include "job_form.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "apply_form.h"
#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "form_steps.h"
#include "host/services/session.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "job_finders.h"


namespace screens::batch_entry {

namespace ui = host::ui;
using ui::Value;

// In the detail context Go only enables Clear. For a document it replaces the split: it stores the
// chosen method, asks for consent, runs the split, and then reads the lines again before the
// totals are refreshed.
void JobForm::Go() {
  if (LoadingBatchJob || ReadOnly()) return;
  if (detail_) {
    EnableControl(*form_, "APP_Clear_Button", true);
    return;
  }
  auto& method = static_cast<ui::FieldEditControl&>(form_->Item("fecQMBTPJSD_APPLYTYPE"));
  const std::string chosen = host::core::TrimmedBlanksBothEnds(method.Get(ui::props::kText).Text());
  // Stored before the question below, so the choice is remembered as a preference even if the user
  // then answers no.
  Attempt([&] {
    screen_.UISession()->WriteUserPreference(kBatchEntryProgram, "FM_JOB_ALLOC", chosen);
  });
  Value remembered;
  // Read now because the split and the new Browse below move the lines to other records. The value
  // is put back once the first line is current.
  Attempt([&] { remembered = lines_->FieldValue(QM_FIELD(QMBTPJSD, APPLYTYPE)); });
  // A prepayment is split without asking. Leaving here is harmless to the grid, because redrawing
  // is switched off only afterwards.
  if (mode_ != kPrepayment &&
      screen_.messages().AskYesNo(screen_.messages().GetMsg(26835), screen_.messages().MsgTitle) !=
          ui::kAnswerYes)
    return;
  ui::ViewGrid& grid = Grid();
  grid.Set(ui::props::kRedraw, false);
  PJCApplyJob(true, FieldTextOf(sub_, QM_FIELD(QMBTSD, DOCNUMBER)),
              sub_->FieldValue(QM_FIELD(QMBTSD, PAYNUMBER)).Int());
  Attempt([&] {
    lines_->Browse("", true);
    lines_->GoTop();
  });
  Attempt([&] { lines_->Put(QM_FIELD(QMBTPJSD, APPLYTYPE), remembered, false); });
  grid.Set(ui::props::kRedraw, true);
  Attempt([&] { grid.Refresh(); });
  RefreshTotals();
  EnableControl(*form_, "APP_Clear_Button", true);
  MarkChanged();
}

// Does nothing unless the pm application is there and the document has its job switch on. A
// failure is written to the trace and not passed on, so Go still reads the lines again and
// switches redrawing back on.
void JobForm::PJCApplyJob(bool apply, const std::string& document, std::int32_t payment) {
  if (!screen_.main().applications().pm || FieldTextOf(sub_, QM_FIELD(QMBTSD, SWJOB)) != "1")
    return;
  try {
    (void)document;
    (void)payment;
    sub_->Put(QM_FIELD(QMBTSD, APPLYMETH), Value(screen_.GetJobApplyType()), false);
    // Command 0 drops the existing split, as in Clear, and command 1 then builds the new one. The
    // method has to be set before either runs.
    sub_->Put(QM_FIELD(QMBTSD, PROCESSCMD), Value(0), false);
    sub_->Process();
    sub_->Put(QM_FIELD(QMBTSD, PROCESSCMD), Value(1), false);
    sub_->Process();
    // The totals of the new split are copied to the document's own row, so that both sources carry
    // the same amount and discount.
    for (const char* field : {QM_FIELD(QMBTSD, PJCSDAMT), QM_FIELD(QMBTSD, PJCSDDISC)})
      documents_->Put(field, sub_->FieldValue(field), false);
    if (lines_->RevisionUnposted(1)) lines_->RevisionPost(1);
  } catch (...) {
    screen_.UISession()->session().Trace("Error unapplying this PJC row. " + screen_.CaughtText() +
                                         " PJCApplyJob : " + (apply ? "True" : "False") +
                                         " ARAP Allocate");
  }
}

// Empties the split by one of two routes, then reads the lines again and refreshes the totals.
// Clear is disabled at the start, as there is nothing left to clear.
void JobForm::Clear() {
  if (ReadOnly()) return;
  EnableControl(*form_, "APP_Clear_Button", false);
  ui::ViewGrid& grid = Grid();
  grid.Set(ui::props::kRedraw, false);
  if (detail_) {
    // The line's job switch off and on again: the view drops its lines.
    Attempt([&] { detail_ds_->Put(QM_FIELD(QMBTDT, SWJOB), Value(0), true); });
    Attempt([&] { detail_ds_->Put(QM_FIELD(QMBTDT, SWJOB), Value(1), true); });
    Attempt([&] { lines_->Browse("", true); });
  } else {
    // Command 0 runs alone here; without command 1 after it no new split is built.
    Attempt([&] {
      sub_->Put(QM_FIELD(QMBTSD, PROCESSCMD), Value(0), false);
      sub_->Process();
    });
    // Where PJCApplyJob copies the totals from the split, these are set straight to zero. Each
    // field is its own attempt.
    for (const char* field : {QM_FIELD(QMBTSD, PJCSDAMT), QM_FIELD(QMBTSD, PJCSDDISC)})
      Attempt([&] { documents_->Put(field, Value(0), false); });
    Attempt([&] {
      if (lines_->RevisionUnposted(1)) lines_->RevisionPost(1);
    });
    Attempt([&] { lines_->Browse("", true); });
  }
  grid.Set(ui::props::kRedraw, true);
  Attempt([&] { grid.Refresh(); });
  RefreshTotals();
  MarkChanged();
}

// Passes the change to whoever has to save it: the screen's Save button for a detail line, the
// apply form for a document. Without an apply form only the flag is set.
void JobForm::MarkChanged() {
  if (ReadOnly()) return;
  changed_ = true;
  if (detail_) {
    screen_.Enable(framework::kSaveButton, true);
  } else if (apply_ != nullptr) {
    apply_->MarkAllocationChanged();
  }
}

// The job line's notifications: the line's totals after an insert or a
// delete; after a field put the Clear button, the totals and Save.
void JobForm::LineChanged(ui::Event& e) {
  // Loading puts fields as well; without this test those puts would mark the form as changed.
  if (LoadingBatchJob) return;
  const std::int32_t reason = e.args.empty() ? -1 : e.args[0].Int();
  if (reason == ui::kReasonInsert || reason == ui::kReasonDelete || reason == 14) {
    RefreshTotals();
    MarkChanged();
  } else if (reason == ui::kReasonField) {
    Attempt([&] { screen_.RefreshJobClearButton(form_->Item("APP_Clear_Button")); });
    // Comes after the general refresh of the button so that it has the last word: once a field has
    // been put there is something to clear.
    if (!ReadOnly()) EnableControl(*form_, "APP_Clear_Button", true);
    RefreshTotals();
    MarkChanged();
  }
}

// ---- Closing

void JobForm::Closing(ui::Event& e) {
  if (ReadOnly()) return;
  ui::ViewGrid& grid = Grid();
  Attempt([&] {
    // A line being typed is kept first.
    if (grid.new_row() != 0 && !grid.SaveNewRow()) screen_.messages().ShowErrors();
  });
  // Keeps the form open through the event's first argument; an event without arguments cannot be
  // cancelled.
  auto cancel = [&] {
    if (!e.args.empty()) e.args[0] = 1;
  };
  // Looks for any character other than 0, point and minus. "0.00", "-0.00" and an empty text count
  // as zero, "10.50" does not because of its 1.
  auto zero = [](ui::DataSource* d, const char* field) {
    return FieldTextOf(d, field).find_first_not_of("0.-") == std::string::npos;
  };
  try {
    if (detail_) {
      // Amount and cost must both be zero. The line then carries no job work, so its job switch
      // goes off and the checks below are skipped.
      if (zero(detail_ds_, QM_FIELD(QMBTDT, PJCAMT)) &&
          zero(detail_ds_, QM_FIELD(QMBTDT, PJCCOST))) {
        detail_ds_->Put(QM_FIELD(QMBTDT, SWJOB), Value(0), true);
        changed_ = true;
        return;
      }
      // The raised access lasts just for the check. The inner catch makes sure that the reset to 0
      // is reached even when Verify throws.
      detail_ds_->Set(ui::props::kSystemAccess, 2);
      try {
        detail_ds_->Verify();
      } catch (...) {
        screen_.errors().Clear();
      }
      detail_ds_->Set(ui::props::kSystemAccess, 0);
      // The number of collected messages decides, not the exception, which was only cleared.
      if (screen_.messages().ErrorCount() > 0) {
        screen_.messages().ShowErrors();
        cancel();
        return;
      }
      // A line that is not stored yet is not written here.
      if (detail_ds_->Exists()) detail_ds_->Update();
    } else if (mode_ == kPrepayment) {
      // A prepayment without a job amount loses its job switch and is stored at once. With an
      // amount, nothing is written here.
      if (zero(sub_, QM_FIELD(QMBTSD, PJCSDAMT))) {
        sub_->Put(QM_FIELD(QMBTSD, SWJOB), Value(0), true);
        sub_->Update();
      }
    } else {
      try {
        sub_->Verify();
      } catch (...) {
        screen_.errors().Clear();
      }
      if (screen_.messages().ErrorCount() > 0) {
        screen_.messages().ShowErrors();
        cancel();
        return;
      }
      // Reached only when the check left no messages. The document is updated first, then the
      // pending revision of its lines is posted.
      sub_->Update();
      if (lines_->RevisionUnposted(1)) lines_->RevisionPost(1);
    }
  } catch (...) {
    screen_.errors().Clear();
    screen_.messages().ShowErrors();
  }
}
}  // namespace screens::batch_entry
