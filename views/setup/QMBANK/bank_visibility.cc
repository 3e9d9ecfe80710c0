// QM0003 bank accounts: bank security as the bank view applies it. A bank
// whose SWPWACTIVE is 1 is open only to the users with a bank security row
// for it (QM0031), to "ADMIN", and to everyone while application security is
// off for the company. Read answers 9001 for a bank the user may not see,
// Fetch steps over it, and the BANKCODE check refuses it.
//
// Until a library serves QM0031 no user has a security row, so such a bank
// stays closed to every user but "ADMIN" (never open by default).
#include <string>

#include "QMBNKSEC/layout.h"
#include "QMOPTIO/layout.h"
#include "views/shared/bank_access.h"
#include "bank_view.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/standalone_slots.h"
#include "host/db/filter.h"
#include "views/setup/shared/setup_view.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"

namespace qm::setup::banks {

using namespace framework;

namespace {

// QM0031's key order by user.
constexpr std::int32_t kSecurityKeyByUser = 2;

// The user's security row for the bank through slot 12; its password
// switch goes into SWBNKPW. BANKPW stays blank: the verifier is handed out
// to nobody (bank_access.h checks a typed password against it).
Status ReadSecurityRow(Instance& in, std::string_view code, BankSecurityRow* row) {
  QmViewHandle v;
  if (!framework::SlotView(in, kQM0031, &v)) return 0;  // no security view: no rows
  const Status s = BankSecurityRead(v, code, UserId(in), row);
  if (!IsError(s)) host::core::StoreAt(row->use_password, in.FieldPtr(QMBANK::SWBNKPW));
  return s;
}

bool EndOfFetch(Status s) { return s == 1 || s == 119 || s == 121 || s == 1020 || s == 1021; }

// The first default bank among the user's security rows (key order 2).
std::string SecurityDefault(Instance& in) {
  QmViewHandle v;
  if (!framework::SlotView(in, kQM0031, &v) || IsError(SvOrder(v, kSecurityKeyByUser))) return {};
  const std::string filter = "USERID = " + host::db::FilterQuote(UserId(in));
  if (IsError(SvBrowse(v, filter.c_str(), 1))) return {};
  while (!IsError(SvFetch(v)))
    if (framework::ViewRecord(v).I16(QMBNKSEC::DEFBANK) == 1)
      return framework::ViewRecord(v).Text(QMBNKSEC::BANKCODE);
  return {};
}

std::string OptionsDefault(Instance& in) {
  QmViewHandle v;
  if (!framework::SlotView(in, kQM0001, &v) ||
      IsError(framework::ViewRecord(v).PutText(QMOPTIO::OPTIONID, "QM01")) || IsError(SvRead(v)))
    return {};
  return framework::ViewRecord(v).Text(QMOPTIO::DEFBANK);
}

// The first bank the user may see, in BANKCODE order.
Status FirstBank(Instance& in, std::string* code) {
  QmViewHandle v;
  if (!framework::SlotView(in, kQM0003, &v)) return vs::kSubviewLoad;
  Status s = SvBrowse(v, "", 1);
  if (!IsError(s)) s = SvFetch(v);
  if (!IsError(s)) *code = framework::ViewRecord(v).Text(QMBANK::BANKCODE);
  return s;
}

}  // namespace

Status LookUpBank(Instance& in, std::string_view code) {
  QmViewHandle v;
  if (!framework::SlotView(in, kQM0003, &v)) return vs::kSubviewLoad;
  BankSwitches& sw = SwitchesOf(in);
  sw.reading = true;
  const std::int16_t internal = kModeInternal;
  // The code is put without verification: the other instance's BANKCODE
  // check would look the code up again through a slot of its own.
  Status s = SvPut(v, kFieldMode, &internal, sizeof internal, 0);
  if (!IsError(s)) s = framework::ViewRecord(v).PutText(QMBANK::BANKCODE, code);
  if (!IsError(s)) s = SvRead(v);
  sw.reading = false;
  return s;
}

Status BankAccess(Instance& in, std::string_view code) {
  if (ChecksOff(in) || !SecurityOn(in)) return 0;
  BankSecurityRow row;
  const Status s = ReadSecurityRow(in, code, &row);
  if (IsError(s)) return s;
  return BankVisible(UserId(in), true, true, row.found) ? 0 : 1020;
}

Status AccessAfterRead(Instance& in, Status read) {
  if (IsError(read) || FieldInt16(in, QMBANK::SWPWACTIVE) != 1) return read;
  if (BankAccess(in, FieldText(in, QMBANK::BANKCODE)) == 0) return read;
  framework::SetFieldText(in, QMBANK::BANKCODE, "");
  return kRefused;
}

Status FetchVisible(Instance& in, const std::function<Status()>& fetch) {
  for (;;) {
    const Status s = fetch();
    if (EndOfFetch(s)) return vs::kEndOfFetch;
    if (IsError(s) || FieldInt16(in, QMBANK::SWPWACTIVE) != 1 ||
        BankAccess(in, FieldText(in, QMBANK::BANKCODE)) == 0)
      return s;
  }
}

Status DefaultBank(Instance& in) {
  std::string code;
  if (UserId(in) != kAllBanksUser && SecurityOn(in)) code = SecurityDefault(in);
  if (code.empty()) code = OptionsDefault(in);
  Status s = 0;
  if (code.empty()) s = FirstBank(in, &code);
  if (!IsError(s)) framework::SetFieldText(in, QMBANK::BANKCODE, code);
  host::core::StoreAt(std::int16_t{0}, in.FieldPtr(QMBANK::PROCESSCMD));
  return s;
}

}  // namespace qm::setup::banks
