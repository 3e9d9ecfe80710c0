// QM0003 bank accounts: the computed balances and Bank Services state.
#pragma once

#include "bank_view.h"

namespace qm::setup::banks {

// GetHook. BALRUNOPHC, BALRUNCUHC, BALRUNBKHC and OVERDRAFHC: the bank
// amount in the functional currency: copied when the bank's currency is the
// functional one; else, for BALRUNCUHC and BALRUNBKHC while BALOPENING is
// not zero, the sum of the last balance query; else converted at the rate of
// RATETYPE on the session date (1 when no rate is found) and rounded to
// BANKNODEC decimals. A converter that cannot be made or forced is traced
// and answers 1000. SWMCON, SWINACTIVE and INACTDATE are read from BK0001
// on those Gets (the last two not in instance mode 6). Then the template's
// Get.
Status GetBank(Instance& in, std::int32_t field, void* buffer, std::int32_t size);

// After a Read of a bank in another currency with an opening balance: the
// functional-currency sum of its transactions from DATEPDSTRT to DATEPDEND
// through the query view (CS0120, query QMBANKGLSUM, values as parameters),
// kept for this instance (its view state, freed at Close). A query that
// cannot run, or finds no rows, keeps 0. Answers 0.
Status QueryBalance(Instance& in);

}  // namespace qm::setup::banks
