// The detail grid avlcQMBTDT: its columns and cell texts, what a cell may
// take, the clicks and the space bar on the switches and the amounts'
// question. The line source's notifications and the walk over the entry's
// lines are in detail_source.cc; what follows the line and the other entry
// sources in entry_sources.cc.
#include <cmath>
#include <cstdio>
#include <string>

#include "QMACCT/layout.h"
#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "form_steps.h"
#include "host/core/decimal.h"
#include "host/db/filter.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"
#include "host/ui/names.h"
#include "tax_class_editor.h"

namespace screens::batch_entry {

namespace ui = host::ui;
using framework::kSaveButton;
using ui::Value;

namespace {

// The grid's columns in order, each with its caption in the screen library
// (0: the field's description).
struct DetailColumn {
  const char* field;
  // A number is looked up in the screen resources by SetupDetailColumns; with 0 the caption is
  // left as the grid has it.
  std::int32_t caption;
};
// The order here is the order in which OpenDataSources binds the columns. The other code finds
// columns by field name through ColumnOf, so rows can move without changing it.
constexpr DetailColumn kDetailColumns[] = {
    {QM_FIELD(QMBTDT, DETAILNO), 0},      {QM_FIELD(QMBTDT, SRCECODE), 1500},
    {QM_FIELD(QMBTDT, TEXTDESC), 1501},   {QM_FIELD(QMBTDT, ACCTID), 1502},
    {QM_FIELD(QMBTDT, ACCTDESC), 1503},   {QM_FIELD(QMBTDT, QUANTITY), 1507},
    {QM_FIELD(QMBTDT, DEBITAMT), 1508},   {QM_FIELD(QMBTDT, CREDITAMT), 1509},
    {QM_FIELD(QMBTDT, GLAMOUNT), 1518},   {QM_FIELD(QMBTDT, TAXCLASS1), 1504},
    {QM_FIELD(QMBTDT, SWTAXINCL1), 1505}, {QM_FIELD(QMBTDT, SWMANLTX), 0},
    {QM_FIELD(QMBTDT, AMTTAX1), 1597},    {QM_FIELD(QMBTDT, TCAMTINCTX), 1506},
    {QM_FIELD(QMBTDT, TOTTAX), 1510},     {QM_FIELD(QMBTDT, SWJOB), 1516},
    {QM_FIELD(QMBTDT, COMMENTS), 1511},   {QM_FIELD(QMBTDT, PROCESSCMD), 1517},
    {QM_FIELD(QMBTDT, ACCTQTYSW), 1512},  {QM_FIELD(QMBTDT, VALUES), 0},
};

bool Is(const std::string& field, const char* name) { return field == name; }

}  // namespace

// Returns the text unchanged when it is no number, when rescaling fails or when decimals is
// negative. CurrencyDecimals gives -1 for a currency it can't find, so such amounts appear as
// stored.
std::string FormatDecimals(const std::string& text, int decimals) {
  if (decimals < 0) return text;
  host::core::Decimal value, rounded;
  if (host::core::Decimal::Parse(host::core::TrimmedBlanksBothEnds(text), &value) != host::status::kOk ||
      value.Rescale(decimals, &rounded) != host::status::kOk) {
    return text;
  }
  return rounded.ToString();
}

std::vector<std::string> DetailGridFields() {
  std::vector<std::string> fields;
  for (const DetailColumn& c : kDetailColumns) fields.push_back(c.field);
  return fields;
}

// ---- Columns

void BatchEntryScreen::SetupDetailColumns() {
  // Called from StartUIApp once the sources are composed. The handlers below keep a reference to
  // this grid, so the control must outlive them.
  ui::ViewGrid& grid = lines_grid();
  ShowJobsColumn();
  const auto texts = screen_resources();
  for (const DetailColumn& c : kDetailColumns) {
    // ColumnOf gives 0 for a field the grid does not have, and Column must not be asked for it
    // then. Without screen resources the captions stay as they are.
    if (grid.ColumnOf(c.field) == 0 || c.caption == 0 || !texts) continue;
    grid.Column(c.field).caption = texts->GetResString(c.caption);
  }
  // Hidden columns stay bound, because CellText still reads VALUES from the grid to fill the
  // PROCESSCMD cell.
  for (const char* hidden :
       {QM_FIELD(QMBTDT, ACCTQTYSW), QM_FIELD(QMBTDT, VALUES), QM_FIELD(QMBTDT, GLAMOUNT),
        QM_FIELD(QMBTDT, TAXCLASS1), QM_FIELD(QMBTDT, SWTAXINCL1), QM_FIELD(QMBTDT, SWMANLTX),
        QM_FIELD(QMBTDT, AMTTAX1), QM_FIELD(QMBTDT, TOTTAX), QM_FIELD(QMBTDT, TCAMTINCTX)}) {
    grid.Column(hidden).visible = false;
  }
  // Switches change by a click or the space bar, never by typing; the
  // account's description is the view's.
  for (const char* fixed :
       {QM_FIELD(QMBTDT, SWTAXINCL1), QM_FIELD(QMBTDT, SWJOB), QM_FIELD(QMBTDT, PROCESSCMD),
        QM_FIELD(QMBTDT, ACCTDESC), QM_FIELD(QMBTDT, DETAILNO)}) {
    grid.Column(fixed).editable = false;
  }
  // Without GL the accounts come from the QMACCT view. The before-finder handler below sets the
  // same view again for each search and also chooses the fields shown.
  grid.Column(QM_FIELD(QMBTDT, ACCTID)).finder.ViewID =
      main().applications().gl ? "" : qm::setup::QMACCT::kRotoId;
  grid.SetCellButton(grid.ColumnOf(QM_FIELD(QMBTDT, PROCESSCMD)), "", 0);
  // Fetched once here, since CellText needs them for every switch cell it draws.
  yes_ = messages().GetMsg(23996);
  no_ = messages().GetMsg(23997);

  // The arguments are row, column, text and field name; the text in args[2] is both input and
  // result. This runs for each cell drawn, so texts are borrowed through text_if() and copied only
  // when the argument holds something else.
  grid.On(ui::events::kCellText, [this, &grid](ui::Event& e) {
    if (e.args.size() < 4) return;
    const int row = e.args[0].Int(), col = e.args[1].Int();
    const std::string* field = e.args[3].text_if();
    // Declared outside the condition because field may point to it until the handler ends.
    const std::string field_text = field != nullptr ? std::string() : e.args[3].Text();
    if (field == nullptr) field = &field_text;
    // A column shown as stored keeps the text the grid gave.
    if (DetailCellAt(col, *field) == DetailCell::kStored) return;
    const std::string* stored = e.args[2].text_if();
    e.args[2].SetText(CellText(grid, row, col, *field, stored != nullptr ? *stored : e.args[2].Text()));
  });
  // The event carries a refusal while CellTakesTyping works with a permission, so the flag is
  // inverted on the way in and again on the way out. If args[2] arrives true, allowed is false,
  // and a false answer sets args[2] to true again.
  grid.On(ui::events::kCanEdit, [this](ui::Event& e) {
    if (e.args.size() < 4) return;
    const bool refused = e.args[2].Bool();
    e.args[2] = !CellTakesTyping(e.args[3].Text(), !refused);
  });
  grid.On(ui::events::kKeyPress, [this, &grid](ui::Event& e) {
    if (e.args.empty() || e.args[0].Int() != ui::kKeySpace) return;
    // The space bar toggles a switch like a click; elsewhere it is no
    // click at all.
    const std::string field = ArgText(e, 3);
    e.args[0] = 0;
    if (Is(field, QM_FIELD(QMBTDT, SWTAXINCL1)) || Is(field, QM_FIELD(QMBTDT, SWJOB)))
      GridCellClick(grid.current_row(), field);
  });
  grid.On(ui::events::kCellClick, [this](ui::Event& e) {
    if (e.args.size() < 3) return;
    GridCellClick(e.args[0].Int(), e.args[2].Text());
  });
  // The line's commands follow the row chosen (Allocate on an entry's first
  // line), also when the record behind it was already the current one.
  grid.On(ui::events::kRowChanged, [this](ui::Event& e) {
    // While line events are suspended the commands are left alone, so code that moves through the
    // lines does not update them at each row.
    if (!e.args.empty() && !gb_.LineEventsSuspended) SetLineCommands(e.args[0].Int());
  });
  grid.On(ui::events::kCellButtonClick, [this](ui::Event& e) {
    if (e.args.size() > 2 && Is(e.args[2].Text(), QM_FIELD(QMBTDT, PROCESSCMD)))
      OptionalFieldsOfLine();
  });
  // A value or a new line the view refused: the session's errors are
  // shown; the cell keeps the typing and a refused line stays the new row.
  grid.On(ui::events::kError, [this](ui::Event&) {
    errors().Clear();
    messages().ShowErrors();
  });
  // args[2] is the field, args[3] the typed text and args[4] the refusal. The text is written back
  // in any case, because AmountChanging may have removed a minus sign.
  grid.On(ui::events::kValueChanging, [this](ui::Event& e) {
    if (e.args.size() < 5) return;
    std::string text = e.args[3].Text();
    if (!AmountChanging(e.args[2].Text(), &text)) e.args[4] = 1;
    e.args[3] = text;
  });
  grid.On(ui::events::kBeforeFinder, [this, &grid](ui::Event& e) {
    if (e.args.size() < 5) return;
    const std::string field = e.args[4].Text();
    // Sets the view for this one search in the event and the displayed fields on the column's
    // finder.
    if (Is(field, QM_FIELD(QMBTDT, ACCTID)) && !main().applications().gl) {
      e.args[1] = std::string(qm::setup::QMACCT::kRotoId);
      grid.Column(QM_FIELD(QMBTDT, ACCTID)).finder.DisplayFieldIDs = {qm::setup::QMACCT::ACCTID,
                                                                      qm::setup::QMACCT::TEXTDESC};
    } else if (Is(field, QM_FIELD(QMBTDT, TAXCLASS1))) {
      // The editor is needed only while the finder is prepared. It gets the line's present class
      // and the header's tax authority, class type and axis; the resulting view and filter are
      // then copied into the event.
      TaxClassCellEditor editor;
      editor.set_text(ds("dsQMBTDT").FieldValue(QM_FIELD(QMBTDT, TAXCLASS1)).Text());
      ui::Finder& finder = grid.Column(QM_FIELD(QMBTDT, TAXCLASS1)).finder;
      editor.PrepareFinder(
          finder, host::core::TrimmedBlanksBothEnds(HeaderValue(QM_FIELD(QMBTHD, TAXAUTH1)).Text()),
          static_cast<std::int16_t>(HeaderValue(QM_FIELD(QMBTHD, CLASSTYPE)).Int()),
          static_cast<std::int16_t>(HeaderValue(QM_FIELD(QMBTHD, CLASSAXIS)).Int()),
          kItemClassAxis);
      e.args[1] = finder.ViewID;
      e.args[2] = finder.Filter;
    }
  });

  ui::DataSource& lines = ds("dsQMBTDT");
  // A notification without arguments is passed on with reason -1, so the receiver can tell it from
  // a numbered one.
  lines.On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    DetailRecordChanged(e.args.empty() ? -1 : e.args[0].Int(), ArgText(e, 1));
  });
  lines.On(ui::events::kOnRecordChanging, [this](ui::Event& e) {
    if (e.args.size() < 2) return;
    // A true answer from DetailRecordChanging cancels the change through args[1].
    if (DetailRecordChanging(e.args[0].Int(), ArgText(e, 2))) e.args[1] = 1;
  });
  lines.On(ui::events::kOnKeyChanging, [this](ui::Event& e) {
    // A new line is about to start: Quick Mode keeps the line before.
    if (e.args.empty() || e.args[0].Int() != ui::kReasonInit || !gb_.QuickMode) return;
    try {
      ui::DataSource& d = ds("dsQMBTDT");
      // When there is no current line, the values remembered from an earlier one stay as they are.
      if (!d.Exists()) return;
      quick_source_ = d.FieldValue(QM_FIELD(QMBTDT, SRCECODE)).Text();
      quick_description_ = d.FieldValue(QM_FIELD(QMBTDT, TEXTDESC)).Text();
      quick_comments_ = d.FieldValue(QM_FIELD(QMBTDT, COMMENTS)).Text();
    } catch (...) {
      // Failing to remember the old line must not stop the new one, so the error is dropped.
      errors().Clear();
    }
  });
}

// Finds out how a column's text is made and remembers the answer per column, because the name
// comparisons would otherwise run for every cell drawn.
BatchEntryScreen::DetailCell BatchEntryScreen::DetailCellAt(int col, const std::string& field) {
  const auto of = [&] {
    if (Is(field, QM_FIELD(QMBTDT, DETAILNO))) return DetailCell::kLineNumber;
    if (Is(field, QM_FIELD(QMBTDT, DEBITAMT)) || Is(field, QM_FIELD(QMBTDT, CREDITAMT)) ||
        Is(field, QM_FIELD(QMBTDT, TOTTAX)) || Is(field, QM_FIELD(QMBTDT, TCAMTINCTX)) ||
        Is(field, QM_FIELD(QMBTDT, AMTTAX1))) {
      return DetailCell::kSourceAmount;
    }
    if (Is(field, QM_FIELD(QMBTDT, GLAMOUNT))) return DetailCell::kHomeAmount;
    if (Is(field, QM_FIELD(QMBTDT, QUANTITY))) return DetailCell::kQuantity;
    if (Is(field, QM_FIELD(QMBTDT, PROCESSCMD))) return DetailCell::kOptionalFields;
    if (Is(field, QM_FIELD(QMBTDT, SWJOB)) || Is(field, QM_FIELD(QMBTDT, SWTAXINCL1)))
      return DetailCell::kSwitch;
    return DetailCell::kStored;
  };
  // Without a valid column number there is no slot to remember the kind in, so it is worked out
  // afresh.
  if (col < 1) return of();
  if (detail_cells_.size() < static_cast<std::size_t>(col)) detail_cells_.resize(col);
  // Columns count from 1 and slots from 0, so column 5 uses slot 4. The reference is taken after
  // the resize, which could move the slots.
  auto& [known, cell] = detail_cells_[static_cast<std::size_t>(col) - 1];
  // The field name is kept with the kind, so a slot corrects itself when another field appears in
  // that column.
  if (known != field) {
    known = field;
    cell = of();
  }
  return cell;
}

std::string BatchEntryScreen::CellText(ui::ViewGrid& grid, int row, int col,
                                       const std::string& field, const std::string& stored) {
  const DetailCell cell = DetailCellAt(col, field);
  // A blank row shows no line number, and its other cells keep the grid's text, so no amounts or
  // Yes/No words appear for a line that does not exist.
  if (grid.IsBlankRow(row)) return cell == DetailCell::kLineNumber ? std::string() : stored;
  switch (cell) {
    case DetailCell::kLineNumber:
      return std::to_string(row);  // its place in the entry
    case DetailCell::kSourceAmount:
      return FormatDecimals(stored, LineDecimalsOf(grid).source);
    case DetailCell::kHomeAmount:
      return FormatDecimals(stored, LineDecimalsOf(grid).home);
    case DetailCell::kQuantity:
      return FormatDecimals(stored, LineDecimalsOf(grid).quantity);
    case DetailCell::kOptionalFields: {
      // The number of optional-field values stands in the line's VALUES.
      const int values_col = grid.ColumnOf(QM_FIELD(QMBTDT, VALUES));
      const std::string values = values_col == 0 ? std::string() : grid.FieldText(row, values_col);
      // An empty count reads as Yes, also when the VALUES column is missing. A count of 0 gives No
      // and 3 gives Yes.
      return values.empty() || Value(values).Int() > 0 ? yes_ : no_;
    }
    case DetailCell::kSwitch:
      return Value(stored).Int() != 0 ? yes_ : no_;
    case DetailCell::kStored:
      break;
  }
  return stored;
}

// Holds the decimals for one drawing of the grid, so the header is read once per draw and not once
// per amount. A draw number of 0 is never treated as a match, and the values are then read on
// every call.
const BatchEntryScreen::LineDecimals& BatchEntryScreen::LineDecimalsOf(const ui::ViewGrid& grid) {
  if (line_decimals_.draw != grid.draw() || grid.draw() == 0) {
    line_decimals_.draw = grid.draw();
    line_decimals_.source = CurrencyDecimals(HeaderValue(QM_FIELD(QMBTHD, BT2GLCURSR)).Text());
    line_decimals_.home = CurrencyDecimals(HeaderValue(QM_FIELD(QMBTHD, BT2GLCURHM)).Text());
    // Quantities take their decimals directly from the header, whereas the two amounts go through
    // their currency code.
    line_decimals_.quantity = HeaderValue(QM_FIELD(QMBTHD, GLQTYDEC)).Int();
  }
  return line_decimals_;
}

// Answers from decimals_ when the trimmed code was asked for before; otherwise it asks the
// session's data and stores the result.
int BatchEntryScreen::CurrencyDecimals(const std::string& code) {
  const std::string trimmed = host::core::TrimmedBlanksBothEnds(code);
  if (const auto known = decimals_.find(trimmed); known != decimals_.end()) return known->second;
  int decimals = -1;
  if (host::desktop::UiSession* session = UISession(); session != nullptr) {
    host::services::Currency currency;
    if (session->session().data().FindCurrency(trimmed, &currency) == 0) {
      decimals = currency.decimals;
    }
  }
  // A failed search is stored as -1 too, so an unknown code is searched for only once.
  decimals_[trimmed] = decimals;
  return decimals;
}

// Decides from the current line whether a cell may be typed in. The argument allowed is the grid's
// own answer; some fields only narrow it, while others, such as QUANTITY and GLAMOUNT, replace it
// with their own condition.
bool BatchEntryScreen::CellTakesTyping(const std::string& field, bool allowed) {
  try {
    ui::DataSource& d = ds("dsQMBTDT");
    const bool payee_entry = gb_.EntryType == 1 || gb_.EntryType == 2;
    // A function and not a value, so SWALLOCATE is read only for the fields and entry types that
    // depend on it.
    auto allocated = [&] { return d.FieldValue(QM_FIELD(QMBTDT, SWALLOCATE)).Int() != 0; };
    if (Is(field, QM_FIELD(QMBTDT, ACCTID)) || Is(field, QM_FIELD(QMBTDT, TAXCLASS1))) {
      return payee_entry ? allowed && !allocated() : allowed;
    }
    if (Is(field, QM_FIELD(QMBTDT, AMTTAX1))) {
      // Outside entry types 1 and 2 the tax amount opens only when SWMANLTX is above 0, whatever
      // the grid said.
      return payee_entry ? allowed && !allocated()
                         : d.FieldValue(QM_FIELD(QMBTDT, SWMANLTX)).Int() > 0;
    }
    if (Is(field, QM_FIELD(QMBTDT, SWMANLTX))) return payee_entry ? !allocated() : allowed;
    // These two are changed through GridCellClick, which asks its questions first; typing would
    // bypass them.
    if (Is(field, QM_FIELD(QMBTDT, SWTAXINCL1)) || Is(field, QM_FIELD(QMBTDT, SWJOB))) return false;
    if (Is(field, QM_FIELD(QMBTDT, QUANTITY)))
      return d.FieldValue(QM_FIELD(QMBTDT, ACCTQTYSW)).Int() != 0;
    if (Is(field, QM_FIELD(QMBTDT, GLAMOUNT)))
      return !UIEnabled(kSaveButton) && gb_.EntryMode == kSavedEntry;
  } catch (...) {
    // If the line can't be read, the grid's own answer applies.
    errors().Clear();
  }
  return allowed;
}

// ---- Clicks

void BatchEntryScreen::GridCellClick(int row, const std::string& field) {
  // A batch that is view-only, ready to post or retrieved ignores the click entirely, including
  // the optional fields button column.
  if (gb_.BatchViewOnly || gb_.BatchReadyToPost || gb_.BatchRetrieved) return;
  ui::ViewGrid& grid = lines_grid();
  ui::DataSource& d = ds("dsQMBTDT");
  // Only a row that is neither the blank nor the new one stands for a stored line; this decides
  // below whether a change is written at once.
  const bool stored_row = row > 0 && row != grid.blank_row() && row != grid.new_row();
  try {
    // Both flags come from the source's current record and not from the row argument, so the
    // clicked row must already be the current one.
    const bool allocation = d.FieldValue(QM_FIELD(QMBTDT, SWALLOCATE)).Int() != 0;
    const bool job = d.FieldValue(QM_FIELD(QMBTDT, SWJOB)).Int() != 0;
    bool changed = false;
    if (Is(field, QM_FIELD(QMBTDT, SWJOB))) {
      if (allocation && (gb_.EntryType == 1 || gb_.EntryType == 2)) return;
      if (!job) {
        // Switching the job flag on needs no question; switching it off happens only after a Yes.
        changed = d.Put(QM_FIELD(QMBTDT, SWJOB), Value(1), true);
      } else if (messages().AskYesNo(messages().GetMsg(26826), messages().MsgTitle) ==
                 ui::kAnswerYes) {
        changed = d.Put(QM_FIELD(QMBTDT, SWJOB), Value(0), true);
      }
    } else if (Is(field, QM_FIELD(QMBTDT, SWTAXINCL1))) {
      // The tax switch stays fixed on an allocated line of an entry with a nonzero type, and on
      // any line whose SWMANLTX is 2.
      if ((allocation && HeaderValue(QM_FIELD(QMBTHD, ENTRYTYPE)).Int() != 0) ||
          d.FieldValue(QM_FIELD(QMBTDT, SWMANLTX)).Int() == 2) {
        return;
      }
      if (job) {
        // Here Yes means leaving the line as it is, the reverse of the question for the job switch
        // above. Any other answer clears the job flag and goes on to the tax switch.
        if (messages().AskYesNo(messages().GetMsg(26834), messages().MsgTitle) == ui::kAnswerYes) {
          return;
        }
        d.Put(QM_FIELD(QMBTDT, SWJOB), Value(0), true);
      }
      // Read only now, after the job flag may have been cleared, so the toggle starts from the
      // line's present state.
      const bool included = d.FieldValue(QM_FIELD(QMBTDT, SWTAXINCL1)).Int() != 0;
      try {
        changed = d.Put(QM_FIELD(QMBTDT, SWTAXINCL1), Value(included ? 0 : 1), true);
      } catch (...) {
        errors().Clear();
        messages().ShowErrors();
      }
      // A refusal can also come as a return code without an exception, so it is checked separately
      // and the change is not counted.
      if (d.LastReturnCode() == kRefusedPut) {
        messages().ShowErrors();
        changed = false;
      }
    } else if (Is(field, QM_FIELD(QMBTDT, PROCESSCMD))) {
      OptionalFieldsOfLine();
    } else if (Is(field, QM_FIELD(QMBTDT, GLAMOUNT))) {
      // CellTakesTyping keeps GLAMOUNT closed while Save is enabled; this tells the user why.
      if (UIEnabled(kSaveButton) && gb_.EntryMode != kNoEntryInEdit) {
        messages().ShowInfoMsg("You cannot edit the GL amount field until the entry has been saved.");
      }
    }
    // A stored line keeps its switch at once, as a typed cell does.
    if (changed && stored_row) {
      d.Update();
      grid.ReadRow(row);
    } else if (changed && row > 0) {
      // A new line is only redrawn. It is not updated here, so it stays unsaved until the grid
      // stores it.
      grid.ReadRow(row);
    }
  } catch (...) {
    errors().Clear();
    messages().ShowErrors();
  }
  MarkEntryChanged();
}

// Returns false to refuse the typed amount, and may rewrite the text. Fields other than the debit
// and credit amounts pass at once, as does everything while line_guard_ is set.
bool BatchEntryScreen::AmountChanging(const std::string& field, std::string* text) {
  if (line_guard_) return true;
  if (!Is(field, QM_FIELD(QMBTDT, DEBITAMT)) && !Is(field, QM_FIELD(QMBTDT, CREDITAMT)))
    return true;
  try {
    ui::DataSource& d = ds("dsQMBTDT");
    // An amount is typed as its absolute value.
    host::core::Decimal typed;
    // Typing -25 becomes 25. Text that does not parse is left alone here.
    if (host::core::Decimal::Parse(host::core::TrimmedBlanksBothEnds(*text), &typed) == host::status::kOk &&
        typed.Sign() < 0) {
      *text = typed.Abs().ToString();
    }
    // Compared as numbers and after the sign is gone, so 25 typed over 25.00 is no change and
    // raises no question.
    const bool differs = Value(*text).Number() != d.FieldValue(field).Number();
    if (differs && d.FieldValue(QM_FIELD(QMBTDT, SWJOB)).Int() != 0) {
      // Yes keeps the job and refuses the new amount, leaving before the entry is marked as
      // changed. Any other answer gives up the job flag and accepts the amount.
      if (messages().AskYesNo(messages().GetMsg(26816), messages().MsgTitle) == ui::kAnswerYes) {
        return false;  // the amount the line had stays
      }
      d.Put(QM_FIELD(QMBTDT, SWJOB), Value(0), true);
    }
    // An amount of its own takes the line out of the automatic allocation.
    if (differs && d.FieldValue(QM_FIELD(QMBTDT, ALLOCMODE)).Int() == 1)
      d.Put(QM_FIELD(QMBTDT, ALLOCMODE), Value(0), false);
    // Entering the debit column clears the refund state even when the amount is the same as
    // before.
    if (Is(field, QM_FIELD(QMBTDT, DEBITAMT))) refund_ = false;
  } catch (...) {
    // An error during these checks does not refuse the amount: the method still marks the entry
    // and returns true.
    errors().Clear();
  }
  MarkEntryChanged();
  return true;
}
}  // namespace screens::batch_entry
