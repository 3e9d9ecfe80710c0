// The Clear screen's start-up and its bank selection: the list's columns and
// the audit lists' captions, the posting lock waited for, the bank range's
// ends, the banks of the range with their proposed dates, and a click on a
// bank's switch.
#include "clear_screen.h"

#include "bank_range.h"
#include "host/ui/grid.h"
#include "screens/framework/resource_locks.h"
#include "screens/framework/small_forms.h"
#include "clear_screen_parts.h"

namespace screens::clearing {

namespace ui = host::ui;
namespace core = host::core;
using ui::Value;
using namespace clear_parts;
using framework::kSaveButton;

namespace {

constexpr std::int32_t kBankTableUnread = 22513;

}  // namespace

void ClearScreen::InitClearScreen() {
  // Columns: captions, widths; the dates typed, the switches clicked.
  for (const ColumnRow& c : kColumns) {
    ui::GridColumn& column = list_->Column(c.field);
    column.caption = Text(c.caption, c.fallback);
    column.width = c.width * kColumnScale;
    column.editable = c.typed;
  }
  list_->Set(ui::props::kReadOnly, false);
  list_->Set(ui::props::kAllowAdd, false);
  // The audit lists' switches take their fields' descriptions.
  ui::DataSource& clearing = ds("dsQMCLRE");
  for (const AuditRow& row : kAuditRows) {
    control().Item(Fec(row.clear)).Set(ui::props::kCaption, clearing.Field(row.clear).description);
    if (row.reset != nullptr)
      control().Item(ResetControl(row.reset))
          .Set(ui::props::kCaption, clearing.Field(row.reset).description);
  }
  for (const char* field : kRegisterSwitches)
    control().Item(Fec(field)).Set(ui::props::kCaption, clearing.Field(field).description);
  if (!InitBankRange()) return;
  ready_ = true;
  LoadBankSelection();
  ui::Control& tabs = control().Item("SSTab1");
  tabs.items() = {Text(2007, "Transactions and History"), Text(2008, "Audit Lists And Batches")};
  tabs.Set(ui::props::kTab, 0);
  control().SetFocus(control().Item(Fec(QM_FIELD(QMCLRE, BANKFROM))));
  TabChanged();
}

bool ClearScreen::InitBankRange() {
  // A posting run under way: wait for it, or close.
  framework::ResourceLocks locks(services());
  if (locks.LockResource(framework::kPostingResource)) {
    locks.UnlockResource(framework::kPostingResource);
  } else {
    framework::WaitingForm wait(services(), locks);
    if (wait_pause) wait.pause = wait_pause;
    if (wait.Show(&control())) {
      CloseButton();
      return false;
    }
  }
  try {
    ui::DataSource& banks = ds("dsQMBANK");
    ui::DataSource& clearing = ds("dsQMCLRE");
    banks.Browse("", true);
    if (banks.GoTop())
      clearing.Put(QM_FIELD(QMCLRE, BANKFROM), banks.FieldValue(QM_FIELD(QMBANK, BANKCODE)), true);
    if (banks.GoBottom())
      clearing.Put(QM_FIELD(QMCLRE, BANKTO), banks.FieldValue(QM_FIELD(QMBANK, BANKCODE)), true);
  } catch (const ui::UiException& e) {
    messages().PutErrorMsg(e.error().description);
    messages().ShowErrors();
  }
  return true;
}

void ClearScreen::LoadBankSelection() {
  if (!ready_) return;
  ui::DataSource& clearing = ds("dsQMCLRE");
  ui::DataSource& banks = ds("dsQMBANK");
  const std::string from =
      host::core::TrimmedTrailingBlanksAndNuls(clearing.FieldValue(QM_FIELD(QMCLRE, BANKFROM)).Text());
  const std::string to =
      host::core::TrimmedTrailingBlanksAndNuls(clearing.FieldValue(QM_FIELD(QMCLRE, BANKTO)).Text());
  if (SameRange(from, to, last_from_, last_to_)) return;
  last_from_ = from;
  last_to_ = to;
  list_->Set(ui::props::kRedraw, false);
  try {
    // The list and the walks below read the data source's browse.
    banks.Set(ui::props::kOrder, 0);
    banks.Browse(BankRangeFilter(from, to), true);
    loading_ = true;
    bool any = false;
    for (bool at = banks.GoTop(); at; at = banks.GoNext()) {
      any = true;
      ProposeDates();
      banks.Update();
    }
    Enable(kSaveButton, any);
    banks.Post();
    banks.GoTop();
    list_->Set(ui::props::kRedraw, true);
    list_->Refresh();
    loading_ = false;
  } catch (const ui::UiException& e) {
    loading_ = false;
    list_->Set(ui::props::kRedraw, true);
    messages().ShowInfoMsg("", kBankTableUnread, Value(e.error().description));
  }
}

// The current bank's proposal: both switches, and dates by its day counts
// (9999 days when a count is empty), never before 1 January 1990 unless
// the period itself starts before it.
void ClearScreen::ProposeDates() {
  ui::DataSource& banks = ds("dsQMBANK");
  banks.Put(QM_FIELD(QMBANK, CLEARBANK), Value(1), true);
  const auto days = [&](const char* field) -> std::int64_t {
    const std::int64_t n = banks.FieldValue(field).Int();
    return n > 0 ? n : 9999;
  };
  const core::Date start = DateOf(banks.FieldValue(QM_FIELD(QMBANK, DATEPDSTRT)));
  const core::Date floor{19900101};
  core::Date until, history;
  if (DaysBefore(start, days(QM_FIELD(QMBANK, HISTDAYS))) < floor) {
    until = history = start < floor ? DaysBefore(start, 1) : floor;
  } else {
    until = DaysBefore(start, 1);
    history = DaysBefore(start, days(QM_FIELD(QMBANK, HISTTBDAYS)));
  }
  banks.Put(QM_FIELD(QMBANK, DATEUNTIL), Value(DateText(until)), true);
  banks.Put(QM_FIELD(QMBANK, DATEHUNTIL), Value(DateText(history)), true);
  banks.Put(QM_FIELD(QMBANK, CLEARHIST), Value(0), true);
}

// A click on a switch toggles it, unless a key other than the space bar
// came first; the list's own editing of a switch never runs.
void ClearScreen::CellClicked(int row, const std::string& field) {
  if (field != QM_FIELD(QMBANK, CLEARBANK) && field != QM_FIELD(QMBANK, CLEARHIST)) return;
  const bool toggle = !no_toggle_;
  no_toggle_ = false;
  if (!toggle) return;
  ui::DataSource& banks = ds("dsQMBANK");
  try {
    ToggleSwitch(banks, field);
    banks.Post();
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
  list_->ReadRow(row);
  if (!loading_) CheckClearFlags(true, true);
}

// The user's choice of both switches stands: a bank whose dates do not
// suit its period is refused by the run (22505), not unticked here.
void ClearScreen::CheckClearFlags(bool, bool) {}

void ClearScreen::Enable(const char* name, bool enabled) {
  if (framework::ACCPACControl* w = UIAppControls().Find(name); w != nullptr)
    w->SetUIEnabledFlag(enabled);
  else
    control().Item(name).Set(ui::props::kEnabled, enabled);
}

}  // namespace screens::clearing
