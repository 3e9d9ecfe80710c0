// QM0096 statement matching, command 7: the reconciliation that matching
// prepared for one bank posted in one database transaction
// (reconciliation_posting.cc).
//
// Every matched line not yet posted reconciles its transactions through the
// transaction header view (whose command field writes their audit rows),
// gets a link row per reconciled transaction and is marked posted; the
// posted lines, with their groups, go to a new import history under the
// bank's next history number; the bank's balances and statement totals
// follow. A failing write, a line whose transactions cannot be found and a
// failing bank update roll everything back, so the balances never disagree
// with the reconciled transactions. Groups out of balance are reported once
// and stay unposted; lines of a group this run did not reconcile stay
// unposted too.
#pragma once

#include "QMPLIN/statement_matching.h"

namespace qm::matching::QMPLIN {

// Messages of command 7.
inline constexpr std::int32_t kGroupSumDiffers = 18042, kHistoryFailed = 38361,
                              kHistoryNumberFailed = 38367, kPostingLine = 38384,
                              kBankUpdateFailed = 38393, kReconcileWriteFailed = 38394,
                              kReconciliationPosted = 38395, kNothingToPost = 38396,
                              kReconciledDescription = 38397, kCategoryPosted = 38410,
                              kHistoryWritten = 38418, kHistoryHeaderFailed = 38419,
                              kHistoryLine = 38420, kTransactionsMissing = 38421,
                              kTransactionsFinal = 38422;

// Command 7 (under the posting lock): the status of the last step; 1000
// when the run was rolled back (its messages posted).
Status PostReconciliation(Instance& in);

}  // namespace qm::matching::QMPLIN
