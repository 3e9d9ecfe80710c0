/*
 * Shows the catalogue's bank formats in a read-only grid, for all regions or one, and refills it
 * at start, when a region is chosen and after a reload. The constructor makes the controls and
 * handlers, and StartUIApp later adds column captions and region texts and loads the first rows.
 * region_ steers both the rows shown and the printed report, so the two agree. busy_ is set during
 * the first fill and a reload, and holds back the codes popup meanwhile. A cell button launches
 * another screen for the row's format, while a cell click opens a popup with its own data source
 * that lasts for that one call.
 */
#include "bank_formats_screen.h"

#include <utility>
#include <vector>

#include "QMZQBK/layout.h"
#include "QMZQTC/layout.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "host/ui/names.h"

namespace screens::matching {

namespace QMZQBK = qm::matching::QMZQBK;
namespace QMZQTC = qm::matching::QMZQTC;

namespace ui = host::ui;
using ui::Value;

namespace {

// Geometry in twips.
constexpr double kBanksWidth = 12000, kBanksHeight = 7200;
// The list ends at 600 + 5880 = 6480, which leaves 180 above the buttons at 6660. Change these
// values together.
constexpr double kBanksListTop = 600, kBanksListHeight = 5880;
constexpr double kBanksButtonTop = 6660;
constexpr double kPopupWidth = 8400, kPopupHeight = 6000;

constexpr char kBanksGrid[] = "avlcQMZQBK";
constexpr char kRegion[] = "lGroup";
// Build, the caption hooks and Anchors use this constant, but OwnButtons in the header and the
// codes popup spell the same name out as a literal, so a rename has to reach them too.
constexpr char kPrintButton[] = "cmdPrint";

// Strings of the screen's library.
enum BanksText : std::int32_t {
  kCloseCaption = 1026, kBanksPrint = 1029, kUpdate = 1062, kRegionLabel = 1063, kBanksFormatLabel = 1200,
  kPopupTitle = 1294, kCodeHeading = 1295, kCodeDescription = 1296,
};
// A heading is a string number in the screen's library; 0 means that StartUIApp sets no caption
// for the column.
struct BanksColumn {
  const char* field;
  std::int32_t heading;
};
// The order here is the column order in the grid. The cell text handler reads the format number
// from the fixed column 1 and not by field name, so moving BANKNO affects it.
constexpr BanksColumn kBanksColumns[] = {
    {QM_FIELD(QMZQBK, BANKNO), 1270},     {QM_FIELD(QMZQBK, BANKNAME), 1271},
    {QM_FIELD(QMZQBK, FMTNAME), 1272},    {QM_FIELD(QMZQBK, DISPNAME), 1273},
    {QM_FIELD(QMZQBK, COUNTRY), 1274},    {QM_FIELD(QMZQBK, GROUP), 1275},
    {QM_FIELD(QMZQBK, URL), 1276},        {QM_FIELD(QMZQBK, EMAIL), 1277},
    {QM_FIELD(QMZQBK, CONTACT), 1278},    {QM_FIELD(QMZQBK, DATECREATE), 1279},
    {QM_FIELD(QMZQBK, DATELASTUP), 1283}, {QM_FIELD(QMZQBK, VERSION), 1284},
    {QM_FIELD(QMZQBK, BNKVERSION), 1285}, {QM_FIELD(QMZQBK, COMMENTS), 1286},
    {QM_FIELD(QMZQBK, LOGOPATH), 1287},   {QM_FIELD(QMZQBK, NOTRCODES), 0},
};
// The regions' texts in the module library, by GROUP.
constexpr std::int32_t kRegionTexts = 24484, kRegionCount = 6;
constexpr std::int32_t kBanksFillFailed = 24477;

}  // namespace

BankFormatsScreen::BankFormatsScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                                     const host::services::LanguageLibraries& libraries)
    : CatalogueScreen(row, desktop, libraries, "QMZQBK") {
  // Build must run before Initialize because the hooks look up controls by name that Build
  // creates. Both calls stand in this constructor's body, where virtual calls already reach this
  // class's overrides; from the base constructor they would not.
  Build();
  Initialize();
}

void BankFormatsScreen::Build() {
  ui::Form& f = control();
  for (const char* p : {ui::props::kWidth, ui::props::kScaleWidth}) f.Set(p, kBanksWidth);
  for (const char* p : {ui::props::kHeight, ui::props::kScaleHeight}) f.Set(p, kBanksHeight);

  f.Add(ui::ControlKind::kLabel, "lblRegion").Move(kMargin, kMargin + 45, 1200, kRowHeight);
  ui::Control& region = f.Add(ui::ControlKind::kComboBox, kRegion);
  region.Move(kMargin + 1200, kMargin, 3000, kRowHeight);
  region.On(ui::events::kClick, [this](ui::Event&) { ChooseRegion(); });

  // grid_ points at a control made through the form and is used by nearly all later steps, so it
  // must be set before a handler or hook can run.
  grid_ = &f.Make<ui::ViewGrid>(kBanksGrid, ui::kNoIndex, nullptr);
  grid_->Move(kMargin, kBanksListTop, kBanksWidth - 2 * kMargin, kBanksListHeight);
  std::vector<std::string> columns;
  for (const BanksColumn& c : kBanksColumns) columns.emplace_back(c.field);
  grid_->Bind(sources_.formats, columns);
  grid_->Set(ui::props::kReadOnly, true);
  grid_->On(ui::events::kCellButtonClick, [this](ui::Event& e) {
    if (!e.args.empty()) OpenImportFormats(e.args[0].Int());
  });
  // args[0] is the row. Clicks during a fill are dropped, since the rows may be changing under
  // them.
  grid_->On(ui::events::kCellClick, [this](ui::Event& e) {
    if (!e.args.empty() && !busy_) ShowCodes(e.args[0].Int());
  });
  // The code count of a row is counted when it shows.
  grid_->On(ui::events::kCellText, [this](ui::Event& e) {
    // The handler needs four arguments: the row in args[0], the text to show in args[2] and the
    // field name in args[3]. Other columns keep the text they have.
    if (e.args.size() < 4 || e.args[3].Text() != QM_FIELD(QMZQBK, NOTRCODES)) return;
    const auto number = ParseFormatNumber(grid_->FieldText(e.args[0].Int(), 1));
    if (!number.has_value()) return;
    try {
      // Writing to args[2] replaces the cell's text with the count. The filter is the same one
      // ShowCodes browses with, so the count and the popup's rows go by the same condition.
      e.args[2] = std::to_string(sources_.codes->FilterCount(FormatFilter(*number), 0));
    } catch (const ui::UiException&) {
      // A failed count leaves the cell text as it was. The errors are cleared here so that they do
      // not linger and turn up with a later message.
      messages().ClearErrors();
    }
  });

  ui::Control& print = f.Add(ui::ControlKind::kCommandButton, kPrintButton);
  print.Move(kMargin, kBanksButtonTop, kButtonWidth, kButtonHeight);
  print.On(ui::events::kClick, [this](ui::Event&) { RunDoPrint(); });
  // The Close button is already on the form, so it is fetched with Item and just moved.
  f.Item(framework::kCloseButton)
      .Move(kBanksWidth - kMargin - kButtonWidth, kBanksButtonTop, kButtonWidth, kButtonHeight);
  // The menu bar and the popup menu get the same command. The names built here, mnuFile_Process
  // and popmnuFile_Process, are the ones LocalizeUIControls looks up.
  for (const char* menu : {"mnuFile", "popmnuFile"}) {
    f.Add(ui::ControlKind::kMenu, std::string(menu) + "_Process", ui::kNoIndex, &f.Item(menu))
        .On(ui::events::kClick, [this](ui::Event&) {
          if (user_mode() && UIAppIsOpen()) UpdateBankFormats();
        });
  }
}

// ---- Hooks

std::string BankFormatsScreen::RegionText(std::int16_t region) const {
  // The const_cast is there because messages() is reached through a non-const object while this
  // method is const. Region 2 reads message 24484 + 2 = 24486.
  return const_cast<BankFormatsScreen*>(this)->messages().GetMsg(kRegionTexts + region);
}

void BankFormatsScreen::LocalizeUIControls() {
  for (const char* c : {kPrintButton, "mnuFile_Print", "popmnuFile_Print"})
    control().Item(c).Set(ui::props::kCaption, Text(kBanksPrint));
  control().Item("lblRegion").Set(ui::props::kCaption, Text(kRegionLabel));
  for (const char* item : {"mnuFile_Process", "popmnuFile_Process"})
    control().Item(item).Set(ui::props::kCaption, Text(kUpdate));
  // The template library may be absent; Export then keeps the caption it has.
  if (const auto t = template_resources(); t != nullptr)
    control().Item("mnuFile_Export").Set(ui::props::kCaption, t->GetResString(1008));
}

// Close keeps to the bottom-right corner, Print to the bottom edge, the
// list grows with the window.
std::vector<CatalogueScreen::Anchor> BankFormatsScreen::Anchors() const {
  return {{framework::kCloseButton, 15}, {kPrintButton, 12}, {kBanksGrid, 10}};
}

void BankFormatsScreen::ClearScreenCaptions() {
  for (const char* item : {"mnuFile_Print", "popmnuFile_Print", "mnuFile_Export", kPrintButton})
    control().Item(item).Set(ui::props::kCaption, "");
}

// Does the work that needs an open session: captions, region list, first fill and the Export
// right. If StartShared fails, nothing below runs.
void BankFormatsScreen::StartUIApp() {
  if (!StartShared()) return;
  for (const BanksColumn& c : kBanksColumns) {
    if (c.heading != 0) grid_->Column(c.field).caption = Text(c.heading);
  }
  grid_->Column(QM_FIELD(QMZQBK, NOTRCODES)).visible = false;
  // Puts a button in the format name cells; pressing it raises the event that Build ties to
  // OpenImportFormats.
  grid_->SetCellButton(grid_->ColumnOf(kFormatName), "", 0);
  ui::Control& region = control().Item(kRegion);
  region.items().clear();
  // Items are added in GROUP order, 0 to 5, from messages 24484 to 24489. ChooseRegion takes the
  // list index as the GROUP value, so the items must not be sorted or skipped.
  for (std::int16_t g = 0; g < kRegionCount; ++g) region.items().push_back(RegionText(g));
  // The list imports nothing: only Export is offered.
  for (const char* item : {"mnuFile_Import", "popmnuFile_Import"}) SetShown(item, false);
  busy_ = true;
  try {
    SelectRows();
    // An empty list after the first selection means there is nothing to show yet, so the catalogue
    // is reloaded and the rows are selected a second time.
    if (grid_->Empty()) {
      ReloadCatalogue(*this, sources_, true, true);
      SelectRows();
    }
  } catch (const ui::UiException& e) {
    // Pending errors are cleared first, so that the user gets one message carrying the exception's
    // text.
    messages().ClearErrors();
    messages().ShowErrorMsg("", kBanksFillFailed, e.what());
  }
  busy_ = false;
  for (const char* item : {"mnuFile_Export", "popmnuFile_Export"})
    control().Item(item).Set(ui::props::kEnabled, rights_.export_);
}

void BankFormatsScreen::DoPrint() {
  // The range text and the group value both come from region_, so the heading matches the rows.
  // With no region chosen, group stays unset and the text is "All Banks".
  const std::string range =
      region_.has_value() ? "Banks for Region: " + RegionText(*region_) : std::string("All Banks");
  std::optional<std::int32_t> group;
  if (region_.has_value()) group = *region_;
  last_print_ = PrintCatalogueReport(*this, "QMZQBK", "QM6201", range, QM_REPORT_FIELD(QMZQBK, GROUP), group);
}

void BankFormatsScreen::mnuFile_Export() {
  // The right is tested again here although the menu item is disabled without it, so a call by
  // another route is stopped as well.
  if (!rights_.export_ || !MayCloseCheck()) return;
  TransferRecords(*this, false, {{QMZQBK::kRotoId, "", 0}});
}

// ---- The screen's own steps

void BankFormatsScreen::SelectRows() {
  // Builds the filter afresh from region_: the bank number must be above 0, and with region 2
  // chosen a condition GROUP = 2 is joined by AND. Browse has to come before Refresh so that the
  // grid reads the new selection. A UiException passes through to the callers, which report it in
  // their own ways.
  std::string filter = std::string(kBankNo) + " > 0";
  if (region_.has_value())
    filter += " AND " + framework::Condition(QM_FIELD(QMZQBK, GROUP), "=", *region_);
  sources_.formats->Browse(filter, true);
  grid_->Refresh();
  sources_.formats->GoTop();
}

void BankFormatsScreen::ChooseRegion() {
  const std::int32_t index = control().Item(kRegion).Get(ui::props::kListIndex).Int();
  // An index of -1, meaning no selection, or one past the last region leaves region_ and the list
  // as they are.
  if (index < 0 || index >= kRegionCount) return;
  region_ = static_cast<std::int16_t>(index);
  try {
    SelectRows();
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
}

void BankFormatsScreen::UpdateBankFormats() {
  busy_ = true;
  ReloadCatalogue(*this, sources_, true, false);
  try {
    // Selects again with the region still in force, so a reload does not widen the list to all
    // regions.
    SelectRows();
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
  busy_ = false;
}

void BankFormatsScreen::OpenImportFormats(int row) {
  if (grid_->Empty()) return;
  const auto number = ParseFormatNumber(grid_->FieldText(row, grid_->ColumnOf(kBankNo)));
  if (!number.has_value()) return;
  ui::Desktop& d = desktop();
  // The present pointer is remembered and put back after the launch, so a pointer set by someone
  // else is not lost.
  const int pointer = d.mouse_pointer;
  d.mouse_pointer = ui::kPointerHourglass;
  std::string handle, code_base, target_class;
  // The key is the prefix followed by the number, so format 12 ends in "12". The three output
  // texts are received for the call's sake and not used afterwards.
  main().LaunchUI("QM6205", kFormatKeyPrefix + std::to_string(*number), control().window(),
                  &handle, &code_base, &target_class);
  d.mouse_pointer = pointer;
}

// Builds the popup anew on each call, shows it modally and destroys it before returning. A row
// whose bank number cannot be parsed opens nothing.
void BankFormatsScreen::ShowCodes(int row) {
  const auto number = ParseFormatNumber(grid_->FieldText(row, grid_->ColumnOf(kBankNo)));
  if (!number.has_value()) return;
  const std::string name = grid_->FieldText(row, grid_->ColumnOf(kDisplayName));
  ui::Form& p = desktop().NewForm("frmTransCodes");
  // Makes the popup visible to codes_popup() and to the Close handler. It has to be reset before
  // the form is destroyed.
  popup_ = &p;
  p.Set(ui::props::kCaption, Text(kPopupTitle));
  p.Set(ui::props::kWidth, kPopupWidth);
  p.Set(ui::props::kHeight, kPopupHeight);
  auto& codes = p.Make<ui::DataSource>("dsQMZQTC", ui::kNoIndex, nullptr);
  codes.Set(ui::props::kViewID, std::string(QMZQTC::kRotoId));
  p.Add(ui::ControlKind::kLabel, "lblBankFormat").Move(kMargin, kMargin, 1500, kRowHeight);
  p.Item("lblBankFormat").Set(ui::props::kCaption, Text(kBanksFormatLabel));
  ui::Control& shown = p.Add(ui::ControlKind::kLabel, "lblDISPNAME");
  shown.Move(kMargin + 1560, kMargin, kPopupWidth - 1800, kRowHeight);
  shown.Set(ui::props::kCaption, name);
  auto& list = p.Make<ui::ViewGrid>("avlcQMZQTC", ui::kNoIndex, nullptr);
  // The list runs from 540 to 540 + 4500 = 5040, and the buttons stand at 6000 - 840 = 5160, which
  // leaves 120 between them.
  list.Move(kMargin, 540, kPopupWidth - 2 * kMargin - 120, kPopupHeight - 1500);
  list.Set(ui::props::kReadOnly, true);
  const double buttons = kPopupHeight - 840;
  ui::Control& print = p.Add(ui::ControlKind::kCommandButton, "cmdPrint");
  print.Move(kMargin, buttons, kButtonWidth, kButtonHeight);
  print.Set(ui::props::kCaption, Text(kBanksPrint));
  // The number and name are captured by value, so the handler does not depend on this method's
  // local variables.
  print.On(ui::events::kClick, [this, number = *number, name](ui::Event&) {
    last_print_ = PrintCatalogueReport(*this, "QMZQTC", "QM6201",
                                       "Transaction Codes for Bank: " + name, QM_REPORT_FIELD(QMZQTC, BANKNO),
                                       number);
  });
  ui::Control& close = p.Add(ui::ControlKind::kCommandButton, "cmdClose");
  close.Move(kPopupWidth - kMargin - kButtonWidth - 120, buttons, kButtonWidth, kButtonHeight);
  close.Set(ui::props::kCaption, Text(kCloseCaption));
  close.Set(ui::props::kCancel, true);
  close.On(ui::events::kClick, [this](ui::Event&) {
    // The popup is hidden and not destroyed here: that ends the modal Show below, and ShowCodes
    // then cleans up, outside the form's own click handler.
    if (popup_ != nullptr) popup_->Hide();
  });
  try {
    // The order matters: program name and session are set before the source is made active, and
    // the list is bound and browsed after that.
    codes.Set(ui::props::kProgramName, std::string(this->row().program_id));
    codes.SetSession(&UISession()->session(), company_link()->handle());
    codes.Set(ui::props::kActive, true);
    list.Bind(&codes, {QM_FIELD(QMZQTC, TRANSCODE), QM_FIELD(QMZQTC, DESC)});
    list.Column(QM_FIELD(QMZQTC, TRANSCODE)).caption = Text(kCodeHeading);
    list.Column(QM_FIELD(QMZQTC, DESC)).caption = Text(kCodeDescription);
    codes.Browse(FormatFilter(*number), true);
    list.Refresh();
    codes.GoTop();
    p.Show(true, &control());
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
  // Reached after a normal close and after a caught failure alike. The source is active only if
  // the steps above got that far, and it is switched off while the form that holds it still
  // exists.
  if (codes.active()) codes.Set(ui::props::kActive, false);
  popup_ = nullptr;
  // p, codes and list all refer into this form, so nothing may use them after this call.
  desktop().DestroyForm(p);
}

// The factory of the screen's row in the screen table.
std::unique_ptr<host::desktop::HostedScreen> MakeBankFormatsScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<BankFormatsScreen>(row, desktop, libraries);
}

}  // namespace screens::matching
