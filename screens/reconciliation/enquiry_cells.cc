// The Transaction Enquiry's cells: the current and history lists' texts
// and colours, the status letter, the variance and the amounts' controls.
#include <algorithm>
#include <string>
#include <vector>

#include "enquiry_screen.h"
#include "screens/framework/field_names.h"
#include "grid_filter.h"
#include "host/services/session.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "reconciliation_screen.h"
#include "enquiry_columns.h"

namespace screens::reconciliation {

namespace ui = host::ui;
using ui::Value;
using namespace enquiry_columns;

namespace {

namespace trhd = qm::transactions::QMTRHD;
namespace hshd = qm::transactions::QMHSHD;

}  // namespace

// ---- Cells

std::string EnquiryScreen::RowText(ui::ViewGrid& list, int row, const char* field) const {
  // ColumnOf gives 0 for a field the list does not show, and rows count from 1. Either miss yields
  // an empty text, which the callers below then treat like a blank field.
  const int col = list.ColumnOf(field);
  if (col == 0 || row < 1 || row > list.RowCount()) return {};
  return list.FieldText(row, col);
}

// args[0] is the row, args[3] the field and args[2] the text to show. Fields not named here keep
// the text they came with.
void EnquiryScreen::CurrentCellText(ui::Event& e) {
  ui::ViewGrid& list = current_list();
  const int row = e.args[0].Int();
  const std::string field = e.args[3].Text();
  if (field == QM_FIELD(trhd, BANKAMOUNT) || field == QM_FIELD(trhd, RECONAMNT)) {
    e.args[2] = AmountText(RowText(list, row, field.c_str()), bank_decimals_);
  } else if (field == kEnquiryVariance) {
    e.args[2] = VarianceText(row, bank_decimals_);
  } else if (field == kEnquiryStatus) {
    // stoi throws on a blank or non-numeric text; the status then stays 0 and is shown as such.
    int reconciled = 0;
    try {
      reconciled = std::stoi(host::core::TrimmedBlanksBothEnds(RowText(list, row, kEnquiryStatus)));
    } catch (...) {
    }
    e.args[2] = StatusText(reconciled, false);
  } else if (field == QM_FIELD(trhd, SWMARKED)) {
    e.args[2] = std::string(
        host::core::TrimmedBlanksBothEnds(RowText(list, row, QM_FIELD(trhd, SWMARKED))) == "1" ? "*" : "");
  }
}

// The variance is the reconciled amount less the bank amount: 80 against 100 gives -20.
std::string EnquiryScreen::VarianceText(int row, int decimals) const {
  // A reconciled amount of zero shows a zero variance, not the bank amount
  // turned round.
  ui::ViewGrid& list = current_list();
  const std::string reconciled = RowText(list, row, QM_FIELD(trhd, RECONAMNT));
  // Tested at six decimals, because 0.004 would pass for zero at two.
  const bool zero = AmountText(reconciled, 6) == AmountText("0", 6);
  return zero
             ? AmountText("0", decimals)
             : DifferenceText(reconciled, RowText(list, row, QM_FIELD(trhd, BANKAMOUNT)), decimals);
}

// The amount cells' control shows the row's amount in a currency: the
// bank's in the current list, the row's own (BT2GLCURSR) in the history.
// The variance, which no field holds, is given as the row's value.
void EnquiryScreen::AmountCellControl(bool history, ui::Event& e) {
  // This event carries the field in args[2], not in args[3] as the cell text events do.
  const int row = e.args[0].Int();
  const std::string field = e.args[2].Text();
  // Only the current list has a variance here; in the history the field falls through to the
  // return below.
  const bool variance = !history && field == kEnquiryVariance;
  if (field != QM_FIELD(trhd, BANKAMOUNT) && field != QM_FIELD(trhd, RECONAMNT) && !variance)
    return;
  ui::ViewGrid& list = history ? history_list() : current_list();
  ui::CellControl& cell = list.cell_control();
  try {
    if (variance) {
      cell.SetAmount(VarianceText(row, ds("dsQMTRHD").Field(QM_FIELD(trhd, RECONAMNT)).decimals));
    } else {
      cell.Bind(field);
    }
    // Set once the cell has its value and before Refresh, which draws both.
    cell.set_currency(history
                          ? host::core::TrimmedBlanksBothEnds(RowText(list, row, QM_FIELD(hshd, BT2GLCURSR)))
                          : currency_);
    cell.Refresh();
  } catch (const ui::UiException&) {
    // A currency the company lacks: the cell shows its text.
    errors().Clear();
  }
}

// Sets the colours in args[3] and args[4] and the switch in args[2], which is true for the status
// and the mark.
void EnquiryScreen::CurrentCellFormat(ui::Event& e) {
  ui::ViewGrid& list = current_list();
  const int row = e.args[0].Int();
  const int col = e.args[1].Int();
  const auto& columns = list.column_list();
  // Columns count from 1 but column_list() from 0, so column 1 is entry 0; anything outside is
  // left alone.
  if (col < 1 || col > static_cast<int>(columns.size())) return;
  const std::string& field = columns[static_cast<std::size_t>(col - 1)].field;
  e.args[4] = 0xFFFFFF;
  if (field == kEnquiryStatus) {
    e.args[2] = true;
    const std::string status = host::core::TrimmedBlanksBothEnds(RowText(list, row, kEnquiryStatus));
    // Status 2 is red, 3 blue and 4 keeps the colour the event came with; the rest, blank
    // included, are black.
    if (status == "2") e.args[3] = kRed;
    else if (status == "3") e.args[3] = kBlue;
    else if (status != "4") e.args[3] = kBlack;
  } else if (field == QM_FIELD(trhd, SWMARKED)) {
    e.args[2] = true;
    e.args[3] = kBlack;
  } else if (field == QM_FIELD(trhd, BANKAMOUNT) || field == QM_FIELD(trhd, RECONAMNT)) {
    e.args[2] = false;
    // Negative gives no value for a text it cannot read as an amount, and value_or(true) then
    // makes the cell red.
    e.args[3] = Negative(RowText(list, row, field.c_str())).value_or(true) ? kRed : kBlack;
  } else if (field == kEnquiryVariance) {
    e.args[2] = false;
    const std::string reconciled = RowText(list, row, QM_FIELD(trhd, RECONAMNT));
    // has_value() keeps an unreadable amount from passing for zero. A true zero has to be settled
    // first: against a bank amount of 100 the difference is -100, which would be red although the
    // cell shows zero.
    const bool zero = Negative(reconciled).has_value() && AmountText(reconciled, 6) == AmountText("0", 6);
    const auto negative =
        Negative(DifferenceText(reconciled, RowText(list, row, QM_FIELD(trhd, BANKAMOUNT)), 6));
    e.args[3] = zero ? kBlack : negative.value_or(true) ? kRed : kBlack;
  } else if (field != kEnquiryLineNumber) {
    // The line number column is left out and keeps its own args[2].
    e.args[2] = false;
  }
}

void EnquiryScreen::HistoryCellText(ui::Event& e) {
  const std::string field = e.args[3].Text();
  if (field != QM_FIELD(hshd, BANKAMOUNT) && field != QM_FIELD(hshd, RECONAMNT)) return;
  ui::ViewGrid& list = history_list();
  const int row = e.args[0].Int();
  // History amounts are in the row's own currency.
  int decimals = bank_decimals_;
  const std::string currency =
      host::core::TrimmedBlanksBothEnds(RowText(list, row, QM_FIELD(hshd, BT2GLCURSR)));
  // The bank's decimals stand unless the row names a currency, a session exists and FindCurrency
  // returns 0. The session is checked before it is used, so the order of the conditions matters.
  host::services::Currency found;
  if (!currency.empty() && UISession() != nullptr &&
      UISession()->session().data().FindCurrency(currency, &found) == 0) {
    decimals = found.decimals;
  }
  e.args[2] = AmountText(RowText(list, row, field.c_str()), decimals);
}

// Unlike the current list, args[2] is false for every column and the status gets no colour of its
// own; only the two amounts can turn red.
void EnquiryScreen::HistoryCellFormat(ui::Event& e) {
  ui::ViewGrid& list = history_list();
  const int row = e.args[0].Int();
  const int col = e.args[1].Int();
  const auto& columns = list.column_list();
  if (col < 1 || col > static_cast<int>(columns.size())) return;
  const std::string& field = columns[static_cast<std::size_t>(col - 1)].field;
  e.args[2] = false;
  e.args[4] = 0xFFFFFF;
  if (field == QM_FIELD(hshd, BANKAMOUNT) || field == QM_FIELD(hshd, RECONAMNT)) {
    e.args[3] = Negative(RowText(list, row, field.c_str())).value_or(true) ? kRed : kBlack;
  } else {
    e.args[3] = kBlack;
  }
}

}  // namespace screens::reconciliation
