// QM3300 Create G/L Batch: the posting sequence offered from the G/L
// control rows of QM0034 and the transfer through QM0091.
#include <string>

#include "QMGLCO/layout.h"
#include "QMGLTR/layout.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "host/db/filter.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "posting_screens.h"
#include "screen_parts.h"
#include "screens/framework/small_forms.h"

namespace screens::posting {

namespace ui = host::ui;
namespace QMGLCO = qm::glentries::QMGLCO;
namespace QMGLTR = qm::glentries::QMGLTR;
using ui::Value;

namespace {

constexpr char kSequence[] = "fecQMGLTR_THRPOSTSEQ";
constexpr std::int32_t kNotAvailable = 22562;

// Geometry in twips.
constexpr double kGlLeft = 120, kGlTop = 240, kFieldWidth = 5100, kGlLabelWidth = 3000;
constexpr double kGlButtonTop = 840, kGlButtonWidth = 1200, kGlButtonHeight = 360;
// Width is 120 * 2 + 5100 = 5340 and height 840 + 360 + 120 = 1320, so the margin is 120 twips at
// both sides and at the bottom.
constexpr double kGlWidth = kGlLeft * 2 + kFieldWidth, kGlHeight = kGlButtonTop + kGlButtonHeight + 120;

}  // namespace

GLBatchScreen::GLBatchScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                             const host::services::LanguageLibraries& libraries)
    : NamedWindowScreen(row, desktop, libraries, "QMGLTR") {
  ui::Form& f = control();
  set_design_size(static_cast<float>(kGlWidth), static_cast<float>(kGlHeight));
  f.Move(0, 0, kGlWidth, kGlHeight);
  transfer_ = &f.Make<ui::DataSource>("dsQMGLTR", ui::kNoIndex, nullptr);
  transfer_->Set(ui::props::kViewID, QMGLTR::kRotoId);
  control_rows_ = &f.Make<ui::DataSource>("dsQMGLCO", ui::kNoIndex, nullptr);
  control_rows_->Set(ui::props::kViewID, QMGLCO::kRotoId);
  auto& sequence = f.Make<ui::FieldEditControl>(kSequence, ui::kNoIndex, nullptr);
  sequence.Bind(transfer_, QM_FIELD(QMGLTR, THRPOSTSEQ));
  // The sequence has no finder or other button; RefreshState supplies its value.
  sequence.ShowButtons(false, false);
  sequence.set_label_width(kGlLabelWidth);
  sequence.Move(kGlLeft, kGlTop, kFieldWidth, 300);
  sequence.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
  f.Add(ui::ControlKind::kCommandButton, framework::kSaveButton)
      .Move(kGlLeft, kGlButtonTop, kGlButtonWidth, kGlButtonHeight);
  f.Item(framework::kCloseButton)
      .Move(kGlWidth - kGlLeft - kGlButtonWidth, kGlButtonTop, kGlButtonWidth, kGlButtonHeight);
  // Comes last because the hooks look up the controls made above by name.
  Initialize();
}

void GLBatchScreen::LocalizeUIControls() {
  const auto s = screen_resources();
  if (s == nullptr) return;
  control().Item(framework::kSaveButton).Set(ui::props::kCaption, s->GetResString(1202));
  control().Item(kSequence).Set(ui::props::kCaption, s->GetResString(1203));
}

void GLBatchScreen::ClearScreenCaptions() {
  ScreenShell::ClearScreenCaptions();
  control().Item(kSequence).Set(ui::props::kCaption, std::string());
}

// Without the G/L application the screen reports it and closes. Otherwise RefreshState fills the
// field, and closes the screen itself if the posting lock is not passed.
void GLBatchScreen::ScreenStartUp() {
  if (!main().applications().gl) {
    messages().ShowErrorMsg("", kNotAvailable);
    main().MainUnload();
    CloseButton();
    return;
  }
  RefreshState();
}

bool GLBatchScreen::SequenceLocked() const {
  return control().Item(kSequence).Get(ui::props::kLocked).Bool();
}

void GLBatchScreen::LockSequence(bool locked) {
  // Locked takes no input: the desktop shows it disabled.
  control().Item(kSequence).Set(ui::props::kLocked, locked);
  EnableControl(*this, kSequence, !locked);
  ui::Control& focus = locked ? control().Item(framework::kSaveButton) : control().Item(kSequence);
  // The focus goes to the sequence when it can be typed and to the process button when it cannot.
  // The check matters because qmDoSave refreshes while that button is still disabled.
  if (focus.CanTakeFocus()) control().SetFocus(focus);
}

// Returns false only when the posting lock is not passed and the screen has been closed. An error
// of the view is shown and still returns true.
bool GLBatchScreen::RefreshState() {
  if (!framework::PassPostingLock(services(), &control(), wait_pause)) {
    CloseButton();
    return false;
  }
  try {
    // The highest sequence of the rows the data source selects: at first
    // every row, afterwards those not yet transferred.
    control_rows_->Init();
    if (!control_rows_->GoBottom()) {
      // With no control rows at all, sequence 0 is offered and locked.
      transfer_->Put(QM_FIELD(QMGLTR, THRPOSTSEQ), Value(0), false);
      LockSequence(true);
      return true;
    }
    // The sequence is read before the Browse below moves the source. If the last row has sequence
    // 57, the field shows 57, whether or not that row is already transferred.
    transfer_->Put(QM_FIELD(QMGLTR, THRPOSTSEQ),
                   control_rows_->FieldValue(QM_FIELD(QMGLCO, BSEQUENCE)), false);
    // What is left to transfer; the selection stays for the next refresh.
    control_rows_->Set(ui::props::kOrder, 0);
    control_rows_->Browse(framework::Condition(QM_FIELD(QMGLCO, SWPOSTGL), "=", 0), true);
    // GoTop fails when no row with SWPOSTGL 0 is left, and then the field is locked.
    LockSequence(!control_rows_->GoTop());
  } catch (const ui::UiException& e) {
    errors().Clear();
    messages().PutErrorMsg(e.error().description);
  }
  messages().ShowErrors();
  return true;
}

void GLBatchScreen::qmDoSave() {
  ui::Control& process = control().Item(framework::kSaveButton);
  // Disabled before the work starts, so a second click cannot start another transfer. It is
  // enabled again only after a run that returned 0.
  process.Set(ui::props::kEnabled, false);
  std::int32_t status = 0;
  {
    // The hourglass lives only in this block and is gone before the messages are shown.
    Hourglass busy(desktop());
    try {
      transfer_->Put(QM_FIELD(QMGLTR, SWCREATEGL), Value(1), true);
      transfer_->Process();
      status = transfer_->LastReturnCode();
    } catch (const ui::UiException&) {
      // An exception must count as a failure even if the view left its return code at 0, hence the
      // -1.
      status = transfer_->LastReturnCode() != 0 ? transfer_->LastReturnCode() : -1;
      errors().Clear();
    }
  }
  messages().ShowErrors();
  if (status != 0) return;  // a new attempt needs the screen opened again
  // After a false result the screen is closed, so the button is left alone.
  if (RefreshState()) process.Set(ui::props::kEnabled, true);
}

std::unique_ptr<host::desktop::HostedScreen> MakeGLBatchScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<GLBatchScreen>(row, desktop, libraries);
}

}  // namespace screens::posting
