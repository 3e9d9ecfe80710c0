// frmTax of the Bank Reconciliation screen: the tax of the grid's current
// transaction as it was posted, read only, on the tax forms' one set of
// grid routines (screens/framework/tax_grids.h) bound to the transaction
// header QM0018: its tax per authority, its total tax and, when the tax
// reporting currency is not the bank's, the reporting currency's rate.
#include <string>
#include <vector>

#include "QMTRHD/layout.h"
#include "screens/framework/field_names.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "reconciliation_screen.h"
#include "screens/framework/tax_grids.h"

namespace screens::reconciliation {

namespace ui = host::ui;
namespace QMTRHD = qm::transactions::QMTRHD;

namespace {

constexpr double kTaxWidth = 8400, kTaxHeight = 4500;
constexpr std::int32_t kTaxHelp = 2409;
// The order is shared: `box` picks a frame by its index here (0 detail, 1 entry, 2 reporting), and
// `captions` and the frame titles are listed in the same order. Moving one entry means moving its
// counterparts too.
const std::vector<const char*> kTaxFrames = {"frameDetailTax", "frameEntryTax",
                                             "frameTaxReporting"};
// The trailing blank separates this text from the exception's own, which is appended to it.
constexpr char kTaxFailed[] = "Error setting up tax information. ";

}  // namespace

// Builds every control first, whatever the bank, then fills the grids and collects the captions of
// the tabs that apply, and last cuts the tabs down to those and shows the form. Without a current
// entry it returns before any form is made.
void ReconciliationScreen::RunTaxDialog() {
  if (!CurrentEntry()) return;
  ui::DataSource& header = ds("dsQMTRHD");
  ui::Form& f = NewDialog("frmTax", kTaxWidth, kTaxHeight);
  f.Set(ui::props::kCaption, std::string("Tax"));
  const double m = dialog::kMargin;
  std::vector<std::string> captions = {Text(2304, "Detail Tax"), Text(2305, "Tax Summary"),
                                       Text(2303, "Tax Reporting Amount")};
  ui::Control& tabs = framework::AddTaxTabs(
      f, m, kTaxWidth, kTaxHeight, kTaxFrames,
      {Text(2307, "Detail Tax"), Text(2306, "Entry Tax"), Text(2310, "Tax Reporting Currency Rate")});
  const double inner_top = m + 420;
  const std::string authority = Text(2300, "Authority"), base = Text(2301, "Tax Base"),
                    tax = Text(2302, "Tax Amount"), reporting = Text(2303, "Tax Reporting Amount");
  framework::TaxGrid detail(f, &f.Item(kTaxFrames[0]), "gridQMBTDT_Tax_Detail",
                            {{"Authority", authority, 1700},
                             {"Class", Text(2308, "Tax Class"), 900},
                             {"Included", Text(2309, "Tax Included"), 1000},
                             {"Base", base, 1300},
                             {"Tax", tax, 1300},
                             {"Reporting", reporting, 1500}},
                            m + 240, inner_top + 300);
  framework::TaxGrid entry(f, &f.Item(kTaxFrames[1]), "gridQMBTDT_Tax_Header",
                           {{"Authority", authority, 2400},
                            {"Base", base, 1500},
                            {"Tax", tax, 1500},
                            {"Reporting", reporting, 1800}},
                           m + 240, inner_top + 300);
  // The totals and the reporting currency's fields, bound to the header
  // (the screen keeps no source on the detail view: its total stays empty).
  auto box = [&](const char* name, const char* field, int frame, double top) {
    // `frame` indexes kTaxFrames. A null `field` leaves the box unbound, so its text is whatever
    // the caller sets through the returned pointer.
    ui::FieldEditControl& c = f.Make<ui::FieldEditControl>(name, ui::kNoIndex, &f.Item(kTaxFrames[frame]));
    c.Move(m + 240, top, 3600, dialog::kLine);
    if (field != nullptr) c.Bind(&header, field);
    c.Set(ui::props::kEnabled, false);
    return &c;
  };
  // Both totals sit at this height, 6 * 285 + 300 = 2010 below the top of the grids.
  const double total_top = inner_top + 300 + 6 * 285 + 300;
  box("fecQMTRDT_TOTTAX", nullptr, 0, total_top);
  // The transaction header keeps no total of its tax: the entry's total
  // is its authorities' tax amounts added.
  ui::FieldEditControl* total = box("fecQMTRHD_TOTTAX", nullptr, 1, total_top);
  // The order is the order down the frame. The two description labels below rely on the currency
  // being in row 0 and the rate type in row 1.
  const char* reporting_fields[][2] = {{"fecQMTRHD_CODECURNRC", QM_FIELD(QMTRHD, CODECURNRC)},
                                       {"fecQMTRHD_RATETYPERC", QM_FIELD(QMTRHD, RATETYPERC)},
                                       {"fecQMTRHD_RATEDATERC", QM_FIELD(QMTRHD, RATEDATERC)},
                                       {"fecQMTRHD_RATERC", QM_FIELD(QMTRHD, RATERC)},
                                       {"fecQMTRHD_TXTOTRC", QM_FIELD(QMTRHD, TXTOTRC)}};
  for (int i = 0; i < 5; ++i)
    box(reporting_fields[i][0], reporting_fields[i][1], 2, inner_top + 300 + i * (dialog::kLine + 60));
  for (const char* label : {"lblCODECURNRC_Desc", "lblRATETYPERC_Desc"}) {
    // Each label repeats its box's row formula to stay level with it. The boxes end at m + 240 +
    // 3600 = m + 3840, which leaves 160 before the labels.
    f.Add(ui::ControlKind::kLabel, label, ui::kNoIndex, &f.Item(kTaxFrames[2]))
        .Move(m + 4000, inner_top + 300 + (std::string(label) == "lblCODECURNRC_Desc" ? 0 : 1) *
                                              (dialog::kLine + 60),
              3000, dialog::kLine);
  }
  ui::Control& close = f.Add(ui::ControlKind::kCommandButton, framework::kCloseButton);
  close.Move(kTaxWidth - m - dialog::kButtonWidth, kTaxHeight - 420 - dialog::kButtonHeight - m,
             dialog::kButtonWidth, dialog::kButtonHeight);
  close.Set(ui::props::kCaption, Text(1009, "&Close"));
  close.On(ui::events::kClick, [&f](ui::Event&) { f.Unload(); });

  // The tabs the bank's tax tracking and the reporting currency call for.
  bool differs = false;
  // The detail tab is listed in every case; the others join only once their content has been
  // filled.
  std::vector<std::string> shown = {captions[0]};
  if (bank_.tax_tracking) {
    try {
      const std::string source =
          host::core::TrimmedBlanksBothEnds(header.FieldValue(QM_FIELD(QMTRHD, BK2GLCURSR)).Text());
      const std::string reported =
          host::core::TrimmedBlanksBothEnds(header.FieldValue(QM_FIELD(QMTRHD, CODECURNRC)).Text());
      // A blank reporting currency counts as no difference. CAD against USD gives true; CAD
      // against CAD, or against blank, gives false.
      differs = !reported.empty() && reported != source;
      detail.Fill({}, differs);
      entry.Fill(framework::EntryTaxRows(header, source, reported), differs);
      // The sum is carried as text from one authority to the next and rounded to the bank's
      // decimals only for display: taxes of 5 and 7 show as 12.00 at two decimals.
      std::string sum = "0";
      for (int n = 1; n <= framework::kTaxAuthorities; ++n)
        sum = SumText(sum, header.FieldValue(QM_FIELD_N(QMTRHD, AMTTAX, , n)).Text(), 6);
      total->Set(ui::props::kText, AmountText(sum, bank_decimals_));
      shown.push_back(captions[1]);
      if (differs) {
        shown.push_back(captions[2]);
        // The cast relies on `box` having made this control a FieldEditControl. Another type would
        // throw std::bad_cast, which the handler below does not catch.
        dynamic_cast<ui::FieldEditControl&>(f.Item("fecQMTRHD_TXTOTRC")).SetDecimals(-1);
        // The lookups run opposite to the rows: [1] describes the currency, [0] the rate type.
        // With fewer than two, both labels stay without a description.
        if (lookups_.size() >= 2) {
          f.Item("lblCODECURNRC_Desc").Set(ui::props::kCaption, header.GetLookupValue(lookups_[1]).Text());
          f.Item("lblRATETYPERC_Desc").Set(ui::props::kCaption, header.GetLookupValue(lookups_[0]).Text());
        }
      }
    } catch (const ui::UiException& e) {
      // A failure does not stop the dialog. Captions added before it remain, so an error while
      // filling the entry grid leaves the detail tab alone, while one in the lookups leaves all
      // three.
      errors().Clear();
      messages().ShowErrorMsg(std::string(kTaxFailed) + e.what());
    }
  } else {
    // No header field is read here, and the entry grid can stay unfilled because its tab is not
    // listed.
    detail.Fill({}, false);
  }
  // Has to follow the branches above, since `shown` is complete only then.
  framework::ShowTaxTabs(f, tabs, shown, kTaxFrames, false);
  SetFormHelp(f, kTaxHelp);
  ShowDialog(f, {});
}

}  // namespace screens::reconciliation
