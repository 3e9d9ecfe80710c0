// The Bank Accounts screen's send-to fields, form location lists and
// security rows.
#include <string>

#include "QMBANK/layout.h"
#include "QMBNKSEC/layout.h"
#include "QMFORM/layout.h"
#include "bank_accounts_screen.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "host/ui/common_dialog.h"
#include "host/ui/names.h"
#include "screens/framework/small_forms.h"

namespace screens::setup {

namespace ui = host::ui;
namespace QMBANK = qm::setup::QMBANK;
namespace QMBNKSEC = qm::setup::QMBNKSEC;
namespace QMFORM = qm::setup::QMFORM;
using ui::Value;

namespace {
// The bank's form locations or security rows.
std::string BankFilter(const std::string& code) {
  // The bank field's name is taken from the security layout but serves the form location views
  // too, so both layouts must name that field alike.
  return framework::TextCondition(QM_FIELD(QMBNKSEC, BANKCODE), "=", code);
}
}  // namespace

// ---- Send-to fields

SendToProgram BankAccountsScreen::ChosenProgram() const {
  // The list's position counts within offered_, not within SendToPrograms(), so it has to go
  // through offered_ to become a program. With nothing chosen, or a position past the end, the G/L
  // bank program stands in.
  const int i = ChosenIndex(control().Item("lProgram"));
  return i >= 0 && static_cast<std::size_t>(i) < offered_.size() ? offered_[i] : kSendGLBank;
}

void BankAccountsScreen::LoadSendToMap() {
  for (std::size_t p = 0; p < send_to_.size(); ++p) {
    const auto& rows = SendToPrograms()[p].rows;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      try {
        // Each field is read under its own try, so one that cannot be read gives a message with
        // its number from 1 and leaves its slot of the map as it was, while the rest still load.
        send_to_[p][r] = static_cast<std::int16_t>(bank_->FieldValue(rows[r].field).Int());
      } catch (const ui::UiException& e) {
        messages().ShowInfoMsg("", 20309, Value(std::to_string(r + 1)), Value(std::string(e.what())));
      }
    }
  }
}

void BankAccountsScreen::StoreSendToMap() {
  // Every program, job costing too, though it is never offered.
  for (std::size_t p = 0; p < send_to_.size(); ++p) {
    const auto& rows = SendToPrograms()[p].rows;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      // There is no catch here, unlike in LoadSendToMap: a refused put leaves the loop and reaches
      // the caller with the later fields not yet put.
      bank_->Put(rows[r].field, Value(static_cast<std::int32_t>(send_to_[p][r])), true);
    }
  }
}

void BankAccountsScreen::ShowSendToProgram(int position) {
  const SendToProgram program =
      position >= 0 && static_cast<std::size_t>(position) < offered_.size() ? offered_[position]
                                                                            : kSendGLBank;
  const SendToProgramRow& p = SendToPrograms()[program];
  const std::string list = messages().GetMsg(1023);
  std::vector<std::string> entries;
  // Cuts the message at its commas and keeps empty pieces, since the map stores positions: "A,,B"
  // gives three entries with B at 2. A text without a comma gives one entry, so the lists are
  // never empty.
  for (std::size_t at = 0;;) {
    const std::size_t comma = list.find(',', at);
    entries.push_back(list.substr(at, comma == std::string::npos ? comma : comma - at));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  filling_ = true;
  const char* labels[3] = {"lblRef", "lblDesc", "lComments"};
  for (int i = 0; i < 3; ++i) {
    ui::Control& c = control().Item("llSendToFields", i);
    c.items() = entries;
    // The first entry is a placeholder. ShowSendToChoice must follow to show the map's values;
    // KeepSendToChoice called before it would store 0 for the program's rows.
    Choose(c, 0);
    // A program may have fewer rows than the three lists: with two rows the third list and its
    // label are hidden, and rows[i] is not read past the end.
    const bool shown = static_cast<std::size_t>(i) < p.rows.size();
    c.Set(ui::props::kVisible, shown);
    control().Item(labels[i]).Set(ui::props::kVisible, shown);
    if (shown) control().Item(labels[i]).Set(ui::props::kCaption, messages().GetMsg(p.rows[i].label));
  }
  control().Item("lblSendToFields").Set(ui::props::kCaption, messages().GetMsg(p.heading));
  filling_ = false;
}

void BankAccountsScreen::ShowSendToChoice() {
  const SendToProgram program = ChosenProgram();
  filling_ = true;
  // Relies on the program having no more rows than the three lists that ShowSendToProgram sets up.
  for (std::size_t r = 0; r < SendToPrograms()[program].rows.size(); ++r) {
    Choose(control().Item("llSendToFields", static_cast<int>(r)), send_to_[program][r]);
  }
  filling_ = false;
}

void BankAccountsScreen::KeepSendToChoice() {
  const SendToProgram program = ChosenProgram();
  for (std::size_t r = 0; r < SendToPrograms()[program].rows.size(); ++r) {
    // The choice goes into the map in memory; the bank's fields get it when StoreSendToMap runs.
    send_to_[program][r] = static_cast<std::int16_t>(
        ChosenIndex(control().Item("llSendToFields", static_cast<int>(r))));
  }
}

// ---- Form locations

void BankAccountsScreen::LoadFormList(int list) {
  ui::ViewGrid& grid = *form_lists_[list];
  ui::DataSource& d = *forms_[list];
  grid.Set(ui::props::kReadOnly, false);
  // Both lists read the same kind of record, told apart by the type: C for list 0, the cheques,
  // and R for list 1, the receipts.
  const std::string filter = BankFilter(Code()) + " AND " +
                             framework::TextCondition(QM_FIELD(QMFORM, RECORDTYPE), "=", list == 0 ? "C" : "R");
  grid.Set(ui::props::kRedraw, false);
  try {
    d.Browse(filter, true);
    // The list's next number: one past the greatest it holds.
    std::int32_t greatest = 0;
    // The walk below moves the view through the whole list, so its events are held back until the
    // greatest number is known.
    d.SetFireEvents(false);
    for (bool more = d.GoTop(); more; more = d.GoNext()) {
      greatest = std::max(greatest, d.FieldValue(QM_FIELD(QMFORM, UNIQUIFIER)).Int());
    }
    d.SetFireEvents(true);
    // Gaps are not filled: a list holding 1, 3 and 7 goes on with 8, and an empty one starts with
    // 1.
    next_uniquifier_[list] = static_cast<std::int16_t>(greatest + 1);
    grid.Set(ui::props::kRedraw, true);
    grid.Refresh();
  } catch (const ui::UiException& e) {
    // The failure may have come while events and redraw were off, so both are put back before the
    // message is shown.
    d.SetFireEvents(true);
    grid.Set(ui::props::kRedraw, true);
    messages().ShowErrorMsg("", 20368, Value(std::string(e.what())));
  }
}

void BankAccountsScreen::PostFormLists() {
  try {
    // A row still being typed exists in the grid alone until it is saved, so this must come before
    // the posts.
    for (ui::ViewGrid* g : form_lists_) g->SaveNewRow();
    forms_[0]->Post();
    forms_[1]->Post();
  } catch (const ui::UiException& e) {
    messages().ShowErrorMsg("", 20369, Value(std::string(e.what())));
    // The user has been told, but the caller must still learn that the lists were not posted.
    throw;
  }
}

void BankAccountsScreen::BrowseSpecification(int list) {
  std::string current;
  ui::ViewGrid* grid = list < 0 ? nullptr : form_lists_[list];
  int row = 0, col = 0;
  if (grid == nullptr) {
    current = bank_->FieldValue(QM_FIELD(QMBANK, DEPSPEC)).Text();
  } else {
    row = grid->current_row();
    col = grid->ColumnOf(QM_FIELD(QMFORM, FMTFILENME));
    // Grid rows count from 1; with no row selected there is no cell to take the file name.
    if (row < 1 || row > grid->RowCount()) return;
    current = grid->FieldText(row, col);
  }
  // Trailing blanks are cut, and a field of nothing but blanks becomes empty, so that the default
  // name below is used for it.
  const auto end = current.find_last_not_of(' ');
  current = end == std::string::npos ? std::string() : current.substr(0, end + 1);
  std::string name = current.empty() ? messages().GetMsg(10025) : current;
  std::string folder;
  // Splits at the last slash of either kind: "forms\bank\slip.rpt" opens the folder "forms\bank"
  // with "slip.rpt" as the name. A bare name leaves the folder empty.
  if (const std::size_t slash = name.find_last_of("/\\"); slash != std::string::npos) {
    folder = name.substr(0, slash);
    name = name.substr(slash + 1);
  }
  // Read-only box hidden, keep the folder, path and file must exist,
  // share-aware, long names.
  constexpr std::int32_t kFlags = 0x1 | 0x4 | 0x8 | 0x800 | 0x1000 | 0x4000 | 0x200000;
  const std::string chosen =
      ui::OpenFileDialog(desktop(), messages().GetMsg(20310), folder, name,
                         messages().GetMsg(10026), kFlags, control().window());
  const auto last = chosen.find_last_not_of(' ');
  if (last == std::string::npos) return;  // cancelled: nothing changes
  const std::string path = chosen.substr(0, last + 1);
  if (grid == nullptr) {
    PutBank(QM_FIELD(QMBANK, DEPSPEC), Value(path));
    // The value was put by code, not typed in the control, so the control is told to show the
    // record's value.
    static_cast<ui::FieldEditControl&>(control().Item("fecQMBANK_DEPSPEC")).RecordShown();
  } else {
    grid->EditCell(row, col, path);
  }
  MarkChanged();
}

// ---- Security

void BankAccountsScreen::LoadSecurityRows() {
  // Clicks on the list are ignored by SecurityCellClick while the screen is busy.
  Busy busy(*this);
  security_list_->Set(ui::props::kRedraw, false);
  security_->Browse(BankFilter(Code()), true);
  const bool rows = HasSecurityRows();
  if (!rows && bank_->FieldValue(QM_FIELD(QMBANK, SWPWACTIVE)).Int() != 0) {
    // Use Security without a user who may use the bank is off.
    bank_->Put(QM_FIELD(QMBANK, SWPWACTIVE), Value(0), false);
  }
  // The switch is read again after the step above: no rows with the switch on has just become 0,
  // so the list is disabled. Rows with the switch off still leave it enabled.
  security_list_->Set(ui::props::kEnabled,
                      rows || bank_->FieldValue(QM_FIELD(QMBANK, SWPWACTIVE)).Int() != 0);
  security_list_->Set(ui::props::kRedraw, true);
  security_list_->Refresh();
}

bool BankAccountsScreen::HasSecurityRows() {
  // Without an open security view the answer is no rows, rather than a failed count.
  if (security_ == nullptr || !security_->active()) return false;
  return security_->FilterCount(BankFilter(Code()), 0) > 0;
}

void BankAccountsScreen::UseSecurityChanged() {
  MarkChanged();
  SetSaveEnabled(true);
  // Reads the value from the bank's record, so the switch must already have been put there when
  // this runs.
  const bool on = bank_->FieldValue(QM_FIELD(QMBANK, SWPWACTIVE)).Int() != 0;
  if (!security_shown_) return;
  if (on) {
    security_list_->Set(ui::props::kEnabled, true);
    return;
  }
  // With no rows there is nothing to lose, so the user is not asked.
  if (!HasSecurityRows()) {
    security_list_->Set(ui::props::kEnabled, false);
    return;
  }
  // No is the default button, so a hasty Enter keeps the rows.
  if (messages().AskYesNo(messages().GetMsg(20372), "", ui::kBoxDefaultButton2) ==
      ui::kAnswerYes) {
    // Every row of this bank, in one filtered delete, at once.
    Busy busy(*this);
    security_->FilterDelete(BankFilter(Code()), 0);
    security_->Post();
    security_list_->Refresh();
    security_list_->Set(ui::props::kEnabled, false);
  } else {
    Busy busy(*this);
    // The answer was no: the rows stay, so the switch goes back on in the record and ShowSwitches
    // brings the screen in line with it.
    bank_->Put(QM_FIELD(QMBANK, SWPWACTIVE), Value(1), false);
    ShowSwitches();
  }
}

void BankAccountsScreen::SecurityCellClick(int row, const std::string& field) {
  if (busy()) return;
  if (field != QM_FIELD(QMBNKSEC, DEFBANK) && field != QM_FIELD(QMBNKSEC, USEPW)) return;
  // The flag swallows one click on a switch column and is then cleared, so the next click works
  // again.
  if (key_flag_) {
    key_flag_ = false;
    return;
  }
  if (row < 1 || row == security_list_->blank_row()) return;
  if (field == QM_FIELD(QMBNKSEC, DEFBANK) &&
      bank_->FieldValue(QM_FIELD(QMBANK, SWINACTIVE)).Int() != 0) {
    messages().ShowErrorMsg("This bank is inactive and cannot be used as a default bank.");
    return;
  }
  // A row not yet stored has to be saved before its switch can be updated in the view.
  if (row == security_list_->new_row() && !security_list_->SaveNewRow()) {
    messages().ShowErrors();
    return;
  }
  // Brings the view to the clicked row; the reads and puts below act on its current record.
  if (!security_list_->SelectRow(row)) return;
  const std::int32_t now = security_->FieldValue(field).Int();
  try {
    // Both 1 and -1 count as on and turn to 0; other values turn to 1.
    security_->Put(field, Value((now == 1 || now == -1) ? 0 : 1), true);
    security_->Update();
  } catch (const ui::UiException&) {
    messages().ShowErrors();
    // The update failed, so the row is read again to show what the view holds instead of the
    // attempted value.
    security_list_->ReadRow(row);
    return;
  }
  MarkChanged();
  // The password is asked for when the switch has just gone on, not when it goes off.
  if (field == QM_FIELD(QMBNKSEC, USEPW) &&
      security_->FieldValue(QM_FIELD(QMBNKSEC, USEPW)).Int() == 1) {
    framework::PasswordFormResult typed = framework::AskNewBankPassword(services());
    try {
      if (typed.cancelled()) {
        // The switch was already updated to 1 above, so cancelling the password has to take it
        // back.
        security_->Put(QM_FIELD(QMBNKSEC, USEPW), Value(0), true);
      } else {
        // Handed to the view, which keeps a verifier of it; never kept here.
        std::string text;
        const bool fits = framework::PasswordPutText(security_->Field(QM_FIELD(QMBNKSEC, BANKPW)),
                                                     typed.Tag, &text);
        if (fits) security_->Put(QM_FIELD(QMBNKSEC, BANKPW), Value(text), true);
        framework::Forget(text);
      }
      security_->Update();
    } catch (const ui::UiException&) {
      messages().ShowErrors();
    }
    // Placed after the catch so that it also runs when the password was cancelled or the update
    // failed.
    framework::Forget(typed.Tag);
  }
  // Shows the outcome of the password step too: after a cancel the cell is back to off.
  security_list_->ReadRow(row);
}

}  // namespace screens::setup
