// Bank security as the views that read it use it: the bank view (QM0003),
// the batch control view and the screens. They open the bank security view
// (QM0031) themselves, as one of their subview slots, and hand its pair in;
// nothing here opens or closes a view.
//
// Who sees a bank: a bank whose SWPWACTIVE is 1 is open only to the users
// with a security row for it, to "ADMIN", and to every user while the
// company's application security is off (Session::application_security,
// the session block's `security`). The bank view answers 9001 on a Read of a
// bank the user may not see and leaves it out of every fetch.
//
// The password verifier of a row is never handed out by a plain Get of
// BANKPW (it answers blanks); BankPasswordCheck reads it in the bank view's
// internal instance mode (9008), in which QM0031 answers the stored bytes,
// and compares the typed password with it. A caller that copies the
// verifier into a field of its own must answer blanks on a Get of that field
// too.
//
// Every routine answers the security view's status (after the host's
// hand-back) or 0, and changes nothing of the caller; it leaves the security
// view's record as its last Read left it and its instance mode 0.
#pragma once

#include <cstdint>
#include <string_view>

#include "QMBNKSEC/layout.h"
#include "host/core/decimal.h"
#include "host/core/status.h"
#include "host/runtime/request.h"

namespace qm::setup {

using QMBNKSEC::kModeBankInternal;
inline constexpr std::string_view kAllBanksUser = "ADMIN";

// True when the user may see the bank (the rule above).
bool BankVisible(std::string_view user_id, bool application_security, bool bank_uses_password,
                 bool has_security_row);

// The limit pair of a security row is accepted: the limits compare by
// magnitude within one sign; refused are a positive pair whose maximum is
// below its minimum, a negative pair whose maximum is above it, and a
// positive minimum with a negative maximum. Values unscaled (3 decimals).
bool LimitsAccepted(host::core::Int128 min_amount, host::core::Int128 max_amount);

// One user's row for one bank.
struct BankSecurityRow {
  bool found = false;
  std::int16_t default_bank = 0;  // DEFBANK
  std::int16_t use_password = 0;  // USEPW
  host::core::Int128 min_amount = 0, max_amount = 0;  // MINAMTFC, MAXAMTFC unscaled, 3 decimals
};

// Reads the row (bank, user): found, or not found (the view's 1020 comes
// back as 0 with found false); any other failure answers its status.
host::Status BankSecurityRead(QmViewHandle security, std::string_view bank_code,
                              std::string_view user_id, BankSecurityRow* out);

// True when the row (bank, user) exists, keeps a password verifier and
// `password` matches it.
bool BankPasswordCheck(QmViewHandle security, std::string_view bank_code,
                       std::string_view user_id, std::string_view password);

// What a bank view posts when a password typed into its BANKPW does not
// verify ("The bank password is not correct.").
inline constexpr std::int32_t kBankPasswordWrong = 38530;

// A put of BANKPW on a bank view: the typed text (the put's bytes, trailing
// blanks dropped) checked with BankPasswordCheck. Nothing is stored and
// the text is not kept; the view posts kBankPasswordWrong on False.
bool TypedBankPasswordMatches(QmViewHandle security, std::string_view bank_code,
                              std::string_view user_id, const void* buffer, std::int32_t size);

}  // namespace qm::setup
