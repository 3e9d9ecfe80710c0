// The Pairline history screen's grids: their columns, the cells it fills
// and colours itself, the descriptions of the lines' codes and accounts, and the cash
// book transactions of the current line or group.
#include <algorithm>
#include <cstdlib>

#include "QMHSHD/layout.h"
#include "QMRIMPHD/layout.h"
#include "QMRIMPHM/layout.h"
#include "QMTRHD/layout.h"
#include "editor_filters.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "hand_matching.h"
#include "history_parts.h"
#include "history_screen.h"
#include "host/db/filter.h"
#include "host/ui/names.h"
#include "matching_rules.h"
#include "modules/gl_layout.h"
#include "screens/matching/list_columns.h"

namespace screens::matching {

namespace GL0001 = host::modules::GL0001;
namespace QMHSHD = qm::transactions::QMHSHD;
namespace QMRIMPHD = qm::matching::QMRIMPHD;
namespace QMRIMPHM = qm::matching::QMRIMPHM;
namespace QMTRHD = qm::transactions::QMTRHD;

namespace ui = host::ui;
using host::db::FilterQuote;
using ui::Value;

using namespace history_parts;

namespace {

// A grid column: field, heading (screen library, 0: the fallback), width,
// shown, filled by the screen, drill-down button.
struct Column {
  const char* field;
  std::int32_t heading;
  const char* fallback;
  double width;
  // A hidden column is still bound to its source, so the cell handlers can read its value for a
  // row through ColumnOf and FieldText. BATCHID, for one, has no visible column of its own but
  // supplies part of the Batch cell.
  bool shown;
  // Set for a column whose text the screen supplies in its text handler. For SWUSED the table's
  // value is only the starting point, because BindTransactions sets it again from the source it
  // binds.
  bool computed;
  bool button;
};
// The order of the rows is the order of the grid's columns, counted from 1 with hidden ones
// included. LineText reads BATCHID, ENTRYNO, PERIOD, STATUS and BANKNO by name, so those rows must
// stay although they are hidden. It also fills some columns not marked as computed, such as AMOUNT
// and STMTNO, to format the stored value. The MISCCODE heading is replaced in SetColumns.
constexpr Column kLineColumns[] = {
    {QM_FIELD(QMTRHD, PLINRFORIG), 1491, "Bank Reference", 1500, true, true, false},
    {QM_FIELD(QMRIMPHD, REFERENCE), 1280, "Reference", 1350, true, false, false},
    {QM_FIELD(QMRIMPHD, DATE), 1281, "Date", 1200, true, false, false},
    {QM_FIELD(QMRIMPHD, AMOUNT), 1282, "Import Amt.", 1400, true, false, false},
    {QM_FIELD(QMRIMPHD, QMREF), 1283, "QM Ref.", 1400, true, false, false},
    {QM_FIELD(QMRIMPHD, QMAMOUNT), 1284, "QM Amount", 1400, true, false, false},
    {QM_FIELD(QMRIMPHD, SHOWSTATUS), 1308, "Status", 600, true, false, false},
    {"fldVariance", 1286, "Variance", 1300, true, true, false},
    {QM_FIELD(QMRIMPHD, IENTRYTYPE), 1287, "Type", 900, true, false, false},
    {QM_FIELD(QMRIMPHD, STMTNO), 1288, "Stmt", 600, true, false, false},
    {QM_FIELD(QMRIMPHD, SRCECODE), 1289, "Source", 900, true, false, false},
    {QM_FIELD(QMRIMPHD, ACCTID), 1290, "Account", 1300, true, false, false},
    {QM_FIELD(QMRIMPHD, TAXCODE), 1291, "Tax Code", 1000, true, false, false},
    {QM_FIELD(QMRIMPHD, TAXTYPE), 1292, "Tax Type", 1000, true, false, false},
    {QM_FIELD(QMRIMPHD, CATEGORY), 1298, "Category", 1300, true, false, true},
    {QM_FIELD(QMRIMPHD, AUTONUMBER), 1299, "Auto Number", 1200, true, false, false},
    {QM_FIELD(QMRIMPHD, NEXTNUMBER), 1300, "Generated No.", 1350, true, false, false},
    {QM_FIELD(QMRIMPHD, TRANSCODE), 1301, "Trans.Code", 1200, true, false, false},
    {QM_FIELD(QMRIMPHD, ENTRYDESC), 1302, "Entry Description", 1800, true, false, false},
    {QM_FIELD(QMRIMPHD, STMTAMOUNT), 1303, "Statement Amount", 1400, false, false, false},
    {kAccountDescriptionColumn, 1304, "Account Description", 1800, true, true, false},
    {QM_FIELD(QMRIMPHD, DISTCODE), 1305, "Distribution Code", 1500, true, false, false},
    {QM_FIELD(QMRIMPHD, AUTOALLOC), 1306, "Auto Allocate", 1200, true, false, false},
    {QM_FIELD(QMRIMPHD, COMMENTS), 1307, "Comments", 1800, true, false, false},
    {kTransactionDescriptionColumn, 1309, "Transaction Description", 1800, true, true, false},
    {QM_FIELD(QMRIMPHD, PREFIX), 1310, "Prefix", 750, true, false, false},
    {QM_FIELD(QMRIMPHD, MISCCODE), 1317, "Misc.Code", 1300, true, false, false},
    {QM_FIELD(QMRIMPHD, TAXGROUP), 1312, "Tax Group", 1200, false, false, false},
    {QM_FIELD(QMRIMPHD, CLASSTYPE), 1313, "Tax Type", 1000, false, false, false},
    {QM_FIELD(QMRIMPHD, TAXCLASS1), 1343, "Tax Class", 1000, false, false, false},
    {QM_FIELD(QMRIMPHD, SWTAXINCL1), 1344, "Tax Inclusive", 1200, false, false, false},
    {QM_FIELD(QMRIMPHD, BT2GLRATE), 1353, "Exchange Rate", 1300, false, false, false},
    {QM_FIELD(QMRIMPHD, SWPOSTTOQM), 1318, "Plin Posted", 1100, true, false, false},
    {QM_FIELD(QMRIMPHD, FISCYR), 1319, "Year Period", 1200, true, false, false},
    {"fldBatchidEntryno", 1320, "Batch", 1500, true, true, true},
    {QM_FIELD(QMRIMPHD, IMPSTATUS), 1628, "Import Status", 1300, true, false, false},
    {QM_FIELD(QMRIMPHD, ENTRYTYPE), 0, "Entry Type", 1100, true, false, false},
    {QM_FIELD(QMRIMPHD, SWUSED), 0, "Used", 700, false, false, false},
    {QM_FIELD(QMRIMPHD, SWMTMERROR), 0, "Err. Line", 825, false, false, false},
    {QM_FIELD(QMRIMPHD, MTMUNIQ), 0, "ID", 600, true, false, false},
    // What the cells read, never shown.
    {QM_FIELD(QMRIMPHD, COUNTER), 0, "", 0, false, false, false},
    {QM_FIELD(QMRIMPHD, ORIGCOUNT), 0, "", 0, false, false, false},
    {QM_FIELD(QMRIMPHD, UNIQUIFIER), 0, "", 0, false, false, false},
    {QM_FIELD(QMRIMPHD, BATCHID), 0, "", 0, false, false, false},
    {QM_FIELD(QMRIMPHD, ENTRYNO), 0, "", 0, false, false, false},
    {QM_FIELD(QMRIMPHD, PERIOD), 0, "", 0, false, false, false},
    {QM_FIELD(QMRIMPHD, STATUS), 0, "", 0, false, false, false},
    {QM_FIELD(QMRIMPHD, SWFORBATCH), 0, "", 0, false, false, false},
    {QM_FIELD(QMRIMPHD, BANKNO), 0, "", 0, false, false, false},
};
// Every heading here is 0, so the captions come from the fallback texts and the screen library is
// not asked. The variance and status cells have no field behind them; GroupText works them out
// from the bank and QM totals.
constexpr Column kGroupColumns[] = {
    {QM_FIELD(QMRIMPHM, UNIQUIFIER), 0, "Multiple Match ID", 1800, true, false, true},
    {QM_FIELD(QMRIMPHM, DESC), 0, "Description", 2800, true, false, false},
    {QM_FIELD(QMRIMPHM, BKAMOUNT), 0, "Bank Total", 1500, true, false, false},
    {QM_FIELD(QMRIMPHM, QMAMOUNT), 0, "QM Total", 1500, true, false, false},
    {"fldVariance", 0, "Variance", 1500, true, true, false},
    {"fldStatus", 0, "S", 300, true, true, false},
    {QM_FIELD(QMRIMPHM, NOENTRIES), 0, "Entries", 1000, true, false, false},
    {QM_FIELD(QMRIMPHM, CNTBANK), 0, "Bank Entries", 1200, true, false, false},
    {QM_FIELD(QMRIMPHM, CNTQM), 0, "QM Entries", 1200, true, false, false},
};
// The cash book grid; SWUSED is the view's own in QM0018 and the screen's
// in QM0023, which has no such field.
constexpr Column kTransactionColumns[] = {
    {QM_FIELD(QMTRHD, SWUSED), 1293, "Used", 700, true, false, false},
    {QM_FIELD(QMTRHD, REFERENCE), 1280, "Reference", 1500, true, false, true},
    {QM_FIELD(QMTRHD, DATE), 1281, "Date", 1200, true, false, false},
    {QM_FIELD(QMTRHD, TEXTDESC), 1294, "Description", 2700, true, false, false},
    {QM_FIELD(QMTRHD, BANKAMOUNT), 1296, "Bank Amount", 1500, true, false, false},
    {QM_FIELD(QMTRHD, STATUS), 1285, "S", 315, true, true, false},
    {"fldReconAmt", 1297, "Recon Amt.", 1500, true, true, false},
    {QM_FIELD(QMTRHD, PLINREF), 1354, "Bank Reference", 1500, true, false, false},
    {QM_FIELD(QMTRHD, COMMENTS), 1360, "Comments", 2400, true, false, false},
    {QM_FIELD(QMTRHD, ZQMTMUNIQ), 0, "ID", 600, true, false, false},
    {QM_FIELD(QMTRHD, UNIQUIFIER), 1295, "Uniquifier", 0, false, false, false},
    {QM_FIELD(QMTRHD, ZQUNIQORIG), 0, "", 0, false, false, false},
    {QM_FIELD(QMTRHD, RECONCILED), 0, "", 0, false, false, false},
    {QM_FIELD(QMTRHD, RECONAMNT), 0, "", 0, false, false, false},
    {QM_FIELD(QMTRHD, BANKCODE), 0, "", 0, false, false, false},
};

// Taking the array by reference lets the compiler supply its length, so a table can grow without a
// count to maintain. The names come out in table order, which makes a column's position in the
// bound grid equal to its row in the table.
template <std::size_t N>
std::vector<std::string> FieldsOf(const Column (&columns)[N]) {
  std::vector<std::string> out;
  for (const Column& c : columns) out.emplace_back(c.field);
  return out;
}

// Captions and widths are set by field name, but the drill-down button is set by position. The
// grid must therefore have been bound with FieldsOf of the same table, or the button would land on
// another column. The text argument is called with a heading number and a fallback; a heading of 0
// bypasses it.
template <std::size_t N, typename Text>
void SetupColumns(ui::ViewGrid& grid, const Column (&columns)[N], const Text& text) {
  int col = 1;
  for (const Column& c : columns) {
    ui::GridColumn& column = grid.Column(c.field);
    column.caption = c.heading == 0 ? std::string(c.fallback) : text(c.heading, c.fallback);
    column.visible = c.shown;
    column.editable = false;
    column.computed = c.computed;
    column.width = c.width;
    if (c.button) grid.SetCellButton(col, "", 0);
    // Hidden columns and columns without a button are counted as well. CATEGORY, the fifteenth row
    // of the line table, thus gets its button at position 15.
    ++col;
  }
}

}  // namespace

// ---- Columns

void HistoryScreen::BuildGrids() {
  // The positions set here fit the design size only; LayoutFrames later moves the same grids and
  // frames for the real window. The grids are placed in the form's coordinates, not their frame's,
  // which is why the frame's own left edge, kGap, is added to the inner margin of 135.
  ui::Form& f = control();
  ui::Control& import = f.Item("frameImport");
  // The 270 is the margin of 135 on both sides: the frame runs from kGap to kDesignWidth - kGap,
  // and the grid ends 135 short of that right edge.
  const double width = kDesignWidth - 2 * kGap - 270;
  groups_ = &f.Make<ui::ViewGrid>("avlcQMRIMPHM", ui::kNoIndex, &import);
  groups_->Move(135 + kGap, kGridTop, width, kGroupHeight);
  // The group grid starts at the same top as the line grid, so it has to stay hidden until
  // LayoutFrames has pushed the lines down below it.
  groups_->Set(ui::props::kVisible, false);
  groups_->Bind(groups_source_, FieldsOf(kGroupColumns));
  lines_ = &f.Make<ui::ViewGrid>("avlcQMRIMPHD", ui::kNoIndex, &import);
  lines_->Move(135 + kGap, kGridTop, width, kBarTop - 100 - 65 - kGridTop);
  lines_->Bind(lines_source_, FieldsOf(kLineColumns));
  f.Add(ui::ControlKind::kPictureBox, "pnlSplitter").Move(kGap, kBarTop, kDesignWidth - 2 * kGap, kSplitterH);
  ui::Control& cash = f.Add(ui::ControlKind::kFrame, "frameQuillmark");
  const double cash_top = kBarTop + 45;
  cash.Move(kGap, cash_top, kDesignWidth - 2 * kGap, kButtonTop - 90 - cash_top);
  transactions_ = &f.Make<ui::ViewGrid>("avlcQMTRHD", ui::kNoIndex, &cash);
  // The grid starts 300 below the frame's top and ends 120 above its bottom. The last two
  // subtractions are that same 300 and 120, so the first must change together with the top passed
  // here.
  transactions_->Move(135 + kGap, cash_top + 300, width, kButtonTop - 90 - cash_top - 300 - 120);
  for (ui::ViewGrid* g : {lines_, groups_, transactions_}) g->Set(ui::props::kReadOnly, true);
  // The cash book grid is bound to QM0018 until a line's transactions are
  // read from the history headers (SelectHistoryTransactions).
  transactions_->Bind(trhd_, FieldsOf(kTransactionColumns));
}

// Switches the cash book grid between the open headers (trhd_) and the history headers (hshd_).
// Both are bound with the same field names, so the cell handlers serve either source, and history_
// tells TransactionText which one it is reading. SelectInto calls this before it filters, so that
// the grid already looks at the source about to be browsed.
void HistoryScreen::BindTransactions(bool history) {
  history_ = history;
  transactions_->Bind(history ? hshd_ : trhd_, FieldsOf(kTransactionColumns));
  SetupColumns(*transactions_, kTransactionColumns, [this](std::int32_t n, const char* f) { return ScreenText(n, f); });
  // This has to come after SetupColumns, which puts the table's false back on the column. With the
  // history headers the flag makes the screen supply the text; with the open headers the view's
  // own field is used.
  transactions_->Column(QM_FIELD(QMTRHD, SWUSED)).computed = history;
}

// Sets the captions, widths and visibility of all three grids, then adjusts the line grid to the
// applications in use. The adjustments must follow SetupColumns, which would otherwise overwrite
// them with the table's values.
void HistoryScreen::SetColumns() {
  const auto text = [this](std::int32_t n, const char* f) { return ScreenText(n, f); };
  SetupColumns(*lines_, kLineColumns, text);
  SetupColumns(*groups_, kGroupColumns, text);
  SetupColumns(*transactions_, kTransactionColumns, text);
  // The heading of the MISCCODE column says what the code may hold: with both applications it is
  // text 1311, with only ap 1315, with only ar 1316, and with neither the plain 1317 that the
  // table also has.
  const auto& apps = main().applications();
  const std::pair<std::int32_t, const char*> misc =
      apps.ar && apps.ap ? std::pair{1311, "Misc/Vend/Cust"}
      : apps.ap          ? std::pair{1315, "Misc/Vendor"}
      : apps.ar          ? std::pair{1316, "Misc/Customer"}
                         : std::pair{1317, "Misc.Code"};
  lines_->Column(QM_FIELD(QMRIMPHD, MISCCODE)).caption = ScreenText(misc.first, misc.second);
  // Both columns are marked as shown in the table, so they are hidden here, after SetupColumns,
  // when neither ar nor ap is there.
  if (!apps.ar && !apps.ap) {
    ShowColumn(QM_FIELD(QMRIMPHD, AUTOALLOC), false);
    ShowColumn(QM_FIELD(QMRIMPHD, ENTRYTYPE), false);
  }
}

// ---- Cells

void HistoryScreen::LineText(ui::Event& e) {
  // Supplies the text of one cell of the line grid: the event brings the row in argument 0 and the
  // field name in argument 3, and the text goes back in argument 2. A field without a branch below
  // leaves argument 2 as it came.
  const int row = e.args[0].Int();
  const std::string field = e.args[3].Text();
  // Reads the row being drawn through the grid rather than the current record of lines_source_,
  // because the grid asks for rows other than the current one. Blanks are trimmed so that
  // comparisons such as the one with "0" hold.
  auto stored = [&](const char* f) {
    return TrimBlanks(lines_->FieldText(row, lines_->ColumnOf(f)));
  };
  try {
    if (field == "fldBatchidEntryno") {
      e.args[2] = HistoryBatchCell(stored(QM_FIELD(QMRIMPHD, BATCHID)),
                                   stored(QM_FIELD(QMRIMPHD, ENTRYNO)));
    } else if (field == QM_FIELD(QMRIMPHD, MTMUNIQ)) {
      // A group number of 0 means that the line belongs to no group, and the cell is left empty
      // instead of showing the 0.
      e.args[2] = stored(QM_FIELD(QMRIMPHD, MTMUNIQ)) == "0" ? std::string()
                                                             : stored(QM_FIELD(QMRIMPHD, MTMUNIQ));
    } else if (field == QM_FIELD(QMRIMPHD, STMTNO)) {
      e.args[2] = StatementNumberText(stored(QM_FIELD(QMRIMPHD, STMTNO)));
    } else if (field == QM_FIELD(QMRIMPHD, FISCYR)) {
      // The cell joins two stored fields: year 2024 with period 5 reads "2024 - 5". PERIOD comes
      // from its hidden column.
      e.args[2] = stored(QM_FIELD(QMRIMPHD, FISCYR)) + " - " + stored(QM_FIELD(QMRIMPHD, PERIOD));
    } else if (field == QM_FIELD(QMTRHD, PLINRFORIG)) {
      // The bank's reference as the cash book keeps it (its first 30
      // characters).
      e.args[2] = TrimBlanks(stored(QM_FIELD(QMRIMPHD, REFERENCE)).substr(0, 30));
    } else if (field == kTransactionDescriptionColumn) {
      e.args[2] = Description(false, stored(QM_FIELD(QMRIMPHD, BANKNO)),
                              stored(QM_FIELD(QMRIMPHD, TRANSCODE)));
    } else if (field == kAccountDescriptionColumn) {
      e.args[2] = Description(true, stored(QM_FIELD(QMRIMPHD, ACCTID)), {});
    } else if (field == QM_FIELD(QMRIMPHD, AMOUNT) || field == QM_FIELD(QMRIMPHD, QMAMOUNT) ||
               field == "fldVariance" || field == QM_FIELD(QMRIMPHD, SHOWSTATUS)) {
      // The amounts are turned into whole units before they are compared or subtracted. The four
      // columns share this branch because their texts all depend on the same two amounts and the
      // status; LineCellText picks the one for the field.
      LineCellData line;
      line.amount = AmountUnits(stored(QM_FIELD(QMRIMPHD, AMOUNT)));
      line.qm_amount = AmountUnits(stored(QM_FIELD(QMRIMPHD, QMAMOUNT)));
      line.status = static_cast<std::int16_t>(IntOf(stored(QM_FIELD(QMRIMPHD, STATUS))));
      // History shows each line on its own: a group's totals are its grid's.
      e.args[2] = LineCellText(field, line, false, {}, decimals_).value_or(std::string());
    }
  } catch (const ui::UiException&) {
    // An error while a cell is drawn must not reach the user as a message for each repaint. The
    // queued errors are dropped and the cell keeps what argument 2 held at that moment.
    messages().ClearErrors();
  }
}

// Supplies the style of one cell of the line grid: bold in argument 2, text colour in argument 3,
// background in argument 4. Unlike the text event, this one names the column by position, so the
// field is looked up in the grid's column list.
void HistoryScreen::LineFormat(ui::Event& e) {
  const int row = e.args[0].Int();
  const int col = e.args[1].Int();
  const auto& columns = lines_->column_list();
  // Positions count from 1 and the list from 0, so column 4 is entry 3, the import amount. A
  // position outside the list leaves the event's arguments untouched.
  if (col < 1 || col > static_cast<int>(columns.size())) return;
  const std::string& field = columns[static_cast<std::size_t>(col - 1)].field;
  auto stored = [&](const char* f) {
    return TrimBlanks(lines_->FieldText(row, lines_->ColumnOf(f)));
  };
  LineCellData line;
  line.amount = AmountUnits(stored(QM_FIELD(QMRIMPHD, AMOUNT)));
  line.qm_amount = AmountUnits(stored(QM_FIELD(QMRIMPHD, QMAMOUNT)));
  line.status = static_cast<std::int16_t>(IntOf(stored(QM_FIELD(QMRIMPHD, STATUS))));
  // The group arguments are the same false and empty totals that LineText passes, so the colours
  // are chosen from the same figures as the text.
  const CellStyle s = LineCellStyle(field, line, false, {});
  e.args[2] = s.bold;
  e.args[3] = s.fore.value_or(kCellBlack);
  e.args[4] = s.back;
}

// Supplies the texts of the group grid from the group's two totals, which are read for any field
// before the field is examined. Columns such as the description match no branch and keep their
// stored text.
void HistoryScreen::GroupText(ui::Event& e) {
  const int row = e.args[0].Int();
  const std::string field = e.args[3].Text();
  // Turns a total of the drawn row into whole units, so that the subtraction below is done on
  // integers and UnitsText puts the decimals back.
  auto units = [&](const char* f) { return AmountUnits(groups_->FieldText(row, groups_->ColumnOf(f))); };
  // A group with a QM total of zero shows a variance of zero, not its whole bank total. A bank
  // total of 150 against 120 gives 30, while 150 against 0 gives 0.
  const std::int64_t bank = units(QM_FIELD(QMRIMPHM, BKAMOUNT)),
                     book = units(QM_FIELD(QMRIMPHD, QMAMOUNT));
  if (field == QM_FIELD(QMRIMPHM, BKAMOUNT))
    e.args[2] = UnitsText(bank, decimals_);
  else if (field == QM_FIELD(QMRIMPHD, QMAMOUNT))
    e.args[2] = UnitsText(book, decimals_);
  else if (field == "fldVariance") e.args[2] = UnitsText(book == 0 ? 0 : bank - book, decimals_);
  else if (field == "fldStatus") e.args[2] = GroupStatusText(bank, book);
}

// The counterpart of LineFormat for the group grid. It reads the same two totals as GroupText, so
// style and text follow the same figures, and it returns without touching the arguments when the
// position is outside the column list.
void HistoryScreen::GroupFormat(ui::Event& e) {
  const int row = e.args[0].Int();
  const int col = e.args[1].Int();
  const auto& columns = groups_->column_list();
  if (col < 1 || col > static_cast<int>(columns.size())) return;
  const std::string& field = columns[static_cast<std::size_t>(col - 1)].field;
  auto units = [&](const char* f) { return AmountUnits(groups_->FieldText(row, groups_->ColumnOf(f))); };
  const CellStyle s = GroupCellStyle(field, units(QM_FIELD(QMRIMPHM, BKAMOUNT)),
                                     units(QM_FIELD(QMRIMPHD, QMAMOUNT)));
  e.args[2] = s.bold;
  e.args[3] = s.fore.value_or(kCellBlack);
  e.args[4] = s.back;
}

// Supplies the texts of the cash book grid, whichever source is bound. The texts are built from
// the drawn row, except for the Used cell, which also depends on the line that is current in the
// line grid.
void HistoryScreen::TransactionText(ui::Event& e) {
  const int row = e.args[0].Int();
  const std::string field = e.args[3].Text();
  auto stored = [&](const char* f) {
    return TrimBlanks(transactions_->FieldText(row, transactions_->ColumnOf(f)));
  };
  if (field == QM_FIELD(QMRIMPHD, SWUSED)) {
    // The history headers have no use flag: a transaction there was used.
    const std::int32_t used = history_ ? 1 : IntOf(stored(QM_FIELD(QMRIMPHD, SWUSED)));
    // The row's ZQUNIQORIG is compared with the current line's ORIGCOUNT, so the same transaction
    // can read differently after another line is chosen. The cell shows text_yes_ when
    // HistoryTransactionOfLine holds, otherwise text_used_.
    e.args[2] = HistoryTransactionOfLine(used, IntOf(stored(QM_FIELD(QMTRHD, ZQUNIQORIG))),
                                         LineInt(QM_FIELD(QMRIMPHD, ORIGCOUNT)))
                    ? text_yes_
                    : text_used_;
  } else if (field == QM_FIELD(QMTRHD, BANKAMOUNT)) {
    e.args[2] = UnitsText(AmountUnits(stored(QM_FIELD(QMTRHD, BANKAMOUNT))), decimals_);
  } else if (field == QM_FIELD(QMRIMPHD, STATUS)) {
    // The status column shows a text made from RECONCILED, not the stored STATUS; this is why the
    // table marks it as computed although it carries a field's name.
    e.args[2] = ReconciledStatusText(stored(QM_FIELD(QMTRHD, RECONCILED)));
  } else if (field == "fldReconAmt") {
    // The amount depends on the reconciled code as well as on the two stored amounts.
    // TransactionFormat repeats this same call to find the sign, so the two must be changed
    // together.
    e.args[2] = UnitsText(HistoryReconciledAmount(IntOf(stored(QM_FIELD(QMTRHD, RECONCILED))),
                                                  AmountUnits(stored(QM_FIELD(QMTRHD, BANKAMOUNT))),
                                                  AmountUnits(stored(QM_FIELD(QMTRHD, RECONAMNT)))),
                          decimals_);
  } else if (field == QM_FIELD(QMTRHD, ZQMTMUNIQ)) {
    e.args[2] = stored(QM_FIELD(QMTRHD, ZQMTMUNIQ)) == "0" ? std::string()
                                                           : stored(QM_FIELD(QMTRHD, ZQMTMUNIQ));
  } else if (field == QM_FIELD(QMRIMPHD, UNIQUIFIER)) {
    e.args[2] = StatementNumberText(stored(QM_FIELD(QMRIMPHD, UNIQUIFIER)));
  }
}

// Styles the cash book cells with the same argument positions as LineFormat, but it does not
// always fill them all: where TransactionCellStyle gives nothing, only the background is set.
void HistoryScreen::TransactionFormat(ui::Event& e) {
  const int row = e.args[0].Int();
  const int col = e.args[1].Int();
  const auto& columns = transactions_->column_list();
  if (col < 1 || col > static_cast<int>(columns.size())) return;
  const std::string& field = columns[static_cast<std::size_t>(col - 1)].field;
  auto stored = [&](const char* f) {
    return TrimBlanks(transactions_->FieldText(row, transactions_->ColumnOf(f)));
  };
  // The background is set before the branches, so it also holds for the cells that return early or
  // have no style of their own.
  e.args[4] = kCellWhite;
  if (field == "fldReconAmt") {
    e.args[2] = false;
    // The sign is taken from the amount actually shown, not from the bank amount, so a cell is red
    // exactly when its reconciled amount is below zero.
    e.args[3] = HistoryReconciledAmount(IntOf(stored(QM_FIELD(QMTRHD, RECONCILED))),
                                        AmountUnits(stored(QM_FIELD(QMTRHD, BANKAMOUNT))),
                                        AmountUnits(stored(QM_FIELD(QMTRHD, RECONAMNT)))) < 0
                    ? kCellRed
                    : kCellBlack;
    return;
  }
  const CellStyle s = TransactionCellStyle(field, stored(QM_FIELD(QMTRHD, RECONCILED)),
                                           AmountUnits(stored(QM_FIELD(QMTRHD, BANKAMOUNT))));
  // Without a given style the bold flag and text colour stay as the event brought them. A given
  // style may still lack a text colour, which the check on fore allows for.
  if (!s.given) return;
  e.args[2] = s.bold;
  if (s.fore) e.args[3] = *s.fore;
}

// ---- The cash book grid

HistoryLine HistoryScreen::CurrentLine() const {
  // Gathers what HistoryPlinSQL needs to find the current line's transactions. The bank comes from
  // the screen's bank_code_, the rest from the current line. The amount stays as trimmed text
  // here, unlike in the cell handlers, which turn it into units.
  HistoryLine line;
  line.bank = bank_code_;
  line.import_status = static_cast<std::int16_t>(LineInt(QM_FIELD(QMRIMPHD, IMPSTATUS)));
  line.origin = LineInt(QM_FIELD(QMRIMPHD, ORIGCOUNT));
  line.uniquifier = LineInt(QM_FIELD(QMRIMPHD, UNIQUIFIER));
  line.amount = TrimBlanks(LineField(QM_FIELD(QMRIMPHD, AMOUNT)));
  line.qm_reference = TrimBlanks(LineField(QM_FIELD(QMRIMPHD, QMREF)));
  line.group = LineInt(QM_FIELD(QMRIMPHD, MTMUNIQ));
  return line;
}

// The common step of the three selections: bind the grid, count the matches, and browse only if
// there are some. It returns the count and leaves it in transaction_count_. Errors are not caught
// here; the callers catch them and decide what to try next.
std::int32_t HistoryScreen::SelectInto(bool history, const HistoryTransactionFilter& filter) {
  BindTransactions(history);
  ui::DataSource& ds = history ? *hshd_ : *trhd_;
  transaction_filter_ = filter;
  ds.Init();
  transaction_count_ = ds.FilterCount(filter.text, filter.order);
  if (transaction_count_ > 0) {
    // The grid reads the source's browse: its key first, then the filter.
    ds.Set(ui::props::kOrder, filter.order);
    ds.Browse(filter.text, true);
  }
  return transaction_count_;
}

// Looks for the current line's transactions among the open headers first and then among the
// history headers, and returns how many were found. The grid is left bound to the source that had
// them; if neither had, it is bound to the open headers and emptied.
std::int32_t HistoryScreen::SelectOpenTransactions() {
  // Cleared before anything can throw, so that a failed selection does not leave the count of the
  // line before.
  transaction_count_ = 0;
  try {
    HistoryTransactionFilter f = HistoryPlinSQL(CurrentLine());
    // A negative order means that the filter asks for no particular key, and the one used last is
    // taken again. A filter that names its order also sets it for later lines.
    if (f.order < 0) f.order = transaction_order_;
    transaction_order_ = f.order;
    messages().ShowErrors();
    if (SelectInto(false, f) > 0) return transaction_count_;
  } catch (const ui::UiException& e) {
    // The error is shown as information only, and control goes on to the history headers below
    // instead of leaving the method.
    messages().ClearErrors();
    messages().ShowInfoMsg(e.what());
  }
  // None open any more: the history headers, where clearing moved them.
  if (SelectHistoryTransactions() > 0) return transaction_count_;
  BindTransactions(false);
  transactions_->ClearRows();
  return 0;
}

// Builds the filter for the open headers again and has ToHistoryHeaders convert it, so both
// searches rest on the same conditions. The last used order is read here but not changed.
std::int32_t HistoryScreen::SelectHistoryTransactions() {
  try {
    HistoryTransactionFilter open = HistoryPlinSQL(CurrentLine());
    if (open.order < 0) open.order = transaction_order_;
    if (SelectInto(true, ToHistoryHeaders(open)) > 0) return transaction_count_;
  } catch (const ui::UiException& e) {
    messages().ClearErrors();
    messages().ShowInfoMsg(e.what());
  }
  // Needed even after SelectInto has set the count: if the browse throws after a successful count,
  // transaction_count_ would still hold a number of rows the grid does not have.
  transaction_count_ = 0;
  transactions_->ClearRows();
  return 0;
}

// Fills the cash book grid for the current line, puts the number found in the frame's caption and
// moves to the matched transaction. It does nothing while the screen loads, when the cash book is
// not ticked, without lines or without permission. In the multiple view the group decides, and
// RefreshGroupTransactions takes over.
void HistoryScreen::ShowTransactionsForLine(bool switch_on) {
  if (loading_ || !Ticked("chkFillQM") || lines_->Empty() || !allowed_) return;
  ui::Form& f = control();
  // With nothing chosen the list index can be below zero; it is then treated as the first entry.
  const bool multiple = std::max(0, ListIndex("lOptions")) == kHistoryMultiple;
  if (multiple) {
    RefreshGroupTransactions();
    return;
  }
  const std::int32_t found = SelectOpenTransactions();
  const std::int16_t status = static_cast<std::int16_t>(LineInt(QM_FIELD(QMRIMPHD, IMPSTATUS)));
  // The plain caption goes back before the early return, so that a line without transactions does
  // not keep the count of the line before.
  f.Item("frameQuillmark").Set(ui::props::kCaption, frame_caption_);
  if (found <= 0) return;
  transactions_->Refresh();
  std::string caption = TrimBlanks(frame_caption_);
  // A count is added only from two on: three transactions add " (3)", a single one adds nothing.
  if (found >= 2) caption += " (" + std::to_string(found) + ")";
  f.Item("frameQuillmark").Set(ui::props::kCaption, caption);
  // Row 1 is the fallback if the search below finds no match or is not made.
  transactions_->SelectRow(1);
  if (status != 1 && status != 3) {
    // The grid stands on the transaction matched with the line.
    const std::int32_t origin = LineInt(QM_FIELD(QMRIMPHD, ORIGCOUNT));
    const int col = transactions_->ColumnOf(QM_FIELD(QMTRHD, ZQUNIQORIG));
    // The search stops at the smaller of the grid's row count and the number found, so it does not
    // ask for a row that either of them lacks. The first match wins.
    for (int row = 1; row <= std::min(transactions_->RowCount(), found); ++row) {
      if (IntOf(transactions_->FieldText(row, col)) == origin) {
        transactions_->SelectRow(row);
        break;
      }
    }
  }
  (void)switch_on;
}

// The group's version of SelectOpenTransactions: open headers first, then the history headers. The
// two sources are browsed by different keys, 13 and 12, so the order must go with the source it is
// used on.
std::int32_t HistoryScreen::SelectGroupTransactions() {
  transaction_count_ = 0;
  try {
    // An empty group grid gives group 0. The open headers are still searched with it, but the
    // history headers are skipped, as 0 is no group.
    const std::int32_t group =
        groups_->Empty() ? 0 : groups_source_->FieldValue(QM_FIELD(QMRIMPHM, UNIQUIFIER)).Int();
    if (SelectInto(false, {HistoryGroupTransactionsFilter(bank_code_, group), 13}) > 0)
      return transaction_count_;
    // A group whose transactions were all cleared: from the history headers.
    if (group != 0 &&
        SelectInto(true, {framework::TextCondition(QM_FIELD(QMHSHD, BANKCODE), "=", bank_code_) +
                              " AND " + framework::Condition(QM_FIELD(QMHSHD, ZQMTMUNIQ), "=", group),
                          12}) > 0)
      return transaction_count_;
  } catch (const ui::UiException& e) {
    messages().ClearErrors();
    messages().ShowInfoMsg(e.what());
  }
  transaction_count_ = 0;
  // Puts the grid and history_ back on the open headers, whichever source the last attempt had
  // bound, before the rows are cleared.
  BindTransactions(false);
  transactions_->ClearRows();
  return 0;
}

// Fills the cash book grid for the current group and sets the caption in one step, so a group
// without transactions also loses the earlier count. The tick is tested here too, for callers
// other than ShowTransactionsForLine.
void HistoryScreen::RefreshGroupTransactions() {
  if (!Ticked("chkFillQM")) return;
  const std::int32_t found = SelectGroupTransactions();
  std::string caption = found > 0 ? TrimBlanks(frame_caption_) : frame_caption_;
  if (found >= 2) caption += " (" + std::to_string(found) + ")";
  control().Item("frameQuillmark").Set(ui::props::kCaption, caption);
  if (found > 0) {
    transactions_->Refresh();
    transactions_->SelectRow(1);
  }
}

// Looks up the description of an account, or of a bank's transaction code, and keeps it in
// descriptions_. The grid asks again whenever it draws a cell, so without this store each repaint
// would read the data source.
std::string HistoryScreen::Description(bool account, const std::string& first,
                                       const std::string& second) {
  // An account needs only its number, while a transaction code needs the bank number too. With a
  // part missing there is nothing to look up, and nothing is stored.
  if (first.empty() || (!account && second.empty())) return {};
  // The leading letter keeps accounts and codes apart in the one map, and the tab keeps the two
  // parts apart: 1 with 23 and 12 with 3 would otherwise both read 123.
  const std::string key = std::string(account ? "A" : "T") + first + '\t' + second;
  if (const auto it = descriptions_.find(key); it != descriptions_.end()) return it->second;
  std::string text;
  ui::DataSource& ds = account ? *accounts_ : *codes_;
  try {
    if (ds.active()) {
      // By field number: the code (and bank format), then the description.
      if (account) {
        ds.Put("1", Value(first), false);
      } else {
        ds.Put("1", Value(IntOf(first)), false);
        ds.Put("2", Value(second), false);
      }
      // The account source is opened on one of two views, whose descriptions have different field
      // numbers: 3 in the GL0001 view and 2 in the other. The codes source uses 3.
      const bool gl = ds.Get(ui::props::kViewID).Text() == GL0001::kRotoId;
      if (ds.Read()) text = TrimBlanks(ds.FieldValue(account && !gl ? "2" : "3").Text());
    }
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
  // An empty result is stored as well, whether the record was not found, the source is closed or
  // the read failed. It is thus not tried again until CloseDataSources clears the map.
  descriptions_[key] = text;
  return text;
}

}  // namespace screens::matching
