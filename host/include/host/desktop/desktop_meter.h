// The desktop's progress meter: a progress form "frmProgress" (caption the
// run's, label "lblText", progress bar "prgBar", button "cmdCancel" shown
// only for a run that can be cancelled) that takes input as the top modal
// form while the run goes on. Each Refresh publishes the form and lets the
// queued input run (DoEvents), so a Cancel click reaches a view's long
// Process between two of its steps; Refresh then answers 1 for a run that
// can be cancelled.
//
// Used on the desktop's UI thread only (the thread that runs the view).
#pragma once

#include "host/meter/meter.h"
#include "host/ui/desktop.h"

namespace host::meter {

class DesktopMeter final : public Meter {
 public:
  explicit DesktopMeter(ui::Desktop& desktop) : desktop_(desktop) {}
  ~DesktopMeter() override;

  bool Open(std::string_view caption, std::uint16_t flag1, std::uint16_t flag2) override;
  void Close() override;
  void SetPosition(int position) override;
  void SetText(std::string_view text) override;
  int Refresh() override;

  ui::Form* form() const { return form_; }
  bool cancelled() const { return cancelled_; }

 private:
  ui::Desktop& desktop_;
  ui::Form* form_ = nullptr;
  bool can_cancel_ = false;
  bool cancelled_ = false;
};

// A factory for a session: each meter on this desktop.
MeterFactory DesktopMeters(ui::Desktop& desktop);

}  // namespace host::meter
