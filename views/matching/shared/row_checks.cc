/*
 * Validates codes and fills dependent fields for the caller's record, using views found by slot
 * number. A check positions the view with an init and a key, reads the row, then posts a message
 * or copies values. The yes/no checks answer 1 or 0, while the tax group check answers a status in
 * which 0 is success, so the results must not be mixed up.
 */
#include "row_checks.h"

#include "QMMISC/layout.h"
#include "QMSRCE/layout.h"
#include "QMZQBK/layout.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/slots.h"
#include "host/runtime/subview_calls.h"
#include "framework/session_block.h"
#include "host/services/session.h"
#include "views/shared/tax_class_check.h"
#include "modules/tx_layout.h"

namespace qm::matching {

using namespace framework;

bool RowByCode(Instance& in, int slot, std::int32_t key_field, const std::string& code,
               bool* found, ViewRecord* out) {
  QmViewHandle v;
  // Without the view, *found and *out keep whatever the caller had in them.
  if (!SlotView(in, slot, &v)) return false;
  const ViewRecord r(v);
  Status s = SvInit(v);
  if (!IsError(s)) s = r.PutText(key_field, code);
  *found = !IsError(s) && SvRead(v) == 0;
  // Handed over even when the read failed, so *found must be tested before the record's fields are
  // used.
  if (out != nullptr) *out = r;
  return true;
}

bool FormatChecked(Instance& in, int slot, std::int16_t number, std::int32_t name_field) {
  QmViewHandle v;
  if (!SlotView(in, slot, &v)) return false;
  const ViewRecord r(v);
  Status s = SvInit(v);
  if (!IsError(s)) s = r.PutI16(QMZQBK::BANKNO, number);
  if (IsError(s) || SvRead(v) != 0) {
    ErrPost(in, 37385, MessageArg::Number(number));
    return false;
  }
  SetFieldText(in, name_field, r.Text(QMZQBK::DISPNAME));
  return true;
}

void ApplySourceDefaults(Instance& in, const ViewRecord& r, const SourceDefaultFields& f) {
  namespace source = setup::QMSRCE;
  const std::string description = r.Text(source::DFLTDESC);
  // With keep_description set, the default only fills an empty description; otherwise it
  // overwrites what is there.
  if (!description.empty() && (!f.keep_description || FieldText(in, f.entry_description).empty()))
    SetFieldText(in, f.entry_description, description);
  const bool sales = FieldInt16(in, f.class_type) == 1;
  for (int i = 0; i < 5; ++i) {
    // Classes and switches are copied unconditionally, zeros included, unlike the texts around
    // them. Both the source row and the caller must hold each group of five in consecutive fields:
    // i = 2 reads SATXCLASS1 + 2 for sales and writes tax_class1 + 2.
    SetFieldInt16(in, f.tax_class1 + i,
                  r.I16((sales ? source::SATXCLASS1 : source::PUTXCLASS1) + i));
    SetFieldInt16(in, f.tax_included1 + i,
                  r.I16((sales ? source::SATXINCL1 : source::PUTXINCL1) + i));
  }
  const std::string account = r.Text(source::ACCTDFLT);
  // A distribution set or an entry type other than 0 keeps the default account out.
  if (FieldText(in, f.dist_code).empty() && FieldInt16(in, f.entry_type) == 0 && !account.empty())
    SetFieldText(in, f.account, account);
  const std::string comments = r.Text(source::DFCOMMENTS);
  if (!comments.empty()) SetFieldText(in, f.comments, comments);
}

// Vendors (AP0015, active flag field 4) and customers (AR0024, field 5).
constexpr std::int32_t kVendorActive = 4, kCustomerActive = 5;

// Type 0 is settled first; after that, 1 means a vendor and every other value is handled as a
// customer, so callers must pass only valid types. A missing view answers 0 with no message posted
// here.
int PayeeChecked(Instance& in, const PayeeSlots& slots, std::int16_t entry_type,
                 const std::string& code) {
  bool found = false;
  if (entry_type == 0) {
    if (code.empty()) return 1;
    if (!RowByCode(in, slots.misc_codes, setup::QMMISC::MISCCODE, code, &found)) return 0;
    if (!found) ErrPost(in, 37314, MessageArg::Text(code));
    return found ? 1 : 0;
  }
  const bool vendor = entry_type == 1;
  const std::int32_t missing = vendor ? 37330 : 37331;
  if (code.empty()) {
    ErrPost(in, missing);
    return 0;
  }
  ViewRecord r;
  // Both views are keyed by their field 1, and the record is kept because the active flag is read
  // from it below.
  if (!RowByCode(in, vendor ? slots.vendors : slots.customers, 1, code, &found, &r)) return 0;
  if (!found) {
    ErrPost(in, missing, MessageArg::Text(code));
    return 0;
  }
  if (r.I16(vendor ? kVendorActive : kCustomerActive) == 0) {
    ErrPost(in, vendor ? 37340 : 37339, MessageArg::Text(code));
    return 0;
  }
  return 1;
}

// TX0003: the group, its class type and its first authority.
constexpr std::int32_t kGroupId = ::host::modules::TX0003::GROUPID,
                       kGroupType = ::host::modules::TX0003::TTYPE,
                       kGroupAuthority1 = ::host::modules::TX0003::AUTHORITY1;
constexpr std::int16_t kSales = 1;

// The caller's authorities are written only after the group was found and has a first authority,
// so a refusal leaves the old ones in place. With first_authority 20, fields 20 to 24 are filled,
// blank ones included, which clears authorities of a previous group.
Status TaxGroupChecked(Instance& in, int slot, const std::string& group, std::int16_t type,
                       std::int32_t first_authority) {
  QmViewHandle v;
  if (!SlotView(in, slot, &v)) {
    ErrPost(in, 37383);
    return vs::kGeneral;
  }
  const ViewRecord r(v);
  Status s = SvInit(v);
  if (!IsError(s)) s = r.PutText(kGroupId, group);
  if (!IsError(s)) s = r.PutI16(kGroupType, type);
  if (IsError(s) || SvRead(v) != 0) {
    ErrPost(in, type == kSales ? 37381 : 37382, MessageArg::Text(group));
    return vs::kGeneral;
  }
  if (r.Text(kGroupAuthority1).empty()) {
    ErrPost(in, 37384, MessageArg::Text(group));
    return vs::kGeneral;
  }
  for (int i = 0; i < 5; ++i) SetFieldText(in, first_authority + i, r.Text(kGroupAuthority1 + i));
  return 0;
}

int TaxClassChecked(Instance& in, const TaxClassFields& f, std::int32_t field,
                    std::int16_t value) {
  // A field outside the five header classes is taken as a detail class, so the caller must pass a
  // field of one of the two ranges. With header_class1 = 30, field 32 gives index 2 and is checked
  // beside authority1 + 2.
  const bool header = field >= f.header_class1 && field < f.header_class1 + 5;
  const int index = header ? field - f.header_class1 : field - f.tax_class1;
  const std::string authority = FieldText(in, f.authority1 + index);
  // A class without an authority passes unchecked, whatever its value, except at index 0.
  if (index > 0 && authority.empty()) return 1;
  return setup::CheckTaxClass(in, f.slot, authority, FieldInt16(in, f.class_type), value,
                              header ? 1 : setup::kItemAxis);
}

int EntryAccountChecked(Instance& in, const setup::AccountCheckSlots& slots,
                        const std::string& account, const std::string& currency) {
  const SessionBlock& sb = SessionBlockOf(in);
  setup::AccountCheckRequest request;
  request.account = account;
  request.currency = currency;
  // A blank currency asks for nothing special. The home currency is compared over its full stored
  // width: with CAD at home, "USD" needs a multicurrency account and "CAD" does not.
  request.needs_multicurrency =
      !currency.empty() &&
      currency != std::string_view(sb.home_currency.data(), sb.home_currency.size());
  setup::AccountFound found;
  return setup::ValidGLAccount(in, slots, request, &found);
}

// Having no session counts as an unknown code, so the check refuses rather than passes.
int CurrencyKnown(Instance& in, const std::string& code) {
  host::services::Currency found;
  host::services::Session* s = SessionOf(in);
  if (s != nullptr && s->data().FindCurrency(code, &found) == 0) return 1;
  ErrPost(in, 37307, MessageArg::Text(code));
  return 0;
}

// Works as CurrencyKnown does, against the rate types.
int RateTypeKnown(Instance& in, const std::string& code) {
  host::services::RateType found;
  host::services::Session* s = SessionOf(in);
  if (s != nullptr && s->data().FindRateType(code, &found) == 0) return 1;
  ErrPost(in, 37308, MessageArg::Text(code));
  return 0;
}

}  // namespace qm::matching
