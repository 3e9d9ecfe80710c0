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
#include "field_names.h"
#include "format_reload.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/services/session.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "line_details_form.h"
#include "rules_names.h"
#include "rules_templates.h"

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
constexpr char kCodeDescription[] = "TRCODEDESC";
constexpr char kAccountDescription[] = "ACCTDESC";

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

// Messages of the module library.
enum RulesMessage : std::int32_t {
  kAskAdd = 24400,
  kAskSave = 24401,
  kAddFailed = 24402,
  kAskDeleteTemplate = 24403,
  kAskDeleteCategory = 24404,
  kSaveFailed = 24405,
  kNoFormat = 24407,
};
constexpr char kRulesFirst[] =
    "You must delete all the rules associated with this category before you can delete the "
    "category.";
constexpr char kFillFailed[] = "Error filling default grid. ";
constexpr char kFillListFailed[] = "Error filling grid from. ";
constexpr char kFirstRunText[] =
    "This is the first time you are running Pairline. Please wait while all the bank formats "
    "are loaded.";

// Geometry in twips.
struct RulesLayout {
  double width = 12000, height = 8400, left = 120, row = 360, box_height = 300;
  double label = 1500, code_width = 3300, desc_width = 5400;
  double tab_top = 900, tab_height = 6720, inner_left = 240;
  double grid_top = 2340, grid_height = 5100;
  double button_top = 7800, button_width = 1200, button_height = 360;
};
constexpr RulesLayout kLayout{};

}  // namespace

RulesScreen::RulesScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                         const host::services::LanguageLibraries& libraries)
    : ScreenShell(row, desktop, libraries) {
  Build();
  Initialize();
}

std::vector<std::string> RulesScreen::OwnButtons() const {
  return {kSaveButton, kDeleteButton, kNewButton, kOptionalButton};
}

void RulesScreen::Build() {
  ui::Form& f = control();
  f.Move(0, 0, kLayout.width, kLayout.height);
  const auto source = [&f](const char* name, const char* view) {
    auto& ds = f.Make<ui::DataSource>(name, ui::kNoIndex, nullptr);
    ds.Set(ui::props::kViewID, std::string(view));
    return &ds;
  };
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
  code.On(ui::events::kButtonClick, [this](ui::Event& e) {
    if (e.args.empty()) return;
    if (e.args[0].Int() == ui::kButtonFinder) {
      // One row per template: its own row in OTHER.
      static_cast<ui::FieldEditControl&>(control().Item(kCodeBox)).finder().Filter =
          "DFAULTCODE >= " + FilterQuote("") + " AND CATEGORY = " + FilterQuote(kOther) +
          " AND TRANSCODE = " + FilterQuote(kDefaultCode);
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
    if (e.args.size() < 2 || e.args[0].Int() != ui::kButtonFinder) return;
    e.args[1] = 1;
    ui::Finder finder;
    finder.ViewID = QMZQBK::kRotoId;
    finder.Filter = typed.empty() ? FormatFinderFilter({}, "") : FormatFinderFilter(ListFormats(), typed);
    finder.DisplayFieldIDs = {1, 4};
    finder.ReturnFieldIDs = {1, 4};
    finder.Caption = kFormatCaption;
    if (!finder.Show(desktop(), *header_->client(), QMZQBK::kRotoId) ||
        finder.returned().size() < 2)
      return;
    Guarded([&] {
      header_->Put(QM_FIELD(QMZQDF, BANKNO), Value(finder.returned()[0]), false);
      header_->Put(QM_FIELD(QMZQDF, FORMATDESC), Value(finder.returned()[1]), false);
    });
    header_->Put(QM_FIELD(QMZQDF, DFAULTDESC), header_->FieldValue(QM_FIELD(QMZQDF, DFAULTDESC)),
                 false);
  };
  desc.On(ui::events::kButtonClick, [format_finder](ui::Event& e) { format_finder(e, ""); });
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
  tabs.items().assign(2, std::string());
  tabs.On(ui::events::kClick, [this](ui::Event& e) {
    TabChanged(e.args.empty() ? 0 : e.args[0].Int());
  });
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
      static_cast<ui::FieldEditControl&>(control().Item(kCategoryBox)).finder().Filter =
          TemplateFilter(template_code_) + " AND TRANSCODE = " + FilterQuote(kDefaultCode);
    } else if (e.args[0].Int() == ui::kButtonNew) {
      if (e.args.size() > 1) e.args[1] = 1;
      if (ConfirmPendingChanges() == 2) return;
      ClearCategory();
      SetCategoryControls(false);
      category_.clear();
    }
  });
  box(kCategoryDesc, QM_FIELD(QMZQDF, CATEGDESC), kLayout.inner_left + 3800, top, 4800, 0, &frame);
  box(kAutoNumber, QM_FIELD(QMZQDF, AUTONUMBER), kLayout.inner_left + 120, top + kLayout.row,
      kLayout.label + 600, kLayout.label, &frame);
  box(kPrefix, QM_FIELD(QMZQDF, PREFIX), kLayout.inner_left + 2400, top + kLayout.row, 1000 + 900,
      1000, &frame);
  box(kNextNumber, QM_FIELD(QMZQDF, NEXTNUMBER), kLayout.inner_left + 4500, top + kLayout.row,
      1400 + 1300, 1400, &frame);

  grid_ = &f.Make<ui::ViewGrid>(kGrid, ui::kNoIndex, &frame, ui::ControlKind::kViewList);
  grid_->Move(kLayout.inner_left + 120, kLayout.grid_top, inner_width - 240, kLayout.grid_height);
  BuildGrid(*grid_, *codes_);
  grid_->Set(ui::props::kAllowAdd, true);
  BuildCategoryTab();

  const auto button = [&f](const char* name, double left) -> ui::Control& {
    ui::Control& b = f.Find(name) != nullptr ? f.Item(name)
                                             : f.Add(ui::ControlKind::kCommandButton, name);
    b.Move(left, kLayout.button_top, kLayout.button_width, kLayout.button_height);
    return b;
  };
  button(kSaveButton, kLayout.left);
  button(kDeleteButton, kLayout.left + 1320).On(ui::events::kClick, [this](ui::Event&) {
    if (user_mode() && UIAppIsOpen()) DeleteCurrent();
  });
  button(kNewButton, kLayout.left + 2640).On(ui::events::kClick, [this](ui::Event&) {
    if (user_mode() && UIAppIsOpen()) NewTemplate();
  });
  button(kOptionalButton, kLayout.left + 3960)
      .Move(kLayout.left + 3960, kLayout.button_top, 1680, kLayout.button_height);
  control().Item(kOptionalButton).On(ui::events::kClick, [this](ui::Event&) {
    if (user_mode() && UIAppIsOpen()) ShowOptionalFields();
  });
  f.Item(kCloseButton)
      .Move(kLayout.width - kLayout.left - kLayout.button_width, kLayout.button_top,
            kLayout.button_width, kLayout.button_height);
  for (const char* menu : {"mnuFile", "popmnuFile"}) {
    const std::string name = std::string(menu) == "mnuFile" ? kResetMenu : "popmnuFile_ResetNumbers";
    f.Add(ui::ControlKind::kMenu, name, ui::kNoIndex, &f.Item(menu))
        .On(ui::events::kClick, [this](ui::Event&) {
          if (user_mode() && UIAppIsOpen()) ResetReferenceNumbers();
        });
  }
  WireEvents();
}

void RulesScreen::BuildGrid(ui::ViewGrid& grid, ui::DataSource& ds) {
  std::vector<std::string> fields;
  for (const auto& [field, heading] : kColumns) fields.push_back(field);
  grid.Bind(&ds, fields);
  for (const char* computed : {kCodeDescription, kAccountDescription}) {
    grid.Column(computed).computed = true;
    grid.Column(computed).editable = false;
  }
  for (const char* hidden : {QM_FIELD(QMZQDF, DFAULTCODE), QM_FIELD(QMZQDF, BANKNO),
                             QM_FIELD(QMZQDF, CATEGORY), QM_FIELD(QMZQDF, UNIQUIFIER)})
    grid.Column(hidden).visible = false;
  grid.On(ui::events::kCellText, [this, &ds](ui::Event& e) { GridCellText(e, ds); });
}

void RulesScreen::GridCellText(ui::Event& e, ui::DataSource& ds) {
  if (e.args.size() < 4) return;
  ui::ViewGrid& grid = &ds == codes_ ? *grid_ : &ds == from_ ? *from_list_ : *to_list_;
  const int row = e.args[0].Int();
  const std::string field = e.args[3].Text();
  if (row == grid.blank_row()) return;
  if (field == kCodeDescription) {
    const std::string code =
        Trimmed(grid.FieldText(row, grid.ColumnOf(QM_FIELD(QMZQDF, TRANSCODE))));
    if (code == kDefaultCode) {
      e.args[2] = std::string("All");
      return;
    }
    // The code's description from the format's transaction codes.
    std::string text;
    try {
      if (format_codes_->active() && !code.empty()) {
        format_codes_->Put(QM_FIELD(QMZQTC, BANKNO),
                           Value(grid.FieldText(row, grid.ColumnOf(QM_FIELD(QMZQDF, BANKNO)))),
                           false);
        format_codes_->Put(QM_FIELD(QMZQTC, TRANSCODE), Value(code), false);
        if (format_codes_->Read()) text = format_codes_->FieldValue(QM_FIELD(QMZQTC, DESC)).Text();
      }
    } catch (const ui::UiException&) {
    }
    messages().ClearErrors();
    e.args[2] = text;
  }
}

void RulesScreen::BuildCategoryTab() {
  ui::Form& f = control();
  const double inner_width = kLayout.width - 2 * kLayout.inner_left;
  ui::Control& frame = f.Add(ui::ControlKind::kFrame, kCategoryFrame);
  frame.Move(kLayout.inner_left, kLayout.tab_top + 360, inner_width, kLayout.tab_height - 480);
  const double half = (inner_width - 960) / 2;
  const double top = kLayout.tab_top + 480;
  const auto side = [&](const char* box_name, const char* list_name, ui::DataSource* ds,
                        double left, bool from_side) -> ui::ViewGrid& {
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
    list.Set(ui::props::kReadOnly, true);
    return list;
  };
  from_list_ = &side(kFromBox, kFromList, from_, kLayout.inner_left + 120, true);
  to_list_ = &side(kToBox, kToList, to_, kLayout.inner_left + 120 + half + 720, false);
  for (int i = 0; i < 2; ++i) {
    ui::Control& b = f.Add(ui::ControlKind::kCommandButton, kMoveButtons, i, &frame);
    b.Set(ui::props::kCaption, i == 0 ? std::string(">") : std::string("<"));
    b.Move(kLayout.inner_left + 120 + half + 120, top + 1500 + i * 480, 480, kLayout.box_height);
    b.On(ui::events::kClick, [this, i](ui::Event&) {
      if (user_mode() && UIAppIsOpen()) MoveRule(i == 0);
    });
  }
  frame.Set(ui::props::kVisible, false);
}

void RulesScreen::WireEvents() {
  header_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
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
        if (!SaveShowsAdd() && !viewer_) SetSaveEnabled(true);
        if (field == QM_FIELD(QMZQDF, AUTONUMBER)) {
          const bool on = header_->FieldValue(QM_FIELD(QMZQDF, AUTONUMBER)).Int() != 0;
          Enable(kPrefix, on);
          Enable(kNextNumber, on);
        }
      }
    }
  });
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
    if ((reason == ui::kReasonInit || reason == ui::kReasonInsert || reason == ui::kReasonDelete) &&
        Trimmed(codes_->FieldValue(QM_FIELD(QMZQDF, TRANSCODE)).Text()) == kDefaultCode &&
        codes_->Exists()) {
      e.args[1] = 1;
    }
  });
  codes_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    if (guard_) return;
    const std::int32_t reason = EventReason(e);
    if (reason == ui::kReasonField || reason == ui::kReasonDelete ||
        reason == ui::kReasonFields) {
      if (!viewer_) SetSaveEnabled(true);
    }
    if (reason == ui::kReasonField && e.args.size() > 1) GridEdited(e.args[1].Text());
  });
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
        e.args[0] = 0;
        GridToggle(field);
      }
    }
  });
  grid_->On(ui::events::kBeforeFinder, [this](ui::Event& e) {
    if (e.args.size() < 5) return;
    const std::string field = e.args[4].Text();
    ui::Finder& finder = grid_->Column(field).finder;
    if (field == QM_FIELD(QMZQDF, TRANSCODE)) {
      // A default row names no code.
      if (Trimmed(codes_->FieldValue(QM_FIELD(QMZQDF, TRANSCODE)).Text()) == kDefaultCode) {
        e.args[3] = true;
        return;
      }
      finder.ViewID = QMZQTC::kRotoId;
      finder.DisplayFieldIDs = {2, 3};
      finder.ReturnFieldIDs = {2};
      finder.Filter = FormatFilter(Format());
    } else if (field == QM_FIELD(QMZQDF, MISCCODE)) {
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

// ---- Hooks

void RulesScreen::OpenDataSources() {
  try {
    if (UISession() != nullptr) UISession()->RegisterSessionWindow(control().window(), "QMZQDF");
    ScreenShell::OpenDataSources();
    // Only the options' record is read; the format sources serve the
    // first-run check and the codes' descriptions.
    options_->GoTop();
    messages().ClearErrors();
  } catch (...) {
    ResetScreenState();
    CloseDataSources();
    throw;
  }
}

bool RulesScreen::CheckUISecurity() {
  if (!ScreenShell::CheckUISecurity()) return false;
  const bool admin = HasSecurity("**ADMIN**");
  import_right_ = admin || HasSecurity("QMIMPORT");
  export_right_ = admin || HasSecurity("QMEXPORT");
  return true;
}

void RulesScreen::InitControlStates() {
  ScreenShell::InitControlStates();
  SetShown(kFormatNumber, false);
  SetShown(kClassType, false);
  for (const char* item : {"mnuFile_Print", "popmnuFile_Print"}) Enable(item, false);
}

void RulesScreen::ClearScreenCaptions() {
  for (const char* item : {"mnuFile_Print", "popmnuFile_Print", "mnuFile_Import", "mnuFile_Export",
                           "popmnuFile_Import", "popmnuFile_Export", kDeleteButton,
                           kOptionalButton, kSaveButton}) {
    control().Item(item).Set(ui::props::kCaption, "");
  }
}

void RulesScreen::LocalizeUIControls() {
  LocalizeFileMenuItems();
  for (const auto& [name, number] : std::initializer_list<std::pair<const char*, std::int32_t>>{
           {kCodeBox, 1201}, {kCategoryBox, 1202}, {kAutoNumber, 1204}, {kPrefix, 1205},
           {kNextNumber, 1206}, {kNewButton, 1060}, {kOptionalButton, 1304},
           {"mnuFile_Print", 1029}, {"popmnuFile_Print", 1029}}) {
    control().Item(name).Set(ui::props::kCaption, Text(number));
  }
  for (const char* item : {kResetMenu, "popmnuFile_ResetNumbers"})
    control().Item(item).Set(ui::props::kCaption, std::string("Reset Reference Numbers"));
  control().Item(kFormatDescBox).Set(ui::props::kCaption, std::string(kFormatCaption));
  control().Item(kFromBox).Set(ui::props::kCaption, std::string("From"));
  control().Item(kToBox).Set(ui::props::kCaption, std::string("To"));
  control().Item(kTabs).items() = {Text(1207), Text(1208)};
  for (ui::ViewGrid* grid : {grid_, from_list_, to_list_}) {
    for (const auto& [field, heading] : kColumns)
      if (heading != 0) grid->Column(field).caption = Text(heading);
  }
  if (const auto t = template_resources(); t != nullptr) {
    save_caption_ = t->GetResString(1028);
    add_caption_ = t->GetResString(1045);
    control().Item(kDeleteButton).Set(ui::props::kCaption, t->GetResString(1027));
    control().Item(kSaveButton).Set(ui::props::kCaption, save_caption_);
  }
}

void RulesScreen::InitLayoutTable() {
  AnchorControl(control().Item(kCloseButton), 15);
  for (const char* b : {kSaveButton, kDeleteButton, kNewButton, kOptionalButton})
    AnchorControl(control().Item(b), 12);
  for (const char* c : {kTabs, kGrid, kRulesFrame, kCategoryFrame, kFromList})
    AnchorControl(control().Item(c), 10);
  AnchorControl(control().Item(kToList), 11);
  AnchorControl(control().Item(kMoveButtons, 0), 3);
  AnchorControl(control().Item(kMoveButtons, 1), 3);
  AnchorControl(control().Item(kToBox), 3);
  set_layout_ready(true);
}

void RulesScreen::CloseDataSources() {
  for (ui::DataSource* ds : {header_values_, detail_values_, header_, codes_, from_, to_,
                             transactions_, options_, formats_, format_details_, format_codes_, numbers_}) {
    try {
      if (ds != nullptr && ds->active()) ds->Set(ui::props::kActive, false);
    } catch (const ui::UiException&) {
    }
  }
}

void RulesScreen::ReleaseUIGlobals() {
  try {
    main().MainUnload();
  } catch (...) {
  }
}

// SavePending: what the active control holds is already in its field (the
// model's controls put typing at once); pending work is the Save button.
bool RulesScreen::SavePending() {
  if (!user_mode() || !UIAppIsOpen()) return false;
  const ui::Control& save = control().Item(kSaveButton);
  return save.EffectiveEnabled() && save.EffectiveVisible();
}

bool RulesScreen::SaveChangesPrompt() { return ConfirmPendingChanges() == 2; }

void RulesScreen::qmDoSave() {
  if (viewer_) return;
  if (SaveShowsAdd())
    AddTemplate();
  else
    SaveTemplate();
}

void RulesScreen::DoPrint() {
  // The report screen reads the template after the comma.
  SetObjectKey(Typed(kCodeBox) + "," + template_code_);
  HostLaunch("QM6410");
}

void RulesScreen::mnuFile_Import() {
  if (!import_right_) return;
  TransferRecords(*this, true, {{rule::kRotoId, "", 5}});
  if (!template_code_.empty()) FillRulesGrid();
}

void RulesScreen::mnuFile_Export() {
  if (!export_right_) return;
  TransferRecords(*this, false, {{rule::kRotoId, "", 5}});
}

void RulesScreen::StartUIApp() {
  if (!SharedStart()) return;
  const framework::ActiveApplications& apps = main().applications();
  header_->Compose({detail_values_, header_values_});
  detail_values_->Compose({header_});
  header_values_->Compose({header_});
  try {
    detail_values_->Init();
    header_values_->Init();
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
  // The miscellaneous code's heading by the active ledgers; without either
  // ledger neither the entry type nor the allocation shows.
  const std::int32_t misc = apps.ar && apps.ap ? 1292 : apps.ap ? 1301 : apps.ar ? 1302 : 1303;
  for (ui::ViewGrid* grid : {grid_, from_list_, to_list_}) {
    grid->Column(QM_FIELD(QMZQDF, MISCCODE)).caption = Text(misc);
    if (!apps.ar && !apps.ap) {
      grid->Column(QM_FIELD(QMZQDF, ENTRYTYPE)).visible = false;
      grid->Column(QM_FIELD(QMZQDF, AUTOALLOC)).visible = false;
    }
    grid->SetCellButton(grid->ColumnOf(QM_FIELD(QMZQDF, TAXGROUP)), "", 0);
  }
  DisableTemplateControls();
  FirstRunCheck();
  TabChanged(1);
  for (const char* item : {"mnuFile_Export", "popmnuFile_Export"}) Enable(item, export_right_);
  for (const char* item : {"mnuFile_Import", "popmnuFile_Import"}) Enable(item, import_right_);
  std::string key = UISession() != nullptr ? UISession()->ObjectKey() : std::string();
  if (key.empty()) key = ObjectKey;
  if (!key.empty()) OpenFromKey(key);
}

void RulesScreen::FirstRunCheck() {
  bool found = false;
  try {
    formats_->Put(QM_FIELD(QMZQBK, BANKNO), Value(1), false);
    found = formats_->Read();
  } catch (const ui::UiException&) {
  }
  messages().ClearErrors();
  if (found) return;
  messages().ShowInfoMsg(kFirstRunText);
  framework::LoadBankFormats(services(), *formats_, *format_details_, *format_codes_, true);
}

void RulesScreen::OpenFromKey(const std::string& key) {
  const RulesKey k = ParseRulesKey(key);
  try {
    grid_->Set(ui::props::kRedraw, false);
    if (!k.template_code.empty()) {
      header_->Put(QM_FIELD(QMZQDF, DFAULTCODE), Value(k.template_code), true);
      if (!k.category.empty() && !SaveShowsAdd()) {
        header_->Put(QM_FIELD(QMZQDF, CATEGORY), Value(k.category), true);
        FillRulesGrid();
      }
    }
    grid_->Set(ui::props::kRedraw, true);
    // The rule the key names becomes the grid's current row.
    if (!k.code.empty() && k.uniquifier.has_value() && !category_.empty()) {
      bool found = false;
      Guarded([&] {
        codes_->Put(QM_FIELD(QMZQDF, DFAULTCODE), Value(template_code_), false);
        codes_->Put(QM_FIELD(QMZQDF, BANKNO), Value(Format()), false);
        codes_->Put(QM_FIELD(QMZQDF, CATEGORY), Value(category_), false);
        codes_->Put(QM_FIELD(QMZQDF, TRANSCODE), Value(k.code), false);
        codes_->Put(QM_FIELD(QMZQDF, UNIQUIFIER), Value(*k.uniquifier), false);
        found = codes_->Read();
      });
      if (found) grid_->GoToBookMark(codes_->RecordBookMark());
    }
  } catch (const ui::UiException& e) {
    grid_->Set(ui::props::kRedraw, true);
    desktop().MsgBox(e.what(), ui::kBoxOk, UIName());
  }
  messages().ClearErrors();
  if (k.history) {
    grid_->Set(ui::props::kReadOnly, true);
    grid_->Set(ui::props::kAllowAdd, false);
    Enable(kCodeBox, false);
    Enable(kDescBox, false);
    for (const char* b : {kNewButton, kSaveButton, kDeleteButton}) Enable(b, false);
    viewer_ = true;
  }
}

// ---- Templates

void RulesScreen::LoadTemplate() {
  const std::string typed = Typed(kCodeBox);
  if (typed.empty() && template_code_.empty()) return;
  if (typed == template_code_) return;
  if (!typed.empty() && ConfirmPendingChanges() == 2) {
    Guarded([&] { header_->Put(QM_FIELD(QMZQDF, DFAULTCODE), Value(template_code_), false); });
    return;
  }
  template_code_ = typed;
  if (typed.empty()) {
    SetSaveEnabled(false);
    for (const char* item : {"mnuFile_Print", "popmnuFile_Print"}) Enable(item, false);
    NewTemplate();
    return;
  }
  bool found = false;
  Guarded([&] {
    header_->Init();
    header_->Browse(TemplateFilter(typed) + " AND CATEGORY = " + FilterQuote(kOther) +
                        " AND TRANSCODE = " + FilterQuote(kDefaultCode),
                    true);
    found = header_->Fetch();
    if (!found) {
      header_->Init();
      header_->Put(QM_FIELD(QMZQDF, DFAULTCODE), Value(typed), false);
      for (const char* f :
           {QM_FIELD(QMZQDF, CATEGORY), QM_FIELD(QMZQDF, TRANSCODE), QM_FIELD(QMZQDF, FORMATDESC),
            QM_FIELD(QMZQDF, DFAULTDESC), QM_FIELD(QMZQDF, CATEGDESC)})
        header_->Put(f, Value(std::string()), false);
      header_->Put(QM_FIELD(QMZQDF, BANKNO), Value(0), false);
    }
  });
  messages().ClearErrors();
  if (found) {
    EnableTemplateEditing();
    control().Item(kSaveButton).Set(ui::props::kCaption, save_caption_);
    SetSaveEnabled(false);
    Enable(kDeleteButton, true);
    Enable(kOptionalButton, true);
    Enable(kDescBox, true);
    Enable(kFormatDescBox, false);
    static_cast<ui::FieldEditControl&>(control().Item(kDescBox)).ShowButtons(false, false);
    static_cast<ui::FieldEditControl&>(control().Item(kFormatDescBox)).ShowButtons(false, false);
    category_ = kOther;
    FillRulesGrid();
    SetCategoryControls(true);
  } else {
    category_.clear();
    grid_->ClearRows();
    DisableTemplateControls();
    Enable(kDescBox, true);
    Enable(kFormatDescBox, true);
    control().Item(kSaveButton).Set(ui::props::kCaption, add_caption_);
    SetSaveEnabled(true);
    static_cast<ui::FieldEditControl&>(control().Item(kDescBox)).ShowButtons(true, false);
    static_cast<ui::FieldEditControl&>(control().Item(kFormatDescBox)).ShowButtons(true, false);
  }
  for (const char* item : {"mnuFile_Print", "popmnuFile_Print"}) Enable(item, true);
}

bool RulesScreen::AddTemplate() {
  if (Typed(kFormatDescBox).empty() || Format() == 0) {
    messages().ShowErrorMsg("", kNoFormat);
    return false;
  }
  const auto failed = [this](const std::string& why) { return Refused(kAddFailed, why); };
  try {
    bool exists = false;
    Guarded([&] { exists = header_->Exists(); });
    if (!exists) {
      const std::int16_t format = Format();
      const std::string description = header_->FieldValue(QM_FIELD(QMZQDF, DFAULTDESC)).Text();
      const std::string format_name = header_->FieldValue(QM_FIELD(QMZQDF, FORMATDESC)).Text();
      Guarded([&] {
        header_->Put(QM_FIELD(QMZQDF, CATEGORY), Value(std::string(kOther)), false);
        header_->Put(QM_FIELD(QMZQDF, PROCESSCMD), Value(1), false);
        header_->Process();
      });
      if (header_->LastReturnCode() != 0) return failed("");
      // The template's own row keeps what the header showed.
      Guarded([&] {
        header_->Init();
        header_->Put(QM_FIELD(QMZQDF, DFAULTCODE), Value(template_code_), false);
        header_->Put(QM_FIELD(QMZQDF, BANKNO), Value(format), false);
        header_->Put(QM_FIELD(QMZQDF, CATEGORY), Value(std::string(kOther)), false);
        header_->Put(QM_FIELD(QMZQDF, TRANSCODE), Value(std::string(kDefaultCode)), false);
        header_->Put(QM_FIELD(QMZQDF, UNIQUIFIER), Value(kDefaultUniquifier), false);
        if (header_->Read()) {
          header_->Put(QM_FIELD(QMZQDF, DFAULTDESC), Value(description), false);
          header_->Put(QM_FIELD(QMZQDF, FORMATDESC), Value(format_name), false);
          header_->Update();
          if (header_->LastReturnCode() == 0) header_->Post();
        }
      });
      if (header_->LastReturnCode() != 0) return failed("");
    }
  } catch (const ui::UiException& e) {
    return failed(e.what());
  }
  control().Item(kSaveButton).Set(ui::props::kCaption, save_caption_);
  SetSaveEnabled(false);
  Enable(kFormatDescBox, false);
  Enable(kDeleteButton, true);
  Enable(kOptionalButton, true);
  static_cast<ui::FieldEditControl&>(control().Item(kDescBox)).ShowButtons(false, false);
  static_cast<ui::FieldEditControl&>(control().Item(kFormatDescBox)).ShowButtons(false, false);
  EnableTemplateEditing();
  category_.clear();
  header_->Put(QM_FIELD(QMZQDF, CATEGORY), Value(std::string(kOther)), true);
  return true;
}

bool RulesScreen::SaveTemplate() {
  const auto failed = [this](const std::string& why) { return Refused(kSaveFailed, why); };
  try {
    bool dirty = false;
    Guarded([&] { dirty = header_->Dirty() || header_values_->Dirty() || detail_values_->Dirty(); });
    if (dirty) {
      Guarded([&] {
        header_->Update();
        if (header_->LastReturnCode() == 0) header_->Post();
      });
      if (header_->LastReturnCode() != 0) return failed("");
      Guarded([&] { header_->Read(); });
    }
    if (!grid_->Empty()) {
      grid_->Set(ui::props::kRedraw, false);
      Guarded([&] {
        if (grid_->new_row() != 0) grid_->SaveNewRow();
        codes_->Post();
      });
      const bool posted = codes_->LastReturnCode() == 0;
      grid_->Set(ui::props::kRedraw, true);
      grid_->Refresh();
      if (!posted) return failed("");
    }
  } catch (const ui::UiException& e) {
    grid_->Set(ui::props::kRedraw, true);
    return failed(e.what());
  }
  Enable(kDeleteButton, true);
  Enable(kOptionalButton, true);
  SetSaveEnabled(false);
  return true;
}

int RulesScreen::ConfirmPendingChanges() {
  if (!SaveEnabled()) return 0;
  const bool add = SaveShowsAdd();
  switch (messages().AskYesNoCancel(messages().GetMsg(add ? kAskAdd : kAskSave, template_code_),
                                    "", ui::kBoxDefaultButton2)) {
    case ui::kAnswerCancel:
      return 2;
    case ui::kAnswerYes:
      return (add ? AddTemplate() : SaveTemplate()) ? 0 : 1;
    default:
      Guarded([&] {
        try {
          if (!grid_->Empty()) codes_->RevisionCancel(0);
          if (header_->Exists()) header_->Cancel();
        } catch (const ui::UiException&) {
        }
      });
      messages().ClearErrors();
      grid_->ClearRows();
      SetSaveEnabled(false);
      return 0;
  }
}

void RulesScreen::NewTemplate() {
  if (ConfirmPendingChanges() == 2) return;
  Guarded([&] {
    try {
      header_->Init();
      for (const char* f : {QM_FIELD(QMZQDF, DFAULTCODE), QM_FIELD(QMZQDF, CATEGORY),
                            QM_FIELD(QMZQDF, TRANSCODE), QM_FIELD(QMZQDF, FORMATDESC),
                            QM_FIELD(QMZQDF, DFAULTDESC), QM_FIELD(QMZQDF, CATEGDESC)})
        header_->Put(f, Value(std::string()), false);
      header_->Put(QM_FIELD(QMZQDF, BANKNO), Value(0), false);
      if (!grid_->Empty()) codes_->RevisionCancel(0);
    } catch (const ui::UiException&) {
    }
  });
  messages().ClearErrors();
  control().Item(kTabs).Set(ui::props::kTab, 0);
  template_code_.clear();
  category_.clear();
  grid_->ClearRows();
  control().Item(kSaveButton).Set(ui::props::kCaption, save_caption_);
  SetSaveEnabled(false);
  DisableTemplateControls();
}

// ---- Categories

void RulesScreen::SelectCategory() {
  std::string typed = Typed(kCategoryBox);
  if (typed.empty()) {
    Guarded([&] { header_->Put(QM_FIELD(QMZQDF, CATEGORY), Value(category_), false); });
    typed = category_;
    if (typed.empty()) return;
  }
  if (typed != category_ && ConfirmPendingChanges() == 2) {
    Guarded([&] { header_->Put(QM_FIELD(QMZQDF, CATEGORY), Value(category_), false); });
    return;
  }
  bool found = false;
  Guarded([&] {
    header_->Put(QM_FIELD(QMZQDF, DFAULTCODE), Value(template_code_), false);
    header_->Put(QM_FIELD(QMZQDF, TRANSCODE), Value(std::string(kDefaultCode)), false);
    header_->Put(QM_FIELD(QMZQDF, UNIQUIFIER), Value(kDefaultUniquifier), false);
    found = header_->Read();
  });
  messages().ClearErrors();
  if (!found) {
    Guarded([&] { header_->Put(QM_FIELD(QMZQDF, CATEGDESC), Value(std::string()), false); });
    if (!AddCategory()) {
      Guarded([&] { header_->Put(QM_FIELD(QMZQDF, CATEGORY), Value(category_), false); });
      return;
    }
  }
  EnableTemplateEditing();
  category_ = typed;
  Enable(kOptionalButton, true);
  FillRulesGrid();
  SetCategoryControls(true);
}

// AddCategory: true when the category exists afterwards (found, or created
// on Yes: a category just created stays selected).
bool RulesScreen::AddCategory() {
  const std::string category = Typed(kCategoryBox);
  const std::int32_t count =
      codes_->FilterCount(CategoryFilter(template_code_, Format(), category) +
                              " AND TRANSCODE = " + FilterQuote(kDefaultCode),
                          0);
  if (count > 0) return true;
  if (messages().AskYesNo("Do you want to create a new Category [" + category + "]?", "",
                          0) != ui::kAnswerYes) {
    SetSaveEnabled(false);
    return false;
  }
  bool created = false;
  try {
    Guarded([&] {
      header_->Put(QM_FIELD(QMZQDF, PROCESSCMD), Value(2), false);
      header_->Process();
      created = header_->LastReturnCode() == 0 && header_->Read();
    });
  } catch (const ui::UiException&) {
    // The view's messages say why.
  }
  if (!created) {
    messages().ShowErrors();
    return false;
  }
  SetSaveEnabled(false);
  return true;
}

void RulesScreen::FillRulesGrid() {
  const bool other = category_ == kOther;
  grid_->Column(QM_FIELD(QMZQDF, COMPARDESC)).visible = !other;
  grid_->Column(QM_FIELD(QMZQDF, COMPARMETH)).visible = !other;
  grid_->Column(QM_FIELD(QMZQDF, TRANSCODE)).visible = !other;
  std::string filter = CategoryFilter(template_code_, Format(), category_);
  if (!other) filter += " AND TRANSCODE != " + FilterQuote(kDefaultCode);
  try {
    Guarded([&] {
      codes_->Browse(filter, true);
      grid_->Refresh();
      if (grid_->Empty()) {
        codes_->Init();
        codes_->Put(QM_FIELD(QMZQDF, DFAULTCODE), Value(template_code_), false);
        codes_->Put(QM_FIELD(QMZQDF, BANKNO), Value(Format()), false);
        codes_->Put(QM_FIELD(QMZQDF, CATEGORY), Value(category_), false);
      }
    });
  } catch (const ui::UiException& e) {
    messages().ShowErrorMsg(std::string(kFillFailed) + e.what());
  }
}

void RulesScreen::ClearCategory() {
  const std::string code = template_code_;
  const std::string format_name = header_->FieldValue(QM_FIELD(QMZQDF, FORMATDESC)).Text();
  const std::int16_t format = Format();
  Guarded([&] {
    header_->Init();
    header_->Put(QM_FIELD(QMZQDF, DFAULTCODE), Value(code), false);
    header_->Put(QM_FIELD(QMZQDF, FORMATDESC), Value(format_name), false);
    header_->Put(QM_FIELD(QMZQDF, BANKNO), Value(format), false);
    header_->Put(QM_FIELD(QMZQDF, CATEGORY), Value(std::string()), false);
  });
  messages().ClearErrors();
  grid_->ClearRows();
}

void RulesScreen::SetCategoryControls(bool on) {
  if (viewer_ && on) {
    Enable(kCategoryDesc, false);
    return;
  }
  Enable(kCategoryDesc, on);
  Enable(kAutoNumber, on);
  if (!on) {
    Enable(kPrefix, false);
    Enable(kNextNumber, false);
    SetSaveEnabled(false);
  }
  Enable(kDeleteButton, on);
  Enable(kGrid, on);
  Enable(kOptionalButton, on);
}

void RulesScreen::DisableTemplateControls() {
  for (const char* c : {kTabs, kDescBox, kFormatDescBox, kCategoryBox, "mnuFile_Print",
                        "popmnuFile_Print", kRulesFrame})
    Enable(c, false);
  SetCategoryControls(false);
}

void RulesScreen::EnableTemplateEditing() {
  if (viewer_) return;
  for (const char* c : {kRulesFrame, kTabs, kCategoryBox, kCategoryDesc, kAutoNumber, kGrid})
    Enable(c, true);
  const bool numbered = header_->FieldValue(QM_FIELD(QMZQDF, AUTONUMBER)).Int() != 0;
  Enable(kPrefix, numbered);
  Enable(kNextNumber, numbered);
}

void RulesScreen::TabChanged(int previous) {
  if (ignore_tab_) {
    ignore_tab_ = false;
    return;
  }
  const int tab = control().Item(kTabs).Get(ui::props::kTab).Int();
  control().Item(kRulesFrame).Set(ui::props::kVisible, tab == 0);
  control().Item(kCategoryFrame).Set(ui::props::kVisible, tab == 1);
  Enable(kRulesFrame, tab == 0);
  Enable(kCategoryFrame, tab == 1);
  if (previous == tab) return;
  if (previous == 0 && tab == 1) {
    // Cancel keeps the template, category and grid as they were.
    if (ConfirmPendingChanges() == 2) {
      ignore_tab_ = true;
      control().Item(kTabs).Set(ui::props::kTab, 0);
      ignore_tab_ = false;
      control().Item(kRulesFrame).Set(ui::props::kVisible, true);
      control().Item(kCategoryFrame).Set(ui::props::kVisible, false);
      Enable(kRulesFrame, true);
      Enable(kCategoryFrame, false);
      return;
    }
    for (const char* b : {kDeleteButton, kSaveButton, kOptionalButton}) Enable(b, false);
    for (const char* c : {kFromBox, kToBox, kFromList, kToList}) Enable(c, true);
    Enable(kMoveButtons, true);
    control().Item(kMoveButtons, 0).Set(ui::props::kEnabled, true);
    control().Item(kMoveButtons, 1).Set(ui::props::kEnabled, true);
    ClearCategory();
    category_.clear();
  } else {
    from_category_.clear();
    to_category_.clear();
    Guarded([&] {
      for (ui::DataSource* ds : {from_, to_}) {
        try {
          ds->Init();
          ds->Put(QM_FIELD(QMZQDF, CATEGORY), Value(std::string()), false);
        } catch (const ui::UiException&) {
        }
      }
    });
    messages().ClearErrors();
    from_list_->ClearRows();
    to_list_->ClearRows();
    for (const char* c : {kFromBox, kToBox, kFromList, kToList}) Enable(c, false);
    control().Item(kMoveButtons, 0).Set(ui::props::kEnabled, false);
    control().Item(kMoveButtons, 1).Set(ui::props::kEnabled, false);
    if (!template_code_.empty()) Enable(kDeleteButton, true);
  }
}

// ---- Delete

void RulesScreen::DeleteCurrent() {
  if (viewer_) return;
  const std::string category = Typed(kCategoryBox);
  const bool whole = category == kOther;
  std::string prompt;
  if (whole) {
    prompt = messages().GetMsg(kAskDeleteTemplate, template_code_, template_code_);
  } else {
    if (!grid_->Empty()) {
      messages().ShowErrorMsg(kRulesFirst);
      return;
    }
    prompt = messages().GetMsg(kAskDeleteCategory, category_);
  }
  if (messages().AskYesNo(prompt, "", 0) != ui::kAnswerYes) return;
  if (!DeleteRuleRows(whole)) return;
  SetSaveEnabled(false);
  if (whole) {
    NewTemplate();
  } else {
    ClearCategory();
    SetCategoryControls(false);
    category_.clear();
  }
}

bool RulesScreen::DeleteRuleRows(bool whole_template) {
  const int pointer = desktop().mouse_pointer;
  desktop().mouse_pointer = ui::kPointerHourglass;
  std::string filter = TemplateFilter(template_code_);
  if (!whole_template) filter += " AND CATEGORY = " + FilterQuote(Typed(kCategoryBox));
  bool done = false;
  Guarded([&] {
    try {
      codes_->FilterDelete(filter, 0);
      if (codes_->LastReturnCode() != 0) return;
      detail_values_->FilterDelete(filter, 0);
      header_values_->FilterDelete(filter, 0);
      for (ui::DataSource* ds : {codes_, detail_values_, header_values_}) ds->Post();
      done = codes_->LastReturnCode() == 0;
    } catch (const ui::UiException&) {
      done = false;
    }
  });
  desktop().mouse_pointer = pointer;
  if (!done) {
    messages().ShowErrors();
    return false;
  }
  grid_->ClearRows();
  return true;
}

// ---- Small helpers

// Refused: `message` (24402 or 24405) with the template code and the
// view's errors (`why` when the view told none); the record stays on the
// screen. Answers false.
bool RulesScreen::Refused(std::int32_t message, const std::string& why) {
  std::string text;
  if (UISession() != nullptr) {
    for (const auto& m : UISession()->session().errors().messages())
      text += (text.empty() ? "" : " ") + m.text;
  }
  if (text.empty()) text = why;
  messages().ClearErrors();
  messages().ShowErrorMsg("", message, template_code_, text);
  return false;
}

void RulesScreen::Guarded(const std::function<void()>& step) {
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
  if (framework::ACCPACControl* w = UIAppControls().Find(name); w != nullptr) {
    w->SetUIEnabledFlag(enabled);
  } else if (ui::Control* c = control().Find(name); c != nullptr) {
    c->Set(ui::props::kEnabled, enabled);
  }
}

void RulesScreen::SetSaveEnabled(bool enabled) { Enable(kSaveButton, enabled && !viewer_); }

bool RulesScreen::SaveEnabled() const {
  return control().Item(kSaveButton).Get(ui::props::kEnabled).Bool();
}

bool RulesScreen::SaveShowsAdd() const {
  return !add_caption_.empty() &&
         control().Item(kSaveButton).Get(ui::props::kCaption).Text() == add_caption_;
}

std::vector<ListedFormat> RulesScreen::ListFormats() const {
  std::vector<ListedFormat> formats;
  host::client::Client& client = *header_->client();
  // What the reading posts is not the screen's.
  const std::size_t mark = client.Mark();
  {
    host::client::View view;
    if (client.Open(QMZQBK::kRotoId, &view, "finder").ok() &&
        view.Browse(FormatFinderFilter({}, ""), true).ok()) {
      for (;;) {
        const host::client::Outcome fetched = view.Run(QM_OP_FETCH);
        if (!fetched.ok() || fetched.status != 0) break;
        std::string number, name;
        view.Get(QM_FIELD(QMZQBK, BANKNO), &number);
        view.Get(QM_FIELD(QMZQBK, FMTNAME), &name);
        if (const auto n = ParseFormatNumber(number); n.has_value()) formats.push_back({*n, name});
      }
    }
  }
  client.DropSince(mark);
  return formats;
}

std::string RulesScreen::Typed(const char* name) const {
  const auto& fe = static_cast<const ui::FieldEditControl&>(control().Item(name));
  if (fe.data_source() == nullptr || !fe.data_source()->active()) return {};
  return Trimmed(fe.data_source()->FieldValue(fe.field()).Text());
}

std::string RulesScreen::Text(std::int32_t number) const {
  const auto s = screen_resources();
  return s == nullptr ? std::string() : s->GetResString(number);
}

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
