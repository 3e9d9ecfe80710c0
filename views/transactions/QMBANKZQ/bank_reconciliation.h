// QM0094 bank reconciliation: what the view's two sources share.
// bank_reconciliation.cc holds the record, Open, Init, Put and Get, the
// bank's selection under its lock and the navigation between banks;
// range_commands.cc the four commands of Process.
//
// Every status change of a transaction goes through the transaction header
// view (QM0018), so that it writes its audit rows; the commands that write
// (1, 2 and 4) run in one host transaction each and need the bank lock.
#pragma once

#include <cstdint>
#include <string>

#include "QMBANK/layout.h"
#include "QMBANKZQ/layout.h"
#include "framework/instance.h"
#include "host/runtime/subview_calls.h"

namespace qm::transactions::QMBANKZQ {

using framework::Instance;
using framework::Status;

// Subview slots, in the order of the subview list.
enum Slot : int { kBankSlot, kSecuritySlot, kOptionsSlot, kNavigationSlot, kHeaderSlot, kQuerySlot };

// The bank view's fields this view reads and writes (QM0003).
namespace bank {
namespace layout = qm::setup::QMBANK;
inline constexpr std::int32_t kBankCode = layout::BANKCODE, kBankName = layout::BANKNAME,
                              kGlSource = layout::GLSOURCE, kCodeCurn = layout::CODECURN,
                              kRateType = layout::RATETYPE, kBankNoDec = layout::BANKNODEC,
                              kSwDupCheck = layout::SWDUPCHECK, kSwTaxTrack = layout::SWTAXTRACK,
                              kSwBankChrg = layout::SWBANKCHRG, kSwPwActive = layout::SWPWACTIVE,
                              kBalBank = layout::BALBANK, kBalRunOpen = layout::BALRUNOPEN,
                              kBalRunCurr = layout::BALRUNCURR, kBalRunBank = layout::BALRUNBANK,
                              kDatePdStrt = layout::DATEPDSTRT, kDatePdEnd = layout::DATEPDEND,
                              kSwBnkPw = layout::SWBNKPW, kSwInactive = layout::SWINACTIVE;
}  // namespace bank

// The rights, read once at Open, in the order of the fields they fill.
struct Rights {
  bool reconcile = false;        // "QMRECON"
  bool reverse = false;          // "QMREV"
  bool dates = false;            // "QMBKZQDT"
  bool adjust = false;           // "QMBKZQAJ"
  bool lock = false;             // "QMLOCKR"
  bool unlock = false;           // "QMUNLKR"
  bool do_export = false;        // "QMEXPORT"
  bool reverse_sources = false;  // "QMRVSECB"
};

// What an instance keeps between requests.
struct BankReconState {
  Rights rights;
  // The bank this instance holds the lock of (its code without trailing
  // blanks); empty when it holds none.
  std::string locked_bank;
  // The bank password typed for the selected bank passed the check.
  bool password_passed = false;
};
BankReconState& StateOf(Instance& in);

// Messages.
inline constexpr std::int32_t kReadOnly = 38500;
inline constexpr std::int32_t kMeterMissing = 37343;
inline constexpr std::int32_t kPasswordWrong = 38530;
inline constexpr std::int32_t kPasswordNeeded = 38531;
inline constexpr std::int32_t kNotAllowed = 38532;

// The stand-alone slot's view, opened on first use; false when it cannot be.
bool Slot(Instance& in, int slot, QmViewHandle* out);

// True when the instance may change the selected bank's transactions: it
// holds the bank lock (38500 otherwise) and, for a bank whose security asks
// for a password, the password passed (38531 otherwise). Posts why not.
bool MayWrite(Instance& in);

// Process: commands 1 to 4 by PROCESSCMD, which goes back to 0 after each;
// any other command answers 0 and changes nothing.
Status Process(Instance& in);

}  // namespace qm::transactions::QMBANKZQ
