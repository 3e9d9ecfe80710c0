/*
 * Builds and runs a modal dialog over one set line: a label for the transaction type, a tab
 * control with two tabs and, per tab, a frame holding a TaxAuthorityGrid that works on the
 * caller's line source. The constructor creates the controls and opens the form's own tax classes
 * source; Show then fills the grids, picks the tab and waits until the form is closed. Index 0
 * stands for purchases and 1 for sales throughout, and selects frame, name suffix, grid and class
 * type alike. The authority lists and data sources are borrowed by pointer, so the caller must
 * keep them alive while the form is in use.
 */
#include "distribution_tax_form.h"

#include "host/core/text.h"
#include "host/services/localizer.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "modules/tx_layout.h"
#include "screens/batch-entry/tax_class_editor.h"

namespace screens::setup {

namespace ui = host::ui;
using host::core::Trimmed;

namespace {
// Geometry in twips.
constexpr double kTaxWidth = 7200, kTaxHeight = 3900, kTaxLeft = 120, kTaxRow = 345;
constexpr double kTaxButtonWidth = 1200, kTaxButtonHeight = 360;
constexpr char kTaxTabs[] = "tabTaxDefaults";
// The index is also the tab number, so the order here must match kTaxSuffixes, kTaxSideType and
// kTaxTabCaptions.
constexpr const char* kTaxFrames[2] = {"gridQMDIST_TAX_PU", "gridQMDIST_TAX_SA"};
constexpr const char* kTaxSuffixes[2] = {"_PU", "_SA"};
// The class types of the two tabs: purchases, sales.
constexpr std::int16_t kTaxSideType[2] = {2, 1};
// Set lines take item classes.
constexpr std::int16_t kTaxItemAxis = 2;
// Texts of the screen's language library.
constexpr std::int32_t kTaxClose = 1026;
constexpr std::int32_t kTaxHeadings[3] = {1342, 1343, 1344};
constexpr std::int32_t kTaxTabCaptions[2] = {1345, 1346};
constexpr std::int32_t kTaxTypeCaption = 1347, kTaxTypeSales = 1348, kTaxTypePurchases = 1349;
}  // namespace

DistributionTaxForm::DistributionTaxForm(ui::Desktop& desktop, framework::MessageModule& messages,
                                         const DistributionTaxRequest& request)
    : desktop_(desktop), messages_(messages), request_(request) {
  // The desktop holds the form; this pointer is handed back to DestroyForm in the destructor.
  form_ = &desktop_.NewForm("frmTax");
  form_->Set(ui::props::kCaption, "Tax");
  form_->Move(0, 0, kTaxWidth, kTaxHeight);
  auto text = [&](std::int32_t id, const char* fallback) {
    return request_.texts != nullptr ? request_.texts->GetResString(id) : std::string(fallback);
  };
  classes_ = &form_->Make<ui::DataSource>("dsTXClass", ui::kNoIndex, nullptr);
  classes_->Set(ui::props::kViewID, host::modules::TX0001::kRotoId);

  ui::Control& caption = form_->Add(ui::ControlKind::kLabel, "lblTaxClassTypeCap");
  caption.Set(ui::props::kCaption, text(kTaxTypeCaption, "Transaction Type"));
  caption.Move(kTaxLeft, kTaxLeft + 45, 1800, kTaxRow - 45);
  ui::Control& type = form_->Add(ui::ControlKind::kLabel, "lblTaxClassType");
  type.Move(kTaxLeft + 1900, kTaxLeft + 45, 2400, kTaxRow - 45);

  ui::Control& tabs = form_->Add(ui::ControlKind::kTabControl, kTaxTabs);
  // 120 + 345 + 60 puts the tabs at 525, and their height of 2600 ends them at 3125, above the
  // Close button at 3900 - 360 - 180 = 3360.
  const double tabs_top = kTaxLeft + kTaxRow + 60;
  tabs.Move(kTaxLeft, tabs_top, kTaxWidth - 2 * kTaxLeft, 2600);
  tabs.Set(ui::props::kTabs, 2);
  tabs.items().assign(2, std::string());
  for (int side = 0; side < 2; ++side) {
    tabs.items()[static_cast<std::size_t>(side)] =
        text(kTaxTabCaptions[side], side == 0 ? "Purchases" : "Sales");
  }
  tabs.On(ui::events::kClick, [this](ui::Event&) { TabChanged(); });
  ui::DataSource& groups = *request_.groups;
  for (int side = 0; side < 2; ++side) {
    // Both frames take the same place inside the tab control; TabChanged decides which one shows.
    ui::Control& frame = form_->Add(ui::ControlKind::kFrame, kTaxFrames[side], ui::kNoIndex, &tabs);
    frame.Move(tabs.Left() + 60, tabs.Top() + 360, tabs.Width() - 120, tabs.Height() - 420);
    // The grid has to exist before the loop below, which looks up its class cells on the form by
    // name, suffix and row. The request's line and group sources are dereferenced here, so neither
    // may be null.
    grids_[side] = std::make_unique<TaxAuthorityGrid>(
        *form_, &frame, messages_, *request_.lines, groups, frame.Left() + 60, frame.Top() + 60,
        frame.Width() - 120, kTaxRow, kTaxSuffixes[side], kTaxItemAxis);
    grids_[side]->SetHeadings(text(kTaxHeadings[0], "Authority"), text(kTaxHeadings[1], "Tax Class"),
                              text(kTaxHeadings[2], "Tax Inclusive"));
    for (int row = 1; row <= TaxAuthorityGrid::kRows; ++row) {
      auto& cell = static_cast<ui::FieldEditControl&>(
          form_->Item(std::string("fecTaxClass") + kTaxSuffixes[side], row));
      cell.On(ui::events::kButtonClick,
              [this, side, row](ui::Event& e) { ClassFinder(side, row, e); });
    }
  }
  ui::Control& close = form_->Add(ui::ControlKind::kCommandButton, "APP_Close_Button");
  close.Set(ui::props::kCaption, text(kTaxClose, "&Close"));
  close.Move(kTaxWidth - kTaxLeft - kTaxButtonWidth, kTaxHeight - kTaxButtonHeight - 180,
             kTaxButtonWidth, kTaxButtonHeight);
  close.On(ui::events::kClick, [this](ui::Event&) { form_->Unload(); });
  form_->On(ui::events::kUnload, [this](ui::Event&) { Unloading(); });

  // Program name and session go in before activation, because the view is opened with them.
  classes_->Set(ui::props::kProgramName, request_.program);
  classes_->SetSession(request_.session, request_.link);
  if (!classes_->active()) classes_->Set(ui::props::kActive, true);
}

// The class source lives on the form, so it is closed before the form is destroyed.
DistributionTaxForm::~DistributionTaxForm() {
  Unloading();
  desktop_.DestroyForm(*form_);
}

void DistributionTaxForm::Show(ui::Form* owner) {
  Refill();
  form_->Item("lblTaxClassType")
      .Set(ui::props::kCaption,
           request_.texts != nullptr
               ? request_.texts->GetResString(request_.class_type == 1 ? kTaxTypeSales
                                                                       : kTaxTypePurchases)
               : std::string(request_.class_type == 1 ? "Sales" : "Purchases"));
  // The tab follows show_type while the label follows class_type, so the two can differ:
  // class_type 1 with show_type 2 reads "Sales" over the purchases tab. TabChanged is called
  // directly so that the frames match without relying on a click event.
  form_->Item(kTaxTabs).Set(ui::props::kTab, request_.show_type == 2 ? 0 : 1);
  TabChanged();
  form_->Show(true, owner);
}

void DistributionTaxForm::Refill() {
  const std::vector<TaxAuthority> none;
  // A null authority list is filled as an empty one.
  grids_[0]->Fill(request_.purchases != nullptr ? *request_.purchases : none, kTaxSideType[0]);
  grids_[1]->Fill(request_.sales != nullptr ? *request_.sales : none, kTaxSideType[1]);
}

void DistributionTaxForm::TabChanged() {
  const int tab = form_->Item(kTaxTabs).Get(ui::props::kTab).Int();
  for (int side = 0; side < 2; ++side) {
    form_->Item(kTaxFrames[side]).Set(ui::props::kVisible, side == tab);
    grids_[side]->Show(side == tab);
  }
}

void DistributionTaxForm::ClassFinder(int side, int row, ui::Event& e) {
  if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder) return;
  // The classes of the row's authority, of the tab's class type, on the
  // dialog's own tax classes source; a pick is put into the line's class
  // field like typing, so cell and line show it at once.
  auto& cell = static_cast<ui::FieldEditControl&>(
      form_->Item(std::string("fecTaxClass") + kTaxSuffixes[side], row));
  // The finder is prepared afresh on each press from the cell's present text and the row's
  // authority. Its class type comes from the tab, 2 on purchases and 1 on sales, not from the
  // request's class_type.
  batch_entry::TaxClassCellEditor editor;
  editor.Open(1, Trimmed(cell.Get(ui::props::kText).Text()));
  editor.PrepareFinder(cell.finder(), grids_[side]->Authority(row), kTaxSideType[side], 1,
                       kTaxItemAxis);
}

// Runs on unload and again from the destructor; the active check makes the second call harmless,
// and swallowing exceptions keeps one from escaping the destructor and ending the program.
void DistributionTaxForm::Unloading() {
  try {
    if (classes_->active()) classes_->Set(ui::props::kActive, false);
  } catch (...) {
  }
}

}  // namespace screens::setup
