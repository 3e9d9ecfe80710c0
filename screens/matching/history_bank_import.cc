// The Pairline history screen's bank and import: the start-up, the object
// key, the bank read (a typed one too) and its password, the import
// sequence and the steps among the bank's imports, the bank's settings and
// the balances shown.
#include "history_screen.h"


#include "QMBANK/layout.h"
#include "QMRIMPHD/layout.h"
#include "QMRIMPHH/layout.h"
#include "QMZQBK/layout.h"
#include "editor_filters.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "hand_matching.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/impexp/impexp.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "matching_rules.h"
#include "history_parts.h"
#include "rules_templates.h"

namespace screens::matching {

namespace QMBANK = qm::setup::QMBANK;
namespace QMRIMPHD = qm::matching::QMRIMPHD;
namespace QMRIMPHH = qm::matching::QMRIMPHH;
namespace QMZQBK = qm::matching::QMZQBK;

namespace ui = host::ui;
using host::db::FilterQuote;
using framework::Condition;
using framework::TextCondition;
using ui::Value;
using namespace history_parts;

namespace {

constexpr std::size_t kBankCodeSize = 12;  // BANKCODE as the views store it

}  // namespace

// ---- Start-up

void HistoryScreen::SetupHistoryScreen() {
  // loading_ makes HeaderChanged and StepSequence return at once, so the view and list changes
  // made during the start-up are not handled as the user's.
  first_load_ = loading_ = setting_up_ = true;
  ui::Form& f = control();
  SetShown("pnlSplitter", false);
  frame_caption_ = Msg(24049);
  f.Item("frameQuillmark").Set(ui::props::kCaption, frame_caption_);
  f.Item("lblBy").Set(ui::props::kCaption, Msg(24050));
  f.Item("chkFillQM").Set(ui::props::kCaption, Msg(24055));
  f.Item("lblBalances", 1).Set(ui::props::kCaption, Msg(24074));
  f.Item("lblBalances", 3).Set(ui::props::kCaption, Msg(24076));
  f.Item("fecQMZQDF_CATEGORY").Set(ui::props::kCaption, Msg(24060));
  f.Item(framework::kCloseButton).Set(ui::props::kCaption, Msg(24078));
  text_yes_ = ScreenText(1351, "Yes");
  text_used_ = ScreenText(1358, "Used");
  // The key comes before the load, which reads the bank code, the sequence and the transaction
  // flag set here.
  ReadObjectKey();
  SetColumns();
  const bool loaded = LoadBankAndSequence();
  // A failed load does not end the start-up: the screen still opens, emptied by ShowNothing and
  // with its print items disabled.
  if (!loaded) messages().ShowErrors();
  for (const char* item : {"mnuFile_Print", "popmnuFile_Print", kPrintButton}) Enable(item, loaded);
  FillOptionLists();
  for (const char* name : {"lOptions", "lSort", "lOrder_QMRIMP"}) SetListIndex(name, 0);
  // The tax columns can be decided only now, because tax_tracking_ is set by LoadBankSettings
  // within the load above.
  for (const char* field : {QM_FIELD(QMRIMPHD, TAXGROUP), QM_FIELD(QMRIMPHD, CLASSTYPE),
                            QM_FIELD(QMRIMPHD, TAXCLASS1), QM_FIELD(QMRIMPHD, SWTAXINCL1)})
    ShowColumn(field, tax_tracking_);
  try {
    zqbk_->Put(QM_FIELD(QMZQBK, BANKNO), Value(static_cast<std::int32_t>(bank_number_)), false);
    // When the bank has no such record, the statement number column keeps the visibility it had.
    if (zqbk_->Read())
      ShowColumn(QM_FIELD(QMRIMPHD, STMTNO),
                 zqbk_->FieldValue(QM_FIELD(QMZQBK, LENSTMTNO)).Int() > 0);
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
  // The lines are loaded with loading_ down, as HeaderChanged and BankTyped do too. The flag goes
  // up again afterwards for the category selection and the layout.
  loading_ = false;
  LoadHistoryLines(false);
  // The balances are shown again after the lines, since ShowBalances gives zeros as long as the
  // line grid is empty.
  ShowBalances();
  loading_ = true;
  setting_up_ = false;
  try {
    zqdf_->FilterSelect(CategoryRowsFilter(rules_template_, bank_number_), true, 0, 2);
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
  SetShown("frameQuillmark", false);
  LayoutFrames();
  loading_ = false;
}

void HistoryScreen::ReadObjectKey() {
  const HistoryScreenKey key = ParseHistoryScreenKey(ObjectKey);
  for_transaction_ = key.kind == HistoryScreenKey::Kind::kTransaction;
  transaction_uniquifier_ = key.uniquifier;
  // -1 stands for no import named; LoadBankAndSequence then takes the bank's latest one.
  key_sequence_ = key.kind == HistoryScreenKey::Kind::kSequence ? key.sequence : -1;
  std::string bank = key.bank;
  if (bank.empty()) {
    // No bank named: the user's default bank (the bank view's command 1).
    try {
      bank_->Put(QM_FIELD(QMBANK, PROCESSCMD), Value(1), false);
      bank_->Process();
      // The command is set back to 0 so that a later Process on this view does not repeat the
      // default bank request.
      bank_->Put(QM_FIELD(QMBANK, PROCESSCMD), Value(0), false);
      bank = TrimBlanks(bank_->FieldValue(QM_FIELD(QMBANK, BANKCODE)).Text());
    } catch (const ui::UiException&) {
      messages().ClearErrors();
    }
  }
  bank_code_ = bank;
  // The result is not needed here, because LoadBankAndSequence reads the bank again and reports
  // the failure.
  ReadBank(bank_code_);
}

// Puts the bank view on the record of this code, brought to the stored length first. decimals_
// changes only when the bank is found, so after a failure it still holds the previous bank's
// value.
bool HistoryScreen::ReadBank(const std::string& code) {
  try {
    bank_->Put(QM_FIELD(QMBANK, BANKCODE), Value(host::core::Fixed(code, kBankCodeSize)), false);
    const bool found = bank_->Read();
    if (found) decimals_ = bank_->FieldValue(QM_FIELD(QMBANK, BANKNODEC)).Int();
    return found;
  } catch (const ui::UiException&) {
    messages().ClearErrors();
    return false;
  }
}

// Finds the import to show, brings the bank view to its bank, checks the password and only then
// loads settings and balances. Each failure ends in ShowNothing and false, so callers never keep a
// half-loaded import.
bool HistoryScreen::LoadBankAndSequence() {
  // Access is withdrawn first and granted only by the password check, so each early return leaves
  // it withdrawn.
  allowed_ = false;
  std::int32_t wanted = key_sequence_ > 0 ? key_sequence_ : 0;
  try {
    // A transaction key names no import, so it is looked up from an import line with this
    // uniquifier. When none is found, wanted stays 0 and the bank's latest import is shown.
    if (for_transaction_) {
      search_->FilterSelect(TextCondition(QM_FIELD(QMRIMPHD, BANKCODE), "=", bank_code_) +
                                " AND " + Condition(QM_FIELD(QMRIMPHD, ORIGCOUNT), ">", 0) +
                                " AND " +
                                Condition(QM_FIELD(QMRIMPHD, UNIQUIFIER), "=",
                                          transaction_uniquifier_),
                            true, 6, 1);
      if (search_->FilterFetch(false))
        wanted = search_->FieldValue(QM_FIELD(QMRIMPHD, SEQUENCENO)).Int();
    }
    bool found = false;
    const std::string bank_filter = TextCondition(QM_FIELD(QMRIMPHH, BANKCODE), "=", bank_code_);
    if (wanted > 0) {
      header_->FilterSelect(
          bank_filter + " AND " + Condition(QM_FIELD(QMRIMPHH, SEQUENCENO), "=", wanted), true, 0, 1);
      found = header_->FilterFetch(false);
    } else {
      // No import named: the bank's latest.
      header_->FilterSelect(bank_filter, false, 0, 1);
      found = header_->FilterFetch(false);
    }
    if (!found || header_->LastReturnCode() != 0) {
      header_->Init();
      ShowNothing();
      return false;
    }
    // The bank code is taken from the import found, and the bank is read again so that the
    // password check and the settings use that bank's record.
    bank_code_ = TrimBlanks(header_->FieldValue(QM_FIELD(QMRIMPHH, BANKCODE)).Text());
    if (!ReadBank(bank_code_)) {
      ShowNothing();
      return false;
    }
  } catch (const ui::UiException&) {
    ShowNothing();
    return false;
  }
  // The password of a protected bank, whatever named it.
  allowed_ = CheckBankPassword();
  if (!allowed_) {
    ShowNothing();
    return false;
  }
  LoadBankSettings();
  ShowBalances();
  return true;
}

bool HistoryScreen::CheckBankPassword() {
  if (!main().applications().security_on) return true;
  try {
    if (bank_->FieldValue(QM_FIELD(QMBANK, SWPWACTIVE)).Int() == 0) return true;
  } catch (const ui::UiException&) {
    messages().ClearErrors();
    return true;
  }
  // framework's check: the bank record's SWBNKPW says whether the user is
  // asked; the typed text is verified by the bank view and never kept.
  const std::string name = bank_code_;
  const bool given = framework::BankPasswordGiven(services(), *bank_, name);
  if (!given) {
    // After a refusal the bank record is cleared from the view, so its fields cannot be shown by
    // later reads.
    try {
      bank_->Init();
    } catch (const ui::UiException&) {
      messages().ClearErrors();
    }
  }
  return given;
}

// Brings the screen to its empty state. With allowed_ down, ShowBalances gives zeros and
// StepSequence does nothing until a later load passes the password check.
void HistoryScreen::ShowNothing() {
  allowed_ = false;
  try {
    header_->Init();
    header_->Put(QM_FIELD(QMRIMPHH, SEQUENCENO), Value(0), false);
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
  for (ui::ViewGrid* g : {lines_, groups_, transactions_}) g->ClearRows();
  balances_ = {};
  ShowBalances();
}

// Reads from two views: the import header gives the bank number and the rules template, the bank
// record the tax tracking. Both must already stand on the import shown.
void HistoryScreen::LoadBankSettings() {
  try {
    bank_number_ = static_cast<std::int16_t>(header_->FieldValue(QM_FIELD(QMRIMPHH, BANKNO)).Int());
    rules_template_ = TrimBlanks(header_->FieldValue(QM_FIELD(QMRIMPHH, DFAULTCODE)).Text());
    tax_tracking_ = bank_->FieldValue(QM_FIELD(QMBANK, SWTAXTRACK)).Int() != 0;
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
}

void HistoryScreen::ShowBalances() {
  try {
    if (bank_->active())
      currency_ = TrimBlanks(bank_->FieldValue(QM_FIELD(QMBANK, CODECURN)).Text());
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
  // An import without lines shows zero balances, even when its header holds figures.
  if (lines_->Empty() || !allowed_) {
    balances_ = {};
  } else {
    try {
      balances_.book = AmountUnits(header_->FieldValue(QM_FIELD(QMRIMPHH, BALRUNCURR)).Text());
      balances_.bank = AmountUnits(header_->FieldValue(QM_FIELD(QMRIMPHH, BALRUNBANK)).Text());
      balances_.imported = AmountUnits(header_->FieldValue(QM_FIELD(QMRIMPHH, PLINIMP)).Text());
      balances_.matched = AmountUnits(header_->FieldValue(QM_FIELD(QMRIMPHH, PLINMATCH)).Text());
      balances_.previous = AmountUnits(header_->FieldValue(QM_FIELD(QMRIMPHH, PLINPREV)).Text());
      const std::string functional = TrimBlanks(main().company().functional_currency);
      // The rate column is shown only when both currencies are known and differ: a CAD bank in a
      // USD company shows it, while a blank currency hides it.
      ShowColumn(QM_FIELD(QMRIMPHD, BT2GLRATE),
                 !functional.empty() && !currency_.empty() && currency_ != functional);
      LoadBankSettings();
    } catch (const ui::UiException&) {
      messages().ClearErrors();
    }
  }
  // The bank's decimals directly: a put into a line's STMTAMOUNT would
  // raise that line's field events.
  control().Item("Amt", 1).Set(ui::props::kCaption, UnitsText(balances_.imported, decimals_));
  control().Item("Amt", 3).Set(ui::props::kCaption, UnitsText(balances_.bank, decimals_));
}

// The text is read back from the caption, so it is exactly what the user sees, with the bank's
// decimals.
std::string HistoryScreen::ImportedText() const {
  return control().Item("Amt", 1).Get(ui::props::kCaption).Text();
}
std::string HistoryScreen::BankText() const {
  return control().Item("Amt", 3).Get(ui::props::kCaption).Text();
}

void HistoryScreen::FillOptionLists() {
  control().Item("lOptions").items() = ListCells(Msg(24093), 7);
  control().Item("lSort").items() = ListCells(Msg(24020), 8);
}

// An inactive header or a failed read counts as sequence 0, the value ShowNothing also puts there.
std::int32_t HistoryScreen::sequence() const {
  try {
    return header_->active() ? header_->FieldValue(QM_FIELD(QMRIMPHH, SEQUENCENO)).Int() : 0;
  } catch (const ui::UiException&) {
    return 0;
  }
}

// ---- The import shown

void HistoryScreen::HeaderChanged(ui::Event& e) {
  // Puts made by this class raise the same event; loading_ keeps them from being handled as typed
  // input. The first argument is the reason and the second, when present, the field.
  if (loading_ || e.args.empty()) return;
  const std::int32_t reason = e.args[0].Int();
  const std::string field = e.args.size() > 1 ? e.args[1].Text() : std::string();
  if (reason == ui::kReasonField && field == QM_FIELD(QMRIMPHD, BANKCODE)) {
    BankTyped();
  } else if (reason == ui::kReasonField && field == QM_FIELD(QMRIMPHD, SEQUENCENO)) {
    // A typed sequence: that import of the screen's bank.
    loading_ = true;
    const std::int32_t typed = sequence();
    bool found = false;
    try {
      // Both key fields are put before the read, so the typed sequence is looked up in the
      // screen's bank and not in another one.
      header_->Put(QM_FIELD(QMRIMPHH, BANKCODE),
                   Value(host::core::Fixed(bank_code_, kBankCodeSize)), false);
      header_->Put(QM_FIELD(QMRIMPHH, SEQUENCENO), Value(typed), false);
      found = header_->Read();
    } catch (const ui::UiException&) {
      messages().ShowErrors();
    }
    loading_ = false;
    if (found && allowed_) {
      LoadHistoryLines(false);
    } else {
      // An unknown sequence empties the grids, so the lines of the previous import do not stay
      // under the new number. ShowBalances then finds no lines and shows zeros.
      for (ui::ViewGrid* g : {lines_, groups_, transactions_}) g->ClearRows();
    }
    ShowBalances();
  }
  if (header_->LastReturnCode() != 0) messages().ShowErrors();
}

void HistoryScreen::BankTyped() {
  const std::string typed = TrimBlanks(header_->FieldValue(QM_FIELD(QMRIMPHH, BANKCODE)).Text());
  // A blank code or the bank already shown changes nothing, so the import on the screen stays.
  if (typed.empty() || typed == bank_code_) return;
  loading_ = true;
  bank_code_ = typed;
  // The import or transaction named by the object key belonged to the earlier bank. Both are
  // dropped so that the load takes the new bank's latest import.
  key_sequence_ = -1;
  for_transaction_ = false;
  const bool known = ReadBank(typed);
  bool loaded = false;
  if (known) loaded = LoadBankAndSequence();
  if (!known) {
    messages().ShowErrors();
    ShowNothing();
  }
  // Both ways of failing pass through ShowNothing, which lowers allowed_, so the code is emptied.
  // Typing the same bank again is then not ignored as unchanged, and the password can be tried
  // once more.
  if (!loaded) bank_code_ = allowed_ ? bank_code_ : std::string();
  SetListIndex("lOptions", 0);
  loading_ = false;
  if (loaded) {
    LoadHistoryLines(false);
    ShowBalances();
  }
}

// Moves to the first (0), previous (1), next (2) or last import of the bank. From 5 among 3, 5 and
// 9, previous takes the sequences below 5 in descending order and fetches 3, and next takes those
// above 5 in ascending order and fetches 9.
void HistoryScreen::StepSequence(int how) {
  if (loading_ || bank_code_.empty() || !allowed_) return;
  SetListIndex("lOptions", 0);
  loading_ = true;
  const std::int32_t current = sequence();
  const std::string bank = TextCondition(QM_FIELD(QMRIMPHH, BANKCODE), "=", bank_code_);
  const auto sequence_is = [&](const char* op) {
    return bank + " AND " + Condition(QM_FIELD(QMRIMPHH, SEQUENCENO), op, current);
  };
  bool moved = false;
  try {
    // Every move stays among the screen bank's imports.
    switch (how) {
      case 0: header_->FilterSelect(bank, true, 0, 1); break;
      case 1: header_->FilterSelect(sequence_is("<"), false, 0, 1); break;
      case 2: header_->FilterSelect(sequence_is(">"), true, 0, 1); break;
      default: header_->FilterSelect(bank, false, 0, 1); break;
    }
    moved = header_->FilterFetch(false);
    // At either end nothing is fetched, so the header is read back onto the import it came from.
    // The lines and balances on the screen then still belong to it and are not reloaded.
    if (!moved) {
      header_->Put(QM_FIELD(QMRIMPHH, BANKCODE),
                   Value(host::core::Fixed(bank_code_, kBankCodeSize)), false);
      header_->Put(QM_FIELD(QMRIMPHH, SEQUENCENO), Value(current), false);
      header_->Read();
    }
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
  loading_ = false;
  if (moved) {
    ApplyLinesOption();
    ShowBalances();
  }
}

}  // namespace screens::matching
