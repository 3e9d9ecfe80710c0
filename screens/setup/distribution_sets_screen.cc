/*
 * Builds the distribution sets screen, opens its data sources and starts it with no set or with
 * the one named by ObjectKey. The constructor's Build creates the sources, controls and grid and
 * ties their events to the handlers; OpenDataSources then activates the views and composes header
 * and lines, and StartUIApp fills captions, decimals and finders. Header and line events go to
 * HeaderChanged and LinesChanged, grid events to the cell and tax form methods. current_code_ and
 * state() tell which set is shown, while tax_group_, class_type_ and authorities_ hold the tax
 * defaults, which have to be loaded before the first set.
 */
#include "distribution_sets_screen.h"

#include <cctype>

#include "QMACCT/layout.h"
#include "QMDISTD/layout.h"
#include "QMDISTH/layout.h"
#include "QMOPTIO/layout.h"
#include "QMSRCE/layout.h"
#include "distribution_sets_parts.h"
#include "distribution_tax_form.h"
#include "screens/framework/field_names.h"
#include "host/core/decimal.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "screens/framework/list_fields.h"
#include "modules/gl_layout.h"
#include "modules/tx_layout.h"
#include "screens/framework/system_manager.h"
#include "screens/batch-entry/tax_class_editor.h"

namespace screens::setup {

namespace ui = host::ui;
namespace QMOPTIO = qm::setup::QMOPTIO;
namespace QMSRCE = qm::setup::QMSRCE;
namespace QMACCT = qm::setup::QMACCT;
namespace mod = host::modules;
namespace H = qm::setup::QMDISTH;
namespace QMDISTH = qm::setup::QMDISTH;
namespace D = qm::setup::QMDISTD;
using framework::kSaveButton;
using host::core::Trimmed;
using ui::Value;
using namespace distribution_sets_parts;

namespace {

// Geometry in twips.
constexpr double kDistLeft = 120, kDistRow = 345, kDistRowHeight = 300, kDistInset = 150;
constexpr double kDistWidth = 13200, kDistLabel = 2200;
// Four rows of controls stand above the frame: 120 + 4 * 345 + 150 = 1650. The buttons then start
// at 1650 + 4200 + 150 = 6000, and the form is 6000 + 360 + 120 = 6480 high.
constexpr double kDistFrameTop = kDistLeft + 4 * kDistRow + kDistInset;
constexpr double kDistFrameHeight = 4200;
constexpr double kDistButtonTop = kDistFrameTop + kDistFrameHeight + kDistInset;
constexpr double kDistButtonWidth = 1200, kDistButtonHeight = 360, kDistGap = 120;

// Captions of the screen's language library.
constexpr ColumnCaption kDistColumns[] = {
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

// Shown by LoadTaxDefaults when the options name no default tax group.
constexpr std::int32_t kDistNoTaxGroup = 21012;
// The help topic of Delete (Save's is the shell's).
constexpr std::int32_t kDistDeleteHelp = 10070;

constexpr char kDistGrid[] = "avlcQMDISTD";
constexpr char kDistFrame[] = "frameDist";
// The red byte is the lowest one, so 0x0000FF is red, not blue.
constexpr std::int32_t kDistRed = 0x0000FF, kDistBlack = 0, kDistWhite = 0xFFFFFF;
constexpr std::int32_t kDistButtonFace = 0xF0F0F0;
// The set's code: the key's first six characters.
constexpr std::size_t kDistCodeSize = 6;

// Text that does not parse as a decimal counts as not negative, so it is drawn black; "-12.50"
// gives true.
bool Negative(const std::string& amount) {
  host::core::Decimal v;
  return host::core::Decimal::Parse(Trimmed(amount), &v) == host::status::kOk && v.Sign() < 0;
}
}  // namespace

// Joins the print key's parts with semicolons, the title going in twice. DoPrint stores the result
// as the object key before it launches the print screen.
std::string DistributionSetListPrintKey(const std::string& title) {
  return std::string("P_2442;qmdist;") + QM_REPORT_FIELD(QMDISTH, DISTCODE) + ";" + title + ";" +
         title + ";2000;6;true;" + "QMDIST" + ";" + "QM4400";
}

DistributionSetsScreen::DistributionSetsScreen(const framework::ScreenRow& row,
                                               ui::Desktop& desktop,
                                               const host::services::LanguageLibraries& libraries)
    : RecordScreen(row, desktop, libraries) {
  // Build sets header_, lines_ and grid_, which the hooks below use without a test, so it comes
  // before Initialize.
  Build();
  Initialize();
}

DistributionSetsScreen::~DistributionSetsScreen() = default;

ui::ViewGrid& DistributionSetsScreen::lines_grid() const { return *grid_; }

// ---- Building

void DistributionSetsScreen::Build() {
  ui::Form& f = control();
  f.Move(0, 0, kDistLeft * 2 + kDistWidth, kDistButtonTop + kDistButtonHeight + kDistLeft);
  // The sources are made first, because the controls below are bound to them.
  header_ = AddSource("dsQMDISTH", H::kRotoId);
  lines_ = AddSource("dsQMDISTD", D::kRotoId);
  options_ = AddSource("dsQMOPTIO", QMOPTIO::kRotoId);
  groups_ = AddSource("dsTXGRP", mod::TX0003::kRotoId);
  sources_ = AddSource("dsQMSRCE", QMSRCE::kRotoId);

  // Makes one header field: named by DistControl so that other methods can find it, bound to the
  // header and watched for edits. Its buttons are off; only the code field turns them on again.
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
    // Only the New button is handled here; other buttons keep the control's own behaviour.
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
    // The combo box bears the name DistControl would give CODEMETH, though it is bound as a list
    // and not made by the lambda above.
    ui::Control& method = f.Add(ui::ControlKind::kComboBox, kDistMethod);
    method.Move(kDistLeft + kDistLabel, top, 2600, kDistRowHeight);
    BindListField(method, *header_, QM_FIELD(H, CODEMETH));
  }
  const double totals_top = kDistLeft + 3 * kDistRow;
  field(QM_FIELD(H, TOTDIST), kDistLeft, totals_top, kDistLabel + 2000);
  field(QM_FIELD(H, TOTPCT), kDistLeft + kDistLabel + 2200, totals_top, kDistLabel + 1400);
  ui::Control& calc = f.Add(ui::ControlKind::kCommandButton, kDistCalc);
  calc.Set(ui::props::kCaption, "Calc Dist.");
  // Stands right of the total percentage, which starts at 120 + 2200 + 2200 = 4520 and is 3600
  // wide, ending at 8120. The button starts at 120 + 4400 + 3800 = 8320, a gap of 200.
  calc.Move(kDistLeft + 2 * kDistLabel + 3800, totals_top - 30, kDistButtonWidth + 200,
            kDistRowHeight + 30);
  calc.On(ui::events::kClick, [this](ui::Event&) { CalcDist(); });

  ui::Control& frame = f.Add(ui::ControlKind::kFrame, kDistFrame);
  frame.Move(kDistLeft, kDistFrameTop, kDistWidth, kDistFrameHeight);
  BuildGrid(frame);

  AddRecordButtons(kDistLeft, kDistButtonTop, kDistButtonWidth, kDistButtonHeight, kDistGap);
  // These moves follow AddRecordButtons because they override the places it gave. New goes beside
  // the code field, at 120 + 4400 + 120 = 4640, and Close ends flush with the frame: 12120 + 1200
  // = 13320.
  f.Item(kNewButton).Move(kDistLeft + code_width + kDistGap, kDistLeft, kDistButtonWidth,
                          kDistRowHeight);
  f.Item(framework::kCloseButton)
      .Move(kDistLeft + kDistWidth - kDistButtonWidth, kDistButtonTop, kDistButtonWidth,
            kDistButtonHeight);
  f.Item(kNewButton).On(ui::events::kClick, [this](ui::Event&) { NewSet(); });
  f.Item(kDeleteButton).On(ui::events::kClick, [this](ui::Event&) { DeleteSet(); });

  // The changing event is where pending changes are asked about, before another key replaces the
  // set; HeaderChanged loads the other set once the key has been put.
  header_->On(ui::events::kOnRecordChanging,
              [this](ui::Event& e) { AskBeforeKeyPut(e, QM_FIELD(H, DISTCODE)); });
  header_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) { HeaderChanged(e); });
  lines_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) { LinesChanged(e); });
}

// Creates the lines grid inside the frame, with its columns in the order of kDistColumns, and
// wires its events. Handlers test the number of arguments before they read or write them by
// position.
void DistributionSetsScreen::BuildGrid(ui::Control& frame) {
  auto& grid = control().Make<ui::ViewGrid>(kDistGrid, ui::kNoIndex, &frame,
                                            ui::ControlKind::kViewList);
  grid_ = &grid;
  grid.Move(frame.Left() + 90, frame.Top() + 240, frame.Width() - 180, frame.Height() - 330);
  std::vector<std::string> fields;
  for (const ColumnCaption& c : kDistColumns) fields.push_back(c.field);
  grid.Bind(lines_, fields);
  grid.Set(ui::props::kAllowAdd, true);
  // The source description is no field of the lines view; its text comes from CellText through the
  // kCellText event.
  grid.Column(kSourceDescription).computed = true;
  grid.Column(kSourceDescription).editable = false;
  for (const char* toggle :
       {QM_FIELD(D, PUTXINCL1), QM_FIELD(D, SATXINCL1), QM_FIELD(D, SWFORADJ)}) {
    // The switches are never typed: a click or the space bar changes them through CellClicked, and
    // kCanEdit refuses them as well.
    grid.Column(toggle).editable = false;
  }
  grid.Column(QM_FIELD(D, SRCECODE)).finder.ViewID = QMSRCE::kRotoId;
  grid.Column(QM_FIELD(D, SRCECODE)).finder.DisplayFieldIDs = {
      QMSRCE::SRCECODE, QMSRCE::SRCEDESC, QMSRCE::DFLTDESC,
      QMSRCE::ACCTDFLT, QMSRCE::DFAMOUNT, QMSRCE::DFCOMMENTS};
  // Only the code is taken from the finder, although more fields are listed. The line's defaults
  // come from the view once the code is put, and kCellEdited reads the row again to show them.
  grid.Column(QM_FIELD(D, SRCECODE)).finder.ReturnFieldIDs = {QMSRCE::SRCECODE};
  // The two tax class cells get a button, which kCellButtonClick answers with the tax form.
  grid.SetCellButton(grid.ColumnOf(QM_FIELD(D, PUTXCLASS1)), "", 0);
  grid.SetCellButton(grid.ColumnOf(QM_FIELD(D, SATXCLASS1)), "", 0);

  grid.On(ui::events::kCellText, [this](ui::Event& e) {
    if (e.args.size() < 4) return;
    // args[2] holds the cell's text and is replaced in place; args[0] is the row and args[3] the
    // field.
    e.args[2] = CellText(e.args[0].Int(), e.args[3].Text(), e.args[2].Text());
  });
  grid.On(ui::events::kCellFormat, [this](ui::Event& e) {
    // A negative amount is drawn red on white, everything else black.
    if (e.args.size() < 5) return;
    const int row = e.args[0].Int(), col = e.args[1].Int();
    const int amount = grid_->ColumnOf(QM_FIELD(D, DFAMOUNT));
    // Only the amount cell itself turns red: with -5.00 in DFAMOUNT the rest of the row stays
    // black. The blank row for a new line is left out before its text is asked for.
    const bool red = col == amount && row != grid_->blank_row() &&
                     Negative(grid_->FieldText(row, amount));
    e.args[3] = red ? kDistRed : kDistBlack;
    // The source's description is the view's, on the button face.
    e.args[4] = col == grid_->ColumnOf(kSourceDescription) ? kDistButtonFace : kDistWhite;
  });
  grid.On(ui::events::kCanEdit, [this](ui::Event& e) {
    if (e.args.size() < 4) return;
    const std::string field = e.args[3].Text();
    // Setting args[2] to true refuses the edit. The method is read at each attempt, so a change of
    // method takes effect at once.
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
    // Grid rows and columns count from 1 while column_list counts from 0, so column 1 is
    // columns[0]. The test keeps the index in range when no cell is current.
    if (row < 1 || col < 1 || col > static_cast<int>(columns.size())) return;
    const std::string& field = columns[static_cast<std::size_t>(col - 1)].field;
    if (field == QM_FIELD(D, PUTXCLASS1) || field == QM_FIELD(D, SATXCLASS1)) grid_->ReadRow(row);
  });
}

// ---- Hooks

void DistributionSetsScreen::OpenDataSources() {
  // Activates the header and lines with their lookup and composition, then the tax groups, options
  // and sources. Any failure clears the screen's own state and is passed on to the caller.
  try {
    ActivateSources("QMDIST", {header_, lines_}, [this] {
      // Joins a line's SRCECODE to the source's record to reach its DFTAXTYPE. TakeSourceTaxType
      // reads the type through the handle kept here.
      source_type_lookup_ = lines_->RegisterLookup({QM_FIELD(D, SRCECODE)}, QMSRCE::kRotoId, 0,
                                                   {QM_FIELD(QMSRCE, SRCECODE)},
                                                   QM_FIELD(QMSRCE, DFTAXTYPE));
      // Each view is composed with the other: a header update can then write the pending lines,
      // and the lines' process can use the header's total.
      header_->Compose({lines_});
      lines_->Compose({header_});
      for (ui::DataSource* d : {groups_, options_, sources_}) ActivateSource(*d);
      group_lookups_.Register(*groups_);
    });
  } catch (...) {
    ResetScreenState();
    throw;
  }
}

void DistributionSetsScreen::InitControlStates() {
  // The shared states come first, so that what is hidden here stays hidden.
  ScreenShell::InitControlStates();
  HidePrintSetup();
  Shown(kDistCalc, false);
  Shown(DistControl(QM_FIELD(H, TOTPCT)), false);
}

void DistributionSetsScreen::StartUIApp() {
  // Nothing is set up when SharedStart answers false. Otherwise the captions and finders are
  // filled under Busy, the screen is put in the state without a set, and only then is a set from
  // the object key loaded.
  if (!SharedStart()) return;
  {
    Busy busy(*this);
    // The callback captions the column for which kDistColumns gives neither a number nor a text,
    // SWFORADJ.
    CaptionColumns(*grid_, kDistColumns, [this](ui::GridColumn& column, const char* field) {
      column.caption = lines_->Field(field).description;
    });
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
    // The view's own captions for the switch are kept: the one for 0 goes to no_, the one for any
    // other value to yes_.
    for (const auto& [value, caption] : lines_->Presentation(QM_FIELD(D, SWFORADJ)).list) {
      (value != 0 ? yes_ : no_) = caption;
    }
    // The account's finder: the ledger in use.
    ui::Finder& accounts = grid_->Column(QM_FIELD(D, ACCTDFLT)).finder;
    // With a general ledger the finder lists its accounts and returns the formatted number;
    // without one it lists QMACCT and returns that view's field 1.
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
  // Has to come before a set is loaded: loading may replace class_type_ with the type of the first
  // line's source, and the default would overwrite that if it were read later.
  LoadTaxDefaults();
  EnableImportExport();
  ui::Control& remove = control().Item(kDeleteButton);
  if (remove.Has(ui::props::kHelpContextID)) remove.Set(ui::props::kHelpContextID, kDistDeleteHelp);
  // A set named by the object key: its first six characters. The empty
  // name/value pair with which batch entry's modal New opens the screen is
  // no code.
  std::string key = ObjectKey;
  if (key == framework::KVPair("", "")) key.clear();
  // Cut first, then trimmed: "ABCDEF99" gives "ABCDEF", and "AB" followed by four blanks and "99"
  // gives "AB". A shorter key is taken whole, and a blank one loads nothing.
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
  // The key field takes the focus only when no set was loaded; a new set has already sent it to
  // the description.
  if (state() == RecordState::kNone && key_field.CanTakeFocus()) control().SetFocus(key_field);
}

// Everything is reset before the options are read, so a failed read or an empty options table
// leaves class type 1, no tax group and empty authorities. A stored class type other than 2 also
// becomes 1.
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
  // The slots do not follow the order of the numbers asked for: what is read with 1 goes to
  // authorities_[1], what is read with 2 to authorities_[0]. Code that indexes the tables depends
  // on this.
  authorities_[1] = group_lookups_.Read(*groups_, tax_group_, 1);
  authorities_[0] = group_lookups_.Read(*groups_, tax_group_, 2);
}

void DistributionSetsScreen::DoPrint() {
  // The key is set first because the launch below passes ObjectKey on.
  SetObjectKey(DistributionSetListPrintKey(UIName()));
  std::string handle, code_base, target;
  main().LaunchUI("QM4920", ObjectKey, control().window(), &handle, &code_base, &target);
}

// Runs over the header view with the lines as its detail. An export leaves the screen as it is;
// after an import the set shown is loaded again, since its records may have changed.
void DistributionSetsScreen::ImportExport(bool import) {
  if (!RunImportExport(import, H::kRotoId, {}, {D::kRotoId})) return;
  if (import) {
    Busy busy(*this);
    // The code is copied before current_code_ is cleared, as the reload needs it. With no set on
    // screen there is nothing to reload.
    const std::string code = current_code_;
    current_code_.clear();
    if (!code.empty()) LoadDistributionSet(code);
  }
}

void DistributionSetsScreen::CloseDataSources() {
  // The tax form goes before the sources are deactivated, so that it is not left standing over
  // closed views.
  tax_form_.reset();
  Deactivate({lines_, header_, groups_, options_, sources_});
}

// With the handle back at 0, TakeSourceTaxType does nothing until OpenDataSources has registered
// the lookup again.
void DistributionSetsScreen::ResetScreenState() {
  source_type_lookup_ = 0;
  source_descriptions_.clear();
}

// Gives each button, the frame and the grid its anchor flags. The layout is declared ready only
// after the last control has been anchored.
void DistributionSetsScreen::InitLayoutTable() {
  ui::Form& f = control();
  const std::pair<const char*, std::int32_t> anchors[] = {
      {framework::kCloseButton, 15}, {kSaveButton, 12}, {kDeleteButton, 12},
      {kNewButton, 12}, {kDistFrame, 10}, {kDistGrid, 10}};
  for (const auto& [name, flags] : anchors) AnchorControl(f.Item(name), flags);
  set_layout_ready(true);
}

// The caller owns the screen returned, which its constructor has already built and initialized.
std::unique_ptr<host::desktop::HostedScreen> MakeDistributionSetsScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<DistributionSetsScreen>(row, desktop, libraries);
}

}  // namespace screens::setup
