/*
 * Shows and edits one bank's EFT settings, with its format, export folder, format-driven fields
 * and two statement lists, over six data sources. Build creates and binds the controls,
 * OpenDataSources opens the views, and StartUIApp fills captions and choices that need them open.
 * After that the screen is driven by events: a changed setting reaches SettingChanged, which marks
 * the record and refreshes the lists, while another bank or format over unsaved work is asked
 * about first. Busy guards the code's own updates, since SettingChanged ignores what happens while
 * it is held. last_bank_ is empty while there is no bank to reload.
 */
#include "eft_bank_codes_screen.h"

#include "QMBANK/layout.h"
#include "QMYPBANK/layout.h"
#include "QMYPFMTD/layout.h"
#include "QMYPFMTH/layout.h"
#include "QMYPMISC/layout.h"
#include "eft_bank_codes_parts.h"
#include "screens/framework/field_names.h"
#include "host/core/text.h"
#include "host/ui/common_dialog.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "screens/framework/list_fields.h"
#include "screens/framework/small_forms.h"

namespace screens::setup {

namespace ui = host::ui;
namespace QMYPBANK = qm::setup::QMYPBANK;
namespace QMBANK = qm::setup::QMBANK;
namespace QMYPFMTH = qm::setup::QMYPFMTH;
namespace QMYPFMTD = qm::setup::QMYPFMTD;
namespace QMYPMISC = qm::setup::QMYPMISC;
using framework::kSaveButton;
using host::core::Trimmed;
using ui::Value;
using namespace eft_bank_codes_parts;

namespace {

// Geometry in twips (the form is 12285 by 8985).
constexpr double kYpLeft = 120, kYpRow = 345, kYpHeight = 300, kYpInset = 150;
constexpr double kYpWidth = 12045, kYpLabel = 1900;
// The blocks are stacked from here down. Four rows of 345 plus 120 and 60 put the fields frame at
// 1560; its height of 3120 puts the first list at 4830, the second at 6525 and the buttons at
// 8340. A row added above the frame or inside it needs its factor raised here, and the rest
// follows.
constexpr double kYpFieldsTop = 4 * kYpRow + kYpLeft + 60;
constexpr double kYpFieldsHeight = 8 * kYpRow + 2 * kYpInset + 60;
constexpr double kYpListHeight = 3 * kYpRow + 3 * kYpInset + 60;
constexpr double kYpMyTop = kYpFieldsTop + kYpFieldsHeight + kYpInset;
constexpr double kYpBenTop = kYpMyTop + kYpListHeight + kYpInset;
constexpr double kYpButtonTop = kYpBenTop + kYpListHeight + kYpInset + 120;
constexpr double kYpButtonWidth = 1200, kYpButtonHeight = 360, kYpGap = 120;
constexpr double kYpColumnWidth = 1800;

// Strings of the screen's language library.
constexpr std::int32_t kYpTitle = 1200;  // "Yarrowpay Bank Setup", the print key's title
constexpr std::int32_t kYpFieldsCaption = 1210;
constexpr std::int32_t kYpBrowseCaption = 1220;
constexpr std::int32_t kYpMyCaption = 1222;
constexpr std::int32_t kYpBenCaption = 1223;
constexpr std::int32_t kYpOptionalFields = 1224;
constexpr std::int32_t kYpRequiredCaption = 1225;
constexpr std::int32_t kYpUpdateFormats = 1226;
constexpr std::int32_t kYpProcess = 1227;
constexpr std::int32_t kYpIndicatorCaption = 1271;

// Messages.
constexpr std::int32_t kYpAskFormats = 26726;
constexpr std::int32_t kYpFormatsAdded = 26727;
constexpr std::int32_t kYpFormatsFailed = 26728;

// Prefix of the formats screen's object key; FormatZoom appends the trimmed format code, so F1
// gives P_YPBANKF1.
constexpr char kYpZoomKey[] = "P_YPBANK";
constexpr std::int32_t kYpBrowseFlags = 2308;

constexpr char kYpBankName[] = "fecQMBANK_BANKNAME";
constexpr char kYpFormatName[] = "fecQMYPFMTH_FMTNAME";
constexpr char kYpBrowse[] = "App_Browse_Button";
constexpr char kYpIndicator[] = "lSSVSName";
constexpr char kYpIndicatorLabel[] = "lblSSVSName";

}  // namespace

// Joins the parts with semicolons in a fixed order, the title twice and then the bank. Title
// "Setup" and bank "B1" give
// P_85;ypprbank;{YPBankAccounts.BankCode};Setup;Setup;B1;12;true;QMBANK;YP1100.
std::string EftBankPrintKey(const std::string& title, const std::string& bank) {
  return "P_85;ypprbank;{YPBankAccounts.BankCode};" + title + ";" + title + ";" + bank +
         ";12;true;" + "QMBANK" + ";" + "YP1100";
}

// Adds the separator only when it is lacking: "data" and "data/" both give "data/QM67A/". An empty
// shared folder gives the relative "QM67A/", without a leading slash.
std::string DefaultEftFolder(const std::string& shared_folder) {
  std::string folder = shared_folder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + "QM67A/";
}

EftBankCodesScreen::EftBankCodesScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                                       const host::services::LanguageLibraries& libraries)
    : RecordScreen(row, desktop, libraries) {
  // Build must come first, because the hooks find controls by name and use the source pointers
  // that it sets.
  Build();
  Initialize();
}

// ---- Building

void EftBankCodesScreen::Build() {
  ui::Form& f = control();
  f.Move(0, 0, 12285, kYpButtonTop + kYpButtonHeight + kYpLeft + 300);
  bank_ = AddSource("dsQMBANK", QMBANK::kRotoId);
  settings_ = AddSource("dsYPBANK", QMYPBANK::kRotoId);
  payees_ = AddSource("dsYPMISC", QMYPMISC::kRotoId);
  header_ = AddSource("dsQMYPFMTH", QMYPFMTH::kRotoId);
  lines_ = AddSource("dsQMYPFMTD", QMYPFMTD::kRotoId);
  // A second source on the same view as lines_. OpenDataSources leaves it out of the composition,
  // so its position is not tied to the header's.
  search_ = AddSource("dsQMYPFMTD_Search", QMYPFMTD::kRotoId);

  // Makes a bound edit field with the common label width and no buttons, and has it watched for
  // changes. Callers adjust the returned field where it differs, for instance by turning the
  // finder on.
  auto field = [&](const std::string& name, ui::DataSource* d, const char* bound,
                   ui::Control* frame, double x, double y, double width) {
    auto& fe = f.Make<ui::FieldEditControl>(name, ui::kNoIndex, frame);
    fe.Bind(d, bound);
    fe.set_label_width(kYpLabel);
    fe.ShowButtons(false, false);
    fe.Move(x, y, width, kYpHeight);
    WatchField(fe);
    return &fe;
  };
  // The bank: its code with finder and New, its name.
  double y = kYpLeft;
  auto* code =
      field(kYpBankCode, bank_, QM_FIELD(QMBANK, BANKCODE), nullptr, kYpLeft, y, kYpLabel + 2100);
  code->ShowButtons(true, true);
  code->finder().ViewID = QMBANK::kRotoId;
  code->finder().DisplayFieldIDs = {1, 2, 14, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 59};
  code->On(ui::events::kButtonClick, [this](ui::Event& e) {
    if (!e.args.empty() && e.args[0].Int() == ui::kButtonNew) {
      NewBank();
      if (e.args.size() > 1) e.args[1] = 1;  // handled: no Init of the control's own
    }
  });
  auto* name = field(kYpBankName, bank_, QM_FIELD(QMBANK, BANKNAME), nullptr,
                     kYpLeft + kYpLabel + 3900, y, 6000);
  // The name stands to the right of the code on the same row, at 120 + 1900 + 3900 = 5920, so it
  // needs no label. It is disabled because it only displays what the bank's record holds.
  name->set_label_width(0);
  name->Set(ui::props::kEnabled, false);
  // The settings' key, always the bank's code.
  field("fecYPBANK_BANKCODE", settings_, QM_FIELD(QMYPBANK, BANKCODE), nullptr, 0, 0, 0)
      ->Set(ui::props::kVisible, false);
  // The format with its finder and zoom, its name.
  y += kYpRow;
  auto* format = field(kYpFormat, settings_, QM_FIELD(QMYPBANK, BANKFORMAT), nullptr, kYpLeft, y,
                       kYpLabel + 2100);
  format->ShowButtons(true, false);
  format->ShowZoomButton(true);
  format->finder().ViewID = QMYPFMTH::kRotoId;
  // Zoom is marked as handled and goes to FormatZoom. The finder is left to the control unless a
  // format is already set and the user cancels the question about pending changes; with an empty
  // format, or while the screen is busy, it opens without asking.
  format->On(ui::events::kButtonClick, [this](ui::Event& e) {
    if (e.args.empty()) return;
    const std::int32_t kind = e.args[0].Int();
    if (kind == ui::kButtonZoom) {
      if (e.args.size() > 1) e.args[1] = 1;
      FormatZoom();
    } else if (kind == ui::kButtonFinder && !busy() && !Format().empty() &&
               !ConfirmPendingSave()) {
      // Another format over unsaved changes: Cancel keeps the finder shut.
      if (e.args.size() > 1) e.args[1] = 1;
    }
  });
  format->On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
  auto* format_name = field(kYpFormatName, header_, QM_FIELD(QMYPFMTH, FMTNAME), nullptr,
                            kYpLeft + kYpLabel + 3900, y, 6000);
  format_name->set_label_width(0);
  format_name->Set(ui::props::kEnabled, false);
  // The export folder and Browse, the file extension.
  y += kYpRow;
  field("fecYPBANK_XPRTPATH", settings_, QM_FIELD(QMYPBANK, XPRTPATH), nullptr, kYpLeft, y,
        kYpLabel + 7800);
  ui::Control& browse = f.Add(ui::ControlKind::kCommandButton, kYpBrowse);
  browse.Move(kYpLeft + kYpLabel + 7800 + kYpGap, y, kYpButtonWidth, kYpHeight);
  browse.On(ui::events::kClick, [this](ui::Event&) { BrowseExportPath(); });
  y += kYpRow;
  field("fecYPBANK_FILEEXT", settings_, QM_FIELD(QMYPBANK, FILEEXT), nullptr, kYpLeft, y,
        kYpLabel + 900);

  // The format-driven fields: the bank's values on the left, the optional
  // fields and the indicator on the right.
  ui::Control& fields = f.Add(ui::ControlKind::kFrame, "FrameFields");
  fields.Move(kYpLeft, kYpFieldsTop, kYpWidth - kYpLeft, kYpFieldsHeight);
  // The left column starts at 270 and its fields are 5500 wide, so they end at 5770, short of the
  // right column at 6142.5.
  const double x1 = kYpLeft + kYpInset, x2 = kYpLeft + kYpWidth / 2;
  y = kYpFieldsTop + 2 * kYpInset;
  for (const char* n :
       {QM_FIELD(QMYPBANK, ACCOUNTNO), QM_FIELD(QMYPBANK, BRANCHCODE), QM_FIELD(QMYPBANK, SORTCODE),
        QM_FIELD(QMYPBANK, TEXTDESC), QM_FIELD(QMYPBANK, REMITNAME), QM_FIELD(QMYPBANK, SEEDNO),
        QM_FIELD(QMYPBANK, REFERENCE)}) {
    // The seed's control shows what the view gives: its mask, never the seed.
    field(std::string("fecYPBANK_") + n, settings_, n, &fields, x1, y, kYpLabel + 3600);
    y += kYpRow;
  }
  // Combo boxes carry no label of their own here, so a separate one is placed in the label column.
  // The choices are filled in StartUIApp, once the view can supply them.
  ui::Control& proof = f.Add(ui::ControlKind::kComboBox, "fecYPBANK_SWPROOFPAY", ui::kNoIndex, &fields);
  proof.Move(x1 + kYpLabel, y, 1800, kYpHeight);
  ui::Control& proof_label = f.Add(ui::ControlKind::kLabel, "lblSWPROOFPAY", ui::kNoIndex, &fields);
  proof_label.Move(x1, y + 45, kYpLabel, kYpHeight - 45);
  BindListField(proof, *settings_, QM_FIELD(QMYPBANK, SWPROOFPAY));
  // Back to the frame's first row for the right column: five optional fields, then the indicator
  // on the sixth row.
  y = kYpFieldsTop + 2 * kYpInset;
  for (int i = 1; i <= 5; ++i) {
    const std::string n = QM_FIELD_N(QMYPBANK, OPTFIELD, , i);
    field("fecYPBANK_" + n, settings_, n.c_str(), &fields, x2, y, kYpLabel + 3600);
    y += kYpRow;
  }
  ui::Control& indicator = f.Add(ui::ControlKind::kComboBox, kYpIndicator, ui::kNoIndex, &fields);
  indicator.Move(x2 + kYpLabel, y, 3000, kYpHeight);
  // Both events are wired so that a choice is taken whichever of them the combo box raises.
  indicator.On(ui::events::kClick, [this](ui::Event&) { IndicatorChosen(); });
  indicator.On(ui::events::kChange, [this](ui::Event&) { IndicatorChosen(); });
  f.Add(ui::ControlKind::kLabel, kYpIndicatorLabel, ui::kNoIndex, &fields)
      .Move(x2, y + 35, kYpLabel, kYpHeight - 35);

  BuildStatementList("frameMyStatement", "avlcQMYPBANK_MYSTMT", "chkStmtOptFields",
                     {QM_FIELD(QMYPBANK, MYNOLISTS), QM_FIELD(QMYPBANK, MYSTMTDESC),
                      QM_FIELD(QMYPBANK, MYDIVIDER1), QM_FIELD(QMYPBANK, MYOWNDIV1),
                      QM_FIELD(QMYPBANK, MYSTMTDSC2), QM_FIELD(QMYPBANK, MYDIVIDER2),
                      QM_FIELD(QMYPBANK, MYOWNDIV2), QM_FIELD(QMYPBANK, MYSTMTDSC3)},
                     kYpMyTop);
  BuildStatementList("frameBenStatement", "avlcQMYPBANK_BENSTMT", "chkBenOptFields",
                     {QM_FIELD(QMYPBANK, BENNOLISTS), QM_FIELD(QMYPBANK, BENSTMTDSC),
                      QM_FIELD(QMYPBANK, OWNSTMTDSC), QM_FIELD(QMYPBANK, BENDIVIDR1),
                      QM_FIELD(QMYPBANK, BOWNDIVID1), QM_FIELD(QMYPBANK, BENSTMTDS2),
                      QM_FIELD(QMYPBANK, OWNSTMTDS2), QM_FIELD(QMYPBANK, BENDIVIDR2),
                      QM_FIELD(QMYPBANK, BOWNDIVID2), QM_FIELD(QMYPBANK, BENSTMTDS3),
                      QM_FIELD(QMYPBANK, OWNSTMTDS3)},
                     kYpBenTop);

  AddRecordButtons(kYpLeft, kYpButtonTop, kYpButtonWidth, kYpButtonHeight, kYpGap);
  // AddRecordButtons has created the New button, which is now moved up beside the bank code, to
  // 120 + 1900 + 2100 + 120 = 4240. The move has to follow that call, since the button is looked
  // up by name.
  f.Item(kNewButton).Move(kYpLeft + kYpLabel + 2100 + kYpGap, kYpLeft, kYpButtonWidth, kYpHeight);
  f.Item(framework::kCloseButton)
      .Move(kYpLeft + kYpWidth - kYpButtonWidth - kYpLeft, kYpButtonTop, kYpButtonWidth,
            kYpButtonHeight);
  f.Add(ui::ControlKind::kLabel, "lblRequired")
      .Move(kYpLeft + 3 * (kYpButtonWidth + kYpGap) + 240, kYpButtonTop + 60, 1800, kYpHeight);
  f.Item(kNewButton).On(ui::events::kClick, [this](ui::Event&) { NewBank(); });
  f.Item(kDeleteButton).On(ui::events::kClick, [this](ui::Event&) { DeleteBank(); });
  // The same command hangs under the menu bar and the popup menu. Its handler does nothing until
  // the screen is open in user mode, because UpdateFormats needs the header's view.
  for (const char* menu : {"mnuFile", "popmnuFile"}) {
    f.Add(ui::ControlKind::kMenu, std::string(menu) + "_Process", ui::kNoIndex, &f.Item(menu))
        .On(ui::events::kClick, [this](ui::Event&) {
          if (user_mode() && UIAppIsOpen()) UpdateFormats();
        });
  }

  // Another bank over unsaved changes is asked about before the put.
  bank_->On(ui::events::kOnRecordChanging,
            [this](ui::Event& e) { AskBeforeKeyPut(e, QM_FIELD(QMBANK, BANKCODE)); });
  bank_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) { BankChanged(e); });
  settings_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) { SettingChanged(e); });
}

// Makes one statement list as a frame with a check box and a row of labelled cells. Label and cell
// names are "lbl" and "col" plus the field name, and StartUIApp relies on both to find them again.
void EftBankCodesScreen::BuildStatementList(const char* frame_name, const char* list_name,
                                            const char* check_name,
                                            const std::vector<const char*>& columns, double top) {
  ui::Form& f = control();
  ui::Control& frame = f.Add(ui::ControlKind::kFrame, frame_name);
  frame.Move(kYpLeft, top, kYpWidth - kYpLeft, kYpListHeight);
  ui::Control& check = f.Add(ui::ControlKind::kCheckBox, check_name, ui::kNoIndex, &frame);
  check.Move(kYpLeft + kYpInset, top + 2 * kYpInset, 3000, kYpHeight);
  // Busy is held because both calls update the screen, and changes arriving meanwhile must not
  // count as the user's edits.
  check.On(ui::events::kClick, [this](ui::Event&) {
    Busy busy(*this);
    ShowOptionalFields();
    ApplyFormatLines();
  });
  ui::Control& list = f.Add(ui::ControlKind::kFrame, list_name, ui::kNoIndex, &frame);
  const double row_top = top + 2 * kYpInset + kYpRow;
  list.Move(kYpLeft + kYpInset, row_top, kYpWidth - kYpLeft - 2 * kYpInset, kYpRow + kYpHeight);
  for (const char* column : columns) {
    const std::string n = column;
    // Field names containing OWN hold typed text and get an edit field, such as MYOWNDIV1,
    // BOWNDIVID1 and OWNSTMTDSC. The others, such as MYNOLISTS and BENSTMTDSC, hold a choice and
    // get a combo box.
    const bool text = n.find("OWN") != std::string::npos || n.rfind("BOWN", 0) == 0;
    f.Add(ui::ControlKind::kLabel, "lbl" + n, ui::kNoIndex, &list)
        .Move(list.Left(), row_top, kYpColumnWidth, kYpHeight - 45);
    if (text) {
      auto& fe = f.Make<ui::FieldEditControl>("col" + n, ui::kNoIndex, &list);
      fe.Bind(settings_, n);
      fe.ShowButtons(false, false);
      fe.set_label_width(0);
      fe.Move(list.Left(), row_top + kYpHeight, kYpColumnWidth, kYpHeight);
      // The label above the cell serves as its caption. StartUIApp skips edit fields whose names
      // start with "col" so that this stays empty.
      fe.Set(ui::props::kCaption, std::string());
      WatchField(fe);
    } else {
      ui::Control& combo = f.Add(ui::ControlKind::kComboBox, "col" + n, ui::kNoIndex, &list);
      combo.Move(list.Left(), row_top + kYpHeight, kYpColumnWidth, kYpHeight);
      BindListField(combo, *settings_, n);
    }
  }
}

// ---- Hooks

void EftBankCodesScreen::OpenDataSources() {
  // Header and lines are composed in both directions, so the lines belong to the format the header
  // stands on. The bank, settings and payee sources stay independent.
  ActivateSources("YPBANK", {bank_, settings_, payees_, header_, lines_, search_}, [this] {
    header_->Compose({lines_});
    lines_->Compose({header_});
  });
}

void EftBankCodesScreen::InitControlStates() {
  ScreenShell::InitControlStates();
  HidePrintSetup();
}

void EftBankCodesScreen::LocalizeUIControls() {
  RecordScreen::LocalizeUIControls();
  const auto s = screen_resources();
  // Without a language library the captions stay as they are. Captions taken from the view's field
  // descriptions are set in StartUIApp instead, after the shared start.
  if (s == nullptr) return;
  const std::pair<const char*, std::int32_t> captions[] = {
      {kYpBrowse, kYpBrowseCaption},           {"FrameFields", kYpFieldsCaption},
      {"frameMyStatement", kYpMyCaption},      {"frameBenStatement", kYpBenCaption},
      {kYpIndicatorLabel, kYpIndicatorCaption}, {"chkStmtOptFields", kYpOptionalFields},
      {"chkBenOptFields", kYpOptionalFields},  {"lblRequired", kYpRequiredCaption},
      {"mnuFile_Process", kYpUpdateFormats},   {"popmnuFile_Process", kYpProcess}};
  for (const auto& [name, number] : captions) {
    control().Item(name).Set(ui::props::kCaption, s->GetResString(number));
  }
}

void EftBankCodesScreen::StartUIApp() {
  if (!SharedStart()) return;
  {
    // Filling lists and clearing the setup touches bound controls, so the whole block runs as
    // busy. The scope ends before import and export are enabled and the focus is set.
    Busy busy(*this);
    const auto s = screen_resources();
    // The statement lists' column captions.
    const std::pair<const char*, std::int32_t> columns[] = {
        {QM_FIELD(QMYPBANK, MYNOLISTS), 1260},  {QM_FIELD(QMYPBANK, MYSTMTDESC), 1261},
        {QM_FIELD(QMYPBANK, MYSTMTDSC2), 1262}, {QM_FIELD(QMYPBANK, MYSTMTDSC3), 1263},
        {QM_FIELD(QMYPBANK, MYDIVIDER1), 1264}, {QM_FIELD(QMYPBANK, MYDIVIDER2), 1264},
        {QM_FIELD(QMYPBANK, MYOWNDIV1), 1265},  {QM_FIELD(QMYPBANK, MYOWNDIV2), 1265},
        {QM_FIELD(QMYPBANK, BENNOLISTS), 1266}, {QM_FIELD(QMYPBANK, BENSTMTDSC), 1267},
        {QM_FIELD(QMYPBANK, BENSTMTDS2), 1268}, {QM_FIELD(QMYPBANK, BENSTMTDS3), 1269},
        {QM_FIELD(QMYPBANK, BENDIVIDR1), 1264}, {QM_FIELD(QMYPBANK, BENDIVIDR2), 1264},
        {QM_FIELD(QMYPBANK, BOWNDIVID1), 1265}, {QM_FIELD(QMYPBANK, BOWNDIVID2), 1265},
        {QM_FIELD(QMYPBANK, OWNSTMTDSC), 1270}, {QM_FIELD(QMYPBANK, OWNSTMTDS2), 1270},
        {QM_FIELD(QMYPBANK, OWNSTMTDS3), 1270}};
    for (const auto& [n, number] : columns) {
      if (s != nullptr) control().Item(std::string("lbl") + n).Set(ui::props::kCaption, s->GetResString(number));
      ui::Control& c = control().Item(std::string("col") + n);
      // The column table mixes edit fields and combo boxes; the kind is checked because only the
      // combo boxes have choices to fill.
      if (c.kind() == ui::ControlKind::kComboBox) framework::FillListField(c, *settings_, n);
    }
    framework::FillListField(control().Item("fecYPBANK_SWPROOFPAY"), *settings_,
                             QM_FIELD(QMYPBANK, SWPROOFPAY));
    control()
        .Item("lblSWPROOFPAY")
        .Set(ui::props::kCaption, settings_->Field(QM_FIELD(QMYPBANK, SWPROOFPAY)).description);
    // The indicator's choices.
    std::vector<std::string> choices;
    const std::string list = messages().GetMsg(26722);
    // Splits the message at its commas and drops empty items: "A,,B" gives A and B, and a trailing
    // comma or an empty message adds nothing. Blanks around an item are kept. The loop runs up to
    // and including the text's size, where substr still returns an empty string.
    for (std::size_t at = 0; at <= list.size();) {
      const std::size_t comma = list.find(',', at);
      const std::string item = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
      if (!item.empty()) choices.push_back(item);
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
    control().Item(kYpIndicator).items() = choices;
    for (ui::Control* c : control().Controls()) {
      // Edit fields outside the statement lists take their caption from the view's field
      // description. The two name fields are passed over, as they follow their codes on the same
      // row and show no caption.
      if (c->kind() != ui::ControlKind::kFieldEdit || c->name().rfind("col", 0) == 0) continue;
      auto* fe = static_cast<ui::FieldEditControl*>(c);
      if (fe->data_source() != nullptr && fe->name() != kYpFormatName && fe->name() != kYpBankName) {
        fe->Set(ui::props::kCaption, fe->FieldDescription());
      }
    }
    Shown("fecYPBANK_BANKCODE", false);
    control().Item(kYpFormatName).Set(ui::props::kCaption, std::string());
    control().Item(kYpBankName).Set(ui::props::kCaption, std::string());
    ClearBankSetup();
  }
  EnableImportExport();
  ui::Control& key = control().Item(kYpBankCode);
  if (key.CanTakeFocus()) control().SetFocus(key);
}

void EftBankCodesScreen::DoPrint() {
  const auto s = screen_resources();
  // The key is set before the launch because LaunchUI is given ObjectKey. The bank code comes from
  // the control's text, trimmed, and without a language library the title is empty.
  SetObjectKey(EftBankPrintKey(s != nullptr ? s->GetResString(kYpTitle) : std::string(),
                               Trimmed(control().Item(kYpBankCode).Get(ui::props::kText).Text())));
  std::string handle, code_base, target;
  main().LaunchUI("YP4100", ObjectKey, control().window(), &handle, &code_base, &target);
}

void EftBankCodesScreen::ImportExport(bool import) {
  // The seed goes out as the view shows it (the mask); an imported mask
  // keeps the stored seed.
  if (!RunImportExport(import, QMYPBANK::kRotoId)) return;
  // An import may have rewritten the settings on screen, so they are read again if a bank is
  // loaded. An export changes nothing here.
  if (import && !last_bank_.empty()) LoadBankSetup();
}

void EftBankCodesScreen::CloseDataSources() {
  Deactivate({bank_, settings_, payees_, header_, lines_, search_});
}

void EftBankCodesScreen::InitLayoutTable() {
  ui::Form& f = control();
  const std::pair<const char*, std::int32_t> anchors[] = {
      {framework::kCloseButton, 15}, {kSaveButton, 12},         {kDeleteButton, 12},
      {kNewButton, 12},              {"FrameFields", 2},        {"frameMyStatement", 2},
      {"frameBenStatement", 2}};
  for (const auto& [name, flags] : anchors) AnchorControl(f.Item(name), flags);
  // Set last, when the anchors have been registered.
  set_layout_ready(true);
}

void EftBankCodesScreen::AfterResize() {
  // The lists follow their frames' width less 270, so a frame of 11925 gives a list of 11655. At a
  // frame width of 270 or less the list keeps its former width, which avoids a zero or negative
  // one.
  for (const auto& [frame, list] : {std::pair<const char*, const char*>{"frameMyStatement", "avlcQMYPBANK_MYSTMT"},
                                    {"frameBenStatement", "avlcQMYPBANK_BENSTMT"}}) {
    const ui::Control& f = control().Item(frame);
    ui::Control& l = control().Item(list);
    const double width = f.Width() - 270;
    if (width > 0) l.Move(l.Left(), l.Top(), width, l.Height());
  }
}

// ---- The settings

void EftBankCodesScreen::SettingChanged(ui::Event& e) {
  // Both the reason and the field name are read below, so an event with fewer arguments is
  // ignored.
  if (e.args.size() < 2) return;
  const std::int32_t reason = e.args[0].Int();
  if (reason != ui::kReasonField && reason != ui::kReasonFields) return;
  const std::string field = Upper(e.args[1].Text());
  // Updates made by the screen itself, and the key that follows the bank's code, are not edits and
  // must not mark the record changed.
  if (busy() || field == QM_FIELD(QMYPBANK, BANKCODE)) return;
  MarkChanged();
  settings_->Set(ui::props::kSystemAccess, 6);
  {
    // A segment count that drops clears the parts beyond it in the view.
    Busy busy(*this);
    ShowStatementLists();
  }
  // Runs after the Busy scope has closed, and only for the format, since the format decides which
  // other fields apply.
  if (field == QM_FIELD(QMYPBANK, BANKFORMAT)) FormatLostFocus();
}

void EftBankCodesScreen::BrowseExportPath() {
  // Without a record there is nothing to put the path into.
  if (state() == RecordState::kNone) return;
  const std::string chosen =
      Trimmed(ui::OpenFileDialog(desktop(), "Select Data Path", Text(QM_FIELD(QMYPBANK, XPRTPATH)),
                                 "", "*.*", kYpBrowseFlags, control().window()));
  if (chosen.empty()) return;
  // The folder of the file chosen, as the desktop names it.
  const std::size_t slash = chosen.find_last_of('/');
  // Keeps the closing slash: "out/jan.txt" gives "out/". A name without a slash is taken whole.
  const std::string folder = slash == std::string::npos ? chosen : chosen.substr(0, slash + 1);
  // The exception is dropped because ShowErrors below reports what the view refused;
  // ShowFieldControls then puts the source's values back on screen.
  try {
    settings_->Put(QM_FIELD(QMYPBANK, XPRTPATH), Value(folder), true);
  } catch (const ui::UiException&) {
  }
  messages().ShowErrors();
  ShowFieldControls();
}

void EftBankCodesScreen::FormatZoom() {
  messages().ShowErrors();
  // Cancel, or a save that fails to settle the changes, stops here, because the settings are read
  // again once the formats screen has been launched.
  if (SavePending() && !ConfirmPendingSave()) return;
  SetObjectKey(kYpZoomKey + Format());
  {
    Busy busy(*this);
    // A failed launch is shown in a box and does not leave the method, so the reload below still
    // takes place.
    try {
      std::string handle, code_base, target;
      main().LaunchUI("YP5100", ObjectKey, control().window(), &handle, &code_base, &target);
    } catch (const ui::UiException& e) {
      desktop().MsgBox(e.what());
    }
    messages().ShowErrors();
  }
  // The formats screen may have changed the format: the bank's settings
  // are read again.
  if (!last_bank_.empty()) LoadBankSetup();
}

void EftBankCodesScreen::UpdateFormats() {
  // The second button is the default, so pressing Enter answers No and leaves the formats alone.
  if (messages().AskYesNo(messages().GetMsg(kYpAskFormats), "", ui::kBoxDefaultButton2) !=
      ui::kAnswerYes) {
    return;
  }
  bool added = false;
  UISession()->StartBusy(UIName());
  try {
    // The command field is put first, since Process acts on the header's current values. Success
    // needs both no exception and a return code of 0; a UiException is caught here so that
    // StopBusy below is still reached.
    header_->Put(QM_FIELD(QMYPFMTH, PROCESSCMD), Value(0), false);
    header_->Process();
    added = header_->LastReturnCode() == 0;
  } catch (const ui::UiException&) {
    added = false;
  }
  UISession()->StopBusy();
  if (added) {
    messages().ShowInfoMsg("", kYpFormatsAdded);
    Busy busy(*this);
    try {
      // Puts the header on its first format after the update. An error from this move is cleared
      // without being shown, because the update itself has already been reported as done.
      header_->GoTop();
    } catch (const ui::UiException&) {
      messages().ClearErrors();
    }
    // With a record on screen, its format is handled as if just entered, so that the screen picks
    // up what the update brought in.
    if (state() != RecordState::kNone) FormatLostFocus();
  } else {
    messages().ShowErrorMsg("", kYpFormatsFailed);
  }
}

std::string EftBankCodesScreen::Text(const char* field) {
  return Trimmed(settings_->FieldValue(field).Text());
}

std::int32_t EftBankCodesScreen::Int(const char* field) { return settings_->FieldValue(field).Int(); }

// Trimmed so that a value of blanks counts as no format, which the finder's handler tests with
// empty().
std::string EftBankCodesScreen::Format() const {
  return Trimmed(settings_->FieldValue(QM_FIELD(QMYPBANK, BANKFORMAT)).Text());
}

// The factory of the Yarrowpay Bank Codes screen's row in the screen table.
std::unique_ptr<host::desktop::HostedScreen> MakeEftBankCodesScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  // The constructor both builds and initializes the screen, so the caller receives it ready and
  // owns it.
  return std::make_unique<EftBankCodesScreen>(row, desktop, libraries);
}

}  // namespace screens::setup
