// Marks of the Bank Reconciliation screen: the flag SWMARKED of each
// transaction, ticked off against the statement; the running total of the
// marked amounts, the exact total under the progress form, marking a range
// of references, Show Marked and Clear Marked.
#include <string>

#include "QMBANKZQ/layout.h"
#include "QMTRHD/layout.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "host/ui/names.h"
#include "reconciliation_screen.h"

namespace screens::reconciliation {

namespace ui = host::ui;
namespace QMBANKZQ = qm::transactions::QMBANKZQ;
namespace QMTRHD = qm::transactions::QMTRHD;
using ui::Value;

namespace {

constexpr int kTotalDecimals = 4;
constexpr std::int32_t kMarkedOrder = 1;  // key BANKCODE, DATE, SWMARKED
constexpr char kGaugeTitle[] = "Q/M Reconcile Quillmark";

}  // namespace

// A double click on the mark column: the row is about to flip (its edit
// flips it), so a marked row's amount leaves the total and an unmarked
// row's joins it.
void ReconciliationScreen::MarkDoubleClick(int row) {
  const std::string amount = RowText(row, QM_FIELD(QMTRHD, BANKAMOUNT));
  const std::string moved = RowInt(row, QM_FIELD(QMTRHD, SWMARKED)) == 1
                                ? DifferenceText(marked_total_, amount, kTotalDecimals)
                                : SumText(marked_total_, amount, kTotalDecimals);
  if (!moved.empty()) marked_total_ = moved;
  ShowMarkedTotal();
}

// "M" with a modifier: the first press notes the range's start, the second
// its end and marks the range; a third starts anew.
void ReconciliationScreen::MarkRangeKey() {
  const std::string reference = RowText(grid().current_row(), QM_FIELD(QMTRHD, REFERENCE));
  if (!range_started_ || !range_end_.empty()) {
    range_start_ = reference;
    range_end_.clear();
    range_started_ = true;
    return;
  }
  range_end_ = reference;
  range_started_ = false;
  MarkReferenceRange();
}

void ReconciliationScreen::MarkReferenceRange() {
  ui::ViewGrid& g = grid();
  g.Set(ui::props::kRedraw, false);
  ui::DataSource& rows = ds("dsQMTRHD");
  Value bookmark;
  try {
    bookmark = rows.RecordBookMark();
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  const std::string filter =
      InsertBankCode(ReferenceRangeFilter(bank_, range_start_, range_end_), bank_.bank_code);
  range_start_.clear();
  range_end_.clear();
  range_started_ = false;
  ui::DataSource& mark = ds("dsQMTRHD_Mark");
  try {
    mark.Set(ui::props::kOrder, 0);
    mark.Browse(filter, true);
    // Only the rows this range newly marks move the running total.
    for (bool found = mark.GoTop(); found; found = mark.GoNext()) {
      if (mark.FieldValue(QM_FIELD(QMTRHD, SWMARKED)).Int() == 1) continue;
      if (!mark.Put(QM_FIELD(QMTRHD, SWMARKED), Value(1), true)) break;
      mark.Update();
      const std::string sum = SumText(
          marked_total_, mark.FieldValue(QM_FIELD(QMTRHD, BANKAMOUNT)).Text(), kTotalDecimals);
      if (!sum.empty()) marked_total_ = sum;
    }
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  ShowMarkedTotal();
  if (messages().ErrorCount() > 0) messages().ShowErrors();
  RequeryGrid();
  try {
    if (!bookmark.Text().empty()) g.GoToBookMark(bookmark);
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  g.Set(ui::props::kRedraw, true);
}

void ReconciliationScreen::GetMarkedTotal(framework::ProgressForm& gauge) {
  const std::string filter = InsertBankCode(BuildGridFilter(bank_, true), bank_.bank_code);
  marked_total_ = AmountText("0", kTotalDecimals);
  try {
    BindSearchSource();
    ui::DataSource& search = ds("dsQMTRHD_Search");
    search.Set(ui::props::kOrder, kMarkedOrder);
    search.Browse(filter, true);
    if (search.GoTop()) {
      gauge.fGaugeShow(search.FilterCount(filter, kMarkedOrder), kGaugeTitle);
      gauge.fGaugeCancel(false);
      gauge.fGaugeMessage(messages().GetMsg(22429), 10);
      gauge.fGaugeMessage(messages().GetMsg(22430), 20);
      do {
        gauge.fGaugeMessage(search.FieldValue(QM_FIELD(QMTRHD, REFERENCE)).Text(), 21);
        const std::string sum = SumText(
            marked_total_, search.FieldValue(QM_FIELD(QMTRHD, BANKAMOUNT)).Text(), kTotalDecimals);
        if (!sum.empty()) marked_total_ = sum;
        gauge.fGaugeIncr(1);
      } while (search.GoNext());
    }
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  gauge.fGaugeClearMessages();
  gauge.fGaugeFinish();
  gauge.fGaugeClose();
}

void ReconciliationScreen::Calculate() {
  if (grid().edit_row() != 0) return;
  if (bank_.view_mode == kHistory) {
    marked_total_ = AmountText("0", kTotalDecimals);
  } else {
    framework::ProgressForm form(services(), 9);
    form.UIProcess = [this](const std::string&, framework::ProgressForm& gauge) {
      GetMarkedTotal(gauge);
    };
    form.Show(&control());
  }
  ShowMarkedTotal();
  messages().ShowCalculator(std::stod(marked_total_));
  try {
    control().SetFocus(grid());
  } catch (const ui::UiException&) {
    errors().Clear();
  }
}

void ReconciliationScreen::ShowMarked() {
  if (view_only_ || bank_inactive_ || last_bank_.empty()) return;
  ui::ViewGrid& g = grid();
  g.Set(ui::props::kRedraw, false);
  try {
    grid_filter_ = ds("dsQMTRHD").Get(ui::props::kBrowseFilter).Text() + " AND " +
                   framework::Condition(QM_FIELD(QMTRHD, SWMARKED), "=", 1);
    ApplyGridFilter(grid_filter_);
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  g.Set(ui::props::kRedraw, true);
}

void ReconciliationScreen::ShowAll() {
  if (last_bank_.empty()) return;
  LoadGrid();
}

void ReconciliationScreen::ClearMarked() {
  if (view_only_ || bank_inactive_ || last_bank_.empty()) return;
  Value bookmark;
  try {
    bookmark = ds("dsQMTRHD").RecordBookMark();
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  // The view clears the marks of the bank's rows dated in its period.
  ui::DataSource& bank = ds("dsQMBANKZQ");
  try {
    host::client::View& view = bank.view();
    if (view.Put(QM_FIELD(QMBANKZQ, FROMDATE), host::core::DateDisplay(bank_.period_start)).ok() &&
        view.Put(QM_FIELD(QMBANKZQ, TODATE), host::core::DateDisplay(bank_.period_end)).ok() &&
        view.Put(QM_FIELD(QMBANKZQ, PROCESSCMD), "4").ok()) {
      bank.Process();
    }
    view.Put(QM_FIELD(QMBANKZQ, PROCESSCMD), "0");
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  desktop().DoEvents();
  ui::ViewGrid& g = grid();
  g.Set(ui::props::kRedraw, false);
  RequeryGrid();
  try {
    if (!bookmark.Text().empty()) g.GoToBookMark(bookmark);
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  g.Set(ui::props::kRedraw, true);
  if (messages().ErrorCount() > 0) messages().ShowErrors();
}

}  // namespace screens::reconciliation
