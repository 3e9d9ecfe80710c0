// The running totals posting keeps in the setup records: the bank's
// balances and transaction counter (QM0003), the period totals of the
// system's own G/L accounts (QM0046), the next posting sequence of the
// options (QM0001) and a payee's year-to-date total (QM0005); and reading
// the options into the run.
//
// Every routine writes through the run's open slots, inside the run's
// transaction, and reports a failure through the diagnostics (the run then
// rolls back): nothing is written piecemeal.
#pragma once

#include <string_view>

#include "QMACCT/layout.h"
#include "QMBANK/layout.h"
#include "QMOPTIO/layout.h"
#include "host/core/decimal.h"
#include "posting.h"

namespace qm::posting {

// Field numbers of the setup views the totals write.
namespace options_fields {
namespace layout = qm::setup::QMOPTIO;
inline constexpr std::int32_t kOptionId = layout::OPTIONID, kTrnsfrGl = layout::TRNSFRGL,
                              kConsolDate = layout::CONSOLDATE, kNPstSeqN = layout::NPSTSEQN,
                              kGlConsolN = layout::GLCONSOLN, kAppnToBtch = layout::APPNTOBTCH,
                              kFrcBtchLst = layout::FRCBTCHLST, kAutoPostAp = layout::AUTOPOSTAP,
                              kAutoPostAr = layout::AUTOPOSTAR, kAutoPostGl = layout::AUTOPOSTGL,
                              kAutoPostPm = layout::AUTOPOSTPM;
}  // namespace options_fields
namespace bank_fields {
namespace layout = qm::setup::QMBANK;
inline constexpr std::int32_t kBankCode = layout::BANKCODE, kBalCurrent = layout::BALCURRENT,
                              kBalBank = layout::BALBANK, kBalRunOpen = layout::BALRUNOPEN,
                              kBalRunCurr = layout::BALRUNCURR, kBalRunBank = layout::BALRUNBANK,
                              kDateUpdt = layout::DATEUPDT, kUniquifier = layout::UNIQUIFIER,
                              kPlinMatch = layout::PLINMATCH, kPlinPrev = layout::PLINPREV;
}  // namespace bank_fields
namespace account_fields {
namespace layout = qm::setup::QMACCT;
// PERIOD1 to PERIOD13 follow each other.
inline constexpr std::int32_t kAcctId = layout::ACCTID, kPeriod1 = layout::PERIOD1;
}  // namespace account_fields

// Init, OPTIONID "QM01", Read, then the options the run uses into
// RunState::options. A failure: diagnostic "Read Company - Read QMOPTIO"
// and the read's status.
Status OptionsRead(Instance& in);

// Once per batch, for the bank `bank_code`: BALRUNOPEN += the before-period
// total, BALRUNCURR += the in-period total, BALCURRENT += the batch total
// less the printed cheques; BALBANK and BALRUNBANK take the batch and the
// reconcilable totals (each with the adjusted-reconciled total when
// SWRECON is 3) when SWRECON is 2 or 3, or for a reversal run with
// SWUPDTBANK; the statement-matching totals go to PLINMATCH and PLINPREV;
// DATEUPDT the session date, UNIQUIFIER the run's transaction counter.
// Update and Post. Read failure: "UpdateBank - Read" and 1000; a write
// failure: "UpdateBank - QMBANK" and its status.
Status UpdateBank(Instance& in, std::string_view bank_code);

// Adds `amount` to the account's current-year period total PERIODn of
// `period` ("01" to "13"); nothing when the company keeps its accounts in
// Sage G/L. A blank account: "UpdateAcct - Account blank", message 38017,
// 1000; a period that is no number from 1 to 13 changes nothing.
Status UpdateAcct(Instance& in, std::string_view account, std::string_view period,
                  const host::core::Decimal& amount);

// Once per run: NPSTSEQN becomes the run's sequence + 1 (the run keeps its
// own), under the options counter lock. Read failure: "UpdateCompany -
// QMOPTIO", message 37306 ("QMOPTIO", "1"); a write failure or a lock wait
// that gives up: the diagnostic and 38038.
Status UpdateCompany(Instance& in);

// Payee `code` read into the run's miscellaneous-codes view (kMiscCodes,
// open): *found tells whether it exists. The code is put with the view's
// lookup switch (COMMAND 1) on, so that the put does not first fill the
// record from the vendor or customer of that number, which the read then
// replaces or, with no such payee, leaves unused. Answers the failure of
// the Init or a put, else 0.
Status PayeeRead(Instance& in, std::string_view code, bool* found);

// Once per entry: a payee that keeps totals (SWKEEPTOT 1) adds `amount` to
// YTDAMT. A blank code or a missing payee changes nothing; a write failure:
// "UpdateMisc - QMMISC" and its status.
Status UpdateMisc(Instance& in, std::string_view misc_code, const host::core::Decimal& amount);

}  // namespace qm::posting
