// QM0003 bank accounts: the field checks. A refusal posts its message and
// answers 0, so the template's Put puts the record back; a status other than
// the template's invalid value goes into the pending status.
#include <string>

#include "views/shared/account_check.h"
#include "bank_view.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/standalone_slots.h"
#include "host/core/bytes.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "modules/bk_layout.h"
#include "modules/tx_layout.h"
#include "views/shared/source_code_check.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"
#include "views/shared/tax_class_check.h"

namespace qm::setup::banks {

using namespace framework;

namespace {

namespace BK0001 = host::modules::BK0001;
namespace TX0003 = host::modules::TX0003;

constexpr AccountCheckSlots kAccountSlots{kGL0001, kGL0012, kGL0107, kQM0046};

MessageArg Description(Instance& in, std::int32_t field) {
  return MessageArg::String(in.def().fields[field].description);
}

// The message's refusal with the value and the field's description.
int RefuseValue(Instance& in, std::int32_t number, std::int32_t field,
                const std::uint8_t* value) {
  ErrPost(in, number, MessageArg::Text(ValueText(in, field, value)), Description(in, field));
  return 0;
}

int RefuseWith(Instance& in, Status status) {
  framework::PendingOf(in) = Merge(framework::PendingOf(in), status);
  return 0;
}

bool Multicurrency(const Instance& in) { return framework::SessionBlockOf(in).multicurrency != 0; }

// Bank Services has the bank code (8 characters).
bool BankServicesHas(Instance& in, std::string_view code, QmViewHandle* v) {
  return framework::SlotView(in, kBK0001, v) &&
         !IsError(framework::ViewRecord(*v).PutText(BK0001::BANK, code)) && !IsError(SvRead(*v));
}

}  // namespace

int ValidBankCode(Instance& in, std::int32_t field, const std::uint8_t* value) {
  BankSwitches& sw = SwitchesOf(in);
  if ((sw.reading && sw.new_bank) || sw.loading) return 1;
  const std::string code = ValueText(in, field, value);
  if (code.empty()) {
    ErrPost(in, 35200);
    return 0;
  }
  if (ChecksOff(in) || code == FieldText(in, QMBANK::BANKCODE)) return 1;
  if (code.size() > kCodeLimit) {
    ErrPost(in, 37300, MessageArg::Text(code));
    return 0;
  }
  QmViewHandle bk;
  if (!sw.new_bank && BankServicesHas(in, code, &bk) &&
      framework::ViewRecord(bk).I16(BK0001::INACTIVE) != 0) {
    ErrPost(in, 35680, MessageArg::Text(code));
    return 0;
  }
  const Status s = LookUpBank(in, code);
  if (s == 0) return 1;
  if (s == kRefused) {
    if (!in.InMode(kModeInternal))
      ErrPost(in, 37364, MessageArg::Text(UserId(in)), MessageArg::Text(code));
    return 0;
  }
  if (sw.new_bank) return 1;
  ErrPost(in, 37363, MessageArg::Text(code));
  return 0;
}

int ValidBankName(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (ChecksOff(in) || !ValueText(in, field, value).empty()) return 1;
  return RefuseValue(in, 35214, field, value);
}

int ValidGlSource(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (ChecksOff(in) || ValueText(in, field, value).size() >= 2) return 1;
  return RefuseValue(in, 35203, field, value);
}

// VDSOURCE always, RVSOURCE while SWDFLTSRCE is 1: a code of the source
// code view (QM0004), read by its key.
int ValidSource(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (ChecksOff(in)) return 1;
  const std::string code = ValueText(in, field, value);
  if (field == QMBANK::VDSOURCE && code.empty()) return RefuseValue(in, 35205, field, value);
  if (field == QMBANK::RVSOURCE && FieldInt16(in, QMBANK::SWDFLTSRCE) != 1) return 1;
  return SourceCodeCheck(in, kQM0004, code);
}

int ValidCurrency(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (ChecksOff(in) || !Multicurrency(in)) return 1;
  QmViewHandle bk;
  if (!BankServicesHas(in, FieldText(in, QMBANK::BANKCODE), &bk))
    return RefuseValue(in, 35219, field, value);
  const std::string currency = ValueText(in, field, value);
  host::services::Currency found;
  if (SessionOf(in)->data().FindCurrency(currency, &found) == 0) return 1;
  ErrPost(in, 37307, MessageArg::Text(currency));
  return RefuseWith(in, vs::kGeneral);
}

// An unknown rate type posts no message of its own: answering 0 lets the
// template's invalid-value refusal report it, as for any other invalid value.
int ValidRateType(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (ChecksOff(in) || !Multicurrency(in)) return 1;
  host::services::RateType found;
  return SessionOf(in)->data().FindRateType(ValueText(in, field, value), &found) == 0 ? 1 : 0;
}

int ValidTaxGroup(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (ChecksOff(in)) return 1;
  const std::string group = ValueText(in, field, value);
  const bool tracking = FieldInt16(in, QMBANK::SWTAXTRACK) == 1;
  if (!tracking) {
    if (group.empty()) return 1;
    ErrPost(in, 35216);
    return 0;
  }
  if (group.empty()) {
    ErrPost(in, 37373);
    return 0;
  }
  const std::int16_t class_type = FieldInt16(in, QMBANK::CLASSTYPE);
  QmViewHandle v;
  if (framework::SlotView(in, kTX0003, &v) &&
      !IsError(framework::ViewRecord(v).PutText(TX0003::GROUPID, group)) &&
      !IsError(framework::ViewRecord(v).PutI16(TX0003::TTYPE, class_type)) && !IsError(SvRead(v)))
    return 1;
  ErrPost(in, class_type == 1 ? 37381 : 37382, MessageArg::Text(group));
  return RefuseWith(in, vs::kGeneral);
}

// A change of SWTAXTRACK while the bank has an open or printed batch that is
// active would leave that batch's entries taxed by a rule they were not
// entered under. Without a batch view served no batch exists.
int ValidTaxTracking(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (!ValidSwitch(in, field, value)) return 0;
  if (ChecksOff(in) || SwitchesOf(in).loading) return 1;
  if (host::core::LoadAt<std::int16_t>(value) == FieldInt16(in, field)) return 1;
  QmViewHandle v;
  if (!framework::SlotView(in, kQM0009, &v)) return 1;
  const std::string filter =
      "BANKCODE = " + host::db::FilterQuote(FieldText(in, QMBANK::BANKCODE)) +
      " AND ACTIVESW = \"A\" AND (STATUS = 0 OR STATUS = 1)";
  if (IsError(SvBrowse(v, filter.c_str(), 1)) || IsError(SvFetch(v))) return 1;
  ErrPost(in, 35212);
  return 0;
}

// PUTXCLASSn and SATXCLASSn: a class of authority n of the bank's tax group
// for the bank's class type, while the bank tracks tax.
int ValidTaxClass(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (in.InMode(framework::kModeNoValidation) || in.InMode(framework::kModeNoChecks) ||
      FieldInt16(in, QMBANK::SWTAXTRACK) != 1)
    return 1;
  const int n = field - (field >= QMBANK::SATXCLASS1 ? QMBANK::SATXCLASS1 : QMBANK::PUTXCLASS1);
  const std::int16_t class_type = FieldInt16(in, QMBANK::CLASSTYPE);
  QmViewHandle v;
  if (!framework::SlotView(in, kTX0003, &v) ||
      IsError(framework::ViewRecord(v).PutText(TX0003::GROUPID, FieldText(in, QMBANK::TAXGROUP))) ||
      IsError(framework::ViewRecord(v).PutI16(TX0003::TTYPE, class_type)) || IsError(SvRead(v)))
    return RefuseWith(in, vs::kGeneral);
  const std::string authority = framework::ViewRecord(v).Text(TX0003::AUTHORITY1 + n);
  if (authority.empty()) return 1;
  return CheckTaxClass(in, kTX0001, authority, class_type, host::core::LoadAt<std::int16_t>(value));
}

// The G/L accounts: ACCTID and ACCTVD always; the clearing accounts while
// the bank uses them and their ledger is active (A/R and A/P clearing
// accounts of an inactive ledger are emptied by the field-changed step).
int ValidAccount(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (ChecksOff(in)) return 1;
  const auto& apps = framework::SessionBlockOf(in);
  const bool clearing = FieldInt16(in, QMBANK::SWCLRACCT) == 1;
  bool checked = true;
  switch (field) {
    case QMBANK::ACCTTRFCLR: checked = clearing; break;
    case QMBANK::ACCTARCLR: checked = apps.app_ar != 0 && clearing; break;
    case QMBANK::ACCTAPCLR: checked = apps.app_ap != 0 && clearing; break;
    case QMBANK::ACCTPRCLR: checked = apps.app_payroll != 0 && clearing; break;
    case QMBANK::ACCTJCCLR:
      checked = apps.app_pm != 0 && FieldInt16(in, QMBANK::SWCLRACCPJ) == 1;
      break;
    default: break;
  }
  const std::string account = ValueText(in, field, value);
  if (!checked || account.empty()) return 1;
  const std::string currency = Multicurrency(in) ? FieldText(in, QMBANK::CODECURN) : std::string();
  AccountCheckRequest request;
  request.account = account;
  request.currency = currency;
  return ValidGLAccount(in, kAccountSlots, request, nullptr);
}

int ValidSwitch(Instance& in, std::int32_t field, const std::uint8_t* value) {
  const auto v = host::core::LoadAt<std::int16_t>(value);
  if (ChecksOff(in) || v == 0 || v == 1) return 1;
  ErrPost(in, 37304, Description(in, field), MessageArg::Number(v));
  return 0;
}

}  // namespace qm::setup::banks
