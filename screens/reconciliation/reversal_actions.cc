// The reversal dialog's choices and the Reverse: Go, All On/Off, the
// Reverse button's rule, the reversal with its question, retry and report,
// View Entry and the changes the view reports.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "QMTRANR/layout.h"
#include "QMTRHD/layout.h"
#include "dialog_texts.h"
#include "screens/framework/field_names.h"
#include "host/db/filter.h"
#include "host/meter/meter.h"
#include "host/services/session.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"
#include "host/ui/names.h"
#include "reconciliation_screen.h"
#include "reversal_dialog.h"

namespace screens::reconciliation {

namespace ui = host::ui;
namespace QMTRANR = qm::transactions::QMTRANR;
namespace QMTRHD = qm::transactions::QMTRHD;
using ui::Value;

// Loads the entries of a range. The bank code and the uniquifier of the main grid's current row
// are put first, because command 1 works on what the view holds, together with the bounds already
// typed into the bound boxes. A failed command shows its errors, yet the list and the button are
// still brought up to date, so both follow the view.
void ReversalDialog::Go() {
  try {
    ui::DataSource& rows = s_.ds("dsQMTRHD");
    rev_->Put(QM_FIELD(QMTRANR, BANKCODE), Value(s_.bank().bank_code), false);
    rev_->Put(QM_FIELD(QMTRANR, UNIQUIFIER), rows.FieldValue(QM_FIELD(QMTRHD, UNIQUIFIER)), false);
  } catch (const ui::UiException&) {
    s_.errors().Clear();
  }
  if (!Process(1)) s_.messages().ShowErrors();
  ReloadList();
  // An empty list under a blank lower bound puts both bounds back to their widest, 12 blanks to 12
  // Zs, the same values ArrangeLayout gives a new range. With a lower bound typed, an empty result
  // leaves both bounds as they are.
  if (range_ && list_->Get(ui::props::kVisible).Bool() && list_->RowCount() == 0 &&
      host::core::TrimmedBlanksBothEnds(Field(QM_FIELD(QMTRANR, REFFROM))).empty()) {
    try {
      rev_->Put(QM_FIELD(QMTRANR, REFFROM), Value(std::string(12, ' ')), false);
      rev_->Put(QM_FIELD(QMTRANR, REFTO), Value(std::string(12, 'Z')), false);
    } catch (const ui::UiException&) {
      s_.errors().Clear();
    }
  }
  EnableReverseButton();
}

void ReversalDialog::AllOnOff(bool on) {
  list_->Set(ui::props::kRedraw, false);
  // The row is noted before GoTop and the command move the view. It is selected again only if the
  // refreshed list still has it: 7 is dropped when 5 rows remain.
  const int row = list_->current_row();
  try {
    rev_->GoTop();
  } catch (const ui::UiException&) {
    s_.errors().Clear();
  }
  Process(on ? 2 : 3);
  list_->Refresh();
  try {
    if (row >= 1 && row <= list_->RowCount()) list_->SelectRow(row);
  } catch (const ui::UiException&) {
    s_.errors().Clear();
  }
  list_->Set(ui::props::kRedraw, true);
  EnableReverseButton();
}

void ReversalDialog::EnableReverseButton() {
  const bool reason = !host::core::TrimmedBlanksBothEnds(Field(QM_FIELD(QMTRANR, REASON))).empty();
  bool enabled = reason;
  // One plain entry needs only a reason. A range or a deposit also needs a total other than zero
  // or a count of entries: 50.00 and -50.00 total zero, but with NOENTRIES at 2 the button is
  // still enabled. Both totals go through AmountText with six decimals, so the texts compared
  // share one format.
  if (range_ || FieldInt(QM_FIELD(QMTRANR, SWDEPBTCH)) != 0) {
    enabled = reason && (AmountText(Field(QM_FIELD(QMTRANR, TOTREV)), 6) != AmountText("0", 6) ||
                         FieldInt(QM_FIELD(QMTRANR, NOENTRIES)) != 0);
  }
  f_->Item("App_Reverse_Button").Set(ui::props::kEnabled, enabled);
}

LoadedReversal ReversalDialog::Loaded() {
  LoadedReversal l;
  l.batch = FieldInt(QM_FIELD(QMTRANR, SWDEPBTCH)) != 0;
  l.single_reference = FieldInt(QM_FIELD(QMTRANR, SWSRBTCH)) != 0;
  l.source = FieldInt(QM_FIELD(QMTRANR, SWBTCHSRCE));
  l.entries = FieldInt(QM_FIELD(QMTRANR, NOENTRIES));
  l.reference = Field(QM_FIELD(QMTRANR, REFERENCE));
  l.misc_name = Field(QM_FIELD(QMTRANR, MISCNAME));
  l.selected_reference = Field(QM_FIELD(QMTRANR, SLCTDREF));
  l.selected_receipt = Field(QM_FIELD(QMTRANR, SLCTDRCPT));
  l.selected_cheque = Field(QM_FIELD(QMTRANR, SLCTDCUSTC));
  l.selected_payer = Field(QM_FIELD(QMTRANR, SLCTDMISC));
  return l;
}

// Reverse: asked, verified, run; true when the dialog is to close.
bool ReversalDialog::Reverse() {
  framework::MessageModule& m = s_.messages();
  const std::string title = f_->Get(ui::props::kCaption).Text();
  // Only the answer Retry to a busy message starts another pass, which asks the question and
  // verifies again. A refused question or a failed check returns false and leaves the dialog open
  // for corrections.
  for (;;) {
    std::string question;
    if (range_) {
      question = s_.AppText(22380, "Are you sure you want to reverse the selected range?");
    } else {
      const DialogMessage asked = ReversalPrompt(Loaded());
      question = m.GetMsg(asked.number, Value(asked.args[0]), Value(asked.args[1]), Value(asked.args[2]));
    }
    if (m.AskYesNo(question, title) != ui::kAnswerYes) return false;
    try {
      rev_->Verify();
    } catch (const ui::UiException&) {
      s_.errors().Clear();
    }
    // The outcome of Verify is judged by the message module's error count, not by whether the call
    // threw.
    if (m.ErrorCount() > 0) {
      m.ShowErrors();
      return false;
    }
    try {
      rev_->GoTop();
    } catch (const ui::UiException&) {
      s_.errors().Clear();
    }
    const bool done = Process(4);
    // Read straight after the command, before the field reads and messages below can use the view
    // again.
    const std::int32_t status = rev_->LastReturnCode();
    if (done) {
      result_ = true;
      m.ClearErrors();
      const DialogMessage report = ReversalReport(FieldInt(QM_FIELD(QMTRANR, NOENTRIES)));
      if (report.number == 0) m.ShowInfoMsg(report.literal);
      else m.ShowInfoMsg("", report.number, Value(report.args[0]));
      return true;
    }
    if (const std::int32_t busy = GenerationBusyMessage(status); busy != 0) {
      m.ClearErrors();
      if (m.AskRetryCancel(s_.AppText(busy, ""), title) == ui::kAnswerRetry) continue;
    }
    m.ShowErrors();
    return true;
  }
}

void ReversalDialog::ViewEntry() {
  std::string reference, uniquifier;
  try {
    // A range takes the entry from the list's current row, and without one nothing is launched.
    // Otherwise the main grid's transaction is shown, for a deposit too. UNIQUIFIER is a hidden
    // column, bound so that it can be read here.
    if (range_) {
      const int row = list_->current_row();
      if (row < 1 || row > list_->RowCount()) return;
      reference = list_->FieldText(row, list_->ColumnOf(QM_FIELD(QMTRANR, REFERENCE)));
      uniquifier = list_->FieldText(row, list_->ColumnOf(QM_FIELD(QMTRANR, UNIQUIFIER)));
    } else {
      ui::DataSource& rows = s_.ds("dsQMTRHD");
      reference = rows.FieldValue(QM_FIELD(QMTRHD, REFERENCE)).Text();
      uniquifier = rows.FieldValue(QM_FIELD(QMTRHD, UNIQUIFIER)).Text();
    }
  } catch (const ui::UiException&) {
    s_.errors().Clear();
    return;
  }
  s_.launching_ = true;
  s_.LaunchProgram(
      "QM6600", DetailsKey(s_.bank().bank_code, RightAligned(reference, 12),
                           host::core::TrimmedBlanksBothEnds(uniquifier), s_.bank().view_mode == kHistory));
  s_.launching_ = false;
}

// The record's changes: the range switch lays the dialog out, the
// reversal dates read their periods again, the reason and the choices
// set the Reverse button.
void ReversalDialog::Changed(ui::Event& e) {
  if (e.args.empty()) return;
  const int reason = e.args[0].Int();
  if (reason != ui::kReasonField && reason != ui::kReasonFields) return;
  std::string field = e.args.size() > 2 ? host::core::TrimmedBlanksBothEnds(e.args[2].Text()) : std::string();
  if (field == QM_FIELD(QMTRANR, SWRANGE)) {
    ArrangeLayout();
  } else if (field == QM_FIELD(QMTRANR, REVDATE)) {
    ShowReversalPeriod();
  } else if (field == QM_FIELD(QMTRANR, REVDTE)) {
    list_->ReadRow(list_->current_row());
  }
  // ArrangeLayout has run by now for SWRANGE, so the button's rule reads the new range_.
  if (field == QM_FIELD(QMTRANR, REASON) || field == QM_FIELD(QMTRANR, SWREV) ||
      field == QM_FIELD(QMTRANR, SWRANGE))
    EnableReverseButton();
  if (rev_->LastReturnCode() != 0 && s_.messages().ErrorCount() > 0) s_.messages().ShowErrors();
}

}  // namespace screens::reconciliation
