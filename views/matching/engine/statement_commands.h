// The commands of the statement matching process view (QM0096), run by
// its Process on the view's instance: the dispatch with each command's
// progress meter and after-steps (bank totals, reload), the clear of a
// bank's imported lines, the line selection for batches, the marker test
// before batch generation and the lock sequence around posting.
//
// The commands that change data (1, 6, 7, 11, 12) run only for an
// instance that holds the bank's lock (and passed its password); for any
// other they post 38385 and answer 1000 without changing anything, and
// command 5 only reloads: its bank totals would overwrite the holder's.
//
// Declared in QMPLIN/statement_matching.h (Process, BankTotals, Reload).
#pragma once

#include "QMPLIN/statement_matching.h"
