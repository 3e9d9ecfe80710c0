#include "setup_list_print_screen.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "QMACCT/layout.h"
#include "QMBANK/layout.h"
#include "QMDISTH/layout.h"
#include "QMMISC/layout.h"
#include "QMOPTIO/layout.h"
#include "QMSRCE/layout.h"
#include "QMZQMUL/layout.h"
#include "QMZQOPTI/layout.h"
#include "screens/framework/defaults.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "host/core/text.h"
#include "host/report/formula.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"

namespace screens::reports {

namespace ui = host::ui;
namespace QMACCT = qm::setup::QMACCT;
namespace QMBANK = qm::setup::QMBANK;
namespace QMDISTH = qm::setup::QMDISTH;
namespace QMMISC = qm::setup::QMMISC;
namespace QMOPTIO = qm::setup::QMOPTIO;
namespace QMSRCE = qm::setup::QMSRCE;
namespace QMZQMUL = qm::matching::QMZQMUL;
namespace QMZQOPTI = qm::matching::QMZQOPTI;
using framework::ReportPrinter;
using Special = SetupList::Special;

namespace {

// With the range off the buttons sit this far under where the frame began,
// and the screen ends this far under them.
constexpr double kButtonsUnderFrame = 150, kBelowButtons = 100;

constexpr char kListRange[] = "fecQMPROPT_RANGE";
constexpr char kDefaultReport[] = "qmopts";
constexpr char kBankSummary[] = "qmbsum";
constexpr const char* kDefaultBankField = QM_REPORT_FIELD(QMBANK, BANKCODE);
constexpr char kProgramId[] = "QM4920";

constexpr std::int32_t kRangeCaption = 11101;   // "Range: "
constexpr std::int32_t kOptionsTitle = 11135;   // "Quillmark Options"
constexpr std::int32_t kRangeFrameCaption = 1210;    // "Range"
constexpr std::int32_t kFromCaption = 1201, kToCaption = 1202;

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool StartsWithText(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

// One report field, "{TABLE.FIELD}" of letters, digits and "_": nothing of
// a key but a field name goes into a formula.
bool IsReportField(std::string_view f) {
  if (f.size() < 5 || f.front() != '{' || f.back() != '}') return false;
  const std::string_view inner = f.substr(1, f.size() - 2);
  const std::size_t dot = inner.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == inner.size()) return false;
  for (std::size_t i = 0; i < inner.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(inner[i]);
    if (i != dot && !std::isalnum(c) && c != '_') return false;
  }
  return true;
}

// Every "Q/M " taken out, in any letter case.
std::string WithoutProductPrefix(std::string text) {
  constexpr std::string_view kPrefix = "Q/M ";
  for (std::size_t at = 0; at + kPrefix.size() <= text.size();) {
    if (SameText(std::string_view(text).substr(at, kPrefix.size()), kPrefix)) {
      text.erase(at, kPrefix.size());
    } else {
      ++at;
    }
  }
  return text;
}

}  // namespace

const std::vector<SetupList>& SetupLists() {
  // The finder columns of the bank and miscellaneous code lists.
  const std::vector<std::int32_t> bank_fields = {
      QMBANK::BANKCODE,  QMBANK::BANKNAME, QMBANK::BANKACCTNO, QMBANK::ADDRESS1, QMBANK::ADDRESS2,
      QMBANK::ADDRESS3,  QMBANK::ADDRESS4, QMBANK::POSTCODE,   QMBANK::PHONE1,   QMBANK::PHONE2,
      QMBANK::FAXNUMBER, QMBANK::CONTACT,  QMBANK::COMMENTS,   QMBANK::ACCTID};
  const std::vector<std::int32_t> misc_fields = {
      QMMISC::MISCCODE, QMMISC::MISCNAME, QMMISC::ADDRESS1, QMMISC::ADDRESS2, QMMISC::ADDRESS3,
      QMMISC::ADDRESS4, QMMISC::POSTCODE, QMMISC::PHONE1,   QMMISC::PHONE2,   QMMISC::FAXNUMBER,
      QMMISC::CONTACT,  QMMISC::COMMENTS};
  static const std::vector<SetupList> lists = {
      {"qmsrce", QMSRCE::kRotoId, QM_FIELD(QMSRCE, SRCECODE),
       {QMSRCE::SRCECODE, QMSRCE::SRCEDESC, QMSRCE::DFLTDESC, QMSRCE::ACCTDFLT, QMSRCE::DFAMOUNT,
        QMSRCE::DFCOMMENTS}},
      {"qmopts", QMOPTIO::kRotoId, QM_FIELD(QMOPTIO, OPTIONID), {}},
      {"qmbank", QMBANK::kRotoId, QM_FIELD(QMBANK, BANKCODE), bank_fields, Special::kBanks},
      {"qmbsum", QMBANK::kRotoId, QM_FIELD(QMBANK, BANKCODE), bank_fields,
       Special::kBankSummary},
      {"qmdist", QMDISTH::kRotoId, QM_FIELD(QMDISTH, DISTCODE),
       {QMDISTH::DISTCODE, QMDISTH::DISTDESC}},
      {"qmmisc", QMMISC::kRotoId, QM_FIELD(QMMISC, MISCCODE), misc_fields},
      {"qmypmisc", QMMISC::kRotoId, QM_FIELD(QMMISC, MISCCODE), misc_fields},
      {"qmchrg", QMBANK::kRotoId, QM_FIELD(QMBANK, BANKCODE), {}},
      {"qmintr", "QM0007", "INTCODE", {2, 1, 5}},
      {"qmacct", QMACCT::kRotoId, QM_FIELD(QMACCT, ACCTID),
       {QMACCT::ACCTID, QMACCT::TEXTDESC, QMACCT::ACCTTYPE, QMACCT::INCOMETYPE}},
      {"QMZQMUL", QMZQMUL::kRotoId, QM_FIELD(QMZQMUL, USERID), {}, Special::kCurrentUser},
      {"QMZQOPTS", QMZQOPTI::kRotoId, QM_FIELD(QMZQOPTI, OPTIONID), {}},
  };
  return lists;
}

const SetupList* FindSetupList(std::string_view report) {
  for (const SetupList& l : SetupLists()) {
    if (SameText(l.report, report)) return &l;
  }
  return nullptr;
}

SetupListKey ParseSetupListKey(std::string_view key, std::string_view options_title) {
  std::vector<std::string> fields(1);  // fields from 1
  std::size_t start = 0;
  while (true) {
    const std::size_t end = key.find(';', start);
    fields.emplace_back(key.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  fields.resize(std::max<std::size_t>(fields.size(), 11));
  SetupListKey k;
  k.report = fields[2];
  if (StartsWithText(k.report, kBankSummary)) {
    k.summary_inactive = k.report.back() == '1';
    k.report = k.report.substr(0, 6);
  }
  k.selection_field = IsReportField(fields[3]) ? fields[3] : std::string();
  k.caption = fields[4];
  k.title = fields[5];
  const std::string& width = fields[6];
  int twips = 0;
  const auto [end, ec] = std::from_chars(width.data(), width.data() + width.size(), twips);
  if (ec == std::errc() && end == width.data() + width.size() && twips >= 0) k.width = twips;
  k.range = SameText(fields[8], "true");
  // The list is chosen before the defaults: an empty name binds no view.
  k.list = FindSetupList(k.report);
  if (k.report.empty()) k.report = kDefaultReport;
  if (k.caption.empty()) k.caption = options_title;
  if (k.title.empty()) k.title = options_title;
  if (k.range && k.selection_field.empty()) k.selection_field = kDefaultBankField;
  return k;
}

SetupListPrintScreen::SetupListPrintScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                                           const host::services::LanguageLibraries& libraries)
    : ReportScreen(row, desktop, libraries) {
  list_source_ = &control().Make<ui::DataSource>("dsQMPROPT", ui::kNoIndex, nullptr);
  BuildRangeScreen(kListRange, [this](int i, ui::Event& e) { FinderButton(i, e); });
  Initialize();
}

SetupListKey SetupListPrintScreen::ReadKey() {
  const std::string key = UISession() != nullptr ? UISession()->ObjectKey() : std::string();
  return ParseSetupListKey(key, messages().GetMsg(kOptionsTitle));
}

// The data source is bound once the key is read, at start-up.
void SetupListPrintScreen::OpenDataSources() {}

bool SetupListPrintScreen::CheckUISecurity() {
  if (HasSecurity("**ADMIN**")) {
    set_customize_allowed(true);
    return true;
  }
  // The bank summary needs no right; every other list the screen's.
  if (StartsWithText(ReadKey().report, kBankSummary) || HasSecurity(kProgramId)) return true;
  messages().ShowErrorMsg("", 10123);
  return false;
}

void SetupListPrintScreen::CloseDataSources() {
  try {
    if (list_source_ != nullptr && list_source_->active())
      list_source_->Set(ui::props::kActive, false);
  } catch (const ui::UiException&) {
  }
}

void SetupListPrintScreen::LocalizeUIControls() {
  ReportScreen::LocalizeUIControls();
  const auto s = screen_resources();
  if (s == nullptr) return;
  control().Item(kRangeFrame).Set(ui::props::kCaption, s->GetResString(kRangeFrameCaption));
  control().Item(kListRange, 0).Set(ui::props::kCaption, s->GetResString(kFromCaption));
  control().Item(kListRange, 1).Set(ui::props::kCaption, s->GetResString(kToCaption));
}

void SetupListPrintScreen::InitLayoutTable() {
  AnchorControl(close_button(), 15);
  AnchorControl(print_button(), 12);
  AnchorControl(control().Item(kRangeFrame), 10);
  set_layout_ready(true);
}

void SetupListPrintScreen::ScreenStartUp() {
  key_ = ReadKey();
  SetRangeBoxWidth(kListRange, key_.width);
  BindList();
  if (key_.range) {
    ShowRange();
  } else {
    HideRange();
  }
  for (int i : {1, 0}) {  // From ends with the focus
    ui::Control& box = control().Item(kListRange, i);
    if (box.EffectiveEnabled() && box.EffectiveVisible()) control().SetFocus(box);
  }
  messages().ClearErrors();
}

void SetupListPrintScreen::BindList() {
  if (key_.list == nullptr || UISession() == nullptr || company_link() == nullptr) return;
  try {
    list_source_->Set(ui::props::kProgramName, kProgramId);
    list_source_->SetSession(&UISession()->session(), company_link()->handle());
    if (!list_source_->active()) {
      list_source_->Set(ui::props::kViewID, key_.list->view);
      list_source_->Set(ui::props::kActive, true);
    }
  } catch (const ui::UiException&) {
    // A view this company cannot open: the range has no finder and no
    // length, and the list still prints.
    messages().ShowErrors();
  }
}

void SetupListPrintScreen::ShowRange() {
  control().Item(kRangeFrame).Set(ui::props::kCaption,
                             messages().GetMsg(kRangeCaption) + WithoutProductPrefix(key_.caption));
  std::size_t length = 0;
  if (key_.list != nullptr && list_source_->active()) {
    try {
      length = static_cast<std::size_t>(list_source_->Field(key_.list->key_field).size);
    } catch (const ui::UiException&) {
    }
  }
  control().Item(kListRange, 1).Set(ui::props::kText, std::string(length, 'z'));
}

void SetupListPrintScreen::HideRange() {
  SetShown(kRangeFrame, false);
  // The buttons keep the places given here (the anchors recorded for the
  // full form would put them back under the hidden frame), and the form
  // ends under them.
  layout_table().clear();
  const ui::Control& frame = control().Item(kRangeFrame);
  const double top = frame.Top() + kButtonsUnderFrame;
  for (ui::Control* b : {&print_button(), &close_button()})
    b->Move(b->Left(), top, b->Width(), b->Height());
  const double height = top + print_button().Height() + kBelowButtons;
  set_design_size(MinimumWidth(), static_cast<float>(height));
  control().Set(ui::props::kHeight, height);
}

void SetupListPrintScreen::FinderButton(int index, ui::Event& e) {
  if (key_.list == nullptr) {
    if (e.args.size() > 1) e.args[1] = 1;
    return;
  }
  RangeFinder(e, static_cast<ui::FieldEditControl&>(control().Item(kListRange, index)), *list_source_,
              key_.list->view, key_.list->key_field, key_.list->finder_fields);
}

std::string SetupListPrintScreen::Selection() {
  const std::string& f = key_.selection_field;
  return f + " >= " + host::report::FormulaText(From()) + " AND " + f +
         " <= " + host::report::FormulaText(To());
}

void SetupListPrintScreen::DoPrint() {
  PrintReport(key_.report, [this](ReportPrinter& printer) {
    SetStandardParameters(printer);
    std::int16_t length = 0;
    if (key_.list != nullptr && list_source_->active()) {
      try {
        length = static_cast<std::int16_t>(list_source_->Field(key_.list->key_field).size);
      } catch (const ui::UiException&) {
      }
    }
    std::string prefix;
    framework::PrintModule::SetRangeParam(printer, services(), ui::Value(From()), ui::Value(To()),
                                          length, &prefix, "");
    std::string selection = Selection();
    const Special special = key_.list != nullptr ? key_.list->special : Special::kNone;
    if (special == Special::kBanks || special == Special::kBankSummary) {
      // The banks of the range the user may use, when bank security
      // limits him: each code a formula literal.
      std::string field;
      const framework::BankFilter banks =
          framework::BankSecurityFilter(services(), From(), To(), &field, "");
      if (!banks.used_default)
        selection = framework::PrintModule::BankSelection(key_.selection_field, banks);
    }
    if (special == Special::kBankSummary)
      printer.SetReportParam("SWINACTIVE", key_.summary_inactive ? "1" : "0");
    if (special == Special::kCurrentUser) {
      // Whatever the key says, only the current user's rows.
      selection = framework::Condition(QM_REPORT_FIELD(QMZQMUL, USERID), "=",
                                       host::report::FormulaText(host::core::Trimmed(main().user().user_id)));
      printer.SetSelectionCriteria(selection);
      return;
    }
    if (key_.range) printer.SetSelectionCriteria(selection);
  });
}

// The factory of the screen table's row.
std::unique_ptr<host::desktop::HostedScreen> MakeSetupListPrintScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<SetupListPrintScreen>(row, desktop, libraries);
}

}  // namespace screens::reports
