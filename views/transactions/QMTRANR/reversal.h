// What the reversal views' sources share: the instance's state, the subview
// slots, and the routines each source gives the others. QM_WEB selects the
// web view (QM0072, table QMTRANRW).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "QMTRANR/layout.h"
#include "framework/instance.h"
#include "framework/routines.h"
#include "framework/view_record.h"
#include "host/core/date_time.h"
#include "host/core/decimal.h"

#ifndef QM_WEB
#define QM_WEB 0
#endif

namespace qm::transactions::QMTRANR {

using framework::Instance;
using framework::Status;
using host::core::Date;
using host::core::Decimal;

// The subview list, in order.
enum Slot : int {
  kBatchControl, kEntries, kDetails, kSubDetails, kPayees, kEntryOptions, kDetailOptions,
  kHeaders, kLines, kPosting, kBankDetails, kBankReversals, kBank, kVendors, kCustomers,
  kApBatches, kArBatches, kArRefunds, kMiscCodes, kEntryJobCost, kLineJobCost, kImports,
  kGlEntries, kGlDetails, kGlPosting, kLineOptions, kHeaderOptions, kAudit, kEntrySearch,
  kBatchSearch, kSlotCount
};

// The originating ledger document a reversed line leaves for Bank Services.
struct PendingDocument {
  bool pending = false;
  std::int16_t kind = 0;  // 1 A/P payment, 2 A/R receipt or refund, else payroll
  bool refund = false;
  std::int32_t serial = 0, line = 0;
  Decimal amount;
  std::string number, payee;
};

// A reversed line's marks, kept from its entry until the linking writes
// them with the link: the new transaction exists only after the posting,
// and the line is written once.
struct LineMarks {
  std::string bank, reference, detail;  // the line's key (reference raw)
  std::int32_t uniquifier = 0;
  Date date;
  std::string user, reason;
  Decimal original;  // ORIGAMOUNT: the line's amount
  // The transaction the run expects its posting to make for the line's
  // entry (the detail's NEWREVUNIQ as inserted); 0: none expected.
  std::int32_t expected = 0;
  bool written = false;
};

// A reversed header's marks, kept as its line's are.
struct HeaderMarks {
  std::string reference;  // raw, as the key has it
  bool reconciled = false;  // no receipt was left unmarked: status 3
  Decimal bank_amount;
  Date date;
  std::string period, reason, user;
  bool written = false;
};

// What one reversal post keeps between its entries.
struct PostRun {
  std::string first_batch, last_batch;
  std::int16_t adjustment = 0;    // SWAPADJ of the batch
  std::int16_t bank_amounts = 0;  // the entry's details take the bank amount
  bool single_reference_seen = false;
  bool partial_deposit = false;
  bool deposit = false;  // a batch of the run is a deposit's (its entries share a transaction)
  std::int32_t unmarked = 0;
  std::int32_t entries = 0;  // the reversing entries written
  // The bank's transaction counter when the run began: the posting gives
  // the n-th entry of a batch that is not a deposit's the transaction
  // numbered one past it plus n - 1, so each detail is inserted naming that
  // transaction (NEWREVUNIQ) and the posting rewrites only a detail whose
  // transaction came out otherwise. 0: not read.
  std::int32_t bank_uniquifier = 0;
  PendingDocument document;
  // The originating documents a range post reversed in Bank Services.
  bool range_reversals_open = false;
  // The reversal date, period, year and reason of the current row.
  Date date;
  std::string period, year, row_reason;
  // The marks of each transaction reversed, by its uniquifier, and of each
  // line reversed, by uniquifier and line number, for the linking.
  std::map<std::int32_t, HeaderMarks> header_marks;
  std::map<std::pair<std::int32_t, std::string>, LineMarks> line_marks;
  // The fills of the entries' and details' puts, their room kept from
  // record to record.
  framework::RecordFill entry_fill, detail_fill;
};

// The transaction the posting gives the entry being written, when the run
// read the bank's counter; else 0.
inline std::int32_t ExpectedTransaction(const PostRun& run) {
  return run.bank_uniquifier > 0 ? run.bank_uniquifier + run.entries + 1 : 0;
}

// The record of the view open on one of the slots.
inline framework::ViewRecord Rec(Instance& in, Slot slot) {
  return framework::SubviewRecord(in, slot);
}

// The transaction loaded (a copy of what the view uses of its QMTRHD row).
struct LoadedHeader {
  bool loaded = false;
  std::string bank, reference;
  std::int32_t uniquifier = 0;
  Date date;
  std::string desc, period, year, misc_code, source_currency;
  std::int16_t intertype = 0;
  std::int16_t deposit = 0;  // SWDEPBTCH
  Decimal bank_amount, tax_amount;
};

struct ReversalState {
  // The session's, read at Open.
  Date session_date;
  std::string user;
  // The parameters, kept across record initialisations and loads.
  std::string reason;
  Date rev_date;
  std::string rev_year, rev_period;
  std::int16_t range = 0;
  std::string ref_from, ref_to;
  Date date_from, date_to;
  std::int16_t single_reference = 0;  // SWSRBTCH
  std::int16_t cash_book_only = 0;    // SWCBRVONLY
  std::int16_t web = 0;               // SWFROMWEB (web view)
  // The bank of the last load.
  bool bank_read = false;
  std::string bank;
  Date period_start, period_end;
  std::string tax_group;
  std::int16_t clearing_accounts = 0;  // SWCLRACCT
  LoadedHeader header;
  // The marked rows of the bank: their count and bank amount plus tax.
  std::int32_t marked = 0;
  Decimal marked_total;
  PostRun run;
  // Bank Services reversals: open and numbered for the life of the instance.
  bool reversals_open = false;
  std::int32_t reversal_counter = 0;
  // The bank whose work rows this instance holds (its named lock), or empty.
  std::string held_bank;
};

ReversalState& StateOf(Instance& in);

// The fiscal year (4) and period (2) texts of a date; false when the
// calendar cannot place it.
bool FiscalOf(const Instance& in, Date date, std::string* year, std::string* period);
// 2024/03/07.
std::string DateText(Date date);

// The computed fields refilled from the instance (record initialisation,
// the end of a load or of marking).
void RefreshComputed(Instance& in);
// The selected-row fields.
void SetSelected(Instance& in, std::string_view reference, std::string_view receipt,
                 std::string_view payer, std::string_view cheque);

// Commands (reversal_load.cc).
Status Load(Instance& in);
Status Mark(Instance& in, bool mark);
Status DeleteBankRows(Instance& in, const std::string& bank);
// A web request's command 4 runs on an instance of its own with every
// parameter put: the bank is read and the transaction named by the record
// kept (a single transaction loaded), the rows of the bank held, the
// reversal date, period and year the caller put kept.
Status PrepareForWeb(Instance& in);
// The reversal of what is marked (reversal_post.cc).
Status Post(Instance& in);
// Gives back the bank lock the instance holds on its work rows.
void ReleaseBankRows(Instance& in);

// Reads the transaction header of bank, reference and uniquifier into the
// header slot's record (the read's status) and keeps a copy.
Status ReadHeader(Instance& in, const std::string& bank, const std::string& reference,
                  std::int32_t uniquifier);
void KeepHeader(Instance& in);
// Reads the transaction line of bank, reference, uniquifier and detail into
// the line slot's record (the read's status).
Status ReadLine(Instance& in, const std::string& bank, const std::string& reference,
                std::int32_t uniquifier, const std::string& detail);
// The payer's name by INTERTYPE (0 miscellaneous code, 1 vendor, 2
// customer); empty when there is none.
std::string PayerName(Instance& in, const std::string& code, std::int16_t intertype);
// The filter of a transaction's lines, every value quoted.
std::string LinesFilter(const std::string& bank, const std::string& reference,
                        std::int32_t uniquifier);
std::string DateFilter(Date d);

// The builders of a reversal entry (reversal_entries.cc): one entry of the
// batch for the given lines of the transaction in the header slot (each
// not yet reversed), the lines' marks kept for the linking. 1000 when none
// was written.
Status WriteEntry(Instance& in, const std::vector<std::string>& lines, const std::string& receipt);
// The lines of the transaction in the header slot not reversed before nor
// by this run: every line, or the lines of one receipt.
Status LinesOf(Instance& in, const std::string& receipt, std::vector<std::string>* lines);

// The reversal in Bank Services of a pending originating document
// (reversal_ledgers.cc), and the end of a range post's reversals.
Status ReverseInBankServices(Instance& in);
Status FinishBankServices(Instance& in);

// Own-record requests (the instance's own table).
Status Own(Instance& in, std::int32_t operation, const char* filter = nullptr,
           std::int32_t word4 = 0);

// Message numbers.
inline constexpr std::int32_t kMsgCaption = 38200, kMsgReversing = 38201, kMsgReasonBlank = 38202,
                              kMsgPeriodLocked = 38204, kMsgBeforeTransaction = 38205,
                              kMsgOutsidePeriod = 38206, kMsgDepositLoad = 38219,
                              kMsgBankMissing = 38230, kMsgCannotOpen = 38235,
                              kMsgRowBeforeTransaction = 38238, kMsgMeterRefused = 37343,
                              kMsgBankInUse = 38385, kMsgRightsRefused = 10123;

}  // namespace qm::transactions::QMTRANR
