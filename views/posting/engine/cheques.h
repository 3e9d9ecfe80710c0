// Cheque and receipt numbering, print status and the acceptance of printed
// cheques.
//
// Forms are numbered from their form location (QMFORM: bank, record type
// "C" cheques or "R" receipts, the record's UNIQUIFIER; never the "EFT"
// location). A number is issued as a 12-character text: cheques and
// receipts without a prefix right-aligned, receipts with a prefix
// zero-filled to 12 digits with the prefix written over their start
// ("RC0000000057"). Every form used is listed in the register (QMREGR,
// one row per type, reference and bank; a row that exists is left as it
// is) and moves the location's NEXTNO on by one; a spoiled (void) or
// alignment cheque becomes a transaction of its own (no amounts, reconciled
// at once when void).
//
// The commands (cheque numbering, POSTTYPE 2 with CHKSTATUS 0 or 1, and the
// receipt print status, POSTTYPE 4) run inside the transaction Process
// begins for them; the acceptance of printed cheques (POSTTYPE 2, CHKSTATUS
// 2) is a reduced posting run whose seams call the routines below.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "batch_posting.h"

namespace qm::posting {

// The numbering state of the session's current command or run.
struct ChequeRun {
  std::int64_t issued = 0;         // the issued number
  std::string issued_text;         // 12
  std::string prefix;              // the form's PREFIX, trimmed
  bool fresh = false;              // the next number was read since the last advance
  bool selected = false;           // the acceptance check selected the current entry
  bool accepted = false;           // its cheque transaction was written
  std::string accepted_reference;  // the accepted cheque's number (12)
  // The bank of the batch as the void cheques need it.
  std::string void_source, void_account;
  std::int16_t dup_cheques = 0, dup_receipts = 0;
};

ChequeRun& ChequeRunOf(Instance& in);

// The 12-character text of an issued number (see above).
std::string IssuedNumberText(std::int64_t number, std::string_view prefix, bool cheque);
// The void stubs an entry of `lines` lines needs beyond its first form:
// (lines - 1) / per_form with CHKSTYLE 1 or 2 and per_form above 0, else 0.
int ExtraStubCount(std::int32_t lines, std::int16_t style, std::int16_t per_form);

// The next number of the batch's bank's form location into ChequeRun and
// CHKSTARTNO. No location: 38067, and numbers from twelve zeros.
Status NextNumber(Instance& in);
// NEXTNO of the location one past the number it holds (no location: 0).
// A number that would need a 13th digit is refused (1000).
Status AdvanceNumber(Instance& in);
// The register row of the current entry and issued number, with CHKSTATUS.
Status RegisterRow(Instance& in);
// One void (CHKSTATUS 0) or alignment (1) cheque for the current entry.
Status VoidAlignCheque(Instance& in);
// The void stubs of the current entry beyond its first form.
Status ExtraStubForms(Instance& in);

// Reads the bank into the run for the commands, the void cheques and the
// reference checks; *counter (when given) is its transaction counter.
Status BankRead(Instance& in, std::string_view code, std::int32_t* counter);
// A command's state set up and its views opened (POSTTYPE 2 and 4: up to
// the form locations and Bank Services' banks): 0, or 1000 with every view
// closed. CommandEnd closes them and answers 0 or 1000 by `s`.
Status CommandBegin(Instance& in);
Status CommandEnd(Instance& in, Status s);

// The acceptance run's seams.
enum class ChequeSelection { kSelected, kNotSelected, kFailed };
// The entry check of an acceptance run (sets the entry reference).
ChequeSelection ChequeEntryCheck(Instance& in, const ViewRecord& h);
// The accepted cheque's header: its number, POSTSEQ -1, POSTENTRY 0,
// SWCHQPRN 1.
Status ChequeHeaderInit(Instance& in, const ViewRecord& tr);
// After the accepted cheque's header was inserted: register row, advance,
// extra stubs; the header read again; CHKSTATUS 2.
Status ChequeNumbersAfterInsert(Instance& in);
// An accepted entry gets SWCHQPRN 1, its number and DATECHQPRN; nothing
// for any other entry.
Status ChequeEntryMark(Instance& in, const ViewRecord& h);
// The bank after a batch of accepted cheques: BALCURRENT takes the
// accepted cheques (their later posting leaves it alone) and UNIQUIFIER
// the run's counter; no other balance moves.
Status ChequeBankUpdate(Instance& in, std::string_view bank_code);

}  // namespace qm::posting
