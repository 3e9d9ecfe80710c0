#include "eft_formats_screen.h"

#include <cctype>
#include <utility>
#include <vector>

#include "QMBANK/layout.h"
#include "QMYPBANK/layout.h"
#include "QMYPFMTD/layout.h"
#include "QMYPFMTH/layout.h"
#include "field_names.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "list_fields.h"
#include "text_routines.h"

namespace screens::setup {

namespace ui = host::ui;
namespace QMBANK = qm::setup::QMBANK;
namespace QMYPBANK = qm::setup::QMYPBANK;
namespace FH = qm::setup::QMYPFMTH;
namespace FD = qm::setup::QMYPFMTD;
using framework::kSaveButton;
using host::core::Trimmed;
using ui::Value;

namespace {

// Geometry in twips.
constexpr double kFmtLeft = 120, kFmtRow = 345, kFmtRowHeight = 300, kFmtInset = 150;
constexpr double kFmtWidth = 13200, kFmtLabel = 2400, kFmtHalf = kFmtWidth / 2;
constexpr double kFmtCodeWidth = 2800;
constexpr double kFmtFrameTop = kFmtLeft + 8 * kFmtRow + kFmtInset;
constexpr double kFmtFrameHeight = 4200;
constexpr double kFmtButtonTop = kFmtFrameTop + kFmtFrameHeight + kFmtInset;
constexpr double kFmtButtonWidth = 1200, kFmtButtonHeight = 360, kFmtGap = 120;

// Texts of the screen's language library.
constexpr std::int32_t kFrameCaption = 1223;
constexpr std::int32_t kAppendNo = 1350, kAppendYes = 1351;
// Messages of the application's library.
constexpr std::int32_t kAskAdd = 20304, kAskSave = 20305, kSaveFailed = 20308;
constexpr std::int32_t kAskDelete = 26704;
constexpr std::int32_t kAskProcess = 26726, kProcessed = 26727, kNotProcessed = 26728;
constexpr std::int32_t kLineTypeNames = 26950;
// The help topic of Delete (Save's is the shell's).
constexpr std::int32_t kFmtDeleteHelp = 10070;

constexpr char kFmtPrefix[] = "fecQMYPFMTH_";
constexpr char kFmtGrid[] = "avlcQMYPFMTD_DETAIL";
constexpr char kFmtFrame[] = "frameDetail";
constexpr char kFmtSelector[] = "lFieldType";
constexpr char kProcessCaption[] = "Add New Formats";
constexpr char kPopupProcessCaption[] = "Process";
// The line types, in the order of the selector's items.
constexpr const char* kLineTypes[] = {"H", "D", "T"};
constexpr char kNoLineType[] = "Z";

// The header's controls: a field edit control for a text, a combo box of
// the view's presentation list for a list field.
enum class HeaderKind { kText, kList };
struct HeaderControl {
  const char* field;
  HeaderKind kind;
  int row;      // from 0
  bool right;   // the right-hand column
  double width; // the value's width
};
constexpr HeaderControl kHeaderControls[] = {
    {QM_FIELD(FH, BANKFORMAT), HeaderKind::kText, 0, false, kFmtCodeWidth},
    {QM_FIELD(FH, FORMATDESC), HeaderKind::kText, 1, false, kFmtWidth - kFmtLabel},
    {QM_FIELD(FH, FMTNAME), HeaderKind::kText, 2, false, kFmtHalf - kFmtLabel - kFmtGap},
    {QM_FIELD(FH, COUNTRY), HeaderKind::kText, 2, true, kFmtHalf - kFmtLabel},
    {QM_FIELD(FH, GROUP), HeaderKind::kList, 3, false, 3000},
    {QM_FIELD(FH, URL), HeaderKind::kText, 3, true, kFmtHalf - kFmtLabel},
    {QM_FIELD(FH, FORMATTYPE), HeaderKind::kList, 4, false, 3000},
    {QM_FIELD(FH, FORMATDELM), HeaderKind::kList, 4, true, 3000},
    {QM_FIELD(FH, CLOSEFILE), HeaderKind::kList, 5, false, 3000},
    {QM_FIELD(FH, SWCITIFMT), HeaderKind::kList, 5, true, 3000},
    {QM_FIELD(FH, FMTDATE), HeaderKind::kText, 6, false, 1800},
    {QM_FIELD(FH, FMTAMOUNT), HeaderKind::kList, 6, true, 3000},
    {QM_FIELD(FH, SECUREFMT), HeaderKind::kList, 7, false, 3000},
    {QM_FIELD(FH, SWSEEDNO), HeaderKind::kList, 7, true, 1200},
};
// The header controls that header editing switches.
constexpr const char* kEditedWithLines[] = {QM_FIELD(FH, FORMATTYPE), QM_FIELD(FH, FMTDATE),
                                            QM_FIELD(FH, SECUREFMT),  QM_FIELD(FH, SWCITIFMT),
                                            QM_FIELD(FH, FORMATDELM), QM_FIELD(FH, FMTAMOUNT),
                                            QM_FIELD(FH, SWSEEDNO)};
// The header controls a read-only launch disables besides those.
constexpr const char* kIdentity[] = {
    QM_FIELD(FH, BANKFORMAT), QM_FIELD(FH, FMTNAME), QM_FIELD(FH, COUNTRY), QM_FIELD(FH, CLOSEFILE),
    QM_FIELD(FH, FORMATDESC), QM_FIELD(FH, GROUP),   QM_FIELD(FH, URL)};

// The grid's columns: caption from the screen's library (0: fixed text,
// or hidden).
struct LineColumn {
  const char* field;
  std::int32_t caption;
  const char* fixed;
};
constexpr LineColumn kLineColumns[] = {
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

std::string FmtControl(std::string_view field) { return kFmtPrefix + std::string(field); }
std::string FmtLabel(std::string_view field) { return "lbl" + std::string(field); }
std::string FmtArg(const ui::Event& e, std::size_t i) {
  return e.args.size() > i ? e.args[i].Text() : std::string();
}
bool IsListColumn(const std::string& field) {
  for (const char* f : kListColumns) {
    if (field == f) return true;
  }
  return false;
}
bool IsDateItem(std::int32_t item) {
  return item == kItemDate || (item >= kItemDatesFrom && item <= kItemDatesTo);
}

}  // namespace

std::string EftBankListPrintKey(const std::string& title, const std::string& format_code) {
  return "P_85;ypprbank;{YPBankAccounts.BankCode};" + title + ";" + title + ";" + format_code +
         ";12;true;" + "QMBANK" + ";" + "YP5100";
}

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
  Build();
  Initialize();
}

ui::DataSource& EftFormatsScreen::ds(const char* name) const {
  return static_cast<ui::DataSource&>(control().Item(name));
}

std::string EftFormatsScreen::line_type() {
  try {
    return header_->active() ? Trimmed(header_->FieldValue(QM_FIELD(FH, FIELDTYPE)).Text())
                             : std::string();
  } catch (const ui::UiException&) {
    messages().ClearErrors();
    return {};
  }
}

std::string EftFormatsScreen::CodeShown() {
  return Trimmed(control().Item(FmtControl(QM_FIELD(FH, BANKFORMAT))).Get(ui::props::kText).Text());
}

// ---- Building

void EftFormatsScreen::Build() {
  ui::Form& f = control();
  f.Move(0, 0, kFmtLeft * 2 + kFmtWidth, kFmtButtonTop + kFmtButtonHeight + kFmtLeft);
  header_ = AddSource("dsQMYPFMTH", FH::kRotoId);
  lines_ = AddSource("dsQMYPFMTD", FD::kRotoId);
  banks_ = AddSource("dsQMBANK", QMBANK::kRotoId);
  eft_banks_ = AddSource("dsYPBANK", QMYPBANK::kRotoId);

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
      ui::Control& label = f.Add(ui::ControlKind::kLabel, FmtLabel(c.field));
      label.Move(x, y + 45, kFmtLabel, kFmtRowHeight - 45);
      ui::Control& combo = f.Add(ui::ControlKind::kComboBox, FmtControl(c.field));
      combo.Move(x + kFmtLabel, y, c.width, kFmtRowHeight);
      BindListField(combo, *header_, c.field);
    }
  }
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
  selector.On(ui::events::kClick, [this](ui::Event&) { LineTypeChosen(); });
  selector.On(ui::events::kChange, [this](ui::Event&) { LineTypeChosen(); });
  BuildGrid(frame);

  AddRecordButtons(kFmtLeft, kFmtButtonTop, kFmtButtonWidth, kFmtButtonHeight, kFmtGap);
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
          if (user_mode() && UIAppIsOpen()) AddNewFormats();
        });
  }

  header_->On(ui::events::kOnRecordChanging,
              [this](ui::Event& e) { AskBeforeKeyPut(e, QM_FIELD(FH, BANKFORMAT)); });
  header_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) { HeaderChanged(e); });
  lines_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) { LinesChanged(e); });
}

void EftFormatsScreen::BuildGrid(ui::Control& frame) {
  auto& grid =
      control().Make<ui::ViewGrid>(kFmtGrid, ui::kNoIndex, &frame, ui::ControlKind::kViewList);
  grid_ = &grid;
  grid.Move(frame.Left() + 90, frame.Top() + 240 + kFmtRow + 60, frame.Width() - 180,
            frame.Height() - 330 - kFmtRow - 60);
  std::vector<std::string> fields;
  for (const LineColumn& c : kLineColumns) fields.push_back(c.field);
  grid.Bind(lines_, fields);
  grid.Set(ui::props::kAllowAdd, true);
  grid.Set(ui::props::kVisible, false);
  grid.Column(QM_FIELD(FD, SWAPPEND)).editable = false;  // a click toggles it

  grid.On(ui::events::kCellText, [this](ui::Event& e) {
    if (e.args.size() < 4 || e.args[0].Int() == grid_->blank_row()) return;
    e.args[2] = CellText(e.args[3].Text(), e.args[2].Text());
  });
  grid.On(ui::events::kCanEdit, [this](ui::Event& e) {
    if (e.args.size() < 4) return;
    const std::string field = e.args[3].Text();
    if (field == QM_FIELD(FD, OPTFIELD1) || field == QM_FIELD(FD, FLDDIVIDER) ||
        field == QM_FIELD(FD, TOTHDRFTRS) || field == QM_FIELD(FD, FMTDATE)) {
      e.args[2] = !CellTakesTyping(e.args[0].Int(), field);
    }
  });
  grid.On(ui::events::kValueChanging, [this](ui::Event& e) {
    // A caption of the view's list typed into a list column puts its code.
    if (e.args.size() < 5 || !IsListColumn(e.args[2].Text())) return;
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
    if (row > 0 && row != grid_->blank_row()) grid_->ReadRow(row);
  });
}

// ---- Hooks

void EftFormatsScreen::OpenDataSources() {
  try {
    if (UISession() == nullptr || company_link() == nullptr) {
      ui::Raise(91, "OpenDataSources", "Object variable or With block variable not set");
    }
    UISession()->RegisterSessionWindow(control().window(), FH::kTable);
    Busy busy(*this);
    for (ui::DataSource* d : {banks_, eft_banks_, header_, lines_}) ActivateSource(*d);
    header_->Compose({lines_});
    lines_->Compose({header_});
  } catch (...) {
    CloseDataSources();
    throw;
  }
}

void EftFormatsScreen::InitControlStates() {
  ScreenShell::InitControlStates();
  HidePrintSetup();
  Shown(FmtControl(QM_FIELD(FH, FORMATDELM)), false);
  Shown(FmtLabel(QM_FIELD(FH, FORMATDELM)), false);
}

void EftFormatsScreen::LocalizeUIControls() {
  RecordScreen::LocalizeUIControls();
  if (const auto s = screen_resources(); s != nullptr) {
    control().Item(kFmtFrame).Set(ui::props::kCaption, s->GetResString(kFrameCaption));
  }
  control().Item("mnuFile_Process").Set(ui::props::kCaption, std::string(kProcessCaption));
  control().Item("popmnuFile_Process").Set(ui::props::kCaption, std::string(kPopupProcessCaption));
}

void EftFormatsScreen::StartUIApp() {
  if (!SharedStart()) return;
  read_only_ = false;
  {
    Busy busy(*this);
    const auto s = screen_resources();
    if (s != nullptr) {
      yes_ = s->GetResString(kAppendYes);
      no_ = s->GetResString(kAppendNo);
    }
    for (const LineColumn& c : kLineColumns) {
      ui::GridColumn& column = grid_->Column(c.field);
      if (c.caption != 0 && s != nullptr) {
        column.caption = s->GetResString(c.caption);
      } else if (c.fixed != nullptr) {
        column.caption = c.fixed;
      } else {
        column.visible = false;
        column.width = 0;
      }
    }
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
    for (std::size_t i = 1; i < names.size() && i <= std::size(kLineTypes); ++i) {
      selector.items().push_back(names[i]);
    }
    selector.Set(ui::props::kListIndex, 0);
    ShowNoFormat();
    HeaderEditing(false);
    Shown(FmtControl(QM_FIELD(FH, FORMATDELM)), false);
    Shown(FmtLabel(QM_FIELD(FH, FORMATDELM)), false);
  }
  EnableImportExport();
  ui::Control& remove = control().Item(kDeleteButton);
  if (remove.Has(ui::props::kHelpContextID)) remove.Set(ui::props::kHelpContextID, kFmtDeleteHelp);
  std::string code;
  if (ReadOnlyFormatFromKey(ObjectKey, &code)) {
    read_only_ = true;
    LoadFormat(code);
    ApplyReadOnly();
  }
  ui::Control& key = control().Item(FmtControl(QM_FIELD(FH, BANKFORMAT)));
  if (key.CanTakeFocus()) control().SetFocus(key);
}

void EftFormatsScreen::DoPrint() {
  SetObjectKey(EftBankListPrintKey(UIName(), CodeShown()));
  std::string handle, code_base, target;
  main().LaunchUI("YP4100", ObjectKey, control().window(), &handle, &code_base, &target);
}

void EftFormatsScreen::ImportExport(bool import) {
  if (read_only_) return;
  if (!RunImportExport(import, FH::kRotoId, {}, {FD::kRotoId})) return;
  if (import) {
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

// ---- The format

void EftFormatsScreen::HeaderChanged(ui::Event& e) {
  if (busy() || e.args.size() < 2) return;
  const std::int32_t reason = e.args[0].Int();
  if (reason != ui::kReasonField && reason != ui::kReasonFields) return;
  const std::string field = Upper(e.args[1].Text());
  if (field == QM_FIELD(FH, BANKFORMAT)) {
    const std::string code = Trimmed(header_->FieldValue(QM_FIELD(FH, BANKFORMAT)).Text());
    if (code != current_code_ || state() == RecordState::kNone) LoadFormat(code);
    return;
  }
  if (field == QM_FIELD(FH, FIELDTYPE)) {
    ShowLines();
    return;
  }
  Changed();
  if (field == QM_FIELD(FH, FORMATTYPE)) {
    // Chosen by the user, the delimiter belongs to the delimited type only.
    const bool delimited = header_->FieldValue(QM_FIELD(FH, FORMATTYPE)).Int() == 1;
    Shown(FmtControl(QM_FIELD(FH, FORMATDELM)), delimited);
    Shown(FmtLabel(QM_FIELD(FH, FORMATDELM)), delimited);
  }
  ShowHeader();
}

void EftFormatsScreen::Changed() {
  if (!read_only_) MarkChanged();
}

void EftFormatsScreen::ShowHeader() {
  Busy busy(*this);
  ShowFieldControls();
  for (const HeaderControl& c : kHeaderControls) {
    if (c.kind == HeaderKind::kList) {
      framework::ShowListField(control().Item(FmtControl(c.field)), *header_, c.field);
    }
  }
}

void EftFormatsScreen::LoadFormat(const std::string& typed) {
  const std::string code = Trimmed(typed);
  if (code.empty()) {
    ShowNoFormat();
    return;
  }
  Busy busy(*this);
  current_code_ = code;
  messages().ClearErrors();
  StartRecord(*header_, QM_FIELD(FH, BANKFORMAT), code);
  SetLineType(kLineTypes[0]);
  ShowLines();
  ShowHeader();
}

void EftFormatsScreen::ShowNoFormat() {
  Busy busy(*this);
  try {
    header_->Init();
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
  grid_->ClearRows();
  current_code_.clear();
  SetState(RecordState::kNone);
  // A delete with no format finds nothing to delete; it may still be asked.
  control().Item(kDeleteButton).Set(ui::props::kEnabled, !read_only_);
  ShowHeader();
}

void EftFormatsScreen::SetLineType(const std::string& type) {
  Busy busy(*this);
  for (std::size_t i = 0; i < std::size(kLineTypes); ++i) {
    if (type == kLineTypes[i]) {
      control().Item(kFmtSelector).Set(ui::props::kListIndex, static_cast<std::int32_t>(i));
    }
  }
  try {
    header_->Put(QM_FIELD(FH, FIELDTYPE), Value(std::string(kNoLineType)), true);
    header_->Put(QM_FIELD(FH, FIELDTYPE), Value(type), true);
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
}

void EftFormatsScreen::LineTypeChosen() {
  if (busy() || read_only_ || state() == RecordState::kNone) return;
  // The item picked, or the one whose name was typed.
  ui::Control& selector = control().Item(kFmtSelector);
  std::int32_t index = selector.Get(ui::props::kListIndex).Int();
  const std::string typed = selector.Get(ui::props::kText).Text();
  for (std::size_t i = 0; i < selector.items().size(); ++i) {
    if (selector.items()[i] == typed) index = static_cast<std::int32_t>(i);
  }
  if (index < 0 || index >= static_cast<std::int32_t>(std::size(kLineTypes))) return;
  const std::string type = kLineTypes[index];
  if (type == line_type()) return;
  // Unsaved lines of the type left are asked about; the answer does not
  // keep them on show.
  if (SaveEnabled()) ConfirmPendingSave();
  SetLineType(type);
  ShowLines();
}

void EftFormatsScreen::ShowLines() {
  HeaderEditing(true);
  grid_->Set(ui::props::kVisible, true);
  grid_->Set(ui::props::kReadOnly, read_only_);
  grid_->Set(ui::props::kAllowAdd, !read_only_);
  const std::string type = line_type();
  if (type == "H" || type == "D" || type == "T") {
    lines_filter_ = "BANKFORMAT = " + host::db::FilterQuote(current_code_) +
                    " AND FIELDTYPE = " + host::db::FilterQuote(type) + " AND FIELDCNT > 0";
  }
  grid_->Set(ui::props::kRedraw, false);
  {
    Busy busy(*this);
    grid_->ClearRows();
    try {
      // The grid reads the lines' browse: the format's lines of the type.
      if (!lines_filter_.empty()) lines_->Browse(lines_filter_, true);
    } catch (const ui::UiException&) {
      messages().ShowErrors();
    }
  }
  grid_->Set(ui::props::kRedraw, true);
  grid_->Refresh();
  const bool delimiter = header_->FieldValue(QM_FIELD(FH, FORMATTYPE)).Int() != 0;
  Shown(FmtControl(QM_FIELD(FH, FORMATDELM)), delimiter);
  Shown(FmtLabel(QM_FIELD(FH, FORMATDELM)), delimiter);
}

void EftFormatsScreen::HeaderEditing(bool on) {
  ui::Form& f = control();
  f.Item(kFmtFrame).Set(ui::props::kEnabled, on);
  if (on && read_only_) {
    grid_->Set(ui::props::kReadOnly, true);
    return;
  }
  grid_->Set(ui::props::kReadOnly, !on);
  for (const char* field : kEditedWithLines) f.Item(FmtControl(field)).Set(ui::props::kEnabled, on);
  if (on) f.Item(kDeleteButton).Set(ui::props::kEnabled, state() != RecordState::kNew);
}

void EftFormatsScreen::ApplyReadOnly() {
  ui::Form& f = control();
  for (const char* field : kIdentity) f.Item(FmtControl(field)).Set(ui::props::kEnabled, false);
  for (const char* button : {kNewButton, kSaveButton, kDeleteButton}) {
    f.Item(button).Set(ui::props::kEnabled, false);
  }
  for (const char* item : {"mnuFile_Import", "popmnuFile_Import", "mnuFile_Export",
                           "popmnuFile_Export", "mnuFile_Process", "popmnuFile_Process"}) {
    f.Item(item).Set(ui::props::kEnabled, false);
  }
  HeaderEditing(false);
  f.Item(kFmtSelector).Set(ui::props::kEnabled, false);
  grid_->Set(ui::props::kReadOnly, true);
}

void EftFormatsScreen::NewFormat() {
  messages().SuppressMessages = false;
  if (read_only_ || !ConfirmPendingSave()) return;
  ShowNoFormat();
  HeaderEditing(true);
  ui::Control& code = control().Item(FmtControl(QM_FIELD(FH, BANKFORMAT)));
  if (code.CanTakeFocus()) control().SetFocus(code);
}

void EftFormatsScreen::DeleteFormat() {
  messages().SuppressMessages = false;
  if (read_only_ || !user_mode() || !UIAppIsOpen()) return;
  const std::string code = CodeShown();
  if (messages().AskYesNo(messages().GetMsg(kAskDelete, Value(code))) != ui::kAnswerYes) return;
  bool deleted = false;
  desktop().mouse_pointer = ui::kPointerHourglass;
  {
    Busy busy(*this);
    try {
      if (header_->Exists()) {
        // The format's lines of every type go with it.
        lines_->RevisionCancel(1);
        lines_->FilterDelete("BANKFORMAT = " + host::db::FilterQuote(code), 0);
        header_->Delete();
        if (header_->LastReturnCode() == 0) {
          header_->Post();
          lines_->RevisionPost(1);
          deleted = true;
        } else {
          lines_->RevisionCancel(1);
        }
      }
    } catch (const ui::UiException&) {
      deleted = false;
    }
    if (!deleted) messages().ShowErrors();
  }
  desktop().mouse_pointer = ui::kPointerDefault;
  if (!deleted) return;
  SetSaveEnabled(false);
  NewFormat();
}

void EftFormatsScreen::AddNewFormats() {
  if (read_only_) return;
  if (messages().AskYesNo(messages().GetMsg(kAskProcess), "", ui::kBoxDefaultButton2) !=
      ui::kAnswerYes) {
    return;
  }
  // The run moves the header onto other formats: unsaved work is asked
  // about first.
  if (!ConfirmPendingSave()) return;
  desktop().mouse_pointer = ui::kPointerHourglass;
  UISession()->StartBusy(UIName());
  bool added = false;
  {
    Busy busy(*this);
    try {
      header_->Put(QM_FIELD(FH, PROCESSCMD), Value(0), false);
      header_->Process();
      added = header_->LastReturnCode() == 0;
    } catch (const ui::UiException&) {
      added = false;
    }
  }
  UISession()->StopBusy();
  desktop().mouse_pointer = ui::kPointerDefault;
  std::string code = current_code_;
  if (added) {
    messages().ShowInfoMsg("", kProcessed);
    Busy busy(*this);
    try {
      if (header_->GoTop()) code = Trimmed(header_->FieldValue(QM_FIELD(FH, BANKFORMAT)).Text());
    } catch (const ui::UiException&) {
      messages().ClearErrors();
    }
  } else {
    messages().ShowErrorMsg("", kNotProcessed);
  }
  current_code_.clear();
  LoadFormat(code);
}

std::string EftFormatsScreen::PendingQuestion() {
  return messages().GetMsg(state() == RecordState::kNew ? kAskAdd : kAskSave,
                           Value(current_code_));
}

void EftFormatsScreen::DiscardChanges() {
  const std::string type = line_type();
  try {
    lines_->RevisionCancel(1);
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
  RevertRecord(*header_, QM_FIELD(FH, BANKFORMAT), current_code_);
  SetLineType(type);
  ShowLines();
  ShowHeader();
}

bool EftFormatsScreen::SaveRecord() {
  messages().SuppressMessages = false;
  if (read_only_) return false;
  bool written = false;
  std::string why;
  {
    Busy busy(*this);
    try {
      // The format on screen is the remembered one.
      if (Trimmed(header_->FieldValue(QM_FIELD(FH, BANKFORMAT)).Text()) != current_code_) {
        header_->Put(QM_FIELD(FH, BANKFORMAT), Value(current_code_), false);
        header_->Read();
      }
      grid_->SaveNewRow();
      if (before_write) before_write();
      if (header_->Exists()) {
        header_->Update();
      } else {
        header_->Insert();
      }
      written = header_->LastReturnCode() == 0;
      if (written) lines_->RevisionPost(1);
    } catch (const ui::UiException& e) {
      written = false;
      why = e.error().description;
    }
  }
  if (!written) {
    messages().ShowErrorMsg("", kSaveFailed, Value(current_code_), Value(why));
    return false;
  }
  const std::string type = line_type();
  {
    Busy busy(*this);
    header_->Read();
    SetState(RecordState::kStored);
    SetLineType(type);
  }
  ShowLines();
  ShowHeader();
  return true;
}

// ---- The lines grid

void EftFormatsScreen::LinesChanged(ui::Event& e) {
  if (busy() || e.args.empty()) return;
  const std::int32_t reason = e.args[0].Int();
  const std::string field = Upper(FmtArg(e, 1));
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
  if (reason == ui::kReasonField &&
      (field == QM_FIELD(FD, BANKFORMAT) || field == QM_FIELD(FD, FIELDTYPE)))
    return;
  if (reason == ui::kReasonField || reason == ui::kReasonInsert || reason == ui::kReasonUpdate ||
      reason == ui::kReasonDelete) {
    Changed();
  }
}

std::string EftFormatsScreen::CellText(const std::string& field, const std::string& stored) {
  if (field == QM_FIELD(FD, SWAPPEND)) return Value(stored).Int() != 0 ? yes_ : no_;
  if (!IsListColumn(field) || stored.empty()) return stored;
  const std::int32_t code = Value(stored).Int();
  for (const auto& [value, caption] : lines_->Presentation(field).list) {
    if (value == code) return caption;
  }
  return stored;
}

bool EftFormatsScreen::CellTakesTyping(int row, const std::string& field) {
  auto cell = [&](const char* f) {
    const int col = grid_->ColumnOf(f);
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
      if (row != grid_->new_row() && !grid_->SelectRow(row)) return;
      lines_->Put(QM_FIELD(FD, FMTDATE), Value(mask), true);
      lines_->Put(QM_FIELD(FD, FIELDLEN), Value(static_cast<std::int32_t>(mask.size())), true);
      if (row != grid_->new_row()) lines_->Update();
    } catch (const ui::UiException&) {
      messages().ShowErrors();
    }
    grid_->ReadRow(row);
  }
  Changed();
}

void EftFormatsScreen::CellEdited(int row, const std::string& field) {
  Changed();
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
  messages().ShowErrors();
}

void EftFormatsScreen::ToggleAppend(int row) {
  if (read_only_ || row < 1 || row == grid_->blank_row()) return;
  {
    Busy busy(*this);
    try {
      if (row != grid_->new_row() && !grid_->SelectRow(row)) return;
      const bool on = lines_->FieldValue(QM_FIELD(FD, SWAPPEND)).Int() != 0;
      lines_->Put(QM_FIELD(FD, SWAPPEND), Value(on ? 0 : 1), true);
      if (row != grid_->new_row()) lines_->Update();
    } catch (const ui::UiException&) {
      messages().ShowErrors();
    }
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
