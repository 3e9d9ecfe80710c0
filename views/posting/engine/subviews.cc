// QM0095 posting: the subview list, one entry per slot (posting.h, Slot),
// and the run state of a session.
#include <array>

#include "framework/routines.h"
#include "framework/standalone_slots.h"
#include "host/services/session.h"
#include "posting.h"

namespace qm::posting {

using framework::SubviewEntry;

namespace {

// Names the view and leaves the entry's other four members at zero.
constexpr SubviewEntry E(const char* roto_id) { return {roto_id, 0, 0, 0, 0}; }

// Position is the slot number: entry 0 is QM0001, and the three QM0018 entries are slots 12, 13
// and 14, so one view can be named in several slots. An entry inserted or removed here shifts each
// later slot, so Slot in posting.h must change at the same place.
constexpr SubviewEntry kSubviews[] = {
    E("QM0001"),
    E("QM0009"), E("QM0010"), E("QM0011"), E("QM0012"), E("QM0013"), E("QM0014"), E("QM0016"),
    E("QM0015"),
    E("QM0041"), E("QM0005"), E("QM0003"),
    E("QM0018"), E("QM0018"), E("QM0018"), E("QM0019"), E("QM0020"), E("QM0022"), E("QM0060"),
    E("QM0403"), E("QM0404"), E("QM0513"), E("QM0514"),
    E("TX0002"), E("QM0500"), E("QM0501"), E("QM0102"),
    E("GL0001"), E("GL0401"), E("QM0046"),
    E("QM0043"), E("QM0038"), E("BK0001"),
    E("QM0028"), E("QM0029"), E("QM0030"), E("QM0032"), E("QM0517"), E("QM0518"),
    E("QM0009"), E("QM0010"), E("QM0011"), E("QM0014"), E("QM0404"), E("QM0403"),
    E("QM0009"), E("QM0010"), E("QM0011"), E("QM0012"), E("QM0013"), E("QM0014"), E("QM0015"),
    E("QM0016"), E("QM0404"), E("QM0403"),
    E("QM0034"), E("QM0036"), E("QM0035"),
    E("QM0042"), E("QM0070"), E("QM0059"),
    E("BK0002"),
    E("AR0041"), E("AR0042"), E("AR0044"), E("AR0045"), E("AR0043"), E("AR0061"), E("AR0406"),
    E("AR0170"), E("AR0140"), E("AR0141"), E("AR0142"), E("AR0143"), E("AR0145"), E("AR0500"),
    E("AR0036"), E("AR0403"),
    E("AP0030"), E("AP0031"), E("AP0033"), E("AP0034"), E("AP0032"), E("AP0048"), E("AP0406"),
    E("AP0500"),
    E("PM0054"), E("PM0055"), E("PM0523"), E("PM0524"), E("PM0420"), E("PM0422"), E("PM0421"),
    E("PM0423"), E("PM0021"), E("PM0111"), E("PM0500"),
    E("TX0011"), E("TX0012"),
    E("QM0003"), E("QM0009"),
    E("GL0008"), E("GL0006"), E("GL0010"), E("GL0005"), E("GL0002"), E("GL0402"), E("GL0030"),
    E("QM0034"), E("QM0035"), E("QM0036"),
    E("AP0040"), E("AR0049"), E("AR0150"), E("PM0900"),
    E("QM0012"), E("QM0013"), E("QM0404"),
    E("QM0015"), E("QM0016"), E("QM0403"),
    E("QM0101"), E("QM0106"), E("QM0107"),
};
// This compares the count alone; two entries swapped by mistake still compile and leave both slots
// with the wrong view.
static_assert(std::size(kSubviews) == kSlotCount, "one subview entry per slot");

}  // namespace

// The span points at constant static storage, so a caller may keep it.
std::span<const SubviewEntry> PostingSubviews() { return kSubviews; }

// Builds a key such as "AR3:CNT" from "AR", 3 and "CNT". The colon keeps the location's digits
// apart from a field that starts with a digit.
std::string LedgerFieldKey(std::string_view ledger, std::int16_t location,
                           std::string_view field) {
  std::string key(ledger);
  key += std::to_string(location);
  key += ':';
  key += field;
  return key;
}

RunState& RunStateOf(Instance& in) {
  if (host::services::Session* s = framework::SessionOf(in))
    return s->ModuleState<RunState>("QMPOST");
  // Without a session, the instances on a thread share this one state, and nothing here resets it
  // between runs.
  static thread_local RunState no_session;
  return no_session;
}

}  // namespace qm::posting
