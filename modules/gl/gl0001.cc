// GL0001: G/L accounts (table GLAMF). The cash book reads an account by its
// ID (field 1) and relies on: the description (3; one that begins with "C"
// marks a control account, which the account check names in its own
// message), the active switch (6), the quantities switch (8), the
// multicurrency switch (13), the switch that restricts the account to the
// currencies listed in GL0012 (14), the switch that restricts it to the
// source ledgers listed in GL0107 (16), and the formatted account (21),
// which replaces the ID the caller put. Fields 22 to 31 hold the values of
// the account's segments 1 to 10 (15 characters each): the cash-flow
// projection groups by one of them.
//
// Account IDs of this stand-in have no segment separators, so the formatted
// account is the ID itself: a put of the ID sets it (a later put of field 21
// may still change it), and its first segment, the account segment, is the
// ID as well (cut to 15): a put of the ID sets segment 1 (a later put of
// field 22 may change it). The other segments are what the caller put.
#include <algorithm>

#include "framework/routines.h"
#include "modules/module_view.h"

namespace host::modules::gl {
namespace {

constexpr std::int32_t kAcctId = 1;
constexpr std::int32_t kAcctFormatted = 21;
constexpr std::int32_t kFirstSegment = 22;
constexpr std::uint16_t kAcctSize = 45;
constexpr std::uint16_t kSegmentSize = 15;

constexpr ModuleField kFields[] = {
    {kAcctId, "ACCTID", kText, kAcctSize},
    {3, "ACCTDESC", kText, 60},
    {6, "ACTIVESW", kBool, 2},
    {8, "QTYSW", kBool, 2},
    {13, "MCSW", kBool, 2},
    {14, "SPECCURN", kBool, 2},
    {16, "SRCELDGRSW", kBool, 2},
    {kAcctFormatted, "ACCTFMTTD", kText, kAcctSize},
    {kFirstSegment, "ACSEGVAL01", kText, kSegmentSize},
    {23, "ACSEGVAL02", kText, kSegmentSize},
    {24, "ACSEGVAL03", kText, kSegmentSize},
    {25, "ACSEGVAL04", kText, kSegmentSize},
    {26, "ACSEGVAL05", kText, kSegmentSize},
    {27, "ACSEGVAL06", kText, kSegmentSize},
    {28, "ACSEGVAL07", kText, kSegmentSize},
    {29, "ACSEGVAL08", kText, kSegmentSize},
    {30, "ACSEGVAL09", kText, kSegmentSize},
    {31, "ACSEGVAL10", kText, kSegmentSize},
};
constexpr std::int32_t kKey0[] = {kAcctId};
constexpr ModuleKey kKeys[] = {kKey0};

Status FormatAccount(qm::framework::Instance& in, std::int32_t field, const std::uint8_t* value,
                     std::int32_t size) {
  if (field != kAcctId) return 0;
  const Status s = qm::framework::VwPut(in, kAcctFormatted, value, size, false);
  if (host::IsError(s)) return s;
  return qm::framework::VwPut(in, kFirstSegment, value, std::min<std::int32_t>(size, kSegmentSize),
                              false);
}

const ModuleView kView({"GL0001", "GLAMF", kFields, kKeys}, Hooks{.field_changed = FormatAccount});

}  // namespace
}  // namespace host::modules::gl

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::gl::kView)
