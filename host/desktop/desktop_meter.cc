// The desktop's progress form as a meter.
#include "host/desktop/desktop_meter.h"

#include <string>

#include "host/core/text.h"

namespace host::meter {
namespace {

// Views hand meters single-byte text with an optional line break between
// its two parts; the form shows UTF-8.
std::string Shown(std::string_view text) { return core::Cp1252ToUtf8(text); }

}  // namespace

// The Cancel button's handler captures this, so the form has to go before the meter does.
DesktopMeter::~DesktopMeter() { Close(); }

// Replaces a form still open from an earlier Open. Cancelling is offered for a flag1 of exactly 1,
// and an earlier cancel is forgotten.
bool DesktopMeter::Open(std::string_view caption, std::uint16_t flag1, std::uint16_t) {
  Close();
  can_cancel_ = flag1 == 1;
  cancelled_ = false;
  ui::Form& form = desktop_.NewForm("frmProgress");
  form_ = &form;
  form.Set("Caption", Shown(caption));
  form.Move(0, 0, 5400, 1800);
  form.Add(ui::ControlKind::kLabel, "lblText").Move(120, 120, 5100, 300);
  ui::Control& bar = form.Add(ui::ControlKind::kProgressBar, "prgBar");
  bar.Move(120, 540, 5100, 300);
  ui::Control& cancel = form.Add(ui::ControlKind::kCommandButton, "cmdCancel");
  cancel.Move(4020, 1020, 1200, 375);
  cancel.Set("Caption", desktop_.HostText(ui::kTextCancel));
  cancel.Set("Visible", can_cancel_);
  cancel.On("Click", [this](ui::Event&) { cancelled_ = true; });
  form.Show();
  desktop_.BeginModal(form);
  return true;
}

// The modal state ends while the form still exists. Clearing form_ makes a second Close, and later
// position or text calls, do nothing.
void DesktopMeter::Close() {
  if (form_ == nullptr) return;
  desktop_.EndModal(*form_);
  desktop_.DestroyForm(*form_);
  form_ = nullptr;
}

void DesktopMeter::SetPosition(int position) {
  if (form_ != nullptr) form_->Item("prgBar").Set("Value", ClampPosition(position));
}

void DesktopMeter::SetText(std::string_view text) {
  if (form_ != nullptr) form_->Item("lblText").Set("Caption", Shown(text));
}

// Publishes the changes, then runs pending events so that a click on Cancel can set cancelled_.
// Returns 1 once cancelled, 0 otherwise or with no form.
int DesktopMeter::Refresh() {
  if (form_ == nullptr) return 0;
  desktop_.Publish();
  desktop_.DoEvents();
  return can_cancel_ && cancelled_ ? 1 : 0;
}

// The factory keeps a reference: the desktop must outlive it and the meters it makes.
MeterFactory DesktopMeters(ui::Desktop& desktop) {
  return [&desktop] { return std::make_unique<DesktopMeter>(desktop); };
}

}  // namespace host::meter
