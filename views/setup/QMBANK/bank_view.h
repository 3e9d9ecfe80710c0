// QM0003 bank accounts (table QMBANK): what the parts of the bank view share.
//
// The view is split by concern: bank_definition.cc (the record, keys,
// presentations), bank_checks.cc (the field checks), bank_visibility.cc
// (bank security: who may read or fetch a bank, the user's default bank),
// bank_view.cc (defaults, Bank Services fill, options update, delete rules,
// commands and the library).
//
// The bank view's switches (new bank, reading, loading) live in the session
// (BankSwitches), not in the process: one process serves several signed-on
// users, and one user's new-bank switch must never open another user's
// session to new codes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "QMBANK/layout.h"
#include "framework/definition.h"
#include "framework/instance.h"
#include "host/core/decimal.h"
#include "views/setup/shared/setup_view.h"

namespace qm::setup::banks {

using framework::Instance;
using framework::Status;

inline constexpr int kCodeSize = 12;
inline constexpr int kCodeLimit = 8;  // characters a Bank Services code has
inline constexpr int kAccountSize = 45;
inline constexpr int kAuthorities = 5;

// Subview slots, in the order of the subview list.
enum Slot : int {
  kTX0003, kQM0004, kGL0001, kGL0002, kQM0018, kBK0001, kBK0002, kGL0012, kGL0107, kQM0046,
  kQM0009, kQM0003, kQM0031, kQM0001, kBK0002Unused, kTX0001, kQM0038, kCS0120,
};

extern const framework::ViewDefinition kDefinition;
extern const framework::LibraryConstants kConstants;

// Instance modes in which the view checks nothing (system writes).
using qm::setup::ChecksOff;
// The bank view's own internal instances: their checks post nothing.
inline constexpr std::int16_t kModeInternal = 9008;
// A Read that the user may not see.
inline constexpr Status kRefused = 9001;

struct BankSwitches {
  bool new_bank = false;  // PROCESSCMD 2 ran: new codes are filled from Bank Services
  bool reading = false;   // a code is being looked up through slot 11
  bool loading = false;   // a new bank is being filled from Bank Services
};
BankSwitches& SwitchesOf(Instance& in);

// The bank view's state of an instance (framework::ViewStateOf): the
// balance query's sum, and the codes of the banks deleted while the bank's
// changes wait for Post (their form locations go at the Post, in its
// transaction, and stay on a Cancel).
struct BankState {
  host::core::Decimal query_sum;
  std::vector<std::string> held_deletes;
};

// The field as text without trailing blanks; a 16-bit field's value.
using framework::FieldInt16;
using framework::FieldText;
// A validator's value as text without trailing blanks.
std::string ValueText(Instance& in, std::int32_t field, const std::uint8_t* value);
std::string UserId(const Instance& in);
bool SecurityOn(const Instance& in);

// bank_checks.cc: the field checks (framework::Validator). Each answers 1
// for a value the field may take, 0 after posting its refusal; every one
// accepts everything while ChecksOff.
int ValidBankCode(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidBankName(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidGlSource(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidSource(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidCurrency(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidRateType(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidTaxGroup(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidTaxTracking(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidTaxClass(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidAccount(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidSwitch(Instance& in, std::int32_t field, const std::uint8_t* value);

// bank_visibility.cc.
// Whether the user may work with `code`, a bank that asks for security:
// answers 0 open, 1020 refused, or the security view's failing status. The
// user's password switch goes into SWBNKPW; BANKPW stays blank (the
// verifier is handed out to nobody).
Status BankAccess(Instance& in, std::string_view code);
// Read and ReadLock after the template's: a bank the user may not see has
// its BANKCODE blanked and answers 9001.
Status AccessAfterRead(Instance& in, Status read);
// Fetch: `fetch` (the template's) repeated over the banks the user may not
// see; every end of the fetch answers 121.
Status FetchVisible(Instance& in, const std::function<Status()>& fetch);
// The bank code through slot 11 (reading switch set): 0 found, 9001 refused
// for this user, else the read's status (1020 not found).
Status LookUpBank(Instance& in, std::string_view code);
// PROCESSCMD 1: for a user other than "ADMIN" while security is on, the
// bank of the user's first security row (key order 2) flagged default; else
// the options' DEFBANK; else the first bank the user may see in code order.
// It goes into BANKCODE (when found) and PROCESSCMD back to 0; answers the
// search's status (121 when there is no bank at all).
Status DefaultBank(Instance& in);

}  // namespace qm::setup::banks
