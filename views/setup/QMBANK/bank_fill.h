// QM0003 bank accounts: filling a new bank from Bank Services and keeping
// the options in step with the banks.
#pragma once

#include "bank_view.h"

namespace qm::setup::banks {

// After a put of BANKCODE (outside modes 3, 6 and 10, while no bank is being
// looked up or filled): a code of a cash book bank changes nothing; one the
// user may not see posts 37364 and answers 9001; any other, once PROCESSCMD
// 2 has run, is read in BK0001 (missing: 37300 and the read's status) and
// its name, address, phones, contact, account number, G/L account and
// currency are copied in, with the rate type of its BK0002 row when the
// Bank Services bank is multicurrency and the currency's decimals (a
// currency the host does not know: 37307, 1000). Sets the loading switch.
Status FillFromBankServices(Instance& in);

// Before an Insert (`inserting`) and after a change of TAXGROUP: a blank
// DEFBANK of the options becomes this bank on Insert; a blank DFTAXGROUP
// becomes this bank's TAXGROUP (and DFCLASSTYP its CLASSTYPE) while the
// bank tracks tax. The options record is updated only when something
// changed; without an options view or record nothing happens (0).
Status OptionsUpdate(Instance& in, bool inserting);

}  // namespace qm::setup::banks
