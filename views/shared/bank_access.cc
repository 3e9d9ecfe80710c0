/*
 * Reads a user's security row for a bank through the view handle the caller passes in and judges
 * access, amount limits and passwords. BankSecurityRead and BankPasswordCheck both fetch the row
 * through ReadRow, and the password path also switches the view's instance mode around that read.
 * BankVisible and LimitsAccepted touch no view: they decide from values the caller already holds.
 */
#include "bank_access.h"

#include <array>

#include "QMBNKSEC/layout.h"
#include "framework/definition.h"
#include "framework/status_rules.h"
#include "host/runtime/subview_calls.h"
#include "host/services/password_verifier.h"
#include "framework/view_record.h"
#include "host/core/text.h"

namespace qm::setup {

using framework::IsError;
using host::services::kVerifierSize;
using host::services::Verifier;
using host::services::VerifierMatches;

namespace {

constexpr int kBankCodeSize = 12;
constexpr int kUserIdSize = 8;
constexpr int kAmountSize = 10;
constexpr int kAmountDecimals = 3;

host::Status PutMode(QmViewHandle security, std::int16_t mode) {
  return SvPut(security, framework::kFieldMode, &mode, sizeof mode, 0);
}

host::core::Int128 Amount(QmViewHandle security, std::int32_t field) {
  std::array<std::uint8_t, kAmountSize> packed{};
  host::core::Decimal value;
  if (IsError(SvGet(security, field, packed.data(), kAmountSize)) ||
      host::core::PackedRead(packed.data(), kAmountSize, kAmountDecimals, &value) != 0)
    return 0;
  return value.unscaled();
}

// Puts the key (bank, user) and reads the row, by key 0 whatever order the
// view was left in (the default-bank lookup browses it by user).
host::Status ReadRow(QmViewHandle security, std::string_view bank_code, std::string_view user_id) {
  host::Status s = SvOrder(security, 0);
  // Each step runs only if the one before succeeded, so SvRead never works on a half-set key and
  // the first failing status is the one returned.
  if (!IsError(s)) s = framework::ViewRecord(security).PutText(QMBNKSEC::BANKCODE, bank_code);
  if (!IsError(s)) s = framework::ViewRecord(security).PutText(QMBNKSEC::USERID, user_id);
  if (!IsError(s)) s = SvRead(security);
  return s;
}

}  // namespace

bool BankVisible(std::string_view user_id, bool application_security, bool bank_uses_password,
                 bool has_security_row) {
  // User IDs come blank-padded from 8-character fields.
  while (!user_id.empty() && user_id.back() == ' ') user_id.remove_suffix(1);
  return !application_security || !bank_uses_password || has_security_row ||
         user_id == kAllBanksUser;
}

// Zero on either side passes. In unscaled values, 5000 with 2000 is refused and -2000 with -5000
// accepted; -5000 with 2000 also passes, since only a positive minimum with a negative maximum is
// refused across signs.
bool LimitsAccepted(host::core::Int128 min_amount, host::core::Int128 max_amount) {
  if (min_amount > 0 && max_amount > 0) return max_amount >= min_amount;
  if (min_amount < 0 && max_amount < 0) return max_amount <= min_amount;
  return !(min_amount > 0 && max_amount < 0);
}

host::Status BankSecurityRead(QmViewHandle security, std::string_view bank_code,
                              std::string_view user_id, BankSecurityRow* out) {
  BankSecurityRow row;
  const host::Status s = ReadRow(security, bank_code, user_id);
  // A missing row is an ordinary answer: the caller gets a fresh default row, so nothing from an
  // earlier call stays in it. On other errors the output is left untouched.
  if (s == 1020) {
    *out = row;
    return 0;
  }
  if (IsError(s)) return s;
  row.found = true;
  row.default_bank = framework::ViewRecord(security).I16(QMBNKSEC::DEFBANK);
  row.use_password = framework::ViewRecord(security).I16(QMBNKSEC::USEPW);
  row.min_amount = Amount(security, QMBNKSEC::MINAMTFC);
  row.max_amount = Amount(security, QMBNKSEC::MAXAMTFC);
  *out = row;
  return 0;
}

bool BankPasswordCheck(QmViewHandle security, std::string_view bank_code,
                       std::string_view user_id, std::string_view password) {
  // The mode must be set before the row is read, or BANKPW would come back blank.
  if (IsError(PutMode(security, kModeBankInternal))) return false;
  Verifier verifier{};
  const bool read = !IsError(ReadRow(security, bank_code, user_id)) &&
                    !IsError(SvGet(security, QMBNKSEC::BANKPW, verifier.data(),
                                              kVerifierSize));
  // Reset whether or not the read succeeded, before the comparison, so no later Get on this shared
  // view runs in the internal mode.
  PutMode(security, 0);
  return read && VerifierMatches(verifier.data(), kVerifierSize, password);
}

bool TypedBankPasswordMatches(QmViewHandle security, std::string_view bank_code,
                              std::string_view user_id, const void* buffer, std::int32_t size) {
  // An empty put fails here without touching the view.
  if (buffer == nullptr || size <= 0) return false;
  const std::string typed = host::core::TextGet(static_cast<const std::uint8_t*>(buffer), size);
  return BankPasswordCheck(security, bank_code, user_id, typed);
}

}  // namespace qm::setup
