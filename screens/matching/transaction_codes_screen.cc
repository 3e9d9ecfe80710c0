/*
 * Lets the user choose a statement format by number, lists that format's transaction codes and
 * writes a changed code only on Save. Two data sources drive it through their events: a change of
 * number on the formats source leads to ChooseFormat and from there to FillList, while the codes
 * source asks about unsaved changes before it moves. Three flags tell the handlers which events
 * are the screen's own: loading_ during reads, saving_ during Save and busy_ during the catalogue
 * import. The code that raises a flag must lower it again, or the handlers stay silent.
 */
#include "transaction_codes_screen.h"

#include <utility>

#include "QMZQTC/layout.h"
#include "screens/framework/field_names.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"

namespace screens::matching {

namespace QMZQTC = qm::matching::QMZQTC;

namespace ui = host::ui;
using framework::kSaveButton;
using ui::Value;

namespace {

// Geometry in twips.
constexpr double kCodesWidth = 10800, kCodesHeight = 7200;
// The list ends at 600 + 5880 = 6480, which leaves 180 twips above the buttons at 6660.
constexpr double kCodesListTop = 600, kCodesListHeight = 5880;
constexpr double kCodesButtonTop = 6660;

constexpr char kNumber[] = "fecQMZQTC_BANKNO";
constexpr char kNameLabel[] = "lblFMTNAME";
constexpr char kCodesGrid[] = "avlcQMZQTC";

// Strings of the screen's library; messages of the module library.
enum CodesText : std::int32_t { kProcess = 1062, kCodesPrint = 1029, kCodesFormatLabel = 1200 };
// Headings by field name, applied in StartUIApp. The fourth list column, ZQMTCHSEQ, is not here
// because its heading is the view's own field description.
constexpr std::pair<const char*, std::int32_t> kHeadings[] = {{QM_FIELD(QMZQTC, TRANSCODE), 1280},
                                                              {QM_FIELD(QMZQTC, DESC), 1281},
                                                              {QM_FIELD(QMZQTC, CATEGORY), 1282}};
constexpr std::int32_t kCodesFillFailed = 24442, kRetrieved = 39701, kNotRetrieved = 39702;

}  // namespace

TransactionCodesScreen::TransactionCodesScreen(const framework::ScreenRow& row,
                                               ui::Desktop& desktop,
                                               const host::services::LanguageLibraries& libraries)
    : CatalogueScreen(row, desktop, libraries, "QMZQTC") {
  // The controls must exist first: the hooks look them up by name and use grid_ without a null
  // check.
  Build();
  Initialize();
}

void TransactionCodesScreen::Build() {
  ui::Form& f = control();
  for (const char* p : {ui::props::kWidth, ui::props::kScaleWidth}) f.Set(p, kCodesWidth);
  for (const char* p : {ui::props::kHeight, ui::props::kScaleHeight}) f.Set(p, kCodesHeight);

  // The format number reads the format itself: its name shows beside it.
  auto& number = f.Make<ui::FieldEditControl>(kNumber, ui::kNoIndex, nullptr);
  number.Bind(sources_.formats, kBankNo);
  number.set_label_width(1500);
  number.ShowButtons(true, false);
  number.Move(kMargin, kMargin, 3000, kRowHeight);
  // Errors of the number field are dropped without being shown. A number that cannot be read shows
  // up as an empty name beside the field instead.
  number.On(ui::events::kError, [this](ui::Event&) { messages().ClearErrors(); });
  number.On(ui::events::kButtonClick, [this](ui::Event& e) {
    if (!e.args.empty() && e.args[0].Int() == ui::kButtonFinder) {
      auto& fe = static_cast<ui::FieldEditControl&>(control().Item(kNumber));
      // Keeps number 0 out of the finder, as ChooseFormat takes 0 to mean that no format is
      // chosen.
      fe.finder().Filter = std::string(kBankNo) + " > 0";
    }
  });
  f.Add(ui::ControlKind::kLabel, kNameLabel).Move(3300, kMargin + 45, 6000, kRowHeight);

  grid_ = &f.Make<ui::ViewGrid>(kCodesGrid, ui::kNoIndex, nullptr);
  grid_->Move(kMargin, kCodesListTop, kCodesWidth - 2 * kMargin, kCodesListHeight);
  grid_->Bind(sources_.codes, {QM_FIELD(QMZQTC, TRANSCODE), QM_FIELD(QMZQTC, DESC),
                               QM_FIELD(QMZQTC, CATEGORY), QM_FIELD(QMZQTC, ZQMTCHSEQ)});
  // A new row raises an Init event on the codes source, and the handler below gives it the current
  // format number.
  grid_->Set(ui::props::kAllowAdd, true);

  ui::Control& save = f.Add(ui::ControlKind::kCommandButton, kSaveButton);
  save.Move(kMargin, kCodesButtonTop, kButtonWidth, kButtonHeight);
  f.Item(framework::kCloseButton)
      .Move(kCodesWidth - kMargin - kButtonWidth, kCodesButtonTop, kButtonWidth, kButtonHeight);
  for (const char* menu : {"mnuFile", "popmnuFile"}) {
    f.Add(ui::ControlKind::kMenu, std::string(menu) + "_Process", ui::kNoIndex, &f.Item(menu))
        .On(ui::events::kClick, [this](ui::Event&) {
          // Both menu entries share this handler, and the import runs only in user mode with the
          // screen open.
          if (user_mode() && UIAppIsOpen()) ImportTransactionCodes();
        });
  }

  // In a Changing event a 1 in args[1] refuses the change, so a question answered with Cancel
  // keeps the old number in the field.
  sources_.formats->On(ui::events::kOnRecordChanging, [this](ui::Event& e) {
    // Another format: the codes changed so far are settled first.
    if (loading_ || busy_ || EventReason(e) != ui::kReasonField) return;
    if (!MayCloseCheck()) e.args[1] = 1;
  });
  sources_.formats->On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    // Here args[1] holds the field name, unlike in the Changing event. Changes to other fields of
    // the format must not refill the list.
    if (!loading_ && EventReason(e) == ui::kReasonField && e.args.size() >= 2 &&
        e.args[1].Text() == kBankNo) {
      ChooseFormat();
    }
  });
  sources_.codes->On(ui::events::kOnRecordChanging, [this](ui::Event& e) {
    // Save's own Update has to pass, so saving_ switches off the refusal below. Without it no
    // existing code could be written.
    if (loading_ || saving_) return;
    switch (EventReason(e)) {
      case ui::kReasonUpdate:
        // Held until Save.
        e.args[1] = 1;
        break;
      case ui::kReasonRead:
      case ui::kReasonNext:
      case ui::kReasonPrevious:
      case ui::kReasonEnd:
      case ui::kReasonPosition:
        // These reasons all move away from the current code. An unchanged code is left without a
        // question; a changed one only after MayCloseCheck agrees.
        if (sources_.codes->Dirty() && !MayCloseCheck()) e.args[1] = 1;
        break;
      default:
        break;
    }
  });
  sources_.codes->On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    const std::int32_t reason = EventReason(e);
    if (reason == ui::kReasonInit) {
      // The old value is put back rather than false, because Init can arrive while a load is
      // already running, as it does in ImportTransactionCodes. Raising the flag keeps this Put
      // from counting as a change made by the user.
      const bool was = loading_;
      loading_ = true;
      sources_.codes->Put(kBankNo, Value(format_), false);
      loading_ = was;
    } else if (reason == ui::kReasonField && !loading_ && !saving_) {
      // Save follows the data source, so it is enabled only while there is something to write.
      SetSaveEnabled(sources_.codes->Dirty());
    }
  });
}

// ---- Hooks

void TransactionCodesScreen::LocalizeUIControls() {
  control().Item(kNumber).Set(ui::props::kCaption, Text(kCodesFormatLabel));
  for (const char* item : {"mnuFile_Process", "popmnuFile_Process"})
    control().Item(item).Set(ui::props::kCaption, Text(kProcess));
  for (const char* item : {"mnuFile_Print", "popmnuFile_Print"})
    control().Item(item).Set(ui::props::kCaption, Text(kCodesPrint));
  // These captions come from the shared template library; without it they are left as they are.
  if (const auto t = template_resources(); t != nullptr) {
    for (const auto& [item, number] : std::initializer_list<std::pair<const char*, std::int32_t>>{
             {"mnuFile_PrintSetup", 1005}, {"mnuFile_Import", 1007}, {"mnuFile_Export", 1008},
             {kSaveButton, 1028}}) {
      control().Item(item).Set(ui::props::kCaption, t->GetResString(number));
    }
  }
}

// Close keeps to the bottom-right corner, Save to the bottom edge, the
// list grows with the window.
std::vector<CatalogueScreen::Anchor> TransactionCodesScreen::Anchors() const {
  return {{framework::kCloseButton, 15}, {framework::kSaveButton, 12}, {kCodesGrid, 10}};
}

void TransactionCodesScreen::ClearScreenCaptions() {
  for (const char* item : {"mnuFile_Print", "popmnuFile_Print", "mnuFile_PrintSetup",
                           "mnuFile_Import", "mnuFile_Export", kSaveButton}) {
    control().Item(item).Set(ui::props::kCaption, "");
  }
}

void TransactionCodesScreen::StartUIApp() {
  if (!StartShared()) return;
  for (const auto& [field, number] : kHeadings) grid_->Column(field).caption = Text(number);
  grid_->Column(QM_FIELD(QMZQTC, ZQMTCHSEQ)).caption =
      sources_.codes->Field(QM_FIELD(QMZQTC, ZQMTCHSEQ)).description;
  // The list stays disabled until FillList has loaded the codes of a chosen format.
  grid_->Set(ui::props::kEnabled, false);
  SetSaveEnabled(false);
  for (const char* item : {"mnuFile_Export", "popmnuFile_Export"})
    control().Item(item).Set(ui::props::kEnabled, rights_.export_);
  for (const char* item : {"mnuFile_Import", "popmnuFile_Import"})
    control().Item(item).Set(ui::props::kEnabled, rights_.import);
  // First use: a company without any code gets the catalogue.
  bool any = false;
  // The handlers must ignore this probe, which browses the codes of all formats only to learn
  // whether one exists.
  loading_ = true;
  try {
    sources_.codes->Browse("", true);
    any = sources_.codes->GoTop();
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
  loading_ = false;
  if (!any) {
    messages().ShowInfoMsg("", kFirstRunNotice);
    ImportTransactionCodes();
  }
}

// Returns true when the caller must stop, which is on Cancel and also on Yes when the save fails.
// False means go on: nothing was pending, the code was saved, or the changes were dropped.
bool TransactionCodesScreen::SaveChangesPrompt() {
  if (!SavePending()) return false;
  switch (messages().AskYesNoCancel(messages().GetMsg(SaveQuestion(), FormatName()), "",
                                    ui::kBoxDefaultButton2)) {
    case ui::kAnswerCancel:
      return true;
    case ui::kAnswerYes:
      return !Save();
    default:
      // No: the code is read again as stored.
      loading_ = true;
      try {
        // Reading the code again replaces the values held back since the last save, and the
        // Refresh below brings the list in line.
        sources_.codes->Read();
      } catch (const ui::UiException&) {
        messages().ClearErrors();
      }
      loading_ = false;
      SetSaveEnabled(false);
      grid_->Refresh();
      return false;
  }
}

void TransactionCodesScreen::qmDoSave() { Save(); }

void TransactionCodesScreen::DoPrint() {
  const std::int32_t bank = sources_.codes->FieldValue(kBankNo).Int();
  last_print_ = PrintCatalogueReport(
      *this, "QMZQTC", "QM6202", "Transaction Codes for Bank: " + FormatName(),
      QM_REPORT_FIELD(QMZQBK, BANKNO),
      bank > 0 ? std::optional<std::int32_t>(bank) : std::nullopt);
}

// Open changes are settled before the transfer, and the list is filled again only if a format is
// chosen.
void TransactionCodesScreen::mnuFile_Import() {
  if (!rights_.import || !MayCloseCheck()) return;
  TransferRecords(*this, true, {{QMZQTC::kRotoId, "", 0}});
  if (format_ > 0) FillList();
}

void TransactionCodesScreen::mnuFile_Export() {
  if (!rights_.export_ || !MayCloseCheck()) return;
  TransferRecords(*this, false, {{QMZQTC::kRotoId, "", 0}});
}

// ---- The screen's own steps

std::string TransactionCodesScreen::FormatName() const {
  // The label is the only place the name is kept, so clearing its caption also clears the name
  // used in the save question and the report title.
  return control().Item(kNameLabel).Get(ui::props::kCaption).Text();
}

void TransactionCodesScreen::ChooseFormat() {
  if (busy_) return;
  const std::int16_t number =
      static_cast<std::int16_t>(sources_.formats->FieldValue(kBankNo).Int());
  // Zero leaves the current format and list as they were.
  if (number == 0) return;
  loading_ = true;
  bool found = false;
  try {
    // A number without a stored format still becomes the current one: the name goes blank and
    // FillList selects by that number.
    found = sources_.formats->Read();
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
  loading_ = false;
  control().Item(kNameLabel)
      .Set(ui::props::kCaption, found ? sources_.formats->FieldValue(kFormatName).Text() : "");
  format_ = number;
  FillList();
}

// Shows the codes of format_ from the top. Redrawing is off during the browse and is switched on
// again on both paths; otherwise the list would stay frozen after an error.
void TransactionCodesScreen::FillList() {
  loading_ = true;
  grid_->Set(ui::props::kRedraw, false);
  try {
    sources_.codes->Browse(FormatFilter(format_), true);
    grid_->Refresh();
    grid_->Set(ui::props::kRedraw, true);
    sources_.codes->GoTop();
    grid_->Set(ui::props::kEnabled, true);
    SetSaveEnabled(false);
  } catch (const ui::UiException& e) {
    grid_->Set(ui::props::kRedraw, true);
    messages().ShowErrorMsg("", kCodesFillFailed, e.what());
  }
  loading_ = false;
}

// Writes the current code and returns whether the view accepted it. On failure the list is not
// filled again, so the typed values remain for another try.
bool TransactionCodesScreen::Save() {
  saving_ = true;
  bool saved = false;
  try {
    if (sources_.codes->Dirty()) {
      // A code whose key is already stored is updated; a newly added one is inserted.
      if (sources_.codes->Exists())
        sources_.codes->Update();
      else
        sources_.codes->Insert();
    }
    sources_.codes->Post();
    // Success needs a return code of 0 as well as no exception.
    saved = sources_.codes->LastReturnCode() == 0;
  } catch (const ui::UiException&) {
    saved = false;
  }
  saving_ = false;
  messages().ShowErrors();
  if (saved) {
    FillList();
    SetSaveEnabled(false);
  }
  return saved;
}

void TransactionCodesScreen::ImportTransactionCodes() {
  if (SaveChangesPrompt()) return;
  // While busy_ is set, ChooseFormat returns at once, so changes on the formats source during the
  // reload cannot refill the list.
  busy_ = true;
  loading_ = true;
  try {
    // Leaves the current code before the rows are cleared. The Init handler runs even under
    // loading_ and still puts the old format number, as format_ becomes 0 only below.
    sources_.codes->Init();
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
  loading_ = false;
  control().Item(kNameLabel).Set(ui::props::kCaption, "");
  grid_->Set(ui::props::kEnabled, false);
  grid_->ClearRows();
  SetSaveEnabled(false);
  // No format is current after the import; the list stays empty and disabled until a number is
  // chosen again.
  format_ = 0;
  if (ReloadCatalogue(*this, sources_, true, false))
    messages().ShowInfoMsg("", kRetrieved);
  else
    messages().ShowInfoMsg(messages().GetMsg(kNotRetrieved));
  busy_ = false;
}

// The factory of the screen's row in the screen table.
std::unique_ptr<host::desktop::HostedScreen> MakeTransactionCodesScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<TransactionCodesScreen>(row, desktop, libraries);
}

}  // namespace screens::matching
