/*
 * Builds the EFT formats form, connects it to its header and line views, and runs its start,
 * printing, import and lines grid. The constructor builds the controls before the shell's hooks
 * open the views and start the screen, and a start key beginning with "P_" loads one format
 * read-only. User input travels from control to view, and the views' change events come back to
 * HeaderChanged and LinesChanged, which mark unsaved work through Changed. Where the grid's
 * handlers write to a line themselves, they hold a Busy guard that silences LinesChanged, and then
 * call Changed on their own. read_only_, current_code_ and the header's line type are the state
 * these paths share.
 */
#include "eft_formats_screen.h"

#include <cctype>
#include <utility>
#include <vector>

#include "QMBANK/layout.h"
#include "QMYPBANK/layout.h"
#include "QMYPFMTD/layout.h"
#include "QMYPFMTH/layout.h"
#include "eft_formats_parts.h"
#include "screens/framework/field_names.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "screens/framework/list_fields.h"
#include "screens/framework/text_routines.h"

namespace screens::setup {

namespace ui = host::ui;
namespace QMBANK = qm::setup::QMBANK;
namespace QMYPBANK = qm::setup::QMYPBANK;
namespace FH = qm::setup::QMYPFMTH;
namespace FD = qm::setup::QMYPFMTD;
using framework::kSaveButton;
using host::core::Trimmed;
using ui::Value;
using namespace eft_formats_parts;

namespace {

// Texts of the screen's language library.
constexpr std::int32_t kFrameCaption = 1223;
constexpr std::int32_t kAppendNo = 1350, kAppendYes = 1351;
// Messages of the application's library.
constexpr std::int32_t kLineTypeNames = 26950;
// The help topic of Delete (Save's is the shell's).
constexpr std::int32_t kFmtDeleteHelp = 10070;

constexpr char kFmtGrid[] = "avlcQMYPFMTD_DETAIL";
constexpr char kProcessCaption[] = "Add New Formats";
constexpr char kPopupProcessCaption[] = "Process";

// The grid's columns: caption from the screen's library (0: fixed text,
// or hidden).
constexpr ColumnCaption kLineColumns[] = {
    {QM_FIELD(FD, FIELDNAME), 0, nullptr},   {QM_FIELD(FD, FIELDDATA), 1260, nullptr},
    {QM_FIELD(FD, FIELDLEN), 1262, nullptr}, {QM_FIELD(FD, OPTFIELD1), 1261, nullptr},
    {QM_FIELD(FD, OPTFIELD2), 0, "Description in Bank Setup"},
    {QM_FIELD(FD, FLDFORMAT), 1263, nullptr}, {QM_FIELD(FD, FLDOFFSET), 1264, nullptr},
    {QM_FIELD(FD, SWAPPEND), 1265, nullptr}, {QM_FIELD(FD, FLDDIVIDER), 1266, nullptr},
    {QM_FIELD(FD, FIELDTYPE), 0, nullptr},   {QM_FIELD(FD, TOTHDRFTRS), 1267, nullptr},
    {QM_FIELD(FD, FMTDATE), 1268, nullptr},
};
// The line columns that show a caption of the view's list for their code.
constexpr const char* kListColumns[] = {QM_FIELD(FD, FIELDDATA), QM_FIELD(FD, FLDFORMAT),
                                        QM_FIELD(FD, FLDDIVIDER)};
// The data items the cells follow.
constexpr std::int32_t kItemDate = 23, kItemCounter = 34, kItemOwnText = 35;
constexpr std::int32_t kItemDatesFrom = 51, kItemDatesTo = 57, kItemTotal = 61;
// The key's format code: 12 characters from the ninth.
constexpr std::size_t kKeyCodeAt = 8, kCodeSize = 12;

// A missing argument reads as an empty string, so a handler can ask for a field name without
// counting the arguments.
std::string FmtArg(const ui::Event& e, std::size_t i) {
  return e.args.size() > i ? e.args[i].Text() : std::string();
}
bool IsListColumn(const std::string& field) {
  for (const char* f : kListColumns) {
    if (field == f) return true;
  }
  return false;
}
// Item 23 and the run from 51 to 57, both ends included: 57 is a date item, 50 and 58 are not.
bool IsDateItem(std::int32_t item) {
  return item == kItemDate || (item >= kItemDatesFrom && item <= kItemDatesTo);
}

}  // namespace

// The fields stand in a fixed order separated by semicolons, with the title given twice. Title T
// and code ABC give P_85;ypprbank;{YPBankAccounts.BankCode};T;T;ABC;12;true;QMBANK;YP5100. Neither
// argument may contain a semicolon, which would shift the fields after it.
std::string EftBankListPrintKey(const std::string& title, const std::string& format_code) {
  return "P_85;ypprbank;{YPBankAccounts.BankCode};" + title + ";" + title + ";" + format_code +
         ";12;true;" + "QMBANK" + ";" + "YP5100";
}

// The key must begin with P or p and an underscore; the code is then read by position, not by
// separator. "P_123456ABCD" gives "ABCD", from index 8 and at most 12 characters long. A key of
// eight characters or fewer still returns true with an empty code, while a false result leaves
// *code untouched. The cast keeps toupper defined for characters that are negative as plain char.
bool ReadOnlyFormatFromKey(const std::string& key, std::string* code) {
  if (key.size() < 2 || std::toupper(static_cast<unsigned char>(key[0])) != 'P' || key[1] != '_') {
    return false;
  }
  *code = key.size() > kKeyCodeAt ? Trimmed(key.substr(kKeyCodeAt, kCodeSize)) : std::string();
  return true;
}

EftFormatsScreen::EftFormatsScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                                   const host::services::LanguageLibraries& libraries)
    : RecordScreen(row, desktop, libraries) {
  // Build creates the sources and controls that the hooks reach through header_, lines_ and grid_,
  // so it has to come before Initialize.
  Build();
  Initialize();
}

// Returns an empty string while the header is inactive or when the read fails, and clears the
// error instead of showing it. Callers can therefore ask at any time and treat empty as no type.
std::string EftFormatsScreen::line_type() {
  try {
    return header_->active() ? Trimmed(header_->FieldValue(QM_FIELD(FH, FIELDTYPE)).Text())
                             : std::string();
  } catch (const ui::UiException&) {
    messages().ClearErrors();
    return {};
  }
}

// This is the text in the control, which can differ from current_code_ while a code is being
// typed.
std::string EftFormatsScreen::CodeShown() {
  return Trimmed(control().Item(FmtControl(QM_FIELD(FH, BANKFORMAT))).Get(ui::props::kText).Text());
}

// ---- Building

void EftFormatsScreen::Build() {
  ui::Form& f = control();
  f.Move(0, 0, kFmtLeft * 2 + kFmtWidth, kFmtButtonTop + kFmtButtonHeight + kFmtLeft);
  // The sources come first because the controls made below are bound to them.
  header_ = AddSource("dsQMYPFMTH", FH::kRotoId);
  lines_ = AddSource("dsQMYPFMTD", FD::kRotoId);
  banks_ = AddSource("dsQMBANK", QMBANK::kRotoId);
  eft_banks_ = AddSource("dsYPBANK", QMYPBANK::kRotoId);

  // The table drives the placement. FORMATDELM, in row 4 on the right, lands at x = 120 + 6600 =
  // 6720 and y = 120 + 4 * 345 = 1500.
  for (const HeaderControl& c : kHeaderControls) {
    const double x = kFmtLeft + (c.right ? kFmtHalf : 0);
    const double y = kFmtLeft + c.row * kFmtRow;
    if (c.kind == HeaderKind::kText) {
      auto& fe = f.Make<ui::FieldEditControl>(FmtControl(c.field), ui::kNoIndex, nullptr);
      fe.Bind(header_, c.field);
      fe.set_label_width(kFmtLabel);
      fe.ShowButtons(false, false);
      fe.Move(x, y, kFmtLabel + c.width, kFmtRowHeight);
      WatchField(fe);
    } else {
      // A combo has no caption of its own, so it gets a separate label; FmtLabel gives the name by
      // which other methods caption it and hide it together with its combo.
      ui::Control& label = f.Add(ui::ControlKind::kLabel, FmtLabel(c.field));
      label.Move(x, y + 45, kFmtLabel, kFmtRowHeight - 45);
      ui::Control& combo = f.Add(ui::ControlKind::kComboBox, FmtControl(c.field));
      combo.Move(x + kFmtLabel, y, c.width, kFmtRowHeight);
      BindListField(combo, *header_, c.field);
    }
  }
  // The cast holds because the table lists BANKFORMAT as kText, so the loop made it a
  // FieldEditControl. Changing its kind to kList would break this line.
  auto& code = static_cast<ui::FieldEditControl&>(f.Item(FmtControl(QM_FIELD(FH, BANKFORMAT))));
  code.ShowButtons(true, true);
  code.finder().ViewID = FH::kRotoId;
  code.finder().DisplayFieldIDs = {FH::BANKFORMAT, FH::FORMATDESC, FH::FMTNAME, FH::COUNTRY, FH::GROUP};
  code.On(ui::events::kButtonClick, [this](ui::Event& e) {
    if (e.args.empty() || e.args[0].Int() != ui::kButtonNew) return;
    if (e.args.size() > 1) e.args[1] = 1;  // handled: no Init of the control's own
    NewFormat();
  });
  code.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });

  ui::Control& frame = f.Add(ui::ControlKind::kFrame, kFmtFrame);
  frame.Move(kFmtLeft, kFmtFrameTop, kFmtWidth, kFmtFrameHeight);
  ui::Control& selector = f.Add(ui::ControlKind::kComboBox, kFmtSelector, ui::kNoIndex, &frame);
  selector.Move(kFmtLeft + 90, kFmtFrameTop + 240, 2400, kFmtRowHeight);
  // A pick from the list and text typed into the box both end in LineTypeChosen, which sorts out
  // which of them applies.
  selector.On(ui::events::kClick, [this](ui::Event&) { LineTypeChosen(); });
  selector.On(ui::events::kChange, [this](ui::Event&) { LineTypeChosen(); });
  BuildGrid(frame);

  AddRecordButtons(kFmtLeft, kFmtButtonTop, kFmtButtonWidth, kFmtButtonHeight, kFmtGap);
  // New leaves the row of record buttons and goes beside the format code, at x = 120 + 2400 + 2800
  // + 120 = 5440 on the first row.
  f.Item(kNewButton).Move(kFmtLeft + kFmtLabel + kFmtCodeWidth + kFmtGap, kFmtLeft, kFmtButtonWidth,
                          kFmtRowHeight);
  f.Item(framework::kCloseButton)
      .Move(kFmtLeft + kFmtWidth - kFmtButtonWidth, kFmtButtonTop, kFmtButtonWidth,
            kFmtButtonHeight);
  f.Item(kNewButton).On(ui::events::kClick, [this](ui::Event&) { NewFormat(); });
  f.Item(kDeleteButton).On(ui::events::kClick, [this](ui::Event&) { DeleteFormat(); });
  for (const char* menu : {"mnuFile", "popmnuFile"}) {
    f.Add(ui::ControlKind::kMenu, std::string(menu) + "_Process", ui::kNoIndex, &f.Item(menu))
        .On(ui::events::kClick, [this](ui::Event&) {
          // The same two conditions guard DeleteFormat: the screen must be in user mode and its
          // application open.
          if (user_mode() && UIAppIsOpen()) AddNewFormats();
        });
  }

  // This event comes before the key changes, so the question about unsaved work is asked while the
  // old format is still in the header.
  header_->On(ui::events::kOnRecordChanging,
              [this](ui::Event& e) { AskBeforeKeyPut(e, QM_FIELD(FH, BANKFORMAT)); });
  header_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) { HeaderChanged(e); });
  lines_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) { LinesChanged(e); });
}

void EftFormatsScreen::BuildGrid(ui::Control& frame) {
  auto& grid =
      control().Make<ui::ViewGrid>(kFmtGrid, ui::kNoIndex, &frame, ui::ControlKind::kViewList);
  grid_ = &grid;
  // The grid starts 645 twips below the frame's top, clear of the selector. With the frame 4200
  // high it is 3465 high, which leaves 90 twips at the bottom.
  grid.Move(frame.Left() + 90, frame.Top() + 240 + kFmtRow + 60, frame.Width() - 180,
            frame.Height() - 330 - kFmtRow - 60);
  std::vector<std::string> fields;
  // The columns are bound in the table's order, and StartUIApp captions them from the same table,
  // so a new column needs only a row there.
  for (const ColumnCaption& c : kLineColumns) fields.push_back(c.field);
  grid.Bind(lines_, fields);
  grid.Set(ui::props::kAllowAdd, true);
  // The grid stays hidden until ShowLines lists a format for the first time.
  grid.Set(ui::props::kVisible, false);
  grid.Column(QM_FIELD(FD, SWAPPEND)).editable = false;  // a click toggles it

  grid.On(ui::events::kCellText, [this](ui::Event& e) {
    // The blank row has no line behind it, so its text is left alone.
    if (e.args.size() < 4 || e.args[0].Int() == grid_->blank_row()) return;
    e.args[2] = CellText(e.args[3].Text(), e.args[2].Text());
  });
  grid.On(ui::events::kCanEdit, [this](ui::Event& e) {
    if (e.args.size() < 4) return;
    const std::string field = e.args[3].Text();
    if (field == QM_FIELD(FD, OPTFIELD1) || field == QM_FIELD(FD, FLDDIVIDER) ||
        field == QM_FIELD(FD, TOTHDRFTRS) || field == QM_FIELD(FD, FMTDATE)) {
      // The third argument is the refusal, hence the negation. Columns not named in the test keep
      // the grid's own answer.
      e.args[2] = !CellTakesTyping(e.args[0].Int(), field);
    }
  });
  grid.On(ui::events::kValueChanging, [this](ui::Event& e) {
    // A caption of the view's list typed into a list column puts its code.
    if (e.args.size() < 5 || !IsListColumn(e.args[2].Text())) return;
    // Case and surrounding blanks do not matter in the match. A caption whose value is 2 is
    // replaced by the text "2", and text that matches no caption goes on to the view as typed.
    const std::string typed = Upper(Trimmed(e.args[3].Text()));
    for (const auto& [value, caption] : lines_->Presentation(e.args[2].Text()).list) {
      if (Upper(Trimmed(caption)) == typed) {
        e.args[3] = std::to_string(value);
        return;
      }
    }
  });
  grid.On(ui::events::kCellEdited, [this](ui::Event& e) {
    if (e.args.size() < 3) return;
    CellEdited(e.args[0].Int(), e.args[2].Text());
  });
  grid.On(ui::events::kCellClick, [this](ui::Event& e) {
    if (e.args.size() < 3 || e.args[2].Text() != QM_FIELD(FD, SWAPPEND)) return;
    ToggleAppend(e.args[0].Int());
  });
  grid.On(ui::events::kError, [this](ui::Event&) {
    // The view refused a typed cell: its reasons shown, the cell back to
    // the line's value.
    messages().ShowErrors();
    const int row = grid_->current_row();
    // A row number of 0 and the blank row have no stored line to read back.
    if (row > 0 && row != grid_->blank_row()) grid_->ReadRow(row);
  });
}

// ---- Hooks

void EftFormatsScreen::OpenDataSources() {
  ActivateSources(FH::kTable, {banks_, eft_banks_, header_, lines_}, [this] {
    // The header and the lines are composed in both directions, each view knowing the other; the
    // two bank views are opened alongside but stay out of the composition.
    header_->Compose({lines_});
    lines_->Compose({header_});
  });
}

void EftFormatsScreen::InitControlStates() {
  ScreenShell::InitControlStates();
  HidePrintSetup();
  // No format type is known yet, so the delimiter starts hidden and appears only once a loaded or
  // chosen type calls for it.
  Shown(FmtControl(QM_FIELD(FH, FORMATDELM)), false);
  Shown(FmtLabel(QM_FIELD(FH, FORMATDELM)), false);
}

void EftFormatsScreen::LocalizeUIControls() {
  RecordScreen::LocalizeUIControls();
  // Without the language library the frame keeps the caption it has; the two Process captions are
  // fixed texts and are set either way.
  if (const auto s = screen_resources(); s != nullptr) {
    control().Item(kFmtFrame).Set(ui::props::kCaption, s->GetResString(kFrameCaption));
  }
  control().Item("mnuFile_Process").Set(ui::props::kCaption, std::string(kProcessCaption));
  control().Item("popmnuFile_Process").Set(ui::props::kCaption, std::string(kPopupProcessCaption));
}

void EftFormatsScreen::StartUIApp() {
  if (!SharedStart()) return;
  // This is reset before anything is shown, since HeaderEditing and ShowNoFormat both depend on
  // it; only a read-only key further down turns it on.
  read_only_ = false;
  {
    Busy busy(*this);
    const auto s = screen_resources();
    if (s != nullptr) {
      yes_ = s->GetResString(kAppendYes);
      no_ = s->GetResString(kAppendNo);
    }
    // The callback hides the column it is given. In kLineColumns, FIELDNAME and FIELDTYPE have
    // neither a caption number nor a fixed text.
    CaptionColumns(*grid_, kLineColumns, [](ui::GridColumn& column, const char*) {
      column.visible = false;
      column.width = 0;
    });
    for (const HeaderControl& c : kHeaderControls) {
      const std::string caption = header_->Field(c.field).description;
      if (c.kind == HeaderKind::kText) {
        control().Item(FmtControl(c.field)).Set(ui::props::kCaption, caption);
      } else {
        control().Item(FmtLabel(c.field)).Set(ui::props::kCaption, caption);
        framework::FillListField(control().Item(FmtControl(c.field)), *header_, c.field);
      }
    }
    ui::Control& selector = control().Item(kFmtSelector);
    std::vector<std::string> names;
    framework::SplitText(messages().GetMsg(kLineTypeNames), ",", &names);
    selector.items().clear();
    // The first part of the message is skipped: "a,b,c,d" lists b, c and d. The order must match
    // kLineTypes, because the item's index is what picks the type, and parts beyond the fourth are
    // ignored.
    for (std::size_t i = 1; i < names.size() && i <= std::size(kLineTypes); ++i) {
      selector.items().push_back(names[i]);
    }
    selector.Set(ui::props::kListIndex, 0);
    ShowNoFormat();
    // This follows ShowNoFormat and closes the frame and the line-related fields. It does not
    // touch Delete, which keeps the setting ShowNoFormat gave it.
    HeaderEditing(false);
    Shown(FmtControl(QM_FIELD(FH, FORMATDELM)), false);
    Shown(FmtLabel(QM_FIELD(FH, FORMATDELM)), false);
  }
  EnableImportExport();
  ui::Control& remove = control().Item(kDeleteButton);
  if (remove.Has(ui::props::kHelpContextID)) remove.Set(ui::props::kHelpContextID, kFmtDeleteHelp);
  std::string code;
  if (ReadOnlyFormatFromKey(ObjectKey, &code)) {
    // The flag is set before the load so that ShowLines lists the lines without editing.
    // ApplyReadOnly comes last, because the load enables the frame again and EnableImportExport
    // above deals with menu items that it must switch off.
    read_only_ = true;
    LoadFormat(code);
    ApplyReadOnly();
  }
  ui::Control& key = control().Item(FmtControl(QM_FIELD(FH, BANKFORMAT)));
  if (key.CanTakeFocus()) control().SetFocus(key);
}

void EftFormatsScreen::DoPrint() {
  // The print key is built from the code in the control, stored as this screen's ObjectKey and
  // passed on from there. The three values LaunchUI hands back are not used.
  SetObjectKey(EftBankListPrintKey(UIName(), CodeShown()));
  std::string handle, code_base, target;
  main().LaunchUI("YP4100", ObjectKey, control().window(), &handle, &code_base, &target);
}

void EftFormatsScreen::ImportExport(bool import) {
  if (read_only_) return;
  if (!RunImportExport(import, FH::kRotoId, {}, {FD::kRotoId})) return;
  if (import) {
    // A copy is taken because current_code_ is cleared before the reload, which then shows the
    // format as the import left it. With no format on screen there is nothing to reload.
    const std::string code = current_code_;
    current_code_.clear();
    if (!code.empty()) LoadFormat(code);
  }
}

void EftFormatsScreen::CloseDataSources() { Deactivate({banks_, eft_banks_, header_, lines_}); }

void EftFormatsScreen::InitLayoutTable() {
  ui::Form& f = control();
  const std::pair<const char*, std::int32_t> anchors[] = {
      {framework::kCloseButton, 15}, {kSaveButton, 12}, {kDeleteButton, 12},
      {kNewButton, 12}, {kFmtFrame, 10}, {kFmtGrid, 10}};
  for (const auto& [name, flags] : anchors) AnchorControl(f.Item(name), flags);
  set_layout_ready(true);
}

// ---- The lines grid

void EftFormatsScreen::LinesChanged(ui::Event& e) {
  // Browses and puts made by the screen itself run under a Busy guard and stop here, so they do
  // not count as the user's edits.
  if (busy() || e.args.empty()) return;
  const std::int32_t reason = e.args[0].Int();
  const std::string field = Upper(FmtArg(e, 1));
  // The type is put as soon as the new line is initialised, and the guard stops that put from
  // coming back as a change. Starting a line does not mark the format; a later field change or
  // insert does.
  if (reason == ui::kReasonInit) {
    // A line added in the grid belongs to the type on show.
    Busy busy(*this);
    try {
      lines_->Put(QM_FIELD(FD, FIELDTYPE), Value(line_type()), false);
    } catch (const ui::UiException&) {
      messages().ShowErrors();
    }
    return;
  }
  // These two fields tie a line to its format and type, so a put of either is not taken as an
  // edit.
  if (reason == ui::kReasonField &&
      (field == QM_FIELD(FD, BANKFORMAT) || field == QM_FIELD(FD, FIELDTYPE)))
    return;
  if (reason == ui::kReasonField || reason == ui::kReasonInsert || reason == ui::kReasonUpdate ||
      reason == ui::kReasonDelete) {
    Changed();
  }
}

// Turns a stored value into what the cell shows: the append switch becomes the yes or no text,
// with any nonzero value as yes, and a list code becomes its caption. An empty list cell stays
// empty instead of being looked up as a number, and a code missing from the list is shown as
// stored.
std::string EftFormatsScreen::CellText(const std::string& field, const std::string& stored) {
  if (field == QM_FIELD(FD, SWAPPEND)) return Value(stored).Int() != 0 ? yes_ : no_;
  if (!IsListColumn(field) || stored.empty()) return stored;
  const std::int32_t code = Value(stored).Int();
  for (const auto& [value, caption] : lines_->Presentation(field).list) {
    if (value == code) return caption;
  }
  return stored;
}

// The line's item, read from the grid row, decides which cells open: OPTFIELD1 for item 35,
// TOTHDRFTRS for 34 and 61, FMTDATE for date items. FLDDIVIDER follows the append switch instead.
// Asking about an empty FMTDATE cell also writes to the line, because the header's mask is filled
// in first.
bool EftFormatsScreen::CellTakesTyping(int row, const std::string& field) {
  auto cell = [&](const char* f) {
    const int col = grid_->ColumnOf(f);
    // A column the grid does not have reads as empty, so its number counts as 0.
    return col == 0 ? std::string() : Trimmed(grid_->FieldText(row, col));
  };
  const std::int32_t item = Value(cell(QM_FIELD(FD, FIELDDATA))).Int();
  if (field == QM_FIELD(FD, OPTFIELD1)) return item == kItemOwnText;
  if (field == QM_FIELD(FD, FLDDIVIDER)) return Value(cell(QM_FIELD(FD, SWAPPEND))).Int() != 0;
  if (field == QM_FIELD(FD, TOTHDRFTRS)) return item == kItemCounter || item == kItemTotal;
  if (field == QM_FIELD(FD, FMTDATE)) {
    if (!IsDateItem(item)) return false;
    if (cell(QM_FIELD(FD, FMTDATE)).empty()) TakeHeaderDateMask(row);
    return true;
  }
  return true;
}

void EftFormatsScreen::TakeHeaderDateMask(int row) {
  if (read_only_ || row < 1 || row == grid_->blank_row()) return;
  const std::string mask = Trimmed(header_->FieldValue(QM_FIELD(FD, FMTDATE)).Text());
  if (mask.empty()) return;
  {
    Busy busy(*this);
    try {
      // A row still being added is not stored, so it can be neither selected nor updated; the puts
      // alone fill it. A stored row must be selected first, or they would land on another line.
      if (row != grid_->new_row() && !grid_->SelectRow(row)) return;
      lines_->Put(QM_FIELD(FD, FMTDATE), Value(mask), true);
      // The length follows the mask: an eight-character mask such as YYYYMMDD sets FIELDLEN to 8.
      lines_->Put(QM_FIELD(FD, FIELDLEN), Value(static_cast<std::int32_t>(mask.size())), true);
      if (row != grid_->new_row()) lines_->Update();
    } catch (const ui::UiException&) {
      messages().ShowErrors();
    }
    grid_->ReadRow(row);
  }
  // The guard kept LinesChanged from marking these puts, so the change is marked here.
  Changed();
}

void EftFormatsScreen::CellEdited(int row, const std::string& field) {
  Changed();
  // Changing the item from 35 to anything else blanks OPTFIELD1, which CellTakesTyping no longer
  // opens for that line. The row is read back afterwards so that the grid shows what the view now
  // holds.
  if (field == QM_FIELD(FD, FIELDDATA) &&
      lines_->FieldValue(QM_FIELD(FD, FIELDDATA)).Int() != kItemOwnText) {
    // Only item 35 exports the line's own description.
    Busy busy(*this);
    try {
      lines_->Put(QM_FIELD(FD, OPTFIELD1), Value(std::string(" ")), true);
      if (row != grid_->new_row()) lines_->Update();
    } catch (const ui::UiException&) {
      messages().ShowErrors();
    }
    grid_->ReadRow(row);
  }
  // Messages the view left without raising an exception are shown here.
  messages().ShowErrors();
}

void EftFormatsScreen::ToggleAppend(int row) {
  if (read_only_ || row < 1 || row == grid_->blank_row()) return;
  {
    Busy busy(*this);
    try {
      if (row != grid_->new_row() && !grid_->SelectRow(row)) return;
      // The switch is read only after the row is selected, so it is the clicked line's value that
      // is flipped: 0 becomes 1, and any other value becomes 0.
      const bool on = lines_->FieldValue(QM_FIELD(FD, SWAPPEND)).Int() != 0;
      lines_->Put(QM_FIELD(FD, SWAPPEND), Value(on ? 0 : 1), true);
      if (row != grid_->new_row()) lines_->Update();
    } catch (const ui::UiException&) {
      messages().ShowErrors();
    }
    // The row is read back after a refused update too, so the cell shows the view's value and not
    // the attempted one.
    grid_->ReadRow(row);
  }
  Changed();
}

// The factory of the Yarrowpay Formats screen's row in the screen table.
std::unique_ptr<host::desktop::HostedScreen> MakeEftFormatsScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<EftFormatsScreen>(row, desktop, libraries);
}

}  // namespace screens::setup
