// QM0096 statement matching, command 6: the bank's selected statement lines
// turned into one cash book batch, an entry per line, in one database
// transaction (batch_generation.cc).
//
// The batch views are opened on the view's own slots and composed as the
// batch entry composes them; receivables and payables entries are applied
// to the party's open documents on the way (AR0037, AP0026), each
// document's open remainder counting what every unposted batch already
// applies to it.
//
// The run's outcome is in the record: BATCHID (the batch made; unchanged
// when no line was selected) and INVALIDREC (0, or the COUNTER of the line
// the run stopped at). A failed run also answers 1000, so that a caller
// reading the status is not told success; the batch-generation marker of
// the run's kind is taken before the first batch row is written, and a
// marker another session holds answers its status with nothing written.
#pragma once

#include "QMPLIN/statement_matching.h"

namespace qm::matching::QMPLIN {

// Messages of command 6.
inline constexpr std::int32_t kBatchViewMissing = 38378, kOpeningBatchView = 38380,
                              kGenerateFailed = 38381, kGeneratingLine = 38382,
                              kDocumentsMissing = 38386, kApplicationFailed = 38389,
                              kPayablesUnapplied = 38391, kReceivablesUnapplied = 38392,
                              kLineInBatch = 38399, kPayablesNoReference = 38400,
                              kReceivablesNoReference = 38401, kPayablesNoAmount = 38402,
                              kReceivablesNoAmount = 38403, kDistributionAdjusted = 38409,
                              kAdjustmentFailed = 38412, kRefundNoAmount = 38416,
                              kRefundNoReference = 38417, kGroupWithoutTransaction = 38423;

// Command 6 (after the marker test): the batch of BATCHTYPE from the bank's
// selected lines. 0 (or the selection's status) on success and on an empty
// selection; 1000 when the run failed (its messages posted, INVALIDREC
// naming the line) or the views could not be opened; the marker's status
// when another session holds it; 9004 when the user cancelled.
Status GenerateRecBatches(Instance& in);

}  // namespace qm::matching::QMPLIN
