// QM0064 (own ID QM0999) Bank Services clearing (process view QMRECBS, no
// table): the Bank Services clearing screen puts a bank, a range of
// transaction dates and the ledger to read (current transactions or
// history), runs Process with PROCESSCMD 1 for each bank and shows the text
// the run leaves in MESSAGE. Any other command answers 0 and changes
// nothing.
//
// The open hook reads the company's active applications, its profile and
// the session (the framework's loaders): the run clears through A/P and A/R
// only where they are active, compares multicurrency amounts when the
// company is multicurrency and stamps the session date.
#include <array>
#include <cstdint>

#include "QMRECBS/clearing.h"
#include "framework/forms/process_form.h"
#include "framework/forms/single_block.h"
#include "framework/routines.h"
#include "framework/session_block.h"
#include "framework/slots.h"
#include "framework/view_library.h"

namespace qm::activation::QMRECBS {
namespace {

using namespace framework;

// Field n is stored field n - 1 (the record has no audit fields).
constexpr FieldEntry Stored(std::int32_t n) {
  return {static_cast<std::uint16_t>(kDescriptions + n), 0, n - 1, nullptr, nullptr, 0, 0};
}
constexpr std::array<FieldEntry, kLastField + 1> MakeFields() {
  std::array<FieldEntry, kLastField + 1> f{};
  f[0] = {0, -1, 0, nullptr, nullptr, 0, 0};
  for (std::int32_t n = 1; n <= kLastField; ++n) f[n] = Stored(n);
  return f;
}
constexpr std::array<std::int32_t, kLastField> MakeExposed() {
  std::array<std::int32_t, kLastField> e{};
  for (std::int32_t n = 0; n < kLastField; ++n) e[n] = n + 1;
  return e;
}
constexpr auto kFields = MakeFields();
constexpr auto kExposed = MakeExposed();

constexpr SubviewEntry Plain(const char* roto_id) { return {roto_id, 0, 0, 0, 0}; }
// In slot order (clearing.h Slot).
constexpr SubviewEntry kSubviews[] = {
    Plain("BK0001"), Plain("BK0845"), Plain("BK0845"), Plain("BK0840"), Plain("CS0004"),
    Plain("BK0002"), Plain("BK0003"), Plain("BK0105"), Plain("BK0101"), Plain("AP0015"),
    Plain("AR0024"), Plain("QM0018"), Plain("QM0019"), Plain("QM0023"), Plain("QM0024")};

// The clearing has no field-change rule of its own: the short Put alone.
Status NoRule(Instance&, std::int32_t, const std::uint8_t*, std::int32_t) { return 0; }
static_assert(std::size(kSubviews) == kSlotTotal);

constexpr ViewDefinition kDefinition{
    {kTable, kLength, kStored}, {nullptr, 0, {}}, kFields, kExposed, {}, kSubviews, {}, {}};
constexpr LibraryConstants kConstants{
    kRotoId, "qmrecbs", "67A", host::core::Date{20240101}, kDescriptions, kDescriptions, 31, 31,
    0, {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

Status Process(Instance& in) {
  return FieldInt16(in, PROCESSCMD) == kCmdClear ? Clear(in) : 0;
}

Hooks MakeHooks() {
  Hooks h;
  h.open = SessionBlockOpen;
  h.close = CloseWithSlots;
  h.get = ProcessGet;
  h.field_changed = h.field_changed_short = ShortPutFieldChanged<NoRule>;
  h.process = Process;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::activation::QMRECBS

QM_VIEW_LIBRARY_FORM_ENTRY_POINTS(qm::activation::QMRECBS::kLibrary,
                                  qm::framework::kProcessForm)
