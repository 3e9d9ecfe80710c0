// The detail grid avlcQMBTDT: its columns and cell texts, what a cell may
// take, the clicks and the space bar on the switches, the amounts' question,
// the line source's notifications, the walk over the entry's lines, the
// tax on the screen and the notifications of the other entry sources.
#include <cmath>
#include <cstdio>
#include <string>

#include "QMACCT/layout.h"
#include "QMOFD/layout.h"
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

namespace QMOFD = qm::setup::QMOFD;

namespace ui = host::ui;
using framework::kSaveButton;
using ui::Value;

namespace {

// The grid's columns in order, each with its caption in the screen library
// (0: the field's description).
struct DetailColumn {
  const char* field;
  std::int32_t caption;
};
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

// Reasons of a record-changed notification that move to another line.
bool MovedToAnotherLine(std::int32_t reason) {
  return reason == ui::kReasonRead || reason == ui::kReasonNext ||
         reason == ui::kReasonPrevious || reason == ui::kReasonEnd ||
         reason == ui::kReasonPosition;
}

bool Is(const std::string& field, const char* name) { return field == name; }

// A field of the numbered set (AMTTAX1 .. AMTTAX5).
bool OfSet(const std::string& field, const char* prefix) {
  const std::string p = prefix;
  return field.size() == p.size() + 1 && field.compare(0, p.size(), p) == 0 &&
         field.back() >= '1' && field.back() <= '5';
}

}  // namespace

std::string FormatDecimals(const std::string& text, int decimals) {
  if (decimals < 0) return text;
  host::core::Decimal value, rounded;
  if (host::core::Decimal::Parse(Trimmed(text), &value) != host::status::kOk ||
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
  ui::ViewGrid& grid = lines_grid();
  ShowJobsColumn();
  const auto texts = screen_resources();
  for (const DetailColumn& c : kDetailColumns) {
    if (grid.ColumnOf(c.field) == 0 || c.caption == 0 || !texts) continue;
    grid.Column(c.field).caption = texts->GetResString(c.caption);
  }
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
  grid.Column(QM_FIELD(QMBTDT, ACCTID)).finder.ViewID =
      main().applications().gl ? "" : qm::setup::QMACCT::kRotoId;
  grid.SetCellButton(grid.ColumnOf(QM_FIELD(QMBTDT, PROCESSCMD)), "", 0);
  yes_ = messages().GetMsg(23996);
  no_ = messages().GetMsg(23997);

  grid.On(ui::events::kCellText, [this](ui::Event& e) {
    if (e.args.size() < 4) return;
    e.args[2] = CellText(e.args[0].Int(), e.args[3].Text(), e.args[2].Text());
  });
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
  grid.On(ui::events::kValueChanging, [this](ui::Event& e) {
    if (e.args.size() < 5) return;
    std::string text = e.args[3].Text();
    if (!AmountChanging(e.args[2].Text(), &text)) e.args[4] = 1;
    e.args[3] = text;
  });
  grid.On(ui::events::kBeforeFinder, [this, &grid](ui::Event& e) {
    if (e.args.size() < 5) return;
    const std::string field = e.args[4].Text();
    if (Is(field, QM_FIELD(QMBTDT, ACCTID)) && !main().applications().gl) {
      e.args[1] = std::string(qm::setup::QMACCT::kRotoId);
      grid.Column(QM_FIELD(QMBTDT, ACCTID)).finder.DisplayFieldIDs = {qm::setup::QMACCT::ACCTID,
                                                                      qm::setup::QMACCT::TEXTDESC};
    } else if (Is(field, QM_FIELD(QMBTDT, TAXCLASS1))) {
      TaxClassCellEditor editor;
      editor.set_text(ds("dsQMBTDT").FieldValue(QM_FIELD(QMBTDT, TAXCLASS1)).Text());
      ui::Finder& finder = grid.Column(QM_FIELD(QMBTDT, TAXCLASS1)).finder;
      editor.PrepareFinder(
          finder, Trimmed(HeaderValue(QM_FIELD(QMBTHD, TAXAUTH1)).Text()),
          static_cast<std::int16_t>(HeaderValue(QM_FIELD(QMBTHD, CLASSTYPE)).Int()),
          static_cast<std::int16_t>(HeaderValue(QM_FIELD(QMBTHD, CLASSAXIS)).Int()),
          kItemClassAxis);
      e.args[1] = finder.ViewID;
      e.args[2] = finder.Filter;
    }
  });

  ui::DataSource& lines = ds("dsQMBTDT");
  lines.On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    DetailRecordChanged(e.args.empty() ? -1 : e.args[0].Int(), ArgText(e, 1));
  });
  lines.On(ui::events::kOnRecordChanging, [this](ui::Event& e) {
    if (e.args.size() < 2) return;
    if (DetailRecordChanging(e.args[0].Int(), ArgText(e, 2))) e.args[1] = 1;
  });
  lines.On(ui::events::kOnKeyChanging, [this](ui::Event& e) {
    // A new line is about to start: Quick Mode keeps the line before.
    if (e.args.empty() || e.args[0].Int() != ui::kReasonInit || !gb_.QuickMode) return;
    try {
      ui::DataSource& d = ds("dsQMBTDT");
      if (!d.Exists()) return;
      quick_source_ = d.FieldValue(QM_FIELD(QMBTDT, SRCECODE)).Text();
      quick_description_ = d.FieldValue(QM_FIELD(QMBTDT, TEXTDESC)).Text();
      quick_comments_ = d.FieldValue(QM_FIELD(QMBTDT, COMMENTS)).Text();
    } catch (...) {
      errors().Clear();
    }
  });
}

std::string BatchEntryScreen::CellText(int row, const std::string& field,
                                       const std::string& stored) {
  ui::ViewGrid& grid = lines_grid();
  if (row == grid.blank_row())
    return Is(field, QM_FIELD(QMBTDT, DETAILNO)) ? std::string() : stored;
  if (Is(field, QM_FIELD(QMBTDT, DETAILNO))) return std::to_string(row);  // its place in the entry
  if (Is(field, QM_FIELD(QMBTDT, DEBITAMT)) || Is(field, QM_FIELD(QMBTDT, CREDITAMT)) ||
      Is(field, QM_FIELD(QMBTDT, TOTTAX)) || Is(field, QM_FIELD(QMBTDT, TCAMTINCTX)) ||
      Is(field, QM_FIELD(QMBTDT, AMTTAX1))) {
    return FormatDecimals(stored,
                          CurrencyDecimals(HeaderValue(QM_FIELD(QMBTHD, BT2GLCURSR)).Text()));
  }
  if (Is(field, QM_FIELD(QMBTDT, GLAMOUNT))) {
    return FormatDecimals(stored,
                          CurrencyDecimals(HeaderValue(QM_FIELD(QMBTHD, BT2GLCURHM)).Text()));
  }
  if (Is(field, QM_FIELD(QMBTDT, QUANTITY)))
    return FormatDecimals(stored, HeaderValue(QM_FIELD(QMBTHD, GLQTYDEC)).Int());
  if (Is(field, QM_FIELD(QMBTDT, PROCESSCMD))) {
    // The number of optional-field values stands in the line's VALUES.
    const int col = grid.ColumnOf(QM_FIELD(QMBTDT, VALUES));
    const std::string values = col == 0 ? std::string() : grid.FieldText(row, col);
    return values.empty() || Value(values).Int() > 0 ? yes_ : no_;
  }
  if (Is(field, QM_FIELD(QMBTDT, SWJOB)) || Is(field, QM_FIELD(QMBTDT, SWTAXINCL1))) {
    return Value(stored).Int() != 0 ? yes_ : no_;
  }
  return stored;
}

int BatchEntryScreen::CurrencyDecimals(const std::string& code) {
  const std::string trimmed = Trimmed(code);
  if (const auto known = decimals_.find(trimmed); known != decimals_.end()) return known->second;
  int decimals = -1;
  if (host::desktop::UiSession* session = UISession(); session != nullptr) {
    host::services::Currency currency;
    if (session->session().data().FindCurrency(trimmed, &currency) == 0) {
      decimals = currency.decimals;
    }
  }
  decimals_[trimmed] = decimals;
  return decimals;
}

bool BatchEntryScreen::CellTakesTyping(const std::string& field, bool allowed) {
  try {
    ui::DataSource& d = ds("dsQMBTDT");
    const bool payee_entry = gb_.EntryType == 1 || gb_.EntryType == 2;
    auto allocated = [&] { return d.FieldValue(QM_FIELD(QMBTDT, SWALLOCATE)).Int() != 0; };
    if (Is(field, QM_FIELD(QMBTDT, ACCTID)) || Is(field, QM_FIELD(QMBTDT, TAXCLASS1))) {
      return payee_entry ? allowed && !allocated() : allowed;
    }
    if (Is(field, QM_FIELD(QMBTDT, AMTTAX1))) {
      return payee_entry ? allowed && !allocated()
                         : d.FieldValue(QM_FIELD(QMBTDT, SWMANLTX)).Int() > 0;
    }
    if (Is(field, QM_FIELD(QMBTDT, SWMANLTX))) return payee_entry ? !allocated() : allowed;
    if (Is(field, QM_FIELD(QMBTDT, SWTAXINCL1)) || Is(field, QM_FIELD(QMBTDT, SWJOB))) return false;
    if (Is(field, QM_FIELD(QMBTDT, QUANTITY)))
      return d.FieldValue(QM_FIELD(QMBTDT, ACCTQTYSW)).Int() != 0;
    if (Is(field, QM_FIELD(QMBTDT, GLAMOUNT)))
      return !UIEnabled(kSaveButton) && gb_.EntryMode == kSavedEntry;
  } catch (...) {
    errors().Clear();
  }
  return allowed;
}

// ---- Clicks

void BatchEntryScreen::GridCellClick(int row, const std::string& field) {
  if (gb_.BatchViewOnly || gb_.BatchReadyToPost || gb_.BatchRetrieved) return;
  ui::ViewGrid& grid = lines_grid();
  ui::DataSource& d = ds("dsQMBTDT");
  const bool stored_row = row > 0 && row != grid.blank_row() && row != grid.new_row();
  try {
    const bool allocation = d.FieldValue(QM_FIELD(QMBTDT, SWALLOCATE)).Int() != 0;
    const bool job = d.FieldValue(QM_FIELD(QMBTDT, SWJOB)).Int() != 0;
    bool changed = false;
    if (Is(field, QM_FIELD(QMBTDT, SWJOB))) {
      if (allocation && (gb_.EntryType == 1 || gb_.EntryType == 2)) return;
      if (!job) {
        changed = d.Put(QM_FIELD(QMBTDT, SWJOB), Value(1), true);
      } else if (messages().AskYesNo(messages().GetMsg(26826), messages().MsgTitle) ==
                 ui::kAnswerYes) {
        changed = d.Put(QM_FIELD(QMBTDT, SWJOB), Value(0), true);
      }
    } else if (Is(field, QM_FIELD(QMBTDT, SWTAXINCL1))) {
      if ((allocation && HeaderValue(QM_FIELD(QMBTHD, ENTRYTYPE)).Int() != 0) ||
          d.FieldValue(QM_FIELD(QMBTDT, SWMANLTX)).Int() == 2) {
        return;
      }
      if (job) {
        if (messages().AskYesNo(messages().GetMsg(26834), messages().MsgTitle) == ui::kAnswerYes) {
          return;
        }
        d.Put(QM_FIELD(QMBTDT, SWJOB), Value(0), true);
      }
      const bool included = d.FieldValue(QM_FIELD(QMBTDT, SWTAXINCL1)).Int() != 0;
      try {
        changed = d.Put(QM_FIELD(QMBTDT, SWTAXINCL1), Value(included ? 0 : 1), true);
      } catch (...) {
        errors().Clear();
        messages().ShowErrors();
      }
      if (d.LastReturnCode() == kRefusedPut) {
        messages().ShowErrors();
        changed = false;
      }
    } else if (Is(field, QM_FIELD(QMBTDT, PROCESSCMD))) {
      OptionalFieldsOfLine();
    } else if (Is(field, QM_FIELD(QMBTDT, GLAMOUNT))) {
      if (UIEnabled(kSaveButton) && gb_.EntryMode != kNoEntryInEdit) {
        messages().ShowInfoMsg("You cannot edit the GL amount field until the entry has been saved.");
      }
    }
    // A stored line keeps its switch at once, as a typed cell does.
    if (changed && stored_row) {
      d.Update();
      grid.ReadRow(row);
    } else if (changed && row > 0) {
      grid.ReadRow(row);
    }
  } catch (...) {
    errors().Clear();
    messages().ShowErrors();
  }
  MarkEntryChanged();
}

bool BatchEntryScreen::AmountChanging(const std::string& field, std::string* text) {
  if (line_guard_) return true;
  if (!Is(field, QM_FIELD(QMBTDT, DEBITAMT)) && !Is(field, QM_FIELD(QMBTDT, CREDITAMT)))
    return true;
  try {
    ui::DataSource& d = ds("dsQMBTDT");
    // An amount is typed as its absolute value.
    host::core::Decimal typed;
    if (host::core::Decimal::Parse(Trimmed(*text), &typed) == host::status::kOk &&
        typed.Sign() < 0) {
      *text = typed.Abs().ToString();
    }
    const bool differs = Value(*text).Number() != d.FieldValue(field).Number();
    if (differs && d.FieldValue(QM_FIELD(QMBTDT, SWJOB)).Int() != 0) {
      if (messages().AskYesNo(messages().GetMsg(26816), messages().MsgTitle) == ui::kAnswerYes) {
        return false;  // the amount the line had stays
      }
      d.Put(QM_FIELD(QMBTDT, SWJOB), Value(0), true);
    }
    // An amount of its own takes the line out of the automatic allocation.
    if (differs && d.FieldValue(QM_FIELD(QMBTDT, ALLOCMODE)).Int() == 1)
      d.Put(QM_FIELD(QMBTDT, ALLOCMODE), Value(0), false);
    if (Is(field, QM_FIELD(QMBTDT, DEBITAMT))) refund_ = false;
  } catch (...) {
    errors().Clear();
  }
  MarkEntryChanged();
  return true;
}

// ---- The line source's notifications

bool BatchEntryScreen::DetailRecordChanging(std::int32_t reason, const std::string&) {
  if (line_guard_ || gb_.Saving || gb_.LineEventsSuspended || reason == ui::kReasonInit) {
    return false;
  }
  if (reason != ui::kReasonDelete) return false;
  ui::DataSource& d = ds("dsQMBTDT");
  try {
    if (d.FieldValue(QM_FIELD(QMBTDT, SWALLOCATE)).Int() != 0) {
      const std::string type = Trimmed(control().Item("fecQMBTHD_ENTRYTYPE").Get(ui::props::kText).Text());
      messages().ShowErrorMsg("You cannot delete the detail of an " + type +
                              " entry. Delete the entire entry.");
      d.Read();
      return true;
    }
    if (d.FieldValue(QM_FIELD(QMBTDT, DETAILNO)).Int() > 0) {
      if (messages().AskYesNo(messages().GetMsg(20412), messages().MsgTitle) != ui::kAnswerYes) {
        return true;
      }
    } else if (BatchValue(QM_FIELD(QMBCTL, BATCHTYPE)).Int() != kTransferBatch) {
      Enable("fecQMBTHD_BT2GLCURSR",
             !gb_.BatchViewOnly && !gb_.BatchReadyToPost && !gb_.BatchRetrieved);
    }
  } catch (...) {
    errors().Clear();
  }
  if (!gb_.BatchViewOnly && !gb_.BatchReadyToPost) Enable(kSaveButton, true);
  return false;
}

void BatchEntryScreen::DetailRecordChanged(std::int32_t reason, const std::string& field) {
  if (line_guard_ || gb_.Saving) return;
  line_guard_ = true;
  ui::DataSource& d = ds("dsQMBTDT");
  ui::ViewGrid& grid = lines_grid();
  auto show = [this](const char* control_name) {
    try {
      static_cast<ui::FieldEditControl&>(control().Item(control_name)).RecordShown();
    } catch (...) {
      errors().Clear();
    }
  };
  auto read_row = [&] {
    const int row = grid.current_row();
    if (row > 0) TryStep([&] { grid.ReadRow(row); });
  };
  if (!gb_.BatchViewOnly) {
    TryStep([&] {
      entry_total_ = HeaderValue(QM_FIELD(QMBTHD, TOTAMOUNT)).Number();
      entry_total_owed_ = false;
    });
  }
  switch (reason) {
    case ui::kReasonInit: {
      TryStep([&] { SetLineCommands(grid.current_row()); });
      TryStep([&] {
        d.Put(QM_FIELD(QMBTDT, PROCESSCMD), Value(0), false);
        d.Process();
      });
      if (gb_.QuickMode) {
        // The source code first: its own description would replace the
        // one carried.
        TryStep([&] {
          if (!quick_source_.empty()) d.Put(QM_FIELD(QMBTDT, SRCECODE), Value(quick_source_), true);
        });
        TryStep([&] {
          d.Put(QM_FIELD(QMBTDT, TEXTDESC),
                Value(quick_description_.empty() ? HeaderValue(QM_FIELD(QMBTHD, TEXTDESC)).Text()
                                                 : quick_description_),
                true);
        });
        TryStep([&] { d.Put(QM_FIELD(QMBTDT, COMMENTS), Value(quick_comments_), true); });
      }
      read_row();
      // While a new entry or a batch is being prepared the line load that
      // follows clears the guard (and so does the end of the preparation).
      if (gb_.LineEventsSuspended || gb_.NewEntryPreparing || gb_.BatchOpening) return;
      if (BatchValue(QM_FIELD(QMBCTL, SWDFLTSRCE)).Int() != 0) {
        TryStep([&] {
          d.Put(QM_FIELD(QMBTDT, PROCESSCMD), Value(6), false);
          d.Process();
          d.Put(QM_FIELD(QMBTDT, PROCESSCMD), Value(0), false);
        });
        read_row();
      }
      if (!gb_.BatchViewOnly && !gb_.BatchReadyToPost) Enable(kSaveButton, true);
      break;
    }
    case ui::kReasonInsert:
    case ui::kReasonProcess:
    case ui::kReasonDelete:
      show("fecQMBTHD_TOTAMOUNT");
      if (gb_.TaxColumnsShown) show("fecQMBTHD_TOTTAX");
      if (reason == ui::kReasonInsert) {
        Enable("fecQMBCTL_BANKCODE", false);
        // The line just stored is the line shown: its commands follow it
        // (Allocate for an entry's first line), as when the user comes to it.
        TryStep([&] { SetLineCommands(grid.new_row() != 0 ? grid.new_row() : grid.current_row()); });
      }
      if (reason != ui::kReasonProcess) TryStep([&] { UpdateCurrencyLock(); });
      break;
    case ui::kReasonField:
      if (Is(field, QM_FIELD(QMBTDT, SRCECODE)) || Is(field, QM_FIELD(QMBTDT, ACCTID))) {
        read_row();
        if (Is(field, QM_FIELD(QMBTDT, SRCECODE))) Enable("fecQMBTHD_ENTRYTYPE", false);
        if (HeaderValue(QM_FIELD(QMBTHD, NODETAILS)).Int() == 0 && gb_.TaxColumnsShown &&
            gb_.EntryType == 0) {
          show("fecQMBTHD_CLASSTYPE");
        }
      } else if (Is(field, QM_FIELD(QMBTDT, DEBITAMT)) || Is(field, QM_FIELD(QMBTDT, CREDITAMT))) {
        read_row();
        TryStep([&] { RefreshTaxTotals(); });
      } else if (Is(field, QM_FIELD(QMBTDT, GLAMOUNT))) {
        show("fecQMBTHD_BT2GLRATE");
        TryStep([&] { d.Update(); });
        read_row();
        if (!gb_.BatchViewOnly && !gb_.BatchReadyToPost) Enable(kSaveButton, true);
      } else if (OfSet(field, "AMTTAX") || OfSet(field, "BASETAX")) {
        TryStep([&] { CalculateLineTax(); });
      } else if (OfSet(field, "SWTAXINCL") || OfSet(field, "TAXCLASS")) {
        if (Is(field, QM_FIELD(QMBTDT, SWTAXINCL1)) || Is(field, QM_FIELD(QMBTDT, TAXCLASS1)))
          TryStep([&] { RefreshTaxTotals(); });
      } else if (Is(field, QM_FIELD(QMBTDT, SWMANLTX))) {
        if (d.FieldValue(QM_FIELD(QMBTDT, SWMANLTX)).Int() == 0) TryStep([&] { CalculateLineTax(); });
        read_row();
      }
      // The job switch decides the Jobs button.
      if (Is(field, QM_FIELD(QMBTDT, SWJOB))) UpdateJobsButton();
      MarkEntryChanged();
      break;
    default:
      if (MovedToAnotherLine(reason)) {
        TryStep([&] { SetLineCommands(grid.current_row()); });
        UpdateJobsButton();
      }
      break;
  }
  if (reason == ui::kReasonInsert || reason == ui::kReasonDelete ||
      reason == ui::kReasonUpdate || reason == ui::kReasonFields) {
    MarkEntryChanged();
  }
  if (d.LastReturnCode() != 0) messages().ShowErrors();
  line_guard_ = false;
}

// ---- The entry's lines

// What the entry's lines decide is read from the few lines that decide it,
// not from a walk of every line: the first line (the refund flag, the job
// column), the second (the job column), the last (the amount columns follow
// the last line that sets them) and, for an A/P or A/R entry whose first and
// last lines do not allocate, whether another line does (one count). The
// lines' sum is owed until it is asked for (EntryTotal): nothing shown
// depends on it, and a line's change replaces it with the header's total.
void BatchEntryScreen::ScanEntryLines() {
  if (!RequeryDetails()) return;
  line_guard_ = true;
  try {
    ui::DataSource& walk = ds("dsQMBTDT_Search");
    ui::DataSource& current = ds("dsQMBTDT");
    const bool jobs = main().applications().pm;
    const bool payee_entry = gb_.EntryType == 1 || gb_.EntryType == 2;
    const bool transfer = BatchValue(QM_FIELD(QMBCTL, BATCHTYPE)).Int() == kTransferBatch;
    const auto allocates = [&] {
      return payee_entry && walk.FieldValue(QM_FIELD(QMBTDT, SWALLOCATE)).Int() != 0;
    };
    if (walk.GoTop()) {
      host::core::Decimal amount;
      host::core::Decimal::Parse(Trimmed(walk.FieldValue(QM_FIELD(QMBTDT, DTLAMOUNT)).Text()), &amount);
      refund_ = amount.Sign() < 0 && gb_.EntryType == 2;
      bool any_allocates = allocates();
      bool last_allocates = any_allocates;
      // One line or more: a second, and the last when it is another.
      const bool more = walk.GoNext();
      if (jobs && (more || gb_.EntryType == 0)) lines_grid().Column(QM_FIELD(QMBTDT, SWJOB)).editable = true;
      if (more && walk.GoBottom()) {
        last_allocates = allocates();
        any_allocates = any_allocates || last_allocates ||
                        (payee_entry &&
                         walk.FilterCount(walk.Get(ui::props::kBrowseFilter).Text() +
                                              " AND " + QM_FIELD(QMBTDT, SWALLOCATE) + " != 0",
                                          walk.Get(ui::props::kOrder).Int()) > 0);
      }
      // Every allocation line shows or hides the amount columns by the
      // current line's mode, every other line (outside a transfer batch)
      // shows them: the last line that does decides.
      // A last allocation line stored without a mode decides nothing, and
      // the current line's mode is put as 0.
      if (last_allocates && walk.FieldValue(QM_FIELD(QMBTDT, ALLOCMODE)).empty()) {
        if (current.Exists()) current.Put(QM_FIELD(QMBTDT, ALLOCMODE), Value(0), false);
      } else if (last_allocates || (transfer && any_allocates)) {
        SetAmountColumnsHidden(current.FieldValue(QM_FIELD(QMBTDT, ALLOCMODE)).Int() ==
                               kAppliesDocument);
      } else if (!transfer) {
        SetAmountColumnsHidden(false);
      }
      if (any_allocates) Enable("fecQMBTHD_BT2GLCURSR", false);
    }
    Enable("fecQMBTHD_ENTRYTYPE", HeaderValue(QM_FIELD(QMBTHD, NODETAILS)).Int() <= 0 &&
                                      !gb_.BatchViewOnly && !gb_.BatchReadyToPost);
    entry_total_owed_ = true;
  } catch (...) {
    messages().ShowErrorMsg(CaughtText());
  }
  line_guard_ = false;
}

double BatchEntryScreen::EntryTotal() {
  if (!entry_total_owed_) return entry_total_;
  const bool guard = line_guard_;
  line_guard_ = true;
  try {
    ui::DataSource& walk = ds("dsQMBTDT_Search");
    host::core::Decimal total = host::core::Decimal::FromInt(0);
    for (bool more = walk.GoTop(); more; more = walk.GoNext()) {
      host::core::Decimal amount, sum;
      if (host::core::Decimal::Parse(Trimmed(walk.FieldValue(QM_FIELD(QMBTDT, DTLAMOUNT)).Text()),
                                     &amount) == host::status::kOk &&
          total.Add(amount, &sum) == host::status::kOk) {
        total = sum;
      }
    }
    entry_total_ = Value(total.ToString()).Number();
    entry_total_owed_ = false;
  } catch (...) {
    errors().Clear();
  }
  line_guard_ = guard;
  return entry_total_;
}

// ---- What follows the line

void BatchEntryScreen::SetLineCommands(std::int32_t record) {
  ui::ViewGrid& grid = lines_grid();
  const bool payee_entry = gb_.EntryType == 1 || gb_.EntryType == 2;
  if (main().applications().pm && grid.ColumnOf(QM_FIELD(QMBTDT, SWJOB)) != 0) {
    grid.Column(QM_FIELD(QMBTDT, SWJOB)).editable = !(record == 1 && payee_entry);
  }
  if (!payee_entry) return;
  if (Shown("APP_Tax_Button")) Enable("APP_Tax_Button", record == 1 ? gb_.BankCashAccount : true);
  const std::string code = Trimmed(HeaderValue(QM_FIELD(QMBTHD, MISCCODE)).Text());
  std::string name;
  try {
    name = ds("dsQMBTMS").FieldValue(QM_FIELD(QMBTMS, NAME)).Text();
  } catch (...) {
    errors().Clear();
  }
  if (code.empty() || name == gb_.NotFoundName) return;
  if (!gb_.EntryChequePrinted || gb_.BatchViewOnly) Enable("APP_Allocate_Button", record == 1);
}

void BatchEntryScreen::UpdateGLAmountColumn() {
  try {
    ui::GridColumn& column = lines_grid().Column(QM_FIELD(QMBTDT, GLAMOUNT));
    column.visible = Trimmed(HeaderValue(QM_FIELD(QMBTHD, BT2GLCURSR)).Text()) !=
                     Trimmed(HeaderValue(QM_FIELD(QMBTHD, BT2GLCURHM)).Text());
    column.editable = gb_.EntryType == 0;
  } catch (...) {
    errors().Clear();
  }
}

void BatchEntryScreen::RefreshTaxTotals() {
  if (!gb_.TaxColumnsShown) return;
  ui::DataSource& d = ds("dsQMBTDT");
  if (d.Exists()) d.Update();
  if (const int row = lines_grid().current_row(); row > 0) lines_grid().ReadRow(row);
  for (const char* name : {"fecQMBTHD_TOTTAX", "fecQMBTHD_TOTAMOUNT"}) {
    static_cast<ui::FieldEditControl&>(control().Item(name)).RecordShown();
  }
  if (!UIEnabled("APP_Tax_Button")) Enable("APP_Tax_Button", true);
}

void BatchEntryScreen::CalculateLineTax() {
  ui::DataSource& d = ds("dsQMBTDT");
  d.Put(QM_FIELD(QMBTDT, PROCESSCMD), Value(4), false);
  d.Process();
  d.Put(QM_FIELD(QMBTDT, PROCESSCMD), Value(0), false);
  RefreshTaxTotals();
}

void BatchEntryScreen::SetupTaxControls() {
  const bool tax = BatchValue(QM_FIELD(QMBCTL, SWTAXTRACK)).Int() != 0;
  gb_.BankTracksTax = gb_.TaxColumnsShown = tax;
  if (!gb_.BatchViewOnly || ds("dsQMBTHD").Exists()) {
    SetShown("fecQMBTHD_TAXGROUP", tax);
    SetShown("fecQMBTHD_CLASSTYPE", tax);
    SetShown("APP_Tax_Button", tax);
    bool allocation = false;
    try {
      allocation = ds("dsQMBTDT").FieldValue(QM_FIELD(QMBTDT, SWALLOCATE)).Int() != 0;
    } catch (...) {
      errors().Clear();
    }
    Enable("APP_Tax_Button", !allocation || gb_.BankCashAccount);
  }
  SetAmountColumnsHidden(false);
  SetupTaxColumns();
  if (gb_.TaxLabel.empty()) gb_.TaxLabel = messages().GetMsg(20435);
  try {
    control().Item("lblTaxTotal").Set(ui::props::kCaption, messages().GetMsg(20461, gb_.TaxLabel));
  } catch (...) {
    errors().Clear();
  }
  SetShown("lblTaxTotal", tax);
  SetShown("fecQMBTHD_TOTTAX", tax);
  ArrangeRightColumn();
}

void BatchEntryScreen::SetupTaxColumns() {
  ui::ViewGrid& grid = lines_grid();
  const bool one =
      gb_.TaxColumnsShown && Trimmed(HeaderValue(QM_FIELD(QMBTHD, TAXAUTH2)).Text()).empty();
  for (const char* field : {QM_FIELD(QMBTDT, TAXCLASS1), QM_FIELD(QMBTDT, SWTAXINCL1),
                            QM_FIELD(QMBTDT, SWMANLTX), QM_FIELD(QMBTDT, AMTTAX1)}) {
    grid.Column(field).visible = one;
  }
  grid.Column(QM_FIELD(QMBTDT, TOTTAX)).visible = gb_.TaxColumnsShown && !one;
}

// ---- The other entry sources

void BatchEntryScreen::ListenToEntrySources() {
  auto reason_of = [](const ui::Event& e) { return e.args.empty() ? -1 : e.args[0].Int(); };
  ds("dsQMBTHDO").On(ui::events::kOnRecordChanged, [this, reason_of](ui::Event& e) {
    const std::int32_t reason = reason_of(e);
    if (reason == ui::kReasonDelete || reason == ui::kReasonField) MarkEntryChanged();
  });
  ds("dsQMBTDTO").On(ui::events::kOnRecordChanged, [this, reason_of](ui::Event& e) {
    const std::int32_t reason = reason_of(e);
    if (reason == ui::kReasonInsert || reason == ui::kReasonDelete) {
      const int row = lines_grid().current_row();
      if (row > 0 && ds("dsQMBTDT").Exists()) {
        try {
          lines_grid().ReadRow(row);
        } catch (...) {
          errors().Clear();
        }
      }
    }
    if (reason == ui::kReasonDelete || reason == ui::kReasonField) MarkEntryChanged();
  });
  for (const auto& [name, location] :
       {std::pair<const char*, std::int32_t>{"dsQMBTHDO", 0}, {"dsQMBTDTO", 1}}) {
    ui::DataSource* values = &ds(name);
    const std::int32_t where = location;
    values->On(ui::events::kOnRecordChanging, [this, values, where, reason_of](ui::Event& e) {
      if (reason_of(e) != ui::kReasonDelete || e.args.size() < 2) return;
      if (RequiredOptionalField(*values, where)) e.args[1] = 1;
    });
  }
  // A document's change on an open A/P or A/R document enables Save, never
  // on a batch that may only be looked at (whichever ledger).
  for (const char* name : {"dsAPOBS", "dsAROBS"}) {
    ds(name).On(ui::events::kOnRecordChanged, [this, reason_of](ui::Event& e) {
      if (gb_.HoldOpenDocEvents || gb_.Saving || !ApplyFormLoaded) return;
      if (reason_of(e) != ui::kReasonField) return;
      if (Is(ArgText(e, 1), QM_FIELD(QMALLOC, DISCOUNT))) messages().ShowErrors();
      if (!gb_.BatchViewOnly && !gb_.BatchReadyToPost) Enable(kSaveButton, true);
    });
  }
}

bool BatchEntryScreen::RequiredOptionalField(ui::DataSource& values, std::int32_t location) {
  ui::DataSource* setup = gb_.OptFieldSetupDS;
  if (setup == nullptr || !setup->active()) return false;
  try {
    const std::string field = values.FieldValue("OPTFIELD").Text();
    setup->Init();
    setup->Put(QM_FIELD(QMOFD, LOCATION), Value(location), false);
    setup->Put(QM_FIELD(QMOFD, OPTFIELD), Value(field), false);
    if (!setup->Read() || setup->FieldValue(QM_FIELD(QMOFD, SWREQUIRED)).Int() == 0) return false;
    messages().ShowErrorMsg("Optional Field " + Trimmed(field) +
                            " is required as defined in Q/M Optional Fields.");
    values.Read();
    return true;
  } catch (...) {
    errors().Clear();
    return false;
  }
}

}  // namespace screens::batch_entry
