// The EFT tab of the Miscellaneous Codes screen: the code's EFT bank details
// (QM0102) in the grid avlcQMMISC_EFT, their default rows, uniquifiers and
// the rules of the statement-description columns.
#include <algorithm>
#include <cstdlib>

#include "QMYPBANK/layout.h"
#include "QMYPMISC/layout.h"
#include "screens/framework/field_names.h"
#include "host/core/text.h"
#include "host/ui/names.h"
#include "miscellaneous_codes_screen.h"

namespace screens::setup {

namespace ui = host::ui;
namespace QMYPMISC = qm::setup::QMYPMISC;
namespace QMYPBANK = qm::setup::QMYPBANK;
using host::core::Trimmed;
using ui::Value;

namespace {

// One column of the EFT grid. The caption is the number of a string in the screen's resources,
// which ActivateEft looks up.
struct MiscEftColumn {
  const char* field;
  std::int32_t caption;
  double width;  // in the grid's units (pixels)
};
// This table drives the binding, the widths, the search for list columns and the captions, so a
// column added here needs no other entry for those. Captions repeat where columns play the same
// part: 1264 and 1265 serve four columns each, 1270 three. The code and the uniquifier are left
// out because EftRecordChanged fills them, not the user.
constexpr MiscEftColumn kMiscEftColumns[] = {
    {QM_FIELD(QMYPMISC, BANKCODE), 1252, 100},   {QM_FIELD(QMYPMISC, BANKNAME), 1253, 100},
    {QM_FIELD(QMYPMISC, ACCOUNT), 1254, 100},    {QM_FIELD(QMYPMISC, SWDEFAULT), 1271, 60},
    {QM_FIELD(QMYPMISC, BRANCH), 1255, 100},     {QM_FIELD(QMYPMISC, BANKID), 1256, 100},
    {QM_FIELD(QMYPMISC, ACCTYPE), 1257, 100},    {QM_FIELD(QMYPMISC, PAYDETL), 1259, 100},
    {QM_FIELD(QMYPMISC, MYNOLISTS), 1260, 100},  {QM_FIELD(QMYPMISC, MYSTMTDESC), 1261, 120},
    {QM_FIELD(QMYPMISC, MYDIVIDER1), 1264, 100}, {QM_FIELD(QMYPMISC, MYOWNDIV1), 1265, 60},
    {QM_FIELD(QMYPMISC, MYSTMTDSC2), 1262, 120}, {QM_FIELD(QMYPMISC, MYDIVIDER2), 1264, 100},
    {QM_FIELD(QMYPMISC, MYOWNDIV2), 1265, 60},   {QM_FIELD(QMYPMISC, MYSTMTDSC3), 1263, 120},
    {QM_FIELD(QMYPMISC, BENNOLISTS), 1266, 120}, {QM_FIELD(QMYPMISC, BENSTMTDSC), 1267, 120},
    {QM_FIELD(QMYPMISC, OWNSTMTDSC), 1270, 100}, {QM_FIELD(QMYPMISC, BENDIVIDR1), 1264, 100},
    {QM_FIELD(QMYPMISC, BOWNDIVID1), 1265, 60},  {QM_FIELD(QMYPMISC, BENSTMTDS2), 1268, 120},
    {QM_FIELD(QMYPMISC, OWNSTMTDS2), 1270, 100}, {QM_FIELD(QMYPMISC, BENDIVIDR2), 1264, 100},
    {QM_FIELD(QMYPMISC, BOWNDIVID2), 1265, 60},  {QM_FIELD(QMYPMISC, BENSTMTDS3), 1269, 120},
    {QM_FIELD(QMYPMISC, OWNSTMTDS3), 1270, 100},
};
// A pixel is 15 twips at 96 dots per inch (1440 / 96), so a width of 100 in the table becomes 1500
// in the grid.
constexpr double kMiscTwipsPerUnit = 15;

// The seventeen columns of the statement descriptions.
constexpr const char* kMiscSegmentColumns[] = {
    QM_FIELD(QMYPMISC, MYSTMTDESC), QM_FIELD(QMYPMISC, MYDIVIDER1), QM_FIELD(QMYPMISC, MYDIVIDER2),
    QM_FIELD(QMYPMISC, MYSTMTDSC2), QM_FIELD(QMYPMISC, MYSTMTDSC3), QM_FIELD(QMYPMISC, BENSTMTDSC),
    QM_FIELD(QMYPMISC, BENDIVIDR1), QM_FIELD(QMYPMISC, BENDIVIDR2), QM_FIELD(QMYPMISC, BOWNDIVID1),
    QM_FIELD(QMYPMISC, BOWNDIVID2), QM_FIELD(QMYPMISC, BENSTMTDS2), QM_FIELD(QMYPMISC, BENSTMTDS3),
    QM_FIELD(QMYPMISC, OWNSTMTDSC), QM_FIELD(QMYPMISC, OWNSTMTDS2), QM_FIELD(QMYPMISC, OWNSTMTDS3),
    QM_FIELD(QMYPMISC, MYOWNDIV1),  QM_FIELD(QMYPMISC, MYOWNDIV2)};

// One side's fields: the count, segments 1 to 3, separators after 1 and 2
// and their own characters.
struct MiscEftSide {
  const char* count;
  const char* segment[3];
  // divider[i] stands between segment[i] and segment[i + 1], so its column opens only from a count
  // of i + 2.
  const char* divider[2];
  // own_divider[i] is open only while divider[i] holds kMiscOwnSeparator.
  const char* own_divider[2];
};
constexpr MiscEftSide kMiscMine{QM_FIELD(QMYPMISC, MYNOLISTS),
                                {QM_FIELD(QMYPMISC, MYSTMTDESC), QM_FIELD(QMYPMISC, MYSTMTDSC2),
                                 QM_FIELD(QMYPMISC, MYSTMTDSC3)},
                                {QM_FIELD(QMYPMISC, MYDIVIDER1), QM_FIELD(QMYPMISC, MYDIVIDER2)},
                                {QM_FIELD(QMYPMISC, MYOWNDIV1), QM_FIELD(QMYPMISC, MYOWNDIV2)}};
constexpr MiscEftSide kMiscBeneficiary{
    QM_FIELD(QMYPMISC, BENNOLISTS),
    {QM_FIELD(QMYPMISC, BENSTMTDSC), QM_FIELD(QMYPMISC, BENSTMTDS2),
     QM_FIELD(QMYPMISC, BENSTMTDS3)},
    {QM_FIELD(QMYPMISC, BENDIVIDR1), QM_FIELD(QMYPMISC, BENDIVIDR2)},
    {QM_FIELD(QMYPMISC, BOWNDIVID1), QM_FIELD(QMYPMISC, BOWNDIVID2)}};
// Same index as kMiscBeneficiary.segment: text i belongs to segment i. The other side has no such
// texts, which is why they are not part of MiscEftSide.
constexpr const char* kMiscOwnTexts[3] = {
    QM_FIELD(QMYPMISC, OWNSTMTDSC), QM_FIELD(QMYPMISC, OWNSTMTDS2), QM_FIELD(QMYPMISC, OWNSTMTDS3)};

// A beneficiary segment of this code takes its own text; a separator of
// this code takes its own character.
constexpr std::int32_t kMiscOwnText = 4, kMiscOwnSeparator = 6;

// Shown when the Default cell of a row not yet inserted is activated while the bank already has
// another row.
constexpr char kMiscNotInserted[] = "This line must be inserted first before changing the flag.";

// Reads the flag from a cell's text, which may hold a number or a word. Empty or blank text, "0",
// "False" and "FALSE" are off; other text, such as "1", is on.
bool MiscSwitchOn(const std::string& text) {
  const std::string t = Trimmed(text);
  return !t.empty() && t != "0" && t != "False" && t != "FALSE";
}

}  // namespace

// Creates the grid on the EFT frame and wires both levels of events: the grid's own (texts, edits,
// clicks, row moves) and those of the eft_ source, where new, changed and deleted records are
// handled. Captions and list values wait for ActivateEft, which needs the view to be active.
void MiscellaneousCodesScreen::BuildEftGrid(ui::Control& frame) {
  auto& grid = control().Make<ui::ViewGrid>("avlcQMMISC_EFT", ui::kNoIndex, &frame,
                                            ui::ControlKind::kViewList);
  eft_grid_ = &grid;
  grid.Move(frame.Left() + 150, frame.Top() + 300, frame.Width() - 300, frame.Height() - 450);
  std::vector<std::string> fields;
  for (const MiscEftColumn& c : kMiscEftColumns) fields.push_back(c.field);
  grid.Bind(eft_, fields);
  for (const MiscEftColumn& c : kMiscEftColumns) grid.Column(c.field).width = c.width * kMiscTwipsPerUnit;
  // Typing into the Default column is shut off because setting one row's flag must also clear the
  // bank's other rows; the cell click below goes through ActivateDefault, which does both.
  grid.Column(QM_FIELD(QMYPMISC, SWDEFAULT)).editable = false;
  ui::Finder& banks = grid.Column(QM_FIELD(QMYPMISC, BANKCODE)).finder;
  banks.ViewID = QMYPBANK::kRotoId;
  banks.DisplayFieldIDs = {1, 2, 41};
  banks.ReturnFieldIDs = {1};

  grid.On(ui::events::kCellText, [this](ui::Event& e) { EftCellText(e); });
  grid.On(ui::events::kValueChanging, [this](ui::Event& e) { EftValueChanging(e); });
  // Setting the third argument to true refuses the edit. Field names are upper-cased first because
  // EftCellRefused compares them letter for letter.
  grid.On(ui::events::kCanEdit, [this](ui::Event& e) {
    if (e.args.size() < 4) return;
    if (EftCellRefused(e.args[0].Int(), Upper(e.args[3].Text()))) e.args[2] = true;
  });
  grid.On(ui::events::kCellClick, [this](ui::Event& e) {
    // The Default column is set by activating its cell (a click, or the
    // space bar, which the grid passes on as a click).
    if (e.args.size() >= 3 && Upper(e.args[2].Text()) == QM_FIELD(QMYPMISC, SWDEFAULT))
      ActivateDefault(e.args[0].Int());
  });
  grid.On(ui::events::kCellEdited, [this](ui::Event& e) {
    // What the view put besides the cell shows at once (a bank's
    // statement descriptions).
    if (e.args.empty()) return;
    eft_grid_->ReadRow(e.args[0].Int());
    EftColumnStates(false);
  });
  // While the screen itself walks the rows, row moves are ignored; LoadEftGrid sets the column
  // states once when it has finished.
  grid.On(ui::events::kRowChanged, [this](ui::Event&) {
    if (eft_busy_ == 0) EftColumnStates(true);
  });
  grid.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
  eft_->On(ui::events::kOnRecordChanging, [this](ui::Event& e) { EftRecordChanging(e); });
  eft_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) { EftRecordChanged(e); });
}

// Called from StartUIApp only when the EFT application is active. It opens both sources, then
// collects from the view what the grid needs to translate list values into captions and back.
void MiscellaneousCodesScreen::ActivateEft() {
  ActivateSource(*eft_);
  ActivateSource(*eft_search_);
  // Without the right to the EFT tab no rows can be added, even though the sources are active.
  eft_grid_->Set(ui::props::kAllowAdd, eft_shown_);
  eft_lists_.clear();
  for (const MiscEftColumn& c : kMiscEftColumns) {
    const ui::DSPresentation p = eft_->Presentation(c.field);
    // Only fields presented as a list with entries are kept, so a field missing from eft_lists_ is
    // shown and taken as plain text by EftCellText and EftValueChanging.
    if (p.kind == 'L' && !p.list.empty()) eft_lists_[c.field] = p.list;
  }
  if (const auto s = screen_resources(); s != nullptr) {
    for (const MiscEftColumn& c : kMiscEftColumns) eft_grid_->Column(c.field).caption = s->GetResString(c.caption);
  }
}

// ---- Rows

std::vector<int> MiscellaneousCodesScreen::EftRowsOf(const std::string& bank,
                                                     std::size_t limit) const {
  // Collects the grid rows of a bank, letter case ignored; an empty bank matches each row. The
  // limit lets a caller ask cheaply whether there are at least so many rows, as EftColumnStates
  // does with 2.
  std::vector<int> rows;
  const int count = eft_grid_->RowCount();
  for (int row = 1; row <= count && rows.size() < limit; ++row) {
    // The blank row and a row still being entered are not counted, so while a row is inserted the
    // result holds just the other rows of its bank.
    if (row == eft_grid_->blank_row() || row == eft_grid_->new_row()) continue;
    if (!bank.empty() && Upper(EftCell(row, QM_FIELD(QMYPMISC, BANKCODE))) != Upper(bank)) continue;
    rows.push_back(row);
  }
  return rows;
}

// Rows count from 1 and ColumnOf gives 0 for a field the grid lacks. Either miss gives an empty
// text, so callers need not check the row first.
std::string MiscellaneousCodesScreen::EftCell(int row, const char* field) const {
  const int col = eft_grid_->ColumnOf(field);
  if (row < 1 || row > eft_grid_->RowCount() || col == 0) return {};
  return Trimmed(eft_grid_->FieldText(row, col));
}

// Empty or non-numeric text gives 0, so a row outside the grid reads as a segment count of 0.
std::int32_t MiscellaneousCodesScreen::EftNumber(int row, const char* field) const {
  return static_cast<std::int32_t>(std::atoi(EftCell(row, field).c_str()));
}

// Scans the code's rows through eft_search_, a second source on the same view. Using eft_ here
// would move it off the new record that EftRecordChanged is filling at that moment.
std::int32_t MiscellaneousCodesScreen::LargestStoredUniquifier() {
  std::int32_t largest = 0;
  try {
    eft_search_->Browse(RowsFilter(), true);
    for (bool at = eft_search_->GoTop(); at; at = eft_search_->GoNext()) {
      largest = std::max(largest, eft_search_->FieldValue(QM_FIELD(QMYPMISC, UNIQUIFIER)).Int());
    }
  } catch (const ui::UiException&) {
    // A failed scan is not reported: the largest value found so far is returned, 0 if there was
    // none.
    messages().ClearErrors();
  }
  return largest;
}

// Reads the code's rows anew and counts them in eft_row_count_, which EftColumnStates uses later.
// The busy count keeps the record handlers quiet, so filling in missing segment counts does not
// mark the code as changed by the user.
void MiscellaneousCodesScreen::LoadEftGrid() {
  eft_grid_->ClearRows();
  eft_row_count_ = 0;
  ++eft_busy_;
  try {
    eft_->Browse(RowsFilter(), true);
    bool updated = false;
    for (bool at = eft_->GoTop(); at; at = eft_->GoNext()) {
      // A row without its own segment counts takes the EFT bank's parts.
      if (eft_->FieldValue(QM_FIELD(QMYPMISC, BENNOLISTS)).Int() == 0 ||
          eft_->FieldValue(QM_FIELD(QMYPMISC, MYNOLISTS)).Int() == 0) {
        eft_->Process();
        eft_->Update();
        updated = true;
      }
      ++eft_row_count_;
    }
    // The filled-in rows are posted together after the walk, and nothing is posted when no row
    // needed it.
    if (updated) eft_->Post();
    // The refresh follows the post so that the grid shows the rows with their filled-in parts.
    eft_grid_->Refresh();
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
  --eft_busy_;
  EftColumnStates(true);
}

// Posts the rows with the handlers held back. Unlike the other methods it passes a failure on to
// the caller, after lowering the busy count; a count left above 0 would silence the handlers from
// then on.
void MiscellaneousCodesScreen::PostEftRows() {
  ++eft_busy_;
  try {
    eft_->Post();
  } catch (...) {
    --eft_busy_;
    throw;
  }
  --eft_busy_;
}

// Runs before a record is inserted; other reasons are ignored. It settles two things while the row
// can still be changed: whether the row is kept at all, and whether it is its bank's default.
void MiscellaneousCodesScreen::EftRecordChanging(ui::Event& e) {
  if (eft_busy_ > 0 || e.args.size() < 2 || e.args[0].Int() != ui::kReasonInsert) return;
  const std::string bank = Trimmed(eft_->FieldValue(QM_FIELD(QMYPMISC, BANKCODE)).Text());
  // Deleting the row and putting the flag would otherwise come back into these same handlers.
  ++eft_busy_;
  if (bank.empty()) {
    // A row without a bank is dropped, never stored.
    e.args[1] = 1;
    if (eft_grid_->new_row() != 0) eft_grid_->DeleteRow(eft_grid_->new_row());
  } else {
    // A bank's first row is its default; a further one is not while
    // another is.
    const std::vector<int> others = EftRowsOf(bank);
    const bool taken = std::any_of(others.begin(), others.end(), [this](int row) {
      return MiscSwitchOn(EftCell(row, QM_FIELD(QMYPMISC, SWDEFAULT)));
    });
    try {
      // Three cases: no other row of the bank gives 1, another row with the flag gives 0, and when
      // others exist but none has the flag the row keeps what it holds.
      if (others.empty()) {
        eft_->Put(QM_FIELD(QMYPMISC, SWDEFAULT), Value(1), false);
      } else if (taken) {
        eft_->Put(QM_FIELD(QMYPMISC, SWDEFAULT), Value(0), false);
      }
    } catch (const ui::UiException&) {
      messages().ShowErrors();
    }
  }
  --eft_busy_;
}

// Runs after a record event and branches on its reason: a new record gets its keys, a changed
// field may blank an own text, and an insert, change or delete by the user marks the code as
// changed. Events raised by the screen's own puts are dropped through the busy count.
void MiscellaneousCodesScreen::EftRecordChanged(ui::Event& e) {
  if (eft_busy_ > 0 || e.args.empty()) return;
  const std::int32_t reason = e.args[0].Int();
  if (reason == ui::kReasonInit) {
    // A new row of the code on screen, with a uniquifier above the code's
    // stored ones and above every one this screen gave.
    ++eft_busy_;
    try {
      eft_->Put(QM_FIELD(QMYPMISC, MISCCODE), Value(current_code_), false);
      // With 7 the largest stored and 3 the last one given, the new row gets max(3, 7) + 1 = 8.
      // The next row gets 9 even if the row with 8 has not been stored yet.
      next_uniquifier_ = std::max(next_uniquifier_, LargestStoredUniquifier()) + 1;
      eft_->Put(QM_FIELD(QMYPMISC, UNIQUIFIER), Value(next_uniquifier_), false);
    } catch (const ui::UiException&) {
      messages().ShowErrors();
    }
    --eft_busy_;
    return;
  }
  if (reason == ui::kReasonField) {
    const std::string field = e.args.size() > 1 ? Upper(e.args[1].Text()) : std::string();
    // The two keys are put by the screen itself, so a change of them is no change by the user.
    if (field == QM_FIELD(QMYPMISC, MISCCODE) || field == QM_FIELD(QMYPMISC, UNIQUIFIER)) return;
    MarkChanged();
    // A beneficiary segment that no longer takes its own text blanks it.
    for (int i = 0; i < 3; ++i) {
      // Acts only if the changed field is segment i, its new value is not 4 and its text is not
      // blank already. So when BENSTMTDS2 goes from 4 to another value, OWNSTMTDS2 is blanked and
      // the other two texts stay.
      if (field != kMiscBeneficiary.segment[i] ||
          eft_->FieldValue(field).Int() == kMiscOwnText ||
          Trimmed(eft_->FieldValue(kMiscOwnTexts[i]).Text()).empty()) {
        continue;
      }
      ++eft_busy_;
      try {
        eft_->Put(kMiscOwnTexts[i], Value(std::string(" ")), false);
      } catch (const ui::UiException&) {
        messages().ShowErrors();
      }
      --eft_busy_;
    }
    // The field may be a count, a segment or a separator, and the state of other columns hangs on
    // each of these.
    EftColumnStates(false);
  } else if (reason == ui::kReasonInsert) {
    MarkChanged();
  } else if (reason == ui::kReasonDelete) {
    MarkChanged();
    // A deleted row is gone at once.
    ++eft_busy_;
    try {
      eft_->RevisionPost(1);
    } catch (const ui::UiException&) {
      messages().ShowErrors();
    }
    --eft_busy_;
    EftColumnStates(true);
  }
}

// ---- The Default column

void MiscellaneousCodesScreen::ActivateDefault(int row) {
  // Gives the flag to the row and takes it from the bank's other rows. It does not toggle:
  // activating the cell of a row that is the default already leaves it the default. Nothing
  // happens on the blank row or while no code is on screen.
  if (row < 1 || row == eft_grid_->blank_row() || state() == RecordState::kNone) return;
  const std::string bank = EftCell(row, QM_FIELD(QMYPMISC, BANKCODE));
  const bool stored = row != eft_grid_->new_row();
  // Three rows are enough: once this row is removed, at least one is left if the bank has any
  // other.
  std::vector<int> rows = EftRowsOf(bank, 3);
  rows.erase(std::remove(rows.begin(), rows.end(), row), rows.end());
  try {
    if (rows.empty()) {
      // The bank's only row.
      ++eft_busy_;
      eft_->Put(QM_FIELD(QMYPMISC, SWDEFAULT), Value(1), false);
      // A row still being entered only holds the value; it is written when the row is inserted.
      if (stored) eft_->Update();
      --eft_busy_;
      eft_grid_->ReadRow(row);
      messages().ShowErrors();
      MarkChanged();
      return;
    }
    if (!stored) {
      messages().ShowErrorMsg(kMiscNotInserted);
      return;
    }
    // The flag moves: every row of the bank loses it, then this row takes it.
    const Value bookmark = eft_->RecordBookMark();
    eft_grid_->Set(ui::props::kRedraw, false);
    ++eft_busy_;
    eft_->Browse(RowsFilter(bank), true);
    for (bool at = eft_->GoTop(); at; at = eft_->GoNext()) {
      // Rows without the flag are skipped, so only those that lose it are written.
      if (eft_->FieldValue(QM_FIELD(QMYPMISC, SWDEFAULT)).Int() == 0) continue;
      eft_->Put(QM_FIELD(QMYPMISC, SWDEFAULT), Value(0), false);
      eft_->Update();
      messages().ShowErrors();
    }
    // The filter for the whole code has to be back before the bookmark is used, as the grid shows
    // all banks of the code and not just this one.
    eft_->Browse(RowsFilter(), true);
    if (eft_->GoToBookMark(bookmark)) {
      eft_->Put(QM_FIELD(QMYPMISC, SWDEFAULT), Value(1), false);
      eft_->Update();
    }
    --eft_busy_;
    eft_grid_->Set(ui::props::kRedraw, true);
    eft_grid_->Refresh();
    eft_grid_->GoToBookMark(bookmark);
  } catch (const ui::UiException&) {
    eft_busy_ = 0;
    // Redrawing was switched off above, and a failure in between would leave the grid frozen.
    eft_grid_->Set(ui::props::kRedraw, true);
  }
  messages().ShowErrors();
  MarkChanged();
}

// ---- Cells and columns

void MiscellaneousCodesScreen::EftCellText(ui::Event& e) {
  // Turns the stored value into what the cell shows; the third argument holds the text both ways.
  // The flag shows as "Y" or nothing, and a list value shows as its caption. A value that is not
  // in the list stays as it is.
  if (e.args.size() < 4) return;
  const int row = e.args[0].Int();
  const std::string field = Upper(e.args[3].Text());
  if (row == eft_grid_->blank_row()) return;
  const std::string stored = e.args[2].Text();
  if (field == QM_FIELD(QMYPMISC, SWDEFAULT)) {
    e.args[2] = std::string(MiscSwitchOn(stored) ? "Y" : "");
    return;
  }
  const auto list = eft_lists_.find(field);
  if (list == eft_lists_.end() || Trimmed(stored).empty()) return;
  const std::int32_t value = std::atoi(stored.c_str());
  for (const auto& [code, caption] : list->second) {
    if (code == value) e.args[2] = caption;
  }
}

void MiscellaneousCodesScreen::EftValueChanging(ui::Event& e) {
  // A list column takes one of its captions (letter case ignored) for its
  // value; a number is put as typed.
  if (e.args.size() < 5) return;
  const auto list = eft_lists_.find(Upper(e.args[2].Text()));
  if (list == eft_lists_.end()) return;
  const std::string typed = Upper(Trimmed(e.args[3].Text()));
  for (const auto& [code, caption] : list->second) {
    // This is the reverse of EftCellText: the caption becomes its code as text. Text that matches
    // no caption, such as a typed number, goes on unchanged.
    if (Upper(Trimmed(caption)) == typed) e.args[3] = std::to_string(code);
  }
}

void MiscellaneousCodesScreen::SetColumn(const char* field, bool enabled) {
  eft_grid_->Column(field).editable = enabled;
}

// Opens one side's segments and separators by its count n. With n = 2 the first separator and the
// second segment open, while the second separator and the third segment close. A count of 0 leaves
// the first segment's column as it was; EftCellRefused then refuses its cells.
void MiscellaneousCodesScreen::EftListColumns(bool mine, std::int32_t n) {
  const MiscEftSide& side = mine ? kMiscMine : kMiscBeneficiary;
  if (n > 0) SetColumn(side.segment[0], true);
  SetColumn(side.divider[0], n >= 2);
  SetColumn(side.segment[1], n >= 2);
  SetColumn(side.divider[1], n >= 3);
  SetColumn(side.segment[2], n >= 3);
}

// Sets which columns can be edited, from the counts of the current row. A column has one state for
// all rows, so with several rows it can only be a rough setting, and EftCellRefused decides for
// the single cell. The argument first tells that the rows or the current row changed, not just a
// value.
void MiscellaneousCodesScreen::EftColumnStates(bool first) {
  if (eft_grid_ == nullptr || !eft_active_) return;
  // With two or more rows the columns are opened first, so that what one row closed does not stay
  // closed for the next.
  if (first && !busy() && EftRowsOf({}, 2).size() >= 2) {
    for (const char* field : kMiscSegmentColumns) SetColumn(field, true);
  }
  const int row = eft_grid_->current_row();
  const std::int32_t mine = EftNumber(row, kMiscMine.count), ben = EftNumber(row, kMiscBeneficiary.count);
  EftListColumns(true, mine);
  // eft_row_count_ is the number LoadEftGrid read. When it is above 1 the beneficiary's segments,
  // separators and own texts keep their present state here.
  if (eft_row_count_ <= 1) {
    EftListColumns(false, ben);
    if (ben < 2) {
      for (const char* own : kMiscBeneficiary.own_divider) SetColumn(own, false);
    }
    for (int i = 0; i < 3; ++i) {
      SetColumn(kMiscOwnTexts[i], ben != 0 && EftNumber(row, kMiscBeneficiary.segment[i]) == kMiscOwnText);
    }
    // With a count of 2 and 6 in the first separator, MYOWNDIV1 opens; MYOWNDIV2 stays closed, as
    // it needs a count of 3.
    SetColumn(kMiscMine.own_divider[0], mine > 1 && EftNumber(row, kMiscMine.divider[0]) == kMiscOwnSeparator);
    SetColumn(kMiscMine.own_divider[1], mine > 2 && EftNumber(row, kMiscMine.divider[1]) == kMiscOwnSeparator);
  }
  // Both own separators of the beneficiary follow a count above 1.
  for (int i = 0; i < 2; ++i) {
    SetColumn(kMiscBeneficiary.own_divider[i],
              ben > 1 && EftNumber(row, kMiscBeneficiary.divider[i]) == kMiscOwnSeparator);
  }
}

// Answers for one cell whether editing is refused, from that row's own counts and values. It is
// not a pure question: asking about an own text whose segment does not hold 4 also blanks a
// leftover text and marks the code as changed.
bool MiscellaneousCodesScreen::EftCellRefused(int row, const std::string& field) {
  const std::int32_t mine = EftNumber(row, kMiscMine.count), ben = EftNumber(row, kMiscBeneficiary.count);
  for (int i = 0; i < 3; ++i) {
    if (field != kMiscOwnTexts[i]) continue;
    if (EftNumber(row, kMiscBeneficiary.segment[i]) != kMiscOwnText) {
      // An own text without its segment is blanked as well.
      if (!EftCell(row, kMiscOwnTexts[i]).empty() && row != eft_grid_->blank_row()) {
        ++eft_busy_;
        try {
          // A stored row must be made current before the put and updated after it. The row being
          // entered is current already and is stored later by its insert.
          if (row == eft_grid_->new_row() || eft_grid_->SelectRow(row)) {
            eft_->Put(kMiscOwnTexts[i], Value(std::string(" ")), false);
            if (row != eft_grid_->new_row()) eft_->Update();
            eft_grid_->ReadRow(row);
          }
        } catch (const ui::UiException&) {
          messages().ShowErrors();
        }
        --eft_busy_;
        MarkChanged();
      }
      return true;
    }
    return ben == 0;
  }
  // A segment, separator or own separator beyond the side's count.
  for (const auto& [side, n] : {std::pair<const MiscEftSide&, std::int32_t>{kMiscMine, mine},
                                std::pair<const MiscEftSide&, std::int32_t>{kMiscBeneficiary, ben}}) {
    // The limits are 1, 2 and 3 by position. With a count of 2 the first and second segments and
    // both separators pass, and only the third segment is refused.
    if (field == side.segment[0] || field == side.divider[0] || field == side.own_divider[0]) {
      return n == 0;
    }
    if (field == side.segment[1] || field == side.divider[1] || field == side.own_divider[1]) {
      return n < 2;
    }
    if (field == side.segment[2]) return n < 3;
  }
  return false;
}

}  // namespace screens::setup
