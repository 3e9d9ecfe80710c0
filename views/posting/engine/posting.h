// The posting engine of QM0095 (QMPOST): what its routines share. The view
// (views/posting/QMPOST) holds the record and hands Process to Dispatch;
// everything a run does is here, in routines a test calls directly.
//
// A run's state (RunState) is the session's (Session::ModuleState): one run
// per session at a time, nothing shared between the sessions of a process.
// Runs of different sessions of one company are kept apart by the named lock
// "QMPOST".
//
// Every routine works on the QMPOST instance of the run, answers a 16-bit
// view status (0, a warning 10 or a negative value is success) and throws
// nothing. Every view it writes through is one of the instance's
// stand-alone slots, opened on the instance's session and database link, so
// that everything a run writes is inside the run's one database transaction.
#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "QMPOST/layout.h"
#include "framework/chain.h"
#include "framework/definition.h"
#include "framework/instance.h"
#include "framework/standalone_slots.h"
#include "framework/status_rules.h"
#include "framework/view_record.h"
#include "host/core/date_time.h"
#include "host/core/decimal.h"
#include "host/core/text.h"
#include "host/runtime/request.h"

namespace qm::posting {

using framework::Chain;
using framework::Instance;
using framework::IsError;
using framework::Status;
using framework::SubviewRecord;
using framework::ViewRecord;
// The pair of an open stand-alone slot (zero when it is not open).
using framework::standalone::SubviewPair;
// The former name of another view's record here.
using host::core::Fixed;
using host::core::Date;
using host::core::Decimal;
using host::core::DifferenceOf;
using host::core::SumOf;
using host::core::Trimmed;

// The QMPOST record, numbered from 1: the numbers of its layout.h.
enum Field : std::int32_t {
  kBankCodeFr = QMPOST::BANKCODEFR, kBankCodeTo = QMPOST::BANKCODETO,
  kBatchIdFr = QMPOST::BATCHIDFR, kBatchIdTo = QMPOST::BATCHIDTO, kDateFrom = QMPOST::DATEFROM,
  kDateTo = QMPOST::DATETO, kEntryNo = QMPOST::ENTRYNO, kGlSequence = QMPOST::GLSEQUENCE,
  kPostRange = QMPOST::POSTRANGE, kPostType = QMPOST::POSTTYPE, kSwErrBtch = QMPOST::SWERRBTCH,
  kSwGetRange = QMPOST::SWGETRANGE, kChkStatus = QMPOST::CHKSTATUS,
  kChkNoLines = QMPOST::CHKNOLINES, kChkStartNo = QMPOST::CHKSTARTNO, kSwRecon = QMPOST::SWRECON,
  kSwConsol = QMPOST::SWCONSOL, kSwEftAdv = QMPOST::SWEFTADV, kChkSource = QMPOST::CHKSOURCE,
  kChkStyle = QMPOST::CHKSTYLE, kChkLines = QMPOST::CHKLINES, kChkEndNo = QMPOST::CHKENDNO,
  kChkLastVal = QMPOST::CHKLASTVAL, kUniquifier = QMPOST::UNIQUIFIER,
  kChkPrefix = QMPOST::CHKPREFIX, kSwPostDup = QMPOST::SWPOSTDUP, kSwRevBatch = QMPOST::SWREVBATCH,
  kRevReason = QMPOST::REVREASON, kGlBatchId = QMPOST::GLBATCHID, kSwUpdtBank = QMPOST::SWUPDTBANK,
  kSwChkRef = QMPOST::SWCHKREF, kSwUnposted = QMPOST::SWUNPOSTED, kSwLockTr = QMPOST::SWLOCKTR,
  kSwAdjBatch = QMPOST::SWADJBATCH, kEftWebUrl = QMPOST::EFTWEBURL,
  kEftXptFile = QMPOST::EFTXPTFILE, kEftXptPath = QMPOST::EFTXPTPATH,
  kSwFromWeb = QMPOST::SWFROMWEB,
};
inline constexpr int kFieldCount = kSwFromWeb;
inline constexpr int kBankCodeSize = 12;
inline constexpr int kBatchIdSize = 6;
inline constexpr int kEntryNoSize = 5;

// POSTTYPE values with a command of their own; every other value runs the
// posting run.
inline constexpr std::int16_t kPost = 0, kPostNoGlCheck = 1, kCheques = 2, kEftRecreate = 3,
                              kPrintStatus = 4, kRangeCheck = 5;
// CHKSTATUS: void and alignment cheques are numbered; accepted ones posted.
inline constexpr std::int16_t kChequesAccepted = 2;
// The batch source (ENTRYTYPE of QMBCTL) of reversal batches.
inline constexpr std::int16_t kReversalSource = 4;
// POSTRANGE 2 keeps the range as the caller put it.
inline constexpr std::int16_t kRangeAsPut = 2;

// The subview list: one slot per view the engine opens, in this order.
// Several roto IDs are opened more than once as separate instances (the
// batches being posted, the transfer batch and the error batch; three
// transaction headers).
enum Slot : int {
  kOptions,
  // The batches being posted.
  kBatchControl, kBatchHeader, kBatchDetail, kBatchSubDetail, kBatchAdjustments, kBatchPayee,
  kBatchJobSub, kBatchJobDetail,
  kPostErrors, kMiscCodes, kBank,
  kTrHeader, kTrHeaderSearch, kTrHeaderAdj, kTrDetail, kTrSubDetail, kTrJobCost, kTrAudit,
  kBatchDetailValues, kBatchHeaderValues, kTrDetailValues, kTrHeaderValues,
  kTaxAuthorities, kOptFieldSetup, kOptFieldHeaders, kEftPayees,
  kGlAccounts, kGlAccountsExt, kAccounts,
  kRegisters, kForms, kBkBanks,
  kPjHeader, kPjDetail, kPjSubDetail, kPjJobCost, kPjDetailValues, kPjHeaderValues,
  // The transfer batch written for bank transfers.
  kTrfControl, kTrfHeader, kTrfDetail, kTrfPayee, kTrfHeaderValues, kTrfDetailValues,
  // The error batch.
  kErrControl, kErrHeader, kErrDetail, kErrSubDetail, kErrAdjustments, kErrPayee,
  kErrJobDetail, kErrJobSub, kErrHeaderValues, kErrDetailValues,
  // QM G/L entries.
  kGlCompany, kGlEntries, kGlDetails,
  kStatementLines, kStatementGroups, kBankAdjustments,
  kBkCurrencies,
  // Sage A/R.
  kAR0041, kAR0042, kAR0044, kAR0045, kAR0043, kAR0061, kAR0406, kAR0170, kAR0140, kAR0141,
  kAR0142, kAR0143, kAR0145, kAR0500, kAR0036, kAR0403,
  // Sage A/P.
  kAP0030, kAP0031, kAP0033, kAP0034, kAP0032, kAP0048, kAP0406, kAP0500,
  // Sage Project and Job Costing.
  kPM0054, kPM0055, kPM0523, kPM0524, kPM0420, kPM0422, kPM0421, kPM0423, kPM0021, kPM0111,
  kPM0500,
  // Tax tracking.
  kTX0011, kTX0012,
  // Outside a run: the bank a put names, the ready batches SWGETRANGE reads.
  kBankCheck, kRangeBatches,
  // The transfer to G/L: the G/L batch views and a second set of QM G/L
  // entry views for the consolidation.
  kGlBatches, kGlHeaders, kGlLines, kGlOptions, kGlSources, kGlLineValues, kGlPost,
  kGlCompany2, kGlDetails2, kGlEntries2,
  // After the commit: the posting of the ledger batches the run created.
  kAP0040, kAR0049, kAR0150, kPM0900,
  // The ledger documents' own readers of the entry's applied documents,
  // their adjustments and the entry's optional fields (not composed: a
  // view composed below the detail lines browses nothing of the entry).
  kLedgerSubDetails, kLedgerAdjustments, kLedgerHeaderValues,
  // The job-cost writers' own readers (as above): the job-cost split of the
  // details and of the applied documents, the details' optional fields.
  kLedgerJobDetails, kLedgerJobSubDetails, kLedgerDetailValues,
  // The EFT writer: the EFT bank, the format header and its lines.
  kEftBanks, kEftFormats, kEftFormatLines,
  kSlotCount,
};

// The options record as a run reads it (OptionsRead).
struct RunOptions {
  std::int32_t npstseqn = 0;    // the run's posting sequence
  std::int32_t glconsoln = 0;
  std::int16_t trnsfrgl = 0, consoldate = 0, autopostgl = 0, appntobtch = 0, frcbtchlst = 0,
               autopostap = 0, autopostar = 0, autopostpm = 0;
};

// Running totals of a batch, in the bank's currency (cleared when a batch
// starts) and the run's counters the writers fill.
struct RunTotals {
  host::core::Decimal batch, printed_cheques, before_period, in_period, reconcilable,
      adjusted_reconciled, matched_lines, reconciled_lines;
  std::int32_t uniquifier = 0;  // the bank's transaction counter as the writers left it
  // Statement lines of variances linked by the run so far (each takes the
  // next number as its ALLOCCOUNT).
  std::int32_t allocations = 0;
};

// The writers' whole records: each record a writer fills (a transaction or
// journal row, its audit, applied-document and optional-field rows) goes to
// its view in one request, its values copied from the batch read in one
// request per batch view. A fill per writer, its lists kept from record to
// record for the run.
struct WriterFills {
  framework::RecordFill header, audit, detail, sub_detail, journal_header, journal_detail,
      values;
  // The ledger documents' applied lines and the journal's sub-detail of
  // each.
  framework::RecordFill ledger_line, journal_sub_detail;
  // The blocks copied whole (the entry's currency and tax fields into its
  // transaction and journal headers, a detail's tax fields into its lines),
  // their names resolved once per run.
  bool maps_made = false;
  // The entry's header optional fields as the first of its two headers
  // that take them (journal and transaction) read them, for the other: the
  // rows of `header_values_filter` (empty: none read), each field with its
  // shape and value as read. Forgotten at the start of each entry.
  struct HeldValue {
    std::string_view name;
    framework::FieldShape shape;
    std::vector<std::uint8_t> value;
  };
  std::string header_values_filter;
  std::vector<std::vector<HeldValue>> header_values;
  // A block copied whole into a transaction or journal view (the entry's
  // currency and tax fields into a header, a detail's tax fields into a
  // line): its copy map, and the shapes of its fields on both sides with
  // room for their values, resolved for the pair of views last filled, with
  // the values a new record of the target holds (BlockPut, writers.cc).
  struct BlockCopy {
    framework::CopyMap map;
    std::vector<std::string> names;
    QmViewHandle from_view{0, 0}, to_view{0, 0};
    bool usable = false;       // every field on both sides
    bool initialised = false;  // to_values holds a new record's values
    std::vector<framework::FieldShape> from, to;
    std::vector<std::int32_t> from_ids, from_sizes, to_ids, to_sizes;
    std::vector<std::uint8_t> from_values, to_values;
  };
  BlockCopy header_block, journal_block, line_tax, journal_line_tax;
  framework::RecordFill block;
  // The entry and the detail as the G/L writers take them, each read whole
  // (their lists keep their room from entry to entry).
  framework::RecordRead gl_entry_read, gl_detail_read;
};

// A run's state, the session's; set up afresh by each run (RunBegin).
struct RunState {
  // The range copied from the record.
  std::string bank_from, bank_to, batch_from, batch_to;
  // The batch and entry being posted, for the diagnostics; blank between
  // batches.
  std::string batch = std::string(kBatchIdSize, ' ');
  std::string entry = std::string(kEntryNoSize, ' ');
  std::int16_t batch_type = 0;  // BATCHTYPE of the current batch
  std::string program = "QMPOST  ";
  std::string log_key;           // company ID (6) + program (8)
  std::int32_t log_entry = 0;    // 0: no entry
  std::string log_text;          // the entry's last text (199)
  Status log_status = 0;         // the log's last answer (the diagnostics keep it)

  std::int16_t post_type = 0;
  bool in_transaction = false;
  bool running = false;          // between the start of a run and its end

  // Counters, zeroed by the batch loop.
  int batches_posted = 0;
  int entries_processed = 0;
  int entries_refused = 0;
  int errors_written = 0;
  int something_posted = 0;
  int eft_files = 0;
  int eft_errors = 0;
  bool batch_passed = false;
  bool run_failed = false;

  RunOptions options;
  RunTotals totals;
  // The G/L batch the transfer wrote, posted after the commit.
  std::string gl_batch;
  WriterFills fills;
  // The entry header's optional fields a ledger's document does not take
  // (the cash book's setup leaves them out, or the ledger's setup has no
  // row for them at the document's location), by LedgerFieldKey: found at
  // the first entry with the field and not looked up again. The run holds
  // the company's write lock and writes no setup row, so the answer stands
  // until the run ends; a field taken is looked up at every entry as ever.
  std::set<std::string, std::less<>> ledger_fields_left_out;
};

// The key of ledger_fields_left_out: the ledger ("AP", "AR"), the setup
// location and the optional field.
std::string LedgerFieldKey(std::string_view ledger, std::int16_t location,
                           std::string_view field);

// The subview list of QMPOST: the roto ID of each slot, in Slot order.
std::span<const framework::SubviewEntry> PostingSubviews();

// The state of the instance's session (a fresh one without a session).
RunState& RunStateOf(Instance& in);


// Field checks and hooks of the view (process.cc).
// BANKCODEFR and BANKCODETO: the bank must be one the user may use (37364
// with the user and the code when bank security refuses it, 37320 when it
// cannot be read); instance mode 10 takes any code. Answers 1 accepted, 0
// refused (the field keeps its value).
int ValidBankCode(Instance& in, std::int32_t field, const std::uint8_t* value);
// After a put of SWGETRANGE (whatever its value): the range of ready
// batches, unless POSTTYPE is 2 or 4 or POSTRANGE is 2. 1000 without a
// message when no batch is ready; the range is then unchanged.
Status FillReadyRange(Instance& in);
// Process: the command of POSTTYPE.
Status Dispatch(Instance& in);
// Close: what Process began with the host session (nothing kept here).
Status CloseRun(Instance& in);
}  // namespace qm::posting
