// Transactions of an instance beyond the plain levels: a read snapshot for a
// run that only reads, a level joined to the transaction around it, a level
// that the levels inside it join.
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

// A level that is all or nothing with every level begun inside it, by this
// instance or any other on the database (host::db::Database::BeginWhole):
// the writes inside it take no savepoints of their own, and one of them
// rolled back rolls back the whole level, whose commit then fails. For a
// step that is undone whole whenever anything inside it fails (a posted
// entry). Ended by TransactionCommit or TransactionRollback.
Status TransactionBeginWhole(Instance& in);

}  // namespace qm::framework
