// Transactions of an instance beyond the plain levels: a read snapshot for a
// run that only reads, a level joined to the transaction around it.
#pragma once

#include "framework/instance.h"

namespace qm::framework {

// host::db::Database::BeginReadSnapshot of the instance's database: its
// reads until ReadSnapshotEnd see the file as of one moment, under one
// lock; a change or a transaction begun ends it. Nothing without a
// database.
Status ReadSnapshotBegin(Instance& in);
void ReadSnapshotEnd(Instance& in);

// A level of the instance's transactions that stands or falls with the
// transaction around it (host::db::Database::BeginJoined): for a run
// nested in a caller that undoes everything when the run fails. Ended by
// TransactionCommit or TransactionRollback.
Status TransactionBeginJoined(Instance& in);

}  // namespace qm::framework
