#include "distribution_sets_screen.h"

#include <cctype>

#include "QMACCT/layout.h"
#include "QMDISTD/layout.h"
#include "QMDISTH/layout.h"
#include "QMOPTIO/layout.h"
#include "QMSRCE/layout.h"
#include "distribution_tax_form.h"
#include "field_names.h"
#include "host/core/decimal.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "list_fields.h"
#include "modules/gl_layout.h"
#include "modules/tx_layout.h"
#include "system_manager.h"
#include "tax_class_editor.h"

namespace screens::setup {

namespace ui = host::ui;
namespace QMOPTIO = qm::setup::QMOPTIO;
namespace QMSRCE = qm::setup::QMSRCE;
namespace QMACCT = qm::setup::QMACCT;
namespace mod = host::modules;
namespace H = qm::setup::QMDISTH;
namespace D = qm::setup::QMDISTD;
using framework::kSaveButton;
using host::core::Trimmed;
using ui::Value;

namespace {

// Geometry in twips.
constexpr double kDistLeft = 120, kDistRow = 345, kDistRowHeight = 300, kDistInset = 150;
constexpr double kDistWidth = 13200, kDistLabel = 2200;
constexpr double kDistFrameTop = kDistLeft + 4 * kDistRow + kDistInset;
constexpr double kDistFrameHeight = 4200;
constexpr double kDistButtonTop = kDistFrameTop + kDistFrameHeight + kDistInset;
constexpr double kDistButtonWidth = 1200, kDistButtonHeight = 360, kDistGap = 120;

// Captions of the screen's language library.
struct DistColumn {
  const char* field;
  std::int32_t caption;     // 0: the fixed caption below
  const char* fixed;
};
constexpr char kSourceDescription[] = "customSRCEDESC";
constexpr DistColumn kDistColumns[] = {
    {QM_FIELD(D, SRCECODE), 1220, nullptr},
    {kSourceDescription, 1221, nullptr},
    {QM_FIELD(D, DFLTDESC), 1222, nullptr},
    {QM_FIELD(D, ACCTDFLT), 1223, nullptr},
    {QM_FIELD(D, DISTPCT), 1229, nullptr},
    {QM_FIELD(D, DFAMOUNT), 1225, nullptr},
    {QM_FIELD(D, PUTXCLASS1), 0, "Default PU Tax Class 1"},
    {QM_FIELD(D, PUTXINCL1), 0, "Default PU Tax Inclusive 1"},
    {QM_FIELD(D, SATXCLASS1), 0, "Default SA Tax Class 1"},
    {QM_FIELD(D, SATXINCL1), 0, "Default SA Tax Inclusive 1"},
    {QM_FIELD(D, DFCOMMENTS), 1226, nullptr},
    {QM_FIELD(D, SWFORADJ), 0, nullptr},  // the view's description
};

// Messages.
constexpr std::int32_t kDistAskDelete = 20800;
constexpr std::int32_t kDistAskAdd = 20804;
constexpr std::int32_t kDistAskSave = 20805;
constexpr std::int32_t kDistDeleteFailed = 20808;
constexpr std::int32_t kDistNoTaxGroup = 21012;
// The help topic of Delete (Save's is the shell's).
constexpr std::int32_t kDistDeleteHelp = 10070;

constexpr char kDistPrefix[] = "fecQMDISTH_";
constexpr char kDistGrid[] = "avlcQMDISTD";
constexpr char kDistFrame[] = "frameDist";
constexpr char kDistCalc[] = "APP_CalcDist_Button";
constexpr char kDistMethod[] = "fecQMDISTH_CODEMETH";
constexpr std::int32_t kDistRed = 0x0000FF, kDistBlack = 0, kDistWhite = 0xFFFFFF;
constexpr std::int32_t kDistButtonFace = 0xF0F0F0;
// The methods (CODEMETH) that change what the screen offers.
constexpr std::int32_t kAmountsTyped = 1, kByPercentage = 2;
// The classes of set lines are item classes.
constexpr std::int16_t kDistItemAxis = 2;
// The set's code: the key's first six characters.
constexpr std::size_t kDistCodeSize = 6;

std::string DistControl(std::string_view field) { return kDistPrefix + std::string(field); }
std::string Arg(const ui::Event& e, std::size_t i) {
  return e.args.size() > i ? e.args[i].Text() : std::string();
}
bool IsToggle(const std::string& field) {
  return field == QM_FIELD(D, PUTXINCL1) || field == QM_FIELD(D, SATXINCL1) ||
         field == QM_FIELD(D, SWFORADJ);
}
std::string LinesFilter(const std::string& code) {
  return "DISTCODE = " + host::db::FilterQuote(code);
}
bool Negative(const std::string& amount) {
  host::core::Decimal v;
  return host::core::Decimal::Parse(Trimmed(amount), &v) == host::status::kOk && v.Sign() < 0;
}
}  // namespace

std::string DistributionSetListPrintKey(const std::string& title) {
  return "P_2442;qmdist;{QMDISTH.DISTCODE};" + title + ";" + title + ";2000;6;true;" + "QMDIST" +
         ";" + "QM4400";
}

DistributionSetsScreen::DistributionSetsScreen(const framework::ScreenRow& row,
                                               ui::Desktop& desktop,
                                               const host::services::LanguageLibraries& libraries)
    : RecordScreen(row, desktop, libraries) {
  Build();
  Initialize();
}

DistributionSetsScreen::~DistributionSetsScreen() = default;

ui::DataSource& DistributionSetsScreen::ds(const char* name) const {
  return static_cast<ui::DataSource&>(control().Item(name));
}

ui::ViewGrid& DistributionSetsScreen::lines_grid() const { return *grid_; }

// ---- Building

void DistributionSetsScreen::Build() {
  ui::Form& f = control();
  f.Move(0, 0, kDistLeft * 2 + kDistWidth, kDistButtonTop + kDistButtonHeight + kDistLeft);
  header_ = AddSource("dsQMDISTH", H::kRotoId);
  lines_ = AddSource("dsQMDISTD", D::kRotoId);
  options_ = AddSource("dsQMOPTIO", QMOPTIO::kRotoId);
  groups_ = AddSource("dsTXGRP", mod::TX0003::kRotoId);
  sources_ = AddSource("dsQMSRCE", QMSRCE::kRotoId);

  auto field = [&](const char* name, double x, double y, double width) {
    auto& fe = f.Make<ui::FieldEditControl>(DistControl(name), ui::kNoIndex, nullptr);
    fe.Bind(header_, name);
    fe.set_label_width(kDistLabel);
    fe.ShowButtons(false, false);
    fe.Move(x, y, width, kDistRowHeight);
    WatchField(fe);
    return &fe;
  };
  const double code_width = kDistLabel + 2200;
  auto* code = field(QM_FIELD(H, DISTCODE), kDistLeft, kDistLeft, code_width);
  code->ShowButtons(true, true);
  code->finder().ViewID = H::kRotoId;
  code->finder().DisplayFieldIDs = {H::DISTCODE, H::DISTDESC};
  code->On(ui::events::kButtonClick, [this](ui::Event& e) {
    if (e.args.empty() || e.args[0].Int() != ui::kButtonNew) return;
    if (e.args.size() > 1) e.args[1] = 1;  // handled: no Init of the control's own
    NewSet();
  });
  field(QM_FIELD(H, DISTDESC), kDistLeft, kDistLeft + kDistRow, kDistLabel + 5400);
  {
    // The method is a list: its caption and a combo box.
    const double top = kDistLeft + 2 * kDistRow;
    ui::Control& label = f.Add(ui::ControlKind::kLabel, "lblCODEMETH");
    label.Move(kDistLeft, top + 45, kDistLabel, kDistRowHeight - 45);
    ui::Control& method = f.Add(ui::ControlKind::kComboBox, kDistMethod);
    method.Move(kDistLeft + kDistLabel, top, 2600, kDistRowHeight);
    BindListField(method, *header_, QM_FIELD(H, CODEMETH));
  }
  const double totals_top = kDistLeft + 3 * kDistRow;
  field(QM_FIELD(H, TOTDIST), kDistLeft, totals_top, kDistLabel + 2000);
  field(QM_FIELD(H, TOTPCT), kDistLeft + kDistLabel + 2200, totals_top, kDistLabel + 1400);
  ui::Control& calc = f.Add(ui::ControlKind::kCommandButton, kDistCalc);
  calc.Set(ui::props::kCaption, "Calc Dist.");
  calc.Move(kDistLeft + 2 * kDistLabel + 3800, totals_top - 30, kDistButtonWidth + 200,
            kDistRowHeight + 30);
  calc.On(ui::events::kClick, [this](ui::Event&) { CalcDist(); });

  ui::Control& frame = f.Add(ui::ControlKind::kFrame, kDistFrame);
  frame.Move(kDistLeft, kDistFrameTop, kDistWidth, kDistFrameHeight);
  BuildGrid(frame);

  AddRecordButtons(kDistLeft, kDistButtonTop, kDistButtonWidth, kDistButtonHeight, kDistGap);
  f.Item(kNewButton).Move(kDistLeft + code_width + kDistGap, kDistLeft, kDistButtonWidth,
                          kDistRowHeight);
  f.Item(framework::kCloseButton)
      .Move(kDistLeft + kDistWidth - kDistButtonWidth, kDistButtonTop, kDistButtonWidth,
            kDistButtonHeight);
  f.Item(kNewButton).On(ui::events::kClick, [this](ui::Event&) { NewSet(); });
  f.Item(kDeleteButton).On(ui::events::kClick, [this](ui::Event&) { DeleteSet(); });

  header_->On(ui::events::kOnRecordChanging,
              [this](ui::Event& e) { AskBeforeKeyPut(e, QM_FIELD(H, DISTCODE)); });
  header_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) { HeaderChanged(e); });
  lines_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) { LinesChanged(e); });
}

void DistributionSetsScreen::BuildGrid(ui::Control& frame) {
  auto& grid = control().Make<ui::ViewGrid>(kDistGrid, ui::kNoIndex, &frame,
                                            ui::ControlKind::kViewList);
  grid_ = &grid;
  grid.Move(frame.Left() + 90, frame.Top() + 240, frame.Width() - 180, frame.Height() - 330);
  std::vector<std::string> fields;
  for (const DistColumn& c : kDistColumns) fields.push_back(c.field);
  grid.Bind(lines_, fields);
  grid.Set(ui::props::kAllowAdd, true);
  grid.Column(kSourceDescription).computed = true;
  grid.Column(kSourceDescription).editable = false;
  for (const char* toggle :
       {QM_FIELD(D, PUTXINCL1), QM_FIELD(D, SATXINCL1), QM_FIELD(D, SWFORADJ)}) {
    grid.Column(toggle).editable = false;
  }
  grid.Column(QM_FIELD(D, SRCECODE)).finder.ViewID = QMSRCE::kRotoId;
  grid.Column(QM_FIELD(D, SRCECODE)).finder.DisplayFieldIDs = {
      QMSRCE::SRCECODE, QMSRCE::SRCEDESC, QMSRCE::DFLTDESC,
      QMSRCE::ACCTDFLT, QMSRCE::DFAMOUNT, QMSRCE::DFCOMMENTS};
  grid.Column(QM_FIELD(D, SRCECODE)).finder.ReturnFieldIDs = {QMSRCE::SRCECODE};
  grid.SetCellButton(grid.ColumnOf(QM_FIELD(D, PUTXCLASS1)), "", 0);
  grid.SetCellButton(grid.ColumnOf(QM_FIELD(D, SATXCLASS1)), "", 0);

  grid.On(ui::events::kCellText, [this](ui::Event& e) {
    if (e.args.size() < 4) return;
    e.args[2] = CellText(e.args[0].Int(), e.args[3].Text(), e.args[2].Text());
  });
  grid.On(ui::events::kCellFormat, [this](ui::Event& e) {
    // A negative amount is drawn red on white, everything else black.
    if (e.args.size() < 5) return;
    const int row = e.args[0].Int(), col = e.args[1].Int();
    const int amount = grid_->ColumnOf(QM_FIELD(D, DFAMOUNT));
    const bool red = col == amount && row != grid_->blank_row() &&
                     Negative(grid_->FieldText(row, amount));
    e.args[3] = red ? kDistRed : kDistBlack;
    // The source's description is the view's, on the button face.
    e.args[4] = col == grid_->ColumnOf(kSourceDescription) ? kDistButtonFace : kDistWhite;
  });
  grid.On(ui::events::kCanEdit, [this](ui::Event& e) {
    if (e.args.size() < 4) return;
    const std::string field = e.args[3].Text();
    if (field == QM_FIELD(D, DFAMOUNT) && Method() != kAmountsTyped) {
      e.args[2] = true;
    }
    if (IsToggle(field)) e.args[2] = true;
  });
  grid.On(ui::events::kCellClick, [this](ui::Event& e) {
    if (e.args.size() < 3) return;
    CellClicked(e.args[0].Int(), e.args[2].Text());
  });
  grid.On(ui::events::kKeyPress, [this](ui::Event& e) {
    if (e.args.empty() || e.args[0].Int() != ui::kKeySpace) return;
    // The space bar toggles a switch as a click does; elsewhere it is no
    // click at all.
    const std::string field = Arg(e, 3);
    e.args[0] = 0;
    if (IsToggle(field)) CellClicked(grid_->current_row(), field);
  });
  grid.On(ui::events::kCellButtonClick, [this](ui::Event& e) {
    const std::string field = Arg(e, 2);
    if (field == QM_FIELD(D, PUTXCLASS1) || field == QM_FIELD(D, SATXCLASS1)) OpenTaxForm(field);
  });
  grid.On(ui::events::kBeforeFinder, [this](ui::Event& e) { BeforeFinder(e); });
  grid.On(ui::events::kCellEdited, [this](ui::Event& e) {
    // What the view put besides the cell shows at once: a source code's
    // defaults (description, account, amount, classes).
    if (!e.args.empty()) grid_->ReadRow(e.args[0].Int());
  });
  grid.On(ui::events::kError, [this](ui::Event&) {
    // The view refused a typed cell: its reasons are shown. A class it
    // rejects (1140) is taken back to the line's; other cells keep what was
    // typed to be corrected.
    messages().ShowErrors();
    const int row = grid_->current_row(), col = grid_->current_col();
    const auto& columns = grid_->column_list();
    if (row < 1 || col < 1 || col > static_cast<int>(columns.size())) return;
    const std::string& field = columns[static_cast<std::size_t>(col - 1)].field;
    if (field == QM_FIELD(D, PUTXCLASS1) || field == QM_FIELD(D, SATXCLASS1)) grid_->ReadRow(row);
  });
}

// ---- Hooks

void DistributionSetsScreen::OpenDataSources() {
  try {
    if (UISession() == nullptr || company_link() == nullptr) {
      ui::Raise(91, "OpenDataSources", "Object variable or With block variable not set");
    }
    UISession()->RegisterSessionWindow(control().window(), "QMDIST");
    Busy busy(*this);
    ActivateSource(*header_);
    ActivateSource(*lines_);
    source_type_lookup_ = lines_->RegisterLookup({QM_FIELD(D, SRCECODE)}, QMSRCE::kRotoId, 0,
                                                 {QM_FIELD(QMSRCE, SRCECODE)},
                                                 QM_FIELD(QMSRCE, DFTAXTYPE));
    header_->Compose({lines_});
    lines_->Compose({header_});
    for (ui::DataSource* d : {groups_, options_, sources_}) ActivateSource(*d);
    group_lookups_.Register(*groups_);
  } catch (...) {
    ResetScreenState();
    CloseDataSources();
    throw;
  }
}

void DistributionSetsScreen::InitControlStates() {
  ScreenShell::InitControlStates();
  HidePrintSetup();
  Shown(kDistCalc, false);
  Shown(DistControl(QM_FIELD(H, TOTPCT)), false);
}

void DistributionSetsScreen::StartUIApp() {
  if (!SharedStart()) return;
  {
    Busy busy(*this);
    const auto s = screen_resources();
    for (const DistColumn& c : kDistColumns) {
      ui::GridColumn& column = grid_->Column(c.field);
      if (c.caption != 0 && s != nullptr) {
        column.caption = s->GetResString(c.caption);
      } else if (c.fixed != nullptr) {
        column.caption = c.fixed;
      } else {
        column.caption = lines_->Field(c.field).description;
      }
    }
    for (const char* name : {QM_FIELD(H, DISTCODE), QM_FIELD(H, DISTDESC), QM_FIELD(H, TOTDIST),
                             QM_FIELD(H, TOTPCT)}) {
      control().Item(DistControl(name)).Set(ui::props::kCaption, header_->Field(name).description);
    }
    control()
        .Item("lblCODEMETH")
        .Set(ui::props::kCaption, header_->Field(QM_FIELD(H, CODEMETH)).description);
    framework::FillListField(control().Item(kDistMethod), *header_, QM_FIELD(H, CODEMETH));
    // Amounts in the functional currency, percentages with three decimals.
    const int decimals = FunctionalDecimals(*header_, QM_FIELD(H, TOTDIST));
    static_cast<ui::FieldEditControl&>(control().Item(DistControl(QM_FIELD(H, TOTDIST))))
        .SetDecimals(decimals);
    grid_->SetColumnDecimals(grid_->ColumnOf(QM_FIELD(D, DFAMOUNT)), decimals);
    grid_->SetColumnDecimals(grid_->ColumnOf(QM_FIELD(D, DISTPCT)), 3);
    for (const auto& [value, caption] : lines_->Presentation(QM_FIELD(D, SWFORADJ)).list) {
      (value != 0 ? yes_ : no_) = caption;
    }
    // The account's finder: the ledger in use.
    ui::Finder& accounts = grid_->Column(QM_FIELD(D, ACCTDFLT)).finder;
    if (main().applications().gl) {
      accounts.ViewID = mod::GL0001::kRotoId;
      accounts.DisplayFieldIDs = {mod::GL0001::ACCTFMTTD, mod::GL0001::ACCTDESC,
                                  mod::GL0001::ACTIVESW, 4};
      accounts.ReturnFieldIDs = {mod::GL0001::ACCTFMTTD};
    } else {
      accounts.ViewID = QMACCT::kRotoId;
      accounts.DisplayFieldIDs = {1, 2, 3, 4};
      accounts.ReturnFieldIDs = {1};
    }
    ResetLineGrid();
    ClearSetControls();
    SetState(RecordState::kNone);
    ClearSetControls();
  }
  LoadTaxDefaults();
  EnableImportExport();
  ui::Control& remove = control().Item(kDeleteButton);
  if (remove.Has(ui::props::kHelpContextID)) remove.Set(ui::props::kHelpContextID, kDistDeleteHelp);
  // A set named by the object key: its first six characters. The empty
  // name/value pair with which batch entry's modal New opens the screen is
  // no code.
  std::string key = ObjectKey;
  if (key == framework::KVPair("", "")) key.clear();
  const std::string code = Trimmed(key.substr(0, std::min(key.size(), kDistCodeSize)));
  if (!code.empty()) {
    grid_->Set(ui::props::kRedraw, false);
    {
      Busy busy(*this);
      header_->Put(QM_FIELD(H, DISTCODE), Value(code), false);
    }
    LoadDistributionSet(code);
    grid_->Set(ui::props::kRedraw, true);
  }
  ui::Control& key_field = control().Item(DistControl(QM_FIELD(H, DISTCODE)));
  if (state() == RecordState::kNone && key_field.CanTakeFocus()) control().SetFocus(key_field);
}

void DistributionSetsScreen::LoadTaxDefaults() {
  tax_group_.clear();
  class_type_ = 1;
  for (auto& table : authorities_) table.clear();
  try {
    options_->Init();
    if (options_->GoTop()) {
      tax_group_ = Trimmed(options_->FieldValue(QM_FIELD(QMOPTIO, DFTAXGROUP)).Text());
      class_type_ = options_->FieldValue(QM_FIELD(QMOPTIO, DFCLASSTYP)).Int() == 2 ? 2 : 1;
    }
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
  if (tax_group_.empty()) {
    messages().ShowErrorMsg("", kDistNoTaxGroup);
    return;
  }
  authorities_[1] = group_lookups_.Read(*groups_, tax_group_, 1);
  authorities_[0] = group_lookups_.Read(*groups_, tax_group_, 2);
}

void DistributionSetsScreen::DoPrint() {
  SetObjectKey(DistributionSetListPrintKey(UIName()));
  std::string handle, code_base, target;
  main().LaunchUI("QM4920", ObjectKey, control().window(), &handle, &code_base, &target);
}

void DistributionSetsScreen::ImportExport(bool import) {
  if (!RunImportExport(import, H::kRotoId, {}, {D::kRotoId})) return;
  if (import) {
    Busy busy(*this);
    const std::string code = current_code_;
    current_code_.clear();
    if (!code.empty()) LoadDistributionSet(code);
  }
}

void DistributionSetsScreen::CloseDataSources() {
  tax_form_.reset();
  Deactivate({lines_, header_, groups_, options_, sources_});
}

void DistributionSetsScreen::ResetScreenState() {
  source_type_lookup_ = 0;
  source_descriptions_.clear();
}

void DistributionSetsScreen::InitLayoutTable() {
  ui::Form& f = control();
  const std::pair<const char*, std::int32_t> anchors[] = {
      {framework::kCloseButton, 15}, {kSaveButton, 12}, {kDeleteButton, 12},
      {kNewButton, 12}, {kDistFrame, 10}, {kDistGrid, 10}};
  for (const auto& [name, flags] : anchors) AnchorControl(f.Item(name), flags);
  set_layout_ready(true);
}

// ---- The set

std::int32_t DistributionSetsScreen::Method() {
  try {
    return header_->active() ? header_->FieldValue(QM_FIELD(H, CODEMETH)).Int() : 0;
  } catch (const ui::UiException&) {
    messages().ClearErrors();
    return 0;
  }
}

void DistributionSetsScreen::HeaderChanged(ui::Event& e) {
  if (busy() || e.args.size() < 2) return;
  const std::int32_t reason = e.args[0].Int();
  if (reason != ui::kReasonField && reason != ui::kReasonFields) return;
  const std::string field = Upper(e.args[1].Text());
  if (field == QM_FIELD(H, DISTCODE)) {
    const std::string code = Trimmed(header_->FieldValue(QM_FIELD(H, DISTCODE)).Text());
    if (code != current_code_ || state() == RecordState::kNone) LoadDistributionSet(code);
    return;
  }
  MarkChanged();
  if (field == QM_FIELD(H, CODEMETH)) {
    ApplyMethodStates();
    grid_->Refresh();
  }
  ShowHeader();
}

void DistributionSetsScreen::LinesChanged(ui::Event& e) {
  if (busy() || e.args.empty()) return;
  const std::int32_t reason = e.args[0].Int();
  const std::string field = Upper(Arg(e, 1));
  if (reason == ui::kReasonField && field == QM_FIELD(H, DISTCODE)) return;
  if (reason == ui::kReasonField || reason == ui::kReasonInsert || reason == ui::kReasonUpdate ||
      reason == ui::kReasonDelete) {
    MarkChanged();
  }
  if (reason == ui::kReasonField && field == QM_FIELD(D, SRCECODE)) {
    // The first line of an empty set gives the class type its source's.
    if (header_->FieldValue(QM_FIELD(H, CNTENTR)).Int() == 0) TakeSourceTaxType();
  }
  ShowHeader();
}

void DistributionSetsScreen::ShowHeader() {
  Busy busy(*this);
  ShowFieldControls();
  framework::ShowListField(control().Item(kDistMethod), *header_, QM_FIELD(H, CODEMETH));
}

void DistributionSetsScreen::LoadDistributionSet(const std::string& typed) {
  const std::string code = Trimmed(typed);
  if (code.empty() && current_code_.empty() && state() == RecordState::kNone) return;
  Busy busy(*this);
  current_code_ = code;
  messages().ClearErrors();
  if (code.empty()) {
    SetSaveEnabled(false);
    ResetLineGrid();
    ClearSetControls();
    SetState(RecordState::kNone);
    ClearSetControls();
    return;
  }
  // The header first: reading it drops the lines' pending changes, which
  // belong to the set shown before.
  header_->Put(QM_FIELD(H, DISTCODE), Value(code), false);
  if (!header_->Read()) {
    header_->Init();
    header_->Put(QM_FIELD(H, DISTCODE), Value(code), false);
  }
  // A set without stored lines is a new one, whatever Calc Dist. stored of
  // its header before.
  const bool stored = FetchSetLines(code);
  SetState(stored ? RecordState::kStored : RecordState::kNew);
  adjustment_set_ = header_->FieldValue(QM_FIELD(H, ADJLINE)).Int() != 0;
  ApplyMethodStates();
  ShowHeader();
  ui::Control& description = control().Item(DistControl(QM_FIELD(H, DISTDESC)));
  if (!stored && description.CanTakeFocus()) control().SetFocus(description);
}

bool DistributionSetsScreen::FetchSetLines(const std::string& code) {
  grid_->ClearRows();
  bool found = false;
  try {
    lines_->FilterSelect(LinesFilter(code), true, 0, 1);
    found = lines_->GoTop();
    if (found) TakeSourceTaxType();
    grid_->Refresh();
  } catch (const ui::UiException& e) {
    messages().ShowErrorMsg("Error retrieving Distribution Set details. " + e.error().description);
  }
  return found;
}

void DistributionSetsScreen::TakeSourceTaxType() {
  try {
    if (source_type_lookup_ == 0) return;
    const std::int32_t type = lines_->GetLookupValue(source_type_lookup_).Int();
    if (type != 0) class_type_ = type == 2 ? 2 : 1;
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
}

void DistributionSetsScreen::ApplyMethodStates() {
  const std::int32_t method = Method();
  ui::Form& f = control();
  f.Item(DistControl(QM_FIELD(H, DISTDESC))).Set(ui::props::kEnabled, true);
  f.Item(kDeleteButton).Set(ui::props::kEnabled, state() == RecordState::kStored);
  f.Item(DistControl(QM_FIELD(H, TOTDIST))).Set(ui::props::kEnabled, method != kAmountsTyped);
  Shown(kDistCalc, method != kAmountsTyped);
  f.Item(kDistCalc).Set(ui::props::kEnabled, true);
  Shown(DistControl(QM_FIELD(H, TOTPCT)), method == kByPercentage);
  f.Item(DistControl(QM_FIELD(H, TOTPCT))).Set(ui::props::kEnabled, false);
  grid_->Column(QM_FIELD(D, DFAMOUNT)).editable = method == kAmountsTyped;
  grid_->Column(QM_FIELD(D, DISTPCT)).visible = method == kByPercentage;
  f.Item(kDistMethod).Set(ui::props::kEnabled, true);
  grid_->Set(ui::props::kEnabled, true);
  grid_->Set(ui::props::kRedraw, true);
}

void DistributionSetsScreen::ClearSetControls() {
  ui::Form& f = control();
  grid_->Set(ui::props::kEnabled, false);
  for (const char* name : {QM_FIELD(H, DISTDESC), QM_FIELD(H, TOTDIST)}) {
    f.Item(DistControl(name)).Set(ui::props::kEnabled, false);
  }
  f.Item(kDistMethod).Set(ui::props::kEnabled, false);
  SetSaveEnabled(false);
  f.Item(kDeleteButton).Set(ui::props::kEnabled, false);
  Shown(kDistCalc, false);
  Shown(DistControl(QM_FIELD(H, TOTPCT)), false);
}

void DistributionSetsScreen::ResetLineGrid() {
  Busy busy(*this);
  grid_->Column(QM_FIELD(D, DISTPCT)).visible = false;
  grid_->ClearRows();
  grid_->Set(ui::props::kEnabled, false);
  try {
    header_->Init();
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
}

void DistributionSetsScreen::NewSet() {
  messages().SuppressMessages = false;
  if (!ConfirmPendingSave()) return;
  ShowNoSet();
}

void DistributionSetsScreen::ShowNoSet() {
  {
    Busy busy(*this);
    ResetLineGrid();
    current_code_.clear();
    SetState(RecordState::kNone);
    ClearSetControls();
    ShowHeader();
  }
  ui::Control& code = control().Item(DistControl(QM_FIELD(H, DISTCODE)));
  if (code.CanTakeFocus()) control().SetFocus(code);
}

void DistributionSetsScreen::DeleteSet() {
  messages().SuppressMessages = false;
  if (!user_mode() || !UIAppIsOpen()) return;
  if (messages().AskYesNo(messages().GetMsg(kDistAskDelete, Value(current_code_))) !=
      ui::kAnswerYes) {
    return;
  }
  if (RemoveSet(current_code_)) ShowNoSet();
}

bool DistributionSetsScreen::RemoveSet(const std::string& code) {
  Busy busy(*this);
  if (code.empty()) return true;
  try {
    // The lines' pending changes belong to the set being removed.
    lines_->RevisionCancel(1);
    lines_->FilterDelete(LinesFilter(code), 0);
    header_->Put(QM_FIELD(H, DISTCODE), Value(code), false);
    if (header_->Read()) {
      header_->Delete();
      if (header_->LastReturnCode() != 0) {
        ui::Raise(header_->LastReturnCode(), "RemoveSet", "");
      }
    }
  } catch (const ui::UiException& e) {
    messages().ShowErrorMsg("", kDistDeleteFailed, Value(code), Value(e.error().description));
    return false;
  }
  return true;
}

std::string DistributionSetsScreen::PendingQuestion() {
  return messages().GetMsg(state() == RecordState::kNew ? kDistAskAdd : kDistAskSave,
                           Value(current_code_));
}

void DistributionSetsScreen::DiscardChanges() {
  if (state() == RecordState::kNew) {
    // What Calc Dist. or the tax dialog stored of the new set goes: the
    // set remembered, never the code being typed.
    RemoveSet(current_code_);
  } else {
    try {
      lines_->RevisionCancel(1);
    } catch (const ui::UiException&) {
      messages().ClearErrors();
    }
  }
  // The set as stored (a new one afresh) until the screen moves on: Print,
  // Import and Export stay on it.
  LoadDistributionSet(current_code_);
}

bool DistributionSetsScreen::SaveRecord() {
  messages().SuppressMessages = false;
  Busy busy(*this);
  const ui::Value bookmark = [&] {
    try {
      return lines_->RecordBookMark();
    } catch (const ui::UiException&) {
      return ui::Value();
    }
  }();
  bool written = false;
  grid_->Set(ui::props::kRedraw, false);
  try {
    // The set on screen is the remembered one, whatever the key field shows.
    if (Trimmed(header_->FieldValue(QM_FIELD(H, DISTCODE)).Text()) != current_code_) {
      header_->Put(QM_FIELD(H, DISTCODE), Value(current_code_), false);
    }
    grid_->SaveNewRow();
    header_->Verify();
    if (header_->LastReturnCode() == 0) {
      // A set whose header Calc Dist. or the tax dialog stored is updated,
      // so that its pending lines are written with it.
      if (header_->Exists()) {
        header_->Update();
      } else {
        header_->Insert();
      }
      written = header_->LastReturnCode() == 0;
    }
    if (written) lines_->RevisionPost(1);
  } catch (const ui::UiException&) {
    written = false;
  }
  if (!written) {
    messages().ShowErrors();
    grid_->Set(ui::props::kRedraw, true);
    return false;
  }
  SetState(RecordState::kStored);
  lines_->FilterSelect(LinesFilter(current_code_), true, 0, 1);
  grid_->Set(ui::props::kRedraw, true);
  grid_->Refresh();
  if (!bookmark.Text().empty()) grid_->GoToBookMark(bookmark);
  adjustment_set_ = header_->FieldValue(QM_FIELD(H, ADJLINE)).Int() != 0;
  ApplyMethodStates();
  ShowHeader();
  return true;
}

void DistributionSetsScreen::CalcDist() {
  if (state() == RecordState::kNone) return;
  grid_->Set(ui::props::kRedraw, false);
  {
    Busy busy(*this);
    try {
      grid_->SaveNewRow();
      // A new set's header is stored first: the spread updates it.
      if (!header_->Exists()) {
        if (!header_->Insert() || header_->LastReturnCode() != 0) {
          ui::Raise(header_->LastReturnCode(), "CalcDist", "");
        }
      }
      const Value total = header_->FieldValue(QM_FIELD(H, TOTDIST));
      lines_->GoTop();
      lines_->Put(QM_FIELD(D, PROCESSCMD), Value(1), false);
      header_->Put(QM_FIELD(H, TOTDIST), total, false);
      lines_->Process();
      lines_->Put(QM_FIELD(D, PROCESSCMD), Value(0), false);
    } catch (const ui::UiException&) {
      try {
        lines_->Put(QM_FIELD(D, PROCESSCMD), Value(0), false);
      } catch (const ui::UiException&) {
      }
      messages().ShowErrors();
    }
    lines_->FilterSelect(LinesFilter(current_code_), true, 0, 1);
  }
  grid_->Set(ui::props::kRedraw, true);
  grid_->Refresh();
  ShowHeader();
}

// ---- The lines grid

std::string DistributionSetsScreen::CellText(int row, const std::string& field,
                                             const std::string& stored) {
  if (row == grid_->blank_row()) return field == kSourceDescription ? std::string() : stored;
  if (field == kSourceDescription) {
    const int col = grid_->ColumnOf(QM_FIELD(D, SRCECODE));
    return SourceDescription(Trimmed(grid_->FieldText(row, col)));
  }
  if (IsToggle(field)) return Value(stored).Int() != 0 ? yes_ : no_;
  return stored;
}

std::string DistributionSetsScreen::SourceDescription(const std::string& code) {
  if (code.empty()) return {};
  if (const auto known = source_descriptions_.find(code); known != source_descriptions_.end()) {
    return known->second;
  }
  std::string description;
  try {
    sources_->Put(QM_FIELD(QMSRCE, SRCECODE), Value(code), false);
    if (sources_->Read())
      description = Trimmed(sources_->FieldValue(QM_FIELD(QMSRCE, SRCEDESC)).Text());
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
  source_descriptions_[code] = description;
  return description;
}

void DistributionSetsScreen::CellClicked(int row, const std::string& field) {
  if (!IsToggle(field) || row < 1 || row == grid_->blank_row()) return;
  if (field == QM_FIELD(D, SWFORADJ)) {
    ToggleAdjustment();
  } else {
    ToggleIncluded(field);
  }
}

bool DistributionSetsScreen::PutLineSwitch(const std::string& field, bool on) {
  const int row = grid_->current_row();
  bool put = false;
  try {
    put = lines_->Put(field, Value(on ? 1 : 0), true);
    // A stored line is saved at once, as a typed cell is.
    if (put && row != grid_->new_row()) lines_->Update();
  } catch (const ui::UiException&) {
    put = false;
  }
  if (!put) messages().ShowErrors();
  if (row != grid_->new_row()) grid_->ReadRow(row);
  return put;
}

void DistributionSetsScreen::ToggleIncluded(const std::string& field) {
  const std::vector<TaxAuthority>& table = authorities_[field == QM_FIELD(D, PUTXINCL1) ? 0 : 1];
  if (table.empty() || !table.front().includable) {
    const std::string code = table.empty() ? std::string() : table.front().code;
    messages().ShowErrorMsg("Invalid input. Tax Authority " + code +
                            " does not allow included taxes.");
    return;
  }
  PutLineSwitch(field, lines_->FieldValue(field).Int() != 1);
}

void DistributionSetsScreen::ToggleAdjustment() {
  // One line of a set takes the rounding: while one does, only that line
  // gives it up.
  const bool on = lines_->FieldValue(QM_FIELD(D, SWFORADJ)).Int() == 1;
  if (adjustment_set_ && !on) return;
  if (PutLineSwitch(QM_FIELD(D, SWFORADJ), !on)) adjustment_set_ = !on;
}

void DistributionSetsScreen::BeforeFinder(ui::Event& e) {
  if (e.args.size() < 5) return;
  const std::string field = e.args[4].Text();
  if (field != QM_FIELD(D, PUTXCLASS1) && field != QM_FIELD(D, SATXCLASS1)) return;
  // The first authority's item classes of the column's side.
  const int side = field == QM_FIELD(D, PUTXCLASS1) ? 0 : 1;
  const std::int16_t type = side == 0 ? 2 : 1;
  const std::string authority = authorities_[side].empty() ? std::string() : authorities_[side].front().code;
  batch_entry::TaxClassCellEditor editor;
  editor.set_text(Trimmed(lines_->FieldValue(field).Text()));
  ui::Finder& finder = grid_->Column(field).finder;
  editor.PrepareFinder(finder, authority, type, 1, kDistItemAxis);
  e.args[1] = finder.ViewID;
  e.args[2] = finder.Filter;
}

void DistributionSetsScreen::OpenTaxForm(const std::string& field) {
  const int line = grid_->current_row();
  if (line < 1) return;
  // The dialog works on a stored line: a new one is inserted first.
  if (line == grid_->new_row() || line == grid_->blank_row()) {
    if (!grid_->SaveNewRow()) {
      messages().ShowErrors();
      return;
    }
  }
  try {
    DistributionTaxRequest request;
    request.lines = lines_;
    request.groups = groups_;
    request.purchases = &authorities_[0];
    request.sales = &authorities_[1];
    request.class_type = class_type_;
    request.show_type = field == QM_FIELD(D, PUTXCLASS1) ? 2 : 1;
    request.program = row().program_id;
    request.session = &UISession()->session();
    request.link = company_link()->handle();
    request.texts = screen_resources();
    tax_form_ = std::make_unique<DistributionTaxForm>(desktop(), messages(), request);
    tax_form_->Show(&control());
    tax_form_.reset();
  } catch (const ui::UiException&) {
    tax_form_.reset();
    messages().ShowErrors();
  }
  // What the dialog put is kept with the line; the set is saved as usual.
  bool kept = false;
  try {
    Busy busy(*this);
    if (lines_->Exists() && lines_->Dirty()) {
      lines_->Update();
      kept = lines_->LastReturnCode() == 0;
    }
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
  if (kept) MarkChanged();
  const int shown = grid_->current_row();
  if (shown > 0 && shown != grid_->blank_row()) grid_->ReadRow(shown);
}

// The factory of the Distribution Sets screen's row in the screen table.
std::unique_ptr<host::desktop::HostedScreen> MakeDistributionSetsScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<DistributionSetsScreen>(row, desktop, libraries);
}

}  // namespace screens::setup
