#include "missing_cheques_screen.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "QMBANK/layout.h"
#include "QMTRHD/layout.h"
#include "screens/framework/defaults.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "host/core/text.h"
#include "host/services/session.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "screens/framework/screen_messages.h"
#include "screens/framework/resource_locks.h"
#include "screens/framework/small_forms.h"
#include "screens/framework/startup.h"
#include "screens/framework/text_routines.h"

namespace screens::reports {

namespace ui = host::ui;
using framework::ReportPrinter;
using ui::Value;

namespace {

namespace Bank = qm::setup::QMBANK;
namespace Trhd = qm::transactions::QMTRHD;

std::string N(std::int32_t field) { return std::to_string(field); }

constexpr char kBanks[] = "dsQMBANK";
constexpr char kHeaders[] = "dsQMTRHD";
constexpr char kBankCode[] = "fecQMPRMCHK_BANKCODE";
constexpr char kBankName[] = "fecQMPRMCHK_BANKNAME";
// The from and to references: two boxes of one range frame.
constexpr char kReferences[] = "fecQMPRMCHK_REF";
constexpr char kHistory[] = "fecQMTRHD_WKSWHIST";
constexpr char kReport[] = "qmregm";

// Messages of the module library.
constexpr std::int32_t kTitle = 24200, kReferencePrefix = 24202, kNotNumeric = 24203,
                       kBankBlank = 20312, kRunning = 24210, kBankMissing = 20001;
// The view's question before it empties the table.
constexpr std::int32_t kAskMissing = 36006;
// Captions of the screen's library.
constexpr std::int32_t kBankCaption = 1200, kFromCaption = 1201, kToCaption = 1202,
                       kRangeCaption = 1210, kHistoryCaption = 1211;

constexpr int kReferenceWidth = 12;
constexpr char kLastReference[] = "999999";

// Geometry in twips.
constexpr double kDesignWidth = 6600, kDesignHeight = 2900;
constexpr double kLeft = 120, kRowHeight = 300, kLabelWidth = 1200, kCodeWidth = 1700;
constexpr double kFrameTop = 540, kFrameWidth = 6360, kFrameHeight = 1230, kBoxWidth = 1700;
constexpr double kHistoryTop = 1890, kButtonTop = 2370, kButtonWidth = 1200, kButtonHeight = 360;

// A reference is numeric when, trimmed, it is digits only; a blank from
// reference is taken as "1" by the preparation.
bool Numeric(const std::string& text, bool blank_allowed) {
  const std::string t = host::core::Trimmed(text);
  if (t.empty()) return blank_allowed;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

MissingChequesScreen::MissingChequesScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                                           const host::services::LanguageLibraries& libraries)
    : ReportScreen(row, desktop, libraries) {
  Build();
  Initialize();
}

ui::DataSource& MissingChequesScreen::banks() const {
  return static_cast<ui::DataSource&>(control().Item(kBanks));
}
ui::DataSource& MissingChequesScreen::headers() const {
  return static_cast<ui::DataSource&>(control().Item(kHeaders));
}

void MissingChequesScreen::Build() {
  ui::Form& f = control();
  f.Move(0, 0, kDesignWidth, kDesignHeight);
  set_design_size(static_cast<float>(kDesignWidth), static_cast<float>(kDesignHeight));
  // Activated in this order by the shell.
  f.Make<ui::DataSource>(kBanks, ui::kNoIndex, nullptr).Set(ui::props::kViewID, Bank::kRotoId);
  f.Make<ui::DataSource>(kHeaders, ui::kNoIndex, nullptr).Set(ui::props::kViewID, Trhd::kRotoId);
  // A bank code put (typed, or picked in the finder) reads the bank.
  banks().On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    if (e.args.size() < 2 || e.args[0].Int() != ui::kReasonField) return;
    if (host::core::Trimmed(e.args[1].Text()) != QM_FIELD(Bank, BANKCODE)) return;
    const bool exists = CheckBank();
    SetEnabledFlag(kRangeFrame, exists);
    if (exists && !checking_) ProposeIssuedRange();
  });

  AddBankFields(kBankCode, kBankName, banks(), kLeft, 120, kLabelWidth, kCodeWidth,
                kDesignWidth - kLeft, kRowHeight)
      .On(ui::events::kLostFocus, [this](ui::Event&) { SetEnabledFlag(kRangeFrame, CheckBank()); });

  AddRangeFrame(kRangeFrame, kReferences, kLeft, kFrameTop, kFrameWidth, kFrameHeight, kBoxWidth,
                [this](int i, ui::Event& e) { ReferenceFinder(i, e); });
  f.Add(ui::ControlKind::kCheckBox, kHistory).Move(kLeft, kHistoryTop, 3000, kRowHeight);

  print_button().Move(kLeft, kButtonTop, kButtonWidth, kButtonHeight);
  close_button().Move(kDesignWidth - kLeft - kButtonWidth, kButtonTop, kButtonWidth, kButtonHeight);
}

void MissingChequesScreen::OpenDataSources() {
  try {
    ScreenShell::OpenDataSources();
  } catch (...) {
    CloseDataSources();
    throw;
  }
}

void MissingChequesScreen::CloseDataSources() {
  // A lock a print left behind goes with the screen.
  CloseSources({kBanks, kHeaders}, kMissingChequesLock);
}

void MissingChequesScreen::LocalizeUIControls() {
  ReportScreen::LocalizeUIControls();
  const auto s = screen_resources();
  if (s == nullptr) return;
  control().Item(kBankCode).Set(ui::props::kCaption, s->GetResString(kBankCaption));
  control().Item(kRangeFrame).Set(ui::props::kCaption, s->GetResString(kRangeCaption));
  control().Item(kReferences, 0).Set(ui::props::kCaption, s->GetResString(kFromCaption));
  control().Item(kReferences, 1).Set(ui::props::kCaption, s->GetResString(kToCaption));
  control().Item(kHistory).Set(ui::props::kCaption, s->GetResString(kHistoryCaption));
}

void MissingChequesScreen::InitLayoutTable() {
  AnchorControl(close_button(), 15);
  AnchorControl(print_button(), 12);
  AnchorControl(control().Item(kRangeFrame), 10);
  set_layout_ready(true);
}

void MissingChequesScreen::ScreenStartUp() {
  SetEnabledFlag(kRangeFrame, false);
  // The view puts the user's default bank into BANKCODE.
  try {
    banks().Put(N(Bank::PROCESSCMD), Value(1), false);
    banks().Process();
  } catch (...) {
    errors().Clear();
  }
  const bool exists = CheckBank();
  SetEnabledFlag(kRangeFrame, exists);
  control().Item(kReferences, 0).Set(ui::props::kText, std::string());
  control().Item(kReferences, 1).Set(ui::props::kText, std::string(kLastReference));
  control().Item(kHistory).Set(ui::props::kValue, 0);
  if (exists) ProposeIssuedRange();
}

// The range of the numbers the bank has issued: its lowest and highest
// numeric references. A bank with none keeps the range as it stands (an
// empty from and "999999").
void MissingChequesScreen::ProposeIssuedRange() {
  const std::string bank = BankCode();
  if (bank.empty()) return;
  std::int64_t lowest = 0, highest = 0;
  try {
    ui::DataSource& rows = headers();
    rows.Init();
    rows.FilterSelect(framework::TextCondition(QM_FIELD(Trhd, BANKCODE), "=", bank), true, 1, 1);
    while (rows.FilterFetch(false)) {
      const std::string reference = host::core::Trimmed(rows.FieldValue(N(Trhd::REFERENCE)).Text());
      const std::size_t from = reference.find_first_not_of(' ');
      if (from == std::string::npos || !Numeric(reference.substr(from), false)) continue;
      const std::int64_t n = std::stoll(reference.substr(from));
      if (lowest == 0 || n < lowest) lowest = n;
      highest = std::max(highest, n);
    }
    rows.Init();
  } catch (...) {
    errors().Clear();
    return;
  }
  if (highest == 0) return;
  control().Item(kReferences, 0).Set(ui::props::kText, std::to_string(lowest));
  control().Item(kReferences, 1).Set(ui::props::kText, std::to_string(highest));
}

std::string MissingChequesScreen::BankCode() const { return Text(kBankCode); }

std::string MissingChequesScreen::Text(const char* name) const {
  return host::core::Trimmed(control().Item(name).Get(ui::props::kText).Text());
}

std::string MissingChequesScreen::Reference(int index) const {
  return host::core::Trimmed(control().Item(kReferences, index).Get(ui::props::kText).Text());
}

// Reads the chosen bank and keeps whether its password is asked at Print:
// only a bank whose password security is on asks, whatever its password
// switch says.
bool MissingChequesScreen::CheckBank() {
  // The read raises the record-changed event, which checks the bank: the
  // inner check answers what the outer one finds.
  if (checking_) return true;
  checking_ = true;
  bool exists = false;
  try {
    exists = banks().active() && banks().Read();
  } catch (...) {
    exists = false;
  }
  password_asked_ = false;
  if (!exists) {
    messages().ShowErrors();
    try {
      banks().Init();
    } catch (...) {
      errors().Clear();
    }
    checking_ = false;
    return false;
  }
  try {
    if (banks().FieldValue(N(Bank::SWPWACTIVE)).Int() != 0) {
      bool asked = false;
      framework::GetBankPassword(services(), &banks(), &asked);
      password_asked_ = asked;
    }
  } catch (...) {
    errors().Clear();
  }
  checking_ = false;
  return true;
}

// The reference finders list the chosen bank's transactions.
void MissingChequesScreen::ReferenceFinder(int index, ui::Event& e) {
  BankReferenceFinder(e, static_cast<ui::FieldEditControl&>(control().Item(kReferences, index)),
                      headers(), BankCode(), {181, 5, 4, 26, 16});
}

void MissingChequesScreen::DoPrint() {
  prepared_ = false;
  if (password_asked_) {
    std::string name;
    try {
      name = host::core::Trimmed(banks().FieldValue(N(Bank::BANKNAME)).Text());
    } catch (...) {
      errors().Clear();
    }
    if (!framework::CheckBankPassword(services(), banks(), name.empty() ? BankCode() : name)) {
      desktop().mouse_pointer = ui::kPointerDefault;
      return;
    }
  }
  PrintMissingCheques();
}

void MissingChequesScreen::PrintMissingCheques() {
  messages().ClearErrors();
  if (BankCode().empty()) {
    messages().ShowErrorMsg("", kBankBlank);
    return;
  }
  if (!Numeric(Reference(0), true) || !Numeric(Reference(1), false)) {
    messages().ShowErrorMsg("", kNotNumeric);
    return;
  }
  if (Printing() || !CheckBank()) return;
  // A code typed that the bank view refused leaves the record on the bank
  // before it: the run is for the bank shown, or none.
  std::string bank;
  try {
    bank = host::core::Trimmed(banks().FieldValue(N(Bank::BANKCODE)).Text());
  } catch (...) {
    errors().Clear();
  }
  if (bank != BankCode()) {
    messages().ShowErrorMsg("", kBankMissing, Value(BankCode()));
    return;
  }
  // The table is the company's one: held from before the preparation until
  // its print is done, so no other desktop's run empties it in between.
  framework::ResourceLocks locks(services());
  if (!locks.LockResource(kMissingChequesLock)) {
    messages().ClearErrors();
    messages().ShowErrorMsg("", kRunning);
    return;
  }
  const int pointer = desktop().mouse_pointer;
  desktop().mouse_pointer = ui::kPointerHourglass;
  desktop().DoEvents();
  const bool ready = PrepareMissingCheques(bank);
  desktop().DoEvents();
  desktop().mouse_pointer = pointer;
  if (ready) {
    PrintReport(kReport, [this, &bank](ReportPrinter& printer) { SetParameters(printer, bank); });
  }
  locks.UnlockResource(kMissingChequesLock);
}

bool MissingChequesScreen::PrepareMissingCheques(const std::string& bank) {
  SetEnabled(false);
  bool ok = true;
  if (framework::IsBlank(Value(Reference(0))))
    control().Item(kReferences, 0).Set(ui::props::kText, std::string("1"));
  prepared_from_ = framework::RightAlign(Reference(0), kReferenceWidth);
  prepared_to_ = framework::RightAlign(Reference(1), kReferenceWidth);
  ui::DataSource& rows = headers();
  // The view asks before it empties the table; the user's Print is the
  // answer to that question, and to no other.
  host::services::Session* session =
      UISession() != nullptr && UISession()->IsOpened() ? &UISession()->session() : nullptr;
  host::services::Session::Answerer before;
  if (session != nullptr) {
    before = session->answerer();
    session->set_answerer([](std::int32_t number, std::string_view) { return number == kAskMissing; });
  }
  try {
    rows.Put(N(Trhd::BANKCODE), Value(bank), false);
    rows.Put(N(Trhd::WKREFTO), Value(prepared_to_), false);
    rows.Put(N(Trhd::REFERENCE), Value(prepared_from_), false);
    rows.Put(N(Trhd::WKSWHIST), Value(control().Item(kHistory).Get(ui::props::kValue).Int() != 0 ? 1 : 0),
             false);
    rows.Put(N(Trhd::PROCESSCMD), Value(4), false);
    prepared_ = true;
    rows.Process();
  } catch (...) {
    ok = false;
  }
  if (session != nullptr) session->set_answerer(std::move(before));
  if (!ok || rows.LastReturnCode() != 0) {
    ok = false;
    messages().ShowErrors();
  }
  try {
    control().Item(kReferences, 1)
        .Set(ui::props::kText, host::core::Trimmed(rows.FieldValue(N(Trhd::WKREFTO)).Text()));
  } catch (...) {
    errors().Clear();
  }
  SetEnabled(true);
  return ok;
}

void MissingChequesScreen::SetParameters(ReportPrinter& printer, const std::string& bank) {
  SetStandardParameters(printer);
  std::string name;
  try {
    name = host::core::Trimmed(banks().FieldValue(N(Bank::BANKNAME)).Text());
  } catch (...) {
    errors().Clear();
  }
  SetParameter(printer, "RANGEFROMTO", "Bank to Process [" + bank + "]  -  " + name + "]");
  // The range as the preparation left it (the To box shows the view's end).
  std::string prefix = messages().GetMsg(kReferencePrefix);
  framework::PrintModule::SetRangeParam(printer, services(),
                                        Value(framework::RightAlign(Reference(0), kReferenceWidth)),
                                        Value(framework::RightAlign(Reference(1), kReferenceWidth)),
                                        kReferenceWidth, &prefix, "Ref");
  NoteParameter("RANGEFROMTOREF");
}

// The factory of the screen table's row.
std::unique_ptr<host::desktop::HostedScreen> MakeMissingChequesScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<MissingChequesScreen>(row, desktop, libraries);
}

}  // namespace screens::reports
