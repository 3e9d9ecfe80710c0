// QM0010 entry header: the look-up of an entry's MISCCODE, which names a
// miscellaneous code (general entries), a vendor (A/P entries), a customer
// (A/R entries) or, in a transfer batch, the other bank. The validation
// form checks the code and fills the entry's description, its currency and
// rate type and its payee row (QM0014) from what the code names; the
// refresh form (a put of the code without verification, a new entry
// number) takes only the currency.
#include <span>
#include <string>

#include "QMBANK/layout.h"
#include "QMBTMS/layout.h"
#include "QMMISC/layout.h"
#include "entry_header.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/standalone_slots.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"
#include "modules/ap_layout.h"
#include "modules/ar_layout.h"

namespace qm::batch::entry {

using namespace framework;
using framework::SlotView;
namespace AP0015 = host::modules::AP0015;
namespace AR0024 = host::modules::AR0024;
namespace QMBANK = setup::QMBANK;
namespace QMMISC = setup::QMMISC;

namespace {

// The payee row's fields (QM0014) the look-ups fill.
namespace payee {
using namespace QMBTMS;
namespace layout = QMBTMS;
// The EFT details cleared for another payee.
inline constexpr std::int32_t kEftTexts[] = {layout::EFTDESC, layout::BANKNAME,
                                             layout::ACCOUNT, layout::BRANCH,
                                             layout::BANKID,  layout::SWIFTCTY,
                                             layout::PAYDETL};
}  // namespace payee

// One field copied from the code's view into the payee row.
struct Copy {
  std::int32_t from, to;
};
// Miscellaneous codes (QM0005).
constexpr Copy kFromCode[] = {
    {QMMISC::MISCNAME, payee::NAME},    {QMMISC::ADDRESS1, payee::ADDRESS1},
    {QMMISC::ADDRESS2, payee::ADDRESS2}, {QMMISC::ADDRESS3, payee::ADDRESS3},
    {QMMISC::ADDRESS4, payee::ADDRESS4}, {QMMISC::POSTCODE, payee::POSTCODE},
    {QMMISC::PHONE1, payee::PHONE1},    {QMMISC::PHONE2, payee::PHONE2},
    {QMMISC::FAXNUMBER, payee::FAXNUMBER},    {QMMISC::CONTACT, payee::CONTACT},
    {QMMISC::COMMENTS, payee::COMMENTS}, {QMMISC::CITY, payee::CITY},
    {QMMISC::STATE, payee::STATE},      {QMMISC::COUNTRY, payee::COUNTRY},
    {QMMISC::EMAILADDR, payee::EMAILADDR},  {QMMISC::URLADDR, payee::URLADDR},
    {QMMISC::BRN, payee::BRN},          {QMMISC::IDN, payee::IDN},
};
// Vendors (AP0015).
constexpr Copy kFromVendor[] = {
    {AP0015::VENDNAME, payee::NAME},     {AP0015::TEXTSTRE1, payee::ADDRESS1},
    {AP0015::TEXTSTRE2, payee::ADDRESS2}, {AP0015::TEXTSTRE3, payee::ADDRESS3},
    {AP0015::TEXTSTRE4, payee::ADDRESS4}, {AP0015::CODEPSTL, payee::POSTCODE},
    {AP0015::TEXTPHON1, payee::PHONE1},  {AP0015::TEXTPHON2, payee::PHONE2},
    {AP0015::NAMECTAC, payee::CONTACT},  {AP0015::NAMECITY, payee::CITY},
    {AP0015::CODESTTE, payee::STATE},    {AP0015::CODECTRY, payee::COUNTRY},
    {AP0015::EMAIL1, payee::EMAILADDR},      {AP0015::WEBSITE, payee::URLADDR},
};
// Customers (AR0024).
constexpr Copy kFromCustomer[] = {
    {AR0024::NAMECUST, payee::NAME},     {AR0024::TEXTSTRE1, payee::ADDRESS1},
    {AR0024::TEXTSTRE2, payee::ADDRESS2}, {AR0024::TEXTSTRE3, payee::ADDRESS3},
    {AR0024::TEXTSTRE4, payee::ADDRESS4}, {AR0024::CODEPSTL, payee::POSTCODE},
    {AR0024::TEXTPHON1, payee::PHONE1},  {AR0024::TEXTPHON2, payee::PHONE2},
    {AR0024::NAMECTAC, payee::CONTACT},  {AR0024::NAMECITY, payee::CITY},
    {AR0024::CODESTTE, payee::STATE},    {AR0024::CODECTRY, payee::COUNTRY},
    {AR0024::EMAIL2, payee::EMAILADDR},      {AR0024::WEBSITE, payee::URLADDR},
};

namespace code_row = QMMISC;
namespace vendor {
inline constexpr std::int32_t kId = AP0015::VENDORID, kActive = AP0015::SWACTV,
                              kName = AP0015::VENDNAME, kCurrency = AP0015::CURNCODE,
                              kRateType = AP0015::RATETYPE;
}
namespace customer {
inline constexpr std::int32_t kId = AR0024::IDCUST, kNational = AR0024::IDNATACCT,
                              kActive = AR0024::SWACTV, kName = AR0024::NAMECUST,
                              kCurrency = AR0024::CODECURN, kRateType = AR0024::IDRATETYPE;
}

constexpr int kTextSize = 120;
// A missing code that no vendor or customer carries either.
constexpr Status kNothingFound = -1;
// Instance mode 7: the caller wants the bank details only.
constexpr std::int16_t kModeBatchDetailsOnly = 7;  // room for the longest copied text field

// What a look-up found: its view (positioned on the row) and how to copy it.
struct Found {
  QmViewHandle view{};
  std::span<const Copy> copies;
  std::string name, currency, rate_type;
  bool clear_account = false;  // vendors and customers: no bank account row
};

// Reads `code` through the view of `slot` (its key field `key`); 0 when found.
Status ReadCode(Instance& in, int slot, std::int32_t key, const std::string& code,
                QmViewHandle* v) {
  if (!framework::SlotView(in, slot, v)) return vs::kSubviewLoad;
  Status s = SvInit(*v);
  if (!IsError(s)) s = framework::ViewRecord(*v).PutText(key, code);
  return IsError(s) ? s : ReadStatus(SvRead(*v));
}

// The entry's payee row, read into the payee view when it exists.
bool PayeeRow(Instance& in, QmViewHandle payee) {
  return !IsError(
             framework::ViewRecord(payee).PutText(payee_key::BATCHID, FieldText(in, BATCHID))) &&
         !IsError(
             framework::ViewRecord(payee).PutText(payee_key::ENTRYNO, FieldText(in, ENTRYNO))) &&
         !IsError(framework::ViewRecord(payee).PutText(payee_key::DETAILNO, "0000000200")) &&
         SvRead(payee) == 0;
}

// The payee row takes the code and what the look-up found; its EFT details
// are cleared; it is updated when it existed, else inserted.
Status FillPayee(Instance& in, const std::string& code, const Found& f) {
  const QmViewHandle payee = framework::ComposedPair(in, kPayee);
  if (payee.instance == 0) return 0;
  const bool exists = PayeeRow(in, payee);
  Status s = exists ? 0 : SvInit(payee);
  if (!IsError(s)) s = framework::ViewRecord(payee).PutText(payee_key::MISCCODE, code);
  for (const Copy& c : f.copies) {
    if (IsError(s)) break;
    s = framework::ViewRecord(payee).PutText(c.to, framework::ViewRecord(f.view).Text(c.from));
  }
  if (!IsError(s) && !f.clear_account)
    s = framework::ViewRecord(payee).PutI16(
        payee::SWKEEPTOT, framework::ViewRecord(f.view).I16(code_row::SWKEEPTOT));
  if (!IsError(s) && f.clear_account) {
    s = framework::ViewRecord(payee).PutText(payee::ACCTNAME, "");
    if (!IsError(s)) s = framework::ViewRecord(payee).PutText(payee::ACCTNO, "");
  } else if (!IsError(s)) {
    std::int32_t row = 0;
    s = SvGet(payee, payee::ACCTROW, &row, sizeof row);
    if (!IsError(s)) s = SvPut(payee, payee::ACCTROW, &row, sizeof row, 1);
  }
  if (!IsError(s)) s = framework::ViewRecord(payee).PutI16(payee::SWAPPROVED, 0);
  for (const std::int32_t t : payee::kEftTexts)
    if (!IsError(s)) s = framework::ViewRecord(payee).PutText(t, "");
  if (IsError(s)) return s;
  return exists ? SvUpdate(payee) : SvInsert(payee);
}

// The payee row exists for the same code: the entry keeps what it has. A
// payee view that holds the entry's row already is not read again, so that
// what the caller put into it stays.
bool PayeeHasCode(Instance& in, const std::string& code) {
  const QmViewHandle payee = framework::ComposedPair(in, kPayee);
  if (payee.instance == 0) return false;
  const bool holds_entry =
      framework::ViewRecord(payee).Text(payee_key::BATCHID) == FieldText(in, BATCHID) &&
      framework::ViewRecord(payee).Text(payee_key::ENTRYNO) == FieldText(in, ENTRYNO);
  if (!holds_entry && !PayeeRow(in, payee)) return false;
  return framework::ViewRecord(payee).Text(payee_key::MISCCODE) == code;
}

// Takes what the look-up found into the entry (validation form).
Status TakeFound(Instance& in, const std::string& code, const Found& f, bool describe) {
  if (describe) SetFieldText(in, TEXTDESC, f.name);
  SetFieldText(in, MSCURR, f.currency);
  if (!f.rate_type.empty()) SetFieldText(in, BT2GLRTTYP, f.rate_type);
  return FillPayee(in, code, f);
}

// A code missing from the miscellaneous codes: "Not Found", and a vendor or
// customer of that number becomes a new miscellaneous code (the code view
// fills it from the ledgers).
Status MissingCode(Instance& in, const std::string& code, QmViewHandle codes) {
  if (FieldText(in, TEXTDESC).empty()) SetFieldText(in, TEXTDESC, "Not Found");
  const SessionBlock& sb = framework::SessionBlockOf(in);
  SetFieldText(in, MSCURR, std::string(sb.home_currency.data(), sb.home_currency.size()));
  QmViewHandle v;
  const bool vendor = sb.app_ap != 0 && ReadCode(in, kVendors, AP0015::VENDORID, code, &v) == 0;
  const bool customer =
      !vendor && sb.app_ar != 0 && ReadCode(in, kCustomers, AR0024::IDCUST, code, &v) == 0;
  if (!vendor && !customer) return kNothingFound;
  Status s = SvInit(codes);
  if (!IsError(s)) s = framework::ViewRecord(codes).PutI16(code_row::COMMAND, 0);
  if (!IsError(s)) s = framework::ViewRecord(codes).PutText(code_row::MISCCODE, code);
  if (!IsError(s)) s = SvInsert(codes);
  if (!IsError(s)) s = SvPost(codes);
  return IsError(s) ? s : ReadStatus(SvRead(codes));
}

// General entries: the miscellaneous code.
Status CodeLookup(Instance& in, const std::string& code, bool validation) {
  if (in.InMode(kModeNoChecks) || in.InMode(kModeBatchDetailsOnly)) return 0;
  QmViewHandle v;
  Status s = ReadCode(in, kMiscCodes, QMMISC::MISCCODE, code, &v);
  if (s == kRowMissing) s = MissingCode(in, code, v);
  if (s == kNothingFound) return 0;  // neither a code nor a vendor or customer
  if (IsError(s)) return s;
  if (!validation) {
    SetFieldText(in, MSCURR, framework::ViewRecord(v).Text(code_row::CURRCODE));
    return 0;
  }
  if (PayeeHasCode(in, code) && !FieldText(in, TEXTDESC).empty()) return 0;
  Found f{v,
          kFromCode,
          framework::ViewRecord(v).Text(code_row::MISCNAME),
          framework::ViewRecord(v).Text(code_row::CURRCODE),
          framework::ViewRecord(v).Text(code_row::RATETYPE),
          false};
  if (FieldText(in, DISTCODE).empty()) {
    SetFieldText(in, DISTCODE, framework::ViewRecord(v).Text(code_row::DFLTDIST));
    const Status s = ExpandDistribution(in);
    if (IsError(s)) return s;
  }
  return TakeFound(in, code, f, true);
}

// A ledger's payee: vendors (A/P entries) or customers (A/R entries).
struct Ledger {
  int slot;
  std::int32_t key;                // the payee's key field
  std::int32_t missing, inactive;  // messages
  std::int32_t active, name, currency, rate_type, national;  // fields; national 0: none
  std::span<const Copy> copies;
};
constexpr Ledger kVendorLedger{
    kVendors,          AP0015::VENDORID,  37330, 37340,      vendor::kActive, vendor::kName,
    vendor::kCurrency, vendor::kRateType, 0,     kFromVendor};
constexpr Ledger kCustomerLedger{kCustomers,
                                 AR0024::IDCUST,
                                 37331,
                                 37339,
                                 customer::kActive,
                                 customer::kName,
                                 customer::kCurrency,
                                 customer::kRateType,
                                 customer::kNational,
                                 kFromCustomer};

// The vendor or customer of an A/P or A/R entry: blank or missing, or
// (checked) inactive, is refused with the ledger's message.
Status LedgerLookup(Instance& in, const Ledger& l, const std::string& code, bool validation) {
  if (in.InMode(kModeNoChecks)) return 0;
  QmViewHandle v;
  if (code.empty() || ReadCode(in, l.slot, l.key, code, &v) != 0) {
    ErrPost(in, l.missing, MessageArg::Text(code));
    return vs::kGeneral;
  }
  const std::string national = l.national != 0 ? framework::ViewRecord(v).Text(l.national) : "";
  if (l.national != 0) StateOf(in).national_account = national == code;
  if (!validation) {
    SetFieldText(in, MSCURR, framework::ViewRecord(v).Text(l.currency));
    return 0;
  }
  if (framework::ViewRecord(v).I16(l.active) == 0) {
    ErrPost(in, l.inactive, MessageArg::Text(code));
    return vs::kGeneral;
  }
  if (PayeeHasCode(in, code)) return 0;
  if (l.national != 0) SetFieldText(in, ACCTNAT, national);
  const bool describe = code != FieldText(in, MISCCODE) || FieldText(in, TEXTDESC).empty();
  Found f{v,
          l.copies,
          framework::ViewRecord(v).Text(l.name),
          framework::ViewRecord(v).Text(l.currency),
          framework::ViewRecord(v).Text(l.rate_type),
          true};
  return TakeFound(in, code, f, describe);
}

// Transfer batches: the other bank. Blank or missing (37320), the entry's
// own bank (35602).
Status TransferBank(Instance& in, const std::string& code, bool validation) {
  if (ChecksOff(in)) return 0;
  const std::string own = FieldText(in, BANKCODE);
  if (code == own && !code.empty()) {
    ErrPost(in, 35602, MessageArg::Text(code));
    return vs::kGeneral;
  }
  QmViewHandle v;
  if (code.empty() || ReadCode(in, kBanks, QMBANK::BANKCODE, code, &v) != 0) {
    ErrPost(in, 37320, MessageArg::Text(code));
    return vs::kGeneral;
  }
  if (validation) return 0;
  if (FieldText(in, TEXTDESC).empty()) {
    char text[61] = {};
    MessageFormat(in, 35632, own, code, "", text, 60);
    SetFieldText(in, TEXTDESC, std::string_view(text, 60));
  }
  SetFieldText(in, MSCURR, FieldText(in, BKCURR));
  StateOf(in).transfer_currency = framework::ViewRecord(v).Text(bank::CODECURN);
  return 0;
}

}  // namespace

Status PayeeLookup(Instance& in, const std::string& code, bool validation) {
  if (FieldInt16(in, BTYPE) == kTransferBatch) return TransferBank(in, code, validation);
  switch (FieldInt16(in, ENTRYTYPE)) {
    case kApEntry:
      return LedgerLookup(in, kVendorLedger, code, validation);
    case kArEntry:
      return LedgerLookup(in, kCustomerLedger, code, validation);
    default:
      break;
  }
  if (code.empty()) return 0;
  if (StateOf(in).batch_source == kRetrieved) {
    const std::string ledger = framework::ViewRecord(BatchOf(in)).Text(batch_row::SRCELEDGER);
    if (ledger == "AP") return LedgerLookup(in, kVendorLedger, code, validation);
    if (ledger == "AR") return LedgerLookup(in, kCustomerLedger, code, validation);
  }
  return CodeLookup(in, code, validation);
}

int ValidMisc(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (ChecksOff(in) || StateOf(in).batch_source == kReversals) return 1;
  constexpr std::string_view kRoutine = "ValidMisc";
  const std::string code = host::core::TextGet(value, FieldOf(in.def(), field).size);
  const std::int16_t type = FieldInt16(in, ENTRYTYPE);
  if (FieldInt16(in, BTYPE) != kTransferBatch && code.empty()) {
    if (type == kApEntry) return Refuse(in, nullptr, 0, kRoutine, 35642);
    if (type == kArEntry) return Refuse(in, nullptr, 0, kRoutine, 35643);
    return 1;
  }
  const Status s = PayeeLookup(in, code, true);
  if (IsError(s)) {
    if (type == kApEntry || type == kArEntry)
      ErrorMirrorSet(in, kMirror, s, kRoutine, type == kApEntry ? 37330 : 37331, {code});
    return 0;
  }
  // The line on screen is for the same payee.
  const QmViewHandle details = framework::ComposedPair(in, kDetails);
  if (details.instance != 0) framework::ViewRecord(details).PutText(detail::MISCCODE, code);
  return 1;
}

}  // namespace qm::batch::entry
