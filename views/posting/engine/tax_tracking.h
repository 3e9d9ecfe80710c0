// Tax tracking of a posting run: for a bank that tracks tax (SWTAXTRACK 1),
// each posted detail reports its entry's taxes to Tax Services: per tax
// authority of the entry one tax audit header (TX0011) with one tax audit
// detail (TX0012) per tax class whose base or tax is not zero. An authority
// without such a class writes no header. With POSTTYPE 2 nothing is written.
//
// The totals are the current detail's: the detail loop zeroes them at each
// detail and calls TaxTrackingAdd once per detail (not once per entry), so
// that the header's document amounts (fields 24, 25) and its details carry
// the same detail.
//
// Sign rule: with the entry's CLASSTYPE 2 (purchases) the amounts are
// negated.
#pragma once

#include "framework/chain.h"
#include "framework/view_record.h"
#include "posting.h"

namespace qm::posting {

// Zeroes the per-authority totals and adds the detail `d` of entry `h`
// (the bank tracks tax and POSTTYPE is not 2; otherwise nothing).
void TaxTrackingAmounts(Instance& in, const ViewRecord& h, const ViewRecord& d);

// Writes the tax audit of the current detail `d` of entry `h`. 0, or the
// failing status after the diagnostics "TaxTrackingAdd - Generate TXAUDH"
// or "TaxTrackingAdd - TXAUDH, TXAUDD" with the run-failed flag set.
Status TaxTrackingAdd(Instance& in, const ViewRecord& h, const ViewRecord& d);

}  // namespace qm::posting
