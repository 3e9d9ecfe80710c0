/*
 * Builds the history form in code, connects its events to the screen's commands and supplies the
 * small readers and setters those commands share. The constructor runs Build, which makes the data
 * sources, the controls and the grids and ends with Wire, since the handlers need them all to
 * exist. From then on control comes in through events: a pick in a list, a category or a new row
 * leads to a load of the lines, and the current line in turn decides the transactions shown. Two
 * flags keep this chain from feeding itself: loading_ while lines are loaded or a list is set by
 * code, setting_up_ while groups or the category are prepared. Handlers that could start a second
 * load test one or both before they act.
 */
#include "history_screen.h"

#include <algorithm>
#include <cstdlib>

#include "QMACCT/layout.h"
#include "QMBANK/layout.h"
#include "QMHSHD/layout.h"
#include "QMRIMPHD/layout.h"
#include "QMRIMPHH/layout.h"
#include "QMRIMPHM/layout.h"
#include "QMTRHD/layout.h"
#include "QMZQBK/layout.h"
#include "QMZQDF/layout.h"
#include "QMZQTC/layout.h"
#include "editor_filters.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "hand_matching.h"
#include "history_parts.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/impexp/impexp.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "matching_rules.h"
#include "rules_templates.h"
#include "modules/gl_layout.h"

namespace screens::matching {

namespace GL0001 = host::modules::GL0001;
namespace QMACCT = qm::setup::QMACCT;
namespace QMBANK = qm::setup::QMBANK;
namespace QMHSHD = qm::transactions::QMHSHD;
namespace QMRIMPHD = qm::matching::QMRIMPHD;
namespace QMRIMPHH = qm::matching::QMRIMPHH;
namespace QMRIMPHM = qm::matching::QMRIMPHM;
namespace QMTRHD = qm::transactions::QMTRHD;
namespace QMZQBK = qm::matching::QMZQBK;
namespace QMZQDF = qm::matching::QMZQDF;
namespace QMZQTC = qm::matching::QMZQTC;

namespace ui = host::ui;
using host::db::FilterQuote;
using ui::Value;

using namespace history_parts;

namespace {

constexpr std::int32_t kKeyF9 = 120;

// The sequence's navigation buttons beside it: first, previous, next, last.
constexpr std::pair<const char*, const char*> kSteps[] = {{"cmdFirstSequence", "|<"},
                                                          {"cmdPreviousSequence", "<"},
                                                          {"cmdNextSequence", ">"},
                                                          {"cmdLastSequence", ">|"}};

}  // namespace

// Reading stops at the first character that can't belong to a whole number, so " 42 " gives 42,
// "12.50" gives 12 and an empty text gives 0.
std::int32_t history_parts::IntOf(const std::string& text) {
  return std::atoi(TrimBlanks(text).c_str());
}

HistoryScreen::HistoryScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                             const host::services::LanguageLibraries& libraries)
    : ScreenShell(row, desktop, libraries) {
  // The source and grid pointers are null until Build has run, so it comes before Initialize. Both
  // are called from this class's own constructor body, where virtual calls already reach its
  // overrides.
  Build();
  Initialize();
}

HistoryScreen::~HistoryScreen() = default;

// The fallback is used in three cases: the screen has no resources, the number is 0, or the
// resource text is empty. Callers therefore get an empty text only if their fallback is empty.
std::string HistoryScreen::ScreenText(std::int32_t number, const char* fallback) const {
  const auto s = screen_resources();
  const std::string text = s != nullptr && number != 0 ? s->GetResString(number) : std::string();
  return text.empty() ? std::string(fallback) : text;
}

std::string HistoryScreen::Msg(std::int32_t number) const {
  // The cast lets const methods fetch a message text through messages(), which is called here on a
  // non-const screen.
  return const_cast<HistoryScreen*>(this)->messages().GetMsg(number);
}

// ---- Controls

void HistoryScreen::Build() {
  // Later steps depend on earlier ones: fields bind to sources made above them, the import frame
  // comes before its children, and Wire looks controls up by name at the end.
  ui::Form& f = control();
  f.Move(0, 0, kDesignWidth, kDesignHeight);
  set_design_size(static_cast<float>(kDesignWidth), static_cast<float>(kDesignHeight));
  // Makes a data source on the form and sets its view; the members keep plain pointers to what the
  // form made.
  auto source = [&](const char* name, const char* view) {
    auto& ds = f.Make<ui::DataSource>(name, ui::kNoIndex, nullptr);
    ds.Set(ui::props::kViewID, std::string(view));
    return &ds;
  };
  // In the order they are activated.
  bank_ = source("dsQMBANK", QMBANK::kRotoId);
  header_ = source("dsQMRIMPHH", QMRIMPHH::kRotoId);
  lines_source_ = source("dsQMRIMPHD", QMRIMPHD::kRotoId);
  zqdf_ = source("dsQMZQDF", QMZQDF::kRotoId);
  trhd_ = source("dsQMTRHD", QMTRHD::kRotoId);
  // A second source on the same view as the lines grid. The search finder can change its record
  // without moving the grid's current line; the handler in Wire then carries the choice over to
  // the grid.
  search_ = source("dsQMRIMPHD_SEARCH", QMRIMPHD::kRotoId);
  hshd_ = source("dsQMHSHD", QMHSHD::kRotoId);
  zqbk_ = source("dsQMZQBK", QMZQBK::kRotoId);
  groups_source_ = source("dsQMRIMPHM", QMRIMPHM::kRotoId);
  // The lines grid's descriptions: transaction codes and accounts (the
  // account view is chosen at open, by whether General Ledger is active).
  codes_ = source("dsQMZQTC_DESC", QMZQTC::kRotoId);
  accounts_ = source("dsACCOUNT_DESC", GL0001::kRotoId);

  // Makes a bound field with both of its buttons hidden; the caller turns on the finder button
  // where one is wanted. An error on the field shows the pending messages.
  auto field = [&](const char* name, ui::DataSource* ds, const char* bound, double left, double top,
                   double width, double label, ui::Control* frame = nullptr) {
    auto& fe = f.Make<ui::FieldEditControl>(name, ui::kNoIndex, frame);
    fe.Bind(ds, bound);
    fe.Move(left, top, width, 300);
    fe.set_label_width(label);
    fe.ShowButtons(false, false);
    fe.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
    return &fe;
  };
  field("fecQMRIMPHH_BANK", header_, QM_FIELD(QMRIMPHH, BANKCODE), 120, 120, 3000, 1100)
      ->ShowButtons(true, false);
  field("fecQMBANK_BANKNAME", bank_, QM_FIELD(QMBANK, BANKNAME), 3240, 120, 4500, 0)
      ->Set(ui::props::kEnabled, false);
  // The caption is a control of its own: it ends at 120 + 1100 = 1220, just where the sequence
  // field starts with a label width of 0.
  f.Add(ui::ControlKind::kLabel, "lblSequence").Move(120, 510, 1100, 285);
  f.Item("lblSequence").Set(ui::props::kCaption, std::string("Sequence"));
  field("fecQMRIMPHH_SEQUENCE", header_, QM_FIELD(QMRIMPHH, SEQUENCENO), 1220, 480, 1900, 0)
      ->ShowButtons(true, false);
  // The buttons stand at 3240, 3810, 4380 and 4950, and the last ends at 5490, short of the date
  // field at 5640. The index handed to StepSequence is the position in kSteps, so the table's
  // order must stay first, previous, next, last.
  for (int i = 0; i < 4; ++i) {
    ui::Control& b = f.Add(ui::ControlKind::kCommandButton, kSteps[i].first);
    b.Move(3240 + i * 570, 480, 540, 300);
    b.Set(ui::props::kCaption, std::string(kSteps[i].second));
    b.On(ui::events::kClick, [this, i](ui::Event&) { StepSequence(i); });
  }
  f.Item("fecQMRIMPHH_BANK").Set(ui::props::kCaption, std::string("Bank"));
  field("fecQMRIMPHH_DATETO", header_, QM_FIELD(QMRIMPHH, PLINDATETO), 5640, 480, 2400, 1000)
      ->Set(ui::props::kEnabled, false);
  f.Item("fecQMRIMPHH_DATETO").Set(ui::props::kCaption, std::string("Date To"));

  // The import frame: lists, category, search, Show Quillmark, balances.
  ui::Control& import = f.Add(ui::ControlKind::kFrame, "frameImport");
  import.Move(kGap, kImportTop, kDesignWidth - 2 * kGap, kBarTop - 100 - kImportTop);
  auto list = [&](const char* name, double left, double top, double width) {
    f.Add(ui::ControlKind::kComboBox, name, ui::kNoIndex, &import).Move(left, top, width, 315);
  };
  // The rows come to 1200, 1620 and 1980. The check box in the third ends at 2265, which leaves 85
  // twips before the grids at kGridTop, 2350.
  const double row1 = kImportTop + 300, row2 = kImportTop + 720, row3 = kImportTop + 1080;
  list("lOptions", 225, row1, 2700);
  f.Add(ui::ControlKind::kLabel, "lblBy", ui::kNoIndex, &import).Move(3000, row1 + 30, 700, 285);
  list("lSort", 3700, row1, 1700);
  list("lOrder_QMRIMP", 5450, row1, 1500);
  // LoadHistoryLines tests the position and not the text, so Ascending has to stay first.
  f.Item("lOrder_QMRIMP").items() = {"Ascending", "Descending"};
  auto& category = f.Make<ui::FieldEditControl>("fecQMZQDF_CATEGORY", ui::kNoIndex, &import);
  category.Bind(zqdf_, QM_FIELD(QMZQDF, CATEGORY));
  category.set_label_width(900);
  category.ShowButtons(true, false);
  category.Move(225, row2, 3000, 300);
  ui::Control& go = f.Add(ui::ControlKind::kCommandButton, "cmdGo", ui::kNoIndex, &import);
  go.Move(3300, row2 - 15, 600, 330);
  go.Set(ui::props::kCaption, std::string("Go"));
  auto& search = f.Make<ui::FieldEditControl>("fecQMRIMP_SEARCH", ui::kNoIndex, &import);
  search.Bind(search_, QM_FIELD(QMRIMPHD, REFERENCE));
  search.set_label_width(0);
  search.ShowButtons(true, false);
  search.Move(4000, row2, 2000, 300);
  f.Add(ui::ControlKind::kCheckBox, "chkFillQM", ui::kNoIndex, &import).Move(225, row3, 2500, 285);
  ui::Control& panel = f.Add(ui::ControlKind::kPictureBox, "pnlBalances", ui::kNoIndex, &import);
  // Measured from the right: 13890 - 180 - 120 - 3400 = 10190, so the panel ends at 13590, inside
  // the frame's right edge at 13800.
  const double left = kDesignWidth - 2 * kGap - 120 - 3400;
  panel.Move(left, row1 - 60, 3400, 700);
  // Each index names one row of the panel, a label and its amount: 1 is the upper row and 3 the
  // one 300 twips below it.
  for (int i : {1, 3}) {
    const double top = row1 + (i == 1 ? 0 : 300);
    f.Add(ui::ControlKind::kLabel, "lblBalances", i, &panel).Move(left + 100, top, 1300, 240);
    f.Add(ui::ControlKind::kLabel, "Amt", i, &panel).Move(left + 1450, top, 1850, 240);
  }
  // Has to run before Wire, which attaches handlers through the three grid pointers and looks up
  // the splitter bar.
  BuildGrids();
  f.Add(ui::ControlKind::kCommandButton, kPrintButton).Move(kGap, kButtonTop, kButtonW, kButtonH);
  // The close button is only moved here; it is not among the controls this method makes.
  f.Item(framework::kCloseButton)
      .Move(kDesignWidth - kGap - kButtonW, kButtonTop, kButtonW, kButtonH);
  splitter_ = std::make_unique<ui::Splitter>(desktop().pixels());
  Wire();
}

void HistoryScreen::Wire() {
  // Handlers capture this and run for as long as the form raises events. Many test the argument
  // count first, because the arguments they read are only a convention of the event.
  ui::Form& f = control();
  f.Item(kPrintButton).On(ui::events::kClick, [this](ui::Event&) { PrintCommand(); });
  // Shows the three numbering columns again for whatever option is picked, then leaves the columns
  // that depend on the option, and the loading, to ApplyLinesOption.
  const auto option_picked = [this] {
    if (loading_) return;
    transactions_->ClearRows();
    for (const char* field : {QM_FIELD(QMRIMPHD, AUTONUMBER), QM_FIELD(QMRIMPHD, PREFIX),
                              QM_FIELD(QMRIMPHD, NEXTNUMBER)})
      ShowColumn(field, true);
    ApplyLinesOption();
  };
  // A new sort changes no columns, so the lines are just loaded again, within the current group
  // when the option is the multiple one.
  const auto sort_picked = [this] {
    if (loading_) return;
    transactions_->ClearRows();
    LoadHistoryLines(std::max(0, ListIndex("lOptions")) == kHistoryMultiple);
  };
  // A list answers a pick (Click) and a text typed or chosen (Change: the
  // entry of that text becomes the list's position).
  for (const auto& [name, picked] : {std::pair<const char*, std::function<void()>>{"lOptions", option_picked},
                                     {"lSort", sort_picked},
                                     {"lOrder_QMRIMP", std::function<void()>{}}}) {
    ui::Control& list = f.Item(name);
    // The direction list has no action of its own: a pick there takes effect the next time the
    // lines are loaded, when LoadHistoryLines reads its position.
    if (picked) list.On(ui::events::kClick, [picked](ui::Event&) { picked(); });
    // The name and the action are copied into the handler because the loop's list is gone by the
    // time an event arrives. The control is held by reference, as the form keeps it.
    list.On(ui::events::kChange, [this, &list, name = std::string(name), picked](ui::Event&) {
      if (loading_) return;
      const auto& items = list.items();
      const auto at = std::find(items.begin(), items.end(), list.Get(ui::props::kText).Text());
      // A text that is no entry of the list, such as one half typed, changes nothing.
      if (at == items.end()) return;
      // SetListIndex holds loading_ while it writes the text back, so this handler returns at once
      // if that write raises another change.
      SetListIndex(name.c_str(), static_cast<int>(at - items.begin()));
      if (picked) picked();
    });
  }
  f.Item("cmdGo").On(ui::events::kClick, [this](ui::Event&) { ApplyCategoryFilter(false); });
  f.Item("chkFillQM").On(ui::events::kClick, [this](ui::Event&) { ShowQuillmarkClicked(); });
  ui::Control& bar = f.Item("pnlSplitter");
  bar.On(ui::events::kMouseDown, [this](ui::Event&) { SplitterDown(); });
  bar.On(ui::events::kMouseMove, [this](ui::Event&) { splitter_->DragMove(); });
  bar.On(ui::events::kMouseUp, [this](ui::Event&) { SplitterUp(); });

  header_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) { HeaderChanged(e); });
  f.Item("fecQMRIMPHH_SEQUENCE").On(ui::events::kButtonClick, [this](ui::Event& e) {
    if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder) return;
    auto& c = static_cast<ui::FieldEditControl&>(control().Item("fecQMRIMPHH_SEQUENCE"));
    c.finder().ViewID = QMRIMPHH::kRotoId;
    // Limits the finder to the shown bank's imports; the initial key is the import now on the
    // screen.
    c.finder().Filter = framework::TextCondition(QM_FIELD(QMRIMPHH, BANKCODE), "=", bank_code_);
    c.finder().InitKeyType = 3;
    c.finder().InitKeyValue = {Value(bank_code_), Value(sequence())};
  });
  f.Item("fecQMRIMPHH_BANK").On(ui::events::kButtonClick, [this](ui::Event& e) {
    if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder) return;
    static_cast<ui::FieldEditControl&>(control().Item("fecQMRIMPHH_BANK")).finder().ViewID =
        QMBANK::kRotoId;
  });
  f.Item("fecQMZQDF_CATEGORY").On(ui::events::kButtonClick, [this](ui::Event& e) {
    if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder) return;
    ui::Finder& finder = static_cast<ui::FieldEditControl&>(control().Item("fecQMZQDF_CATEGORY")).finder();
    finder.ViewID = QMZQDF::kRotoId;
    finder.Filter = CategoryRowsFilter(rules_template_, bank_number_);
  });
  zqdf_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    // The category is applied only when the field itself changed, not when a record was read. The
    // setting_up_ test keeps the field writes in ApplyCategoryFilter from starting it again.
    if (setting_up_ || e.args.empty()) return;
    if (e.args[0].Int() == ui::kReasonField && e.args.size() > 1 &&
        e.args[1].Text() == QM_FIELD(QMRIMPHD, CATEGORY))
      ApplyCategoryFilter(false);
  });
  f.Item("fecQMRIMP_SEARCH").On(ui::events::kButtonClick, [this](ui::Event& e) {
    if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder) return;
    ui::Finder& finder = static_cast<ui::FieldEditControl&>(control().Item("fecQMRIMP_SEARCH")).finder();
    finder.ViewID = QMRIMPHD::kRotoId;
    finder.Order = 0;
    finder.DisplayFieldIDs = {4, 93, 5, 91, 6, 11, 13, 14, 26};
    finder.ReturnFieldIDs = {4};
    // Two blanks before the first operator, as the finder has always had.
    finder.Filter = std::string(QM_FIELD(QMRIMPHD, BANKCODE)) + "  = " + FilterQuote(bank_code_) +
                    " AND " + framework::Condition(QM_FIELD(QMRIMPHD, SEQUENCENO), "=", sequence());
    finder.InitKeyType = 3;
    // The third key part is the current line's counter; LineInt gives 0 when there is no line to
    // read.
    finder.InitKeyValue = {Value(bank_code_), Value(sequence()),
                           Value(LineInt(QM_FIELD(QMRIMPHD, COUNTER)))};
  });
  search_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    // A line picked in the search finder: the grid moves to it.
    if (loading_ || e.args.size() < 2 || e.args[0].Int() != ui::kReasonField ||
        e.args[1].Text() != QM_FIELD(QMRIMPHD, REFERENCE))
      return;
    // Both sides are trimmed, so padding doesn't matter. The first row with the reference wins,
    // and a line that the option or category has filtered out of the grid leaves the current row
    // alone.
    const std::string wanted =
        TrimBlanks(search_->FieldValue(QM_FIELD(QMRIMPHD, REFERENCE)).Text());
    const int col = lines_->ColumnOf(QM_FIELD(QMRIMPHD, REFERENCE));
    for (int row = 1; row <= lines_->RowCount(); ++row) {
      if (TrimBlanks(lines_->FieldText(row, col)) == wanted) {
        lines_->SelectRow(row);
        break;
      }
    }
  });

  lines_->On(ui::events::kCellText, [this](ui::Event& e) { LineText(e); });
  lines_->On(ui::events::kCellFormat, [this](ui::Event& e) { LineFormat(e); });
  // Answers moves made by the user or the search; during a load it stays quiet, because
  // LoadHistoryLines shows the transactions itself at the end.
  lines_->On(ui::events::kRowChanged, [this](ui::Event&) {
    if (loading_) return;
    transactions_->ClearRows();
    ShowTransactionsForLine(true);
  });
  lines_->On(ui::events::kKeyPress, [this](ui::Event& e) {
    if (e.args.empty() || e.args[0].Int() != kKeyF9) return;
    // The key is zeroed before the details open, so that nothing that looks at the event
    // afterwards takes it for F9 again.
    e.args[0] = 0;
    ShowLineDetails();
  });
  // The third argument names the field of the cell, which decides what opens. A group number of 0
  // means the line belongs to no group, and nothing opens.
  auto line_drill = [this](ui::Event& e) {
    if (e.args.size() < 3 || lines_->Empty()) return;
    const std::string field = e.args[2].Text();
    if (field == QM_FIELD(QMRIMPHD, CATEGORY))
      OpenRulesForLine();
    else if (field == "fldBatchidEntryno") GotoQMEntry();
    else if (field == QM_FIELD(QMRIMPHD, MTMUNIQ) && LineInt(QM_FIELD(QMRIMPHD, MTMUNIQ)) != 0)
      ShowMultipleMatch(LineInt(QM_FIELD(QMRIMPHD, MTMUNIQ)));
  };
  lines_->On(ui::events::kCellButtonClick, line_drill);
  lines_->On(ui::events::kCellClick, [this, line_drill](ui::Event& e) {
    // A click opens the batch entry and the group; the rules open from the
    // category's button only.
    if (e.args.size() > 2 && e.args[2].Text() == QM_FIELD(QMRIMPHD, CATEGORY)) return;
    line_drill(e);
  });
  groups_->On(ui::events::kCellText, [this](ui::Event& e) { GroupText(e); });
  groups_->On(ui::events::kCellFormat, [this](ui::Event& e) { GroupFormat(e); });
  groups_->On(ui::events::kRowChanged, [this](ui::Event&) {
    // ShowGroupLayout fills and positions this grid under setting_up_. Only a later move between
    // groups reloads the lines, and the group's transactions after them.
    if (loading_ || setting_up_) return;
    LoadHistoryLines(true);
    RefreshGroupTransactions();
  });
  // Serves both the cell's button and a plain click. The group number is read from the source's
  // current record, not from the event.
  auto group_drill = [this](ui::Event& e) {
    if (e.args.size() < 3 || groups_->Empty() || e.args[2].Text() != QM_FIELD(QMRIMPHD, UNIQUIFIER))
      return;
    const std::int32_t group = groups_source_->FieldValue(QM_FIELD(QMRIMPHM, UNIQUIFIER)).Int();
    if (group != 0) ShowMultipleMatch(group);
  };
  groups_->On(ui::events::kCellButtonClick, group_drill);
  groups_->On(ui::events::kCellClick, group_drill);
  transactions_->On(ui::events::kCellText, [this](ui::Event& e) { TransactionText(e); });
  transactions_->On(ui::events::kCellFormat, [this](ui::Event& e) { TransactionFormat(e); });
  auto transaction_drill = [this](ui::Event& e) {
    if (e.args.size() < 3 || transactions_->Empty()) return;
    const std::string field = e.args[2].Text();
    if (field == QM_FIELD(QMRIMPHD, REFERENCE)) {
      OpenTransactionDetails();
    } else if (field == QM_FIELD(QMHSHD, ZQMTMUNIQ)) {
      const std::int32_t group = IntOf(TransactionField(QM_FIELD(QMHSHD, ZQMTMUNIQ)));
      if (group != 0) ShowMultipleMatch(group);
    }
  };
  transactions_->On(ui::events::kCellButtonClick, transaction_drill);
  // A plain click opens only the multiple match; the transaction's details need the cell's button
  // or the zoom event.
  transactions_->On(ui::events::kCellClick, [transaction_drill](ui::Event& e) {
    if (e.args.size() > 2 && e.args[2].Text() == QM_FIELD(QMHSHD, ZQMTMUNIQ)) transaction_drill(e);
  });
  transactions_->On(ui::events::kZoom, [this](ui::Event&) {
    const int col = transactions_->current_col();
    // The grid counts columns from 1 and the column list from 0, hence the subtraction; the test
    // for col >= 1 keeps it from going below the list's start.
    if (col >= 1 && transactions_->column_list()[static_cast<std::size_t>(col - 1)].field ==
                        QM_FIELD(QMRIMPHD, REFERENCE))
      OpenTransactionDetails();
  });
}

// ---- Helpers

std::string HistoryScreen::LineField(const char* field) const {
  // An inactive source and a field that can't be read both give an empty text, so callers need no
  // try of their own. The text is not trimmed, unlike that of TransactionField.
  try {
    return lines_source_->active() ? lines_source_->FieldValue(field).Text() : std::string();
  } catch (const ui::UiException&) {
    return {};
  }
}

// A missing line and a field without a number both come out as 0, which the drill handlers take as
// nothing to open.
std::int32_t HistoryScreen::LineInt(const char* field) const { return IntOf(LineField(field)); }

std::string HistoryScreen::TransactionField(const char* field) const {
  // The cash book grid shows either the open or the history headers, and history_ says which;
  // reading the other source would give a record that isn't on view.
  ui::DataSource* ds = history_ ? hshd_ : trhd_;
  try {
    return ds->active() ? TrimBlanks(ds->FieldValue(field).Text()) : std::string();
  } catch (const ui::UiException&) {
    return {};
  }
}

// Returns the raw position, which can be negative when nothing is picked; callers that need an
// entry raise it to 0.
int HistoryScreen::ListIndex(const char* name) const {
  return control().Item(name).Get(ui::props::kListIndex).Int();
}

// Sets position and text together so that they agree. An index outside the entries, such as -1,
// sets the position and leaves the text as it is. The old value of loading_ is put back, so the
// method can be called during a load.
void HistoryScreen::SetListIndex(const char* name, int index) {
  ui::Control& c = control().Item(name);
  const bool was = loading_;
  loading_ = true;
  c.Set(ui::props::kListIndex, index);
  if (index >= 0 && index < static_cast<int>(c.items().size()))
    c.Set(ui::props::kText, c.items()[static_cast<std::size_t>(index)]);
  loading_ = was;
}

bool HistoryScreen::Ticked(const char* name) const {
  return control().Item(name).Get(ui::props::kValue).Int() != 0;
}

void HistoryScreen::Enable(const char* name, bool enabled) {
  // A control known to the shell is switched through its flag there and not directly on the form.
  // A name that neither knows is ignored.
  if (framework::ACCPACControl* w = UIAppControls().Find(name); w != nullptr) {
    w->SetUIEnabledFlag(enabled);
  } else if (ui::Control* c = control().Find(name); c != nullptr) {
    c->Set(ui::props::kEnabled, enabled);
  }
}

// Changes only the column's visible mark and asks for no redraw; ApplyLinesOption sets its columns
// before the load that refreshes the grid.
void HistoryScreen::ShowColumn(const char* field, bool shown) { lines_->Column(field).visible = shown; }

void HistoryScreen::ShowGroups(bool shown) {
  // The flag records the state asked for along with the change to the grid, so both should be
  // changed only through here.
  groups_shown_ = shown;
  SetShown("avlcQMRIMPHM", shown);
}

std::unique_ptr<host::desktop::HostedScreen> MakeHistoryScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  // The constructor does all the building and initializing, so the caller receives a screen that
  // is already set up, and owns it.
  return std::make_unique<HistoryScreen>(row, desktop, libraries);
}

}  // namespace screens::matching
