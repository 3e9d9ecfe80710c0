// A read snapshot of an instance's database for a run that only reads.
#pragma once

#include "framework/instance.h"

namespace qm::framework {

// host::db::Database::BeginReadSnapshot of the instance's database: its
// reads until ReadSnapshotEnd see the file as of one moment, under one
// lock; a change or a transaction begun ends it. Nothing without a
// database.
Status ReadSnapshotBegin(Instance& in);
void ReadSnapshotEnd(Instance& in);

}  // namespace qm::framework
