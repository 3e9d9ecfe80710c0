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

#include "QMBCTL/layout.h"
#include "QMBTDT/layout.h"
#include "QMBTHD/layout.h"
#include "QMBTMS/layout.h"
#include "views/batch/shared/batch_view.h"
#include "framework/definition.h"
#include "framework/instance.h"
#include "host/core/date_time.h"
#include "host/core/decimal.h"

namespace qm::batch::entry {

using framework::Instance;
using framework::Status;

// The view names its own fields as its layout does.
using namespace QMBTHD;
inline constexpr int kEntryNoSize = 5, kReferenceSize = 12;
// The first field of each rate block (eight fields: functional currency,
// rate type, source currency, rate date, rate, spread, operation, date
// matching).
inline constexpr std::int32_t kBankBlock = QMBTHD::BK2GLCURHM, kEntryBlock = QMBTHD::BT2GLCURHM,
                              kMiscBlock = QMBTHD::MS2GLCURHM;

// Subview slots, in the order of the subview list (0 to 3 the composed
// partners).
enum Slot : int {
  kBatch = 0, kDetails = 1, kPayee = 2, kOptionalValues = 3, kOptions = 4, kOptionalSetup = 20,
  kDistSets = 8, kOtherEntries = 17, kTransactions = 18, kHistory = 19, kBanks = 5,
  kMiscCodes = 6, kVendors = 15, kCustomers = 16, kTaxGroups = 13, kTaxAuthorities = 21,
  kGlOptions = 14, kStatementLines = 22, kMatchGroups = 31, kTaxClasses = 25,
  kCurrencyRates = 23, kDistLines = 9,
};

// The batch control's fields the view reads and keeps up to date.
namespace batch_row = QMBCTL;

// The detail view's fields the header reads (QM0011).
namespace detail = QMBTDT;
// The payee row's key and code (QM0014).
namespace payee_key = QMBTMS;

inline constexpr std::int16_t kEftBatch = 2, kReversals = 4, kImported = 2;
inline constexpr std::int16_t kTransferBatch = 1;
// Batch sources treated apart by the checks.
inline constexpr std::int16_t kRetrieved = 1, kAdjustments = 5, kPairlineAdjustments = 7;
// Entry types: against a miscellaneous code, A/P (vendor), A/R (customer).
inline constexpr std::int16_t kApEntry = 1, kArEntry = 2;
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
  std::int16_t date_warning = 0;      // the options' SWWARNDATE
  bool rate_typed[3] = {};            // a rate typed by the user: bank, entry, misc block
  bool national_account = false;      // the customer heads a national account
  std::string transfer_currency;      // the other bank's currency in a transfer batch
  OptionalSetupKept optional_setup;   // the default optional fields' setup rows
  OptionalDefaultsDone optional_done;  // and the record they last completed
};
EntryState& StateOf(Instance& in);

// The composed batch control, or an empty pair; BatchRecord is its record,
// with the fields table the instance keeps for the slot (each field's
// shape asked once, not at every get and put).
QmViewHandle BatchOf(const Instance& in);
framework::ViewRecord BatchRecord(Instance& in);

// entry_totals.cc.
Status Insert(Instance& in);
Status Update(Instance& in);
Status Remove(Instance& in);
Status Rollup(Instance& in, std::int32_t parent_field, std::int32_t operation,
              std::int32_t own_field, const std::uint8_t* old_value,
              const std::uint8_t* new_value);
Status AddDefaultOptionalFields(Instance& in);
// PROCESSCMD kNumberTakenCommand, given by a line or the payee before its
// first write under a new entry (EntryRowTakesWrites): 0 unless the entry
// is new and another session has saved an entry under its number since
// this session read the batch; then the entry's save would be refused, and
// so is the row, the same way (35685, the pending rows given up).
Status NumberTakenCheck(Instance& in);
// The filter that selects the entry's rows in its partners (BATCHID and
// ENTRYNO, values quoted).
std::string EntryFilter(Instance& in);

// entry_rounding.cc: in a multicurrency entry whose bank or entry currency
// is not the functional currency, the differences between the entry's
// amounts and the sums of its detail lines' bank, functional and payee
// amounts go into its last detail line, which is updated (through the
// composed detail view; nothing without it or with CHARGECODE "99").
Status RoundIntoLastLine(Instance& in);

// entry_documents.cc: the document checks of an A/P or A/R entry at a save
// (its allocation, then each applied document of the current detail line
// against the open documents of its ledger); nothing for a general entry,
// in a batch being posted or without the ledger. Answers 1000 on a refusal.
Status DocumentChecks(Instance& in);

// entry_checks.cc: the validation routines (1 valid, 0 refused), the
// field-change rules, and the checks of a save.
extern const ErrorMirror kMirror;
int AcceptAll(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidEntryType(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidReference(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidTextDesc(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidDistCode(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidRateType(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidDate(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidPeriod(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidNoDetails(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidTotal(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidRate(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidSwitch(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidCurr(Instance& in, std::int32_t field, const std::uint8_t* value);
// Reads the Bank Services bank's row of `currency` (BK0002, bank code and
// currency): 0 when the bank carries it, else the read's status.
Status BankCurrencyRead(Instance& in, const std::string& currency);
// The duplicate-reference search: 0 none, 1 another unposted entry (its
// batch in *batch), 2 a transaction, 3 a cleared transaction.
int DuplicateReference(Instance& in, const std::string& reference, std::string* batch);
Status EntryFieldChanged(Instance& in, std::int32_t field);
Status AmountLimits(Instance& in);
Status EftAmount(Instance& in);

// entry_distribution.cc: the lines of the distribution set in DISTCODE
// added to the entry through the composed detail view (nothing in instance
// modes 1, 3, 6 and 10, for a blank code or without the detail view).
Status ExpandDistribution(Instance& in);

// entry_payee_lookup.cc: the look-up of MISCCODE (transfer bank, vendor,
// customer or miscellaneous code) in its validation form (fills the entry
// and its payee row) or refresh form (the currency only); ValidMisc.
Status PayeeLookup(Instance& in, const std::string& code, bool validation);
int ValidMisc(Instance& in, std::int32_t field, const std::uint8_t* value);

// entry_tax.cc: the tax group checked (`apply` false) or applied (the
// authorities, their descriptions, the reporting currency, rate type and
// rate); the tax details reset; the validation routines of the group and
// the classes; the tax reporting rate from the host's rate table (CS0006);
// the put rules of the tax fields; the detail lines' recalculation
// (PROCESSCMD of the composed detail view: 1 all tax, 2 currency amounts,
// 3 tax reporting amounts).
bool TracksTax(Instance& in);
Status TaxGroup(Instance& in, const std::string& group, bool apply);
int ValidTaxGroup(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidTaxClass(Instance& in, std::int32_t field, const std::uint8_t* value);
void ResetTaxDetails(Instance& in);
Status TaxReportingRate(Instance& in);
Status RecalculateDetails(Instance& in, std::int16_t command);
// TAXGROUP, CLASSTYPE, TAXCLASS1-5 and the tax reporting rate fields.
Status TaxFieldChanged(Instance& in, std::int32_t field);

// entry_cards.cc: the card numbers sealed before a write (the clear
// values kept to be put back after it), shown after a read, removed with
// the entry.
struct CardNumbers {
  std::string text[2];
};
Status SealCards(Instance& in, CardNumbers* clear);
void RestoreCards(Instance& in, const CardNumbers& clear);
void RevealCards(Instance& in);
Status RemoveCards(Instance& in);

// entry_currency.cc.
Status RecomputeAmounts(Instance& in);
Status BankDefaults(Instance& in);
// The batch row's class type and tax classes, and its tax group applied
// when the entry has none.
void TaxClassDefaults(Instance& in);
Status RatesFollowDate(Instance& in);
Status RateFieldChanged(Instance& in, std::int32_t field);
// The miscellaneous rate block follows the currency of the entry's code.
Status MiscCurrencyFollows(Instance& in);

}  // namespace qm::batch::entry
