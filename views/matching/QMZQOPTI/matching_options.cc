// QM0069 statement-matching options (table QMZQOPTI): one record, key
// "ZQ01": the allocation a new receipt, refund or payment line takes and
// whether batches statement matching creates are posted at once. Process
// brings four cash book tables to the layout statement matching needs
// (ENTEREDBY behind an anchor field); a table that has the field already is
// left alone, so a second run adds nothing.
#include <array>
#include <cstring>
#include <string>

#include "QMZQOPTI/layout.h"
#include "views/matching/shared/allocation_lists.h"
#include "views/matching/shared/catalogue_fields.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "framework/routines.h"
#include "framework/session_lines.h"
#include "framework/table_fields.h"
#include "framework/view_library.h"
#include "framework/forms/single_block.h"
#include "framework/slots.h"

namespace qm::matching::matching_options {
namespace {

using namespace framework;
namespace opt = QMZQOPTI;

constexpr std::int16_t kNoYesValues[] = {0, 1};
constexpr std::uint16_t kNoYesStrings[] = {18000, 18001};
constexpr Presentation kNoYes{'L', 2, 0, nullptr, kNoYesValues, kNoYesStrings};

constexpr std::int32_t kNotZeroOrOne = 37304;

int ValidSwitch(Instance& in, std::int32_t field, const std::uint8_t* value) {
  std::int16_t v = 0;
  std::memcpy(&v, value, sizeof v);
  if (framework::ChecksOff(in) || v == 0 || v == 1) return 1;
  char description[61] = {};
  LoadString(in, in.def().fields[field].description, description, sizeof description);
  ErrPost(in, kNotZeroOrOne, MessageArg::Text(description), MessageArg::Text(std::to_string(v)));
  PendingOf(in) = Merge(PendingOf(in), vs::kInvalidValue);
  return 0;
}

// The choices of each field: the allocation defaults offer what a line of
// their kind offers (a receipt, a refund, a payment).
constexpr const Presentation* PresentationOf(std::int32_t n) {
  switch (n) {
    case opt::ARRCPTALLO: return &allocation::kReceiptList;
    case opt::ARRFNDALLO: return &allocation::kRefundList;
    case opt::APPAYMALLO: return &allocation::kPaymentList;
    case opt::AUTOPOSTQM: return &kNoYes;
    default: return nullptr;
  }
}

// Field 1 is stored record 0; from ARRCPTALLO on, n + 3 (the audit fields).
constexpr FieldEntry Stored(std::int32_t n) {
  return {static_cast<std::uint16_t>(opt::kDescriptions + n), 0, n == opt::OPTIONID ? 0 : n + 3,
          n == opt::AUTOPOSTQM ? ValidSwitch : nullptr, PresentationOf(n), 0, 0};
}
constexpr auto kFields = AllStoredFields<opt::kLastField>(Stored);
constexpr auto kExposed = AllFieldNumbers<opt::kLastField>();
constexpr std::int32_t kKey0[] = {opt::OPTIONID};
constexpr KeyEntry kKeys[] = {{opt::kDescriptions, 0, kKey0}};
constexpr SubviewEntry Sub(const char* roto_id) { return {roto_id, 0, 0, 0, 0}; }
// Declared for the screens; the view's own code opens none of them.
constexpr SubviewEntry kSubviews[] = {Sub("QM0003"), Sub("QM0018"), Sub("QM0042"), Sub("QM0066"),
                                      Sub("QM0070"), Sub("QM0023"), Sub("QM0008"), Sub("QM0014")};

constexpr ViewDefinition kDefinition{
    {opt::kTable, opt::kLength, opt::kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys,
    kSubviews, {}, {}};
constexpr LibraryConstants kConstants{
    opt::kRotoId, "qmzqopti", "67A", host::core::Date{20240101}, opt::kDescriptions,
    opt::kDescriptions, 31, 15, 256, {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// Messages of the upgrade.
constexpr std::int32_t kUpgradeCaption = 37266, kNoMeter = 37256;
constexpr Status kNotDone = 1000;

// One table the upgrade brings up to date: ENTEREDBY behind `anchor`.
struct Upgrade {
  const char* table;
  const char* anchor;
  const char* caption;
};
constexpr Upgrade kUpgrades[] = {
    {"QMBTHD", "NEWREVUNIQ", "QM Batch Header"},
    {"QMPJHD", "SWPRINTED", "QM Posting Journal Header"},
    {"QMTRHD", "ZQMTMUNIQ", "QM Transaction Header"},
    {"QMHSHD", "ZQMTMUNIQ", "QM Transaction History Header"},
};

Status TableUpgrade(Instance& in) {
  if (MeterOpen(in, kUpgradeCaption) == 0) {
    ErrPost(in, kNoMeter);
    return kNotDone;
  }
  int position = 10;
  MeterPos(in, position);
  const NewField entered_by{"ENTEREDBY", host::core::FieldType::kText, 8, 0, {}};
  for (const Upgrade& u : kUpgrades) {
    SessionTrace(in, std::string("Update ") + u.table);
    const int done = TableAddFields(in, u.table, {&entered_by, 1}, u.caption, u.anchor, 1,
                                    &position);
    SessionTrace(in, "Finish");
    if (done == kFieldsNotAdded) {
      MeterClose(in);
      return kNotDone;
    }
  }
  MeterClose(in);
  return 0;
}

Status RecordDefaults(Instance& in) {
  SetFieldText(in, opt::OPTIONID, "ZQ01");
  // A refund has no "No Allocation" (0): its default is the first choice
  // it offers, as a refund line with 0 is stored with it.
  SetFieldInt16(in, opt::ARRFNDALLO, allocation::kRefund[0]);
  return 0;
}

const Hooks kHooks = SeedingHooks(RecordDefaults, TableUpgrade);
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::matching::matching_options

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::matching::matching_options::kLibrary)
