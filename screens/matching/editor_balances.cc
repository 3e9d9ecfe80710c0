// The matching editor's balances: the panel's labels, the bank's running
// totals read at start-up and saved after each change by hand, and the
// amounts shown.
#include "matching_editor.h"


#include "QMBANK/layout.h"
#include "QMRIMP/layout.h"
#include "screens/framework/field_names.h"
#include "host/ui/names.h"
#include "matching_rules.h"
#include "matching_texts.h"
#include "editor_changes.h"

namespace screens::matching {

namespace QMBANK = qm::setup::QMBANK;
namespace QMRIMP = qm::matching::QMRIMP;

namespace ui = host::ui;
using ui::Value;

namespace {

constexpr std::int32_t kNoBank = 24013;
constexpr char kBankNotUpdated[] = "Bank not updated successfully.";

}  // namespace

// Amt 0 to 3 form the left column and 4 to 6 the right. The right column uses i - 3, so Amt 4 sits
// at 490 + 260 = 750, level with Amt 1, and Amt 0 has no neighbour. ShowBalances fills the labels
// by the same index, so the order of BalanceAmounts must match this layout.
void MatchingEditor::BuildBalances() {
  ui::Form& f = *form_;
  ui::Control& import = f.Item("frameImport");
  ui::Control& panel = f.Add(ui::ControlKind::kPictureBox, "pnlBalances", ui::kNoIndex, &import);
  const double left = kEditorDesignWidth - 180 - 127 - 3600;
  panel.Move(left, 240, 3600, 1320);
  f.Add(ui::ControlKind::kLabel, "lblMatched", ui::kNoIndex, &panel).Move(left + 1900, 250, 1600, 240);
  for (int i = 0; i < 4; ++i) {
    f.Add(ui::ControlKind::kLabel, "lblBalances", i, &import)
        .Move(left - 1400 - 10, 490 + i * 260, 1400, 240);
    f.Add(ui::ControlKind::kLabel, "Amt", i, &panel).Move(left + 100, 490 + i * 260, 1700, 240);
  }
  for (int i = 4; i < 7; ++i)
    f.Add(ui::ControlKind::kLabel, "Amt", i, &panel).Move(left + 1900, 490 + (i - 3) * 260, 1600, 240);
}


// The bank code is put as the key and the row read; the totals are then kept in memory as units. A
// failure leaves one queued message and returns false; showing it is left to the caller.
bool MatchingEditor::LoadBankTotals() {
  ui::DataSource& bank = screen_.bank();
  bool found = false;
  try {
    bank.Put(QM_FIELD(QMBANK, BANKCODE), Value(state().BankCode), false);
    found = bank.Read() && bank.LastReturnCode() == 0;
    if (found) {
      currency_ = TrimBlanks(bank.FieldValue(QM_FIELD(QMBANK, CODECURN)).Text());
      totals_.book = AmountUnits(bank.FieldValue(QM_FIELD(QMBANK, BALRUNCURR)).Text());
      totals_.bank = AmountUnits(bank.FieldValue(QM_FIELD(QMBANK, BALRUNBANK)).Text());
      totals_.imported = AmountUnits(bank.FieldValue(QM_FIELD(QMBANK, PLINIMP)).Text());
      totals_.matched = AmountUnits(bank.FieldValue(QM_FIELD(QMBANK, PLINMATCH)).Text());
      totals_.previous = AmountUnits(bank.FieldValue(QM_FIELD(QMBANK, PLINPREV)).Text());
      // The rate column is of use only for a foreign currency bank: EUR against a functional USD
      // shows it, while equal currencies or an unknown functional currency hide it.
      const std::string functional = screen_.main().company().functional_currency;
      ShowColumn(QM_FIELD(QMRIMP, BT2GLRATE),
                 !functional.empty() && currency_ != TrimBlanks(functional));
      Show("APP_History_Button", bank.FieldValue(QM_FIELD(QMBANK, ZQNHISTSEQ)).Int() > 1);
    }
  } catch (const ui::UiException&) {
    // `found` may already be true when a later field read throws, so it is reset to reach the
    // message below.
    found = false;
  }
  if (!found) {
    messages().ClearErrors();
    messages().PutErrorMsg(messages().GetMsg(kNoBank, state().BankCode));
  }
  return found;
}

void MatchingEditor::ShowBalances() {
  // The bank currency's decimals directly: a put of the amount into the
  // current line's STMTAMOUNT would raise that line's field events.
  const auto amounts = BalanceAmounts(totals_);
  for (int i = 0; i < 7; ++i)
    form_->Item("Amt", i).Set(ui::props::kCaption, UnitsText(amounts[static_cast<std::size_t>(i)],
                                                             state().AmountDecimals));
  // Blue means that everything imported is matched, which includes the case where both totals are
  // zero.
  form_->Item("lblMatched")
      .Set(ui::props::kForeColor, totals_.matched == totals_.imported ? kCellBlue : kCellBlack);
}

// Reads the stored row first so that its other fields survive the update. Only the imported,
// matched and previous totals are written; the book and bank balances read at start-up are not put
// back.
bool MatchingEditor::SaveBankTotals() {
  ui::DataSource& bank = screen_.bank();
  try {
    bank.Put(QM_FIELD(QMBANK, BANKCODE), Value(state().BankCode), false);
    // Thrown only to join the common failure path, which queues the message and returns false.
    if (!bank.Read()) throw ui::UiException(ui::UiError{});
    bank.Put(QM_FIELD(QMBANK, PLINIMP), Value(PlainUnits(totals_.imported)), false);
    bank.Put(QM_FIELD(QMBANK, PLINMATCH), Value(PlainUnits(totals_.matched)), false);
    bank.Put(QM_FIELD(QMBANK, PLINPREV), Value(PlainUnits(totals_.previous)), false);
    bank.Update();
    bank.Post();
    if (before_write && !before_write("bank")) throw ui::UiException(ui::UiError{});
    return bank.LastReturnCode() == 0;
  } catch (const ui::UiException&) {
    messages().PutErrorMsg(kBankNotUpdated);
    return false;
  }
}

}  // namespace screens::matching
