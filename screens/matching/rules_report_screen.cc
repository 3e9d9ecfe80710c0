/*
 * Shows a form that picks one rules template and a category range, and turns them into the
 * parameters and selection formula of a printed report. The constructor makes the controls;
 * start-up then reads the template named by the key, and typing another code reads that one
 * through the record-changed event. The rules_ record is the single source of the code: DoPrint
 * takes it from there and the range from the two boxes. The flag reading_ separates the screen's
 * own puts from the user's typing, so each step that fills the record sets it first.
 */
#include "rules_report_screen.h"

#include <cstdlib>

#include "QMBANK/layout.h"
#include "QMZQDF/layout.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/report/formula.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "matching_rules.h"
#include "rules_templates.h"

namespace screens::matching {

namespace QMBANK = qm::setup::QMBANK;
namespace QMZQDF = qm::matching::QMZQDF;

namespace ui = host::ui;
namespace rule = qm::matching::QMZQDF;
using framework::ReportPrinter;
using ui::Value;

namespace {

constexpr char kReport[] = "qmzqdf";
// These two name the columns as the selection formula needs them; the finder filters and the
// record-changed test use the QM_FIELD form.
constexpr const char* kReportCategory = QM_REPORT_FIELD(QMZQDF, CATEGORY);
constexpr const char* kReportTemplate = QM_REPORT_FIELD(QMZQDF, DFAULTCODE);
constexpr char kDefaultTemplate[] = "NETBANK";
// The template's own row, and each category's, are the rows of this code.
constexpr char kTemplateCategory[] = "OTHER";
// Length of the run of Z that start-up puts in the To box.
constexpr std::size_t kCategoryLength = 12;
// Longest code put in the record; both ScreenStartUp and ReadTemplate test against it.
constexpr std::size_t kCodeLength = 12;  // DFAULTCODE

constexpr char kTemplateBox[] = "fecQMZQDF_DFAULTCODE";
constexpr char kFormatBox[] = "fecQMZQDF_FORMATDESC";
constexpr char kCategories[] = "fecQMZQDF_CATEGORY_FROM";
constexpr char kRangeFrame[] = "frameRange";
constexpr char kHeaderOptions[] = "chkIncludeHeaderOptFields";
constexpr char kDetailOptions[] = "chkIncludeDetailOptFields";
constexpr char kTax[] = "chkIncludeTax";

// Geometry in twips.
struct RulesForm {
  // The rows are stacked by hand: the three check boxes start at 1980, 2310 and 2640, so the last
  // one ends at 2940, just above the buttons at 3060. Another check box needs the buttons and the
  // form's height moved down.
  double design_width = 6600, design_height = 3720;
  double left = 120, width = 6360, row_height = 300;
  double template_top = 120, format_top = 480, code_label = 1700;
  double frame_top = 900, frame_height = 960, head_top = 1140, box_top = 1440;
  double box_label = 1200, box_width = 2200, box_gap = 300;
  double checks_top = 1980, check_row = 330;
  double button_top = 3060, button_width = 1200, button_height = 360;
};
constexpr RulesForm kRulesForm{};

// Captions of the screen's language library.
constexpr std::pair<const char*, std::int32_t> kCaptions[] = {
    {kTemplateBox, 1222},   {kFormatBox, 1223},     {kRangeFrame, 1221}, {"lblFrom", 1201},
    {"lblTo", 1202},        {kHeaderOptions, 1227}, {kDetailOptions, 1228}, {kTax, 1229}};

}  // namespace

// Splits at the first comma: "A,B" gives "B" and "A,B,C" gives "B,C". A key that ends in its only
// comma gives an empty code, not the default, which stands for an empty key alone.
std::string RulesReportTemplate(const std::string& key) {
  if (key.empty()) return kDefaultTemplate;
  const std::size_t comma = key.find(',');
  return comma == std::string::npos ? key : key.substr(comma + 1);
}

// Build runs before Initialize because the hooks look up controls by name and use rules_. Both are
// called from this body, where virtual calls already reach this class's overrides; from the base
// constructor they would not.
RulesReportScreen::RulesReportScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                                     const host::services::LanguageLibraries& libraries)
    : ReportScreen(row, desktop, libraries) {
  Build();
  Initialize();
}

void RulesReportScreen::Build() {
  ui::Form& f = control();
  f.Move(0, 0, kRulesForm.design_width, kRulesForm.design_height);
  rules_ = &f.Make<ui::DataSource>("dsQMZQDF", ui::kNoIndex, nullptr);
  rules_->Set(ui::props::kViewID, rule::kRotoId);
  banks_ = &f.Make<ui::DataSource>("dsQMBANK", ui::kNoIndex, nullptr);
  banks_->Set(ui::props::kViewID, QMBANK::kRotoId);

  auto& code = f.Make<ui::FieldEditControl>(kTemplateBox, ui::kNoIndex, nullptr);
  code.Bind(rules_, FieldId(rule::DFAULTCODE));
  code.set_label_width(kRulesForm.code_label);
  code.ShowButtons(true, false);
  // The width given to a box includes its label: 1700 for the caption and 2200 for the field.
  code.Move(kRulesForm.left, kRulesForm.template_top, kRulesForm.code_label + kRulesForm.box_width,
            kRulesForm.row_height);
  code.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
  // The finder lists the templates (each template's own row).
  code.On(ui::events::kButtonClick, [this](ui::Event& e) {
    if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder) return;
    ui::Finder& finder = static_cast<ui::FieldEditControl&>(control().Item(kTemplateBox)).finder();
    finder.Filter =
        framework::TextCondition(QM_FIELD(QMZQDF, CATEGORY), "=", kTemplateCategory) + AndCategoryRows();
  });
  auto& format = f.Make<ui::FieldEditControl>(kFormatBox, ui::kNoIndex, nullptr);
  format.Bind(rules_, FieldId(rule::FORMATDESC));
  format.set_label_width(kRulesForm.code_label);
  format.ShowButtons(false, false);
  format.Move(kRulesForm.left, kRulesForm.format_top, kRulesForm.width, kRulesForm.row_height);
  // The format belongs to the template read, so it is shown but cannot be typed.
  format.Set(ui::props::kEnabled, false);
  // Another template typed: its own row is read.
  rules_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    // Without the reading_ test, the code put by ReadTemplate could start ReadTemplate again from
    // inside itself.
    if (reading_ || e.args.size() < 2 || e.args[0].Int() != ui::kReasonField) return;
    if (e.args[1].Text() != QM_FIELD(QMZQDF, DFAULTCODE)) return;
    ReadTemplate(TemplateCode());
  });

  // The frame brings the two category boxes as items 0 (From) and 1 (To) of one name; the same
  // index reaches CategoryFinder. They are fetched below to be laid out side by side.
  ui::Control& frame =
      AddRangeFrame(kRangeFrame, kCategories, kRulesForm.left, kRulesForm.frame_top,
                    kRulesForm.width, kRulesForm.frame_height, kRulesForm.box_width,
                    [this](int i, ui::Event& e) { CategoryFinder(i, e); });
  // One row: "Category", From, To, under the headings From and To.
  auto& from = static_cast<ui::FieldEditControl&>(f.Item(kCategories, 0));
  auto& to = static_cast<ui::FieldEditControl&>(f.Item(kCategories, 1));
  const double from_left = kRulesForm.left + 150;
  from.set_label_width(kRulesForm.box_label);
  from.Move(from_left, kRulesForm.box_top, kRulesForm.box_label + kRulesForm.box_width,
            kRulesForm.row_height);
  // From starts at 270, so To starts at 270 + 1200 + 2200 + 300 = 3970 and ends at 6170, inside
  // the frame's right edge at 6480.
  const double to_left =
      from_left + kRulesForm.box_label + kRulesForm.box_width + kRulesForm.box_gap;
  // To has no label, so its heading sits at to_left itself, while From's heading is shifted right
  // by the label width.
  to.set_label_width(0);
  to.Move(to_left, kRulesForm.box_top, kRulesForm.box_width, kRulesForm.row_height);
  f.Add(ui::ControlKind::kLabel, "lblFrom", ui::kNoIndex, &frame)
      .Move(from_left + kRulesForm.box_label, kRulesForm.head_top, kRulesForm.box_width,
            kRulesForm.row_height);
  f.Add(ui::ControlKind::kLabel, "lblTo", ui::kNoIndex, &frame)
      .Move(to_left, kRulesForm.head_top, kRulesForm.box_width, kRulesForm.row_height);

  double top = kRulesForm.checks_top;
  for (const char* box : {kHeaderOptions, kDetailOptions, kTax}) {
    f.Add(ui::ControlKind::kCheckBox, box)
        .Move(kRulesForm.left, top, kRulesForm.width, kRulesForm.row_height);
    top += kRulesForm.check_row;
  }
  print_button().Move(kRulesForm.left, kRulesForm.button_top, kRulesForm.button_width,
                      kRulesForm.button_height);
  close_button().Move(kRulesForm.left + kRulesForm.width - kRulesForm.button_width,
                      kRulesForm.button_top, kRulesForm.button_width, kRulesForm.button_height);
}

// ---- Hooks

void RulesReportScreen::OpenDataSources() {
  // If the opening fails halfway, what did open is closed again before the error goes on to the
  // caller.
  try {
    ScreenShell::OpenDataSources();
  } catch (...) {
    set_customize_allowed(false);
    CloseDataSources();
    throw;
  }
}

void RulesReportScreen::CloseDataSources() {
  // The screen takes no named resource, so there is none to give back.
  for (ui::DataSource* ds : {rules_, banks_}) {
    // Each source has its own try, so a UiException from closing rules_ still lets banks_ be
    // closed. The null and active tests let this run after a partial opening too.
    try {
      if (ds != nullptr && ds->active()) ds->Set(ui::props::kActive, false);
    } catch (const ui::UiException&) {
    }
  }
}

void RulesReportScreen::LocalizeUIControls() {
  ReportScreen::LocalizeUIControls();
  const auto s = screen_resources();
  if (s == nullptr) return;
  for (const auto& [name, number] : kCaptions)
    control().Item(name).Set(ui::props::kCaption, s->GetResString(number));
  control().Item(kCategories, 0).Set(ui::props::kCaption, s->GetResString(1224));
  // The lblTo heading names this box, and its label width is zero.
  control().Item(kCategories, 1).Set(ui::props::kCaption, std::string());
}

void RulesReportScreen::InitLayoutTable() {
  AnchorControl(close_button(), 15);
  AnchorControl(print_button(), 12);
  AnchorControl(control().Item(kRangeFrame), 2);
  set_layout_ready(true);
}

void RulesReportScreen::ScreenStartUp() {
  // The session's key comes first; the screen's own ObjectKey is used when there is no session or
  // its key is empty.
  std::string key = UISession() != nullptr ? UISession()->ObjectKey() : std::string();
  if (key.empty()) key = ObjectKey;
  print_prompt_ = messages().GetMsg(20020);
  report_title_ = messages().GetMsg(25400);
  // The whole key first, as the rules screen's key is read by the view's
  // first key; then the template it names by its own row.
  // A key longer than a code names no template: it is not put.
  const std::string whole = key.empty() ? kDefaultTemplate : key;
  reading_ = true;
  try {
    // The key "NETBANK,NETBANK" has 15 characters, so this read is skipped and the template comes
    // from ReadTemplate below. A key of up to 12 characters is read here first.
    if (whole.size() <= kCodeLength) {
      rules_->Put(FieldId(rule::DFAULTCODE), Value(whole), false);
      rules_->Read();
    }
  } catch (const ui::UiException& e) {
    // The message does not end the start-up: the flag is cleared and the template is still read
    // below.
    desktop().MsgBox(e.what(), ui::kBoxOk, UIName());
  }
  reading_ = false;
  // Set after the first read, so that one runs in the order the source had until then, while
  // ReadTemplate's reads by code and category run in order 1.
  rules_->Set(ui::props::kOrder, 1);
  ReadTemplate(RulesReportTemplate(key));
  // The range starts wide: an empty From and a To of twelve Z.
  control().Item(kCategories, 0).Set(ui::props::kText, std::string());
  control().Item(kCategories, 1).Set(ui::props::kText, std::string(kCategoryLength, 'Z'));
}

void RulesReportScreen::DoPrint() {
  const std::string code = TemplateCode();
  const std::string from = control().Item(kCategories, 0).Get(ui::props::kText).Text();
  const std::string to = control().Item(kCategories, 1).Get(ui::props::kText).Text();
  // Emptied for each print, so parameters_set never mixes two prints.
  parameters_.clear();
  PrintReport(
      kReport,
      [&](ReportPrinter& printer) {
        // These go to the printer without passing through SetParameter, so they are not in
        // parameters_.
        SetStandardParameters(printer);
        // With the starting range the text is "Category From [] To [ZZZZZZZZZZZZ]". It is text for
        // the report; the selection itself is made by the criteria below, which include both ends
        // of the range.
        SetParameter(printer, "RANGEFROMTOCATEGORIES",
                     "Category From [" + from + "] To [" + to + "]");
        SetParameter(printer, "RANGEDEFAULTCODE", "Rules Template:" + code);
        SetParameter(printer, "HEADEROPT", OptionValue(kHeaderOptions));
        SetParameter(printer, "DETAILOPT", OptionValue(kDetailOptions));
        SetParameter(printer, "TAXOPT", OptionValue(kTax));
        // Every value a literal: a code holding a quote selects only itself.
        printer.SetSelectionCriteria(
            std::string(kReportTemplate) + " = (" + host::report::FormulaText(code) + ")" +
            " AND " + kReportCategory + " >= (" + host::report::FormulaText(from) + ")" + " AND " +
            kReportCategory + " <= (" + host::report::FormulaText(to) + ")");
      },
      kReport);
}

// ---- The screen's own steps

std::string RulesReportScreen::TemplateCode() const {
  // A closed source answers an empty code instead of having its field read.
  if (!rules_->active()) return {};
  return host::core::Trimmed(rules_->FieldValue(FieldId(rule::DFAULTCODE)).Text());
}

// Reads the template's own row by code and category. The row's other fields, such as the format
// description and BANKNO, then serve the format box and CategoryFinder.
void RulesReportScreen::ReadTemplate(const std::string& code) {
  if (!rules_->active()) return;
  reading_ = true;
  try {
    // A code longer than the field names no template: none is shown (its
    // first characters could name another one).
    rules_->Put(FieldId(rule::DFAULTCODE), Value(code.size() <= kCodeLength ? code : ""), false);
    // The code alone would not tell the template's own row from the rows of its other categories.
    rules_->Put(FieldId(rule::CATEGORY), Value(kTemplateCategory), false);
    // A template that does not exist is shown (and printed) by its code.
    if (!rules_->Read() && code.size() <= kCodeLength)
      rules_->Put(FieldId(rule::DFAULTCODE), Value(code), false);
  } catch (const ui::UiException& e) {
    // A UiException ends here as a message, so the flag below is cleared after a failed read as
    // well.
    desktop().MsgBox(e.what(), ui::kBoxOk, UIName());
  }
  reading_ = false;
}

void RulesReportScreen::CategoryFinder(int index, ui::Event& e) {
  if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder || !rules_->active()) {
    // For another button, or with the source closed, the event's second argument is set to 1 and
    // no finder is opened here.
    if (e.args.size() > 1) e.args[1] = 1;
    return;
  }
  auto& box = static_cast<ui::FieldEditControl&>(control().Item(kCategories, index));
  ui::Finder& finder = box.finder();
  const std::string code = TemplateCode();
  finder.Order = 1;
  finder.InitKeyType = 1;
  // The start key follows the code and category order: the template first, then what the box
  // holds, so the list opens near the category typed.
  finder.InitKeyValue = {Value(code), box.Get(ui::props::kText)};
  // Limits the list to this template's rows, using the format number of the row last read.
  finder.Filter = CategoryRowsFilter(code, rules_->FieldValue(FieldId(rule::BANKNO)).Int());
  RangeFinder(e, box, *rules_, rule::kRotoId, FieldId(rule::CATEGORY),
              {rule::CATEGORY, rule::CATEGDESC});
}

void RulesReportScreen::SetParameter(ReportPrinter& printer, const char* name,
                                     const std::string& value) {
  printer.SetReportParam(name, value);
  // Keeps a copy in the order sent, which parameters_set hands out.
  parameters_.emplace_back(name, value);
}

// A check box holds 0, 1 or 2 (greyed): the parameter is its absolute value.
std::string RulesReportScreen::OptionValue(const char* check_box) const {
  return std::to_string(std::abs(control().Item(check_box).Get(ui::props::kValue).Int()));
}

std::unique_ptr<host::desktop::HostedScreen> MakeRulesReportScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<RulesReportScreen>(row, desktop, libraries);
}

}  // namespace screens::matching
