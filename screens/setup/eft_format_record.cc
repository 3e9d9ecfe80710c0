// The EFT formats screen's format: its header's events and controls, a
// format loaded and its line type chosen, the lines listed, header editing
// and a read-only launch, New, Delete, "Add New Formats" and Save.
#include "eft_formats_screen.h"

#include <cctype>
#include <utility>
#include <vector>

#include "QMYPFMTD/layout.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "host/core/text.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "screens/framework/list_fields.h"
#include "screens/framework/text_routines.h"
#include "eft_formats_parts.h"

namespace screens::setup {

namespace ui = host::ui;
namespace FD = qm::setup::QMYPFMTD;
namespace FH = qm::setup::QMYPFMTH;
using framework::kSaveButton;
using host::core::Trimmed;
using ui::Value;
using namespace eft_formats_parts;

namespace {

// Messages of the application's library.
constexpr std::int32_t kAskAdd = 20304, kAskSave = 20305, kSaveFailed = 20308;
constexpr std::int32_t kAskDelete = 26704;
constexpr std::int32_t kAskProcess = 26726, kProcessed = 26727, kNotProcessed = 26728;

}  // namespace

// ---- The format

void EftFormatsScreen::HeaderChanged(ui::Event& e) {
  // Events for which PutField gives no field name end here, so everything below works on one named
  // header field.
  const std::string field = PutField(e);
  if (field.empty()) return;
  // A put of the key returns before Changed(), because moving to another format is not an edit.
  // OtherKeyTyped compares the header's key with current_code_ and hands back the code to load.
  if (field == QM_FIELD(FH, BANKFORMAT)) {
    std::string code;
    if (OtherKeyTyped(*header_, QM_FIELD(FH, BANKFORMAT), current_code_, &code)) LoadFormat(code);
    return;
  }
  // The header's FIELDTYPE only says which lines are listed, so a put of it relists them and
  // leaves the format unmarked.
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

// Header and grid edits both pass through here, which is what keeps a read-only launch from ever
// being marked as having unsaved work.
void EftFormatsScreen::Changed() {
  if (!read_only_) MarkChanged();
}

void EftFormatsScreen::ShowHeader() {
  Busy busy(*this);
  ShowFieldControls();
  // Only the list fields are set by hand, each combo being matched to the header's value; the text
  // fields are edit controls that Build bound to the header.
  for (const HeaderControl& c : kHeaderControls) {
    if (c.kind == HeaderKind::kList) {
      framework::ShowListField(control().Item(FmtControl(c.field)), *header_, c.field);
    }
  }
}

// A blank code means no format at all. Otherwise the record is started first, then the line type
// goes back to "H", and only then are the lines listed, because ShowLines reads the type from the
// header and the code from current_code_.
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

// Empties the screen without asking about pending work, so callers that may lose edits must call
// ConfirmPendingSave first, as NewFormat does. A failed Init is cleared silently.
void EftFormatsScreen::ShowNoFormat() {
  Busy busy(*this);
  try {
    header_->Init();
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
  grid_->ClearRows();
  current_code_.clear();
  // With the state at kNone, LineTypeChosen ignores the selector, so no lines are listed for a
  // format that isn't there.
  SetState(RecordState::kNone);
  // A delete with no format finds nothing to delete; it may still be asked.
  control().Item(kDeleteButton).Set(ui::props::kEnabled, !read_only_);
  ShowHeader();
}

// Keeps the selector and the header's FIELDTYPE in step: "D" selects item 1 and is then put into
// the header. A type outside kLineTypes leaves the selector where it was but is still put.
void EftFormatsScreen::SetLineType(const std::string& type) {
  Busy busy(*this);
  for (std::size_t i = 0; i < std::size(kLineTypes); ++i) {
    if (type == kLineTypes[i]) {
      control().Item(kFmtSelector).Set(ui::props::kListIndex, static_cast<std::int32_t>(i));
    }
  }
  try {
    // Putting "Z" first makes the second put a real change of value even when the header already
    // holds the wanted type.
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
  // Typed text wins over the list index when it equals an item: with the second item's name typed,
  // index becomes 1 and the type "D". Text that matches nothing leaves the index as the control
  // gave it.
  std::int32_t index = selector.Get(ui::props::kListIndex).Int();
  const std::string typed = selector.Get(ui::props::kText).Text();
  for (std::size_t i = 0; i < selector.items().size(); ++i) {
    if (selector.items()[i] == typed) index = static_cast<std::int32_t>(i);
  }
  // This guards the kLineTypes lookup below, for a selector with nothing picked as well as for an
  // index beyond its three types.
  if (index < 0 || index >= static_cast<std::int32_t>(std::size(kLineTypes))) return;
  const std::string type = kLineTypes[index];
  // Build connects both the click and the change event to this method, so a second event for the
  // same choice stops here.
  if (type == line_type()) return;
  // Unsaved lines of the type left are asked about; the answer does not
  // keep them on show.
  if (SaveEnabled()) ConfirmPendingSave();
  // The chosen type is held in a local because SaveRecord and DiscardChanges both put the old type
  // back, in the selector too. It therefore has to be set after the question, not before.
  SetLineType(type);
  ShowLines();
}

// Relists the grid from current_code_ and the header's line type, and sets the grid's editing to
// match read_only_. When the type is not H, D or T, lines_filter_ keeps its former value.
void EftFormatsScreen::ShowLines() {
  HeaderEditing(true);
  grid_->Set(ui::props::kVisible, true);
  grid_->Set(ui::props::kReadOnly, read_only_);
  grid_->Set(ui::props::kAllowAdd, !read_only_);
  const std::string type = line_type();
  if (type == "H" || type == "D" || type == "T") {
    // All three conditions must hold, so a line whose FIELDCNT is 0 is left out of the list.
    lines_filter_ = framework::TextCondition(QM_FIELD(FD, BANKFORMAT), "=", current_code_) + " AND " +
                    framework::TextCondition(QM_FIELD(FD, FIELDTYPE), "=", type) + " AND " +
                    framework::Condition(QM_FIELD(FD, FIELDCNT), ">", 0);
  }
  // Redrawing is off while the rows are replaced. The browse's exception is caught before the line
  // that turns it on again, so a failed browse does not leave the grid frozen.
  grid_->Set(ui::props::kRedraw, false);
  {
    Busy busy(*this);
    // The rows go before the browse, so that a failure does not leave the previous type's lines
    // under the new type.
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
  // Any nonzero format type shows the delimiter here, a wider test than the one HeaderChanged
  // applies to a type the user picks.
  const bool delimiter = header_->FieldValue(QM_FIELD(FH, FORMATTYPE)).Int() != 0;
  Shown(FmtControl(QM_FIELD(FH, FORMATDELM)), delimiter);
  Shown(FmtLabel(QM_FIELD(FH, FORMATDELM)), delimiter);
}

// Switches the frame, the grid and the kEditedWithLines controls together. In a read-only launch,
// turning it on enables just the frame and returns, so ShowLines can call it without reopening any
// header field.
void EftFormatsScreen::HeaderEditing(bool on) {
  ui::Form& f = control();
  f.Item(kFmtFrame).Set(ui::props::kEnabled, on);
  if (on && read_only_) {
    grid_->Set(ui::props::kReadOnly, true);
    return;
  }
  grid_->Set(ui::props::kReadOnly, !on);
  for (const char* field : kEditedWithLines) f.Item(FmtControl(field)).Set(ui::props::kEnabled, on);
  // A new format has nothing stored yet, so Delete stays off until SaveRecord sets the state to
  // kStored.
  if (on) f.Item(kDeleteButton).Set(ui::props::kEnabled, state() != RecordState::kNew);
}

// Closes the header in two halves: kIdentity here and kEditedWithLines through
// HeaderEditing(false), seven fields each, which together make up kHeaderControls. It must follow
// LoadFormat, whose ShowLines enables the frame again.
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
  // If the pending question is not settled, the format on screen stays as it is.
  if (read_only_ || !ConfirmPendingSave()) return;
  ShowNoFormat();
  HeaderEditing(true);
  ui::Control& code = control().Item(FmtControl(QM_FIELD(FH, BANKFORMAT)));
  if (code.CanTakeFocus()) control().SetFocus(code);
}

// Deletes lines and header as one unit: the line deletions stay an open revision until the
// header's own delete has succeeded. A format that does not exist counts as not deleted and ends
// in ShowErrors.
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
        lines_->FilterDelete(framework::TextCondition(QM_FIELD(FD, BANKFORMAT), "=", code), 0);
        header_->Delete();
        if (header_->LastReturnCode() == 0) {
          header_->Post();
          lines_->RevisionPost(1);
          deleted = true;
        } else {
          // The header was refused, so the line deletions are taken back and the format keeps its
          // lines.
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
  // Save is switched off before NewFormat, whose ConfirmPendingSave would otherwise have the
  // deleted format's edits to ask about.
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
      // Success needs both no exception and a return code of 0.
      added = header_->LastReturnCode() == 0;
    } catch (const ui::UiException&) {
      added = false;
    }
  }
  UISession()->StopBusy();
  desktop().mouse_pointer = ui::kPointerDefault;
  // After a successful run the first format is shown; after a failed one, or when GoTop finds
  // none, the remembered format comes back. An empty code makes LoadFormat show no format.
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
  // The type is read before RevertRecord replaces the header's values, so the user stays on the
  // same group of lines.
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

// Writes the header and then posts the pending line revision, so the lines are kept only if the
// header was accepted. False means that nothing was posted and that the failure has already been
// shown.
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
      // A row still being added in the grid is stored into the lines before the header is written,
      // or the post below would miss it.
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
      // Only an exception supplies a reason; a nonzero return code alone reports the failure with
      // an empty one.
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
    // The state must be kStored before ShowLines runs, since HeaderEditing enables Delete from it.
    // The line type is put again because Read has just replaced the header's values.
    SetState(RecordState::kStored);
    SetLineType(type);
  }
  ShowLines();
  ShowHeader();
  return true;
}

}  // namespace screens::setup
