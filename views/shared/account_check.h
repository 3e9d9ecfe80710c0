// The G/L account check that the setup and batch views share: an account
// typed into a view must be one the company can post to.
//
// While General Ledger is active the account is checked in its G/L views
// (CheckGLAccountMC: GL0001 the account, GL0012 the currencies it accepts,
// GL0107 the source ledgers it accepts); otherwise in the cash book's own
// accounts (CheckAccount: QM0046). ValidGLAccount picks one by the
// instance's session block (the G/L switch its OpenHook loaded).
//
// Each check answers 1 when the account may be used and 0 when it is
// refused; a refusal has posted its message (application QM, priority 3),
// except when a view it needs cannot be opened, which posts nothing of its
// own (the open has posted the host's). Nothing of the calling record is
// changed: what the check found comes back in AccountFound, which the
// caller uses as it needs (a detail line takes the description and the
// formatted account; the source code view takes nothing).
//
// The views are the caller's stand-alone subview slots (standalone_slots.h),
// named by AccountCheckSlots; a slot opened here stays open for the life of
// the instance, as every stand-alone slot.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/instance.h"

namespace qm::setup {

// The caller's subview slots of the four views the check reads.
struct AccountCheckSlots {
  int gl_accounts;    // GL0001
  int gl_currencies;  // GL0012
  int gl_ledgers;     // GL0107
  int own_accounts;   // QM0046
};

struct AccountCheckRequest {
  std::string_view account;
  // The currency amounts to the account are entered in; blank: none, so the
  // account's currency list is not consulted.
  std::string_view currency;
  // The account must be multicurrency: the entry currency differs from the
  // functional currency (a batch line), or the company is multicurrency (a
  // source code's default account, which serves entries of any currency).
  bool needs_multicurrency = false;
  // Only the account's existence and its values are wanted: activity,
  // currency and ledger are not checked.
  bool description_only = false;
};

struct AccountFound {
  std::string description;      // GL0001 field 3 (60) or QM0046 TEXTDESC (40)
  std::string formatted;        // GL0001 field 21 (45); the account itself without G/L
  std::int16_t quantities = 0;  // GL0001 field 8; 0 without G/L
};

inline constexpr std::int32_t kMsgAccountInactive = 37302;
inline constexpr std::int32_t kMsgLedgerRefused = 37303;
inline constexpr std::int32_t kMsgAccountMissing = 37313;
inline constexpr std::int32_t kMsgCurrencyRefused = 37338;
inline constexpr std::int32_t kMsgNotMulticurrency = 37344;
inline constexpr std::int32_t kMsgControlNotMulticurrency = 37347;

// Sage G/L. Skipped (1) in instance mode 6.
int CheckGLAccountMC(framework::Instance& in, const AccountCheckSlots& slots,
                     const AccountCheckRequest& request, AccountFound* found);
// The account accepts `currency`: GL0012 holds the pair, else 37338.
int CheckGLAccountCurr(framework::Instance& in, int slot, std::string_view account,
                       std::string_view currency);
// The account accepts the source ledger "QM": GL0107 holds the pair.
int CheckGLAccountLedger(framework::Instance& in, int slot, std::string_view account);
// The cash book's own accounts (QM0046): missing 37313, inactive 37302.
int CheckAccount(framework::Instance& in, int slot, std::string_view account,
                 AccountFound* found);
// CheckGLAccountMC while G/L is active, else CheckAccount.
int ValidGLAccount(framework::Instance& in, const AccountCheckSlots& slots,
                   const AccountCheckRequest& request, AccountFound* found);

}  // namespace qm::setup
