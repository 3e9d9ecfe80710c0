/*
 * Decides whether a ledger account may be used, answering 1 for accepted and 0 for refused.
 * ValidGLAccount picks the path from the session block: a nonzero app_gl leads to the GL views,
 * zero to the view in the own_accounts slot. On either path the account is put as the key into a
 * slot's view, the record is read, its details are copied out for the caller, and its switches are
 * then tested in turn until one refuses. The views belong to the slots, so a check leaves them
 * standing on another record.
 */
#include "account_check.h"

#include "QMACCT/layout.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/status_rules.h"
#include "modules/gl_layout.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"

namespace qm::setup {
namespace {

using framework::ErrPost;
using framework::IsError;
using framework::MessageArg;

constexpr std::string_view kLedger = "QM";

namespace GL0001 = host::modules::GL0001;
namespace GL0012 = host::modules::GL0012;
namespace GL0107 = host::modules::GL0107;

// GL0001.
namespace gl {
constexpr int kDescriptionSize = 60;
// GL0012 and GL0107 key a pair alike: the account, then the currency or the
// source ledger.
static_assert(GL0012::ACCTID == GL0107::ACCTID && GL0012::CURID == GL0107::SRCELEDGER);
constexpr std::int32_t kPairAccount = GL0012::ACCTID, kPairSecond = GL0012::CURID;
}  // namespace gl

// QM0046.
namespace own {
constexpr int kTextDescSize = 40;
}  // namespace own

// Reads the pair (account, second) of GL0012 or GL0107: true when it exists.
bool PairExists(framework::Instance& in, int slot, std::string_view account,
                std::string_view second) {
  // False covers more than an absent pair: a slot without a view or a refused key field gives the
  // same answer.
  QmViewHandle v;
  if (!framework::SlotView(in, slot, &v)) return false;
  if (IsError(framework::ViewRecord(v).PutText(gl::kPairAccount, account)) ||
      IsError(framework::ViewRecord(v).PutText(gl::kPairSecond, second)))
    return false;
  return !IsError(SvRead(v));
}

MessageArg Text(std::string_view s) { return MessageArg::Text(s); }

}  // namespace

// Posts its own refusal, so a caller adds no second message.
int CheckGLAccountCurr(framework::Instance& in, int slot, std::string_view account,
                       std::string_view currency) {
  if (PairExists(in, slot, account, currency)) return 1;
  ErrPost(in, kMsgCurrencyRefused, Text(currency), Text(account));
  return 0;
}

// Posts nothing on refusal; the caller has to, as CheckGLAccountMC does with kMsgLedgerRefused.
int CheckGLAccountLedger(framework::Instance& in, int slot, std::string_view account) {
  return PairExists(in, slot, account, kLedger) ? 1 : 0;
}

int CheckGLAccountMC(framework::Instance& in, const AccountCheckSlots& slots,
                     const AccountCheckRequest& request, AccountFound* found) {
  // Accepts before any view is touched, so `found` keeps whatever the caller had in it.
  if (in.InMode(framework::kModeNoChecks)) return 1;
  QmViewHandle v;
  if (!framework::SlotView(in, slots.gl_accounts, &v)) return 0;
  if (IsError(framework::ViewRecord(v).PutText(GL0001::ACCTID, request.account)) ||
      IsError(SvRead(v))) {
    ErrPost(in, kMsgAccountMissing, Text(request.account));
    return 0;
  }
  const std::string description = framework::ViewRecord(v).Text(GL0001::ACCTDESC);
  // Filled before the tests below, so an account refused as inactive still hands back its details.
  if (found != nullptr) {
    found->description = description;
    found->formatted = framework::ViewRecord(v).Text(GL0001::ACCTFMTTD);
    found->quantities = framework::ViewRecord(v).I16(GL0001::QTYSW);
  }
  // A request for the description alone accepts an inactive account too.
  if (request.description_only) return 1;
  if (framework::ViewRecord(v).I16(GL0001::ACTIVESW) == 0) {
    ErrPost(in, kMsgAccountInactive, Text(request.account));
    return 0;
  }
  const bool multicurrency = framework::ViewRecord(v).I16(GL0001::MCSW) != 0;
  if (!multicurrency && request.needs_multicurrency) {
    // A control account (its description begins with "C") has a message of
    // its own: it is the account most often picked by mistake.
    const bool control = !description.empty() && description[0] == 'C';
    ErrPost(in, control ? kMsgControlNotMulticurrency : kMsgNotMulticurrency, Text(request.account));
    if (host::services::Session* s = framework::SessionOf(in))
      s->Trace("GL account is not multicurrency enabled.");
    return 0;
  }
  const bool lists_currencies = framework::ViewRecord(v).I16(GL0001::SPECCURN) != 0;
  // The currency list counts only for a multicurrency account that has one, and only when a
  // currency is given: "CAD" needs the pair (account, "CAD"), while a blank currency skips the
  // lookup.
  if (multicurrency && lists_currencies && request.currency.find_first_not_of(' ') != std::string_view::npos &&
      !CheckGLAccountCurr(in, slots.gl_currencies, request.account, request.currency))
    return 0;
  // Also reached by accounts that are not multicurrency, when the request does not need that.
  if (framework::ViewRecord(v).I16(GL0001::SRCELDGRSW) == 1 &&
      !CheckGLAccountLedger(in, slots.gl_ledgers, request.account)) {
    ErrPost(in, kMsgLedgerRefused, Text(request.account));
    return 0;
  }
  return 1;
}

int CheckAccount(framework::Instance& in, int slot, std::string_view account,
                 AccountFound* found) {
  QmViewHandle v;
  if (!framework::SlotView(in, slot, &v)) return 0;
  if (IsError(framework::ViewRecord(v).PutText(QMACCT::ACCTID, account)) || IsError(SvRead(v))) {
    ErrPost(in, kMsgAccountMissing, Text(account));
    return 0;
  }
  if (found != nullptr) {
    found->description = framework::ViewRecord(v).Text(QMACCT::TEXTDESC);
    // The account comes back exactly as the caller passed it, with no formatting applied.
    found->formatted = std::string(account);
    found->quantities = 0;
  }
  if (framework::ViewRecord(v).I16(QMACCT::SWACTIVE) == 0) {
    ErrPost(in, kMsgAccountInactive, Text(account));
    return 0;
  }
  return 1;
}

int ValidGLAccount(framework::Instance& in, const AccountCheckSlots& slots,
                   const AccountCheckRequest& request, AccountFound* found) {
  if (framework::SessionBlockOf(in).app_gl != 0) return CheckGLAccountMC(in, slots, request, found);
  // Only the account is passed on here, so the request's currency, needs_multicurrency and
  // description_only have no effect: an inactive account is refused even when just its description
  // is wanted.
  return CheckAccount(in, slots.own_accounts, request.account, found);
}

}  // namespace qm::setup
