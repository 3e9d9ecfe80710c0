/*
 * Builds a modal form on the caller's data source: two bound boxes for tax group and type, and two
 * tabs with an authority grid each. A change in either box runs Refill, which reloads both grids
 * and looks up the group's description, while TabChanged shows the frame of the current tab. The
 * constructor ends by taking a copy of the tax fields, and changed() compares the row with that
 * copy. Show refills before it opens the form, because the constructor leaves the grids unfilled.
 */
#include "rule_tax_form.h"

#include "QMRIMP/layout.h"
#include "QMZQDF/layout.h"
#include "screens/framework/field_names.h"
#include "host/core/text.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "modules/tx_layout.h"

namespace screens::matching {

namespace QMZQDF = qm::matching::QMZQDF;
namespace QMRIMP = qm::matching::QMRIMP;

// The rule's tax fields, which a rule (QMZQDF) and an imported line (QMRIMP)
// name alike: each is checked in both layouts.
#define QM_RULE_FIELD(field) (static_cast<void>(QMRIMP::field), QM_FIELD(QMZQDF, field))
// The comma expression drops the QMRIMP constant and yields the QMZQDF name, so the QMRIMP check
// happens at compile time only. It is made on number 1 of the stem.
#define QM_RULE_FIELD_N(stem, n) \
  (static_cast<void>(QMRIMP::stem##1), QM_FIELD_N(QMZQDF, stem, , n))
#define QM_RULE_STEM(stem) (static_cast<void>(QMRIMP::stem##1), QM_FIELD_STEM(QMZQDF, stem))

namespace ui = host::ui;
namespace tx = host::modules;
using ui::Value;

namespace {

constexpr double kTaxWidth = 6600, kTaxHeight = 4500;
constexpr double kTaxLeft = 120, kTaxRow = 330;
constexpr char kTaxTabs[] = "tabDetail";
constexpr const char* kFrames[] = {"frameDetailTax", "frameEntryTax"};

// The rule's tax fields: group, type, and the classes and switches of the
// five authorities.
std::vector<std::string> TaxFieldNames() {
  // The order is fixed, so index i means the same field in before_ and in the values changed()
  // reads. Two single fields and three sets of five make 17 names.
  std::vector<std::string> names = {QM_RULE_FIELD(TAXGROUP), QM_RULE_FIELD(CLASSTYPE)};
  constexpr int kRows = setup::TaxAuthorityGrid::kRows;
  for (int n = 1; n <= kRows; ++n) names.push_back(QM_RULE_FIELD_N(TAXCLASS, n));
  for (int n = 1; n <= kRows; ++n) names.push_back(QM_RULE_FIELD_N(SWTAXINCL, n));
  for (int n = 1; n <= kRows; ++n) names.push_back(QM_RULE_FIELD_N(HTAXCLASS, n));
  return names;
}

}  // namespace

RuleTaxForm::RuleTaxForm(ui::Desktop& desktop, framework::MessageModule& messages,
                         const RuleTaxRequest& request)
    : desktop_(desktop), messages_(messages), rule_(request.rule) {
  form_ = &desktop_.NewForm("frmTax");
  form_->Set(ui::props::kCaption, std::string("Tax"));
  form_->Move(0, 0, kTaxWidth, kTaxHeight);
  groups_ = &form_->Make<ui::DataSource>("dsTXGRP", ui::kNoIndex, nullptr);
  groups_->Set(ui::props::kViewID, std::string(tx::TX0003::kRotoId));
  groups_->Set(ui::props::kProgramName, request.program);
  groups_->SetSession(request.session, request.link);
  // Activated once view, program and session are set; the destructor deactivates it again.
  groups_->Set(ui::props::kActive, true);

  const auto box = [&](const std::string& name, const char* field, double top, const char* caption) {
    auto& fe = form_->Make<ui::FieldEditControl>(name, ui::kNoIndex, nullptr);
    // Bound to the caller's row, so the box edits that row and not a copy.
    fe.Bind(rule_, field);
    fe.set_label_width(1500);
    fe.Set(ui::props::kCaption, std::string(caption));
    fe.Move(kTaxLeft, top, 3600, 300);
    fe.On(ui::events::kError, [this](ui::Event&) { messages_.ShowErrors(); });
    // A new group or type: both grids show its authorities.
    fe.On(ui::events::kChange, [this](ui::Event&) { Refill(); });
    return &fe;
  };
  box(request.controls + QM_RULE_FIELD(TAXGROUP), QM_RULE_FIELD(TAXGROUP), kTaxLeft, "Tax Group")
      ->ShowButtons(true, false);
  box(request.controls + QM_RULE_FIELD(CLASSTYPE), QM_RULE_FIELD(CLASSTYPE), kTaxLeft + 360,
      "Category");
  form_->Add(ui::ControlKind::kLabel, "lblTaxGroupDesc").Move(3900, kTaxLeft + 45, 2580, 255);

  ui::Control& tabs = form_->Add(ui::ControlKind::kTabControl, kTaxTabs);
  tabs.Move(kTaxLeft, 900, kTaxWidth - 2 * kTaxLeft, 2880);
  tabs.Set(ui::props::kTabs, 2);
  tabs.items() = {"Detail Tax", "Entry Tax"};
  tabs.On(ui::events::kClick, [this](ui::Event&) { TabChanged(); });
  for (int i = 0; i < 2; ++i) {
    ui::Control& frame = form_->Add(ui::ControlKind::kFrame, kFrames[i]);
    frame.Set(ui::props::kCaption, std::string(i == 0 ? "Detail Tax" : "Entry Tax"));
    // Each level is inset by 120 on both sides: the tab control runs from 120 to 6480, the frame
    // from 240 to 6360 and the grid from 360 to 6240.
    frame.Move(kTaxLeft + 120, 1260, kTaxWidth - 2 * kTaxLeft - 240, 2400);
    // Index 0 is the detail grid on axis 2, index 1 the entry grid on axis 1; only the detail grid
    // is given the tax-included switches.
    grids_[i] = std::make_unique<setup::TaxAuthorityGrid>(
        *form_, &frame, messages_, *rule_, *groups_, kTaxLeft + 240, 1500,
        kTaxWidth - 2 * kTaxLeft - 480, kTaxRow, i == 0 ? "_TAX" : "_Tax_Header", i == 0 ? 2 : 1);
    grids_[i]->SetFields(i == 0 ? QM_RULE_STEM(TAXCLASS) : QM_RULE_STEM(HTAXCLASS),
                         i == 0 ? QM_RULE_STEM(SWTAXINCL) : "");
    grids_[i]->SetHeadings("Authority", "Tax Class", "Tax Inclusive");
    grids_[i]->StartFinderAtClass(true);
    grids_[i]->Activate();
    grids_[i]->Show(true);
  }
  auto& close = form_->Add(ui::ControlKind::kCommandButton, "APP_Close_Button");
  close.Set(ui::props::kCaption, std::string("&Close"));
  close.Move(kTaxWidth - kTaxLeft - 1200, 3900, 1200, 360);
  close.On(ui::events::kClick, [this](ui::Event&) { form_->Unload(); });
  // Copied before the form is shown, so it holds the values from before the user's edits.
  before_ = TaxFields();
  // Needs both frames and both grids to exist, so it comes after the loop.
  TabChanged();
}

RuleTaxForm::~RuleTaxForm() {
  // An exception leaving a destructor would end the program, so a failed close is dropped and the
  // form is still destroyed.
  try {
    if (groups_->active()) groups_->Set(ui::props::kActive, false);
  } catch (...) {
  }
  desktop_.DestroyForm(*form_);
}

std::vector<Value> RuleTaxForm::TaxFields() {
  std::vector<Value> values;
  for (const std::string& f : TaxFieldNames()) values.push_back(rule_->FieldValue(f));
  return values;
}

bool RuleTaxForm::changed() const {
  std::vector<Value> now;
  for (const std::string& f : TaxFieldNames()) now.push_back(rule_->FieldValue(f));
  // Compares texts, so a value changed and then set back counts as unchanged.
  for (std::size_t i = 0; i < now.size(); ++i)
    if (now[i].Text() != before_[i].Text()) return true;
  return false;
}

void RuleTaxForm::Refill() {
  const std::string group =
      host::core::Trimmed(rule_->FieldValue(QM_FIELD(QMBANK, TAXGROUP)).Text());
  const std::int32_t type = rule_->FieldValue(QM_FIELD(QMBANK, CLASSTYPE)).Int();
  for (auto& g : grids_) g->Fill(group, type);
  std::string description;
  // Without a group there is nothing to look up; the description stays empty and clears the label
  // below.
  if (groups_->active() && !group.empty()) {
    try {
      groups_->Put(std::to_string(tx::TX0003::GROUPID), Value(group), false);
      // The lookup takes 2 as it is and turns every other type into 1, while the grids above get
      // the type unaltered.
      groups_->Put(std::to_string(tx::TX0003::TTYPE), Value(type == 2 ? 2 : 1), false);
      // A group that is not found, or a read that throws, also leaves the description empty, so
      // the label never keeps the previous group's text.
      if (groups_->Read()) description = groups_->FieldValue(std::to_string(tx::TX0003::DESC)).Text();
    } catch (const ui::UiException&) {
    }
  }
  form_->Item("lblTaxGroupDesc").Set(ui::props::kCaption, description);
}

void RuleTaxForm::TabChanged() {
  const int tab = form_->Item(kTaxTabs).Get(ui::props::kTab).Int();
  // The tab number doubles as the index into kFrames and grids_. The hidden frame is disabled as
  // well.
  for (int i = 0; i < 2; ++i) {
    ui::Control& frame = form_->Item(kFrames[i]);
    frame.Set(ui::props::kVisible, i == tab);
    frame.Set(ui::props::kEnabled, i == tab);
    grids_[i]->Show(i == tab);
  }
}

void RuleTaxForm::Show(ui::Form* owner) {
  Refill();
  form_->Show(true, owner);
}

}  // namespace screens::matching

#undef QM_RULE_FIELD
#undef QM_RULE_FIELD_N
#undef QM_RULE_STEM
