// frmTax of the Batch Entry screen: the tax of the entry and of its current
// line by authority, on the tax forms' one set of grid routines
// (screens/framework/tax_grids.h) over the screen's header (QM0010) and
// line (QM0011) records. The classes of both grids, the line's included
// switches and, with manual tax, the line's bases and amounts are changed
// here; the reporting currency's rate on its own tab when the reporting
// currency is not the bank's. A batch that may only be looked at opens the
// form read-only.
#include <string>
#include <vector>

#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"
#include "host/ui/names.h"
#include "tax_class_editor.h"
#include "screens/framework/tax_grids.h"

namespace screens::batch_entry {

namespace ui = host::ui;
using ui::Value;

namespace {

constexpr double kWidth = 11400, kHeight = 4900, kMargin = 120, kLine = 285;
constexpr std::int32_t kHelpContext = 2799;
// The order matters: 0 is the line's frame, 1 the entry's and 2 the reporting currency's, and the
// grids, box() and the tab captions go by these positions.
const std::vector<const char*> kFrames = {"frameDetailTax", "frameEntryTax",
                                          "frameTaxReporting"};
constexpr char kDetailGrid[] = "gridQMBTDT_Tax_Detail";
constexpr char kEntryGrid[] = "gridQMBTDT_Tax_Header";
constexpr char kSetupFailed[] = "Error setting up tax information. ";
constexpr std::int32_t kClassChangedWarning = 26830;

}  // namespace

// Runs the tax form with this screen as owner. Exceptions from the form end here, so the flag and
// the owner pointer are reset on that path too.
void BatchEntryScreen::TaxButton() {
  if (!user_mode()) return;
  gb_.TaxClassChanged = false;
  gb_.OwnerScreen = this;
  try {
    RunTaxForm();
  } catch (...) {
    errors().Clear();
    messages().ShowErrors();
  }
  if (gb_.TaxClassChanged) {
    // After a class change of the entry the current line's row is read again; row 0 means there is
    // none.
    if (const int row = lines_grid().current_row(); row > 0) lines_grid().ReadRow(row);
  }
  gb_.TaxClassChanged = false;
  gb_.OwnerScreen = nullptr;
}

// Builds the form, fills it from the two records, shows it and ends with finish. The handlers
// capture locals by reference, which holds because Show runs the form until it closes and, whether
// Show returns or throws, the form is destroyed before those locals go.
void BatchEntryScreen::RunTaxForm() {
  ui::DataSource& header = ds("dsQMBTHD");
  ui::DataSource& detail = ds("dsQMBTDT");
  const auto lib = screen_resources();
  auto text = [&](std::int32_t number, const char* fallback) {
    std::string s = lib ? lib->GetResString(number) : std::string();
    return s.empty() ? std::string(fallback) : s;
  };
  // A field that can't be read counts as blank, so a comparison or the finder gets an empty text
  // instead of an exception.
  auto field = [](ui::DataSource& record, const std::string& name) {
    try {
      return host::core::TrimmedBlanksBothEnds(record.FieldValue(name).Text());
    } catch (const ui::UiException&) {
      return std::string();
    }
  };
  const bool read_only = gb_.BatchViewOnly || gb_.BatchReadyToPost || gb_.BatchLockNotHeld;

  ui::Form& f = desktop().NewForm("frmTax");
  f.Move(0, 0, kWidth, kHeight);
  f.Set(ui::props::kCaption, std::string("Tax"));
  const std::vector<std::string> captions = {text(1592, "Detail Tax"), text(1594, "Entry Tax"),
                                             text(1602, "Tax Reporting")};
  ui::Control& tabs = framework::AddTaxTabs(
      f, kMargin, kWidth, kHeight, kFrames,
      {text(1599, "Detail Tax"), text(1598, "Entry Tax"), text(1603, "Tax Reporting Currency Rate")});
  const double inner_top = kMargin + 420;
  const std::string authority = text(1593, "Tax Authority"), base = text(1596, "Tax Base"),
                    tax = text(1597, "Tax Amount"),
                    reporting = text(1604, "Tax Reporting Amount");
  // The columns marked true are the ones that EnableColumn and EditCell work on further down;
  // Included is changed by a click instead.
  framework::TaxGrid lines(f, &f.Item(kFrames[0]), kDetailGrid,
                           {{"Authority", authority, 2600},
                            {"Class", text(1600, "Detail Tax Class"), 1700, true},
                            {"Included", text(1595, "Tax Included"), 1400},
                            {"Base", base, 1500, true},
                            {"Tax", tax, 1500, true},
                            {"Reporting", reporting, 1700}},
                           kMargin + 240, inner_top + 300);
  framework::TaxGrid entry(f, &f.Item(kFrames[1]), kEntryGrid,
                           {{"Authority", authority, 2700},
                            {"Class", text(1504, "Tax Class"), 1500, true},
                            {"Base", base, 1700},
                            {"Tax", tax, 1700},
                            {"Reporting", reporting, 2000}},
                           kMargin + 240, inner_top + 300);

  // The caption is read after Bind because it comes from the bound field.
  auto box = [&](const char* name, ui::DataSource& record, const char* bound, int frame,
                 double left, double top) -> ui::FieldEditControl& {
    auto& c = f.Make<ui::FieldEditControl>(name, ui::kNoIndex, &f.Item(kFrames[frame]));
    c.Move(left, top, 4200, kLine);
    c.Bind(&record, bound);
    c.ShowButtons(false, false);
    c.Set(ui::props::kCaption, c.FieldDescription());
    c.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
    return c;
  };
  // Leaves six line heights for the grid: 540 + 300 + 1710 + 240 puts the totals at 2790.
  const double totals_top = inner_top + 300 + 6 * kLine + 240;
  auto& line_total =
      box("fecQMBTDT_TOTTAX", detail, QM_FIELD(QMBTDT, TOTTAX), 0, kMargin + 240, totals_top);
  line_total.Set(ui::props::kEnabled, false);
  auto& manual =
      box("fecQMBTDT_SWMANLTAX", detail, QM_FIELD(QMBTDT, SWMANLTX), 0, kMargin + 4800, totals_top);
  auto& entry_total =
      box("fecQMBTHD_TOTTAX", header, QM_FIELD(QMBTHD, TOTTAX), 1, kMargin + 240, totals_top);
  entry_total.Set(ui::props::kEnabled, false);
  const char* reporting_fields[][2] = {{"fecQMBTHD_CODECURNRC", QM_FIELD(QMBTHD, CODECURNRC)},
                                       {"fecQMBTHD_RATETYPERC", QM_FIELD(QMBTHD, RATETYPERC)},
                                       {"fecQMBTHD_RATEDATERC", QM_FIELD(QMBTHD, RATEDATERC)},
                                       {"fecQMBTHD_RATERC", QM_FIELD(QMBTHD, RATERC)},
                                       {"fecQMBTHD_TXTOTRC_DTL", QM_FIELD(QMBTHD, TXTOTRC)}};
  // Rows stand 345 apart from 840 down, so the last one is at 2220. Rows 1 to 3, the rate type,
  // date and rate, take input unless the form is read-only; 0 and 4 are for display.
  for (int i = 0; i < 5; ++i) {
    auto& c = box(reporting_fields[i][0], header, reporting_fields[i][1], 2, kMargin + 240,
                  inner_top + 300 + i * (kLine + 60));
    // The currency is the bank's setting and the total the views' sum.
    c.Set(ui::props::kEnabled, !read_only && i != 0 && i != 4);
  }
  ui::Control& close = f.Add(ui::ControlKind::kCommandButton, framework::kCloseButton);
  close.Move(kWidth - kMargin - 1200, kHeight - 420 - 360 - kMargin, 1200, 360);
  const auto tmpl = template_resources();
  close.Set(ui::props::kCaption, tmpl ? tmpl->GetResString(1009) : std::string("&Close"));
  close.On(ui::events::kClick, [&f](ui::Event&) { f.Unload(); });

  bool differs = false;
  std::string currency, reported;
  // Shows both records afresh, bound fields first and then the grids. The edit handlers call it
  // after a refusal too, so that the cell goes back to what the record holds.
  auto refill = [&] {
    for (ui::Control* c : f.Controls()) {
      if (auto* fe = dynamic_cast<ui::FieldEditControl*>(c); fe != nullptr && fe->data_source())
        fe->RecordShown();
    }
    lines.Fill(framework::DetailTaxRows(detail, header, currency, reported, yes_, no_), differs);
    entry.Fill(framework::EntryTaxRows(header, currency, reported), differs);
  };
  // Returns the value itself, not a yes or no: above 0 opens Base and Tax, and 2 also blocks the
  // included switch. With 1 the line can have its amounts typed and its switch clicked.
  auto manual_on = [&]() -> std::int64_t {
    try {
      return detail.FieldValue(QM_FIELD(QMBTDT, SWMANLTX)).Int();
    } catch (const ui::UiException&) {
      return 0;
    }
  };
  auto arrange = [&] {
    lines.EnableColumn("Class", !read_only);
    lines.EnableColumn("Base", !read_only && manual_on() > 0);
    lines.EnableColumn("Tax", !read_only && manual_on() > 0);
    entry.EnableColumn("Class", !read_only);
    manual.Set(ui::props::kEnabled, !read_only);
  };

  // The entry's class of an authority.
  entry.OnEdit([&](const std::string& key, int row, const std::string& typed) {
    if (key != "Class") return;
    const std::string name = QM_FIELD_N(QMBTHD, TAXCLASS, , row);
    // Leaving a cell as it was must not raise the changed flag or the warning.
    if (typed != field(header, name)) {
      gb_.TaxClassChanged = true;
      bool put = false;
      try {
        put = header.Put(name, Value(typed));
      } catch (const ui::UiException&) {
      }
      // Stricter than the line's handler: a return code other than 0 counts as a failure here,
      // while the line's compares with kRefusedPut.
      if (!put || header.LastReturnCode() != 0) {
        messages().ShowErrors();
      } else if (header.FieldValue(QM_FIELD(QMBTHD, NODETAILS)).Int() > 0) {
        messages().PutWarningMsg("", kClassChangedWarning);
        messages().ShowErrors();
      }
    }
    refill();
  });
  // The line's class, or with manual tax its base or amount.
  lines.OnEdit([&](const std::string& key, int row, const std::string& typed) {
    // The last branch takes whatever is neither Class nor Base, which is Tax, the one other column
    // opened for typing.
    const std::string name = key == "Class"  ? QM_FIELD_N(QMBTDT, TAXCLASS, , row)
                             : key == "Base" ? QM_FIELD_N(QMBTDT, BASETAX, , row)
                                             : QM_FIELD_N(QMBTDT, AMTTAX, , row);
    bool refused = false;
    if (key == "Class") {
      if (typed != field(detail, name)) {
        bool put = false;
        try {
          put = detail.Put(name, Value(typed));
        } catch (const ui::UiException&) {
        }
        refused = !put || detail.LastReturnCode() == kRefusedPut;
      }
    } else {
      try {
        detail.Put(name, Value(typed), false);
        // The command is set for this one Process call and put back to 0 after it.
        detail.Put(QM_FIELD(QMBTDT, PROCESSCMD), Value(4), false);
        detail.Process();
        detail.Put(QM_FIELD(QMBTDT, PROCESSCMD), Value(0), false);
        refused = detail.LastReturnCode() == kRefusedPut;
        // A line that exists is written at once; a new one keeps the values in its record for now.
        if (!refused && detail.Exists()) detail.Update();
      } catch (const ui::UiException&) {
        refused = true;
      }
    }
    if (refused) messages().ShowErrors();
    refill();
  });
  // The line's included switch (not with manual tax 2).
  lines.OnClick([&](const std::string& key, int row) {
    if (key != "Included" || read_only || manual_on() == 2) return;
    const std::string name = QM_FIELD_N(QMBTDT, SWTAXINCL, , row);
    bool put = false;
    try {
      // A value other than 0 turns to 0, and 0 turns to 1.
      put = detail.Put(name, Value(detail.FieldValue(name).Int() == 0 ? 1 : 0));
    } catch (const ui::UiException&) {
    }
    if (!put || detail.LastReturnCode() == kRefusedPut) messages().ShowErrors();
    refill();
  });
  manual.On(ui::events::kChange, [&](ui::Event&) {
    arrange();
    refill();
  });
  // The finders of the class cells: the authority's classes, the entry's
  // payee classes or the line's item classes.
  for (const char* key : {"Base", "Tax"}) {
    for (int row = 1; row <= framework::kTaxAuthorities; ++row)
      lines.EditCell(key, row).ShowButtons(false, false);
  }
  for (framework::TaxGrid* grid : {&lines, &entry}) {
    // Both grids use the header's class type and authorities; the filter's axis tells the entry's
    // classes (1) from the line's (2).
    const std::int16_t axis = grid == &entry ? kPayeeClassAxis : kItemClassAxis;
    for (int row = 1; row <= framework::kTaxAuthorities; ++row) {
      ui::FieldEditControl& cell = grid->EditCell("Class", row);
      cell.ShowButtons(true, false);
      // The grid, axis and row are copied because the loop has moved on by the time the button is
      // pressed.
      cell.On(ui::events::kButtonClick, [&, grid, axis, row](ui::Event& e) {
        if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder || read_only) return;
        TaxClassCellEditor editor;
        // 1 is the column a default TaxClassCellEditor serves, so Open takes the text.
        editor.Open(1, grid->CellText("Class", row));
        ui::Finder finder;
        const auto type =
            static_cast<std::int16_t>(header.FieldValue(QM_FIELD(QMBTHD, CLASSTYPE)).Int());
        const auto header_axis =
            static_cast<std::int16_t>(header.FieldValue(QM_FIELD(QMBTHD, CLASSAXIS)).Int());
        editor.PrepareFinder(finder, field(header, QM_FIELD_N(QMBTHD, TAXAUTH, , row)), type,
                             header_axis, axis);
        // Without a client, or when the finder closes without a choice, the cell keeps its class.
        if (header.client() == nullptr ||
            !finder.Show(desktop(), *header.client(), finder.ViewID)) {
          return;
        }
        // The class goes into the cell as typed text, not straight into the record.
        grid->EditCell("Class", row).Type(finder.returned().front());
      });
    }
  }

  // Tabs are added as the setup succeeds, so an exception before refill is done leaves the line's
  // tab alone.
  std::vector<std::string> shown = {captions[0]};
  if (gb_.TaxColumnsShown) {
    try {
      header.Read();
      currency = field(header, QM_FIELD(QMBTHD, BT2GLCURSR));
      reported = field(header, QM_FIELD(QMBTHD, CODECURNRC));
      // No reporting currency counts as no difference. With CAD at the bank, USD gives three tabs,
      // while CAD or a blank gives two.
      differs = !reported.empty() && reported != currency;
      // The totals in the bank currency's decimals, the reporting total in
      // the reporting currency's.
      line_total.SetDecimals(CurrencyDecimals(currency));
      entry_total.SetDecimals(CurrencyDecimals(currency));
      dynamic_cast<ui::FieldEditControl&>(f.Item("fecQMBTHD_TXTOTRC_DTL"))
          .SetDecimals(CurrencyDecimals(reported));
      refill();
      shown.push_back(captions[1]);
      if (differs) shown.push_back(captions[2]);
      // The line's tax is not verified while the form is open.
      gb_.HoldOpenDocEvents = true;
      // Stays 1 until finish puts it back to 0. Events are held just for the Put, and the catch
      // releases them if it throws.
      detail.Put(QM_FIELD(QMBTDT, SWNOTAXVAL), Value(1), false);
      gb_.HoldOpenDocEvents = false;
    } catch (const ui::UiException& e) {
      gb_.HoldOpenDocEvents = false;
      errors().Clear();
      messages().ShowErrorMsg(std::string(kSetupFailed) + e.what());
    }
  } else {
    lines.Fill({}, false);
  }
  // Runs after the setup because the Base and Tax columns depend on the line's manual tax switch.
  arrange();
  framework::ShowTaxTabs(f, tabs, shown, kFrames, read_only);
  for (ui::Control* c : f.Controls()) {
    if (c->Has(ui::props::kHelpContextID)) c->Set(ui::props::kHelpContextID, kHelpContext);
  }
  // Closing writes the line and lets the view check its tax again; a form
  // that went without its unload (the desktop closing) does the same.
  bool finished = false;
  // Reached from the unload event and again after Show, so the finished flag makes the second call
  // do nothing.
  auto finish = [&] {
    if (finished) return;
    finished = true;
    gb_.TaxFormLoaded = false;
    try {
      gb_.Saving = true;
      // The line is written before SWNOTAXVAL goes back to 0. A read-only form skips the write but
      // still resets the switch.
      if (!read_only && detail.Exists()) detail.Update();
      gb_.Saving = false;
      gb_.HoldOpenDocEvents = true;
      detail.Put(QM_FIELD(QMBTDT, SWNOTAXVAL), Value(0), false);
      gb_.HoldOpenDocEvents = false;
    } catch (const ui::UiException&) {
      // Either step may have thrown, so both flags are released.
      gb_.Saving = gb_.HoldOpenDocEvents = false;
      messages().ShowErrors();
    }
  };
  f.On(ui::events::kUnload, [&](ui::Event&) { finish(); });
  gb_.TaxFormLoaded = true;
  try {
    f.Show(true, &control());
  } catch (...) {
    // The line is finished and the form destroyed before the exception goes on to TaxButton, which
    // shows the messages.
    finish();
    desktop().DestroyForm(f);
    throw;
  }
  finish();
  desktop().DestroyForm(f);
}

}  // namespace screens::batch_entry
