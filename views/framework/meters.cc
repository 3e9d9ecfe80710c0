/*
 * Shows a progress meter for an instance, which owns it in its support state. The opening forms
 * end in MeterOpenTitled, which creates the meter on first use; text and position calls then act
 * on it until MeterClose releases it. Without an open meter those calls answer 0 and change
 * nothing, so callers need not check that opening worked.
 */
#include "framework/meters.h"

#include <string>

#include "framework/routines.h"
#include "instance_access.h"

namespace qm::framework {
namespace {

// An application string cut to the meter's 80 characters; empty when the
// catalogue lacks it.
std::string MeterString(const Instance& in, std::int32_t id) {
  char text[kMeterStringSize + 1];
  LoadString(in, id, text, sizeof text);
  return text;
}

}  // namespace

int MeterOpen(Instance& in, std::int32_t caption) {
  const MeterTraits& form = TraitsOf(in).meter;
  return MeterOpen(in, caption, form.flag1, form.flag2);
}

int MeterOpen(Instance& in, std::int32_t caption, std::uint16_t flag1, std::uint16_t flag2) {
  return MeterOpenTitled(in, MeterString(in, caption), flag1, flag2);
}

int MeterOpenTitled(Instance& in, const std::string& title, std::uint16_t flag1,
                    std::uint16_t flag2) {
  // A reference, so the assignment and resets below act on the instance's own pointer.
  auto& meter = Own(in).support.meter;
  if (meter == nullptr) {
    const host::services::Session* session = SessionOf(in);
    if (session == nullptr) return 0;
    meter = session->NewMeter();
    if (meter == nullptr) return 0;
  }
  // Opening an open meter starts it afresh.
  if (!meter->Open(title, flag1, flag2)) {
    // A meter that failed to open is dropped, so later calls find none instead of drawing on it.
    meter.reset();
    return 0;
  }
  return 1;
}

int MeterText(Instance& in, std::int32_t string, std::string_view detail) {
  // Caption and detail share one text, split by a line break; MeterLine cuts the whole, so a long
  // detail loses its end.
  return MeterLine(in, MeterString(in, string) + "\n" + std::string(detail));
}

int MeterMsg(Instance& in, std::int32_t string) {
  return MeterLine(in, MeterString(in, string));
}

int MeterLine(Instance& in, std::string text) {
  host::meter::Meter* meter = Own(in).support.meter.get();
  if (meter == nullptr) return 0;
  if (text.size() > kMeterTextSize) text.resize(kMeterTextSize);
  meter->SetText(text);
  // The answer is the meter's own refresh result, passed through for the caller to act on.
  return meter->Refresh();
}

int MeterPos(Instance& in, int position) {
  host::meter::Meter* meter = Own(in).support.meter.get();
  if (meter == nullptr) return 0;
  meter->SetPosition(position);
  return meter->Refresh();
}

void MeterClose(Instance& in) {
  if (Own(in).support.meter == nullptr) return;
  Own(in).support.meter->Close();
  Own(in).support.meter.reset();
}

}  // namespace qm::framework
