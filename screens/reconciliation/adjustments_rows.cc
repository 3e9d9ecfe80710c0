// The Adjustments dialog's rows: their cells and the account descriptions
// behind them, the batch button of the current row, the cells a click or
// the space bar changes, the cell buttons and a row's optional fields
// (frmOptAdj on the framework's optional-field form), All On/Off and
// Reverse Amount.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "QMADJ/layout.h"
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
using ui::Value;

// Rows and columns count from 1, and column 0 means the grid has no such field. A missing column
// or a row outside the list gives empty text, so callers can pass a row without testing it first.
std::string AdjustmentsDialog::Cell(int row, const char* field) const {
  const int col = list_->ColumnOf(field);
  if (col == 0 || row < 1 || row > list_->RowCount()) return {};
  return list_->FieldText(row, col);
}

// std::stoi throws on blank, non-numeric or too large text, and each of these comes back as 0. A 0
// therefore means either a stored zero or a cell that could not be read, and the tests below treat
// both alike.
int AdjustmentsDialog::CellInt(int row, const char* field) const {
  try {
    return std::stoi(host::core::TrimmedBlanksBothEnds(Cell(row, field)));
  } catch (...) {
    return 0;
  }
}

std::string AdjustmentsDialog::AccountDescription(const std::string& account) {
  // A blank account has no description and costs no lookup.
  if (host::core::TrimmedBlanksBothEnds(account).empty()) return {};
  auto it = account_descriptions_.find(account);
  if (it != account_descriptions_.end()) return it->second;
  std::string text;
  try {
    search_->Put(QM_FIELD(QMADJ, ACCTID), Value(account), false);
    text = search_->GetLookupValue(account_lookup_).Text();
  } catch (const ui::UiException&) {
    s_.errors().Clear();
  }
  // The result is kept under the account's text as given, untrimmed. A failed lookup is kept too,
  // as empty text, so repainting the list does not repeat it for each row.
  account_descriptions_[account] = text;
  return text;
}

AdjustmentRow AdjustmentsDialog::Row(int row) const {
  // The values are matched to AdjustmentRow's members by position, so a change to the order there
  // must be made here too.
  return {Cell(row, QM_FIELD(QMADJ, AMOUNT)), Cell(row, QM_FIELD(QMADJ, QMAMOUNT)),
          Cell(row, QM_FIELD(QMADJ, TOTIMP)), CellInt(row, QM_FIELD(QMADJ, STATUS)),
          CellInt(row, QM_FIELD(QMADJ, VALUES))};
}

// Supplies the text of one cell: args[0] is the row, args[3] the field and args[2] the text to
// show. A field that no branch handles keeps the text it came with.
void AdjustmentsDialog::CellText(ui::Event& e) {
  if (suspended_) return;
  const int row = e.args[0].Int();
  const std::string field = e.args[3].Text();
  if (field == kAccountDescriptionColumn) {
    e.args[2] = AccountDescription(Cell(row, QM_FIELD(QMADJ, ACCTID)));
    return;
  }
  // The choice reads Yes or No; a row in a batch names its batch.
  if (field == QM_FIELD(QMADJ, SWFORBATCH)) {
    // SWFORBATCH holds more than a yes or no: above 1 the row is already in a batch, 1 is chosen,
    // and the rest, an unreadable cell included, reads No.
    const int chosen = CellInt(row, QM_FIELD(QMADJ, SWFORBATCH));
    e.args[2] = chosen > 1    ? host::core::TrimmedBlanksBothEnds(Cell(row, QM_FIELD(QMADJ, BATCHID)))
                : chosen == 1 ? s_.Text(2311, "Yes")
                              : s_.Text(2312, "No");
    return;
  }
  // The tick and the bank amount are read afresh for each cell, so a repaint is enough to show a
  // change of either.
  const AdjustmentCells cells{f_->Item("chkAutoAmount").Get(ui::props::kValue).Int() == 1,
                              bank_amount_, s_.bank_decimals_, s_.Text(2311, "Yes"),
                              s_.Text(2312, "No")};
  if (const auto text = AdjustmentCellText(field, Row(row), cells)) e.args[2] = *text;
}

void AdjustmentsDialog::CellFormat(ui::Event& e) {
  if (suspended_) return;
  const int row = e.args[0].Int();
  const int col = e.args[1].Int();
  const auto& columns = list_->column_list();
  // The event's column counts from 1 and the vector from 0; the test keeps the subtraction below
  // inside the vector.
  if (col < 1 || col > static_cast<int>(columns.size())) return;
  const std::string& field = columns[static_cast<std::size_t>(col - 1)].field;
  if (field == QM_FIELD(QMADJ, AMOUNT) || field == QM_FIELD(QMADJ, QMAMOUNT) ||
      field == QM_FIELD(QMADJ, TOTIMP)) {
    e.args[2] = false;
    // An amount whose sign cannot be told is drawn black, like a positive one.
    e.args[3] = Negative(Cell(row, field.c_str())).value_or(false) ? kRed : kBlack;
    e.args[4] = 0xFFFFFF;
  } else if (field == "fldVariance") {
    const std::string cash_book = Cell(row, QM_FIELD(QMADJ, QMAMOUNT));
    // A variance is red only when there is a cash book amount and the difference is negative. Zero
    // is put through AmountText as well, so that the two texts compare equal however the cell
    // writes its zero.
    const bool red =
        AmountText(cash_book, 6) != AmountText("0", 6) &&
        Negative(DifferenceText(Cell(row, QM_FIELD(QMADJ, AMOUNT)), cash_book, 6)).value_or(false);
    e.args[2] = false;
    e.args[3] = red ? kRed : kBlack;
    e.args[4] = 0xFFFFFF;
  } else if (field == QM_FIELD(QMADJ, SHOWSTATUS)) {
    e.args[2] = true;
    const int status = CellInt(row, QM_FIELD(QMADJ, STATUS));
    // Status 4 leaves the colour as the event brought it; statuses other than 2, 3 and 4 are set
    // to black.
    if (status == 2) e.args[3] = kRed;
    else if (status == 3) e.args[3] = kBlue;
    else if (status != 4) e.args[3] = kBlack;
  }
}

void AdjustmentsDialog::EnableBatchButton(int row) {
  // Only exactly 1 enables the button: a row already in a batch (above 1) disables it, and so does
  // a row outside the list, which reads as 0.
  f_->Item("App_Batch_Button")
      .Set(ui::props::kEnabled, CellInt(row, QM_FIELD(QMADJ, SWFORBATCH)) == 1);
}

// A double click or the space bar on one of the toggled cells.
void AdjustmentsDialog::Toggle(int row, const std::string& field) {
  if (row < 1 || row > list_->RowCount()) return;
  const int chosen = CellInt(row, QM_FIELD(QMADJ, SWFORBATCH));
  try {
    if (field == QM_FIELD(QMADJ, SWFORBATCH)) {
      // A row already in a batch can't be switched off here; the gesture opens its batch instead.
      if (chosen > 1) {
        OpenBatchEntry(row);
        return;
      }
      // The row must be the current one before the Put, or the value would go to another
      // adjustment. ReadRow afterwards brings the saved record back into the list.
      if (!list_->SelectRow(row)) return;
      adj_->Put(QM_FIELD(QMADJ, SWFORBATCH), Value(chosen == 1 ? 0 : 1), true);
      adj_->Update();
      list_->ReadRow(row);
      EnableBatchButton(row);
      return;
    }
    // The remaining cells are locked once SWPOSTTOCB is 1 or the row is in a batch.
    if (CellInt(row, QM_FIELD(QMADJ, SWPOSTTOCB)) == 1 || chosen > 1) return;
    int value = 0;
    // The tax and numbering switches flip between 0 and 1, while CLASSTYPE alternates between 1
    // and 2: 1 becomes 2, and anything else becomes 1.
    if (field == QM_FIELD(QMADJ, SWTAXINCL1))
      value = CellInt(row, QM_FIELD(QMADJ, SWTAXINCL1)) == 1 ? 0 : 1;
    else if (field == QM_FIELD(QMADJ, CLASSTYPE))
      value = CellInt(row, QM_FIELD(QMADJ, CLASSTYPE)) == 1 ? 2 : 1;
    else if (field == QM_FIELD(QMADJ, AUTONUMBER))
      value = CellInt(row, QM_FIELD(QMADJ, AUTONUMBER)) == 1 ? 0 : 1;
    else return;
    if (!list_->SelectRow(row)) return;
    adj_->Put(field, Value(value), true);
    adj_->Update();
    list_->ReadRow(row);
  } catch (const ui::UiException&) {
    s_.errors().Clear();
    s_.messages().ShowErrors();
    try {
      // Reading the record again drops the value that was refused, so the list shows what is
      // stored.
      adj_->Read();
      list_->ReadRow(row);
    } catch (const ui::UiException&) {
      s_.errors().Clear();
    }
  }
}

void AdjustmentsDialog::CellButton(int row, const std::string& field) {
  if (field == QM_FIELD(QMADJ, REFERENCE)) {
    ViewEntry(row);
  } else if (field == QM_FIELD(QMADJ, PROCESSCMD)) {
    OptionalFields(row);
  } else if (field == QM_FIELD(QMADJ, TAXGROUP) && CellInt(row, QM_FIELD(QMADJ, IENTRYTYPE)) <= 0) {
    s_.RunTaxDialog();
  }
}

// frmOptAdj: the row's default optional fields inserted by the view, then
// its values at the batch header and the batch detail.
void AdjustmentsDialog::OptionalFields(int row) {
  if (!list_->SelectRow(row)) return;
  // Taken before command 6, so that the comparison shows whether the command changed the count. If
  // the cell says 0 and the view then says 2, the record is saved and read again.
  const int values = CellInt(row, QM_FIELD(QMADJ, VALUES));
  if (Command(6) && adj_->FieldValue(QM_FIELD(QMADJ, VALUES)).Int() != values) {
    try {
      adj_->Update();
      adj_->Read();
    } catch (const ui::UiException&) {
      s_.errors().Clear();
    }
  }
  if (s_.messages().ErrorCount() > 0) s_.messages().ShowErrors();
  optional_changed_ = false;
  // Built after the possible re-read, from the record itself rather than from the list's cells.
  // Both locations share it and differ in their source and number.
  const std::string filter = framework::StatementLineValuesFilter(
      adj_->FieldValue(QM_FIELD(QMADJ, BANKCODE)).Text(),
      adj_->FieldValue(QM_FIELD(QMADJ, REFERENCE)).Text(),
      adj_->FieldValue(QM_FIELD(QMADJ, COUNTER)).Int());
  framework::OptionalFieldsRequest request;
  request.program = s_.row().program_id;
  request.session = &s_.UISession()->session();
  request.link = s_.company_link()->handle();
  request.close_caption = s_.Text(1026, "&Close");
  // A row already in a batch shows its optional fields without letting them be changed.
  request.read_only = CellInt(row, QM_FIELD(QMADJ, SWFORBATCH)) > 1;
  request.locations = {{s_.Text(2378, "Batch Header"), header_values_, 0, filter},
                       {s_.Text(2379, "Batch Detail"), detail_values_, 1, filter}};
  request.location_caption = s_.Text(2380, "Location");
  request.form_name = "frmOptAdj";
  try {
    framework::OptionalFieldsForm form(s_.desktop(), request);
    form.Show(f_);
    // The form's size is kept as a user preference of the program, provided there is still a
    // session once the form has closed.
    if (s_.UISession() != nullptr) {
      s_.UISession()->WriteUserPreference(s_.row().program_id, "FORM_HEIGHT",
                                          std::to_string(static_cast<long>(form.form().Height())));
      s_.UISession()->WriteUserPreference(s_.row().program_id, "FORM_WIDTH",
                                          std::to_string(static_cast<long>(form.form().Width())));
    }
  } catch (const ui::UiException&) {
    s_.errors().Clear();
  }
  // The flag was cleared before the form opened, so it stands only for changes made while it was
  // showing. The row is selected again before the update, so that the save goes to this
  // adjustment.
  if (optional_changed_) {
    try {
      list_->SelectRow(row);
      adj_->Update();
      adj_->Read();
    } catch (const ui::UiException&) {
      s_.errors().Clear();
      s_.messages().ShowErrors();
    }
  }
  optional_changed_ = false;
  RefreshList(row);
}

void AdjustmentsDialog::AllOnOff(bool on) {
  // Remembered before the command, so that the refresh can return to the same row.
  const int row = list_->current_row();
  Command(on ? 3 : 4);
  f_->Item("App_Batch_Button").Set(ui::props::kEnabled, on);
  if (s_.messages().ErrorCount() > 0) s_.messages().ShowErrors();
  RefreshList(row);
}

void AdjustmentsDialog::AutoAmountClicked() {
  // Ticking the box while the dialog is being set up must not start the command.
  if (opening_) return;
  const int row = list_->current_row();
  const int ticked = f_->Item("chkAutoAmount").Get(ui::props::kValue).Int() == 1 ? 1 : 0;
  try {
    // The tick is put into SWFORBATCH as 1 or 0 with no Update, and has to be there before command
    // 7 runs.
    adj_->Put(QM_FIELD(QMADJ, SWFORBATCH), Value(ticked), false);
  } catch (const ui::UiException&) {
    s_.errors().Clear();
  }
  Command(7);
  if (s_.messages().ErrorCount() > 0) s_.messages().ShowErrors();
  RefreshList(row);
}

}  // namespace screens::reconciliation
