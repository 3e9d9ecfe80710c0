// The Apply Amounts form's controls: the entry heading, the selection
// panel, the prepayment panel, the totals panel and the buttons, built once
// and laid out again whenever the form is resized.
#include <algorithm>
#include <utility>

#include "apply_form.h"
#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "form_steps.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"

namespace screens::batch_entry {

namespace ui = host::ui;

namespace {

// Geometry in twips.
constexpr double kApMinWidth = 11820, kApMinHeight = 7995;
// All positions are in the form's own coordinates. A row is 300 high and the next starts 345 down,
// which leaves 45 twips between them.
constexpr double kApMargin = 120, kApRow = 345, kApRowHeight = 300;
constexpr double kApFieldWidth = 5400, kApColumnGap = 360;
// Clears the four rows above the separator line: the fourth starts at 120 + 3 * 345 = 1155 and
// ends at 1455.
constexpr double kApSeparatorTop = 1560;
// Holds two rows: the second starts 30 + 345 = 375 down and ends at 675. Resize takes one kApRow
// off when the second row is not wanted.
constexpr double kApSelectHeight = 720;
constexpr double kApButtonWidth = 1140, kApButtonHeight = 360;
constexpr double kApTotalsWidth = 6600;

}  // namespace

// Makes one field edit the way the whole form wants it: one row high, no buttons, errors shown
// through the screen's messages. The position is counted from the form even when a container is
// given, so moving a panel means moving its fields as well (see Resize).
ui::FieldEditControl& ApplyAmountsForm::Field(const std::string& name, ui::DataSource* source,
                                              const std::string& field, ui::Control* container,
                                              double left, double top, double width) {
  auto& fe = form_->Make<ui::FieldEditControl>(name, ui::kNoIndex, container);
  fe.Move(left, top, width, kApRowHeight);
  // Callers whose field has a finder turn the first button back on and hook kButtonClick.
  fe.ShowButtons(false, false);
  // Without a source the field stays unbound and just holds what is typed, as the two starting
  // values of the selection panel do.
  if (source != nullptr) fe.Bind(source, field);
  fe.On(ui::events::kError, [this](ui::Event&) { screen_.messages().ShowErrors(); });
  return fe;
}

// ---- Building

void ApplyAmountsForm::Build() {
  // The controls are laid out for the smallest size the form allows; Resize fits them to the real
  // one.
  form_->Move(0, 0, kApMinWidth, kApMinHeight);
  form_->enter_as_tab = screen_.main().user().enter_moves_next;
  // The entry heading the form: shown, never typed here.
  const std::pair<const char*, const char*> heading[] = {
      {"fecQMBTHD_BATCHID", QM_FIELD(QMBTHD, BATCHID)},
      {"fecQMBTHD_ENTRYNO", QM_FIELD(QMBTHD, ENTRYNO)},
      {"fecQMBTHD_REFERENCE", QM_FIELD(QMBTHD, REFERENCE)},
      {"fecQMBTHD_DATE", QM_FIELD(QMBTHD, DATE)},
      {"fecQMBTHD_MISCCODE", QM_FIELD(QMBTHD, MISCCODE)},
      {"fecQMBTHD_BALDUE", QM_FIELD(QMBTHD, BALDUE)}};
  // Fills two columns row by row: i % 2 is the column and i / 2 the row. Item 5 (BALDUE) lands at
  // left 120 + 5760 = 5880, top 120 + 690 = 810. Item 4 (MISCCODE) is cut to 3000 so that
  // lblMiscDesc fits beside it.
  for (std::size_t i = 0; i < std::size(heading); ++i) {
    const double left = kApMargin + static_cast<double>(i % 2) * (kApFieldWidth + kApColumnGap);
    const double top = kApMargin + static_cast<double>(i / 2) * kApRow;
    auto& fe = Field(heading[i].first, header_, heading[i].second, nullptr, left, top,
                     i == 4 ? 3000 : kApFieldWidth);
    fe.Set(ui::props::kEnabled, false);
    fe.set_label_width(1500);
  }
  // Starts 60 twips after the shortened MISCCODE field and ends where a full-width field of that
  // column would.
  form_->Add(ui::ControlKind::kLabel, "lblMiscDesc")
      .Move(kApMargin + 3060, kApMargin + 2 * kApRow, kApFieldWidth - 3060, kApRowHeight);
  // The mode belongs to the document source, not to the header or detail. No loading_ test stands
  // in this handler, unlike most of the change handlers below, so ModeTyped is also called for
  // changes made during set-up.
  auto& mode = Field("fecQMBTSD_ALLOCMODE", documents_, QM_FIELD(QMALLOC, ALLOCMODE), nullptr,
                     kApMargin, kApMargin + 3 * kApRow, 2400);
  mode.set_label_width(1500);
  mode.On(ui::events::kChange, [this](ui::Event&) { ModeTyped(); });
  ui::Control& line = form_->Add(ui::ControlKind::kLine, "Line1");
  line.Set("X1", kApMargin);
  line.Set("Y1", kApSeparatorTop);
  line.Set("X2", kApMinWidth - 220);
  line.Set("Y2", kApSeparatorTop);
  BuildSelection();
  auto& list = form_->Make<ui::ViewGrid>("avlcQMBTSD", ui::kNoIndex, nullptr,
                                         ui::ControlKind::kViewList);
  list.Move(kApMargin, kApSeparatorTop + 300 + kApSelectHeight, kApMinWidth - 2 * kApMargin - 180, 2400);
  // The posted applications share the place of the document list, here and in Resize, so one of
  // the two has to be hidden while the other is shown. The position is copied from the list, which
  // must have been moved first.
  auto& posted = form_->Make<ui::ViewGrid>("avlcQMBTSD_POSTED", ui::kNoIndex, nullptr,
                                           ui::ControlKind::kViewList);
  posted.Move(list.Left(), list.Top(), list.Width(), list.Height());
  posted.Set(ui::props::kVisible, false);
  posted.Set(ui::props::kReadOnly, true);
  BuildPrepayPanel();
  BuildTotals();
  BuildButtons();
  // Hooked after everything is built: Resize looks up controls from all the panels by name.
  form_->On(ui::events::kUnload, [this](ui::Event&) { Unloading(); });
  form_->On(ui::events::kResize, [this](ui::Event&) { Resize(); });
}

// The first row holds the Show list, the Order list, the starting value and Go; the second holds
// only the starting customer, so that Resize can drop it by shortening the panel.
void ApplyAmountsForm::BuildSelection() {
  ui::Control& panel = form_->Add(ui::ControlKind::kPictureBox, "pnlSelect");
  const double top = kApSeparatorTop + 120;
  panel.Move(kApMargin, top, kApMinWidth - 2 * kApMargin - 180, kApSelectHeight);
  form_->Add(ui::ControlKind::kLabel, "lblShow", ui::kNoIndex, &panel)
      .Move(kApMargin, top + 30, 900, kApRowHeight);
  form_->Add(ui::ControlKind::kComboBox, "lShow", ui::kNoIndex, &panel)
      .Move(kApMargin + 900, top + 30, 1800, kApRowHeight);
  form_->Add(ui::ControlKind::kLabel, "lblSort", ui::kNoIndex, &panel)
      .Move(kApMargin + 2900, top + 30, 900, kApRowHeight);
  ui::Control& sort = form_->Add(ui::ControlKind::kComboBox, "lSort", ui::kNoIndex, &panel);
  sort.Move(kApMargin + 3800, top + 30, 1800, kApRowHeight);
  // Picked from the list (Click) or chosen by its text on the page (Change).
  for (const char* event : {ui::events::kClick, ui::events::kChange}) {
    // Choosing an order changes the starting value's label but does not call Go, so the list is
    // not refilled from here. Filling the combo box during set-up must not set this off, hence the
    // test of loading_.
    sort.On(event, [this](ui::Event&) {
      if (!loading_) SetStartingLabel();
    });
  }
  form_->Add(ui::ControlKind::kLabel, "lblStartingDocument", ui::kNoIndex, &panel)
      .Move(kApMargin + 5700, top + 30, 2100, kApRowHeight);
  // Unbound: the starting value is part of the selection, not of any record.
  auto& start = Field("fecAPAR_DOCS", nullptr, "", &panel, kApMargin + 7800, top + 30, 2200);
  start.ShowButtons(true, false);
  start.On(ui::events::kButtonClick, [this](ui::Event& e) { StartingValueFinder(e); });
  form_->Add(ui::ControlKind::kLabel, "lblStartingMisc", ui::kNoIndex, &panel)
      .Move(kApMargin + 5700, top + 30 + kApRow, 2100, kApRowHeight);
  auto& customer =
      Field("fecARCUS_IDCUST", nullptr, "", &panel, kApMargin + 7800, top + 30 + kApRow, 2200);
  customer.ShowButtons(true, false);
  customer.On(ui::events::kButtonClick, [this](ui::Event& e) { StartingCustomerFinder(e); });
  ui::Control& go = form_->Add(ui::ControlKind::kCommandButton, "cmdGo", ui::kNoIndex, &panel);
  go.Move(kApMargin + 10080, top + 30, 600, kApRowHeight);
  go.Set(ui::props::kCaption, std::string("Go"));
  go.On(ui::events::kClick, [this](ui::Event&) { Go(); });
}

void ApplyAmountsForm::BuildPrepayPanel() {
  // Built hidden, over the place of the selection panel and the list. Resize makes it a narrow
  // strip in mode 3 and a full panel otherwise.
  ui::Control& frame = form_->Add(ui::ControlKind::kFrame, "framePrepay");
  const double top = kApSeparatorTop + 300;
  frame.Move(kApMargin, top, kApMinWidth - 2 * kApMargin - 180, 2400);
  frame.Set(ui::props::kVisible, false);
  const double left = kApMargin + 240;
  auto& type = Field("fecAPAR_DOCTYPE", documents_, QM_FIELD(QMALLOC, DOCTYPE), &frame, left,
                     top + 300, 3600);
  type.On(ui::events::kChange, [this](ui::Event&) {
    if (!loading_) DocumentTypeChanged();
  });
  form_->Add(ui::ControlKind::kLabel, "lblDocumentNumber", ui::kNoIndex, &frame)
      .Move(left, top + 300 + kApRow, 1800, kApRowHeight);
  auto& number = Field("fecAPAR_DOCS_PP", documents_, QM_FIELD(QMALLOC, DOCNUMBER), &frame,
                       left + 1800, top + 300 + kApRow, 3000);
  number.ShowButtons(true, false);
  number.On(ui::events::kButtonClick, [this](ui::Event& e) { DocumentNumberFinder(e); });
  number.On(ui::events::kChange, [this](ui::Event&) {
    if (loading_) return;
    // The number field is bound to the same source as the list, so its text changes with the
    // current row; mode 3 therefore keeps its own trimmed copy. A typed " PP12 " is remembered as
    // "PP12".
    if (mode_ == kApplyDocument) {
      // The document applied, whatever row the list then stands on.
      remembered_number_ =
          host::core::TrimmedBlanksBothEnds(form_->Item("fecAPAR_DOCS_PP").Get(ui::props::kText).Text());
      // The line's amount follows the document applied.
      for (const char* name : {"fecQMBTDT_MISCAMOUNT", "fecQMBTDT_MISCAMOUNT_PP",
                               "fecQMALLOC_TOTUNAPPL", "fecQMBTDT_BATCHAMOUNT"}) {
        // The amounts lie in both the prepayment and the totals panel. A name that yields no field
        // edit gives a null cast and is passed over.
        if (auto* fe = dynamic_cast<ui::FieldEditControl*>(form_->Find(name))) fe->RecordShown();
      }
    }
    // Done in every mode, and after the amounts above, so messages raised by those steps are shown
    // as well.
    screen_.messages().ShowErrors();
    MarkAllocationChanged();
  });
  form_->Add(ui::ControlKind::kLabel, "lblDate", ui::kNoIndex, &frame)
      .Move(left, top + 300 + 2 * kApRow, 1800, kApRowHeight);
  Field("fecAPAR_DOCS_DOCDATE", documents_, QM_FIELD(QMALLOC, DOCDATE), &frame, left + 1800,
        top + 300 + 2 * kApRow, 2400);
  auto& job = Field("fecQMBTSD_SWJOB", documents_, QM_FIELD(QMALLOC, SWJOBPP), &frame, left,
                    top + 300 + 3 * kApRow, 3600);
  job.On(ui::events::kChange, [this](ui::Event&) {
    if (loading_) return;
    RefreshJobsButton();
    MarkAllocationChanged();
  });
  // A second view of the line amount that the totals panel also shows. It has to be disabled here
  // because the loop at the end of BuildTotals reaches only fields inside pnlTotals.
  Field("fecQMBTDT_MISCAMOUNT_PP", detail_, QM_FIELD(QMBTDT, MISCAMOUNT), &frame, left,
        top + 300 + 4 * kApRow, 3600)
      .Set(ui::props::kEnabled, false);
}

void ApplyAmountsForm::BuildTotals() {
  ui::Control& panel = form_->Add(ui::ControlKind::kPictureBox, "pnlTotals");
  // The top of 5000 is provisional; Resize works out the real one from the buttons and shifts the
  // contents by the difference.
  panel.Move(kApMargin, 5000, kApTotalsWidth, 1800);
  const double left = kApMargin + 60, width = 3000;
  double y = panel.Top() + 60;
  Field("fecQMALLOC_TOTAPPLAMT", detail_, QM_FIELD(QMBTDT, TOTAPPLAMT), &panel, left, y, width);
  Field("fecQMBTDT_TOTAPPLDSC", detail_, QM_FIELD(QMBTDT, TOTAPPLDSC), &panel, left + width + 120,
        y, width);
  y += kApRow;
  Field("fecQMALLOC_TOTUNAPPL", detail_, QM_FIELD(QMBTDT, TOTUNAPPL), &panel, left, y, width);
  y += kApRow;
  // Amount and currency label share a small panel of their own, so the pair can be treated as one
  // row. The bank amount below is built alike.
  ui::Control& misc = form_->Add(ui::ControlKind::kPictureBox, "pnlMiscAmt", ui::kNoIndex, &panel);
  misc.Move(left, y, 2 * width + 120, kApRowHeight);
  Field("fecQMBTDT_MISCAMOUNT", detail_, QM_FIELD(QMBTDT, MISCAMOUNT), &misc, left, y, width);
  form_->Add(ui::ControlKind::kLabel, "lblMiscCurrency", ui::kNoIndex, &misc)
      .Move(left + width + 120, y, 900, kApRowHeight);
  y += kApRow;
  ui::Control& bank = form_->Add(ui::ControlKind::kPictureBox, "pnlBtchAmt", ui::kNoIndex, &panel);
  bank.Move(left, y, 2 * width + 120, kApRowHeight);
  // The name says BATCHAMOUNT, but the field shown is the detail's DEBITAMT.
  Field("fecQMBTDT_BATCHAMOUNT", detail_, QM_FIELD(QMBTDT, DEBITAMT), &bank, left, y, width);
  form_->Add(ui::ControlKind::kLabel, "lblBatchCurrency", ui::kNoIndex, &bank)
      .Move(left + width + 120, y, 900, kApRowHeight);
  y += kApRow;
  // One name with indexes 0 to 2: row 0 takes the rate type and date, rows 1 and 2 one rate each.
  for (int i = 0; i < 3; ++i) {
    ui::Control& rates = form_->Add(ui::ControlKind::kPictureBox, "pnlMCInfo", i, &panel);
    rates.Move(left, y + i * kApRow, 2 * width + 120, kApRowHeight);
  }
  // The rows are places in the panel, drawn without borders of their own.
  for (ui::Control* row : {&misc, &bank, &form_->Item("pnlMCInfo", 0), &form_->Item("pnlMCInfo", 1),
                           &form_->Item("pnlMCInfo", 2)}) {
    // Each row is tried on its own, so one that refuses the property does not stop the rest of the
    // build.
    Attempt([&] { row->Set(ui::props::kBorderStyle, 0); });
  }
  ui::Control& rate_row = form_->Item("pnlMCInfo", 0);
  Field("fecQMHD_RATETYPE", header_, QM_FIELD(QMBTHD, MS2GLRTTYP), &rate_row, left, y, width);
  Field("fecQMHD_RATEDATE", header_, QM_FIELD(QMBTHD, MS2GLDATE), &rate_row, left + width + 120, y,
        width);
  const std::pair<const char*, const char*> rates[] = {{"MISC", QM_FIELD(QMBTHD, MS2GLRATE)},
                                                       {"SOURCE", QM_FIELD(QMBTHD, BT2GLRATE)}};
  // Rate i goes to row i + 1, and its suffix names the controls. For i = 0, row 1 gets
  // lblMCMiscRate, fecQMBTHD_RATE_MISC bound to MS2GLRATE, and lblOperator_MISC.
  for (int i = 0; i < 2; ++i) {
    ui::Control& row = form_->Item("pnlMCInfo", i + 1);
    const std::string suffix = rates[i].first;
    form_->Add(ui::ControlKind::kLabel, i == 0 ? "lblMCMiscRate" : "lblMCRateBatch", ui::kNoIndex, &row)
        .Move(left, row.Top(), 1500, kApRowHeight);
    Field("fecQMBTHD_RATE_" + suffix, header_, rates[i].second, &row, left + 1500, row.Top(), 2400);
    form_->Add(ui::ControlKind::kLabel, "lblOperator_" + suffix, ui::kNoIndex, &row)
        .Move(left + 4020, row.Top(), 300, kApRowHeight);
  }
  auto& work = form_->Add(ui::ControlKind::kTextBox, "txtWorkField", ui::kNoIndex, &panel);
  work.Move(left, y, 900, kApRowHeight);
  work.Set(ui::props::kVisible, false);
  // The totals are the line's: shown, never typed.
  for (ui::Control* c : form_->Controls()) {
    // Climbs the whole chain of containers because some fields sit two levels down:
    // fecQMBTDT_BATCHAMOUNT is in pnlBtchAmt, which is in pnlTotals. The loop must come after the
    // last totals field is added, or that field would stay enabled.
    if (c->container() != nullptr && dynamic_cast<ui::FieldEditControl*>(c) != nullptr) {
      for (const ui::Control* p = c->container(); p != nullptr; p = p->container()) {
        if (p == &panel) c->Set(ui::props::kEnabled, false);
      }
    }
  }
}

void ApplyAmountsForm::BuildButtons() {
  // The locate controls get no position here and the buttons below are all stacked at 0, 0; Resize
  // places them.
  form_->Add(ui::ControlKind::kLabel, "lblLocate").Set(ui::props::kCaption, std::string("Ref:"));
  form_->Add(ui::ControlKind::kTextBox, "txtLocateInvoice");
  ui::Control& locate = form_->Add(ui::ControlKind::kCommandButton, "cmdLocateInvoice");
  locate.Set(ui::props::kCaption, std::string("Go"));
  locate.On(ui::events::kClick, [this](ui::Event&) { LocateDocument(); });
  const std::pair<const char*, void (ApplyAmountsForm::*)()> buttons[] = {
      {"APP_Auto_Button", &ApplyAmountsForm::Auto},
      {"APP_Job_Button", &ApplyAmountsForm::Jobs},
      {"APP_Adjustment_Button", &ApplyAmountsForm::Adjust},
      {"APP_Save_Button", &ApplyAmountsForm::Save},
      {"APP_Close_Button", &ApplyAmountsForm::Close}};
  for (const auto& [name, action] : buttons) {
    ui::Control& b = form_->Add(ui::ControlKind::kCommandButton, name);
    b.Move(0, 0, kApButtonWidth, kApButtonHeight);
    // The handler keeps its own copy of the member pointer, as the table is local and gone before
    // a click can come.
    const auto run = action;
    b.On(ui::events::kClick, [this, run](ui::Event&) { (this->*run)(); });
  }
}

// ---- Layout

void ApplyAmountsForm::Resize() {
  // The layout depends on mode_ and on NationalAccount as well as on the size, so it has to run
  // again when either changes. Calls made while loading_ is set do nothing; a form just built
  // needs one after it is cleared.
  if (loading_ || form_->window_state == ui::kWindowMinimized) return;
  // The starting customer takes a second row of the selection panel.
  const double select_height = gb_.NationalAccount ? kApSelectHeight : kApSelectHeight - kApRow;
  // The minimum is enforced before any size is read, so everything below works with the corrected
  // width and height. Should setting a size raise another resize, that pass finds the minimum met
  // and goes straight on.
  if (form_->Width() < kApMinWidth) form_->Set(ui::props::kWidth, kApMinWidth);
  if (form_->Height() < kApMinHeight) form_->Set(ui::props::kHeight, kApMinHeight);
  const double inner = form_->Width() - 2 * kApMargin;
  const double bottom = form_->Height() - 480;
  ui::Control& close = form_->Item("APP_Close_Button");
  // Comes to the form's width less 420, the same as in Build: 11820 gives 11400, and a right edge
  // of 11520.
  const double width = inner - kApMargin - 180 + kApMargin;
  // Everything in the lower part hangs from this line, upwards and leftwards from Close. At the
  // minimum height it is 7995 - 480 - 360 - 100 = 7055.
  const double button_top = bottom - kApButtonHeight - 100;
  const double right = kApMargin + width;
  close.Move(right - kApButtonWidth, button_top, kApButtonWidth, kApButtonHeight);
  ui::Control& save = form_->Item("APP_Save_Button");
  save.Move(close.Left() - 75 - kApButtonWidth, button_top, kApButtonWidth, kApButtonHeight);
  form_->Item("APP_Adjustment_Button")
      .Move(save.Left() - 75 - kApButtonWidth, button_top, kApButtonWidth, kApButtonHeight);
  ui::Control& jobs = form_->Item("APP_Job_Button");
  jobs.Move(close.Left(), button_top - 45 - kApButtonHeight, kApButtonWidth, kApButtonHeight);
  form_->Item("APP_Auto_Button").Move(close.Left(), jobs.Top() - 45 - kApButtonHeight, kApButtonWidth,
                                      kApButtonHeight);
  ui::Control& totals = form_->Item("pnlTotals");
  // With the panel 1800 high and button_top at 7055 this gives 7055 - 1800 + 30 - 360 = 4925.
  const double totals_top = button_top - totals.Height() + 30 - kApButtonHeight;
  // Read before the panel moves, since the contents are shifted by the difference between the two
  // tops.
  const double old_top = totals.Top();
  // The panel and everything in it move together.
  for (ui::Control* c : form_->Controls()) {
    // A control at any depth is moved once, then the climb stops. Going from 5000 to 4925, a field
    // at 5060 ends at 5060 - 5000 + 4925 = 4985.
    for (const ui::Control* p = c->container(); p != nullptr; p = p->container()) {
      if (p == &totals) {
        Attempt([&] { c->Move(c->Left(), c->Top() - old_top + totals_top, c->Width(), c->Height()); });
        break;
      }
    }
  }
  totals.Move(kApMargin, totals_top, kApTotalsWidth, totals.Height());
  ui::Control& locate = form_->Item("txtLocateInvoice");
  locate.Move(save.Left() - 200 - 1800, totals_top, 1800, kApRowHeight);
  form_->Item("cmdLocateInvoice").Move(locate.Left() + locate.Width() + 10, totals_top, 500, kApRowHeight);
  form_->Item("lblLocate").Move(locate.Left() - 100 - 450, totals_top + 75, 450, kApRowHeight);
  ui::Control& list = form_->Item("avlcQMBTSD");
  // In mode 3 the list starts 335 twips lower, since the document number's strip comes between it
  // and the selection panel. With a 720 panel that is 2915 instead of 2580.
  const double list_top =
      mode_ == kApplyDocument ? kApSeparatorTop + 935 + select_height - 300 : kApSeparatorTop + 300 + select_height;
  // The list takes what is left above the totals, but never less than 600, so the height cannot
  // turn negative.
  const double list_height = std::max(600.0, totals_top - 130 - list_top);
  list.Move(kApMargin, list_top, width, list_height);
  form_->Item("avlcQMBTSD_POSTED").Move(kApMargin, list_top, width, list_height);
  ui::Control& frame = form_->Item("framePrepay");
  // Only the number and its label are brought into the strip; the frame's other controls keep the
  // places they were built at.
  if (mode_ == kApplyDocument) {
    frame.Move(kApMargin, kApSeparatorTop + 200 + select_height, width, 550);
    form_->Item("lblDocumentNumber").Move(kApMargin + 120, frame.Top() + 160, 1800, kApRowHeight);
    form_->Item("fecAPAR_DOCS_PP").Move(kApMargin + 2020, frame.Top() + 150, 3000, kApRowHeight);
  } else {
    frame.Move(kApMargin, kApSeparatorTop + 300, width, std::max(600.0, totals_top - 100 - kApSeparatorTop - 300));
    // Puts the number and its label back where BuildPrepayPanel had them, in case mode 3 moved
    // them. The frame's top is again the one it was built with, so its other fields line up
    // without being moved.
    if (mode_ == kPrepayment) {
      form_->Item("lblDocumentNumber").Move(kApMargin + 240, frame.Top() + 300 + kApRow, 1800, kApRowHeight);
      form_->Item("fecAPAR_DOCS_PP").Move(kApMargin + 2040, frame.Top() + 300 + kApRow, 3000, kApRowHeight);
    }
  }
  // Left and top are those of the build, so the panel's contents need no shifting; only its width
  // and height change.
  form_->Item("pnlSelect").Move(kApMargin, kApSeparatorTop + 120, width, select_height);
  form_->Item("Line1").Set("X2", form_->Width() - 220);
}

}  // namespace screens::batch_entry
