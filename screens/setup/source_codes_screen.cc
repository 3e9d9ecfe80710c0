/*
 * Lets the user pick a source code by its key and edit its entry and tax defaults, on the record
 * handling of RecordScreen. Putting the key in source_ raises record events: RecordChanging may
 * ask first, then RecordChanged loads the code, while a put to another field marks an edit.
 * last_code_ holds the code of the record on screen and is what the questions, the undo and the
 * check for a repeated load go by. The two tax grids, purchases and sales, depend on the tax group
 * read once by ReadTaxOptions. Code that fills controls holds a Busy, so that its changes are not
 * taken for edits.
 */
#include "source_codes_screen.h"

#include <cctype>

#include "QMACCT/layout.h"
#include "QMOPTIO/layout.h"
#include "QMSRCE/layout.h"
#include "gl_account_finder.h"
#include "screens/framework/field_names.h"
#include "host/core/text.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "screens/framework/list_fields.h"
#include "modules/gl_layout.h"
#include "modules/tx_layout.h"

namespace screens::setup {

namespace ui = host::ui;
namespace mod = host::modules;
namespace QMSRCE = qm::setup::QMSRCE;
namespace QMOPTIO = qm::setup::QMOPTIO;
namespace QMACCT = qm::setup::QMACCT;
using framework::kSaveButton;
using host::core::Trimmed;
using ui::Value;

namespace {

// Geometry in twips.
constexpr double kSrceLeft = 120, kSrceRow = 345, kSrceRowHeight = 300, kSrceInset = 150;
constexpr double kSrceWidth = 9360, kSrceLabel = 2500, kSrceCodeWidth = kSrceLabel + 1500;
// Four rows and three insets: 4 * 345 + 3 * 150 = 1830. The tax frame then starts at 960 + 1830 +
// 150 = 2940 and the buttons at 2940 + 3000 + 150 = 6090.
constexpr double kSrceDefaultsTop = 960, kSrceDefaultsHeight = 4 * kSrceRow + 3 * kSrceInset;
constexpr double kSrceTaxTop = kSrceDefaultsTop + kSrceDefaultsHeight + kSrceInset;
constexpr double kSrceTaxHeight = 3000;
constexpr double kSrceButtonTop = kSrceTaxTop + kSrceTaxHeight + kSrceInset;
constexpr double kSrceButtonWidth = 1200, kSrceButtonHeight = 360, kSrceGap = 120;

// Captions of the screen's language library.
constexpr std::int32_t kSrceTaxDefaultsCaption = 1204;
constexpr std::int32_t kSrceEntryDefaultsCaption = 1212;
constexpr std::int32_t kSrceGridCaptions[3] = {1213, 1214, 1215};
constexpr std::int32_t kSrceTabCaptions[2] = {1216, 1217};

// Messages.
constexpr std::int32_t kSrceAskDelete = 21000;
constexpr std::int32_t kSrceAskAdd = 21001;
constexpr std::int32_t kSrceAskSave = 21002;
constexpr std::int32_t kSrceSaveFailed = 21008;
constexpr std::int32_t kSrceNoTaxGroup = 21012;

constexpr char kSrcePrefix[] = "fecQMSRCE_";
constexpr char kSrceTabs[] = "tabTaxDefaults";
// This name does not follow its field, DFTAXTYPE, so SrceControl does not lead to the tax type's
// list; use this constant.
constexpr char kSrceTaxType[] = "fecQMSRCE_DFTAXCLASS";
constexpr char kSrceAccountLabel[] = "lblACCTDFLT_DESC";
// The frames, the suffixes and the class types below share one index, the side, which is also the
// tab's number: 0 purchases, 1 sales.
constexpr const char* kSrceGridFrames[2] = {"gridQMSRCE_TAX_PU", "gridQMSRCE_TAX_SA"};
constexpr const char* kSrceGridSuffixes[2] = {"_PU", "_SA"};
// The class types of the two sides: purchases, sales.
constexpr std::int32_t kSrceSideClassType[2] = {2, 1};
// The tax classes of source codes are item classes.
constexpr std::int32_t kSrceItemAxis = 2;
// The entry defaults in their frame, in order.
constexpr const char* kSrceDefaults[] = {QM_FIELD(QMSRCE, DFLTDESC), QM_FIELD(QMSRCE, ACCTDFLT),
                                         QM_FIELD(QMSRCE, DFAMOUNT), QM_FIELD(QMSRCE, DFCOMMENTS)};

// Gives the name of the edit control of a view field. Build names the controls this way and the
// other methods find them by it.
std::string SrceControl(std::string_view field) { return kSrcePrefix + std::string(field); }
}  // namespace

std::string SourceCodeListPrintKey(const std::string& title) {
  // The parts are joined by semicolons in a fixed order, with the title in it twice. DoPrint
  // passes the result to the print screen as its object key.
  return std::string("P_2441;qmsrce;") + QM_REPORT_FIELD(QMSRCE, SRCECODE) + ";" + title + ";" +
         title + ";1600;4;true;" + "QMSRCE" + ";" + "QM4300";
}

SourceCodesScreen::SourceCodesScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                                     const host::services::LanguageLibraries& libraries)
    : RecordScreen(row, desktop, libraries) {
  // The controls, sources and grids must exist before Initialize, since the hooks below use them
  // without checking for null.
  Build();
  Initialize();
}

// ---- Building

void SourceCodesScreen::Build() {
  ui::Form& f = control();
  f.Move(0, 0, kSrceLeft * 2 + kSrceWidth, kSrceButtonTop + kSrceButtonHeight + kSrceLeft);
  source_ = AddSource("dsQMSRCE", QMSRCE::kRotoId);
  groups_ = AddSource("dsTXGRP", mod::TX0003::kRotoId);
  classes_ = AddSource("dsTXClass", mod::TX0001::kRotoId);
  options_ = AddSource("dsQMOPTIO", QMOPTIO::kRotoId);

  // Makes one edit control bound to the source record. Its buttons start hidden, and a caller that
  // wants them turns them on. WatchField holds back the field's errors until the focus leaves it.
  auto field = [&](const char* name, ui::Control* frame, double x, double y, double width) {
    auto& fe = f.Make<ui::FieldEditControl>(SrceControl(name), ui::kNoIndex, frame);
    fe.Bind(source_, name);
    fe.set_label_width(kSrceLabel);
    fe.ShowButtons(false, false);
    fe.Move(x, y, width, kSrceRowHeight);
    WatchField(fe);
    return &fe;
  };
  // The header: the code with its finder and New, the description.
  auto* code = field(QM_FIELD(QMSRCE, SRCECODE), nullptr, kSrceLeft, kSrceLeft, kSrceCodeWidth);
  // Only the code and the default account get the finder and New buttons.
  code->ShowButtons(true, true);
  code->finder().ViewID = QMSRCE::kRotoId;
  code->finder().DisplayFieldIDs = {QMSRCE::SRCECODE, QMSRCE::SRCEDESC, QMSRCE::DFLTDESC,
                                    QMSRCE::ACCTDFLT, QMSRCE::DFAMOUNT, QMSRCE::DFCOMMENTS};
  code->On(ui::events::kButtonClick, [this](ui::Event& e) {
    // Events may come with fewer arguments, so the count is checked before each one is read or
    // set.
    if (!e.args.empty() && e.args[0].Int() == ui::kButtonNew) {
      NewSourceCode();
      if (e.args.size() > 1) e.args[1] = 1;  // handled: no Init of the control's own
    }
  });
  field(QM_FIELD(QMSRCE, SRCEDESC), nullptr, kSrceLeft, kSrceLeft + kSrceRow, kSrceLabel + 4800);

  // The entry defaults.
  ui::Control& defaults = f.Add(ui::ControlKind::kFrame, "frmEntryDefaults");
  defaults.Move(kSrceLeft, kSrceDefaultsTop, kSrceWidth, kSrceDefaultsHeight);
  double y = kSrceDefaultsTop + 2 * kSrceInset;
  const double x = kSrceLeft + kSrceInset;
  for (const char* name : kSrceDefaults) {
    const std::string n = name;
    // The amount gets 2500 + 2400 = 4900, the account 2500 + 2700 = 5200 to leave room for its
    // description, and the texts the frame's inner width, 9360 - 300 = 9060.
    const double width = n == QM_FIELD(QMSRCE, DFAMOUNT) ? kSrceLabel + 2400
                         : n == QM_FIELD(QMSRCE, ACCTDFLT) ? kSrceLabel + 2700
                                           : kSrceWidth - 2 * kSrceInset;
    auto* fe = field(name, &defaults, x, y, width);
    if (n == QM_FIELD(QMSRCE, ACCTDFLT)) {
      fe->ShowButtons(true, true);
      fe->On(ui::events::kButtonClick, [this](ui::Event& e) {
        const std::int32_t kind = e.args.empty() ? 0 : e.args[0].Int();
        // Read at each click, so that the button follows the ledger in use: the G/L accounts when
        // G/L is active, else the cash book's own.
        const bool gl = main().applications().gl;
        auto& account = static_cast<ui::FieldEditControl&>(
            control().Item(SrceControl(QM_FIELD(QMSRCE, ACCTDFLT))));
        if (kind == ui::kButtonNew) {
          // New opens the account screen of the ledger in use.
          if (e.args.size() > 1) e.args[1] = 1;
          HostLaunch(gl ? "GL1100" : "QM4930");
        } else if (kind == ui::kButtonFinder) {
          ui::Finder& finder = account.finder();
          // The finder is set up at the click rather than in Build, because the view and its
          // fields depend on the ledger.
          if (gl) {
            FindGLAccounts(finder);
          } else {
            finder.ViewID = QMACCT::kRotoId;
            finder.DisplayFieldIDs = {QMACCT::ACCTID, QMACCT::TEXTDESC, QMACCT::ACCTTYPE,
                                      QMACCT::SWACTIVE};
            finder.ReturnFieldIDs = {QMACCT::ACCTID};
          }
        }
      });
      ui::Control& l = f.Add(ui::ControlKind::kLabel, kSrceAccountLabel, ui::kNoIndex, &defaults);
      // The description takes what is left of the row: it starts at 270 + 5200 + 120 = 5590 and is
      // 3740 wide, ending at the frame's inner edge, 9330.
      const double lx = x + width + 120;
      l.Move(lx, y + 45, kSrceLeft + kSrceWidth - kSrceInset - lx, kSrceRowHeight - 45);
    }
    y += kSrceRow;
  }

  // The tax defaults: the tax type, then a tab per side with its grid.
  ui::Control& tax = f.Add(ui::ControlKind::kFrame, "frameTax");
  tax.Move(kSrceLeft, kSrceTaxTop, kSrceWidth, kSrceTaxHeight);
  {
    // The tax type is a list: its caption and a combo box.
    const double top = kSrceTaxTop + 2 * kSrceInset;
    ui::Control& label = f.Add(ui::ControlKind::kLabel, "lblDFTAXCLASS", ui::kNoIndex, &tax);
    label.Move(x, top + 45, kSrceLabel, kSrceRowHeight - 45);
    ui::Control& type = f.Add(ui::ControlKind::kComboBox, kSrceTaxType, ui::kNoIndex, &tax);
    type.Move(x + kSrceLabel, top, 2400, kSrceRowHeight);
    BindListField(type, *source_, QM_FIELD(QMSRCE, DFTAXTYPE));
  }
  ui::Control& tabs = f.Add(ui::ControlKind::kTabControl, kSrceTabs, ui::kNoIndex, &tax);
  const double tabs_top = kSrceTaxTop + 2 * kSrceInset + kSrceRow;
  // The control starts one row below the tax type, at 2940 + 300 + 345 = 3585, and gets 3000 - 645
  // - 150 = 2205 in height.
  tabs.Move(x, tabs_top, kSrceWidth - 2 * kSrceInset, kSrceTaxHeight - (tabs_top - kSrceTaxTop) - kSrceInset);
  tabs.Set(ui::props::kTabs, 2);
  // Two empty captions make room now; StartUIApp sets them later by index.
  tabs.items().assign(2, std::string());
  tabs.On(ui::events::kClick, [this](ui::Event&) { TabChanged(); });
  for (int side = 0; side < 2; ++side) {
    ui::Control& frame = f.Add(ui::ControlKind::kFrame, kSrceGridFrames[side], ui::kNoIndex, &tabs);
    frame.Move(tabs.Left() + 60, tabs.Top() + 360, tabs.Width() - 120, tabs.Height() - 420);
    // Both grids work on the same source record and tax group view. The suffix tells the two sides
    // apart.
    grids_[side] = std::make_unique<TaxAuthorityGrid>(
        f, &frame, messages(), *source_, *groups_, frame.Left() + 60, frame.Top() + 60,
        frame.Width() - 120, kSrceRow, kSrceGridSuffixes[side], kSrceItemAxis);
  }

  AddRecordButtons(kSrceLeft, kSrceButtonTop, kSrceButtonWidth, kSrceButtonHeight, kSrceGap);
  // AddRecordButtons has put New in the bottom row with the others. It is moved up beside the
  // code, to 120 + 4000 + 120 = 4240.
  f.Item(kNewButton).Move(kSrceLeft + kSrceCodeWidth + kSrceGap, kSrceLeft, kSrceButtonWidth,
                          kSrceRowHeight);
  f.Item(framework::kCloseButton)
      .Move(kSrceLeft + kSrceWidth - kSrceButtonWidth, kSrceButtonTop, kSrceButtonWidth,
            kSrceButtonHeight);
  f.Item(kNewButton).On(ui::events::kClick, [this](ui::Event&) { NewSourceCode(); });
  f.Item(kDeleteButton).On(ui::events::kClick, [this](ui::Event&) { DeleteSourceCode(); });

  // The first event comes before the value is put and can still ask about pending changes; the
  // second comes after it and shows the result.
  source_->On(ui::events::kOnRecordChanging, [this](ui::Event& e) { RecordChanging(e); });
  source_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) { RecordChanged(e); });
}

// ---- Hooks

void SourceCodesScreen::OpenDataSources() {
  try {
    // Raised inside the try, so a missing session is cleaned up after in the same way as a source
    // that fails to open.
    if (UISession() == nullptr || company_link() == nullptr) {
      ui::Raise(91, "OpenDataSources", "Object variable or With block variable not set");
    }
    UISession()->RegisterSessionWindow(control().window(), "QMSRCE");
    // Record events raised by opening the sources are not to count as edits.
    Busy busy(*this);
    for (ui::DataSource* d : {source_, groups_, classes_, options_}) ActivateSource(*d);
    // The grids come last, as they work on sources that the line above has activated.
    for (auto& grid : grids_) grid->Activate();
  } catch (...) {
    // Forgets the lookup handle along with the sources, then passes the error on.
    ResetScreenState();
    CloseDataSources();
    throw;
  }
}

void SourceCodesScreen::InitControlStates() {
  ScreenShell::InitControlStates();
  HidePrintSetup();
  // The tabs stay off until ApplyTaxType finds an open record with a tax type.
  control().Item(kSrceTabs).Set(ui::props::kEnabled, false);
}

void SourceCodesScreen::StartUIApp() {
  // When the shared start fails, nothing below may run.
  if (!SharedStart()) return;
  {
    // Covers the filling of the controls only. It ends before a code from the object key is
    // loaded.
    Busy busy(*this);
    const auto s = screen_resources();
    if (s != nullptr) {
      control().Item("frmEntryDefaults").Set(ui::props::kCaption, s->GetResString(kSrceEntryDefaultsCaption));
      control().Item("frameTax").Set(ui::props::kCaption, s->GetResString(kSrceTaxDefaultsCaption));
      ui::Control& tabs = control().Item(kSrceTabs);
      for (int i = 0; i < 2; ++i) tabs.items()[static_cast<std::size_t>(i)] = s->GetResString(kSrceTabCaptions[i]);
      for (auto& grid : grids_) {
        grid->SetHeadings(s->GetResString(kSrceGridCaptions[0]), s->GetResString(kSrceGridCaptions[1]),
                          s->GetResString(kSrceGridCaptions[2]));
      }
    }
    // These captions are the view's own field descriptions, not texts of the language library, so
    // they are set even without the library.
    for (const char* name :
         {QM_FIELD(QMSRCE, SRCECODE), QM_FIELD(QMSRCE, SRCEDESC), QM_FIELD(QMSRCE, DFLTDESC),
          QM_FIELD(QMSRCE, ACCTDFLT), QM_FIELD(QMSRCE, DFAMOUNT), QM_FIELD(QMSRCE, DFCOMMENTS)}) {
      control().Item(SrceControl(name)).Set(ui::props::kCaption, source_->Field(name).description);
    }
    control().Item("lblDFTAXCLASS")
        .Set(ui::props::kCaption, source_->Field(QM_FIELD(QMSRCE, DFTAXTYPE)).description);
    framework::FillListField(control().Item(kSrceTaxType), *source_, QM_FIELD(QMSRCE, DFTAXTYPE));
    // The account's description: the ledger in use.
    const bool gl = main().applications().gl;
    // The handle is used by ShowAccountDescription, with 0 meaning no lookup. It must point to the
    // same ledger that the account's finder offers, or valid accounts would show no description.
    account_lookup_ =
        gl ? source_->RegisterLookup({QM_FIELD(QMSRCE, ACCTDFLT)}, mod::GL0001::kRotoId, 0,
                                     {std::to_string(mod::GL0001::ACCTID)},
                                     std::to_string(mod::GL0001::ACCTDESC))
           : source_->RegisterLookup({QM_FIELD(QMSRCE, ACCTDFLT)}, QMACCT::kRotoId, 0,
                                     {QM_FIELD(QMACCT, ACCTID)}, QM_FIELD(QMACCT, TEXTDESC));
    static_cast<ui::FieldEditControl&>(control().Item(SrceControl(QM_FIELD(QMSRCE, DFAMOUNT))))
        .SetDecimals(FunctionalDecimals(*source_, QM_FIELD(QMSRCE, DFAMOUNT)));
    SetState(RecordState::kNone);
    EnableEntryFields(false);
    control().Item(kSrceTabs).Set(ui::props::kTab, 0);
    // Brings the frames and grids in line with the tab just set.
    TabChanged();
  }
  // Read before any record is loaded, because loading fills the grids from the tax group.
  ReadTaxOptions();
  EnableImportExport();
  // A source code given as the object key is loaded as if typed.
  if (!ObjectKey.empty()) {
    // Only the first four characters of the key are taken as the code, without padding: "AB  "
    // gives "AB". A blank key loads nothing.
    const std::string code = Trimmed(ObjectKey.substr(0, 4));
    if (!code.empty()) {
      try {
        source_->Put(QM_FIELD(QMSRCE, SRCECODE), Value(code), true);
      } catch (const ui::UiException&) {
        messages().ShowErrors();
      }
    }
  }
  ui::Control& key = control().Item(SrceControl(QM_FIELD(QMSRCE, SRCECODE)));
  // With a record loaded, LoadSourceCode has already placed the focus on the description, so the
  // code gets it only when none is open.
  if (state() == RecordState::kNone && key.CanTakeFocus()) control().SetFocus(key);
}

void SourceCodesScreen::ReadTaxOptions() {
  // Reset first, so that a missing options record or a failed read ends with no tax group instead
  // of an old one.
  tax_group_.clear();
  class_type_ = 1;
  try {
    options_->Init();
    if (options_->GoTop()) {
      tax_group_ = Trimmed(options_->FieldValue(QM_FIELD(QMOPTIO, DFTAXGROUP)).Text());
      class_type_ = options_->FieldValue(QM_FIELD(QMOPTIO, DFCLASSTYP)).Int();
    }
  } catch (const ui::UiException&) {
    // The read error itself is dropped; the user gets the one message about the missing tax group,
    // whatever the cause.
    messages().ClearErrors();
  }
  if (tax_group_.empty()) messages().ShowErrorMsg("", kSrceNoTaxGroup);
}

void SourceCodesScreen::DoPrint() {
  // The key must be set before the launch, as the print screen is told what to list through it.
  SetObjectKey(SourceCodeListPrintKey(UIName()));
  HostLaunch("QM4920");
}

void SourceCodesScreen::ImportExport(bool import) {
  if (!RunImportExport(import, QMSRCE::kRotoId)) return;
  if (import) {
    Busy busy(*this);
    // The import may have changed the record on screen. Without clearing last_code_,
    // LoadSourceCode would see the same code and return without reading it again.
    last_code_.clear();
    LoadSourceCode();
  }
}

void SourceCodesScreen::CloseDataSources() { Deactivate({source_, classes_, groups_, options_}); }

void SourceCodesScreen::ResetScreenState() {
  control().Item(kSrceAccountLabel).Set(ui::props::kCaption, "");
  // A handle belongs to the opened source; 0 keeps ShowAccountDescription from using it after a
  // failed start.
  account_lookup_ = 0;
}

void SourceCodesScreen::InitLayoutTable() {
  ui::Form& f = control();
  const std::pair<const char*, std::int32_t> anchors[] = {
      {framework::kCloseButton, 15}, {kSaveButton, 12}, {kDeleteButton, 12},
      {kNewButton, 12}, {"frmEntryDefaults", 10}};
  for (const auto& [name, flags] : anchors) AnchorControl(f.Item(name), flags);
  set_layout_ready(true);
}

// ---- The record

void SourceCodesScreen::RecordChanging(ui::Event& e) {
  AskBeforeKeyPut(e, QM_FIELD(QMSRCE, SRCECODE));
}

void SourceCodesScreen::RecordChanged(ui::Event& e) {
  const std::string field = PutField(e);
  // An empty name means the event was not a put to a field, so there is nothing to mark or show.
  if (field.empty()) return;
  if (field == QM_FIELD(QMSRCE, SRCECODE)) {
    // Choosing another code is not an edit, so this returns before MarkChanged.
    LoadSourceCode();
    return;
  }
  MarkChanged();
  // Two fields have something that depends on them: the tax type turns the tabs on or off, the
  // account has its description.
  if (field == QM_FIELD(QMSRCE, DFTAXTYPE)) ApplyTaxType();
  if (field == QM_FIELD(QMSRCE, ACCTDFLT)) ShowAccountDescription();
}

void SourceCodesScreen::LoadSourceCode() {
  Busy busy(*this);
  const std::string code = Trimmed(source_->FieldValue(QM_FIELD(QMSRCE, SRCECODE)).Text());
  // The same code again, in either case of letters, changes nothing: "ab" after "AB" returns here,
  // and edits in progress are kept. A blank code returns only when no record is open; with one
  // open it goes on and clears the screen.
  if (Upper(code) == Upper(last_code_) && !(code.empty() && state() != RecordState::kNone)) {
    return;
  }
  // Set before the record is shown, since the questions and the undo name the record by it.
  last_code_ = code;
  if (code.empty()) {
    NewSourceCode();
    return;
  }
  StartRecord(*source_, QM_FIELD(QMSRCE, SRCECODE), code);
  EnableEntryFields(true);
  ShowSourceCode();
  // Messages gathered while the record was looked up are dropped, so they do not turn up with a
  // later error.
  messages().ClearErrors();
  ui::Control& description = control().Item(SrceControl(QM_FIELD(QMSRCE, SRCEDESC)));
  if (description.CanTakeFocus()) control().SetFocus(description);
}

void SourceCodesScreen::ShowSourceCode() {
  Busy busy(*this);
  // Everything that depends on the record is refreshed here, so loading, saving and undoing end
  // with the same display. The tab is set to 0 before TabChanged, which reads it.
  ShowFieldControls();
  control().Item(kSrceTabs).Set(ui::props::kTab, 0);
  framework::ShowListField(control().Item(kSrceTaxType), *source_,
                           QM_FIELD(QMSRCE, DFTAXTYPE));
  ShowAccountDescription();
  FillTaxGrids();
  ApplyTaxType();
  TabChanged();
}

void SourceCodesScreen::ShowAccountDescription() {
  // Stays empty for a blank account, a missing lookup or a failed one, so the label never keeps
  // the description of an earlier account.
  std::string text;
  try {
    const std::string account = Trimmed(source_->FieldValue(QM_FIELD(QMSRCE, ACCTDFLT)).Text());
    if (account_lookup_ != 0 && !account.empty()) text = source_->GetLookupValue(account_lookup_).Text();
  } catch (const ui::UiException&) {
    text.clear();
  }
  control().Item(kSrceAccountLabel).Set(ui::props::kCaption, text);
}

void SourceCodesScreen::FillTaxGrids() {
  for (int side = 0; side < 2; ++side) {
    // Without a tax group there are no authorities to list, and both grids are emptied.
    if (tax_group_.empty()) {
      grids_[side]->Clear();
    } else {
      grids_[side]->Fill(tax_group_, kSrceSideClassType[side]);
    }
  }
}

void SourceCodesScreen::ApplyTaxType() {
  // The tabs are of use only with a record open and a tax type other than 0.
  const bool on =
      state() != RecordState::kNone && source_->FieldValue(QM_FIELD(QMSRCE, DFTAXTYPE)).Int() != 0;
  control().Item(kSrceTabs).Set(ui::props::kEnabled, on);
}

void SourceCodesScreen::TabChanged() {
  const int tab = control().Item(kSrceTabs).Get(ui::props::kTab).Int();
  for (int side = 0; side < 2; ++side) {
    // Frame and grid are switched together, so that just the side of the current tab is seen.
    control().Item(kSrceGridFrames[side]).Set(ui::props::kVisible, side == tab);
    grids_[side]->Show(side == tab);
  }
}

void SourceCodesScreen::EnableEntryFields(bool enabled) {
  for (const char* name : {"frmEntryDefaults", "frameTax"}) {
    control().Item(name).Set(ui::props::kEnabled, enabled);
  }
  control().Item(SrceControl(QM_FIELD(QMSRCE, SRCEDESC))).Set(ui::props::kEnabled, enabled);
  // Turning off also takes Save, Delete and the tabs along. Turning on leaves them alone, because
  // they depend on the record's state and tax type, which SetState and ApplyTaxType judge.
  if (!enabled) {
    SetSaveEnabled(false);
    control().Item(kDeleteButton).Set(ui::props::kEnabled, false);
    control().Item(kSrceTabs).Set(ui::props::kEnabled, false);
  }
}

void SourceCodesScreen::NewSourceCode() {
  // Pressing New on a refused field leaves messages suppressed (see FieldLeft), and the question
  // below has to be seen.
  messages().SuppressMessages = false;
  // Cancel or a failed save leaves the record on screen as it is.
  if (!ConfirmPendingSave()) return;
  Busy busy(*this);
  source_->Init();
  // Cleared, so that typing the same code again loads it instead of being taken for a repeat.
  last_code_.clear();
  SetState(RecordState::kNone);
  EnableEntryFields(false);
  for (auto& grid : grids_) grid->Clear();
  ShowFieldControls();
  control().Item(kSrceAccountLabel).Set(ui::props::kCaption, "");
  ui::Control& code = control().Item(SrceControl(QM_FIELD(QMSRCE, SRCECODE)));
  if (code.CanTakeFocus()) control().SetFocus(code);
}

void SourceCodesScreen::DeleteSourceCode() {
  // The screen is emptied only when DeleteAsked reports true; otherwise the record stays.
  if (DeleteAsked(*source_, messages().GetMsg(kSrceAskDelete, Value(last_code_)))) NewSourceCode();
}

std::string SourceCodesScreen::PendingQuestion() {
  return messages().GetMsg(state() == RecordState::kNew ? kSrceAskAdd : kSrceAskSave, Value(last_code_));
}

void SourceCodesScreen::DiscardChanges() {
  // Goes back by last_code_, the code of the record on screen, and not by what the key field holds
  // at the moment.
  RevertRecord(*source_, QM_FIELD(QMSRCE, SRCECODE), last_code_);
  ShowSourceCode();
}

// Writes the record and returns whether it is stored. Success needs a good return code after the
// write and again after Post. On failure the state is not changed, so another try takes the same
// branch, Insert or Update.
bool SourceCodesScreen::SaveRecord() {
  messages().SuppressMessages = false;
  Busy busy(*this);
  bool written = false;
  try {
    if (state() == RecordState::kNew) {
      written = source_->Insert();
    } else {
      // Unlike Insert, Update gives no result here; its outcome is judged by the return code
      // below.
      source_->Update();
      written = true;
    }
    written = written && source_->LastReturnCode() == 0;
    if (written) {
      // Posted only after a good write.
      source_->Post();
      written = source_->LastReturnCode() == 0;
    }
  } catch (const ui::UiException&) {
    written = false;
  }
  if (!written) {
    // The view's own reasons, then the code that was not written; the
    // record stays on screen to be saved again.
    messages().ShowErrorMsg("", kSrceSaveFailed, Value(last_code_));
    return false;
  }
  // Read back before showing, so that the controls display the record as stored.
  source_->Read();
  // Turns a new record into a stored one: Save goes off, Delete becomes available, and the next
  // save is an update.
  SetState(RecordState::kStored);
  ShowSourceCode();
  return true;
}

// The factory of the Source Codes screen's row in the screen table.
std::unique_ptr<host::desktop::HostedScreen> MakeSourceCodesScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<SourceCodesScreen>(row, desktop, libraries);
}

}  // namespace screens::setup
