/*
 * Gives the derived print screens their common setup, and the calls that turn a view's refusal
 * into a plain result. MakeSources has to come first, because ComposeEntry, AddFormList and
 * AddSourceCode look the data sources up by name, and AddFormList has to run before anything uses
 * the location list. ReadBankRecord, RunPostCommand and ClosePost catch a UiException and clear
 * it, so a derived screen tests a return value instead of catching.
 */
#include "form_print_screen.h"

#include "form_list.h"
#include "form_views.h"
#include "screens/framework/defaults.h"
#include "screens/framework/field_names.h"
#include "screens/framework/screen_sources.h"
#include "screens/framework/small_forms.h"

namespace screens::batch_processing {

std::string FormPrintScreen::Text(std::int32_t number, const char* fallback) const {
  return framework::ScreenLibraryText(*this, number, fallback);
}

std::string FormPrintScreen::Msg(std::int32_t number) const {
  // The cast lets this const method reach the messages() of a non-const screen.
  return const_cast<FormPrintScreen*>(this)->messages().GetMsg(number);
}

void FormPrintScreen::ClearScreenCaptions() {
  ScreenShell::ClearScreenCaptions();
  ClearFileMenuItemCaptions();
  control().Item("APP_Print_Button").Set(ui::props::kCaption, std::string());
}

void FormPrintScreen::InitControlStates() {
  ScreenShell::InitControlStates();
  // Without a session object the screen counts as local, and Print Setup stays as the shell left
  // it.
  if (UISession() != nullptr && UISession()->IsRemote()) {
    SetEnabledFlag("mnuFile_PrintSetup", false);
    SetEnabledFlag("popmnuFile_PrintSetup", false);
  }
  for (const char* item : {"mnuFile_Import", "mnuFile_Export", "mnuFile_s3", "popmnuFile_Import",
                           "popmnuFile_Export", "popmnuFile_s3"}) {
    SetShown(item, false);
  }
}

void FormPrintScreen::ReleaseUIGlobals() {
  forms_->ClearRows();
  main().MainUnload();
}

void FormPrintScreen::MakeSources(std::span<const SourceName> sources, double width,
                                  double height) {
  ui::Form& f = control();
  set_design_size(static_cast<float>(width), static_cast<float>(height));
  f.Move(0, 0, width, height);
  for (const auto& [name, view] : sources)
    f.Make<ui::DataSource>(name, ui::kNoIndex, nullptr).Set(ui::props::kViewID, std::string(view));
}

void FormPrintScreen::PlaceList(ui::Control& list, const ui::Control& frame) {
  // A frame at (100, 200) of 6000 by 4000 puts the list at (220, 500) with 5760 by 3160; it ends
  // at 3660, 540 above the frame's bottom at 4200.
  list.Move(frame.Left() + 120, frame.Top() + 300, frame.Width() - 240, frame.Height() - 840);
}

void FormPrintScreen::AddFormList(ui::Control& frame, const char* source) {
  forms_ = &control().Make<ui::ViewGrid>(kFormList, ui::kNoIndex, &frame, ui::ControlKind::kViewList);
  PlaceList(*forms_, frame);
  forms_->Bind(&ds(source), FormColumnFields());
}

void FormPrintScreen::ComposeEntry(bool with_lines) {
  ds("dsQMBCTL").Compose({&ds("dsQMBTHD")});
  // The sources are told apart by position, so without lines a null holds the second place and
  // dsQMBTMS stays third.
  ds("dsQMBTHD").Compose({&ds("dsQMBCTL"), with_lines ? &ds("dsQMBTDT") : nullptr, &ds("dsQMBTMS")});
  if (with_lines)
    ds("dsQMBTDT").Compose({&ds("dsQMBTHD"), nullptr, nullptr, nullptr, &ds("dsQMBCTL")});
  ds("dsQMBTMS").Compose({&ds("dsQMBTHD")});
}

void FormPrintScreen::DeactivateSources(std::span<const SourceName> sources) {
  for (const auto& [name, view] : sources) {
    framework::DeactivateQuietly(*this, name);
  }
}

ui::FieldEditControl& FormPrintScreen::AddSourceCode(ui::Control& parent, const char* name,
                                                    double left, double top) {
  auto& source = control().Make<ui::FieldEditControl>(name, ui::kNoIndex, &parent);
  source.Bind(&ds("dsQMSRCE"), QM_FIELD(QMSRCE, SRCECODE));
  source.ShowButtons(true, false);
  source.set_label_width(2900);
  source.Move(left, top, 4700, 300);
  // The handler keeps the pointer `name` and not a copy of the text, so callers must pass a string
  // that outlives the control, such as a literal.
  source.On(ui::events::kLostFocus, [this, name](ui::Event&) {
    ui::Control& c = control().Item(name);
    c.Set(ui::props::kText, Trimmed(c.Get(ui::props::kText).Text()));
  });
  source.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
  return source;
}

void FormPrintScreen::AddButtons(std::span<const char* const> buttons, const ButtonRow& row) {
  ui::Form& f = control();
  // With left 100, width 1200 and gap 60 the buttons start at 100 and 1360. Close is placed from
  // the right edge instead, so the number of buttons does not move it.
  double x = row.left;
  for (const char* name : buttons) {
    f.Add(ui::ControlKind::kCommandButton, name).Move(x, row.top, row.width, row.height);
    x += row.width + row.gap;
  }
  f.Item(framework::kCloseButton).Move(row.right - row.width, row.top, row.width, row.height);
  // `buttons` must hold at least two names, since the first two get their click handlers by index.
  f.Item(buttons[0]).On(ui::events::kClick, [this](ui::Event&) {
    if (user_mode() && UIAppIsOpen()) PrintButton();
  });
  f.Item(buttons[1]).On(ui::events::kClick, [this](ui::Event&) {
    if (user_mode() && UIAppIsOpen()) AlignButton();
  });
}

void FormPrintScreen::AnchorButtons(std::span<const char* const> buttons) {
  ui::Form& f = control();
  AnchorControl(f.Item(framework::kCloseButton), 15);
  for (const char* name : buttons) AnchorControl(f.Item(name), 12);
}

void FormPrintScreen::NoteBankPassword(ui::DataSource& bank) {
  if (bank.FieldValue(QM_FIELD(QMBANK, SWPWACTIVE)).Int() == 0) return;
  bool asked = false;
  framework::GetBankPassword(services(), &bank, &asked);
  password_required_ = asked;
}

bool FormPrintScreen::ReadBankRecord(ui::DataSource& bank, const Value& code,
                                     ui::DataSource* also) {
  // Stays false when the put or the read throws, so a refusal and a missing record take the same
  // path below.
  bool found = false;
  try {
    bank.Put(QM_FIELD(QMBANK, BANKCODE), code, false);
    found = bank.Read();
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  if (found) return true;
  try {
    bank.Init();
    if (also != nullptr) also->Init();
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  messages().ShowErrors();
  return false;
}

std::int32_t FormPrintScreen::RunPostCommand(
    ui::DataSource& post, std::span<const std::pair<const char*, Value>> fields) {
  // The puts stand outside the try: a refused field leaves by exception before Process runs, and
  // the caller has to catch it, as Numbering does.
  for (const auto& [field, value] : fields) post.Put(field, value, false);
  try {
    post.Process();
    return post.LastReturnCode();
  } catch (const ui::UiException&) {
    // A failure must not come back as 0, which callers read as success, so a missing code becomes
    // -1.
    const std::int32_t code = post.LastReturnCode() != 0 ? post.LastReturnCode() : -1;
    errors().Clear();
    return code;
  }
}

void FormPrintScreen::ClosePost(ui::DataSource& post) {
  try {
    if (post.active()) post.Set(ui::props::kActive, false);
  } catch (const ui::UiException&) {
    errors().Clear();
  }
}

}  // namespace screens::batch_processing
