// The allocation work views: QM0047 receipt allocation (QMALLOC, A/R) and
// QM0048 A/P document application (QMAPOBS). One implementation, two
// libraries: each is a layer (framework/layer/layer.h) over the open
// documents of its ledger, which the host registers beneath the layer's roto
// ID (modules/qm/qm0017.cc), and each library brings its own
// definition and an AllocationShape that says where the two differ.
//
// A row of the view is an open document of the payer of the detail line the
// view is attached to, with what this line applies to it, what other
// unposted entries apply to it and what remains. Every change of a row
// becomes a change of the line's applied document (QM0012, the screen's
// sub-detail view): inserted, updated or deleted as a revision of that view,
// which rolls the amounts into the line.
//
// The files: allocation_attach.cc (Process: attach and detach, the work-view
// registration, Close, the revision post and cancel passed on), allocation.cc
// (record initialisation, the row load, Get of the running totals, the put
// hook, the validators, the hooks table), allocation_apply.cc (automatic
// application and the sub-detail maintenance), allocation_documents.cc (the
// allocation modes: one typed document, receipts and payments against a
// document number; the A/P hold and over-application warnings).
//
// Failures: a validator's refusal posts its message and leaves the row as it
// was. A sub-detail insert, update or delete that the sub-detail view refuses
// answers the put with that view's status (its own messages stay posted), so
// the screen shows why; the row, the running totals and the line are then as
// they were before the put.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "QMALLOC/layout.h"
#include "QMBTDT/layout.h"
#include "QMBTHD/layout.h"
#include "QMBTSD/layout.h"
#include "views/batch/shared/batch_view.h"
#include "framework/instance.h"
#include "framework/joined_records.h"
#include "framework/layer/layer.h"
#include "host/core/date_time.h"
#include "host/core/decimal.h"
#include "modules/qm_layout.h"

namespace qm::batch::allocation {

using framework::Instance;
using framework::Status;
using host::core::Decimal;
using host::core::DifferenceOf;
using host::core::SumOf;

// The own fields both views number alike: the layout's IDs without the roto
// ID's letters above the number.
inline constexpr std::int32_t OwnNumber(std::int32_t id) { return id & ~allocation_fields::kOwn; }
enum Field : std::int32_t {
  kBatchId = OwnNumber(allocation_fields::BATCHID), kEntryNo = OwnNumber(allocation_fields::ENTRYNO),
  kDetailNo = OwnNumber(allocation_fields::DETAILNO), kActiveCst = OwnNumber(allocation_fields::ACTIVECST),
  kApplAmount = OwnNumber(allocation_fields::APPLAMOUNT), kDiscount = OwnNumber(allocation_fields::DISCOUNT),
  kAdjRef = OwnNumber(allocation_fields::ADJREF), kAdjDesc = OwnNumber(allocation_fields::ADJDESC),
  kAdjAmount = OwnNumber(allocation_fields::ADJAMOUNT), kSwApply = OwnNumber(allocation_fields::SWAPPLY),
  kPendAmount = OwnNumber(allocation_fields::PENDAMOUNT), kPendDisc = OwnNumber(allocation_fields::PENDDISC),
  kPndAdjAmt = OwnNumber(allocation_fields::PNDADJAMT), kMiscAmount = OwnNumber(allocation_fields::MISCAMOUNT),
  kTotApAmt = OwnNumber(allocation_fields::TOTAPAMT), kTotApDisc = OwnNumber(allocation_fields::TOTAPDISC),
  kTotUnappl = OwnNumber(allocation_fields::TOTUNAPPL),
};

// SWAPPLY: not applied, applied by this line (it has a sub-detail), applied
// only by other unposted entries.
inline constexpr std::int16_t kNotApplied = 0, kApplied = 1, kAppliedElsewhere = 2;
// The detail line's allocation modes that the views treat apart.
inline constexpr std::int16_t kOneDocument = 1, kAgainstNumber = 3;

// Where the two views differ: the own fields after the seventeenth, the
// entry type of their sub-details and the messages of an allocation
// against a document number.
struct AllocationShape {
  std::int32_t amt_remain, pjc_sd_amt, pjc_sd_disc, sw_cancel, po_number, doc_number, doc_type,
      doc_date, sw_job_pp, alloc_mode;
  // The handle pairs the screen puts (library field, instance field).
  std::int32_t header_rvh, header_vw, detail_rvh, detail_vw, sub_rvh, sub_vw, adj_rvh, adj_vw;
  std::int16_t entry_type;  // of the sub-details: 2 A/R receipts, 1 A/P payments
  bool payables;            // the A/P view: hold and over-application warnings
  // Allocation against a document number: the document types that qualify,
  // and the messages none found, skipped, what remains, fully applied.
  std::span<const std::int16_t> number_types;
  std::int32_t no_document, document_skipped, amount_remaining, fully_applied;
  // The own field that shows the document's payer; 0 none.
  std::int32_t id_cust = 0;
};

// The library's own shape, defined beside its definition tables.
extern const AllocationShape kShape;
extern const framework::LayerLibrary kLayer;

// Field numbers of the partner (the open documents, modules/qm/qm0017.cc).
namespace document {
using namespace host::modules::QM0017;
inline constexpr std::int32_t kPayer = 2;  // IDVEND or IDCUST: no name of its own in the layout
}  // namespace document

// Field numbers of the detail line (QM0011) the views read and put beside
// those of batch_view.h.
namespace line {
using namespace QMBTDT;
// Its command that recomputes the amounts from the payee amount.
inline constexpr std::int16_t kAmountsFromPayee = 5;
}  // namespace line

// Field numbers of the entry header (QM0010): its date.
namespace entry = QMBTHD;

// Field numbers of the applied documents (QM0012) beside batch_view.h's.
namespace sub {
using namespace QMBTSD;
inline constexpr int kOtherEntriesKey = 3;  // SWPOSTED, DOCNUMBER, IDCUST, BATCHID ...
}  // namespace sub

// What one instance keeps between requests.
struct AllocationState {
  bool active = false;
  bool registered = false;  // a work view on the link
  QmViewHandle header{}, detail{}, sub{}, adjustments{};
  // Opened by the view itself to scan other entries.
  QmViewHandle other_sub{}, other_detail{};
  std::string batch, entry, detail_no, payer;
  std::int16_t sw_refund = 0, sw_zero_ent = 0, sw_aut_alloc = 0, sw_incl_disc = 0;
  Decimal total_applied{0, 3}, total_discount{0, 3}, total_unapplied{0, 3};
  // APPLAMOUNT and DISCOUNT of the row before the put running now.
  Decimal previous_applied{0, 3}, previous_discount{0, 3};
  // The open document of the current row.
  std::string national_payer, doc_payer, document;
  std::int16_t payment = 1, doc_type = 0;
  host::core::Date doc_date, due_date, discount_date;
  Decimal amount_due{0, 3}, discount_available{0, 3};
  bool skip = false, job = false;
};
AllocationState& StateOf(Instance& in);

// A zero amount (3 decimals). Amounts are summed with host::core's SumOf
// and DifferenceOf, which cannot fail for amounts that fit a packed field.
Decimal Zero();
// A date field of another view (empty when the Get fails).
host::core::Date ViewDate(QmViewHandle view, std::int32_t field);
// The row's SWAPPLY when this line applies nothing to it: 2 when other
// entries apply to the document, else 0.
std::int16_t NotAppliedHere(Instance& in);

// The row's AMTREMAIN: the amount due less what this row and the other
// entries apply, take as discount and adjust. `adjustments_signed`: the
// adjustments are taken with their sign as the entry type says (automatic
// application and SWAPPLY 0); otherwise the pending adjustments count by
// their magnitude (row load).
Decimal RemainingOf(Instance& in, bool adjustments_signed);
// What is open on the document for this row: the amount due less DISCOUNT,
// PENDAMOUNT, PENDDISC, PNDADJAMT and ADJAMOUNT.
Decimal OpenOf(Instance& in);

// allocation_attach.cc.
Status Attach(Instance& in);
Status Close(Instance& in);
Status AfterRevision(Instance& in, const QmRequest& request);

// Reads the line's sub-detail of the row's document into the sub-detail
// view by its key: 0 found, else the read's status (allocation.cc).
Status SubDetailRead(Instance& in);

// allocation_apply.cc. AutoApply answers true when it applied something.
bool AutoApply(Instance& in);
// Brings the line's sub-detail of the row's document in step with the row;
// the sub-detail view's status when it refuses a write.
Status MaintainSubDetail(Instance& in);
// Posts the sub-detail view's revisions of level 2.
Status PostSubDetails(Instance& in);
// Puts `value` into the line's MISCAMOUNT and runs its command 5.
Status LineMiscAmount(Instance& in, const Decimal& value);

// allocation_documents.cc.
// A/P only: warning 16205 for a document on hold, 16221 with APPLAMOUNT
// lowered to the document's amount when it is more.
Status PayablesWarnings(Instance& in);
// ALLOCMODE changed to `mode`.
Status AllocationModeChanged(Instance& in, std::int16_t mode);
// DOCNUMBER, DOCTYPE, DOCDATE or SWJOBPP put in allocation mode 1.
Status ReplaceOneDocument(Instance& in);
// The validator of DOCNUMBER in allocation mode 3.
int ValidAgainstNumber(Instance& in, std::int32_t field, const std::uint8_t* value);

// allocation.cc: the other validators.
int ValidApplAmount(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidDiscount(Instance& in, std::int32_t field, const std::uint8_t* value);
extern const framework::Hooks kHooks;

// ---- What the two definitions share ----

// The seventeen fields both records begin with, at the same offsets: a
// record's field records are these, then the view's own
// (framework::JoinedRecords).
inline constexpr std::size_t kCommonFieldCount = 17;
inline constexpr framework::FieldRecord kCommonFields[kCommonFieldCount] = {
    {"BATCHID", 0, 6, host::core::FieldType::kText, 0},
    {"ENTRYNO", 6, 5, host::core::FieldType::kText, 0},
    {"DETAILNO", 11, 10, host::core::FieldType::kText, 0},
    {"ACTIVECST", 21, 12, host::core::FieldType::kText, 0},
    {"APPLAMOUNT", 33, 10, host::core::FieldType::kDecimal, 3},
    {"DISCOUNT", 43, 10, host::core::FieldType::kDecimal, 3},
    {"ADJREF", 53, 22, host::core::FieldType::kText, 0},
    {"ADJDESC", 75, 30, host::core::FieldType::kText, 0},
    {"ADJAMOUNT", 105, 10, host::core::FieldType::kDecimal, 3},
    {"SWAPPLY", 115, 2, host::core::FieldType::kInt16, 0},
    {"PENDAMOUNT", 117, 10, host::core::FieldType::kDecimal, 3},
    {"PENDDISC", 127, 10, host::core::FieldType::kDecimal, 3},
    {"PNDADJAMT", 137, 10, host::core::FieldType::kDecimal, 3},
    {"MISCAMOUNT", 147, 10, host::core::FieldType::kDecimal, 3},
    {"TOTAPAMT", 157, 10, host::core::FieldType::kDecimal, 3},
    {"TOTAPDISC", 167, 10, host::core::FieldType::kDecimal, 3},
    {"TOTUNAPPL", 177, 10, host::core::FieldType::kDecimal, 3},
};
// The per-field table of a view whose `Last` own fields are all in its one
// block: descriptions from `base`, the presentations given, and the checks
// of APPLAMOUNT, DISCOUNT and the view's DOCNUMBER.
template <std::int32_t Last>
constexpr std::array<framework::FieldEntry, Last + 1> AllocationFieldTable(
    std::uint16_t base, std::span<const PresentedRange> presented, std::int32_t doc_number) {
  const CheckedRange checked[] = {{{kApplAmount, kApplAmount}, ValidApplAmount},
                                  {{kDiscount, kDiscount}, ValidDiscount},
                                  {{doc_number, doc_number}, ValidAgainstNumber}};
  return BatchFieldTable<Last>({base, Last, Last, Last + 1}, presented,
                               std::span<const FieldRange>{}, checked);
}
inline constexpr framework::SubviewEntry kNoSubviews[] = {{"", 0, 0, 0, 0}};
// The constants of a layer of version "56A": name and description strings
// `base`, no slots.
constexpr framework::LibraryConstants AllocationConstants(const char* roto_id,
                                                          const char* source_name,
                                                          std::uint16_t base) {
  using framework::kSlotNone;
  return {roto_id, source_name, "56A", host::core::Date{20090107}, base, base, 31, 31, 0,
          {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};
}

}  // namespace qm::batch::allocation
