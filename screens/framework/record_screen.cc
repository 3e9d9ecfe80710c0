/*
 * Carries one record at a time through a screen: loading it by key, noticing changes, asking
 * before it is left, deleting it, and passing records to import or export. Data-source events name
 * the field being put; a new key goes through ConfirmPendingSave first, and StartRecord then loads
 * the code and sets the state. The Save button's enabled property is itself the mark of unsaved
 * changes, so whatever switches it also decides whether the question is asked. Work done under
 * Busy is ignored by MarkChanged, AskBeforeKeyPut, PutField and the list combos. CheckUISecurity
 * has to run before EnableImportExport, which uses the rights it read.
 */
#include "record_screen.h"

#include <cctype>

#include "host/core/text.h"
#include "host/impexp/impexp.h"
#include "list_fields.h"

namespace screens::framework {

namespace ui = host::ui;

namespace {
// The host's common template texts of the record buttons.
constexpr std::int32_t kTemplateDelete = 1027;
constexpr std::int32_t kTemplateSave = 1028;
constexpr std::int32_t kTemplateAdd = 1045;
}  // namespace

RecordScreen::RecordScreen(const ScreenRow& row, ui::Desktop& desktop,
                           const host::services::LanguageLibraries& libraries)
    : ScreenShell(row, desktop, libraries) {}

ui::DataSource* RecordScreen::AddSource(const char* name, const char* view) {
  auto& d = control().Make<ui::DataSource>(name, ui::kNoIndex, nullptr);
  d.Set(ui::props::kViewID, view);
  return &d;
}

// Lays the buttons out from left to right, each one width plus gap further on: with left 20, width
// 100 and gap 10 they stand at 20, 130 and 240.
void RecordScreen::AddRecordButtons(double left, double top, double width, double height,
                                    double gap) {
  ui::Form& f = control();
  double x = left;
  for (const char* name : {kSaveButton, kDeleteButton, kNewButton}) {
    ui::Control& b = f.Add(ui::ControlKind::kCommandButton, name);
    b.Move(x, top, width, height);
    x += width + gap;
  }
}

// Also resets the mark of unsaved changes: kStored and kNone clear it, kNew sets it. Call it after
// the record is loaded, since a later call with kStored would drop a change already marked. The
// busy flag does not hold it back.
void RecordScreen::SetState(RecordState state) {
  state_ = state;
  if (const auto t = template_resources(); t != nullptr) {
    control().Item(kSaveButton)
        .Set(ui::props::kCaption,
             t->GetResString(state == RecordState::kNew ? kTemplateAdd : kTemplateSave));
  }
  SetSaveEnabled(state == RecordState::kNew);
  control().Item(kDeleteButton).Set(ui::props::kEnabled, state == RecordState::kStored);
}

void RecordScreen::MarkChanged() {
  if (busy() || state_ == RecordState::kNone) return;
  SetSaveEnabled(true);
}

void RecordScreen::SetSaveEnabled(bool enabled) {
  control().Item(kSaveButton).Set(ui::props::kEnabled, enabled);
}

bool RecordScreen::SaveEnabled() const {
  return control().Item(kSaveButton).Get(ui::props::kEnabled).Bool();
}

// DiscardChanges runs busy so that its own puts are not taken for changes, while SaveRecord runs
// without the flag. Save is disabled only after either has finished, so a failed save or an
// exception leaves the record pending.
bool RecordScreen::ConfirmPendingSave() {
  if (!SaveEnabled()) return true;
  const int answer = messages().AskYesNoCancel(PendingQuestion(), "", ui::kBoxDefaultButton2);
  if (answer == ui::kAnswerCancel) return false;
  if (answer == ui::kAnswerYes) {
    if (!SaveRecord()) return false;
  } else {
    Busy busy(*this);
    DiscardChanges();
  }
  SetSaveEnabled(false);
  return true;
}

// Argument 0 is the reason. In a changing event argument 1 is the cancel flag, which moves the
// field name to argument 2; an event too short to hold the name answers false.
bool RecordScreen::IsFieldPut(const ui::Event& e, const char* field, bool changing, bool several) {
  const std::size_t at = changing ? 2 : 1;
  if (e.args.size() <= at) return false;
  const std::int32_t reason = e.args[0].Int();
  if (reason != ui::kReasonField && !(several && reason == ui::kReasonFields)) return false;
  return Upper(e.args[at].Text()) == Upper(field);
}

// For changed events only: it reads argument 1 as the field name, where a changing event has its
// cancel flag.
std::string RecordScreen::PutField(const ui::Event& e) const {
  if (busy() || e.args.size() < 2) return {};
  const std::int32_t reason = e.args[0].Int();
  if (reason != ui::kReasonField && reason != ui::kReasonFields) return {};
  return Upper(e.args[1].Text());
}

// *code is filled even when the answer is false. With current "A1", typing " A1 " is trimmed to
// the same code and answers false, unless no record is shown. The comparison is case-sensitive.
bool RecordScreen::OtherKeyTyped(ui::DataSource& ds, const char* key_field,
                                 const std::string& current, std::string* code) const {
  *code = host::core::Trimmed(ds.FieldValue(key_field).Text());
  return *code != current || state() == RecordState::kNone;
}

std::string RecordScreen::Upper(std::string text) {
  // toupper is undefined for negative values, which a plain char above 127 may be, hence the cast
  // to unsigned char.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

void RecordScreen::AskBeforeKeyPut(ui::Event& e, const char* field) {
  if (busy() || !IsFieldPut(e, field, true)) return;
  // Setting argument 1 to 1 refuses the put. With nothing pending ConfirmPendingSave answers true
  // without asking, and the put goes ahead.
  if (!ConfirmPendingSave()) e.args[1] = 1;
}

void RecordScreen::WatchField(ui::FieldEditControl& field) {
  // The error is only remembered here; FieldLeft decides what to do with it once it is known where
  // the focus goes.
  field.On(ui::events::kError, [this, &field](ui::Event&) { refused_ = &field; });
  field.On(ui::events::kLostFocus, [this, &field](ui::Event&) { FieldLeft(field); });
}

void RecordScreen::FieldLeft(ui::FieldEditControl& field) {
  if (refused_ != &field) return;
  // Cleared before any box is shown, so one refusal is reported once even if the focus moves again
  // meanwhile.
  refused_ = nullptr;
  const ui::Control* next = control().active_control();
  const bool leaving = next != nullptr && (next->name() == kNewButton ||
                                           next->name() == kDeleteButton ||
                                           next->name() == kCloseButton);
  if (leaving) {
    // The button is being pressed: the field's complaint is not posted.
    messages().SuppressMessages = true;
    // The suppress flag stays set after this; DeleteAsked and qmDoSave lift it when their button's
    // work begins.
    messages().ClearErrors();
    return;
  }
  if (messages().ShowErrors() > 0 && field.CanTakeFocus()) control().SetFocus(field);
}

// The program name and session are set before the source is activated. A source already active
// gets both again but is not reopened. Fields are counted from 1.
void RecordScreen::ActivateSource(ui::DataSource& d) {
  d.Set(ui::props::kProgramName, row().program_id);
  d.SetSession(&UISession()->session(), company_link()->handle());
  if (!d.active()) d.Set(ui::props::kActive, true);
  for (std::int32_t i = 1, n = d.Fields().Count(); i <= n; ++i) {
    d.Fields().Item(ui::Value(i)).notify = true;
  }
}

void RecordScreen::ActivateSources(const std::string& table,
                                   std::initializer_list<ui::DataSource*> sources,
                                   const std::function<void()>& then) {
  try {
    if (UISession() == nullptr || company_link() == nullptr) {
      ui::Raise(91, "OpenDataSources", "Object variable or With block variable not set");
    }
    UISession()->RegisterSessionWindow(control().window(), table);
    Busy busy(*this);
    for (ui::DataSource* d : sources) ActivateSource(*d);
    if (then) then();
  } catch (...) {
    // Reached with perhaps only some of the sources active, so CloseDataSources must cope with the
    // others. Busy has already ended by now, because its scope lies inside the try block.
    CloseDataSources();
    throw;
  }
}

// The library text wins, then the fixed text. A column with a caption number but no library loaded
// falls through as well, so `otherwise` must be callable whenever a column may lack a fixed text;
// an empty function would throw.
void RecordScreen::CaptionColumns(
    ui::ViewGrid& grid, std::span<const ColumnCaption> columns,
    const std::function<void(ui::GridColumn&, const char* field)>& otherwise) {
  const auto s = screen_resources();
  for (const ColumnCaption& c : columns) {
    ui::GridColumn& column = grid.Column(c.field);
    if (c.caption != 0 && s != nullptr) {
      column.caption = s->GetResString(c.caption);
    } else if (c.fixed != nullptr) {
      column.caption = c.fixed;
    } else {
      otherwise(column, c.field);
    }
  }
}

void RecordScreen::Shown(const std::string& name, bool shown) {
  if (UIAppControls().Find(name) != nullptr) {
    SetShown(name, shown);
  } else if (ui::Control* c = control().Find(name); c != nullptr) {
    c->Set(ui::props::kVisible, shown);
  }
}

void RecordScreen::HidePrintSetup() {
  for (const char* item : {"mnuFile_PrintSetup", "popmnuFile_PrintSetup"}) Shown(item, false);
}

bool RecordScreen::CheckUISecurity() {
  // When the shell refuses, the import and export rights keep their former values, which are false
  // at the start.
  if (!ScreenShell::CheckUISecurity()) return false;
  const bool admin = HasSecurity("**ADMIN**");
  may_import_ = admin || HasSecurity("QMIMPORT");
  may_export_ = admin || HasSecurity("QMEXPORT");
  return true;
}

void RecordScreen::EnableImportExport() {
  for (const char* item : {"mnuFile_Import", "popmnuFile_Import"}) {
    control().Item(item).Set(ui::props::kEnabled, may_import_);
  }
  for (const char* item : {"mnuFile_Export", "popmnuFile_Export"}) {
    control().Item(item).Set(ui::props::kEnabled, may_export_);
  }
}

// The pending question comes before the host is told of the click, so a user who stays on the
// record causes no click event. The after-click event fires even when the import object could not
// be opened.
bool RecordScreen::RunImportExport(bool import, const std::string& view,
                                   const std::vector<std::string>& left_out,
                                   const std::vector<std::string>& children) {
  if (!user_mode() || !UIAppIsOpen() || !MayCloseCheck()) return false;
  const char* name = import ? "mnuFile_Import" : "mnuFile_Export";
  std::int32_t status = 0;
  FireBeforeCtlClick("", name, &status);
  if (status == 1) return false;
  host::impexp::ImportExport io;
  if (io.Open(UISession()->session(), company_link()->handle())) {
    io.AddView(view, "", import ? 5 : 0, 1);
    // The root view is added first; each child then names it as its parent.
    for (const std::string& child : children) {
      io.AddView(child, view, host::impexp::kRows | host::impexp::kWithParent, 1);
    }
    if (!left_out.empty()) io.LeaveOut(view, left_out);
    io.SetRight(import ? "QMIMPORT" : "QMEXPORT");
    if (import) {
      io.ImportWithDialog(desktop(), control().window());
    } else {
      io.ExportWithDialog(desktop(), control().window());
    }
    if (io.result() != host::impexp::kResultSuccess) messages().ShowErrors();
    io.Close();
  }
  FireAfterCtlClick("", name);
  return true;
}

void RecordScreen::BindListField(ui::Control& combo, ui::DataSource& ds, const std::string& field) {
  // The handler keeps references to the combo and the data source, so both must live as long as it
  // can fire; the field name is copied.
  const ui::Handler put = [this, &combo, &ds, field](ui::Event&) {
    if (busy() || !ds.active()) return;
    if (!PutListField(combo, ds, field)) messages().ShowErrors();
    // Busy begins only after the put: the put itself may mark the record changed, while showing
    // the value again must not run this handler a second time.
    Busy busy(*this);
    ShowListField(combo, ds, field);
  };
  combo.On(ui::events::kChange, put);
  combo.On(ui::events::kClick, put);
}

// Counts the characters after the point in the formatted amount: "1,234.50" has 8 characters with
// the point at index 5, giving 8 - 5 - 1 = 2. Without a point the answer is 0.
int RecordScreen::FunctionalDecimals(ui::DataSource& ds, const std::string& field) {
  const std::string shown = ds.FormatAmount(field, main().company().functional_currency);
  const std::size_t dot = shown.find('.');
  return dot == std::string::npos ? 0 : static_cast<int>(shown.size() - dot - 1);
}

void RecordScreen::StartRecord(ui::DataSource& ds, const std::string& key_field,
                               const std::string& code) {
  Busy busy(*this);
  ds.Put(key_field, ui::Value(code), false);
  if (ds.Read()) {
    SetState(RecordState::kStored);
    return;
  }
  // The failed read leaves no record to show, so it is started afresh and the code put again, as
  // the key has to survive Init.
  ds.Init();
  ds.Put(key_field, ui::Value(code), true);
  SetState(RecordState::kNew);
}

// Leaves the state and the Save button alone; ConfirmPendingSave disables Save afterwards. A
// failure of the data source is swallowed and its errors cleared, so the caller is not told of it.
void RecordScreen::RevertRecord(ui::DataSource& ds, const std::string& key_field,
                                const std::string& code) {
  Busy busy(*this);
  try {
    if (state() == RecordState::kStored) {
      ds.Cancel();
      ds.Read();
    } else {
      ds.Init();
      ds.Put(key_field, ui::Value(code), true);
    }
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
}

bool RecordScreen::DeleteAsked(ui::DataSource& ds, const std::string& question) {
  // Leaving a refused field for the Delete button may just have set the flag, which would hold
  // back the messages below.
  messages().SuppressMessages = false;
  if (!user_mode() || !UIAppIsOpen()) return false;
  if (messages().AskYesNo(question) != ui::kAnswerYes) return false;
  Busy busy(*this);
  try {
    // A record not stored yet has nothing to delete: the posting is skipped and the answer is
    // still true. The state is not changed, so the caller has to move the screen on.
    if (ds.Exists()) {
      ds.Delete();
      // A refusal can come as a return code or as an exception, and both are shown. The code is
      // checked before Post so that a refused delete is not posted.
      if (ds.LastReturnCode() != 0) {
        messages().ShowErrors();
        return false;
      }
      ds.Post();
    }
  } catch (const ui::UiException&) {
    messages().ShowErrors();
    return false;
  }
  SetSaveEnabled(false);
  return true;
}

void RecordScreen::ShowFieldControls() {
  Busy busy(*this);
  for (ui::Control* c : control().Controls()) {
    if (c->kind() == ui::ControlKind::kFieldEdit) static_cast<ui::FieldEditControl*>(c)->RecordShown();
  }
}

void RecordScreen::Deactivate(std::initializer_list<ui::DataSource*> sources) {
  for (ui::DataSource* d : sources) {
    // Null and inactive sources are passed over, so this also serves after an opening that stopped
    // halfway.
    if (d != nullptr && d->active()) d->Set(ui::props::kActive, false);
  }
}

void RecordScreen::ReleaseUIGlobals() {
  try {
    main().MainUnload();
  } catch (...) {
  }
}

// A hidden Save button counts as nothing pending here, whereas ConfirmPendingSave looks only at
// the enabled property.
bool RecordScreen::SavePending() {
  if (!user_mode() || !UIAppIsOpen()) return false;
  const ui::Control& save = control().Item(kSaveButton);
  return save.EffectiveEnabled() && save.EffectiveVisible();
}

// MayCloseCheck's question: true keeps the screen open.
bool RecordScreen::SaveChangesPrompt() { return !ConfirmPendingSave(); }

void RecordScreen::qmDoSave() {
  // Lifts the flag FieldLeft may have set, so that errors from saving can be shown.
  messages().SuppressMessages = false;
  if (SaveRecord()) SetSaveEnabled(false);
}

void RecordScreen::LocalizeUIControls() {
  if (const auto t = template_resources(); t != nullptr) {
    // The caption follows the state as in SetState, so localizing again while a new record is
    // shown keeps its Add text.
    control().Item(kSaveButton)
        .Set(ui::props::kCaption,
             t->GetResString(state_ == RecordState::kNew ? kTemplateAdd : kTemplateSave));
    control().Item(kDeleteButton).Set(ui::props::kCaption, t->GetResString(kTemplateDelete));
  }
  if (const auto s = screen_resources(); s != nullptr) {
    control().Item(kNewButton).Set(ui::props::kCaption, s->GetResString(NewCaptionId()));
  }
  LocalizeFileMenuItems();
}

void RecordScreen::ClearScreenCaptions() {
  for (const char* item : {kSaveButton, kDeleteButton}) {
    control().Item(item).Set(ui::props::kCaption, "");
  }
  ClearFileMenuItemCaptions();
}

}  // namespace screens::framework
