/*
 * Builds the rules screen and ties its controls to the steps that load, save, move and delete
 * rules. Build makes the data sources first, then the boxes and grids bound to them, and wires the
 * record events last. From then on a change in a record, not in a control, drives the screen: the
 * handlers look at the reason and the field and choose the step. While guard_ is set the record
 * handlers ignore changes, so code that fills records itself runs inside Guarded. viewer_ keeps
 * Save disabled whatever changes.
 */
#include "rules_screen.h"

#include <map>
#include <utility>

#include "QMBNKSEC/layout.h"
#include "QMSRCE/layout.h"
#include "QMTRHD/layout.h"
#include "QMZQBK/layout.h"
#include "QMZQBKDT/layout.h"
#include "QMZQDF/layout.h"
#include "QMZQOPTI/layout.h"
#include "QMZQTC/layout.h"
#include "catalogue.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "screens/framework/format_reload.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/services/session.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "line_details_form.h"
#include "rules_names.h"
#include "rules_templates.h"
#include "screens/matching/list_columns.h"

namespace screens::matching {

namespace QMBNKSEC = qm::setup::QMBNKSEC;
namespace QMSRCE = qm::setup::QMSRCE;
namespace QMTRHD = qm::transactions::QMTRHD;
namespace QMZQBK = qm::matching::QMZQBK;
namespace QMZQBKDT = qm::matching::QMZQBKDT;
namespace QMZQDF = qm::matching::QMZQDF;
namespace QMZQOPTI = qm::matching::QMZQOPTI;
namespace QMZQTC = qm::matching::QMZQTC;

namespace ui = host::ui;
namespace rule = qm::matching::QMZQDF;
using framework::kCloseButton;
using framework::kSaveButton;
using host::db::FilterQuote;
using ui::Value;
using namespace rules_names;

namespace {

// Computed columns of the three lists.
constexpr const char* kCodeDescription = kCodeDescriptionColumn;
constexpr const char* kAccountDescription = kAccountDescriptionColumn;

// The rule row's columns, with the headings of the screen's library
// (MISCCODE's heading follows the active ledgers).
constexpr std::pair<const char*, std::int32_t> kColumns[] = {{QM_FIELD(QMZQDF, DFAULTCODE), 0},
                                                             {QM_FIELD(QMZQDF, BANKNO), 0},
                                                             {QM_FIELD(QMZQDF, CATEGORY), 0},
                                                             {QM_FIELD(QMZQDF, TRANSCODE), 1280},
                                                             {kCodeDescription, 1281},
                                                             {QM_FIELD(QMZQDF, UNIQUIFIER), 0},
                                                             {QM_FIELD(QMZQDF, ENTRYDESC), 1282},
                                                             {QM_FIELD(QMZQDF, COMPARMETH), 1283},
                                                             {QM_FIELD(QMZQDF, COMPARDESC), 1284},
                                                             {QM_FIELD(QMZQDF, SRCECODE), 1285},
                                                             {QM_FIELD(QMZQDF, ACCT), 1286},
                                                             {kAccountDescription, 1294},
                                                             {QM_FIELD(QMZQDF, COMMENTS), 1287},
                                                             {QM_FIELD(QMZQDF, AUTONUMBER), 1288},
                                                             {QM_FIELD(QMZQDF, PREFIX), 1289},
                                                             {QM_FIELD(QMZQDF, NEXTNUMBER), 1290},
                                                             {QM_FIELD(QMZQDF, ENTRYTYPE), 1291},
                                                             {QM_FIELD(QMZQDF, MISCCODE), 0},
                                                             {QM_FIELD(QMZQDF, AUTOALLOC), 1293},
                                                             {QM_FIELD(QMZQDF, DISTCODE), 1295},
                                                             {QM_FIELD(QMZQDF, STMTAMOUNT), 1296},
                                                             {QM_FIELD(QMZQDF, TAXCLASS1), 1297},
                                                             {QM_FIELD(QMZQDF, SWTAXINCL1), 1298},
                                                             {QM_FIELD(QMZQDF, TAXGROUP), 1299},
                                                             {QM_FIELD(QMZQDF, CLASSTYPE), 1300}};


// Geometry in twips.
struct RulesLayout {
  // Box widths include their labels. The upper boxes, the tab area and the button row are placed
  // from these numbers, so a change to one height has to be checked against the tops below it.
  double width = 12000, height = 8400, left = 120, row = 360, box_height = 300;
  double label = 1500, code_width = 3300, desc_width = 5400;
  double tab_top = 900, tab_height = 6720, inner_left = 240;
  double grid_top = 2340, grid_height = 5100;
  double button_top = 7800, button_width = 1200, button_height = 360;
};
constexpr RulesLayout kLayout{};

}  // namespace

// The hooks look up controls by name and use the grids, so Build has to finish before Initialize
// can call them.
RulesScreen::RulesScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                         const host::services::LanguageLibraries& libraries)
    : ScreenShell(row, desktop, libraries) {
  Build();
  Initialize();
}

// The same four buttons that Build places; Close is placed there too but is not listed.
std::vector<std::string> RulesScreen::OwnButtons() const {
  return {kSaveButton, kDeleteButton, kNewButton, kOptionalButton};
}

void RulesScreen::Build() {
  ui::Form& f = control();
  f.Move(0, 0, kLayout.width, kLayout.height);
  // The form holds the source made here; the members are plain pointers to it and must not be
  // deleted.
  const auto source = [&f](const char* name, const char* view) {
    auto& ds = f.Make<ui::DataSource>(name, ui::kNoIndex, nullptr);
    ds.Set(ui::props::kViewID, std::string(view));
    return &ds;
  };
  // Five sources open this same view: the boxes, the rules grid, the two category lists and
  // numbers_ each need a current row of their own, so that moving in one does not move another.
  header_ = source("dsQMZQDF", rule::kRotoId);
  codes_ = source("dsQMZQDF_CODES", rule::kRotoId);
  from_ = source("dsQMZQDF_FROM", rule::kRotoId);
  to_ = source("dsQMZQDF_TO", rule::kRotoId);
  header_values_ = source("dsQMZQDFHO", "QM0406");
  detail_values_ = source("dsQMZQDFDO", "QM0405");
  transactions_ = source("dsQMTRHD", QMTRHD::kRotoId);
  options_ = source("dsQMZQOPT", QMZQOPTI::kRotoId);
  formats_ = source("dsQMZQBK", QMZQBK::kRotoId);
  format_details_ = source("dsQMZQBKDT", QMZQBKDT::kRotoId);
  format_codes_ = source("dsQMZQTC", QMZQTC::kRotoId);
  numbers_ = source("dsQMZQDF_NUMBERS", rule::kRotoId);

  // Each box made here is bound to header_ and starts without buttons; the code and category boxes
  // turn theirs on afterwards. Boxes for the from_ and to_ sources are made in BuildCategoryTab
  // instead.
  const auto box = [&](const char* name, const char* field, double left, double top, double width,
                       double label, ui::Control* container = nullptr) -> ui::FieldEditControl& {
    auto& fe = f.Make<ui::FieldEditControl>(name, ui::kNoIndex, container);
    fe.Bind(header_, field);
    fe.set_label_width(label);
    fe.ShowButtons(false, false);
    fe.Move(left, top, width, kLayout.box_height);
    fe.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
    return fe;
  };
  auto& code = box(kCodeBox, QM_FIELD(QMZQDF, DFAULTCODE), kLayout.left, kLayout.left,
                   kLayout.code_width, kLayout.label);
  code.ShowButtons(true, true);
  // The first argument tells which button was pressed. For the finder only its filter is set here;
  // for New the second argument is set to 1 and NewTemplate takes over.
  code.On(ui::events::kButtonClick, [this](ui::Event& e) {
    if (e.args.empty()) return;
    if (e.args[0].Int() == ui::kButtonFinder) {
      // One row per template: its own row in OTHER.
      static_cast<ui::FieldEditControl&>(control().Item(kCodeBox)).finder().Filter =
          framework::TextCondition(QM_FIELD(QMZQDF, DFAULTCODE), ">=", "") +
          AndCategory("=", kOther) + AndCategoryRows();
    } else if (e.args[0].Int() == ui::kButtonNew) {
      if (e.args.size() > 1) e.args[1] = 1;
      NewTemplate();
    }
  });
  auto& desc = box(kDescBox, QM_FIELD(QMZQDF, DFAULTDESC),
                   kLayout.left + kLayout.label + kLayout.code_width + 120, kLayout.left,
                   kLayout.desc_width, 0);
  // A new template's description finder, and the format box's, list the
  // statement formats; the format chosen fills the format number and its
  // description.
  const auto format_finder = [this](ui::Event& e, const std::string& typed) {
    // Runs a finder of its own instead of the box's, which is bound to the rules view and not to
    // the formats. The second argument is set to 1 before it opens.
    if (e.args.size() < 2 || e.args[0].Int() != ui::kButtonFinder) return;
    e.args[1] = 1;
    ui::Finder finder;
    finder.ViewID = QMZQBK::kRotoId;
    // The formats are listed only when text was typed, because the filter needs the numbers and
    // names to match against; without text every format the plain filter admits is shown.
    finder.Filter = typed.empty() ? FormatFinderFilter({}, "") : FormatFinderFilter(ListFormats(), typed);
    finder.DisplayFieldIDs = {1, 4};
    finder.ReturnFieldIDs = {1, 4};
    finder.Caption = kFormatCaption;
    // A finder closed without a choice, or one that returned fewer than two values, leaves the
    // record as it was.
    if (!finder.Show(desktop(), *header_->client(), QMZQBK::kRotoId) ||
        finder.returned().size() < 2)
      return;
    // Number and description are put together under the guard, so no handler sees the new number
    // beside the old description.
    Guarded([&] {
      header_->Put(QM_FIELD(QMZQDF, BANKNO), Value(finder.returned()[0]), false);
      header_->Put(QM_FIELD(QMZQDF, FORMATDESC), Value(finder.returned()[1]), false);
    });
    // Puts the description back with the value it already has, outside the guard. DFAULTDESC is
    // one of the fields whose change enables Save, while BANKNO and FORMATDESC are not, so this is
    // what reports the choice of a format.
    header_->Put(QM_FIELD(QMZQDF, DFAULTDESC), header_->FieldValue(QM_FIELD(QMZQDF, DFAULTDESC)),
                 false);
  };
  // The handlers copy format_finder, since they outlive this function. The description box passes
  // no text: what it holds describes the template and is not a search for a format.
  desc.On(ui::events::kButtonClick, [format_finder](ui::Event& e) { format_finder(e, ""); });
  // Its width is 1500 + 3300 + 120 + 5400 = 10320 from 120, so it ends at 10440, level with the
  // description box above.
  auto& format =
      box(kFormatDescBox, QM_FIELD(QMZQDF, FORMATDESC), kLayout.left, kLayout.left + kLayout.row,
          kLayout.label + kLayout.code_width + 120 + kLayout.desc_width, kLayout.label);
  // The format box finds the formats by the number or the part of the
  // name typed into it.
  format.On(ui::events::kButtonClick, [this, format_finder](ui::Event& e) {
    format_finder(e, Typed(kFormatDescBox));
  });
  box(kFormatNumber, QM_FIELD(QMZQDF, BANKNO), kLayout.left, kLayout.left + 2 * kLayout.row, 1800,
      0);
  box(kClassType, QM_FIELD(QMZQDF, CLASSTYPE), kLayout.left + 2000, kLayout.left + 2 * kLayout.row,
      1800, 0);

  ui::Control& tabs = f.Add(ui::ControlKind::kTabControl, kTabs);
  tabs.Move(kLayout.left, kLayout.tab_top, kLayout.width - 2 * kLayout.left, kLayout.tab_height);
  tabs.Set(ui::props::kTabs, 2);
  // Two blank entries hold the places until LocalizeUIControls puts in the tab texts.
  tabs.items().assign(2, std::string());
  tabs.On(ui::events::kClick, [this](ui::Event& e) {
    TabChanged(e.args.empty() ? 0 : e.args[0].Int());
  });
  // Gives 12000 - 240 - 240 = 11520, the same width BuildCategoryTab works out for its frame.
  const double inner_width = kLayout.width - 2 * kLayout.left - 2 * (kLayout.inner_left - kLayout.left);
  ui::Control& frame = f.Add(ui::ControlKind::kFrame, kRulesFrame);
  frame.Move(kLayout.inner_left, kLayout.tab_top + 360, inner_width, kLayout.tab_height - 480);
  const double top = kLayout.tab_top + 480;
  box(kCategoryBox, QM_FIELD(QMZQDF, CATEGORY), kLayout.inner_left + 120, top, kLayout.label + 2000,
      kLayout.label, &frame)
      .ShowButtons(true, true);
  control().Item(kCategoryBox).On(ui::events::kButtonClick, [this](ui::Event& e) {
    if (e.args.empty()) return;
    if (e.args[0].Int() == ui::kButtonFinder) {
      // The filter is set at each click, because template_code_ changes while the screen is open.
      static_cast<ui::FieldEditControl&>(control().Item(kCategoryBox)).finder().Filter =
          TemplateFilter(template_code_) + AndCategoryRows();
    } else if (e.args[0].Int() == ui::kButtonNew) {
      if (e.args.size() > 1) e.args[1] = 1;
      // An answer of 2 leaves the category on the screen untouched; the clearing below must not
      // come before this question.
      if (ConfirmPendingChanges() == 2) return;
      ClearCategory();
      SetCategoryControls(false);
      category_.clear();
    }
  });
  box(kCategoryDesc, QM_FIELD(QMZQDF, CATEGDESC), kLayout.inner_left + 3800, top, 4800, 0, &frame);
  // The handler of this field's change enables or disables the prefix and next number boxes beside
  // it.
  box(kAutoNumber, QM_FIELD(QMZQDF, AUTONUMBER), kLayout.inner_left + 120, top + kLayout.row,
      kLayout.label + 600, kLayout.label, &frame);
  box(kPrefix, QM_FIELD(QMZQDF, PREFIX), kLayout.inner_left + 2400, top + kLayout.row, 1000 + 900,
      1000, &frame);
  box(kNextNumber, QM_FIELD(QMZQDF, NEXTNUMBER), kLayout.inner_left + 4500, top + kLayout.row,
      1400 + 1300, 1400, &frame);

  grid_ = &f.Make<ui::ViewGrid>(kGrid, ui::kNoIndex, &frame, ui::ControlKind::kViewList);
  grid_->Move(kLayout.inner_left + 120, kLayout.grid_top, inner_width - 240, kLayout.grid_height);
  BuildGrid(*grid_, *codes_);
  // Only this grid takes new rows; the two category lists are made read-only.
  grid_->Set(ui::props::kAllowAdd, true);
  BuildCategoryTab();

  // A button that already exists under the name is moved, not added a second time, so later
  // lookups by name find one button.
  const auto button = [&f](const char* name, double left) -> ui::Control& {
    ui::Control& b = f.Find(name) != nullptr ? f.Item(name)
                                             : f.Add(ui::ControlKind::kCommandButton, name);
    b.Move(left, kLayout.button_top, kLayout.button_width, kLayout.button_height);
    return b;
  };
  button(kSaveButton, kLayout.left);
  // The buttons are 1200 wide and 1320 apart, which leaves 120 between them. Their clicks act only
  // in user mode and while the application is open.
  button(kDeleteButton, kLayout.left + 1320).On(ui::events::kClick, [this](ui::Event&) {
    if (user_mode() && UIAppIsOpen()) DeleteCurrent();
  });
  button(kNewButton, kLayout.left + 2640).On(ui::events::kClick, [this](ui::Event&) {
    if (user_mode() && UIAppIsOpen()) NewTemplate();
  });
  // The second move widens this button to 1680; it ends at 5760, well left of Close at 10680.
  button(kOptionalButton, kLayout.left + 3960)
      .Move(kLayout.left + 3960, kLayout.button_top, 1680, kLayout.button_height);
  control().Item(kOptionalButton).On(ui::events::kClick, [this](ui::Event&) {
    if (user_mode() && UIAppIsOpen()) ShowOptionalFields();
  });
  f.Item(kCloseButton)
      .Move(kLayout.width - kLayout.left - kLayout.button_width, kLayout.button_top,
            kLayout.button_width, kLayout.button_height);
  for (const char* menu : {"mnuFile", "popmnuFile"}) {
    // The command stands in the main menu and in the popup menu. Each item needs its own name, as
    // items are looked up by name, but both run the same step.
    const std::string name = std::string(menu) == "mnuFile" ? kResetMenu : "popmnuFile_ResetNumbers";
    f.Add(ui::ControlKind::kMenu, name, ui::kNoIndex, &f.Item(menu))
        .On(ui::events::kClick, [this](ui::Event&) {
          if (user_mode() && UIAppIsOpen()) ResetReferenceNumbers();
        });
  }
  // Comes last because it attaches handlers to the sources and to grid_, which must exist by now.
  WireEvents();
}

// Gives the three grids the same columns, so one caption loop and one cell handler serve them all.
void RulesScreen::BuildGrid(ui::ViewGrid& grid, ui::DataSource& ds) {
  std::vector<std::string> fields;
  for (const auto& [field, heading] : kColumns) fields.push_back(field);
  grid.Bind(&ds, fields);
  // These two columns are no fields of the rule row, so they cannot be edited; the code's
  // description is supplied by GridCellText.
  for (const char* computed : {kCodeDescription, kAccountDescription}) {
    grid.Column(computed).computed = true;
    grid.Column(computed).editable = false;
  }
  // Hidden but still bound: GridCellText reads the format number of a row from its hidden BANKNO
  // column.
  for (const char* hidden : {QM_FIELD(QMZQDF, DFAULTCODE), QM_FIELD(QMZQDF, BANKNO),
                             QM_FIELD(QMZQDF, CATEGORY), QM_FIELD(QMZQDF, UNIQUIFIER)})
    grid.Column(hidden).visible = false;
  // The source is captured because GridCellText tells the three grids apart by it.
  grid.On(ui::events::kCellText, [this, &ds](ui::Event& e) { GridCellText(e, ds); });
}

void RulesScreen::GridCellText(ui::Event& e, ui::DataSource& ds) {
  if (e.args.size() < 4) return;
  // Looked up when the event comes, not when it is wired: BuildGrid runs for the two lists before
  // from_list_ and to_list_ are set.
  ui::ViewGrid& grid = &ds == codes_ ? *grid_ : &ds == from_ ? *from_list_ : *to_list_;
  const int row = e.args[0].Int();
  const std::string field = e.args[3].Text();
  // The blank row for a new rule has nothing to describe yet.
  if (row == grid.blank_row()) return;
  if (field == kCodeDescription) {
    const std::string code =
        host::core::Trimmed(grid.FieldText(row, grid.ColumnOf(QM_FIELD(QMZQDF, TRANSCODE))));
    // The default row stands for no single transaction code, so it reads "All" and no lookup is
    // made.
    if (code == kDefaultCode) {
      e.args[2] = std::string("All");
      return;
    }
    // The code's description from the format's transaction codes.
    std::string text;
    try {
      if (format_codes_->active() && !code.empty()) {
        // The key is the format number and the code together, so the same code can have a
        // different description in another format. The number comes from the row shown, not from
        // the header.
        format_codes_->Put(QM_FIELD(QMZQTC, BANKNO),
                           Value(grid.FieldText(row, grid.ColumnOf(QM_FIELD(QMZQDF, BANKNO)))),
                           false);
        format_codes_->Put(QM_FIELD(QMZQTC, TRANSCODE), Value(code), false);
        if (format_codes_->Read()) text = format_codes_->FieldValue(QM_FIELD(QMZQTC, DESC)).Text();
      }
    } catch (const ui::UiException&) {
    }
    // A code that is not found gives an empty cell, not a message: errors left by the lookup are
    // dropped here, as the exception is above.
    messages().ClearErrors();
    e.args[2] = text;
  }
}

void RulesScreen::BuildCategoryTab() {
  ui::Form& f = control();
  const double inner_width = kLayout.width - 2 * kLayout.inner_left;
  ui::Control& frame = f.Add(ui::ControlKind::kFrame, kCategoryFrame);
  frame.Move(kLayout.inner_left, kLayout.tab_top + 360, inner_width, kLayout.tab_height - 480);
  // (11520 - 960) / 2 = 5280 for each list. The left one runs from 360 to 5640, the move buttons
  // from 5760 to 6240 and the right one from 6360 to 11640, inside the frame's edge at 11760.
  const double half = (inner_width - 960) / 2;
  const double top = kLayout.tab_top + 480;
  const auto side = [&](const char* box_name, const char* list_name, ui::DataSource* ds,
                        double left, bool from_side) -> ui::ViewGrid& {
    // Bound to its own source, so the two sides can show different categories. Typing a category
    // fills the list below through that source's record-changed event.
    auto& fe = f.Make<ui::FieldEditControl>(box_name, ui::kNoIndex, &frame);
    fe.Bind(ds, QM_FIELD(QMZQDF, CATEGORY));
    fe.set_label_width(1200);
    fe.ShowButtons(true, false);
    fe.Move(left, top, 3400, kLayout.box_height);
    fe.On(ui::events::kButtonClick, [this, from_side](ui::Event& e) {
      if (!e.args.empty() && e.args[0].Int() == ui::kButtonFinder) CategoryFinder(from_side);
    });
    fe.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
    auto& list = f.Make<ui::ViewGrid>(list_name, ui::kNoIndex, &frame, ui::ControlKind::kViewList);
    list.Move(left, top + kLayout.row, half, kLayout.tab_height - 1200);
    BuildGrid(list, *ds);
    // Rules leave or enter these lists by the move buttons, not by editing cells.
    list.Set(ui::props::kReadOnly, true);
    return list;
  };
  from_list_ = &side(kFromBox, kFromList, from_, kLayout.inner_left + 120, true);
  to_list_ = &side(kToBox, kToList, to_, kLayout.inner_left + 120 + half + 720, false);
  for (int i = 0; i < 2; ++i) {
    ui::Control& b = f.Add(ui::ControlKind::kCommandButton, kMoveButtons, i, &frame);
    b.Set(ui::props::kCaption, i == 0 ? std::string(">") : std::string("<"));
    b.Move(kLayout.inner_left + 120 + half + 120, top + 1500 + i * 480, 480, kLayout.box_height);
    // Each handler keeps its own copy of i: button 0, ">", calls MoveRule(true) and button 1, "<",
    // calls MoveRule(false).
    b.On(ui::events::kClick, [this, i](ui::Event&) {
      if (user_mode() && UIAppIsOpen()) MoveRule(i == 0);
    });
  }
  // This frame covers the same rectangle as the rules frame, so only one of them may be visible;
  // the rules frame is the first.
  frame.Set(ui::props::kVisible, false);
}

void RulesScreen::WireEvents() {
  header_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    // Puts made inside Guarded end here; without this, filling the record in code would load the
    // template or category again.
    if (guard_) return;
    const std::int32_t reason = EventReason(e);
    const std::string field = e.args.size() > 1 ? e.args[1].Text() : std::string();
    if (reason == ui::kReasonField) {
      if (field == QM_FIELD(QMZQDF, CATEGORY)) {
        SelectCategory();
      } else if (field == QM_FIELD(QMZQDF, DFAULTCODE)) {
        LoadTemplate();
      } else if (field == QM_FIELD(QMZQDF, NEXTNUMBER) || field == QM_FIELD(QMZQDF, PREFIX) ||
                 field == QM_FIELD(QMZQDF, CATEGDESC) || field == QM_FIELD(QMZQDF, DFAULTDESC) ||
                 field == QM_FIELD(QMZQDF, AUTONUMBER)) {
        // While the button shows Add, an edit leaves its state alone; in the other state an edit
        // of these fields enables Save.
        if (!SaveShowsAdd() && !viewer_) SetSaveEnabled(true);
        if (field == QM_FIELD(QMZQDF, AUTONUMBER)) {
          // A prefix and a next number have a use only when numbering is automatic, so both boxes
          // follow this field.
          const bool on = header_->FieldValue(QM_FIELD(QMZQDF, AUTONUMBER)).Int() != 0;
          Enable(kPrefix, on);
          Enable(kNextNumber, on);
        }
      }
    }
  });
  // Shared by the header's and the details' optional fields. Changes made under the guard do not
  // count as edits.
  const auto values_changed = [this](ui::Event& e) {
    const std::int32_t reason = EventReason(e);
    if (!guard_ && (reason == ui::kReasonField || reason == ui::kReasonDelete) && !viewer_)
      SetSaveEnabled(true);
  };
  header_values_->On(ui::events::kOnRecordChanged, values_changed);
  detail_values_->On(ui::events::kOnRecordChanged, values_changed);

  codes_->On(ui::events::kOnRecordChanging, [this](ui::Event& e) {
    // A category's default row is the screen's to change, never the grid's.
    if (guard_ || e.args.size() < 2) return;
    const std::int32_t reason = EventReason(e);
    // Stops starting, inserting or deleting a record while the current row is a stored default
    // row. Exists() lets a row through that bears the default code but is not stored yet. Changes
    // of single fields are not stopped here.
    if ((reason == ui::kReasonInit || reason == ui::kReasonInsert || reason == ui::kReasonDelete) &&
        host::core::Trimmed(codes_->FieldValue(QM_FIELD(QMZQDF, TRANSCODE)).Text()) == kDefaultCode &&
        codes_->Exists()) {
      e.args[1] = 1;
    }
  });
  codes_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    if (guard_) return;
    const std::int32_t reason = EventReason(e);
    // A change of several fields at once enables Save too, but GridEdited below runs only for a
    // single named field.
    if (reason == ui::kReasonField || reason == ui::kReasonDelete ||
        reason == ui::kReasonFields) {
      if (!viewer_) SetSaveEnabled(true);
    }
    if (reason == ui::kReasonField && e.args.size() > 1) GridEdited(e.args[1].Text());
  });
  // A typed category refills the list on its side; the guard keeps a fill done in code from
  // starting another.
  from_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    if (!guard_ && EventReason(e) == ui::kReasonField && e.args.size() > 1 &&
        e.args[1].Text() == QM_FIELD(QMZQDF, CATEGORY))
      FillCategoryList(true);
  });
  to_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    if (!guard_ && EventReason(e) == ui::kReasonField && e.args.size() > 1 &&
        e.args[1].Text() == QM_FIELD(QMZQDF, CATEGORY))
      FillCategoryList(false);
  });
  // The tax group's button opens a form; the other columns with a button get their finder set up
  // in the kBeforeFinder handler below.
  grid_->On(ui::events::kCellButtonClick, [this](ui::Event& e) {
    if (e.args.size() >= 3 && e.args[2].Text() == QM_FIELD(QMZQDF, TAXGROUP)) ShowTaxForm();
  });
  grid_->On(ui::events::kCanEdit, [this](ui::Event& e) { GridCanEdit(e); });
  grid_->On(ui::events::kCellClick, [this](ui::Event& e) {
    if (e.args.size() >= 3) GridToggle(e.args[2].Text());
  });
  grid_->On(ui::events::kKeyPress, [this](ui::Event& e) {
    if (e.args.size() >= 4 && e.args[0].Int() == ui::kKeySpace) {
      const std::string field = e.args[3].Text();
      if (field == QM_FIELD(QMZQDF, SWTAXINCL1) || field == QM_FIELD(QMZQDF, CLASSTYPE) ||
          field == QM_FIELD(QMZQDF, AUTONUMBER)) {
        // The key is set to 0 so that the space toggles the cell and is not also taken as typed
        // text.
        e.args[0] = 0;
        GridToggle(field);
      }
    }
  });
  grid_->On(ui::events::kBeforeFinder, [this](ui::Event& e) {
    if (e.args.size() < 5) return;
    const std::string field = e.args[4].Text();
    // A reference to the column's own finder, so what is set here is what opens. Columns not named
    // below keep the finder they have.
    ui::Finder& finder = grid_->Column(field).finder;
    if (field == QM_FIELD(QMZQDF, TRANSCODE)) {
      // A default row names no code.
      if (host::core::Trimmed(codes_->FieldValue(QM_FIELD(QMZQDF, TRANSCODE)).Text()) == kDefaultCode) {
        // Setting the fourth argument calls the finder off.
        e.args[3] = true;
        return;
      }
      finder.ViewID = QMZQTC::kRotoId;
      finder.DisplayFieldIDs = {2, 3};
      finder.ReturnFieldIDs = {2};
      // Offers the codes of the header's current format only, worked out at each opening because
      // the format can change.
      finder.Filter = FormatFilter(Format());
    } else if (field == QM_FIELD(QMZQDF, MISCCODE)) {
      // What this column may hold depends on the row's entry type, so that type is read from the
      // current row first.
      MiscCodeFinder(codes_->FieldValue(QM_FIELD(QMZQDF, ENTRYTYPE)).Int(), finder);
    } else if (field == QM_FIELD(QMZQDF, SRCECODE)) {
      finder.ViewID = QMSRCE::kRotoId;
      finder.ReturnFieldIDs = {1};
    } else if (field == QM_FIELD(QMZQDF, DISTCODE)) {
      finder.ViewID = QMBNKSEC::kRotoId;
      finder.DisplayFieldIDs = {1, 2};
      finder.ReturnFieldIDs = {1};
    }
  });
}

void RulesScreen::LocalizeUIControls() {
  LocalizeFileMenuItems();
  for (const auto& [name, number] : std::initializer_list<std::pair<const char*, std::int32_t>>{
           {kCodeBox, 1201}, {kCategoryBox, 1202}, {kAutoNumber, 1204}, {kPrefix, 1205},
           {kNextNumber, 1206}, {kNewButton, 1060}, {kOptionalButton, 1304},
           {"mnuFile_Print", 1029}, {"popmnuFile_Print", 1029}}) {
    // Text answers an empty string when the screen has no language library, so these captions are
    // then blank.
    control().Item(name).Set(ui::props::kCaption, Text(number));
  }
  for (const char* item : {kResetMenu, "popmnuFile_ResetNumbers"})
    control().Item(item).Set(ui::props::kCaption, std::string("Reset Reference Numbers"));
  control().Item(kFormatDescBox).Set(ui::props::kCaption, std::string(kFormatCaption));
  control().Item(kFromBox).Set(ui::props::kCaption, std::string("From"));
  control().Item(kToBox).Set(ui::props::kCaption, std::string("To"));
  control().Item(kTabs).items() = {Text(1207), Text(1208)};
  for (ui::ViewGrid* grid : {grid_, from_list_, to_list_}) {
    // Columns with heading 0 are skipped: four of them are hidden, and MISCCODE is captioned
    // elsewhere.
    for (const auto& [field, heading] : kColumns)
      if (heading != 0) grid->Column(field).caption = Text(heading);
  }
  // Both captions are kept because the Save button changes between them and SaveShowsAdd reads its
  // state from the caption. Without this library both stay empty.
  if (const auto t = template_resources(); t != nullptr) {
    save_caption_ = t->GetResString(1028);
    add_caption_ = t->GetResString(1045);
    control().Item(kDeleteButton).Set(ui::props::kCaption, t->GetResString(1027));
    control().Item(kSaveButton).Set(ui::props::kCaption, save_caption_);
  }
}

// ---- Small helpers

// Refused: `message` (24402 or 24405) with the template code and the
// view's errors (`why` when the view told none); the record stays on the
// screen. Answers false.
bool RulesScreen::Refused(std::int32_t message, const std::string& why) {
  // Gathers the view's errors into one line, with a space between them: "A" and "B" become "A B".
  std::string text;
  if (UISession() != nullptr) {
    for (const auto& m : UISession()->session().errors().messages())
      text += (text.empty() ? "" : " ") + m.text;
  }
  if (text.empty()) text = why;
  // Cleared only after the texts were copied, so the same errors are not shown a second time
  // beside the message.
  messages().ClearErrors();
  messages().ShowErrorMsg("", message, template_code_, text);
  // The fixed answer lets a caller report and fail in one statement.
  return false;
}

void RulesScreen::Guarded(const std::function<void()>& step) {
  // The earlier value is restored, not false, so a Guarded call within another leaves the outer
  // guard set. The exception path restores it too; otherwise one failed step would leave the
  // handlers deaf.
  const bool was = guard_;
  guard_ = true;
  try {
    step();
  } catch (...) {
    guard_ = was;
    throw;
  }
  guard_ = was;
}

void RulesScreen::Enable(const std::string& name, bool enabled) {
  // A control known to the framework is switched through its own flag, and only the others
  // directly on the form. A name found in neither place is ignored.
  if (framework::ACCPACControl* w = UIAppControls().Find(name); w != nullptr) {
    w->SetUIEnabledFlag(enabled);
  } else if (ui::Control* c = control().Find(name); c != nullptr) {
    c->Set(ui::props::kEnabled, enabled);
  }
}

// The one place that joins the wish with viewer_, so a caller that asks for true still gets a
// disabled button for a viewer.
void RulesScreen::SetSaveEnabled(bool enabled) { Enable(kSaveButton, enabled && !viewer_); }

bool RulesScreen::SaveEnabled() const {
  return control().Item(kSaveButton).Get(ui::props::kEnabled).Bool();
}

bool RulesScreen::SaveShowsAdd() const {
  // Without the test for empty, a missing library would make a blank button caption equal to the
  // blank add_caption_ and the answer would be true.
  return !add_caption_.empty() &&
         control().Item(kSaveButton).Get(ui::props::kCaption).Text() == add_caption_;
}

// Reads the formats through a view of its own, so formats_ keeps its position. A view that cannot
// be opened or browsed gives an empty list.
std::vector<ListedFormat> RulesScreen::ListFormats() const {
  std::vector<ListedFormat> formats;
  host::client::Client& client = *header_->client();
  // What the reading posts is not the screen's.
  const std::size_t mark = client.Mark();
  {
    // The view ends with this block, before DropSince, so messages posted on its release are
    // dropped as well.
    host::client::View view;
    if (client.Open(QMZQBK::kRotoId, &view, "finder").ok() &&
        view.Browse(FormatFinderFilter({}, ""), true).ok()) {
      for (;;) {
        const host::client::Outcome fetched = view.Run(QM_OP_FETCH);
        // A failed fetch and the end of the rows both stop the loop; the formats read so far are
        // kept.
        if (!fetched.ok() || fetched.status != 0) break;
        std::string number, name;
        view.Get(QM_FIELD(QMZQBK, BANKNO), &number);
        view.Get(QM_FIELD(QMZQBK, FMTNAME), &name);
        // A format whose number cannot be parsed is left out of the list.
        if (const auto n = ParseFormatNumber(number); n.has_value()) formats.push_back({*n, name});
      }
    }
  }
  client.DropSince(mark);
  return formats;
}

// Answers what the record holds for the box, trimmed, and not the control's text. A box without a
// source, or with a closed one, counts as empty.
std::string RulesScreen::Typed(const char* name) const {
  const auto& fe = static_cast<const ui::FieldEditControl&>(control().Item(name));
  if (fe.data_source() == nullptr || !fe.data_source()->active()) return {};
  return host::core::Trimmed(fe.data_source()->FieldValue(fe.field()).Text());
}

std::string RulesScreen::Text(std::int32_t number) const {
  const auto s = screen_resources();
  return s == nullptr ? std::string() : s->GetResString(number);
}

// Answers 0 while the header is closed. The field is narrowed to 16 bits, the type the format
// filters are given.
std::int16_t RulesScreen::Format() const {
  if (!header_->active()) return 0;
  return static_cast<std::int16_t>(header_->FieldValue(QM_FIELD(QMZQDF, BANKNO)).Int());
}

std::unique_ptr<host::desktop::HostedScreen> MakeRulesScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<RulesScreen>(row, desktop, libraries);
}

}  // namespace screens::matching
