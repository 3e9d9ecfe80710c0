/*
 * Builds and runs the window in which a bank format is picked by number, its header fields are
 * edited and its record types are listed in a grid. Build creates and wires the controls, Prepare
 * sets captions and picks the first format, and from then on a new number passes through the
 * formats handlers to ChooseFormat, ReadFormat and LoadFormat. The methods share current_, the
 * number they work on, loading_, which mutes handlers while the code itself moves the views, and
 * fixed_, which locks the screen to one format. Save writes the header before the record types.
 */
#include "import_formats_screen.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "QMZQBK/layout.h"
#include "QMZQBKDT/layout.h"
#include "QMZQTC/layout.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "host/core/mask.h"
#include "host/ui/field_edit.h"
#include "host/ui/layout.h"
#include "host/ui/names.h"
#include "import_formats_parts.h"
#include "record_type_details.h"
#include "record_types.h"

namespace screens::matching {

namespace QMZQBK = qm::matching::QMZQBK;
namespace QMZQBKDT = qm::matching::QMZQBKDT;
namespace QMZQTC = qm::matching::QMZQTC;

namespace ui = host::ui;
using framework::kSaveButton;
using ui::Value;
using namespace import_formats_parts;

namespace {

// Geometry in twips.
constexpr double kFormatsWidth = 13200, kFormatsHeight = 9480;
// The bands are stacked with gaps of 120: the header ends at 540 + 5640 = 6180, the detail frame
// runs from 6300 to 8880 and the buttons start at 9000. A change to one height has to move what
// lies below it.
constexpr double kHeaderHeight = 5640;
constexpr double kDetailTop = 6300, kDetailHeight = 2580;
constexpr double kFormatsButtonTop = 9000;

// A click on this item runs AddBankFormats, and its caption is kAddFormats.
constexpr char kResetItem[] = "mnuFile_ResetNumbers";
constexpr char kOpenButton[] = "cmdOpen";
constexpr char kRecordTypeGrid[] = "avlcQMZQBKDT";

// Messages of the module library.
constexpr std::int32_t kAskAddFormats = 24481;

// Captions of the screen's library; the other fields show their
// descriptions.
constexpr std::pair<const char*, FormatsText> kFieldCaptions[] = {
    {QM_FIELD(QMZQBK, STARTTRAN1), kNegativeRange},
    {QM_FIELD(QMZQBK, ENDTRAN1), kTo},
    {QM_FIELD(QMZQBK, STARTTRAN2), kNegativeRange},
    {QM_FIELD(QMZQBK, ENDTRAN2), kTo},
    {QM_FIELD(QMZQBKDT, FORMATTRAN), kFormatTranCode},
    {QM_FIELD(QMZQBK, SWAMTSIGN), kReverseAmount}};

// The record-type list: its columns and the headings of the screen's
// library (0: the field's description).
struct ListColumn {
  const char* field;
  std::int32_t heading;
};
// The order here is the order in which the columns are bound to the grid. IMPRULES, RECORDTYPE,
// TRANSCODE and SWSKIPREC are also looked up by name in handlers or in ApplyVisibility, so they
// have to stay in the list.
constexpr ListColumn kListColumns[] = {
    {QM_FIELD(QMZQBKDT, IMPRULES), 1470},   {QM_FIELD(QMZQBKDT, RECORDTYPE), 1471},
    {QM_FIELD(QMZQBKDT, TRANSCODE), 1472},  {QM_FIELD(QMZQBKDT, SWSKIPREC), 0},
    {QM_FIELD(QMZQBKDT, SKIPOFFSET), 1473}, {QM_FIELD(QMZQBKDT, SKIPLENGTH), 1474},
    {QM_FIELD(QMZQBKDT, SKIPVALUE), 1475},  {QM_FIELD(QMZQBKDT, OFFREF), 1476},
    {QM_FIELD(QMZQBKDT, LENREF), 1477},     {QM_FIELD(QMZQBKDT, MIDREFOFF), 1478},
    {QM_FIELD(QMZQBKDT, MIDREFLEN), 1479},  {QM_FIELD(QMZQBKDT, MIDREFFROM), 1480},
    {QM_FIELD(QMZQBKDT, MIDREFTO), 1481},   {QM_FIELD(QMZQBKDT, OFFDESC), 1482},
    {QM_FIELD(QMZQBKDT, LENDESC), 1483},    {QM_FIELD(QMZQBKDT, MIDDESCOFF), 1484},
    {QM_FIELD(QMZQBKDT, MIDDESCLEN), 1485}, {QM_FIELD(QMZQBKDT, OFFDESC1), 1486},
    {QM_FIELD(QMZQBKDT, LENDESC1), 1485},   {QM_FIELD(QMZQBKDT, MIDDSC1OFF), 1484},
    {QM_FIELD(QMZQBKDT, MIDDSC1LEN), 1485}, {QM_FIELD(QMZQBKDT, OFFDESC2), 1486},
    {QM_FIELD(QMZQBKDT, LENDESC2), 1485},   {QM_FIELD(QMZQBKDT, MIDDSC2OFF), 1484},
    {QM_FIELD(QMZQBKDT, MIDDSC2LEN), 0},    {QM_FIELD(QMZQBKDT, OFFDATE), 1487},
    {QM_FIELD(QMZQBKDT, LENDATE), 1488},    {QM_FIELD(QMZQBKDT, OFFAMOUNTD), 1489},
    {QM_FIELD(QMZQBKDT, LENAMOUNTD), 1490}, {QM_FIELD(QMZQBKDT, OFFAMOUNTC), 1491},
    {QM_FIELD(QMZQBKDT, LENAMOUNTC), 1490}, {QM_FIELD(QMZQBKDT, OFFSTMTNO), 1492},
    {QM_FIELD(QMZQBKDT, LENSTMTNO), 1493},  {QM_FIELD(QMZQBKDT, OFFSIGN), 1494},
    {QM_FIELD(QMZQBKDT, LENSIGN), 1495},    {QM_FIELD(QMZQBKDT, OFFBANKNO), 1496},
    {QM_FIELD(QMZQBKDT, LENBANKNO), 1497},  {QM_FIELD(QMZQBKDT, FORMATREF), 1498},
    {QM_FIELD(QMZQBKDT, SWNEGAMT), 1499},
};

// Compares without regard to the key's letter case. Only the key is raised to upper case, so the
// prefix itself has to be written in capitals. The size of the array counts its closing null,
// hence the minus one.
bool StartsWithPrefix(const std::string& key) {
  if (key.size() < sizeof kFormatKeyPrefix - 1) return false;
  for (std::size_t i = 0; i + 1 < sizeof kFormatKeyPrefix; ++i) {
    // The cast keeps characters above 127 from reaching toupper as negative values, which it does
    // not accept.
    if (std::toupper(static_cast<unsigned char>(key[i])) != kFormatKeyPrefix[i]) return false;
  }
  return true;
}

}  // namespace

// The controls have to exist before any hook looks them up by name, so Build comes first.
ImportFormatsScreen::ImportFormatsScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                                         const host::services::LanguageLibraries& libraries)
    : CatalogueScreen(row, desktop, libraries, "QMZQDF") {
  Build();
  Initialize();
}

// Creates the controls, binds them to the two views and attaches the handlers; captions wait for
// Prepare and LocalizeUIControls. The handlers read current_ and loading_ when an event arrives,
// not when they are attached, so they follow the format on screen at that moment.
void ImportFormatsScreen::Build() {
  ui::Form& f = control();
  for (const char* p : {ui::props::kWidth, ui::props::kScaleWidth}) f.Set(p, kFormatsWidth);
  for (const char* p : {ui::props::kHeight, ui::props::kScaleHeight}) f.Set(p, kFormatsHeight);

  auto& number = f.Make<ui::FieldEditControl>("fecQMZQBK_BANKNO", ui::kNoIndex, nullptr);
  number.Bind(sources_.formats, kBankNo);
  number.set_label_width(1500);
  number.ShowButtons(true, false);
  number.Move(kMargin, kMargin, 3000, kRowHeight);
  // A number the view refuses leaves the screen as it was.
  number.On(ui::events::kError, [this](ui::Event&) { messages().ClearErrors(); });
  number.On(ui::events::kButtonClick, [this](ui::Event& e) {
    if (!e.args.empty() && e.args[0].Int() == ui::kButtonFinder) {
      auto& fe = static_cast<ui::FieldEditControl&>(control().Item("fecQMZQBK_BANKNO"));
      // Keeps format 0 out of the finder, since ChooseFormat does not open it.
      fe.finder().Filter = std::string(kBankNo) + " > 0";
    }
  });
  auto& name = f.Make<ui::FieldEditControl>("fecQMZQBK_FMTNAME", ui::kNoIndex, nullptr);
  name.Bind(sources_.formats, kFormatName);
  name.set_label_width(0.1);
  name.ShowButtons(false, false);
  name.Move(3300, kMargin, 6000, kRowHeight);
  // The name is for display: it follows the record read by number and is not typed here.
  name.Set(ui::props::kEnabled, false);

  ui::Control& header = f.Add(ui::ControlKind::kFrame, "frameHeader");
  header.Move(kMargin, kHeaderTop, kFormatsWidth - 2 * kMargin, kHeaderHeight);
  for (const HeaderFrame& frame : HeaderFrames()) {
    ui::Control& box = f.Add(ui::ControlKind::kFrame, frame.name, ui::kNoIndex, &header);
    // Rounds up so that a last, partly filled column still fits: the ten general fields in three
    // columns give (10 + 3 - 1) / 3 = 4 rows.
    const int rows = static_cast<int>((frame.fields.size() + frame.columns - 1) / frame.columns);
    // For nine rows the height is 9 * 330 + 300 + 150 = 3420, so frameFields runs from 780 to
    // 4200, just above frameGeneral at 4320. Another row there would make the two overlap.
    box.Move(frame.left, frame.top, frame.width, rows * kRow + 2 * kInset + 150);
    // For frameFields this is (8520 - 300) / 3 = 2740. The label then gets 1690 of the control's
    // 2650, which leaves 960 for the entry and its buttons.
    const double column_width = (frame.width - 2 * kInset) / frame.columns;
    for (std::size_t i = 0; i < frame.fields.size(); ++i) {
      const HeaderField& hf = frame.fields[i];
      auto& fe = f.Make<ui::FieldEditControl>(ControlOf(hf), ui::kNoIndex, &box);
      fe.Bind(sources_.formats, hf.field);
      // Positions and lengths are short numbers: the caption takes the room.
      fe.set_label_width(column_width - 1050);
      const std::string field = hf.field;
      // Searching backwards from position 0 tests for a leading match. It picks the start and end
      // codes of both negative ranges, and ENDTRAN3 in frameFields as well; these get a finder
      // button.
      const bool code_range = field.rfind(QM_FIELD_STEM(QMZQBK, STARTTRAN), 0) == 0 ||
                              field.rfind(QM_FIELD_STEM(QMZQBK, ENDTRAN), 0) == 0;
      fe.ShowButtons(code_range, false);
      // Fields run down a column before the next one starts: with nine rows, index 10 lands in
      // column 1, row 1.
      const int col = static_cast<int>(i) / rows, row = static_cast<int>(i) % rows;
      // Positions count from the form and not from the enclosing frame, so the frame's own left
      // and top are added.
      fe.Move(frame.left + kInset + col * column_width, frame.top + 2 * kInset + row * kRow,
              column_width - 90, kRowHeight);
      fe.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
      if (code_range) {
        // The control's name is copied into the handler and looked up at the click. The filter is
        // also made then, so the finder offers the codes of the format now on screen.
        fe.On(ui::events::kButtonClick, [this, control_name = ControlOf(hf)](ui::Event& e) {
          if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder) return;
          auto& c = static_cast<ui::FieldEditControl&>(control().Item(control_name));
          c.finder().ViewID = QMZQTC::kRotoId;
          c.finder().Filter = FormatFilter(current_);
        });
      }
    }
  }

  ui::Control& detail = f.Add(ui::ControlKind::kFrame, "frameDetail");
  detail.Move(kMargin, kDetailTop, kFormatsWidth - 2 * kMargin, kDetailHeight);
  grid_ = &f.Make<ui::ViewGrid>(kRecordTypeGrid, ui::kNoIndex, &detail);
  grid_->Move(kMargin * 2, kDetailTop + 240, kFormatsWidth - 4 * kMargin - kButtonWidth - 120,
              kDetailHeight - 360);
  std::vector<std::string> columns;
  for (const ListColumn& c : kListColumns) columns.emplace_back(c.field);
  grid_->Bind(sources_.details, columns);
  ui::Control& open = f.Add(ui::ControlKind::kCommandButton, kOpenButton, ui::kNoIndex, &detail);
  open.Move(kFormatsWidth - 2 * kMargin - kButtonWidth, kDetailTop + 240, kButtonWidth,
            kButtonHeight);
  open.On(ui::events::kClick, [this](ui::Event&) { OpenDetails(); });

  // The handler refuses an edit by setting the third argument. Whether a column may be edited
  // depends on the row's import rule, taken from the leading digits of its cell; text without
  // leading digits counts as rule 0.
  grid_->On(ui::events::kCanEdit, [this](ui::Event& e) {
    if (e.args.size() < 4) return;
    const int row = e.args[0].Int();
    const int rule_col = grid_->ColumnOf(QM_FIELD(QMZQBKDT, IMPRULES));
    const std::int32_t rule = std::atoi(grid_->FieldText(row, rule_col).c_str());
    if (ListRefuses(rule, e.args[3].Text())) e.args[2] = true;
  });
  grid_->On(ui::events::kCellClick, [this](ui::Event& e) {
    if (e.args.size() >= 3 && e.args[2].Text() == QM_FIELD(QMZQBKDT, SWSKIPREC))
      ToggleSkip(e.args[0].Int());
  });
  // The transaction code finder is set up anew at each opening, because the filter depends on
  // current_. View and filter go both into the event's arguments and into the column's finder, and
  // the two have to agree.
  grid_->On(ui::events::kBeforeFinder, [this](ui::Event& e) {
    if (e.args.size() < 5 || e.args[4].Text() != QM_FIELD(QMZQBKDT, TRANSCODE)) return;
    ui::Finder& finder = grid_->Column(QM_FIELD(QMZQBKDT, TRANSCODE)).finder;
    finder.ViewID = QMZQTC::kRotoId;
    e.args[1] = std::string(QMZQTC::kRotoId);
    e.args[2] = FormatFilter(current_);
    finder.Filter = FormatFilter(current_);
  });

  ui::Control& save = f.Add(ui::ControlKind::kCommandButton, kSaveButton);
  save.Move(kMargin, kFormatsButtonTop, kButtonWidth, kButtonHeight);
  f.Item(framework::kCloseButton)
      .Move(kFormatsWidth - kMargin - kButtonWidth, kFormatsButtonTop, kButtonWidth, kButtonHeight);
  f.Add(ui::ControlKind::kMenu, kResetItem, ui::kNoIndex, &f.Item("mnuFile"))
      .On(ui::events::kClick, [this](ui::Event&) { AddBankFormats(); });

  // Runs before a field changes; setting the second argument to 1 refuses the change. Changes made
  // while loading_ is up pass unchecked, otherwise the number put by ReadFormat would itself raise
  // the question about unsaved changes.
  sources_.formats->On(ui::events::kOnRecordChanging, [this](ui::Event& e) {
    if (loading_ || EventReason(e) != ui::kReasonField || e.args.size() < 3) return;
    const std::string field = e.args[2].Text();
    if (field != kBankNo) {
      // The control's text is what is being put (typed or picked).
      for (const HeaderFrame& frame : HeaderFrames()) {
        for (const HeaderField& hf : frame.fields) {
          if (field != hf.field) continue;
          const std::string typed = control().Item(ControlOf(hf)).Get(ui::props::kText).Text();
          if (!FitsMask(field, typed)) {
            messages().PutErrorMsg(sources_.formats->Field(field).description +
                                   " does not match its format.");
            e.args[1] = 1;
          }
        }
      }
      // An edit of a header field stays within the same format, so it must not reach the question
      // below.
      return;
    }
    // Another format is asked for: the changes of this one are settled
    // first (the question may keep the screen on it).
    if (!MayCloseCheck()) e.args[1] = 1;
  });
  // Runs after the change. The field name is the second argument here but the third in the handler
  // above, where a refusal flag comes before it.
  sources_.formats->On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    if (loading_ || EventReason(e) != ui::kReasonField || e.args.size() < 2) return;
    const std::string field = e.args[1].Text();
    if (field == kBankNo) {
      ChooseFormat();
      return;
    }
    SetSaveEnabled(sources_.formats->Dirty());
    // Some header fields decide whether others are shown, so each edit settles the visibility
    // again.
    ApplyVisibility();
  });
  sources_.details->On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    const std::int32_t reason = EventReason(e);
    if (reason == ui::kReasonInit) {
      // A new record type gets the number of the current format at once; without it the record
      // would not belong to the format being listed. This happens even while loading_ is up.
      sources_.details->Put(kBankNo, Value(current_), false);
      return;
    }
    // details_ is set only while OpenDetails shows its window, so a new import rule is passed on
    // just for that time.
    if (details_ != nullptr && !loading_ && reason == ui::kReasonField && e.args.size() >= 2 &&
        e.args[1].Text() == QM_FIELD(QMZQBKDT, IMPRULES)) {
      details_->ApplyRule();
    }
    if (reason == ui::kReasonDelete || reason == ui::kReasonField || reason == ui::kReasonUpdate) {
      // Once Save is on there is nothing left to find out, and changes made during loading are not
      // the user's.
      if (loading_ || grid_->Empty() || SaveEnabled()) return;
      if (sources_.formats->Dirty() || sources_.details->RevisionUnposted(1)) SetSaveEnabled(true);
    }
  });
}

// ---- Hooks

void ImportFormatsScreen::InitControlStates() {
  // Print is turned off after the base has set its states, so this setting is the later one.
  ScreenShell::InitControlStates();
  for (const char* item : {"mnuFile_Print", "popmnuFile_Print"}) Enable(item, false);
}

void ImportFormatsScreen::LocalizeUIControls() {
  control().Item(kOpenButton).Set(ui::props::kCaption, Text(kOpen));
  for (const char* item : {"mnuFile_Print", "popmnuFile_Print"})
    control().Item(item).Set(ui::props::kCaption, Text(kFormatsPrint));
  control().Item(kResetItem).Set(ui::props::kCaption, Text(kAddFormats));
  // Import, Export and Save take their captions from the template's resources; without those they
  // keep the captions they have.
  if (const auto t = template_resources(); t != nullptr) {
    control().Item("mnuFile_Import").Set(ui::props::kCaption, t->GetResString(1007));
    control().Item("mnuFile_Export").Set(ui::props::kCaption, t->GetResString(1008));
    control().Item(kSaveButton).Set(ui::props::kCaption, t->GetResString(1028));
  }
}

// Close keeps to the bottom-right corner, Save and Open to the bottom
// edge; the two frames and the record-type list grow with the window.
std::vector<CatalogueScreen::Anchor> ImportFormatsScreen::Anchors() const {
  return {{framework::kCloseButton, 15}, {kSaveButton, 12}, {kRecordTypeGrid, 10},
          {"frameDetail", 10},           {"frameHeader", 10}, {kOpenButton, 12}};
}

void ImportFormatsScreen::ClearScreenCaptions() {
  for (const char* item : {"mnuFile_Print", "popmnuFile_Print", "mnuFile_Import",
                           "mnuFile_Export", kSaveButton}) {
    control().Item(item).Set(ui::props::kCaption, "");
  }
}

void ImportFormatsScreen::StartUIApp() {
  if (!StartShared()) return;
  Prepare();
}

// The result tells whether to stay: true after Cancel or a refused save, false when the caller may
// go on. With nothing pending it returns false without asking.
bool ImportFormatsScreen::SaveChangesPrompt() {
  if (!SavePending()) return false;
  const std::string name = sources_.formats->FieldValue(kFormatName).Text();
  switch (messages().AskYesNoCancel(messages().GetMsg(SaveQuestion(), name), "",
                                    ui::kBoxDefaultButton2)) {
    case ui::kAnswerCancel:
      return true;
    case ui::kAnswerYes:
      // A refused save keeps the screen on its changes.
      return !Save();
    default:
      // No: the record types' changes go; the header's stay in the record
      // until another format is read.
      try {
        if (!grid_->Empty()) sources_.details->RevisionCancel(0);
      } catch (const ui::UiException&) {
        messages().ShowErrors();
      }
      // Lists the record types again after their changes were dropped, so the grid shows the
      // stored ones.
      LoadFormat();
      SetSaveEnabled(false);
      return false;
  }
}

void ImportFormatsScreen::qmDoSave() { Save(); }

void ImportFormatsScreen::mnuFile_Import() {
  // The lock and the right are tested before MayCloseCheck, so a user who may not import is not
  // asked about unsaved changes first.
  if (fixed_.has_value() || !rights_.import || !MayCloseCheck()) return;
  TransferRecords(*this, true, {{QMZQBK::kRotoId, "", 2}, {QMZQBKDT::kRotoId, QMZQBK::kRotoId, 9}});
  // The import may have changed the record types of the current format, so the list is browsed
  // again. Export leaves the records as they are and needs no such step.
  LoadFormat();
}

void ImportFormatsScreen::mnuFile_Export() {
  if (fixed_.has_value() || !rights_.export_ || !MayCloseCheck()) return;
  TransferRecords(*this, false,
                  {{QMZQBK::kRotoId, "", 2}, {QMZQBKDT::kRotoId, QMZQBK::kRotoId, 1}});
}

// ---- Start-up and formats

void ImportFormatsScreen::Enable(const std::string& name, bool enabled) {
  if (framework::ACCPACControl* w = UIAppControls().Find(name); w != nullptr) {
    w->SetUIEnabledFlag(enabled);
  } else if (ui::Control* c = control().Find(name); c != nullptr) {
    c->Set(ui::props::kEnabled, enabled);
  }
}

// Picks the starting state from ObjectKey. A key with prefix and number locks the screen to that
// format, an empty key opens format 1 with its frames enabled, and any other key shows a format
// with the frames left off. Captions are set first, whichever case follows.
void ImportFormatsScreen::Prepare() {
  for (const char* frame : {"frameVerify", "frameGeneral", "frameFields", "frameDetail"})
    Enable(frame, false);
  control().Item("frameHeader").Set(ui::props::kCaption, Text(kHeaderFrame));
  control().Item("frameDetail").Set(ui::props::kCaption, Text(kDetailFrame));
  control().Item("fecQMZQBK_BANKNO").Set(ui::props::kCaption, Text(kFormatsNumberLabel));
  for (const HeaderFrame& frame : HeaderFrames()) {
    control().Item(frame.name).Set(ui::props::kCaption, Text(frame.caption));
    for (const HeaderField& hf : frame.fields) {
      auto& fe = static_cast<ui::FieldEditControl&>(control().Item(ControlOf(hf)));
      // The field's own description is the default; a row in kFieldCaptions replaces it.
      std::string caption = fe.FieldDescription();
      for (const auto& [field, text] : kFieldCaptions)
        if (std::string(field) == hf.field) caption = Text(text);
      fe.Set(ui::props::kCaption, caption);
    }
  }
  for (const ListColumn& c : kListColumns) {
    if (c.heading != 0) grid_->Column(c.field).caption = Text(c.heading);
    else grid_->Column(c.field).caption = sources_.details->Field(c.field).description;
  }
  // The skip flag is toggled by a click, never typed.
  grid_->Column(QM_FIELD(QMZQBKDT, SWSKIPREC)).editable = false;
  SetShown("fecQMZQBK_OFFIMPRECS", false);
  SetShown("fecQMZQBK_TRNRECTYPE", false);

  // Reading format 1 serves as the test for a filled catalogue. When it is missing,
  // ReloadCatalogue runs before a format is chosen. A successful read also sets current_ to 1.
  if (!ReadFormat(1)) {
    if (ReloadCatalogue(*this, sources_, true, true)) sources_.formats->GoTop();
  }
  const std::string key = ObjectKey;
  if (!key.empty() && StartsWithPrefix(key)) {
    // Every prefix goes, in any letter case; what is left is the number.
    std::string rest;
    // Writing P for the prefix, the key "P1P2" leaves "12": a prefix is skipped whole wherever it
    // starts, and any other character is kept and moves the scan on by one.
    for (std::size_t i = 0; i < key.size();) {
      if (StartsWithPrefix(key.substr(i))) {
        i += sizeof kFormatKeyPrefix - 1;
      } else {
        rest += key[i++];
      }
    }
    // When no number can be read from the rest, fixed_ stays empty. As the key is not empty, the
    // last branch below then applies.
    fixed_ = ParseFormatNumber(rest);
  }
  if (fixed_.has_value()) {
    // Set before the read, since ReadFormat changes current_ only on success and the locked number
    // has to hold even for a missing format.
    current_ = *fixed_;
    if (ReadFormat(*fixed_)) {
      LoadFormat();
    } else {
      // The format is not there: the number stays, nothing is shown of it.
      loading_ = true;
      sources_.formats->Init();
      sources_.formats->Put(kBankNo, Value(*fixed_), false);
      loading_ = false;
      grid_->ClearRows();
    }
    Enable("fecQMZQBK_BANKNO", false);
    Enable("frameDetail", true);
    grid_->Set(ui::props::kReadOnly, true);
    Enable("frameVerify", false);
    Enable("frameGeneral", false);
    Enable("frameFields", true);
    // Entry 1 is frameFields. The frame is enabled for the sake of FMTDATE, and every other field
    // in it is disabled one by one.
    for (const HeaderField& hf : HeaderFrames()[1].fields)
      Enable(ControlOf(hf), std::string(hf.field) == QM_FIELD(QMZQBK, FMTDATE));
    for (const char* item : {"mnuFile_Export", "popmnuFile_Export", "mnuFile_Import",
                             "popmnuFile_Import", kResetItem, "mnuFile_Print", "popmnuFile_Print",
                             "mnuFile_Customize", "popmnuFile_Customize"}) {
      Enable(item, false);
    }
  } else if (key.empty()) {
    if (ReadFormat(1)) LoadFormat();
    for (const char* frame : {"frameVerify", "frameGeneral", "frameFields", "frameDetail"})
      Enable(frame, true);
  } else {
    // Another key, or the prefix with no number: format 1, every frame off.
    LoadFormat();
  }
  SetSaveEnabled(false);
  messages().ShowErrors();
  // A locked screen has just had these items turned off, so the user's rights are applied only
  // when no format is fixed.
  if (!fixed_.has_value()) {
    for (const char* item : {"mnuFile_Export", "popmnuFile_Export"}) Enable(item, rights_.export_);
    for (const char* item : {"mnuFile_Import", "popmnuFile_Import"}) Enable(item, rights_.import);
  }
}

// Puts the number into the key and reads with the handlers muted. On failure current_ keeps the
// former number, which lets ChooseFormat go back to it. loading_ is down on return, so a caller
// that needs it up has to raise it again afterwards.
bool ImportFormatsScreen::ReadFormat(std::int16_t number) {
  loading_ = true;
  bool found = false;
  try {
    sources_.formats->Put(kBankNo, Value(number), false);
    found = sources_.formats->Read();
  } catch (const ui::UiException&) {
    found = false;
  }
  loading_ = false;
  if (found) current_ = number;
  return found;
}

// Runs once the user's new number is in the record. Zero puts the former number back, a known
// number is loaded, and an unknown one falls back to the last format in the catalogue.
void ImportFormatsScreen::ChooseFormat() {
  const std::int16_t number =
      static_cast<std::int16_t>(sources_.formats->FieldValue(kBankNo).Int());
  if (number == 0) {
    // Format 0 is the catalogue's own: the screen stays on its format.
    ReadFormat(current_);
    return;
  }
  if (!ReadFormat(number)) {
    loading_ = true;
    try {
      // If 99 is typed and the browse ends at format 12, current_ becomes 12. If the browse finds
      // nothing, current_ stays as it was.
      sources_.formats->Browse(std::string(kBankNo) + " > 0", true);
      if (sources_.formats->GoBottom())
        current_ = static_cast<std::int16_t>(sources_.formats->FieldValue(kBankNo).Int());
    } catch (const ui::UiException&) {
      messages().ShowErrors();
    }
    loading_ = false;
  }
  LoadFormat();
  SetSaveEnabled(false);
}

// Lists the record types of current_ whose CNTBANK is above 0. It does not read the header, so
// ReadFormat has to come first. The handlers are muted meanwhile, so moving through the list does
// not turn Save on.
void ImportFormatsScreen::LoadFormat() {
  loading_ = true;
  try {
    sources_.details->Browse(
        FormatFilter(current_) + " AND " + framework::Condition(QM_FIELD(QMZQBKDT, CNTBANK), ">", 0),
        true);
    sources_.details->GoTop();
  } catch (const ui::UiException&) {
    // A browse that fails is not reported; its messages are dropped and the grid is refreshed all
    // the same.
    messages().ClearErrors();
  }
  grid_->Refresh();
  loading_ = false;
  ApplyVisibility();
}

// Shows only the controls that the header's present values call for: LENTRIMREF appears when
// FORMATREF is 5, LENTRIMTRN when FORMATTRAN is 4 and ENDTRAN3 when it is 5. The refresh comes
// last so that the grid picks up the changed RECORDTYPE column.
void ImportFormatsScreen::ApplyVisibility() {
  auto value = [this](const char* field) { return sources_.formats->FieldValue(field).Int(); };
  SetShown("fecQMZQBK_CHKFMTVALID", value(QM_FIELD(QMZQBK, CHKFMTTYPE)) != 1);
  const bool record_types = value(QM_FIELD(QMZQBK, SWRECTYPES)) > 0;
  SetShown("fecQMZQBK_OFFIMPRECS", record_types);
  SetShown("fecQMZQBK_TRNRECTYPE", record_types);
  grid_->Column(QM_FIELD(QMZQBKDT, RECORDTYPE)).visible = record_types;
  SetShown("fecQMZQBK_LENTRIMREF", value(QM_FIELD(QMZQBK, FORMATREF)) == 5);
  SetShown("fecQMZQBK_LENTRIMTRN", value(QM_FIELD(QMZQBK, FORMATTRAN)) == 4);
  SetShown("fecQMZQBK_ENDTRAN3", value(QM_FIELD(QMZQBK, FORMATTRAN)) == 5);
  grid_->Refresh();
}

// The button itself holds this state; there is no separate flag to keep in step with it.
bool ImportFormatsScreen::SaveEnabled() const {
  return control().Item(kSaveButton).Get(ui::props::kEnabled).Bool();
}

// Returns true only when header and record types were both posted without an exception. A header
// refused by return code or by exception skips the rest. Redrawing is off during the work and
// comes back on either way, before the messages are shown.
bool ImportFormatsScreen::Save() {
  grid_->Set(ui::props::kRedraw, false);
  bool saved = false;
  try {
    sources_.formats->Update();
    // The record types follow their header only once it is written.
    if (sources_.formats->LastReturnCode() == 0) {
      // The revision of the record types is posted first, then the two views, and the list returns
      // to its top.
      sources_.details->RevisionPost(0);
      sources_.details->Post();
      sources_.formats->Post();
      sources_.details->GoTop();
      saved = true;
    }
  } catch (const ui::UiException&) {
    saved = false;
  }
  // A refused save keeps its changes pending, and Save with them.
  SetSaveEnabled(!saved);
  grid_->Set(ui::props::kRedraw, true);
  messages().ShowErrors();
  return saved;
}

void ImportFormatsScreen::AddBankFormats() {
  if (!user_mode() || !UIAppIsOpen() || fixed_.has_value()) return;
  if (messages().AskYesNo(messages().GetMsg(kAskAddFormats), "", ui::kBoxDefaultButton2) !=
      ui::kAnswerYes) {
    return;
  }
  ReloadCatalogue(*this, sources_, true, false);
  // The current format is tried first and format 1 only if that one is gone. When neither can be
  // read, the list is left as it is.
  if (!ReadFormat(current_) && !ReadFormat(1)) return;
  LoadFormat();
  SetSaveEnabled(false);
}

// ---- The record-type list

void ImportFormatsScreen::ToggleSkip(int row) {
  // The row has to be selected first, because the reads and writes below go to the current record
  // of the details view.
  if (fixed_.has_value() || !grid_->SelectRow(row)) return;
  try {
    const bool on = sources_.details->FieldValue(QM_FIELD(QMZQBKDT, SWSKIPREC)).Int() == 1;
    // A 1 becomes 0 and any other value becomes 1. The change goes through the details handler in
    // Build, which can turn Save on.
    sources_.details->Put(QM_FIELD(QMZQBKDT, SWSKIPREC), Value(on ? 0 : 1), true);
    sources_.details->Update();
    grid_->ReadRow(row);
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
}

void ImportFormatsScreen::OpenDetails() {
  // opening_ stops a second click from opening another window while the first is still shown. An
  // empty list has no record to show.
  if (opening_ || grid_->Empty()) return;
  // Row 0 means that no row is current, so the first one is taken.
  if (grid_->current_row() == 0 && !grid_->SelectRow(1)) return;
  opening_ = true;
  grid_->Set(ui::props::kRedraw, false);
  RecordTypeDetails details(*this, *sources_.details, [this](std::int32_t n) { return Text(n); },
                            loading_);
  // The handlers reach the window through this pointer. It refers to a local object and has to be
  // cleared before the method returns.
  details_ = &details;
  details.Show(current_, sources_.details->FieldValue(QM_FIELD(QMZQBKDT, CNTBANK)).Text(),
               fixed_.has_value(), &control());
  details_ = nullptr;
  // The list is read again because the window works on the same details view as the grid.
  LoadFormat();
  grid_->Set(ui::props::kRedraw, true);
  opening_ = false;
}

// The factory of the screen's row in the screen table.
std::unique_ptr<host::desktop::HostedScreen> MakeImportFormatsScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<ImportFormatsScreen>(row, desktop, libraries);
}

}  // namespace screens::matching
