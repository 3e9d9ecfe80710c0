/*
 * Lets the user keep the list of optional fields attached to one of the locations of a batch, and
 * the switches of each field. Two composed data sources carry the data: the header holds the
 * location and the details feed the grid, filtered on that location. Choosing another location
 * raises the header's events, which first settle unsaved edits, then set location_ and reload both
 * sources through LoadLocation. Edits to the grid and the Settings dialog are held in the details
 * until SaveRecord writes the header and posts them. Busy guards mark the screen's own puts and
 * reads, so that the record handlers ignore them.
 */
#include "optional_fields_screen.h"

#include <cctype>

#include "QMOFD/layout.h"
#include "QMOFH/layout.h"
#include "screens/framework/field_names.h"
#include "host/core/text.h"
#include "host/services/localizer.h"
#include "host/ui/names.h"
#include "screens/framework/list_fields.h"
#include "modules/cs_layout.h"
#include "screens/framework/print.h"

namespace screens::setup {

namespace ui = host::ui;
namespace QMOFD = qm::setup::QMOFD;
namespace QMOFH = qm::setup::QMOFH;
using framework::kSaveButton;
using host::core::Trimmed;
using ui::Value;

namespace {

// Geometry in twips.
constexpr double kOfLeft = 120, kOfRowHeight = 300, kOfLabel = 1500, kOfListWidth = 3000;
constexpr double kOfWidth = 9360, kOfGridTop = 540, kOfGridHeight = 4440;
// 540 + 4440 + 120 = 5100 twips, so the buttons follow the grid when its top or height changes.
constexpr double kOfButtonTop = kOfGridTop + kOfGridHeight + 120;
constexpr double kOfButtonWidth = 1200, kOfButtonHeight = 360, kOfGap = 120;

// Texts of the screen's language library.
constexpr std::int32_t kOfSettingsCaption = 1029;
constexpr std::int32_t kOfDialogClose = 1026;
constexpr std::int32_t kOfDialogNote = 1038;
constexpr std::int32_t kOfFrameGL = 1039, kOfFrameExternal = 1040;
// Texts of the host's template library.
constexpr std::int32_t kOfTemplateDelete = 1027, kOfTemplateSave = 1028;

// The grid's columns: the field, its default and its description, and the
// two switches that set each other.
constexpr const char* kOfColumns[] = {QM_FIELD(QMOFD, OPTFIELD), QM_FIELD(QMOFD, FDESC),
                                      QM_FIELD(QMOFD, DEFVAL),   QM_FIELD(QMOFD, VDESC),
                                      QM_FIELD(QMOFD, INITFLAG), QM_FIELD(QMOFD, SWREQUIRED)};
// Parallel to kOfColumns: Build reads both with one index, so a column added there needs a width
// here. The widths add up to 9200, inside the grid's 9360.
constexpr double kOfColumnWidths[] = {1500, 2200, 1500, 2200, 900, 900};
constexpr const char* kOfYesNo[] = {QM_FIELD(QMOFD, INITFLAG), QM_FIELD(QMOFD, SWREQUIRED)};

// The switches of the Settings dialog: field, caption, frame, the location
// showing it (-1: neither).
struct OfSwitch {
  const char* field;
  std::int32_t caption;
  // True puts the check box in the G/L frame, false in the external one.
  bool gl;
  int location;
};
// The order decides the place of each box within its frame, as OpenSettings numbers them while
// walking the table. A switch with location -1 still gets a box and a place, but the box is hidden
// for both locations.
constexpr OfSwitch kOfSwitches[] = {
    {QM_FIELD(QMOFD, SWBANK), 1030, true, 0},     {QM_FIELD(QMOFD, SWCB), 1031, true, 1},
    {QM_FIELD(QMOFD, SWCLEARING), 1032, true, 1}, {QM_FIELD(QMOFD, SWTAXRECOV), 1033, true, 1},
    {QM_FIELD(QMOFD, SWTAXEXP), 1034, true, 1},   {QM_FIELD(QMOFD, SWAP), 1035, false, 0},
    {QM_FIELD(QMOFD, SWAR), 1036, false, 0},      {QM_FIELD(QMOFD, SWJC), 1037, false, -1}};

// The dialog's geometry.
constexpr double kSetWidth = 5400, kSetNoteHeight = 1020, kSetRow = 300, kSetInset = 120;
// Four rows hold the five G/L switches, because SWBANK and SWCB share the first one: 4 * 300 + 240
// + 120 = 1560.
constexpr double kSetGLHeight = 4 * kSetRow + 2 * kSetInset + 120;
constexpr double kSetExternalHeight = 3 * kSetRow + 2 * kSetInset + 120;

// Compares exactly, so callers pass the field name in upper case.
bool IsYesNo(const std::string& field) {
  for (const char* f : kOfYesNo) {
    if (field == f) return true;
  }
  return false;
}

}  // namespace

OptionalFieldsScreen::OptionalFieldsScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                                           const host::services::LanguageLibraries& libraries)
    : RecordScreen(row, desktop, libraries) {
  // Build comes first because it sets header_, details_ and grid_, which the hooks below use
  // without a null check.
  Build();
  Initialize();
}

OptionalFieldsScreen::~OptionalFieldsScreen() = default;

// ---- Building

void OptionalFieldsScreen::Build() {
  ui::Form& f = control();
  // The form comes to 9600 by 5580 twips: the grid's width with a margin on both sides, and the
  // button row with a margin below it.
  f.Move(0, 0, kOfLeft * 2 + kOfWidth, kOfButtonTop + kOfButtonHeight + kOfLeft);
  // The sources are made before the list and the grid, which are bound to them further down.
  header_ = &f.Make<ui::DataSource>("dsQMOFH", ui::kNoIndex, nullptr);
  header_->Set(ui::props::kViewID, QMOFH::kRotoId);
  details_ = &f.Make<ui::DataSource>("dsQMOFD", ui::kNoIndex, nullptr);
  details_->Set(ui::props::kViewID, QMOFD::kRotoId);

  ui::Control& label = f.Add(ui::ControlKind::kLabel, "lblLocation");
  label.Move(kOfLeft, kOfLeft + 45, kOfLabel, kOfRowHeight - 45);
  ui::Control& list = f.Add(ui::ControlKind::kComboBox, kLocationList);
  list.Move(kOfLeft + kOfLabel, kOfLeft, kOfListWidth, kOfRowHeight);
  BindListField(list, *header_, QM_FIELD(QMOFH, LOCATION));

  grid_ = &f.Make<ui::ViewGrid>(kOptionalFieldGrid, ui::kNoIndex, nullptr,
                                ui::ControlKind::kOptionalFieldGrid);
  grid_->Move(kOfLeft, kOfGridTop, kOfWidth, kOfGridHeight);
  grid_->Bind(details_, std::vector<std::string>(std::begin(kOfColumns), std::end(kOfColumns)));
  grid_->Set(ui::props::kAllowAdd, true);
  for (std::size_t c = 0; c < std::size(kOfColumns); ++c) {
    grid_->Column(kOfColumns[c]).width = kOfColumnWidths[c];
  }
  for (const char* described : {QM_FIELD(QMOFD, FDESC), QM_FIELD(QMOFD, VDESC)})
    grid_->Column(described).editable = false;
  grid_->Column(QM_FIELD(QMOFD, OPTFIELD)).finder.ViewID = host::modules::CS0011::kRotoId;
  grid_->Column(QM_FIELD(QMOFD, OPTFIELD)).finder.DisplayFieldIDs = {
      host::modules::CS0011::OPTFIELD, host::modules::CS0011::FDESC};
  // The finder shows the description but hands back the optional field alone; the FDESC column is
  // locked, so its text comes from the record and not from the finder.
  grid_->Column(QM_FIELD(QMOFD, OPTFIELD)).finder.ReturnFieldIDs = {
      host::modules::CS0011::OPTFIELD};
  // The two switches read Yes or No, and take either typed.
  grid_->On(ui::events::kCellText, [this](ui::Event& e) {
    // In this event the field name is the fourth argument and the text the third; in the value
    // event below the field is the third and the typed value the fourth.
    if (e.args.size() < 4 || !IsYesNo(Upper(e.args[3].Text()))) return;
    const int row = e.args[0].Int();
    if (row == grid_->blank_row()) return;
    const std::string text = Trimmed(e.args[2].Text());
    // An empty cell stays empty; without this test it would read Yes, since whatever is not "0"
    // does.
    if (text.empty()) return;
    e.args[2] = text == "0" ? "No" : "Yes";
  });
  grid_->On(ui::events::kValueChanging, [](ui::Event& e) {
    if (e.args.size() < 4 || !IsYesNo(Upper(e.args[2].Text()))) return;
    const std::string typed = Upper(Trimmed(e.args[3].Text()));
    // Turns the words into the stored digits before the put: " y " is trimmed and raised to "Y"
    // and becomes "1". Other input goes on unchanged, for the view to judge.
    if (typed == "YES" || typed == "Y") e.args[3] = "1";
    if (typed == "NO" || typed == "N") e.args[3] = "0";
  });
  grid_->On(ui::events::kCellEdited, [this](ui::Event& e) {
    // INITFLAG and SWREQUIRED set each other: the row shows what the view
    // made of both. A value the view turned down without refusing the put
    // (an optional field Common Services lacks) is told by its messages.
    if (!e.args.empty()) grid_->ReadRow(e.args[0].Int());
    messages().ShowErrors();
  });
  grid_->On(ui::events::kError, [this](ui::Event&) {
    ShowRefusal(control().errors().current().description);
    // Cleared after it is shown, so that the same error is not still current at the next event.
    control().errors().Clear();
  });

  double x = kOfLeft;
  for (const char* name : {kSaveButton, kDeleteButton, kSettingsButton}) {
    ui::Control& b = f.Add(ui::ControlKind::kCommandButton, name);
    b.Move(x, kOfButtonTop, kOfButtonWidth, kOfButtonHeight);
    x += kOfButtonWidth + kOfGap;
  }
  // Looked up instead of added, since the form already has its Close button. Its right edge lines
  // up with the grid's: 120 + 9360 - 1200 = 8280.
  f.Item(framework::kCloseButton)
      .Move(kOfLeft + kOfWidth - kOfButtonWidth, kOfButtonTop, kOfButtonWidth, kOfButtonHeight);
  f.Item(kDeleteButton).On(ui::events::kClick, [this](ui::Event&) { DeleteLocation(); });
  f.Item(kSettingsButton).On(ui::events::kClick, [this](ui::Event&) { OpenSettings(); });

  header_->On(ui::events::kOnRecordChanging, [this](ui::Event& e) { HeaderChanging(e); });
  header_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) { HeaderChanged(e); });
  details_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) { DetailsChanged(e); });
}

// ---- Hooks

void OptionalFieldsScreen::OpenDataSources() {
  ActivateSources("QMOFH", {header_, details_});
  try {
    // Composing and reading can raise record events; while busy the handlers below return at once,
    // so nothing is marked changed or loaded before the start is complete.
    Busy busy(*this);
    // The location changes only together with its fields.
    header_->Compose({details_});
    details_->Compose({header_});
    header_->Read();
  } catch (...) {
    // A half-opened pair is deactivated again before the error goes on to the caller.
    CloseDataSources();
    throw;
  }
}

void OptionalFieldsScreen::InitControlStates() {
  ScreenShell::InitControlStates();
  HidePrintSetup();
  SetShown("mnuFile_Customize", false);
  // Nothing has been edited yet; the first change is reported through MarkChanged.
  SetSaveEnabled(false);
}

void OptionalFieldsScreen::StartUIApp() {
  if (!SharedStart()) return;
  {
    // The block ends the guard before LoadLocation, which takes its own.
    Busy busy(*this);
    control()
        .Item("lblLocation")
        .Set(ui::props::kCaption, header_->Field(QM_FIELD(QMOFH, LOCATION)).description);
    framework::FillListField(control().Item(kLocationList), *header_, QM_FIELD(QMOFH, LOCATION));
    for (const char* field : kOfColumns) {
      grid_->Column(field).caption = details_->Field(field).description;
    }
    // The location's text reads the same whether the record is stored.
    SetState(RecordState::kStored);
    // The first location shown is the one the header holds after the read in OpenDataSources. From
    // here on location_ is the key that the loads, the delete and new grid lines use.
    location_ = static_cast<std::int16_t>(header_->FieldValue(QM_FIELD(QMOFH, LOCATION)).Int());
  }
  LoadLocation();
  EnableImportExport();
}

void OptionalFieldsScreen::LocalizeUIControls() {
  // The captions come from two libraries, each tested on its own: if one is absent, its buttons
  // keep the captions they have.
  if (const auto t = template_resources(); t != nullptr) {
    control().Item(kSaveButton).Set(ui::props::kCaption, t->GetResString(kOfTemplateSave));
    control().Item(kDeleteButton).Set(ui::props::kCaption, t->GetResString(kOfTemplateDelete));
  }
  if (const auto s = screen_resources(); s != nullptr) {
    control().Item(kSettingsButton).Set(ui::props::kCaption, s->GetResString(kOfSettingsCaption));
  }
  LocalizeFileMenuItems();
}

void OptionalFieldsScreen::SetScreenReportParams(framework::ReportPrinter& printer) {
  framework::PrintModule::SetStdReportParams(printer, services(), UIName(),
                                             main().company().multicurrency, GetReportName(),
                                             Trimmed(main().user().user_id));
}

void OptionalFieldsScreen::CloseDataSources() { Deactivate({header_, details_}); }

void OptionalFieldsScreen::InitLayoutTable() {
  ui::Form& f = control();
  const std::pair<const char*, std::int32_t> anchors[] = {
      {framework::kCloseButton, 15}, {kOptionalFieldGrid, 10}, {kSaveButton, 12},
      {kDeleteButton, 12},           {kSettingsButton, 12}};
  for (const auto& [name, flags] : anchors) AnchorControl(f.Item(name), flags);
  set_layout_ready(true);
}

// ---- The location

void OptionalFieldsScreen::HeaderChanging(ui::Event& e) {
  // The arguments are the reason, the refusal flag and the field name. Changes other than a put to
  // LOCATION pass without a question.
  if (busy() || e.args.size() < 3) return;
  if (e.args[0].Int() != ui::kReasonField || Upper(e.args[2].Text()) != QM_FIELD(QMOFH, LOCATION))
    return;
  // Another location while this one has unsaved changes: asked while the
  // record still holds it; Cancel refuses the put.
  if (!ConfirmPendingSave()) e.args[1] = 1;
}

void OptionalFieldsScreen::HeaderChanged(ui::Event& e) {
  if (busy() || e.args.size() < 2) return;
  if (e.args[0].Int() != ui::kReasonField || Upper(e.args[1].Text()) != QM_FIELD(QMOFH, LOCATION))
    return;
  // Taken from the record, not from the list's text, so it is the value the view accepted.
  location_ = static_cast<std::int16_t>(header_->FieldValue(QM_FIELD(QMOFH, LOCATION)).Int());
  LoadLocation();
}

void OptionalFieldsScreen::DetailsChanged(ui::Event& e) {
  if (busy() || e.args.empty()) return;
  const std::int32_t reason = e.args[0].Int();
  if (reason == ui::kReasonInit) {
    // A new line of the grid belongs to the location shown.
    Busy busy(*this);
    // Without the guard this put would come back here as a field change and reach MarkChanged, and
    // merely opening a new line would count as an edit.
    details_->Put(QM_FIELD(QMOFD, LOCATION), Value(location_), false);
    return;
  }
  // Field edits and deleted lines make the record dirty; other reasons, such as moving between
  // rows, do not.
  if (reason == ui::kReasonField || reason == ui::kReasonDelete) MarkChanged();
}

// Brings header, list and grid in line with location_. Start, a change of location, save, discard,
// delete and import end here, so location_ must be right before the call.
void OptionalFieldsScreen::LoadLocation() {
  // The puts below would otherwise raise HeaderChanged, which calls this method again.
  Busy busy(*this);
  try {
    header_->Put(QM_FIELD(QMOFH, LOCATION), Value(location_), false);
    // A location that is not stored yet is no error: a fresh record is started, and the key is put
    // again because Init resets the fields.
    if (!header_->Read()) {
      header_->Init();
      header_->Put(QM_FIELD(QMOFH, LOCATION), Value(location_), false);
    }
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
  framework::ShowListField(control().Item(kLocationList), *header_, QM_FIELD(QMOFH, LOCATION));
  ReloadGrid();
  // Drops what the load left behind, so that it does not turn up with the messages of a later
  // action.
  messages().ClearErrors();
}

void OptionalFieldsScreen::ReloadGrid() {
  Busy busy(*this);
  // Emptied before the filter is set, so that a filter that fails leaves an empty grid and not the
  // rows of the location shown before.
  grid_->ClearRows();
  try {
    grid_->FilterOn(QM_FIELD(QMOFD, LOCATION), std::to_string(location_));
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
  // A location without fields has nothing to delete. Since a save also ends in this reload, the
  // button follows the first row once it is stored.
  control().Item(kDeleteButton).Set(ui::props::kEnabled, !grid_->Empty());
}

std::string OptionalFieldsScreen::PendingQuestion() {
  // Location 1 is the batch detail; other values get the header's wording.
  return location_ == 1 ? "Do you want to save changes to Optional Fields for Batch Detail?"
                        : "Do you want to save changes to Optional Fields for Batch Header?";
}

// Writes in a fixed order: the row still being typed, then the header, then the held changes of
// the details. Returns true only when header and details both report return code 0.
bool OptionalFieldsScreen::SaveRecord() {
  messages().SuppressMessages = false;
  Busy busy(*this);
  bool written = false;
  std::string why;
  try {
    grid_->SaveNewRow();
    // The first save for a location inserts its header record, later ones update it.
    if (header_->Exists()) {
      header_->Update();
      written = header_->LastReturnCode() == 0;
    } else {
      written = header_->Insert() && header_->LastReturnCode() == 0;
    }
    // The location is written at once; its fields' changes are held
    // until their Post.
    if (written) {
      details_->Post();
      written = details_->LastReturnCode() == 0;
    }
  } catch (const ui::UiException& e) {
    written = false;
    why = e.error().description;
  }
  if (!written) {
    // The view's reasons; the edits stay and Save stays enabled.
    ShowRefusal(why);
    SetSaveEnabled(true);
    return false;
  }
  SetSaveEnabled(false);
  // Reads everything back, so that the grid shows the rows as stored.
  LoadLocation();
  return true;
}

void OptionalFieldsScreen::DiscardChanges() {
  try {
    // Cancelling needs an open source. An error from it is dropped, because the load that follows
    // reads the stored record anyway.
    if (header_->active()) header_->RevisionCancel(0);
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
  SetSaveEnabled(false);
  LoadLocation();
}

void OptionalFieldsScreen::DeleteLocation() {
  messages().SuppressMessages = false;
  if (!user_mode() || !UIAppIsOpen()) return;
  const std::string shown = control().Item(kLocationList).Get(ui::props::kText).Text();
  if (messages().AskYesNo("Are you sure you want to delete all Optional Fields for " + shown + "?") !=
      ui::kAnswerYes) {
    return;
  }
  const int pointer = desktop().mouse_pointer;
  {
    Busy busy(*this);
    std::string why;
    // Starts true, so a location that is not stored passes without a refusal: nothing is deleted,
    // and the reload below just clears the grid's edits.
    bool done = true;
    try {
      if (header_->Exists()) {
        // The location's fields go first (each moves its count), then the
        // location; the fields' deletes are posted with it.
        std::vector<std::string> fields;
        // The names are collected before the first delete, because deleting moves the record that
        // the browse is walking on. The grid uses this same source; LoadLocation filters it afresh
        // at the end.
        details_->FilterSelect(
            ui::FilterEquals(QM_FIELD(QMOFD, LOCATION), std::to_string(location_)), true, 0, 1);
        while (details_->FilterFetch(false))
          fields.push_back(details_->FieldValue(QM_FIELD(QMOFD, OPTFIELD)).Text());
        for (const std::string& field : fields) {
          details_->Put(QM_FIELD(QMOFD, LOCATION), Value(location_), false);
          details_->Put(QM_FIELD(QMOFD, OPTFIELD), Value(field), false);
          // Once one field fails, done stays false and the short circuit skips the read and delete
          // of the remaining ones.
          done = done && details_->Read() && details_->Delete();
        }
        // The header goes only if every field's delete succeeded, and the post follows only if the
        // header's did too.
        done = done && header_->Delete() && header_->LastReturnCode() == 0;
        if (done) details_->Post();
      }
    } catch (const ui::UiException& e) {
      done = false;
      why = e.error().description;
    }
    if (!done) {
      try {
        // Takes back the deletes held so far. A failure here is swallowed so that the reason for
        // the first one is still shown.
        details_->RevisionCancel(0);
      } catch (const ui::UiException&) {
      }
      ShowRefusal(why);
    }
    SetSaveEnabled(false);
  }
  LoadLocation();
  desktop().mouse_pointer = pointer;
}

void OptionalFieldsScreen::ImportExport(bool import) {
  if (!RunImportExport(import, QMOFH::kRotoId, {}, {QMOFD::kRotoId})) return;
  // An import may have changed the rows behind the grid; an export leaves them as they are.
  if (import) LoadLocation();
}

void OptionalFieldsScreen::ShowRefusal(const std::string& why) {
  // A refusal the view told nothing of is told by the error it raised.
  if (messages().ShowErrors() == 0 && !why.empty()) messages().ShowErrorMsg(why);
}

// ---- The Settings dialog

void OptionalFieldsScreen::OpenSettings() {
  const int row = grid_->current_row();
  // The dialog needs a real row: no current row, or the blank one at the end, ends the call
  // silently.
  if (row < 1 || row == grid_->blank_row()) return;
  // A row still being typed is stored first, since the switches are put to its details record and
  // updated there.
  if (row == grid_->new_row() && !grid_->SaveNewRow()) {
    messages().ShowErrors();
    return;
  }
  // Asks for the current row again instead of using the earlier value, as saving the new row may
  // have moved it. Selecting it puts the details on the record that the boxes read and write.
  if (!grid_->SelectRow(grid_->current_row())) return;
  const auto s = screen_resources();
  auto text = [&](std::int32_t id) { return s != nullptr ? s->GetResString(id) : std::string(); };
  const bool detail = details_->FieldValue(QM_FIELD(QMOFD, LOCATION)).Int() == 1;

  ui::Form& form = desktop().NewForm("frmSettings");
  settings_ = &form;
  form.Set(ui::props::kCaption, "Settings");
  ui::Control& caption = form.Add(ui::ControlKind::kFrame, "frameCaption");
  caption.Move(kSetInset, kSetInset, kSetWidth - 2 * kSetInset, kSetNoteHeight);
  ui::Control& note = form.Add(ui::ControlKind::kLabel, "lblNote", ui::kNoIndex, &caption);
  note.Move(2 * kSetInset, 2 * kSetInset, kSetWidth - 4 * kSetInset, kSetNoteHeight - 2 * kSetInset);
  note.Set(ui::props::kCaption, text(kOfDialogNote));
  const double gl_top = kSetInset * 2 + kSetNoteHeight;
  const double external_top = gl_top + kSetGLHeight + kSetInset;
  ui::Control& gl = form.Add(ui::ControlKind::kFrame, "frameGLTrans");
  gl.Move(kSetInset, gl_top, kSetWidth - 2 * kSetInset, kSetGLHeight);
  gl.Set(ui::props::kCaption, text(kOfFrameGL));
  ui::Control& external = form.Add(ui::ControlKind::kFrame, "frameExternal");
  external.Move(kSetInset, external_top, kSetWidth - 2 * kSetInset, kSetExternalHeight);
  external.Set(ui::props::kCaption, text(kOfFrameExternal));
  int gl_row = 0, external_row = 0;
  for (const OfSwitch& sw : kOfSwitches) {
    ui::Control& frame = sw.gl ? gl : external;
    // SWBANK and SWCB share the first place of the G/L frame.
    int& place = sw.gl ? gl_row : external_row;
    // SWBANK takes place 0 and moves the count to 1; SWCB is sent back to 0 without counting, so
    // SWCLEARING gets 1 and SWTAXEXP 3. The overlap does not show, because the two belong to
    // different locations.
    const int at = std::string(sw.field) == QM_FIELD(QMOFD, SWCB) ? 0 : place++;
    ui::Control& box = form.Add(ui::ControlKind::kCheckBox, sw.field, ui::kNoIndex, &frame);
    // Measured from the form, so the frame's own position is added: SWCLEARING lies at 120 + 240 =
    // 360 from the left and 1260 + 240 + 300 = 1800 from the top.
    box.Move(frame.Left() + 2 * kSetInset, frame.Top() + 2 * kSetInset + at * kSetRow,
             frame.Width() - 4 * kSetInset, kSetRow);
    box.Set(ui::props::kCaption, text(sw.caption));
    box.Set(ui::props::kValue, details_->FieldValue(sw.field).Int() != 0 ? 1 : 0);
    // Boxes of the other location are made but hidden, so their switches keep their values.
    box.Set(ui::props::kVisible, sw.location == (detail ? 1 : 0));
    const std::string field = sw.field;
    box.On(ui::events::kClick, [this, &box, field](ui::Event&) {
      const int wanted = box.Get(ui::props::kValue).Int() != 0 ? 1 : 0;
      bool done = false;
      try {
        done = details_->Put(field, Value(wanted), true);
      } catch (const ui::UiException&) {
        done = false;
      }
      if (done) {
        // Stays set even if a second click restores the old value; the row is then updated all the
        // same.
        switch_changed_ = true;
      } else {
        messages().ShowErrors();
      }
      Busy busy(*this);
      // The box is set from the record, not from the click, so a refused change springs back.
      box.Set(ui::props::kValue, details_->FieldValue(field).Int() != 0 ? 1 : 0);
    });
  }
  // 2940 + 1260 + 120 + 360 + 480 = 5160 for the header location. For the detail location the
  // external frame's 1260 come off, leaving 3900, with Close at 3900 - 1080 = 2820.
  double height = external_top + kSetExternalHeight + kSetInset + kOfButtonHeight + 4 * kSetInset;
  ui::Control& close = form.Add(ui::ControlKind::kCommandButton, framework::kCloseButton);
  close.Set(ui::props::kCaption, text(kOfDialogClose));
  double close_top = height - kOfButtonHeight - 3 * kSetInset;
  if (detail) {
    // No sub-ledger frame: the dialog is shorter by it, the Close button
    // three button heights above its foot.
    external.Set(ui::props::kVisible, false);
    height -= kSetExternalHeight;
    close_top = height - 3 * kOfButtonHeight;
  }
  form.Move(0, 0, kSetWidth, height);
  close.Move(kSetWidth - kSetInset - kOfButtonWidth, close_top, kOfButtonWidth, kOfButtonHeight);
  close.On(ui::events::kClick, [&form](ui::Event&) { form.Unload(); });

  switch_changed_ = false;
  // The lines after this rely on the dialog being closed when Show returns, since they destroy the
  // form. The pointer is cleared first, so that it does not outlive the form.
  form.Show(true, &control());
  settings_ = nullptr;
  desktop().DestroyForm(form);

  if (!switch_changed_) return;
  switch_changed_ = false;
  Busy busy(*this);
  try {
    // Updates the row in the details only; it reaches storage with the Post in SaveRecord, which
    // is why Save is enabled below.
    details_->Update();
    if (details_->LastReturnCode() != 0) ShowRefusal("");
  } catch (const ui::UiException& e) {
    // The view's reasons; Save stays enabled for another try.
    ShowRefusal(e.error().description);
  }
  SetSaveEnabled(true);
  try {
    details_->Read();
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
  const int shown = grid_->current_row();
  // Repaints the row from its record, as the update may have changed cells the grid shows.
  if (shown > 0 && shown != grid_->blank_row()) grid_->ReadRow(shown);
}

// The factory of the Optional Fields screen's row in the screen table.
std::unique_ptr<host::desktop::HostedScreen> MakeOptionalFieldsScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  // The caller owns the screen, whose constructor has already built and initialized it.
  return std::make_unique<OptionalFieldsScreen>(row, desktop, libraries);
}

}  // namespace screens::setup
