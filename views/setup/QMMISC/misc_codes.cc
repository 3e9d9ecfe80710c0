// QM0005 miscellaneous codes (table QMMISC): payees and payers of the cash
// book that are not A/P vendors or A/R customers of their own, with their
// address, default distribution set, totals and currency.
//
// A new code whose number is an A/P vendor (first) or an A/R customer number
// takes that vendor's or customer's name, address and contact data, unless
// the caller set COMMAND to 1. Deleting a code deletes its bank accounts
// (QM0008) and, with EFT, its payee bank details (QM0102); it is refused
// while any EFT batch is active, since such a batch may pay the code.
//
// The distribution sets (QM0067), batches (QM0009) and EFT payee details
// (QM0102) belong to later parts of the system; until a library serves them
// the view answers as if they held no records (framework::SlotView): a code's
// set has no description and cannot be checked (a non-blank set is
// refused), no EFT batch blocks a delete and there are no EFT rows to
// delete.
#include <string>
#include <vector>

#include "QMDISTH/layout.h"
#include "QMMISC/layout.h"
#include "framework/forms/form_dispatch.h"
#include "framework/message_posting.h"
#include "framework/operations.h"
#include "framework/session_block.h"
#include "host/core/bytes.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "modules/ap_layout.h"
#include "modules/ar_layout.h"
#include "views/setup/shared/setup_view.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"

namespace qm::setup::misc_codes {
namespace {

using namespace framework;
using host::core::FieldType;
namespace AP0015 = host::modules::AP0015;
namespace AR0024 = host::modules::AR0024;

constexpr int kCodeSize = 12;
constexpr int kDistSize = 6;

// Subview slots, in the order of the subview list.
enum Slot : int { kQM0067, kQM0005, kAP0015, kAR0024, kQM0009, kQM0008, kQM0102 };

constexpr FieldRecord kStored[] = {
    {"MISCCODE", 0, 12, FieldType::kText, 0},      {"AUDTDATE", 12, 5, FieldType::kDate, 0},
    {"AUDTTIME", 17, 5, FieldType::kTime, 0},      {"AUDTUSER", 22, 8, FieldType::kText, 0},
    {"AUDTORG", 30, 6, FieldType::kText, 0},       {"MISCNAME", 36, 60, FieldType::kText, 0},
    {"ADDRESS1", 96, 60, FieldType::kText, 0},     {"ADDRESS2", 156, 60, FieldType::kText, 0},
    {"ADDRESS3", 216, 60, FieldType::kText, 0},    {"ADDRESS4", 276, 60, FieldType::kText, 0},
    {"POSTCODE", 336, 20, FieldType::kText, 0},    {"PHONE1", 356, 30, FieldType::kText, 0},
    {"PHONE2", 386, 30, FieldType::kText, 0},      {"FAXNUMBER", 416, 30, FieldType::kText, 0},
    {"CONTACT", 446, 60, FieldType::kText, 0},     {"COMMENTS", 506, 120, FieldType::kText, 0},
    {"DFLTDIST", 626, 6, FieldType::kText, 0},     {"SWKEEPTOT", 632, 2, FieldType::kBool, 0},
    {"YTDAMT", 634, 10, FieldType::kDecimal, 3},   {"LYAMT", 644, 10, FieldType::kDecimal, 3},
    {"SWMULTICUR", 654, 2, FieldType::kBool, 0},   {"CURRCODE", 656, 3, FieldType::kText, 0},
    {"RATETYPE", 659, 2, FieldType::kText, 0},     {"MISCNODEC", 661, 2, FieldType::kInt16, 0},
    {"CITY", 663, 30, FieldType::kText, 0},        {"STATE", 693, 30, FieldType::kText, 0},
    {"COUNTRY", 723, 30, FieldType::kText, 0},     {"EMAILADDR", 753, 50, FieldType::kText, 0},
    {"URLADDR", 803, 100, FieldType::kText, 0},    {"BRN", 903, 30, FieldType::kText, 0},
    {"IDN", 933, 30, FieldType::kText, 0},
};
constexpr FieldRecord kComputed[] = {
    {"DISTDESC", 0, 60, FieldType::kText, 0},
    {"COMMAND", 60, 2, FieldType::kInt16, 0},
};

constexpr std::int16_t kDecimals[] = {0, 1, 2, 3};
constexpr std::uint16_t kDecimalStrings[] = {11305, 11306, 11307, 11308};
constexpr Presentation kDecimalList{'L', 4, 0, nullptr, kDecimals, kDecimalStrings};
constexpr Presentation kCodeMask{'M', 0, 11300, nullptr, nullptr, nullptr};
constexpr Presentation kPhoneMask{'M', 0, 11301, nullptr, nullptr, nullptr};
constexpr Presentation kDistMask{'M', 0, 11302, nullptr, nullptr, nullptr};
constexpr Presentation kCurrencyMask{'M', 0, 11303, nullptr, nullptr, nullptr};
constexpr Presentation kRateTypeMask{'M', 0, 11304, nullptr, nullptr, nullptr};

bool Multicurrency(const Instance& in) { return framework::SessionBlockOf(in).multicurrency != 0; }

// Where a vendor's (AP0015) or customer's (AR0024) fields go.
struct Copy {
  std::int32_t from, to;
};
struct Ledger {
  Slot slot;
  std::int32_t key;  // the vendor or customer number
  std::int32_t SessionBlock::*active;
  Copy fields[16];
  Copy currency[2];  // in a multicurrency company only
};
constexpr Ledger kVendors{
    kAP0015, AP0015::VENDORID, &SessionBlock::app_ap,
    {{AP0015::VENDNAME, QMMISC::MISCNAME},   {AP0015::TEXTSTRE1, QMMISC::ADDRESS1},
     {AP0015::TEXTSTRE2, QMMISC::ADDRESS2},  {AP0015::TEXTSTRE3, QMMISC::ADDRESS3},
     {AP0015::TEXTSTRE4, QMMISC::ADDRESS4},  {AP0015::NAMECITY, QMMISC::CITY},
     {AP0015::CODESTTE, QMMISC::STATE},      {AP0015::CODECTRY, QMMISC::COUNTRY},
     {AP0015::CODEPSTL, QMMISC::POSTCODE},   {AP0015::TEXTPHON1, QMMISC::PHONE1},
     {AP0015::TEXTPHON2, QMMISC::PHONE2},    {AP0015::TEXTPHON2, QMMISC::FAXNUMBER},
     {AP0015::NAMECTAC, QMMISC::CONTACT},    {AP0015::EMAIL1, QMMISC::EMAILADDR},
     {AP0015::WEBSITE, QMMISC::URLADDR},     {AP0015::BRN, QMMISC::BRN}},
    {{AP0015::CURNCODE, QMMISC::CURRCODE}, {AP0015::RATETYPE, QMMISC::RATETYPE}}};
constexpr Ledger kCustomers{
    kAR0024, AR0024::IDCUST, &SessionBlock::app_ar,
    {{AR0024::NAMECUST, QMMISC::MISCNAME},   {AR0024::TEXTSTRE1, QMMISC::ADDRESS1},
     {AR0024::TEXTSTRE2, QMMISC::ADDRESS2},  {AR0024::TEXTSTRE3, QMMISC::ADDRESS3},
     {AR0024::TEXTSTRE4, QMMISC::ADDRESS4},  {AR0024::NAMECITY, QMMISC::CITY},
     {AR0024::CODESTTE, QMMISC::STATE},      {AR0024::CODECTRY, QMMISC::COUNTRY},
     {AR0024::CODEPSTL, QMMISC::POSTCODE},   {AR0024::TEXTPHON1, QMMISC::PHONE1},
     {AR0024::TEXTPHON2, QMMISC::PHONE2},    {AR0024::TEXTPHON2, QMMISC::FAXNUMBER},
     {AR0024::NAMECTAC, QMMISC::CONTACT},    {AR0024::EMAIL2, QMMISC::EMAILADDR},
     {AR0024::WEBSITE, QMMISC::URLADDR},     {AR0024::BRN, QMMISC::BRN}},
    {{AR0024::CODECURN, QMMISC::CURRCODE}, {AR0024::IDRATETYPE, QMMISC::RATETYPE}}};

// Reads the code as a vendor or customer number; when found, copies its
// fields into the record (each cut to our field's size) and answers true.
bool FillFrom(Instance& in, const Ledger& ledger, const std::string& code) {
  QmViewHandle v;
  if (framework::SessionBlockOf(in).*ledger.active == 0 ||
      !framework::SlotView(in, ledger.slot, &v))
    return false;
  if (IsError(framework::ViewRecord(v).PutText(ledger.key, code)) || IsError(SvRead(v)))
    return false;
  auto copy = [&](const Copy& c) {
    const int size = FieldOf(in.def(), c.to).size;
    framework::SetFieldText(in, c.to, framework::ViewRecord(v).Text(c.from));
  };
  for (const Copy& c : ledger.fields) copy(c);
  if (Multicurrency(in))
    for (const Copy& c : ledger.currency) copy(c);
  return true;
}

// The fill of a new code from A/P or A/R. With the existence test a code
// that is already a miscellaneous code keeps what it has.
void FillFromLedgers(Instance& in, const std::string& code, bool existence_test) {
  if (existence_test) {
    QmViewHandle v;
    if (framework::SlotView(in, kQM0005, &v) &&
        !IsError(framework::ViewRecord(v).PutText(QMMISC::MISCCODE, code)) && !IsError(SvRead(v)))
      return;
  }
  if (FieldInt16(in, QMMISC::COMMAND) == 1) return;
  if (FillFrom(in, kVendors, code)) return;
  FillFrom(in, kCustomers, code);
}

int ValidCode(Instance& in, std::int32_t field, const std::uint8_t* value) {
  const std::string code = host::core::TextGet(value, kCodeSize);
  if (code.empty()) {
    ErrPost(in, 35300, MessageArg::Text(std::string(kCodeSize, ' ')),
            MessageArg::String(in.def().fields[field].description));
    return 0;
  }
  // A code other than the record's is stored by this Put, and the
  // field-changed hook then fills it from the ledgers whether or not it is
  // a code already: reading the ledgers here too would only repeat it.
  if (host::core::FieldCompare(FieldOf(in.def(), field).shape(), value, in.FieldPtr(field)) != 0)
    return 1;
  // The same code put again fills a new code afresh; the check of the
  // record that Insert and Update run does not: what was typed over the
  // ledger's details is kept.
  if (OperationOf(in) == QM_OP_PUT) FillFromLedgers(in, code, true);
  return 1;
}

// The description of a distribution set; false when the set is missing (or
// no library serves the sets yet).
bool ReadSet(Instance& in, const std::string& set, std::string* description) {
  QmViewHandle v;
  if (!framework::SlotView(in, kQM0067, &v)) return false;
  if (IsError(framework::ViewRecord(v).PutText(QMDISTH::DISTCODE, set)) || IsError(SvRead(v)))
    return false;
  *description = framework::ViewRecord(v).Text(QMDISTH::DISTDESC);
  return true;
}

int ValidDist(Instance& in, std::int32_t, const std::uint8_t* value) {
  const std::string set = host::core::TextGet(value, kDistSize);
  if (set.empty() || ChecksOff(in)) return 1;
  std::string description;
  if (!ReadSet(in, set, &description)) return 0;
  framework::SetFieldText(in, QMMISC::DISTDESC, description);
  return 1;
}

int ValidCurrency(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (!Multicurrency(in)) return 1;
  const std::string code = host::core::TextGet(value, 3);
  host::services::Currency found;
  host::services::Session* s = SessionOf(in);
  if (s != nullptr && s->data().FindCurrency(code, &found) == 0) return 1;
  ErrPost(in, 37307, MessageArg::Text(code));
  return 0;
}

// A blank rate type becomes "SP" in the value being put: the validator is
// handed the Put's own converted copy, which the Put then stores.
int ValidRateType(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (!Multicurrency(in)) return 1;
  auto* writable = const_cast<std::uint8_t*>(value);
  if (host::core::TextGet(value, 2).empty()) host::core::TextPut("SP", writable, 2);
  host::services::RateType found;
  host::services::Session* s = SessionOf(in);
  return s != nullptr && s->data().FindRateType(host::core::TextGet(value, 2), &found) == 0;
}

int ValidSwitch(Instance& in, std::int32_t field, const std::uint8_t* value) {
  const auto v = host::core::LoadAt<std::int16_t>(value);
  if (v == 0 || v == 1) return 1;
  ErrPost(in, 37304, MessageArg::String(in.def().fields[field].description),
          MessageArg::Number(v));
  return 0;
}

constexpr FieldEntry Stored(std::int32_t n, const Presentation* p = nullptr,
                            Validator v = nullptr) {
  return {static_cast<std::uint16_t>(2700 + n), 0, n == QMMISC::MISCCODE ? 0 : n + 3, v, p, 0, 0};
}
constexpr FieldEntry Computed(std::int32_t n) {
  return {static_cast<std::uint16_t>(2700 + n), 1, n - QMMISC::DISTDESC, nullptr, nullptr, 0, 0};
}

constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    Stored(QMMISC::MISCCODE, &kCodeMask, ValidCode),
    Stored(QMMISC::MISCNAME),
    Stored(QMMISC::ADDRESS1),
    Stored(QMMISC::ADDRESS2),
    Stored(QMMISC::ADDRESS3),
    Stored(QMMISC::ADDRESS4),
    Stored(QMMISC::POSTCODE),
    Stored(QMMISC::PHONE1, &kPhoneMask),
    Stored(QMMISC::PHONE2, &kPhoneMask),
    Stored(QMMISC::FAXNUMBER, &kPhoneMask),
    Stored(QMMISC::CONTACT),
    Stored(QMMISC::COMMENTS),
    Stored(QMMISC::DFLTDIST, &kDistMask, ValidDist),
    Stored(QMMISC::SWKEEPTOT, nullptr, ValidSwitch),
    Stored(QMMISC::YTDAMT),
    Stored(QMMISC::LYAMT),
    Stored(QMMISC::SWMULTICUR, nullptr, ValidSwitch),
    Stored(QMMISC::CURRCODE, &kCurrencyMask, ValidCurrency),
    Stored(QMMISC::RATETYPE, &kRateTypeMask, ValidRateType),
    Stored(QMMISC::MISCNODEC, &kDecimalList),
    Stored(QMMISC::CITY),
    Stored(QMMISC::STATE),
    Stored(QMMISC::COUNTRY),
    Stored(QMMISC::EMAILADDR),
    Stored(QMMISC::URLADDR),
    Stored(QMMISC::BRN),
    Stored(QMMISC::IDN),
    Computed(QMMISC::DISTDESC),
    Computed(QMMISC::COMMAND),
};
constexpr std::int32_t kExposed[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                     16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
constexpr std::int32_t kKey0[] = {QMMISC::MISCCODE};
constexpr KeyEntry kKeys[] = {{2740, 0, kKey0}};
constexpr SubviewEntry kSubviews[] = {
    {"QM0067", 0, 0, 0, 0}, {"QM0005", 0, 0, 0, 0}, {"AP0015", 0, 0, 0, 0},
    {"AR0024", 0, 0, 0, 0}, {"QM0009", 0, 0, 0, 0}, {"QM0008", 0, 0, 0, 0},
    {"QM0102", 0, 0, 0, 0},
};

constexpr ViewDefinition kDefinition{
    {"QMMISC", 963, kStored}, {nullptr, 62, kComputed}, kFields, kExposed, kKeys, kSubviews,
    {}, {}};

constexpr LibraryConstants kConstants{
    "QM0005", "qmmisc", "67A", host::core::Date{20240101}, 2700, 2700, 31, 15, 0,
    {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// A new code: the company's functional currency, default rate type and
// multicurrency switch, two decimals, zero totals.
Status RecordDefaults(Instance& in) {
  const SessionBlock& b = framework::SessionBlockOf(in);
  framework::SetFieldText(in, QMMISC::CURRCODE,
                          std::string_view(b.home_currency.data(), b.home_currency.size()));
  framework::SetFieldText(in, QMMISC::RATETYPE,
                          std::string_view(b.rate_type.data(), b.rate_type.size()));
  framework::SetFieldInt16(in, QMMISC::SWMULTICUR, b.multicurrency != 0 ? 1 : 0);
  framework::SetFieldInt16(in, QMMISC::MISCNODEC, 2);
  return 0;
}

// DISTDESC follows the code's set on every record the view shows.
Status CalcDistDesc(Instance& in) {
  std::string description;
  const std::string set = FieldText(in, QMMISC::DFLTDIST);
  if (set.empty() || !ReadSet(in, set, &description)) description.clear();
  framework::SetFieldText(in, QMMISC::DISTDESC, description);
  return 0;
}

Status FieldChanged(Instance& in, std::int32_t field, const std::uint8_t*, std::int32_t) {
  if (field == QMMISC::MISCCODE && PutChanged(in) && !FieldText(in, QMMISC::MISCCODE).empty())
    FillFromLedgers(in, FieldText(in, QMMISC::MISCCODE), false);
  return 0;
}

// An active EFT batch (QM0009: ACTIVESW "A", STATUS 0 or 1, BATCHTYPE 2)
// anywhere refuses the delete, whatever the batch pays.
Status PreDelete(Instance& in) {
  if (framework::SessionBlockOf(in).app_yp == 0) return 0;
  QmViewHandle v;
  if (!framework::SlotView(in, kQM0009, &v)) return 0;
  const bool found = !IsError(SvOrder(v, 2)) &&
                     !IsError(SvBrowse(v, "ACTIVESW = \"A\" AND BATCHTYPE = 2 AND "
                                          "(STATUS = 0 OR STATUS = 1)", 1)) &&
                     SvFetch(v) == 0;
  if (!found) return 0;
  ErrPost(in, 37360);
  return 1000;
}

// Deletes every row of `slot`'s view that belongs to the code.
Status DeleteRowsOf(Instance& in, Slot slot, const std::string& code) {
  QmViewHandle v;
  if (!framework::SlotView(in, slot, &v)) return 0;
  const std::string filter = "MISCCODE = " + host::db::FilterQuote(code);
  return SvFilterDelete(v, filter.c_str(), 0);
}

// The code's bank rows and, while EFT is active, its payee bank details.
Status DeleteDependents(Instance& in, const std::string& code) {
  if (const Status banks = DeleteRowsOf(in, kQM0008, code); IsError(banks)) {
    ErrPost(in, 37361, MessageArg::Text(code));
    return banks;
  }
  if (framework::SessionBlockOf(in).app_yp != 0) {
    if (const Status eft = DeleteRowsOf(in, kQM0102, code); IsError(eft)) {
      ErrPost(in, 37362, MessageArg::Text(code));
      return eft;
    }
  }
  return 0;
}

// The codes deleted while the view holds its changes until Post: their
// rows go at the Post, in its transaction, and stay on a Cancel.
struct MiscCodeState {
  std::vector<std::string> held_deletes;
};

Status Delete(Instance& in) {
  const std::string code = FieldText(in, QMMISC::MISCCODE);
  const Status s = VwDelete(in);
  if (IsError(s)) return s;
  if (RevisionsTakeSteps(in)) {
    ViewStateOf<MiscCodeState>(in).held_deletes.push_back(code);
    return s;
  }
  const Status rows = DeleteDependents(in, code);
  return IsError(rows) ? rows : s;
}

Status RevisionEvent(Instance& in, std::int32_t operation) {
  return framework::HeldDeletesEvent(
      &ViewStateOf<MiscCodeState>(in).held_deletes, operation,
      [&in](const std::string& code) { return DeleteDependents(in, code); });
}

Hooks MakeHooks() {
  Hooks h;
  h.open = SessionBlockOpen;
  h.close = framework::CloseWithSlots;
  h.record_init = RecordDefaults;
  h.calc_fields = CalcDistDesc;
  h.field_changed = FieldChanged;
  h.pre_delete = PreDelete;
  h.remove = Delete;
  h.revision_event = RevisionEvent;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

// Read and Fetch are the template's, except that every way of finding no
// code (not found, no more codes, and status 1) answers "not found": the
// entry views that look a payee up test for that one status.
Status NotFound(Status s) {
  const bool none = s == 1 || s == host::status::kNotFound || s == host::status::kEndOfFetch ||
                    s == host::status::kRecordNotFound ||
                    s == host::status::kNoMoreRecords;
  return none ? host::status::kRecordNotFound : s;
}
Status OpReadCode(Call& c) { return NotFound(OpRead(c)); }
Status OpFetchCode(Call& c) { return NotFound(OpFetch(c)); }
constexpr FormOperation kOperations[] = {
    {QM_OP_READ, true, FormSnap::kAttributes, OpReadCode},
    {QM_OP_FETCH, true, FormSnap::kAttributes, OpFetchCode},
};
const ViewForm kForm{kOperations};

}  // namespace
}  // namespace qm::setup::misc_codes

QM_VIEW_LIBRARY_FORM_ENTRY_POINTS(qm::setup::misc_codes::kLibrary, qm::setup::misc_codes::kForm)
