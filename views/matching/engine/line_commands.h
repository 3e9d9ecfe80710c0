// QM0096 statement matching: the commands that bring statement lines in and
// match them against the bank's open transactions (2, 3, 8, 9, 13, 14, 15,
// 18), the line counter and the rules applied to each line.
//
// Each command runs in one database transaction (RunTransacted): its lines,
// the transactions' match marks, the bank's line counter and statement
// totals and the rules' next numbers are kept together or not at all. A
// refused file, a failed write and a cancel from the meter roll everything
// back, restore the instance's running totals and say why.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "QMPLIN/statement_matching.h"
#include "views/matching/statement_files/statement_format.h"

namespace qm::matching::QMPLIN {

inline constexpr Status kCancelled = 9004;

// Messages.
inline constexpr std::int32_t kCounterFailed = 38369, kNoRule = 38370, kLineFailed = 38371,
                              kReadingCounter = 38373, kMatchingLine = 38374,
                              kHeadersMissing = 38376, kMarkFailed = 38377,
                              kLineUpdateFailed = 38381, kMatchingAmount = 38398,
                              kNoPrefixReference = 38406, kRenumbering = 38408,
                              kCounterPostFailed = 38415, kRunCancelled = 39400,
                              kRunRolledBack = 39401, kFileLine = 39402,
                              kFileNotImported = 39403, kFileImported = 39404;

// Command 2: the line held in the record (REFERENCE, IMPORTDESC, DATE,
// AMOUNT, STMTNO, TRANSCODE) added, matched and given its rule; the bank's
// line counter saved.
Status AddImportLine(Instance& in);
// The same without saving the line counter (an import saves it once).
Status AddLine(Instance& in);
// The bank's PLINUNIQ into COUNTER (10 for a bank that has none);
// the running line counter back into PLINUNIQ.
Status ReadLineCounter(Instance& in);
Status SaveLineCounter(Instance& in);
// Commands 8 (`marked`: the lines marked for re-matching) and 13 (the
// unmatched lines, of CATEGORY when given).
Status RematchImportLines(Instance& in, bool marked);
// Command 3: the unmatched lines by amount.
Status MatchByAmount(Instance& in);

// Command 9: the bank's auto-numbered lines of IMPSTATUS (and CATEGORY when
// given) numbered on in NEXTNUMBER, each prefix from the bank's highest
// transaction reference of that prefix.
Status RenumberImportEntries(Instance& in);

// Command 14: whether the statement file fits the bank's format (a warning
// that it does not comply, and 1000, otherwise); sets the format 79
// variant the import reads by.
Status CheckStatementFormat(Instance& in);
// Command 15: the statement file read by the bank's format, each line added
// as it is read. A refused file (a line whose date or amount does not read
// among them) posts why, each refused line (kFileLine) and the counts
// (kFileNotImported) and answers 1000, the caller rolling back what was
// added; a file read posts each notice as a warning and the counts
// (kFileImported).
Status ImportStatementFile(Instance& in);
// Command 18: the bank's Bank Services statement entries not retrieved
// before, each added as a line and marked retrieved.
Status RetrieveBankServices(Instance& in);
// The QM0049 row of BANKNO and its QM0062 rows as the readers take them:
// 0, or the read's status.
Status LoadStatementFormat(Instance& in, statements::StatementFormat* format,
                           std::vector<statements::RecordTypeRow>* rows);

// A statement line by its key, as a selection keeps it while each line is
// then read and written through a second instance.
struct SelectedLine {
  std::string reference;
  std::int32_t counter;
};
// The keys of the lines the walk on `slot` selects under `filter` in key
// order `key` (ascending unless told): 0, or the selection's status.
Status SelectLineKeys(Instance& in, int slot, const std::string& filter, int key,
                      std::vector<SelectedLine>* keys, bool ascending = true);
// The bank's line of `k` read into the view on `slot`: the read's status.
Status ReadLineByKey(Instance& in, int slot, const std::string& bank, const SelectedLine& k);

// The candidates by text of the lines of `texts` (their REFERENCE, in
// order) read ahead, in a statement or two for them all where each line's
// own look-up costs one: a line added then takes its candidates from what
// was read, kept up to date with the marks made meanwhile; a line whose
// ranges were not read (or a look-up that failed) reads its own. Until
// ForgetTextCandidatesAhead, only the lines' matching may write the
// transaction headers. 0.
Status ReadTextCandidatesAhead(Instance& in, const std::vector<std::string>& texts);
void ForgetTextCandidatesAhead(Instance& in);

// `command` inside one transaction, with the bank's statement totals when
// `totals`: committed when it answers 0, 10 or a warning; otherwise rolled
// back (a cancel posts kRunCancelled, any other failure kRunRolledBack) and
// the instance's running totals and record counters restored.
Status RunTransacted(Instance& in, Status (*command)(Instance&), bool totals);

}  // namespace qm::matching::QMPLIN
