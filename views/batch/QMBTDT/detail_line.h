// QM0011 detail lines (table QMBTDT): what the parts of the view share.
//
// The view is split by concern: detail_line_definition.cc (the record, keys,
// presentations, subviews and roll-up pairs), detail_line.cc (Open, record
// initialisation with the entry's and batch's context, the field-change
// rules, Process and the library), detail_checks.cc (the validation routines
// and the checks of a save), detail_defaults.cc (the source code defaults
// and the account check), detail_totals.cc (Insert, Update, Delete and the
// roll-up into the entry header), detail_currency.cc (the line's amounts in
// the functional, bank, payee and reporting currencies), detail_tax.cc
// (the tax of a line over up to five authorities and the commands over the
// whole entry) and detail_children.cc (the line's applied documents and
// job-cost lines).
//
// A line keeps one signed DTLAMOUNT (positive a debit, negative a credit)
// and its two never-negative sides DEBITAMT and CREDITAMT.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "QMBCTL/layout.h"
#include "QMBTDT/layout.h"
#include "QMBTHD/layout.h"
#include "views/batch/shared/batch_view.h"
#include "framework/definition.h"
#include "framework/instance.h"
#include "framework/view_record.h"
#include "host/core/decimal.h"

namespace qm::batch::line {

using framework::Instance;
using framework::Status;
using host::core::Decimal;

// The view names its own fields as its layout does. Fields of five
// authorities are the first of five in a row (authority n is the first + n - 1).
using namespace QMBTDT;
inline constexpr int kAuthorities = 5;
inline constexpr int kAmountSize = 10, kAmountDecimals = 3;
inline constexpr int kRateSize = 8, kRateDecimals = 5;
inline constexpr int kAccountSize = 45, kCodeSize = 12;

// Subview slots, in the order of the subview list: 0 to 3 the composed
// partners, 4 the batch control (taken from the entry header, never
// opened here), the others opened when first needed.
enum Slot : int {
  kHeader = 0, kSubDetails = 1, kJobCost = 2, kOptionalValues = 3, kBatchSlot = 4,
  kOwnAccounts = 7, kBanks = 8, kSourceCodes = 9, kMiscCodes = 10, kOptionalSetup = 11,
  kGlAccounts = 14, kGlCurrencies = 15, kGlLedgers = 16, kTaxAuthorities = 17,
  kTaxCalculation = 18, kTaxGroups = 19, kTaxRates = 20, kTaxClasses = 21,
};

// The entry header's fields (QM0010) the view reads and puts.
namespace hdr = QMBTHD;

// The batch control's fields (QM0009) the view reads.
namespace ctl = QMBCTL;

// Batch sources (the batch control's ENTRYTYPE) the rules treat apart.
inline constexpr std::int16_t kRetrieved = 1, kReversals = 4, kAdjustments = 5,
                              kPairlineAdjustments = 7, kTransferred = 8;
inline constexpr std::int16_t kTransferBatch = 1;
// Entry types: against a miscellaneous code, A/P (vendor), A/R (customer).
inline constexpr std::int16_t kGlEntry = 0, kApEntry = 1, kArEntry = 2;
// Tax methods (SWMANLTX): calculated, entered, a tax-only line.
inline constexpr std::int16_t kTaxCalculated = 0, kTaxEntered = 1, kTaxOnly = 2;
inline constexpr std::int16_t kSalesClassType = 1;
// The detail view's own instance mode that skips its computed fields.
inline constexpr std::int16_t kModeNoCalcFields = 5;

// One authority of the entry's tax group, as the tax calculation keeps it.
struct TaxAuthority {
  std::string code, reference, description, recoverable_account, expense_account;
  std::int16_t group_switch = 0, group_switch2 = 0;
  bool recoverable = false, expensed = false;
  Decimal recoverable_rate;
};

// The view's state of one instance: the entry's and batch's context taken
// at every record initialisation, the flags of the computed switches and
// the tax calculation's work area.
struct LineState {
  // Entry context (from the composed entry header).
  std::int16_t entry_type = 0, btype = 0, class_type = 1, class_axis = 1, sw_posted = 0;
  std::string bank_code, source_currency;
  std::array<std::string, kAuthorities> authorities;
  // Batch context (from the batch control the entry header names).
  QmViewHandle batch{};
  bool tax_track = false;
  std::int16_t batch_source = 0, batch_type = 0, sw_mcon = 0, sw_clr_acct = 0,
               sw_clr_acc_pj = 0, sw_dflt_srce = 0, def_tax_meth = 0;
  std::string acct_trf_clr, acct_ar_clr, acct_ap_clr, acct_bank, def_src_code;
  // The default account of the last applied source code; the account
  // before the running put of ACCTID.
  std::string default_account, previous_account;
  bool no_defaults = false;  // SWNODEFS put to 1
  bool no_tax_checks = false;  // SWNOTAXVAL put non-zero
  bool keep_sign = false;      // a credit entered on an A/R line keeps its payee sign
  // The tax calculation's work area.
  std::array<TaxAuthority, kAuthorities> tax;
  int tax_count = 0;
  std::string tax_group;
  // Guards: the view is putting the header's CLASSTYPE itself, or a
  // functional amount is re-deriving the entry's rate (command 2 off).
  bool putting_class_type = false, rederiving_rate = false;
  OptionalSetupKept optional_setup;  // the default optional fields' setup rows
  OptionalDefaultsDone optional_done;  // and the record they last completed
  // The fields of the header and batch views the line reads (each view's
  // asked once) and the lists of those EntryContext and BatchContext read
  // in one request each, kept across the record defaults as the setup rows
  // are: the next record reads the same lists' values again.
  framework::FieldTables fields;
  framework::RecordRead header_read, batch_read;
};
LineState& StateOf(Instance& in);

// The composed entry header, or an empty pair.
QmViewHandle HeaderOf(const Instance& in);
bool Multicurrency(const Instance& in);
std::string Functional(const Instance& in);

// Amounts of the record: Amount and SetAmount of batch_view.h.
void ZeroAmount(Instance& in, std::int32_t field);
// The entry's context from the composed header (its type, class type and
// axis, bank, source currency, authorities and batch control) and the
// batch's context from that batch control, into the instance's state, each
// view's fields read in one request. EntryContext answers the header's
// fields it read, its batch, entry number and miscellaneous code among them.
const framework::RecordRead& EntryContext(Instance& in, QmViewHandle header);
void BatchContext(Instance& in);
// The line is the allocation line of an A/P or A/R entry.
bool AllocationLine(Instance& in);
// The account an entry's allocation line must carry: the batch's A/P or
// A/R clearing account when the bank clears through one, else the bank's
// own account.
std::string ClearingAccount(const LineState& st);

// detail_line_definition.cc.
extern const framework::ViewDefinition kDefinition;
extern const framework::LibraryConstants kConstants;

// detail_checks.cc: the validation routines (1 valid, 0 refused) and the
// tax checks of a save.
extern const ErrorMirror kMirror;
int AcceptAll(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidSrce(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidAcctIdField(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidSwCash(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidMiscCode(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidBaseTax(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidTaxClass(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidTaxIncl(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidAmtTax(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidTotUnappl(Instance& in, std::int32_t field, const std::uint8_t* value);
Status SaveTaxChecks(Instance& in);
// The filter of the current line's children (its BATCHID, ENTRYNO and
// DETAILNO), values quoted.
std::string LineFilter(Instance& in);
// Deletes every applied document of an A/P or A/R line (the sub-details
// view composed in slot 1), one at a time with the line updated after each
// (unless the entry is posted); answers the first failure.
Status DeleteSubDetails(Instance& in);
// A put of SWJOB: 0 takes the line's job-cost lines away, 1 makes it a
// project line; either way TOTUNAPPL becomes what is not yet distributed.
Status ProjectLine(Instance& in);

// detail_defaults.cc: the account check (1 valid, 0 refused; the account's
// description into ACCTDESC either way) and the source code defaults.
int ValidAcctId(Instance& in, const std::string& account);
// The source code record (QM0004) read into *v: 100 when the view cannot
// be opened, 1000 when the code is not found.
Status ReadSourceCode(Instance& in, const std::string& code, QmViewHandle* v);
Status GetSrceDefaults(Instance& in, const std::string& code, bool check_only);
Status DefaultSourceCode(Instance& in);

// detail_totals.cc.
Status Insert(Instance& in);
Status Update(Instance& in);
Status Remove(Instance& in);
Status Rollup(Instance& in, std::int32_t parent_field, std::int32_t operation,
              std::int32_t own_field, const std::uint8_t* old_value,
              const std::uint8_t* new_value);
Status AddDefaultOptionalFields(Instance& in);

// detail_currency.cc: CalculateMCValue of one line field (the field
// numbers of its table: 11, 30, 31 the amount, 59 to 63 ... ) and the
// commands over the entry's amounts.
Status CalculateMCValue(Instance& in, std::int32_t field, bool reporting = false);
Status RecalculateEntryCurrency(Instance& in);   // command 2
Status AmountsFromPayee(Instance& in);           // command 5
Status RederiveEntryRate(Instance& in, const Decimal& old_functional);

// detail_tax.cc.
Status CalcLineTax(Instance& in);
// The tax step wrapped by the excluded tax (the excluded tax itself moves
// the entry header's totals through the roll-up).
Status TaxStep(Instance& in);
Status TaxOnlyStep(Instance& in);
void ClearLineTax(Instance& in);
void ResetLineTax(Instance& in);
Status ReCalcAllTax(Instance& in);               // command 1
Status RecalculateEntryReporting(Instance& in);  // command 3
int CheckTaxClass(Instance& in, int n, std::int16_t tax_class, bool report);
int CheckTaxInclSw(Instance& in, int n);
// Runs `step` on every line of the current line's entry (browse and fetch
// on the own instance), updating each; answers the last step's status.
Status ForEachEntryLine(Instance& in, Status (*step)(Instance&));

}  // namespace qm::batch::line
