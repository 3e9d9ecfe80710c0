// QM0010 entry header (table QMBTHD): what the parts of the view share.
//
// The view is split by concern: entry_header_definition.cc (the record,
// keys, presentations, subviews), entry_header.cc (Open, record
// initialisation with the entry's number and reference, reading, Process
// and the library) and entry_totals.cc (Insert, Update and Delete in their
// order, the roll-up into the batch's counters, the batch totals, the
// default optional fields and the release of a statement line).
#pragma once

#include <cstdint>
#include <string>

#include "batch_view.h"
#include "framework/definition.h"
#include "framework/instance.h"
#include "host/core/date_time.h"
#include "host/core/decimal.h"

namespace qm::batch::entry {

using framework::Instance;
using framework::Status;

// The field numbers the view's own code uses.
enum Field : std::int32_t {
  kBatchId = 1, kEntryNo = 2, kEntryType = 3, kReference = 4, kPeriod = 5, kDate = 6,
  kSwChqPrn = 8, kMiscCode = 9, kChargeCode = 12, kNoDetails = 14, kTotAmount = 15,
  kBk2GlRtTyp = 19, kBk2GlDate = 21, kBk2GlRate = 22, kBk2GlOp = 24, kBk2GlDtMth = 25,
  kBt2GlRtTyp = 27, kBt2GlDate = 29, kBt2GlRate = 30, kBt2GlOp = 32, kBt2GlDtMth = 33,
  kMs2GlRtTyp = 35, kMs2GlDate = 37, kMs2GlRate = 38, kMs2GlOp = 40, kMs2GlDtMth = 41,
  kBtchNoDec = 43, kMiscNoDec = 44, kFiscYr = 54, kTaxClass1 = 78, kBankCode = 98,
  kSwPosted = 99, kValues = 100, kProcessCmd = 101, kAllocMode = 105, kPlinCnter = 110,
  kRateRc = 111, kRateTypeRc = 112, kRateOpRc = 113, kRateDateRc = 114, kSwCheque = 157,
  kSwEft = 158, kEnteredBy = 164,
  kBType = 166, kSwGlQty = 170, kGlQtyDec = 171, kBatchHandle = 172, kBatchView = 173,
  kDetailHandle = 174, kDetailView = 175, kQmErrNum = 176, kQmErrDesc = 177, kQmErrFunc = 178,
  kNoValTxGrp = 179,
};
inline constexpr int kEntryNoSize = 5, kReferenceSize = 12;

// Subview slots, in the order of the subview list (0 to 3 the composed
// partners).
enum Slot : int {
  kBatch = 0, kDetails = 1, kPayee = 2, kOptionalValues = 3, kOptions = 4, kOptionalSetup = 20,
  kGlOptions = 14, kStatementLines = 22, kMatchGroups = 31,
};

// The batch control's fields the view reads and keeps up to date.
namespace batch_row {
inline constexpr std::int32_t kBatchId = 1, kBankCode = 2, kBatchType = 8, kEntryType = 9,
                              kStatus = 10, kTotDebit = 12, kTotCredit = 13, kCntEntry = 14,
                              kNextEntry = 15, kNoEftEntry = 27;
}  // namespace batch_row

inline constexpr std::int16_t kEftBatch = 2, kReversals = 4, kImported = 2;
inline constexpr std::int16_t kAllocationOutsideTotals = 3;
inline constexpr std::int32_t kInitProcessCmd = 99;

extern const framework::ViewDefinition kDefinition;
extern const framework::LibraryConstants kConstants;

// The view's state of one instance.
struct EntryState {
  std::int16_t dup_check = 0;         // the options' SWCHKDUP
  std::int16_t gl_quantities = 0, gl_quantity_decimals = 0;
  std::int16_t batch_source = 0;      // the batch's ENTRYTYPE
  host::core::Decimal saved_total;    // TOTAMOUNT at the last read or save
  std::string last_reference;         // REFERENCE of the last entry read or saved
  host::core::Date last_date;         // the last DATE put
};
EntryState& StateOf(Instance& in);

// The composed batch control, or an empty pair.
QmViewHandle BatchOf(const Instance& in);

// entry_totals.cc.
Status Insert(Instance& in);
Status Update(Instance& in);
Status Remove(Instance& in);
Status Rollup(Instance& in, std::int32_t parent_field, std::int32_t operation,
              std::int32_t own_field, const std::uint8_t* old_value,
              const std::uint8_t* new_value);
Status AddDefaultOptionalFields(Instance& in);

}  // namespace qm::batch::entry
