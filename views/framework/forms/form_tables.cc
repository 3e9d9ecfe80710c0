/*
 * Answers which views carry which form routines from constant tables. Process views are found by
 * roto ID, single-block views by table name under a routine, and a further table turns such a name
 * into its roto ID. The lookups are linear scans that hand out pointers and spans into static
 * data, so results stay valid for the whole run and no call has to come first.
 */
#include "framework/forms/form_tables.h"

#include <algorithm>
#include <array>

namespace qm::framework {
namespace {

using P = ProcessPut;
constexpr CommandField kNone{nullptr, 0};
// Rows are grouped by subsystem, not sorted by roto ID, so a binary search would miss entries.
// Unused places in the command pair hold kNone, recognised by its null name.
constexpr std::array kProcessViews = {
    ProcessViewEntry{"QM0095", "QMPOST", 38, 717, {{"POSTTYPE", 10}, kNone}, 4, P::kWithoutUndo},
    ProcessViewEntry{"QM0091", "QMGLTR", 2, 6, {kNone, kNone}, 4, P::kWithoutUndo},
    ProcessViewEntry{"QM0092", "QMCLRE", 26, 158, {{"PROCESSCMD", 18}, kNone}, 5, P::kWithoutUndo},
    ProcessViewEntry{"QM0063", "QMCKRTRV", 10, 61, {kNone, kNone}, 5, P::kShort},
    ProcessViewEntry{"QM0056", "QMPRBK", 97, 897, {{"PROCESSCMD", 97}, kNone}, 5, P::kShort},
    ProcessViewEntry{"QM0096", "QMPLIN", 63, 1731, {{"PROCESSCMD", 30}, kNone}, 6, P::kWithoutUndo},
    ProcessViewEntry{"QM0094", "QMBANKZQ", 46, 417, {{"PROCESSCMD", 32}, {"COMMAND", 40}}, 6,
                     P::kWithoutUndo},
    ProcessViewEntry{"QM0100", "QMINIT", 9, 19, {{"OPERATION", 1}, kNone}, 7, P::kShort},
    ProcessViewEntry{"QM0105", "QMYPINIT", 9, 19, {{"OPERATION", 1}, kNone}, 7, P::kShort},
    ProcessViewEntry{"ZQ0100", "ZQINIT", 9, 19, {{"OPERATION", 1}, kNone}, 7, P::kShort},
    ProcessViewEntry{"QM0999", "QMRECBS", 8, 150, {{"PROCESSCMD", 1}, kNone}, 7, P::kShort},
    ProcessViewEntry{"QM0099", "QMINTCK", 1, 2, {kNone, kNone}, 7, P::kShort},
    ProcessViewEntry{"ZQ0099", "ZQINTCK", 1, 2, {kNone, kNone}, 7, P::kShort},
    ProcessViewEntry{"QM0097", "QMSETW", 1, 2, {{"PROCESSCMD", 1}, kNone}, 2, P::kOwn},
    ProcessViewEntry{"QM0502", "QMOFCMD", 4, 76, {{"PROCESSCMD", 1}, kNone}, 2, P::kOwn},
    ProcessViewEntry{"QM0055", "QMDLDN", 6, 310, {kNone, kNone}, 2, P::kShort},
};

constexpr const char* kClose[] = {
    "QMTRAD", "QMTRSD", "QMHSSD", "QMBTMS", "QMPJJC", "QMHSAD", "QMTRJC", "QMPJSD", "QMHSJC",
    "QMHSDT", "QMRIMPHD", "QMGLDT", "QMRIMPMM", "QMZQBKDT", "QMOPTIO", "QMZQOPTI", "QMBNKSEC",
    "QMSRCE", "QMYPBANK", "QMYPFMTD", "QMRIMPHM", "QMYPAUDT", "QMMSCBK", "QMPERR", "QMBTAD55",
    "QMACCT"};
constexpr const char* kShortPut[] = {
    "QMTRAD", "QMTRSD", "QMHSSD", "QMTRDT", "QMPJJC", "QMHSAD", "QMTRJC", "QMPJSD", "QMPJDT",
    "QMHSJC", "QMGLEN", "QMZQTC", "QMRIMPHD", "QMRIMPMM", "QMZQBKDT", "QMZQBK", "QMZQOPTI",
    "QMHSHD", "QMSRCE", "QMPJHD", "QMRIMPHH", "QMRIMPHM", "QMYPAUDT", "QMMSCBK", "QMPERR",
    "QMTRZQ", "QMACCT", "QMGLCO", "QMBTPJ55", "QMINTCHK", "QMREGR", "QMBTPJ56", "QMBTMS55",
    "QMBTAD56", "QMBTSD56", "QMHSZQ", "QMTRAU", "QMBTMS56", "QMRVSE", "QMRTRV", "QMBTSD55",
    "QMMCHQ", "QMHSAU", "QMCFLW"};
constexpr const char* kInsert[] = {"QMTRSD", "QMTRHD", "QMHSSD", "QMOFH", "QMZQBK",
                                   "QMHSHD", "QMPJHD", "QMYPFMTH", "QMRIMPHH", "QMDISTH"};
// QMHSDT cascades on Update only.
constexpr const char* kUpdate[] = {"QMTRSD", "QMTRHD", "QMHSSD", "QMHSDT", "QMOFH", "QMZQBK",
                                   "QMHSHD", "QMPJHD", "QMYPFMTH", "QMRIMPHH", "QMDISTH"};
// The kUpdate views without QMTRHD, which cascades on Insert and Update but not after a read.
constexpr const char* kReadCascade[] = {"QMTRSD", "QMHSSD", "QMHSDT", "QMOFH", "QMZQBK",
                                        "QMHSHD", "QMPJHD", "QMYPFMTH", "QMRIMPHH", "QMDISTH"};
constexpr const char* kKeyChange[] = {"QMTRSD", "QMHSSD", "QMTRJC", "QMHSJC"};
constexpr const char* kComposeParent[] = {"QMTRAD", "QMTRSD", "QMHSSD", "QMPJJC",
                                          "QMHSAD", "QMTRJC", "QMPJSD", "QMHSJC"};
// Shared by four rows of kSingleBlock: a view added here gets the record init, sub-detail init,
// Open and revision-list routines together.
constexpr const char* kSubDetail[] = {"QMTRSD", "QMHSSD"};
constexpr const char* kAttributesAtOpen[] = {"QMBCTL", "QMTRSD", "QMHSSD", "QMGLEN",
                                             "QMOFH", "QMOPTIO", "QMZQBK", "QMYPFMTH",
                                             "QMRIMPHH", "QMDISTH", "QMGLCO"};

using R = SingleBlockRoutine;
// The lookup goes by the routine field, not by position. Leaving a row out still compiles: the
// last element would then read as kClose with no views, and the missing routine would answer false
// for every view.
constexpr std::array<SingleBlockViews, kSingleBlockRoutineCount> kSingleBlock = {{
    {R::kClose, kClose},
    {R::kShortPut, kShortPut},
    {R::kInsert, kInsert},
    {R::kUpdate, kUpdate},
    {R::kReadCascade, kReadCascade},
    {R::kKeyChange, kKeyChange},
    {R::kComposeParent, kComposeParent},
    {R::kRecordInit, kSubDetail},
    {R::kSubDetailInit, kSubDetail},
    {R::kAttributesAtOpen, kAttributesAtOpen},
    {R::kOpen, kSubDetail},
    {R::kRevisionList, kSubDetail},
}};

// The 26 kClose views in their order, then the eight kUpdate views not among them. The size must
// equal the number of rows, since a spare element would hold a null view name that
// SingleBlockRotoIdOf would compare as a string.
constexpr std::array<ViewRotoId, 34> kRotoIds = {{
    {"QMTRAD", "QM0021"},   {"QMTRSD", "QM0020"},   {"QMHSSD", "QM0025"},
    {"QMBTMS", "QM0014"},   {"QMPJJC", "QM0032"},   {"QMHSAD", "QM0026"},
    {"QMTRJC", "QM0022"},   {"QMPJSD", "QM0030"},   {"QMHSJC", "QM0027"},
    {"QMHSDT", "QM0024"},   {"QMRIMPHD", "QM0066"}, {"QMGLDT", "QM0035"},
    {"QMRIMPMM", "QM0070"}, {"QMZQBKDT", "QM0062"}, {"QMOPTIO", "QM0001"},
    {"QMZQOPTI", "QM0069"}, {"QMBNKSEC", "QM0031"}, {"QMSRCE", "QM0004"},
    {"QMYPBANK", "QM0101"}, {"QMYPFMTD", "QM0107"}, {"QMRIMPHM", "QM0071"},
    {"QMYPAUDT", "QM0104"}, {"QMMSCBK", "QM0008"},  {"QMPERR", "QM0041"},
    {"QMBTAD55", "QM0901"}, {"QMACCT", "QM0046"},   {"QMTRHD", "QM0018"},
    {"QMOFH", "QM0501"},    {"QMZQBK", "QM0049"},   {"QMHSHD", "QM0023"},
    {"QMPJHD", "QM0028"},   {"QMYPFMTH", "QM0106"}, {"QMRIMPHH", "QM0065"},
    {"QMDISTH", "QM0067"},
}};

}  // namespace

std::span<const ProcessViewEntry> ProcessViews() { return kProcessViews; }

// The prefix counts: QM0100 and ZQ0100 are separate rows.
const ProcessViewEntry* ProcessViewOf(std::string_view roto_id) {
  const auto it = std::find_if(kProcessViews.begin(), kProcessViews.end(),
                               [&](const ProcessViewEntry& e) { return roto_id == e.roto_id; });
  return it == kProcessViews.end() ? nullptr : &*it;
}

std::span<const SingleBlockViews> SingleBlockTable() { return kSingleBlock; }

// Takes the table name, not the roto ID. The first row for the routine decides, so a routine's
// views must all sit in one row. For example, QMHSDT gives false for kInsert and true for kUpdate.
bool CarriesSingleBlock(std::string_view view, SingleBlockRoutine routine) {
  for (const SingleBlockViews& e : kSingleBlock)
    if (e.routine == routine)
      return std::any_of(e.views.begin(), e.views.end(),
                         [&](const char* v) { return view == v; });
  return false;
}

std::span<const ViewRotoId> SingleBlockRotoIds() { return kRotoIds; }

// QMOFH gives QM0501, while QMGLEN, listed for the short Put but absent from kRotoIds, gives null.
const char* SingleBlockRotoIdOf(std::string_view view) {
  for (const ViewRotoId& e : kRotoIds)
    if (view == e.view) return e.roto_id;
  return nullptr;
}

// Expects the roto ID; the table name QMOFH would answer false.
bool CascadeSlotZero(std::string_view roto_id) {
  // QMOFH's first subview entry is its composed detail QM0500.
  return roto_id == "QM0501";
}

}  // namespace qm::framework
