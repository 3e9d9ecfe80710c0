// The batch posting of a run: the batch loop (BatchesPost, BctlUpdate),
// the entries of a batch (BtchRead with the entry check), the detail loop,
// the transaction writers (QMTRHD, QMTRDT, QMTRSD, QMTRAU with optional
// fields), the posting journal (QMPJHD, QMPJDT) and the posting errors
// (QMPERR), wired to the QM G/L entry writers.
//
// Everything runs inside the run's database transaction on the run's slots
// (posting.h). Each entry runs under a savepoint of its own: an entry that
// is refused is rolled back to it, together with the run state it changed
// (BatchRun::EntrySnapshot), before its posting-error row is written, so a
// refused entry leaves nothing of what its writers had produced.
//
// The writers of later work sit behind one seam each (BatchSeams): until
// they are built, a seam that would have to write refuses its entry (error
// kind 16) and one that has nothing to write answers 0.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/chain.h"
#include "framework/view_record.h"
#include "views/glentries/shared/gl_writers.h"
#include "ledger_dispatch.h"
#include "posting.h"

namespace qm::posting {

inline constexpr int kReferenceSize = 12;

// Updates the record of `r` when a put changed it since it was read (its
// Dirty), or when Dirty cannot tell; a record as read is not written again.
Status UpdateIfChanged(const framework::ViewRecord& r);

// Error kinds of the posting-error rows.
namespace kind {
inline constexpr std::int16_t kBankUnreadable = 0, kBankAccount = 2, kDuplicate = 6,
                              kBlankReference = 7, kDetailAccount = 11, kDetailRefused = 16,
                              kBankSecurity = 19, kBankInactive = 20, kPeriod = 21;
}  // namespace kind

// What the run keeps of the bank of the current batch.
struct BatchBank {
  std::string code, account, account_description;
  std::int16_t inactive = 0, keep_alloc = 0, dup_check = 0, tax_track = 0;
  host::core::Date period_start{}, period_end{};
};

// The run's batch-posting state (the session's, reset by BatchesPost).
struct BatchRun {
  std::string bank_lock;  // the bank lock held; empty: none
  std::string batch_lock;
  std::int32_t error_counter = 0;  // the run's posting-error rows (POSTENTRY)

  // The batch.
  std::string batch_id, batch_desc, source_ledger;
  std::int16_t batch_source = 0, batch_type = 0, batch_status = 0, single_ref = 0;
  std::int16_t multi_lock = 0;
  std::int32_t cnt_entry = 0;
  bool deposit = false, reversal = false, adjustment = false;
  std::string deposit_ref;  // 12
  bool header_started = false, batch_accepted = false;
  int entries_in_batch = 0, errors_in_batch = 0;
  BatchBank bank;

  // The entry.
  std::string entry_no, entry_ref;  // 5, 12
  std::int16_t error_kind = 0;
  int entry_errors = 0;
  bool printed_cheque = false, payee = false, first_detail = true;
  bool header_pending = false;  // its header to be inserted by TrnsHdrUpdate
  host::core::Decimal detail_total, bank_amount;
  std::string entry_desc, entry_comments;
  std::string ledger_batch, ledger_entry;  // the sub-ledger batch and entry numbers
  std::int32_t gl_entry_no = 0;            // the entry's QM G/L entry number

  // The G/L entry writers and the values they take.
  glentries::GLEntryWriter gl;
  glentries::GLBank gl_bank;
  glentries::GLEntry gl_entry;
  glentries::GLDetail gl_detail;

  // The ledger documents' batches (ledger_dispatch.h).
  LedgerRun ledgers;
};

BatchRun& BatchRunOf(Instance& in);
// The filter of the current entry's rows (batch and entry, quoted).
std::string EntryFilter(const BatchRun& b);
// The filter of the current entry's rows under its detail `detail_no`.
std::string DetailFilter(const BatchRun& b, std::string_view detail_no);
// Whether every optional field of the current entry's header is one a
// document of `ledger` at setup `location` does not take (ledger_fields_left_out),
// by the rows the run's first copy of them this entry held
// (WriterFills::header_values): then the ledger's copy of them has nothing
// to write and need not read them again. False when the rows are not held.
bool LedgerFieldsAllLeftOut(Instance& in, std::string_view ledger, std::int16_t location);

// The G/L account check: with Sage G/L inactive the account must be in
// QMACCT (the description is left as it was), with it active in GL0001
// (its description). 0 found, 1000 not.
Status FindGLAcctRecord(Instance& in, std::string_view account, std::string* description);

// ---- The batch loop (batch_loop.cc) ----
Status BctlUpdate(Instance& in);
// Releases the batch lock held (nothing when none).
void BatchUnlock(Instance& in);
// The posting lock of a bank: its code and "_P", cut to 12 characters.
std::string BankLockName(std::string_view code);

// ---- Entries (entries.cc) ----
// Posts the entries of the current batch: 0, or 1000 when the run fails
// (the run-failed flag set).
Status BtchRead(Instance& in);
// The entry reference of a typed REFERENCE: trimmed and right-aligned in 12
// as text (never read as a number).
std::string EntryReference(std::string_view typed);
// The deposit reference of an entry without a reference in a deposit batch.
std::string DepositEntryReference(std::string_view batch_id, std::string_view entry_no,
                                  std::int16_t entry_type);
// The deposit number of a deposit batch: right-aligned in 12 without a
// prefix, else zero-filled to 12 with the prefix over the first two.
std::string DepositNumberText(std::int32_t number, std::string_view prefix);

// ---- Writers (writers.cc) ----
// The session's user; the fiscal period of the session date, two digits
// ("00" when the calendar has none).
std::string SessionUser(const Instance& in);
std::string SessionPeriod(const Instance& in);
Status TrnsHdrInit(Instance& in);
Status TrnsHdrAdd(Instance& in);
Status TrnsHdrGet(Instance& in);
Status TrnsHdrChqUpdate(Instance& in);
Status TrnsHdrUpdate(Instance& in);
// With `reconciled`, the audit row's RECONCILED (else the header's).
Status TrnsAuditAdd(Instance& in, const std::int16_t* reconciled = nullptr);
Status TROptHdrAdd(Instance& in);
Status PJOptHdrAdd(Instance& in);
Status TrnsDtlAdd(Instance& in);
Status TrnsDtlSubAdd(Instance& in);
Status PostJrnlHdrAdd(Instance& in);
Status PostJrnlDtlAdd(Instance& in);
// One posting-error row with the run's current error kind and `text`;
// 1000 when it cannot be written.
Status PostErrAdd(Instance& in, std::string_view text = {});
// The deposit's single header, after the batch's last entry.
Status DepositHeaderInsert(Instance& in);

}  // namespace qm::posting
