// QM0059 bank adjustments (table QMADJ): what the parts of the view share.
//
// One row for each transaction of a bank that the reconciliation found in
// error (or, in unreconcile mode, each unreconciled transaction marked for
// the run), with the statement's amount and the cash book's. The rows are
// loaded from the transaction headers, picked, given an account or a
// distribution code and tax, and turned into one adjustment batch.
//
// bank_adjustments_definition.cc holds the record; bank_adjustments.cc the
// view's Open, defaults, put rules, field checks, Update (with the bank's
// variance) and the command dispatch; adjustment_commands.cc the load,
// clear, select, optional-field and reverse commands;
// adjustment_batch.cc the generation of the adjustment batch.
#pragma once

#include <cstdint>
#include <string>

#include "QMADJ/layout.h"
#include "QMADJHO/layout.h"
#include "QMBCTL/layout.h"
#include "QMBTDT/layout.h"
#include "QMBTDTO/layout.h"
#include "QMBTHD/layout.h"
#include "QMBTHDO/layout.h"
#include "QMOFD/layout.h"
#include "QMSRCE/layout.h"
#include "views/batch/shared/batch_view.h"
#include "framework/definition.h"
#include "framework/instance.h"
#include "host/core/date_time.h"
#include "modules/tx_layout.h"

namespace qm::batch::adjustments {

using framework::Instance;
using framework::Status;

// The view names its own fields as its layout does.
using namespace QMADJ;
inline constexpr int kReferenceSize = 60, kCodeSize = 12, kOptionalReferenceSize = 30;
inline constexpr int kRateBlock = 8;  // BT2GLCURHM to BT2GLDTMTH

// SWFORBATCH: not picked, picked for the next batch, in a generated batch.
enum BatchState : std::int16_t { kNotPicked = 0, kPicked = 1, kGenerated = 2 };

// Subview slots, in the order of the subview list.
enum Slot : int {
  kDetailValues = 0, kHeaderValues, kBanks, kSourceCodes, kOwnAccounts, kMiscCodes, kDistSets,
  kOptionalLocations, kOptionalSetup, kTaxGroups, kGlAccounts, kGlCurrencies, kGlLedgers,
  kCustomers, kVendors, kBK0001, kBK0002, kTaxClasses, kBatchControl, kEntryHeader, kPayee,
  kDetail, kSubDetail, kDetailOptional, kHeaderOptional, kRows, kJobCostSub, kTransactions,
  kTransactionDetails, kTransactionDetailValues, kTransactionHeaderValues,
};

// The state of one instance.
struct AdjustmentsState {
  // The bank's reconciliation period (DATEPDSTRT, DATEPDEND), kept at the
  // put of BANKCODE: the date range of every command's browse.
  host::core::Date period_start{}, period_end{};
  bool period_known = false;
  std::string bank_tax_group;
  bool web = false;          // DFAULTDESC began with "FROMWEB": refusals go to INVALIDREC
  bool gl_active = false;    // Sage G/L is active: the account checks go to GL0001
};
AdjustmentsState& StateOf(Instance& in);

// The bank-tracks-tax switch: one for all instances of the session, set by
// the last bank validated; the tax class checks run only while it is on.
struct TracksTax {
  bool on = false;
};
TracksTax& TracksTaxOf(Instance& in);

extern const framework::ViewDefinition kDefinition;
extern const framework::LibraryConstants kConstants;

// bank_adjustments.cc: the field checks (1 valid, 0 refused).
int AcceptAll(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidBank(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidSourceCode(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidAccount(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidTaxClass(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidSwitch(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidTaxGroup(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidBatchState(Instance& in, std::int32_t field, const std::uint8_t* value);

// The bank of the record read into the bank slot: 0, or 1000 after 38320
// (a bank that does not exist or that the user may not use) or 38235 when
// the bank view cannot be opened. `v` gets the bank view.
Status ReadBank(Instance& in, const std::string& code, QmViewHandle* v);
// The filter of the bank's rows within its reconciliation period (both
// dates included), values quoted; `extra` is ANDed on when not empty.
std::string PeriodFilter(Instance& in, const std::string& extra);
// The period's dates as the filters take them (YYYYMMDD; "0" when unknown).
std::string DateValue(const host::core::Date& d, bool known);
// Opens the meter titled with message `caption`: 0, or 1000 after 37343.
Status MeterOrRefuse(Instance& in, std::int32_t caption);

// The meter's text while a view opens (its name).
inline constexpr std::int32_t kMsgOpening = 38380;

// adjustment_commands.cc.
Status LoadRows(Instance& in);
Status ClearBank(Instance& in);
Status SelectAll(Instance& in, bool select);
Status OptionalDefaults(Instance& in);
Status ReverseAmounts(Instance& in);

// adjustment_batch.cc.
Status GenerateBatch(Instance& in);

// The batch views' slots of the generation and the clear, opened and
// composed as the batch entry screen composes them (adjustment_batch.cc).
Status OpenBatchViews(Instance& in, bool announce);
void CloseBatchViews(Instance& in);

// Field numbers of the other views the view reads and writes.
namespace source_row = qm::setup::QMSRCE;  // QM0004
namespace group_row = ::host::modules::TX0003;  // TX0003
namespace control_row = QMBCTL;  // QM0009
namespace entry_row = QMBTHD;  // QM0010
namespace line_row = QMBTDT;  // QM0011
// The optional-field value views an adjustment's values are copied between, numbered by
// their layouts: the parent's key fields 1 to `keys`, then OPTFIELD and VALUE.
struct ValueFields {
  std::int32_t keys;
  std::int32_t opt_field;
  std::int32_t value;
};
inline constexpr ValueFields kRowValues{qm::batch::QMADJHO::COUNTER, qm::batch::QMADJHO::OPTFIELD,
                                        qm::batch::QMADJHO::VALUE};  // QM0519, QM0520 alike
inline constexpr ValueFields kLineValues{qm::batch::QMBTDTO::DETAILNO,
                                         qm::batch::QMBTDTO::OPTFIELD,
                                         qm::batch::QMBTDTO::VALUE};  // QM0403
inline constexpr ValueFields kEntryValues{qm::batch::QMBTHDO::ENTRYNO,
                                          qm::batch::QMBTHDO::OPTFIELD,
                                          qm::batch::QMBTHDO::VALUE};  // QM0404
namespace setup_row = qm::setup::QMOFD;  // QM0500

}  // namespace qm::batch::adjustments
