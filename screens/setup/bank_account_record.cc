// The bank accounts screen's record: the start-up on the user's bank, the
// descriptions looked up for the bank's codes and accounts, the tab change,
// the record's events, the bank shown (its currency, switches, tax and
// clearing accounts), New, Delete and Save.
#include "bank_accounts_screen.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "QMACCT/layout.h"
#include "QMBANK/layout.h"
#include "QMBNKSEC/layout.h"
#include "QMSRCE/layout.h"
#include "screens/framework/field_names.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "modules/as_layout.h"
#include "modules/cs_layout.h"
#include "modules/gl_layout.h"
#include "modules/tx_layout.h"
#include "bank_accounts_parts.h"

namespace screens::setup {

namespace ui = host::ui;
namespace QMBANK = qm::setup::QMBANK;
namespace QMBNKSEC = qm::setup::QMBNKSEC;
namespace QMSRCE = qm::setup::QMSRCE;
namespace QMACCT = qm::setup::QMACCT;
namespace mod = host::modules;
using framework::kSaveButton;
using ui::Value;
using namespace bank_accounts_parts;

// ---- The record

void BankAccountsScreen::StartBankScreen() {
  // Held to the end, so handlers that ask busy() take the changes below for the screen's own and
  // do not mark the bank as changed.
  Busy busy(*this);
  const framework::ActiveApplications& a = main().applications();
  const auto s = screen_resources();
  control().Item(Control(QM_FIELD(QMBANK, ACCTARCLR))).Set(ui::props::kEnabled, a.ar);
  control().Item(Control(QM_FIELD(QMBANK, ACCTAPCLR))).Set(ui::props::kEnabled, a.ap);
  control().Item(Control(QM_FIELD(QMBANK, ACCTPRCLR))).Set(ui::props::kEnabled, a.payroll);
  Shown(Control(QM_FIELD(QMBANK, SWCLRACCPJ)), a.pm);
  Shown("frameARAPInterface", a.ar || a.ap);
  // The drop-down is filled in the order of offered_, so a position in one is the same position in
  // the other.
  offered_ = OfferedSendToPrograms(a.ar, a.ap);
  {
    ui::Control& program = control().Item("lProgram");
    // Keeps the drop-down's own handler from acting while its items are rebuilt; it returns at
    // once when filling_ is set.
    filling_ = true;
    program.items().clear();
    // The message holds the program names parted by commas, in the order of SendToProgram's
    // values. "A,B,C" gives names[0] to names[2]; the last part has no comma after it, so substr
    // takes the rest and the loop ends. An empty message gives one empty name.
    const std::string list = messages().GetMsg(1005);
    std::vector<std::string> names;
    for (std::size_t at = 0;;) {
      const std::size_t comma = list.find(',', at);
      names.push_back(list.substr(at, comma == std::string::npos ? comma : comma - at));
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
    for (SendToProgram p : offered_) {
      // A program with no name in the message still gets an item, a blank one, so the positions
      // stay in step with offered_.
      program.items().push_back(static_cast<std::size_t>(p) < names.size() ? names[p] : "");
    }
    Choose(program, 0);
    filling_ = false;
  }
  // Called by hand, because the handler that does this on a choice was held off by filling_.
  ShowSendToProgram(0);
  // Settles everything about tab 5: its caption, whether it can be chosen, the loading of its rows
  // and the check on saving. The security source is activated only here.
  security_shown_ = a.security_on && HasSecurity("QMBANKSEC");
  if (security_shown_) {
    ActivateSource(*security_);
    // The limits show in the functional currency's decimals.
    try {
      security_->Init();
      const int decimals = FunctionalDecimals(*security_, QM_FIELD(QMBNKSEC, MINAMTFC));
      for (const char* f : {QM_FIELD(QMBNKSEC, MINAMTFC), QM_FIELD(QMBNKSEC, MAXAMTFC)}) {
        security_list_->SetColumnDecimals(security_list_->ColumnOf(f), decimals);
      }
    } catch (const ui::UiException&) {
      // A failure leaves the columns with the decimals they had and lets the screen start; the tab
      // is still offered.
      messages().ClearErrors();
    }
  }
  // Captions.
  ui::Control& tabs = control().Item("SSTab");
  for (int i = 0; i < 6; ++i) {
    const bool offered = i < 5 || security_shown_;
    // A tab not offered keeps its place with a blank caption, so the tab numbers in BankFrames do
    // not shift.
    tabs.items()[static_cast<std::size_t>(i)] = offered && s ? s->GetResString(kBankTabCaptions[i]) : "";
  }
  for (const BankFrame& row : BankFrames()) {
    if (s) control().Item(row.name).Set(ui::props::kCaption, s->GetResString(row.caption));
    for (const BankItem& item : row.items) {
      // A drop-down's caption goes to the label Build put before it; boxes and check boxes carry
      // their own.
      const std::string name =
          item.kind == BankKind::kList ? "lbl" + std::string(item.field) : Control(item.field);
      control().Item(name).Set(ui::props::kCaption, bank_->Field(item.field).description);
    }
  }
  for (const char* field : {QM_FIELD(QMBANK, BANKCODE), QM_FIELD(QMBANK, BANKNAME)}) {
    control().Item(Control(field)).Set(ui::props::kCaption, bank_->Field(field).description);
  }
  if (s) {
    control().Item("APP_Browse_Button").Set(ui::props::kCaption, s->GetResString(1218));
    control().Item("lblProgram").Set(ui::props::kCaption, s->GetResString(1221));
    control().Item("lblDays").Set(ui::props::kCaption, s->GetResString(1236));
    // Captions go by position, so the numbers below must follow the column order set in
    // BuildLists: seven columns for the cheques, six for the receipts.
    const auto grid_captions = [&](int list, std::vector<std::int32_t> numbers) {
      for (std::size_t c = 0; c < numbers.size(); ++c) {
        const_cast<ui::GridColumn&>(form_lists_[list]->column_list()[c]).caption =
            s->GetResString(numbers[c]);
      }
    };
    grid_captions(0, {1280, 1281, 1282, 1283, 1284, 1285, 1286});
    grid_captions(1, {1287, 1288, 1289, 1290, 1291, 1292});
  }
  control().Item("lblQMFields").Set(ui::props::kCaption, messages().GetMsg(20349));
  for (const char* list : {QM_FIELD(QMBANK, CLASSTYPE), QM_FIELD(QMBANK, DEFTAXMETH)}) {
    ui::Control& c = control().Item(Control(list));
    c.items().clear();
    // Only the captions are listed; the handler in Build finds the value again by matching the
    // text.
    for (const auto& [value, caption] : bank_->Presentation(list).list) c.items().push_back(caption);
  }
  // Without General Ledger the accounts are the cash book's own.
  RegisterLookups();
  // Comes after RegisterLookups, since it blanks the labels listed in lookups_.
  ClearBankScreen();
  SetState(RecordState::kNone);
  EnableBankControls(false);
  control().Item("SSTab").Set(ui::props::kTab, 0);
  TabChanged();
  ui::Control& code = control().Item(Control(QM_FIELD(QMBANK, BANKCODE)));
  if (code.CanTakeFocus()) control().SetFocus(code);
}

// Pairs each description label with the cookie of a lookup registered on the bank's source;
// ShowLabels later reads them all. Each lookup names the bank's field, the view, the view's key
// and the field to return.
void BankAccountsScreen::RegisterLookups() {
  lookups_.clear();
  const bool gl = main().applications().gl;
  auto add = [&](const char* field, const std::string& view, const std::string& key,
                 const std::string& returned) {
    lookups_.emplace_back(BankDescLabel(field), bank_->RegisterLookup({field}, view, 0, {key}, returned));
  };
  add(QM_FIELD(QMBANK, VDSOURCE), QMSRCE::kRotoId, QM_FIELD(QMSRCE, SRCECODE),
      QM_FIELD(QMSRCE, SRCEDESC));
  add(QM_FIELD(QMBANK, CODECURN), mod::CS0003::kRotoId, BankNumber(mod::CS0003::CURID),
      BankNumber(mod::CS0003::CURNAME));
  add(QM_FIELD(QMBANK, RATETYPE), mod::CS0004::kRotoId, BankNumber(mod::CS0004::RATETYPE),
      BankNumber(mod::CS0004::DESC));
  for (const char* account : kBankAccounts) {
    // ACCTJCCLR is looked up in General Ledger whether or not gl is set. The finder in Build
    // splits the accounts the same way; if the two differ, an account picked from one view is
    // described from another.
    if (gl || std::string_view(account) == QM_FIELD(QMBANK, ACCTJCCLR)) {
      add(account, mod::GL0001::kRotoId, BankNumber(mod::GL0001::ACCTID),
          BankNumber(mod::GL0001::ACCTDESC));
    } else {
      add(account, QMACCT::kRotoId, QM_FIELD(QMACCT, ACCTID), QM_FIELD(QMACCT, TEXTDESC));
    }
  }
  // A tax group is identified together with its class type, so the key has two parts, and the
  // bank's fields stand in the same order as the key fields.
  lookups_.emplace_back(
      BankDescLabel(QM_FIELD(QMBANK, TAXGROUP)),
      bank_->RegisterLookup({QM_FIELD(QMBANK, TAXGROUP), QM_FIELD(QMBANK, CLASSTYPE)},
                            mod::TX0003::kRotoId, 0,
                            {BankNumber(mod::TX0003::GROUPID), BankNumber(mod::TX0003::TTYPE)},
                            BankNumber(mod::TX0003::DESC)));
}

void BankAccountsScreen::ShowLabels() {
  for (const auto& [label, cookie] : lookups_) {
    std::string text;
    try {
      text = bank_->GetLookupValue(cookie).Text();
    } catch (const ui::UiException&) {
      // A lookup that fails blanks its label, so the previous bank's description does not stay
      // beside the new code.
      text.clear();
    }
    control().Item(label).Set(ui::props::kCaption, text);
  }
}

void BankAccountsScreen::TabChanged() {
  const int tab = control().Item("SSTab").Get(ui::props::kTab).Int();
  for (const BankFrame& row : BankFrames()) {
    const bool on = row.tab == tab;
    ui::Control& frame = control().Item(row.name);
    frame.Set(ui::props::kVisible, on);
    frame.Set(ui::props::kEnabled, on);
  }
}

// Reads the box, not the record, and trims it; new cheque, receipt and security rows take their
// bank code from here.
std::string BankAccountsScreen::Code() const {
  return host::core::Trimmed(
      control().Item(Control(QM_FIELD(QMBANK, BANKCODE))).Get(ui::props::kText).Text());
}

bool BankAccountsScreen::PutBank(const std::string& field, const Value& value) {
  bool done = false;
  try {
    done = bank_->Put(field, value, true);
  } catch (const ui::UiException&) {
    done = false;
  }
  if (!done) messages().ShowErrors();
  // Draws the switches from the record again, so a check box the user has already flipped goes
  // back when its value was refused.
  ShowSwitches();
  return done;
}

void BankAccountsScreen::RecordChanging(ui::Event& e) {
  if (busy() || e.args.size() < 3) return;
  const std::int32_t reason = e.args[0].Int();
  if (reason != ui::kReasonField || Upper(e.args[2].Text()) != QM_FIELD(QMBANK, BANKCODE))
    return;
  // Another code while this bank has unsaved changes: asked before the
  // record is left, so Yes saves this bank and Cancel keeps it on screen.
  if (!ConfirmPendingSave()) e.args[1] = 1;
}

void BankAccountsScreen::RecordChanged(ui::Event& e) {
  const std::string field = PutField(e);
  if (field.empty()) return;
  if (field == QM_FIELD(QMBANK, BANKCODE)) {
    LoadBank();
    return;
  }
  Busy busy(*this);
  // SWPWACTIVE turns Save on even where the source does not count as dirty.
  if (bank_->Dirty() || field == QM_FIELD(QMBANK, SWPWACTIVE)) {
    SetSaveEnabled(true);
  }
  // Caps the value: 12000 becomes 9999, while 9999 itself passes.
  if (field == QM_FIELD(QMBANK, HISTTBDAYS) &&
      bank_->FieldValue(QM_FIELD(QMBANK, HISTTBDAYS)).Int() > 9999) {
    bank_->Put(QM_FIELD(QMBANK, HISTTBDAYS), Value(9999), true);
  }
  if (field == QM_FIELD(QMBANK, SWTAXTRACK)) ShowTaxControls();
  if (field == QM_FIELD(QMBANK, CLASSTYPE) || field == QM_FIELD(QMBANK, TAXGROUP)) FillTaxGrid();
  // ShowSwitches hides SWINCLDISC while SWAUTALLOC is off, so it is set to 0 as well; otherwise a
  // 1 nobody can see would be saved.
  if (field == QM_FIELD(QMBANK, SWAUTALLOC) &&
      bank_->FieldValue(QM_FIELD(QMBANK, SWAUTALLOC)).Int() == 0) {
    bank_->Put(QM_FIELD(QMBANK, SWINCLDISC), Value(0), true);
  }
  if (field == QM_FIELD(QMBANK, SWCLRACCT) || field == QM_FIELD(QMBANK, SWCLRACCPJ))
    ShowClearingAccounts();
  // These two come last, because the steps above may have put other values.
  ShowSwitches();
  ShowLabels();
}

void BankAccountsScreen::LoadBank() {
  Busy busy(*this);
  const std::string code =
      host::core::Trimmed(bank_->FieldValue(QM_FIELD(QMBANK, BANKCODE)).Text());
  // The same code in another case, "abc" after "ABC", is not loaded again. An empty code after an
  // empty one returns here only in state kNone; otherwise it goes on to NewBank. ImportExport
  // empties last_code_ beforehand to get past this test.
  if (Upper(code) == Upper(last_code_) && !(code.empty() && state() != RecordState::kNone)) {
    return;
  }
  last_code_ = code;
  if (code.empty()) {
    NewBank();
    return;
  }
  StartRecord(*bank_, QM_FIELD(QMBANK, BANKCODE), code);
  // A new bank starts from a clear screen.
  if (state() == RecordState::kNew) {
    ClearBankScreen();
    SetState(RecordState::kNew);
  }
  EnableBankControls(true);
  ShowBank();
  messages().ClearErrors();
  ui::Control& name = control().Item(Control(QM_FIELD(QMBANK, BANKNAME)));
  if (name.CanTakeFocus()) control().SetFocus(name);
}

// Redraws the whole screen from the record. The order matters: the map is loaded before its choice
// is shown, and ShowClearingAccounts, which may put SWCLRACCPJ to 0, runs before ShowSwitches
// draws the check boxes.
void BankAccountsScreen::ShowBank() {
  Busy busy(*this);
  ShowFieldControls();
  // A new bank keeps the default map; a stored one shows its own.
  if (state() == RecordState::kStored) LoadSendToMap();
  Choose(control().Item("lProgram"), 0);
  ShowSendToProgram(0);
  ShowSendToChoice();
  ShowCurrency();
  Shown(Control(QM_FIELD(QMBANK, RVSOURCE)),
        bank_->FieldValue(QM_FIELD(QMBANK, SWDFLTSRCE)).Int() != 0);
  LoadFormList(0);
  LoadFormList(1);
  if (security_shown_) LoadSecurityRows();
  ShowTaxControls();
  FillTaxGrid();
  ShowClearingAccounts();
  ShowSwitches();
  ShowLabels();
  messages().ClearErrors();
}

// For a new bank the company's multicurrency setting decides, for any other the bank's own SWMCON.
// A new bank in a multicurrency company shows an open currency box and no rate type; a stored one
// with SWMCON at 1 shows both, with the currency locked.
void BankAccountsScreen::ShowCurrency() {
  const bool foreign = bank_->FieldValue(QM_FIELD(QMBANK, SWMCON)).Int() != 0;
  const bool multicurrency = main().company().multicurrency;
  const bool shown = state() == RecordState::kNew ? multicurrency : foreign;
  Shown(Control(QM_FIELD(QMBANK, CODECURN)), shown);
  Shown(BankDescLabel(QM_FIELD(QMBANK, CODECURN)), shown);
  Shown(Control(QM_FIELD(QMBANK, RATETYPE)), shown && state() != RecordState::kNew);
  Shown(BankDescLabel(QM_FIELD(QMBANK, RATETYPE)), shown && state() != RecordState::kNew);
  control()
      .Item(Control(QM_FIELD(QMBANK, CODECURN)))
      .Set(ui::props::kEnabled, state() == RecordState::kNew);
}

void BankAccountsScreen::ShowSwitches() {
  Busy busy(*this);
  for (const BankFrame& row : BankFrames()) {
    for (const BankItem& item : row.items) {
      ui::Control& c = control().Item(Control(item.field));
      if (item.kind == BankKind::kCheck) {
        // active() is tested first, so no value is read from a closed source; the box is then
        // cleared.
        c.Set(ui::props::kValue, bank_->active() && bank_->FieldValue(item.field).Int() != 0 ? 1 : 0);
      } else if (item.kind == BankKind::kList && bank_->active()) {
        const std::int32_t v = bank_->FieldValue(item.field).Int();
        for (const auto& [value, caption] : bank_->Presentation(item.field).list) {
          if (value == v) c.Set(ui::props::kText, caption);
        }
      }
    }
  }
  if (!bank_->active()) return;
  const bool alloc = bank_->FieldValue(QM_FIELD(QMBANK, SWAUTALLOC)).Int() != 0;
  Shown(Control(QM_FIELD(QMBANK, SWINCLDISC)), alloc);
  Shown(Control(QM_FIELD(QMBANK, INACTDATE)),
        bank_->FieldValue(QM_FIELD(QMBANK, SWINACTIVE)).Int() != 0);
  Shown(Control(QM_FIELD(QMBANK, RVSOURCE)),
        bank_->FieldValue(QM_FIELD(QMBANK, SWDFLTSRCE)).Int() != 0);
}

void BankAccountsScreen::ShowTaxControls() {
  const bool on = bank_->active() && bank_->FieldValue(QM_FIELD(QMBANK, SWTAXTRACK)).Int() != 0;
  for (const std::string& name :
       {Control(QM_FIELD(QMBANK, TAXGROUP)), BankDescLabel(QM_FIELD(QMBANK, TAXGROUP)),
        Control(QM_FIELD(QMBANK, CLASSTYPE)), std::string("lblCLASSTYPE"),
        Control(QM_FIELD(QMBANK, DEFTAXMETH)), std::string("lblDEFTAXMETH"),
        std::string("panelSWTAXTRACK")}) {
    Shown(name, on);
    control().Item(name).Set(ui::props::kEnabled, on);
  }
  tax_grid_->Show(on);
}

void BankAccountsScreen::FillTaxGrid() {
  // With tracking off the grid keeps the rows it has; ShowTaxControls hides it in that case.
  if (bank_->FieldValue(QM_FIELD(QMBANK, SWTAXTRACK)).Int() == 0) return;
  tax_grid_->Fill(host::core::Trimmed(bank_->FieldValue(QM_FIELD(QMBANK, TAXGROUP)).Text()),
                  bank_->FieldValue(QM_FIELD(QMBANK, CLASSTYPE)).Int());
}

void BankAccountsScreen::ShowClearingAccounts() {
  const bool clearing = bank_->FieldValue(QM_FIELD(QMBANK, SWCLRACCT)).Int() != 0;
  for (const char* account : {QM_FIELD(QMBANK, ACCTTRFCLR), QM_FIELD(QMBANK, ACCTARCLR),
                              QM_FIELD(QMBANK, ACCTAPCLR), QM_FIELD(QMBANK, ACCTPRCLR)}) {
    Shown(Control(account), clearing);
    Shown(BankDescLabel(account), clearing);
  }
  const bool pm = main().applications().pm;
  // Must come before job is read below: with SWCLRACCT off the switch is put to 0 in the record
  // itself, and the same call then hides ACCTJCCLR too.
  if (!clearing && bank_->FieldValue(QM_FIELD(QMBANK, SWCLRACCPJ)).Int() != 0) {
    bank_->Put(QM_FIELD(QMBANK, SWCLRACCPJ), Value(0), true);
  }
  Shown(Control(QM_FIELD(QMBANK, SWCLRACCPJ)), clearing && pm);
  const bool job = bank_->FieldValue(QM_FIELD(QMBANK, SWCLRACCPJ)).Int() != 0;
  Shown(Control(QM_FIELD(QMBANK, ACCTJCCLR)), job);
  Shown(BankDescLabel(QM_FIELD(QMBANK, ACCTJCCLR)), job);
}

void BankAccountsScreen::ClearBankScreen() {
  Busy busy(*this);
  send_to_ = DefaultSendToMap();
  ShowSendToChoice();
  for (const char* f : {QM_FIELD(QMBANK, SWAUTALLOC), QM_FIELD(QMBANK, SWINCLDISC),
                        QM_FIELD(QMBANK, KEEPALLOC), QM_FIELD(QMBANK, SWPWACTIVE)}) {
    if (bank_->active()) bank_->Put(f, Value(0), false);
  }
  for (const auto& [label, cookie] : lookups_) control().Item(label).Set(ui::props::kCaption, "");
  for (ui::ViewGrid* g : {form_lists_[0], form_lists_[1], security_list_}) g->ClearRows();
  // New lines count from 1 again, separately for the cheques and the receipts.
  next_uniquifier_ = {1, 1};
  tax_grid_->Clear();
  messages().ClearErrors();
  SetSaveEnabled(false);
}

void BankAccountsScreen::EnableBankControls(bool enabled) {
  control().Item("SSTab").Set(ui::props::kEnabled, enabled);
  control().Item(Control(QM_FIELD(QMBANK, BANKNAME))).Set(ui::props::kEnabled, enabled);
  // One-sided on purpose of use: enabling the screen does not turn Save or Delete on, it leaves
  // them as they are.
  if (!enabled) {
    SetSaveEnabled(false);
    control().Item(kDeleteButton).Set(ui::props::kEnabled, false);
  }
}

void BankAccountsScreen::NewBank() {
  messages().SuppressMessages = false;
  if (!ConfirmPendingSave()) return;
  Busy busy(*this);
  bank_->Init();
  ClearBankScreen();
  // Lets the same code be typed again and loaded, instead of counting as unchanged.
  last_code_.clear();
  SetState(RecordState::kNone);
  EnableBankControls(false);
  ShowFieldControls();
  ShowSwitches();
  ui::Control& code = control().Item(Control(QM_FIELD(QMBANK, BANKCODE)));
  if (code.CanTakeFocus()) control().SetFocus(code);
}

void BankAccountsScreen::DeleteBank() {
  if (DeleteAsked(*bank_, messages().GetMsg(20303, Value(last_code_)))) NewBank();
}

std::string BankAccountsScreen::PendingQuestion() {
  return messages().GetMsg(state() == RecordState::kNew ? 20304 : 20305, Value(last_code_));
}

void BankAccountsScreen::DiscardChanges() {
  // Goes back to the code last loaded; the redraw is needed because the send-to map is held by the
  // screen, not by the record.
  RevertRecord(*bank_, QM_FIELD(QMBANK, BANKCODE), last_code_);
  ShowBank();
}

bool BankAccountsScreen::SaveRecord() {
  messages().SuppressMessages = false;
  // The checks first: the view's, then the security rows'.
  try {
    // The exception is dropped here because ShowErrors below reports and counts the messages, the
    // view's together with the one on missing security rows, so the user sees them in one go.
    bank_->Verify();
  } catch (const ui::UiException&) {
  }
  if (security_shown_ && bank_->FieldValue(QM_FIELD(QMBANK, SWPWACTIVE)).Int() != 0 &&
      !HasSecurityRows()) {
    messages().PutErrorMsg("", 20370);
  }
  if (messages().ShowErrors() > 0) {
    if (security_shown_) {
      ui::Control& use = control().Item(Control(QM_FIELD(QMBANK, SWPWACTIVE)));
      control().Item("SSTab").Set(ui::props::kTab, 5);
      TabChanged();
      if (use.CanTakeFocus()) control().SetFocus(use);
    }
    return false;
  }
  Busy busy(*this);
  StoreSendToMap();
  const bool adding = state() == RecordState::kNew;
  try {
    PostFormLists();
    if (adding) {
      if (!bank_->Exists()) bank_->Insert();
    } else {
      bank_->Update();
    }
    bank_->Post();
    // A failure that comes back only as a return code is raised here, so it takes the same path as
    // one that was thrown.
    if (bank_->LastReturnCode() != 0) ui::Raise(bank_->LastReturnCode(), "Save", "");
  } catch (const ui::UiException& e) {
    messages().ShowErrors();
    if (adding) {
      messages().ShowErrorMsg("", 20367, Value(std::string(e.what())));
    } else {
      messages().ShowErrorMsg("", 20308, Value(last_code_), Value(std::string(e.what())));
    }
    return false;
  }
  // Reads the bank again, so the screen shows it as stored.
  bank_->Read();
  if (security_ != nullptr && security_->active()) security_->Post();
  // Set before ShowBank, which loads the stored map and locks the currency according to this
  // state.
  SetState(RecordState::kStored);
  ShowBank();
  return true;
}

// The factory of the Bank Accounts screen's row in the screen table.

}  // namespace screens::setup
