#include "framework/meters.h"

#include <array>
#include <string>

#include "framework/roto_rows.h"
#include "framework/routines.h"

namespace qm::framework {
namespace {

constexpr std::uint8_t kBasic = kMeterOpen | kMeterClose | kMeterText;
constexpr std::uint8_t kWithPosition = kBasic | kMeterPosition;
constexpr std::uint8_t kCallerFlags = kMeterOpenFlags | kMeterClose | kMeterText;

constexpr std::array kMeterForms = {
    // Reversal, batch control, clear process, matching rules, transaction
    // codes, statement formats, EFT format headers, setup wizard, bank
    // reconciliation.
    MeterForm{"QM0054", 0, 0, kBasic}, MeterForm{"QM0072", 0, 0, kBasic},
    MeterForm{"QM0009", 0, 0, kBasic}, MeterForm{"QM0092", 0, 0, kBasic},
    MeterForm{"QM0051", 0, 0, kBasic}, MeterForm{"QM0050", 0, 0, kBasic},
    MeterForm{"QM0049", 0, 0, kBasic}, MeterForm{"QM0106", 0, 0, kBasic},
    MeterForm{"QM0097", 0, 0, kBasic}, MeterForm{"QM0094", 0, 0, kBasic},
    // Posting, create G/L batch, matching options.
    MeterForm{"QM0095", 0, 0, kWithPosition}, MeterForm{"QM0091", 0, 0, kWithPosition},
    MeterForm{"QM0069", 0, 0, kWithPosition},
    // Cancellable runs: the caller gives the flags (1, 0). Statement matching
    // and adjustments also open without flags.
    MeterForm{"QM0096", 0, 0, kCallerFlags | kMeterOpen},
    MeterForm{"QM0059", 0, 0, kCallerFlags | kMeterOpen}, MeterForm{"QM0018", 0, 0, kCallerFlags},
    MeterForm{"QM0063", 0, 0, kCallerFlags}, MeterForm{"QM0056", 0, 0, kCallerFlags},
    MeterForm{"QM0999", 0, 0, kCallerFlags},
    // Integrity checks.
    MeterForm{"QM0099", 1, 1, kWithPosition | kMeterMessage},
    MeterForm{"ZQ0099", 1, 1, kWithPosition | kMeterMessage},
};

// An application string cut to the meter's 80 characters; empty when the
// catalogue lacks it.
std::string MeterString(const Instance& in, std::int32_t id) {
  char text[kMeterStringSize + 1];
  LoadString(in, id, text, sizeof text);
  return text;
}

int SetTextAndRefresh(Instance& in, std::string text) {
  host::meter::Meter* meter = in.support.meter.get();
  if (meter == nullptr) return 0;
  if (text.size() > kMeterTextSize) text.resize(kMeterTextSize);
  meter->SetText(text);
  return meter->Refresh();
}

}  // namespace

std::span<const MeterForm> MeterForms() { return kMeterForms; }

const MeterForm* MeterFormOf(std::string_view roto_id) {
  return RotoRow<MeterForm>(kMeterForms, roto_id);
}

int MeterOpen(Instance& in, std::int32_t caption) {
  const MeterForm* form = MeterFormOf(in.constants().roto_id);
  return form != nullptr ? MeterOpen(in, caption, form->flag1, form->flag2)
                         : MeterOpen(in, caption, 0, 0);
}

int MeterOpen(Instance& in, std::int32_t caption, std::uint16_t flag1, std::uint16_t flag2) {
  auto& meter = in.support.meter;
  if (meter == nullptr) {
    const host::services::Session* session = SessionOf(in);
    if (session == nullptr) return 0;
    meter = session->NewMeter();
    if (meter == nullptr) return 0;
  }
  // Opening an open meter starts it afresh.
  if (!meter->Open(MeterString(in, caption), flag1, flag2)) {
    meter.reset();
    return 0;
  }
  return 1;
}

int MeterText(Instance& in, std::int32_t string, std::string_view detail) {
  return SetTextAndRefresh(in, MeterString(in, string) + "\n" + std::string(detail));
}

int MeterMsg(Instance& in, std::int32_t string) {
  return SetTextAndRefresh(in, MeterString(in, string));
}

int MeterPos(Instance& in, int position) {
  host::meter::Meter* meter = in.support.meter.get();
  if (meter == nullptr) return 0;
  meter->SetPosition(position);
  return meter->Refresh();
}

void MeterClose(Instance& in) {
  if (in.support.meter == nullptr) return;
  in.support.meter->Close();
  in.support.meter.reset();
}

}  // namespace qm::framework
