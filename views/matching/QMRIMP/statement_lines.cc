// QM0042 imported statement lines (table QMRIMP): one row per bank statement
// line, from the import until the reconciliation is posted. The row carries
// the statement data, the match result, the entry the rules derive for it
// and its batch and posting state.
//
// Beyond the template: the field checks by instance mode, the put effects,
// the numbering of a line at insert from its bank's PLINUNIQ (mode 1), the
// bank's working balance WRKBANKBAL following the lines of match status 1,
// the fiscal period of ENTRYDATE and Process 1 (the default optional
// fields).
//
// Soundness beyond a plain record view: the numbering reads and advances
// PLINUNIQ inside the line's own transaction (the store's transactions are
// immediate, so two sessions numbering lines of one bank never draw one
// number); the working-balance change and the line are written in one
// transaction, so a refused insert or update leaves WRKBANKBAL as it was;
// the tax-tracking switch is the instance's own, set by its bank check.
#include <array>
#include <cstring>
#include <string>

#include "QMRIMP/layout.h"
#include "QMZQBK/layout.h"
#include "QMZQDF/layout.h"
#include "views/batch/shared/batch_view.h"
#include "views/batch/shared/statement_line_rules.h"
#include "framework/chain.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/session_block.h"
#include "framework/session_lines.h"
#include "framework/slots.h"
#include "framework/view_library.h"
#include "framework/view_record.h"
#include "host/core/bytes.h"
#include "host/core/text.h"
#include "host/runtime/subview_calls.h"
#include "host/services/fiscal_calendar.h"
#include "host/services/session.h"
#include "QMBANK/layout.h"
#include "QMDISTH/layout.h"
#include "QMMISC/layout.h"
#include "QMSRCE/layout.h"
#include "views/shared/account_check.h"
#include "views/shared/source_code_check.h"
#include "views/shared/tax_class_check.h"
#include "views/matching/shared/allocation_lists.h"
#include "views/matching/shared/row_checks.h"

namespace qm::matching::statement_lines {
namespace {

using namespace framework;
using namespace QMRIMP;
using host::core::Decimal;
using host::core::FieldType;
namespace bank = setup::QMBANK;
namespace source = setup::QMSRCE;
using batch::CheckedRange;
using batch::FieldRange;
using batch::PresentedRange;

constexpr std::uint16_t kDescriptionBase = 8250;
constexpr std::int16_t kSales = 1;

// Subview slots, in the order of the subview list.
enum Slot : int {
  kDetailValues, kHeaderValues, kBanks, kSourceCodes, kOwnAccounts, kMiscCodes, kDistSets,
  kFormats, kRules, kOptionalSetup, kOptionalDetails, kTaxGroups, kGlAccounts, kGlCurrencies,
  kGlLedgers, kCustomers, kVendors, kBk1, kBk2, kTaxClasses, kStoredLines,
};

constexpr FieldRecord kStored[] = {
    {"BANKCODE", 0, 12, FieldType::kText, 0},
    {"REFERENCE", 12, 60, FieldType::kText, 0},
    {"COUNTER", 72, 4, FieldType::kInt32, 0},
    {"AUDTDATE", 76, 5, FieldType::kDate, 0},
    {"AUDTTIME", 81, 5, FieldType::kTime, 0},
    {"AUDTUSER", 86, 8, FieldType::kText, 0},
    {"AUDTORG", 94, 6, FieldType::kText, 0},
    {"DATE", 100, 5, FieldType::kDate, 0},
    {"AMOUNT", 105, 10, FieldType::kDecimal, 3},
    {"QMREF", 115, 12, FieldType::kText, 0},
    {"QMAMOUNT", 127, 10, FieldType::kDecimal, 3},
    {"STATUS", 137, 2, FieldType::kInt16, 0},
    {"UNIQUIFIER", 139, 4, FieldType::kInt32, 0},
    {"IMPSTATUS", 143, 2, FieldType::kInt16, 0},
    {"PREVSTATUS", 145, 2, FieldType::kInt16, 0},
    {"ENTRYTYPE", 147, 2, FieldType::kInt16, 0},
    {"STMTNO", 149, 4, FieldType::kInt32, 0},
    {"PREVRECAMT", 153, 10, FieldType::kDecimal, 3},
    {"SRCECODE", 163, 4, FieldType::kText, 0},
    {"ACCTID", 167, 45, FieldType::kText, 0},
    {"ACCTIDUF", 212, 45, FieldType::kText, 0},
    {"TAXCODE", 257, 2, FieldType::kText, 0},
    {"TAXTYPE", 259, 2, FieldType::kInt16, 0},
    {"SWFORBATCH", 261, 2, FieldType::kInt16, 0},
    {"TOTIMP", 263, 10, FieldType::kDecimal, 3},
    {"TOTMATCH", 273, 10, FieldType::kDecimal, 3},
    {"TOTPREV", 283, 10, FieldType::kDecimal, 3},
    {"SHOWSTATUS", 293, 1, FieldType::kText, 0},
    {"IMPORTDESC", 294, 60, FieldType::kText, 0},
    {"DFAULTCODE", 354, 12, FieldType::kText, 0},
    {"BANKNO", 366, 2, FieldType::kInt16, 0},
    {"CATEGORY", 368, 12, FieldType::kText, 0},
    {"TRANSCODE", 380, 30, FieldType::kText, 0},
    {"DFAULTUNIQ", 410, 2, FieldType::kInt16, 0},
    {"DFAULTDESC", 412, 60, FieldType::kText, 0},
    {"FORMATDESC", 472, 60, FieldType::kText, 0},
    {"CATEGDESC", 532, 60, FieldType::kText, 0},
    {"ENTRYDESC", 592, 60, FieldType::kText, 0},
    {"COMPARDESC", 652, 60, FieldType::kText, 0},
    {"COMPARMETH", 712, 2, FieldType::kInt16, 0},
    {"IENTRYTYPE", 714, 2, FieldType::kInt16, 0},
    {"DISTCODE", 716, 6, FieldType::kText, 0},
    {"MISCCODE", 722, 12, FieldType::kText, 0},
    {"AUTOALLOC", 734, 2, FieldType::kInt16, 0},
    {"COMMENTS", 736, 120, FieldType::kText, 0},
    {"AUTONUMBER", 856, 2, FieldType::kInt16, 0},
    {"PREFIX", 858, 4, FieldType::kText, 0},
    {"NEXTNUMBER", 862, 8, FieldType::kText, 0},
    {"STMTAMOUNT", 870, 10, FieldType::kDecimal, 3},
    {"TAXAUTH1", 880, 12, FieldType::kText, 0},
    {"TAXAUTH2", 892, 12, FieldType::kText, 0},
    {"TAXAUTH3", 904, 12, FieldType::kText, 0},
    {"TAXAUTH4", 916, 12, FieldType::kText, 0},
    {"TAXAUTH5", 928, 12, FieldType::kText, 0},
    {"TAXCLASS1", 940, 2, FieldType::kInt16, 0},
    {"TAXCLASS2", 942, 2, FieldType::kInt16, 0},
    {"TAXCLASS3", 944, 2, FieldType::kInt16, 0},
    {"TAXCLASS4", 946, 2, FieldType::kInt16, 0},
    {"TAXCLASS5", 948, 2, FieldType::kInt16, 0},
    {"SWTAXINCL1", 950, 2, FieldType::kInt16, 0},
    {"SWTAXINCL2", 952, 2, FieldType::kInt16, 0},
    {"SWTAXINCL3", 954, 2, FieldType::kInt16, 0},
    {"SWTAXINCL4", 956, 2, FieldType::kInt16, 0},
    {"SWTAXINCL5", 958, 2, FieldType::kInt16, 0},
    {"ALLOCCOUNT", 960, 4, FieldType::kInt32, 0},
    {"TAXGROUP", 964, 12, FieldType::kText, 0},
    {"CLASSTYPE", 976, 2, FieldType::kInt16, 0},
    {"CLASSAXIS", 978, 2, FieldType::kInt16, 0},
    {"SWBTCHPOST", 980, 2, FieldType::kInt16, 0},
    {"BATCHID", 982, 6, FieldType::kText, 0},
    {"ENTRYNO", 988, 5, FieldType::kText, 0},
    {"SWPOSTTOQM", 993, 2, FieldType::kInt16, 0},
    {"VALUES", 995, 4, FieldType::kInt32, 0},
    {"PROCESSCMD", 999, 2, FieldType::kInt16, 0},
    {"BT2GLCURHM", 1001, 3, FieldType::kText, 0},
    {"BT2GLRTTYP", 1004, 2, FieldType::kText, 0},
    {"BT2GLCURSR", 1006, 3, FieldType::kText, 0},
    {"BT2GLDATE", 1009, 5, FieldType::kDate, 0},
    {"BT2GLRATE", 1014, 8, FieldType::kDecimal, 7},
    {"BT2GLSPRD", 1022, 8, FieldType::kDecimal, 7},
    {"BT2GLOP", 1030, 2, FieldType::kInt16, 0},
    {"BT2GLDTMTH", 1032, 2, FieldType::kInt16, 0},
    {"HTAXCLASS1", 1034, 2, FieldType::kInt16, 0},
    {"HTAXCLASS2", 1036, 2, FieldType::kInt16, 0},
    {"HTAXCLASS3", 1038, 2, FieldType::kInt16, 0},
    {"HTAXCLASS4", 1040, 2, FieldType::kInt16, 0},
    {"HTAXCLASS5", 1042, 2, FieldType::kInt16, 0},
    {"PERIOD", 1044, 2, FieldType::kText, 0},
    {"FISCYR", 1046, 4, FieldType::kText, 0},
    {"IMPORTFILE", 1050, 250, FieldType::kText, 0},
    {"ZQMTCHSEQ", 1300, 2, FieldType::kInt16, 0},
    {"ZQTRNSCODE", 1302, 30, FieldType::kText, 0},
    {"ZQCATEGORY", 1332, 12, FieldType::kText, 0},
    {"ENTRYDATE", 1344, 5, FieldType::kDate, 0},
    {"SWUSED", 1349, 2, FieldType::kInt16, 0},
    {"MTMUNIQ", 1351, 4, FieldType::kInt32, 0},
    {"SWMTMERROR", 1355, 2, FieldType::kInt16, 0},};

// ---- Presentation lists ----

constexpr std::int16_t kValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
constexpr std::int16_t kOneTwo[] = {1, 2};
constexpr std::int16_t kOneToThree[] = {1, 2, 3};
constexpr std::int16_t kMatchValues[] = {0, 1, 2, 3, 4, 5, 6, 8};
constexpr std::uint16_t kStatusStrings[] = {15005, 15006, 15007, 15008, 15009};
constexpr std::uint16_t kMatchStrings[] = {15010, 15011, 15012, 15013, 15014, 15015, 15016, 15127};
constexpr std::uint16_t kEntryTypeStrings[] = {15018, 15019, 15020, 15021, 15022,
                                               15023, 15024, 15025, 15026};
constexpr std::uint16_t kTaxTypeStrings[] = {15027, 15028, 15029};
constexpr std::uint16_t kCompareStrings[] = {15072, 15073, 15074, 15123, 15124};
constexpr std::uint16_t kNoYesStrings[] = {15066, 15067};
constexpr std::uint16_t kClassTypeStrings[] = {15076, 15077};
constexpr std::uint16_t kAxisStrings[] = {15078, 15079};
constexpr std::uint16_t kPostedStrings[] = {15051, 15050};
constexpr std::uint16_t kPostToStrings[] = {15097, 15098, 15099};
constexpr std::uint16_t kCommandStrings[] = {0, 15084, 15100};
constexpr std::uint16_t kRateOpStrings[] = {15092, 15093};
constexpr std::uint16_t kDateMatchStrings[] = {15094, 15095, 15096};
constexpr std::uint16_t kSequenceStrings[] = {15116, 15117, 15118, 15119, 15120, 15121};
constexpr std::uint16_t kUsedStrings[] = {15128, 15129};
constexpr std::uint16_t kGroupErrorStrings[] = {15131, 15130};
constexpr std::uint16_t kBatchStateStrings[] = {15086, 15087, 15088, 15089, 15090};

constexpr Presentation List(int count, const std::int16_t* values, const std::uint16_t* strings) {
  return {'L', count, 0, nullptr, values, strings};
}
constexpr Presentation kStatusList = List(5, kValues, kStatusStrings);
constexpr Presentation kMatchList = List(8, kMatchValues, kMatchStrings);
constexpr Presentation kEntryTypeList = List(9, kValues, kEntryTypeStrings);
constexpr Presentation kTaxTypeList = List(3, kValues, kTaxTypeStrings);
constexpr Presentation kCompareList = List(5, kValues, kCompareStrings);
constexpr Presentation kNoYesList = List(2, kValues, kNoYesStrings);
constexpr Presentation kClassTypeList = List(2, kOneTwo, kClassTypeStrings);
constexpr Presentation kAxisList = List(2, kOneTwo, kAxisStrings);
constexpr Presentation kPostedList = List(2, kValues, kPostedStrings);
constexpr Presentation kPostToList = List(3, kValues, kPostToStrings);
constexpr Presentation kCommandList = List(3, kValues, kCommandStrings);
constexpr Presentation kRateOpList = List(2, kOneTwo, kRateOpStrings);
constexpr Presentation kDateMatchList = List(3, kOneToThree, kDateMatchStrings);
constexpr Presentation kSequenceList = List(6, kValues, kSequenceStrings);
constexpr Presentation kUsedList = List(2, kValues, kUsedStrings);
constexpr Presentation kGroupErrorList = List(2, kValues, kGroupErrorStrings);
constexpr Presentation kBatchStateList = List(5, kValues, kBatchStateStrings);
// SWFORBATCH of a line below 2 under command 2: 0 and 1 only.
constexpr Presentation kBatchPickList = List(2, kValues, kPostedStrings);

// IENTRYTYPE by the applications active and the sign of AMOUNT.
constexpr std::int16_t kTypeAll[] = {0, 1, 2}, kTypeBankAndAr[] = {0, 2}, kTypeBankAndAp[] = {0, 1};
constexpr std::uint16_t kTypeAllStrings[] = {15063, 15064, 15065};
constexpr std::uint16_t kTypeBankAndArStrings[] = {15063, 15065};
constexpr std::uint16_t kTypeBankAndApStrings[] = {15063, 15064};
constexpr Presentation kTypesAll = List(3, kTypeAll, kTypeAllStrings);
constexpr Presentation kTypesBankAndAr = List(2, kTypeBankAndAr, kTypeBankAndArStrings);
constexpr Presentation kTypesBankAndAp = List(2, kTypeBankAndAp, kTypeBankAndApStrings);
constexpr Presentation kTypesBank = List(1, kTypeAll, kTypeAllStrings);

// AUTOALLOC in its display order by entry type and sign.
constexpr const Presentation& kAllocsRefund = allocation::kRefundList;
constexpr const Presentation& kAllocsReceipt = allocation::kReceiptList;
constexpr const Presentation& kAllocsPayment = allocation::kPaymentList;
constexpr const Presentation& kAllocsOther = allocation::kOtherList;

// ---- The instance's state ----

struct LinesState {
  // The tax-tracking switch of the bank this instance last checked: off
  // until one has been.
  bool tracks_tax = false;
};
LinesState& StateOf(Instance& in) { return ViewStateOf<LinesState>(in); }

bool NoRules(const Instance& in) {
  return in.InMode(kModeNoValidation) || in.InMode(kModeNoChecks);
}
bool NoChecks(const Instance& in) { return NoRules(in) || in.InMode(kModeSystemWriter); }
bool Multicurrency(Instance& in) { return SessionBlockOf(in).multicurrency != 0; }

MessageArg Description(std::int32_t field) {
  return MessageArg::String(kDescriptionBase + field);
}
std::string ValueText(Instance& in, std::int32_t field, const std::uint8_t* value) {
  return host::core::TextGet(value, FieldOf(in.def(), field).size);
}
std::int16_t ValueInt16(const std::uint8_t* value) { return host::core::LoadAt<std::int16_t>(value); }
bool Refund(Instance& in) {
  return FieldInt16(in, IENTRYTYPE) == 2 && FieldDecimal(in, AMOUNT).Sign() < 0;
}

// A value outside `low` to `high`: 37305 with the field's description and
// the bounds.
int InRange(Instance& in, std::int32_t field, std::int16_t v, std::int16_t low, std::int16_t high) {
  if (v >= low && v <= high) return 1;
  ErrPost(in, 37305, Description(field), MessageArg::Number(low), MessageArg::Number(high));
  return 0;
}

const Presentation* BatchStateList(Instance& in) {
  return FieldInt16(in, SWFORBATCH) < 2 && FieldInt16(in, PROCESSCMD) == 2 ? &kBatchPickList
                                                                            : &kBatchStateList;
}

// Fields checked against their own list's length.
int ValidListed(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (NoRules(in)) return 1;
  const Presentation* list = field == SWFORBATCH ? BatchStateList(in)
                                                 : in.def().fields[field].presentation;
  const int count = list == nullptr ? 1 : list->count;
  return InRange(in, field, ValueInt16(value), 0, static_cast<std::int16_t>(count - 1));
}
template <std::int16_t Low, std::int16_t High>
int ValidBetween(Instance& in, std::int32_t field, const std::uint8_t* value) {
  return NoRules(in) ? 1 : InRange(in, field, ValueInt16(value), Low, High);
}

int ValidPosted(Instance& in, std::int32_t field, const std::uint8_t* value) {
  const std::int16_t v = ValueInt16(value);
  if (NoRules(in) || v <= 1) return 1;
  ErrPost(in, 37304, Description(field), MessageArg::Number(v));
  return 0;
}

// Reads the bank `code` through the bank slot: false without the view or
// when the bank cannot be read (the bank view's own message stands).
bool ReadBank(Instance& in, const std::string& code, ViewRecord* out, Status* s) {
  QmViewHandle v;
  if (!SlotView(in, kBanks, &v)) return false;
  *out = ViewRecord(v);
  *s = out->PutText(bank::BANKCODE, code);
  if (!IsError(*s)) *s = SvRead(v);
  return *s == 0 || *s == 10;
}

// The bank check: the bank's tax tracking into the instance, its currency
// and rate type, and for a line without a tax group the bank's group, class
// type and header classes of that type.
int ValidBank(Instance& in, std::int32_t field, const std::uint8_t* value) {
  const std::string code = ValueText(in, field, value);
  if (code.empty()) {
    ErrPost(in, 37430, Description(field));
    return 0;
  }
  if (NoChecks(in)) return 1;
  ViewRecord b;
  Status s = 0;
  if (!ReadBank(in, code, &b, &s)) {
    if (b.open()) ErrPost(in, 38320, MessageArg::Text(code));
    return 0;
  }
  StateOf(in).tracks_tax = b.I16(bank::SWTAXTRACK) != 0;
  SetFieldText(in, BT2GLCURSR, b.Text(bank::CODECURN));
  SetFieldText(in, BT2GLRTTYP, b.Text(bank::RATETYPE));
  if (FieldText(in, TAXGROUP).empty()) {
    SetFieldText(in, TAXGROUP, b.Text(bank::TAXGROUP));
    const std::int16_t type = b.I16(bank::CLASSTYPE);
    SetFieldInt16(in, CLASSTYPE, type);
    const std::int32_t first = type == kSales ? bank::SATXCLASS1 : bank::PUTXCLASS1;
    for (int i = 0; i < 5; ++i) SetFieldInt16(in, HTAXCLASS1 + i, b.I16(first + i));
  }
  return 1;
}

int ValidImpStatus(Instance& in, std::int32_t field, const std::uint8_t* value) {
  return NoRules(in) ? 1 : InRange(in, field, ValueInt16(value), 0, 8);
}

int ValidEntryKind(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (NoRules(in)) return 1;
  const std::int16_t v = ValueInt16(value);
  if (!InRange(in, field, v, 0, 2)) return 0;
  if (v == 2 && FieldDecimal(in, AMOUNT).Sign() < 0 && FieldInt16(in, AUTOALLOC) == 0)
    SetFieldInt16(in, AUTOALLOC, 1);
  return 1;
}

int ValidSourceCode(Instance& in, std::int32_t field, const std::uint8_t* value) {
  const std::string code = ValueText(in, field, value);
  if (NoChecks(in) || code.empty()) return 1;
  return setup::SourceCodeCheck(in, kSourceCodes, code);
}

int ValidAccount(Instance& in, std::int32_t field, const std::uint8_t* value) {
  const std::string account = ValueText(in, field, value);
  if (FieldInt16(in, IENTRYTYPE) != 0 || !FieldText(in, DISTCODE).empty() || account.empty())
    return 1;
  return EntryAccountChecked(in, {kGlAccounts, kGlCurrencies, kGlLedgers, kOwnAccounts}, account,
                             FieldText(in, BT2GLCURSR));
}

// A code that a slot's view must hold: its key field put and read. False
// without the view; *found says whether it holds the code.
int ValidDistCode(Instance& in, std::int32_t field, const std::uint8_t* value) {
  const std::string code = ValueText(in, field, value);
  if (in.InMode(kModeNoChecks) || code.empty()) return 1;
  bool found = false;
  if (!RowByCode(in, kDistSets, setup::QMDISTH::DISTCODE, code, &found)) return 0;
  if (!found) ErrPost(in, 37312, MessageArg::Text(code));
  return found ? 1 : 0;
}

int ValidMiscCode(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (in.InMode(kModeNoChecks)) return 1;
  return PayeeChecked(in, {kMiscCodes, kVendors, kCustomers}, FieldInt16(in, IENTRYTYPE),
                      ValueText(in, field, value));
}

int ValidFormat(Instance& in, std::int32_t, const std::uint8_t* value) {
  const std::int16_t number = ValueInt16(value);
  if (in.InMode(kModeNoChecks) || number == 1) return 1;
  return FormatChecked(in, kFormats, number, FORMATDESC) ? 1 : 0;
}

// The rule set of the line must have a rule of the category (rules view,
// key order 1: DFAULTCODE, CATEGORY).
int ValidCategory(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (NoRules(in)) return 1;
  const std::string category = ValueText(in, field, value);
  if (category.empty()) {
    if (in.InMode(kModeValuesAsGiven)) return 1;
    ErrPost(in, 38323, MessageArg::Text(category), Description(field));
    return 0;
  }
  QmViewHandle v;
  bool found = false;
  if (SlotView(in, kRules, &v)) {
    // By number: a record without a fields table knows no names.
    const ViewRecord r(v);
    Status s = SvInit(v);
    if (!IsError(s)) s = SvOrder(v, QMZQDF::kKeyCategory);
    if (!IsError(s)) s = r.PutText(QMZQDF::DFAULTCODE, FieldText(in, DFAULTCODE));
    if (!IsError(s)) s = r.PutText(QMZQDF::CATEGORY, category);
    found = !IsError(s) && SvRead(v) == 0;
  }
  if (!found) ErrPost(in, 38326, MessageArg::Text(category));
  return found ? 1 : 0;
}

int ValidTransCode(Instance& in, std::int32_t field, const std::uint8_t* value) {
  const std::string code = ValueText(in, field, value);
  if (NoChecks(in) || !code.empty()) return 1;
  ErrPost(in, 38324, MessageArg::Text(code), Description(field));
  return 0;
}

// The tax group for the line's class type, with a first authority; fills
// TAXAUTH1 to TAXAUTH5.
Status TaxGroupCheck(Instance& in, const std::string& group) {
  return TaxGroupChecked(in, kTaxGroups, group, FieldInt16(in, CLASSTYPE), TAXAUTH1);
}

int ValidTaxGroup(Instance& in, std::int32_t field, const std::uint8_t* value) {
  const std::string group = ValueText(in, field, value);
  if (NoRules(in) || !StateOf(in).tracks_tax || group.empty()) return 1;
  return IsError(TaxGroupCheck(in, group)) ? 0 : 1;
}

int ValidTaxClass(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (NoRules(in) || !StateOf(in).tracks_tax || FieldInt16(in, IENTRYTYPE) != 0) return 1;
  return TaxClassChecked(in, {kTaxClasses, TAXCLASS1, HTAXCLASS1, TAXAUTH1, CLASSTYPE}, field,
                         ValueInt16(value));
}

int ValidCurrency(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (!Multicurrency(in) || in.InMode(kModeNoChecks)) return 1;
  return CurrencyKnown(in, ValueText(in, field, value));
}

int ValidRateType(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (!Multicurrency(in) || in.InMode(kModeNoChecks)) return 1;
  return RateTypeKnown(in, ValueText(in, field, value));
}

int ValidRate(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (!Multicurrency(in)) return 1;
  Decimal rate;
  if (host::core::PackedRead(value, 8, 7, &rate) == 0 && !rate.IsZero()) return 1;
  ErrPost(in, 38331, MessageArg::Text(FieldText(in, REFERENCE)));
  return 0;
}

// The period check: the period must exist in the application's calendar;
// a locked one is refused or warned of as the company profile says.
int PeriodCheck(Instance& in, const std::string& period_text, const std::string& year_text,
                bool own_calendar) {
  host::services::Session* s = SessionOf(in);
  const std::int16_t type = FieldInt16(in, IENTRYTYPE);
  const bool ap = !own_calendar && type == 1, ar = !own_calendar && type == 2;
  const char* application = ap ? "AP" : ar ? "AR" : "QM";
  int period = 0, year = 0, count = 0;
  try {
    period = std::stoi(period_text);
    year = std::stoi(year_text);
  } catch (...) {
    period = 0;
  }
  if (s == nullptr || period < 1 || host::services::FiscalPeriodCount(*s, year, &count) != 0 ||
      period > count) {
    ErrPost(in, 38329, MessageArg::Text(period_text), MessageArg::Text(year_text));
    return 0;
  }
  bool locked = false;
  if (host::services::FiscalPeriodLocked(*s, year, period, application, &locked) != 0 || !locked)
    return 1;
  host::services::CompanyProfile profile;
  const int action = s->data().Profile(&profile) == 0 ? profile.locked_period_action : 0;
  const MessageArg name = MessageArg::String(ap ? 15064 : ar ? 15065 : 15063);
  if (action == 1) {
    WarningPost(in, 38328, MessageArg::Text(period_text), MessageArg::Text(year_text), name);
    return 1;
  }
  if (action != 2) return 1;
  ErrPost(in, 38328, MessageArg::Text(period_text), MessageArg::Text(year_text),
          own_calendar ? MessageArg{} : name);
  return 0;
}

int ValidPeriod(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (NoChecks(in)) return 1;
  return PeriodCheck(in, ValueText(in, field, value), FieldText(in, FISCYR), false);
}

int ValidYear(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (in.InMode(kModeSystemWriter)) return 1;
  return PeriodCheck(in, FieldText(in, PERIOD), ValueText(in, field, value), true);
}

constexpr Presentation kCodeMask = batch::Mask(15001);
constexpr PresentedRange kPresented[] = {
    {{BANKCODE, BANKCODE}, &kCodeMask},
    {{STATUS, STATUS}, &kStatusList},
    {{IMPSTATUS, PREVSTATUS}, &kMatchList},
    {{ENTRYTYPE, ENTRYTYPE}, &kEntryTypeList},
    {{TAXTYPE, TAXTYPE}, &kTaxTypeList},
    {{SWFORBATCH, SWFORBATCH}, &kBatchStateList},
    {{COMPARMETH, COMPARMETH}, &kCompareList},
    {{IENTRYTYPE, IENTRYTYPE}, &kTypesAll},
    {{AUTOALLOC, AUTOALLOC}, &kAllocsOther},
    {{AUTONUMBER, AUTONUMBER}, &kNoYesList},
    {{SWTAXINCL1, SWTAXINCL1 + 4}, &kNoYesList},
    {{CLASSTYPE, CLASSTYPE}, &kClassTypeList},
    {{CLASSAXIS, CLASSAXIS}, &kAxisList},
    {{SWBTCHPOST, SWBTCHPOST}, &kPostedList},
    {{SWPOSTTOQM, SWPOSTTOQM}, &kPostToList},
    {{PROCESSCMD, PROCESSCMD}, &kCommandList},
    {{BT2GLOP, BT2GLOP}, &kRateOpList},
    {{BT2GLDTMTH, BT2GLDTMTH}, &kDateMatchList},
    {{ZQMTCHSEQ, ZQMTCHSEQ}, &kSequenceList},
    {{SWUSED, SWUSED}, &kUsedList},
    {{SWMTMERROR, SWMTMERROR}, &kGroupErrorList},
};
constexpr FieldRange kMaintained[] = {
    {STATUS, STATUS}, {SWBTCHPOST, PROCESSCMD},
};
constexpr CheckedRange kChecked[] = {
    {{BANKCODE, BANKCODE}, ValidBank},
    {{STATUS, STATUS}, ValidListed},
    {{ENTRYTYPE, ENTRYTYPE}, ValidListed},
    {{TAXTYPE, TAXTYPE}, ValidListed},
    {{COMPARMETH, COMPARMETH}, ValidListed},
    {{AUTONUMBER, AUTONUMBER}, ValidListed},
    {{SWPOSTTOQM, SWPOSTTOQM}, ValidListed},
    {{PROCESSCMD, PROCESSCMD}, ValidListed},
    {{SWTAXINCL1, SWTAXINCL1 + 4}, ValidListed},
    {{SWFORBATCH, SWFORBATCH}, ValidListed},
    {{IMPSTATUS, PREVSTATUS}, ValidImpStatus},
    {{BT2GLOP, BT2GLOP}, ValidBetween<0, 2>},
    {{IENTRYTYPE, IENTRYTYPE}, ValidEntryKind},
    {{AUTOALLOC, AUTOALLOC}, ValidBetween<0, 6>},
    {{CLASSTYPE, CLASSAXIS}, ValidBetween<1, 2>},
    {{SWBTCHPOST, SWBTCHPOST}, ValidPosted},
    {{SRCECODE, SRCECODE}, ValidSourceCode},
    {{ACCTID, ACCTID}, ValidAccount},
    {{DISTCODE, DISTCODE}, ValidDistCode},
    {{MISCCODE, MISCCODE}, ValidMiscCode},
    {{BANKNO, BANKNO}, ValidFormat},
    {{CATEGORY, CATEGORY}, ValidCategory},
    {{TRANSCODE, TRANSCODE}, ValidTransCode},
    {{TAXGROUP, TAXGROUP}, ValidTaxGroup},
    {{TAXCLASS1, TAXCLASS1 + 4}, ValidTaxClass},
    {{HTAXCLASS1, HTAXCLASS1 + 4}, ValidTaxClass},
    {{BT2GLCURHM, BT2GLCURHM}, ValidCurrency},
    {{BT2GLCURSR, BT2GLCURSR}, ValidCurrency},
    {{BT2GLRTTYP, BT2GLRTTYP}, ValidRateType},
    {{BT2GLRATE, BT2GLRATE}, ValidRate},
    {{PERIOD, PERIOD}, ValidPeriod},
    {{FISCYR, FISCYR}, ValidYear},
};

constexpr auto kFields = batch::BatchFieldTable<kLastField>(
    {kDescriptionBase, 3, kLastField, kLastField + 1}, kPresented, kMaintained, kChecked);
constexpr auto kExposed = batch::FieldsOneTo<kLastField>();

constexpr std::int32_t kKey0[] = {BANKCODE, REFERENCE, COUNTER};
constexpr std::int32_t kKey1[] = {BANKCODE, DATE, REFERENCE, AMOUNT, COUNTER};
constexpr std::int32_t kKey2[] = {BANKCODE, AMOUNT, COUNTER};
constexpr std::int32_t kKey3[] = {BANKCODE, QMREF, COUNTER};
constexpr std::int32_t kKey4[] = {BANKCODE, STMTNO, COUNTER};
constexpr std::int32_t kKey5[] = {BANKCODE, COUNTER};
constexpr std::int32_t kKey6[] = {DATE, REFERENCE, QMAMOUNT, COUNTER};
constexpr std::int32_t kKey7[] = {BANKCODE, TRANSCODE, COUNTER};
constexpr std::int32_t kKey8[] = {BANKCODE, ACCTID, DATE};
constexpr std::int32_t kKey9[] = {BANKCODE, CATEGORY, PREFIX, DATE};
constexpr std::int32_t kKey10[] = {BANKCODE, STMTNO, DATE, COUNTER};
constexpr std::int32_t kKey11[] = {BANKCODE, MTMUNIQ};
constexpr KeyEntry kKeys[] = {
    {8351, 0, kKey0}, {8352, 3, kKey1}, {8353, 3, kKey2},  {8354, 3, kKey3},
    {8355, 3, kKey4}, {8356, 3, kKey5}, {8357, 3, kKey6},  {8358, 3, kKey7},
    {8359, 3, kKey8}, {8360, 3, kKey9}, {8361, 3, kKey10}, {8362, 3, kKey11},
};
// The lines marked for a batch of a bank, in key 0's order within it: what
// the batch generation and the statement's clearing select (SWFORBATCH is
// in no key).
constexpr std::int32_t kMarkedForBatch[] = {BANKCODE, SWFORBATCH, REFERENCE, COUNTER};
constexpr std::span<const std::int32_t> kIndexes[] = {kMarkedForBatch};

constexpr SubviewEntry Sub(const char* roto_id) { return {roto_id, 0, 0, 0, 0}; }
// The list's own twenty, then this view again (slot 20) to read a line as
// it is stored while the record is being written.
constexpr SubviewEntry kSubviews[] = {
    Sub("QM0407"), Sub("QM0408"), Sub("QM0003"), Sub("QM0004"), Sub("QM0046"), Sub("QM0005"),
    Sub("QM0067"), Sub("QM0049"), Sub("QM0051"), Sub("QM0501"), Sub("QM0500"), Sub("TX0003"),
    Sub("GL0001"), Sub("GL0012"), Sub("GL0107"), Sub("AR0024"), Sub("AP0015"), Sub("BK0001"),
    Sub("BK0002"), Sub("TX0001"), Sub("QM0042"),
};

const ViewDefinition kDefinition{
    {"QMRIMP", 1357, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {},
    kIndexes};

const LibraryConstants kConstants{
    "QM0042", "qmrimp", "67A", host::core::Date{20240101}, 8250, 8250, 31, 15, 1056,
    {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// ---- Behaviour ----

Status Open(Instance& in) {
  StateOf(in) = LinesState{};
  return SessionBlockOpen(in);
}

// The fiscal year and period of ENTRYDATE: 1000 after 38330 when the
// calendar has none.
Status EntryPeriod(Instance& in) {
  host::services::Session* s = SessionOf(in);
  if (s == nullptr || FieldText(in, BANKCODE).empty()) return 0;
  const host::core::Date date = FieldDate(in, ENTRYDATE);
  if (date.ymd == 0 || date.year() == 9999) return 0;
  return batch::statement_line::SetFiscalPeriod(in, date);
}

Status RecordDefaults(Instance& in) {
  SetFieldSessionDate(in, DATE);
  SetFieldSessionDate(in, BT2GLDATE);
  SetFieldInt32(in, COUNTER, 10);
  SetFieldInt16(in, IMPSTATUS, 5);
  SetFieldInt16(in, PREVSTATUS, 1);
  SetFieldInt16(in, BANKNO, 1);
  SetFieldText(in, NEXTNUMBER, "00000001");
  SetFieldText(in, BATCHID, "000000");
  SetFieldText(in, ENTRYNO, "00000");
  // The framework gave each list field its list's first value; a new line
  // starts at 0 in these whatever their display order (AUTOALLOC's begins
  // with 1 for a line of no entry type yet).
  for (std::int32_t f : {STATUS, ENTRYTYPE, TAXTYPE, SWFORBATCH, IENTRYTYPE, AUTOALLOC,
                         AUTONUMBER, SWBTCHPOST, SWPOSTTOQM})
    SetFieldInt16(in, f, 0);
  for (int i = 0; i < 5; ++i) {
    SetFieldInt16(in, SWTAXINCL1 + i, 0);
    SetFieldInt16(in, TAXCLASS1 + i, 1);
    SetFieldInt16(in, HTAXCLASS1 + i, 1);
  }
  batch::statement_line::SetRateDefaults(in);
  return 0;
}

// The source code's defaults (GetSrceDefaults): description, tax classes
// and switches of the line's class type, account and comments.
Status SourceCodeDefaults(Instance& in) {
  SessionTrace(in, "GetSrceDefaults");
  const std::string code = FieldText(in, SRCECODE);
  if (code.empty()) return 0;
  bool found = false;
  ViewRecord r;
  if (!RowByCode(in, kSourceCodes, source::SRCECODE, code, &found, &r) || !found) return 0;
  if (FieldInt16(in, PROCESSCMD) == 2) return 0;
  ApplySourceDefaults(in, r,
                      {ENTRYDESC, CLASSTYPE, TAXCLASS1, SWTAXINCL1, DISTCODE, IENTRYTYPE, ACCTID,
                       COMMENTS, true});
  return 0;
}

Status FieldChanged(Instance& in, std::int32_t field, const std::uint8_t*, std::int32_t) {
  if (NoRules(in)) return 0;
  switch (field) {
    case DATE:
      if (FieldDate(in, ENTRYDATE).ymd == 0) SetFieldDate(in, ENTRYDATE, FieldDate(in, DATE));
      [[fallthrough]];
    case ENTRYDATE:
      return in.InMode(kModeSystemWriter) ? 0 : EntryPeriod(in);
    case PREVSTATUS:
      if (in.InMode(kModeValuesAsGiven)) SetFieldInt16(in, PREVSTATUS, 1);
      return 0;
    case SRCECODE:
      SourceCodeDefaults(in);
      return 0;
    case IENTRYTYPE:
      batch::statement_line::EntryTypeChanged(in);
      return 0;
    case AUTOALLOC:
      if (FieldInt16(in, AUTOALLOC) == 0 && Refund(in)) SetFieldInt16(in, AUTOALLOC, 1);
      return 0;
    case DISTCODE:
      if (!FieldText(in, DISTCODE).empty()) SetFieldText(in, ACCTID, "");
      return 0;
    case TAXGROUP:
      if (DirtyMark(in) && StateOf(in).tracks_tax && !FieldText(in, TAXGROUP).empty())
        TaxGroupCheck(in, FieldText(in, TAXGROUP));
      return 0;
    case PERIOD:
      batch::statement_line::PeriodChanged(in);
      return 0;
    default:
      return 0;
  }
}

// The line as it is stored (read through slot 20): its difference
// AMOUNT - QMAMOUNT when it counts in the working balance (IMPSTATUS 1).
Decimal StoredDifference(Instance& in) {
  Decimal difference(0, 3);
  QmViewHandle v;
  if (!SlotView(in, kStoredLines, &v)) return difference;
  const ViewRecord stored(v);
  Status s = SvInit(v);
  if (!IsError(s)) s = stored.PutText(BANKCODE, FieldText(in, BANKCODE));
  if (!IsError(s)) s = stored.PutText(REFERENCE, FieldText(in, REFERENCE));
  if (!IsError(s)) s = stored.PutI32(COUNTER, FieldInt32(in, COUNTER));
  if (IsError(s) || SvRead(v) != 0 || stored.I16(IMPSTATUS) != 1) return difference;
  stored.Dec(AMOUNT).Sub(stored.Dec(QMAMOUNT), &difference);
  return difference;
}

// UpdateVarianceInBank: the stored line's difference out of WRKBANKBAL,
// the current line's in. `stored` false: the line is new.
Status UpdateVarianceInBank(Instance& in, bool stored) {
  QmViewHandle v;
  if (!SlotView(in, kBanks, &v)) {
    SessionTrace(in, "UpdateVarianceInBank: vwQMBANK is NULL");
    return 0;
  }
  const Decimal change =
      batch::statement_line::VarianceChange(in, stored ? StoredDifference(in) : Decimal(0, 3));
  if (change.IsZero()) return 0;
  ViewRecord b;
  Status s = 0;
  if (!ReadBank(in, FieldText(in, BANKCODE), &b, &s)) {
    SessionTrace(in, "UpdateVarianceInBank: Cannot locate bank.");
    return IsError(s) ? s : vs::kGeneral;
  }
  return batch::statement_line::AddToWorkingBalance(in, v, change);
}

// Numbers the line from its bank's PLINUNIQ (0 and 10 start at 500): read,
// advanced and written inside the caller's transaction.
Status NumberLine(Instance& in) {
  ViewRecord b;
  Status s = 0;
  if (!ReadBank(in, FieldText(in, BANKCODE), &b, &s)) return vs::kGeneral;
  std::int32_t last = b.I32(bank::PLINUNIQ);
  if (last == 0 || last == 10) last = 500;
  const std::int32_t next = last + 1;
  s = b.PutI32(bank::PLINUNIQ, next);
  if (!IsError(s)) s = SvUpdate(b.view());
  if (IsError(s)) return vs::kGeneral;
  if (SvPost(b.view()) != 0) return vs::kGeneral;
  SetFieldInt32(in, COUNTER, next);
  return 0;
}

Status BeforeInsert(Instance& in) {
  if (in.InMode(kModeValuesAsGiven)) {
    if (IsError(NumberLine(in))) return vs::kGeneral;
    if (FieldDate(in, ENTRYDATE).ymd == 0) SetFieldDate(in, ENTRYDATE, FieldDate(in, DATE));
  } else if (in.InMode(2)) {
    UpdateVarianceInBank(in, false);
  }
  return 0;
}
// The working balance's own status is not passed on (it leaves traces);
// a bank it could not write fails the transaction all the same, so that
// line and balance never part.
Status BeforeUpdate(Instance& in) {
  const Status s = UpdateVarianceInBank(in, true);
  return IsError(s) ? s : 0;
}

// The record step and what goes with it in one transaction: a step that
// fails leaves the bank as it was.
Status Insert(Instance& in) {
  return batch::statement_line::InOneTransaction(in, BeforeInsert, VwInsert);
}
Status Update(Instance& in) {
  return batch::statement_line::InOneTransaction(in, BeforeUpdate, VwUpdate);
}

// Process 1: the default optional fields of the line, detail level first.
Status Process(Instance& in) {
  if (FieldInt16(in, PROCESSCMD) != 1) return 0;
  // The setup's rows of optional fields by location (QM0500).
  QmViewHandle setup_view;
  if (!SlotView(in, kOptionalDetails, &setup_view)) return 0;
  const std::string bank_code = FieldText(in, BANKCODE);
  const std::string reference = FieldText(in, REFERENCE);
  const std::int32_t counter = FieldInt32(in, COUNTER);
  for (const auto& [slot, filter] : {std::pair{kDetailValues, "(LOCATION = 1) AND (INITFLAG = 1)"},
                                     std::pair{kHeaderValues, "(LOCATION = 0) AND (INITFLAG = 1)"}}) {
    QmViewHandle values;
    if (!SlotView(in, slot, &values)) return 0;
    // The slot's record keeps a fields table, so its fields go by name.
    const ViewRecord row = SubviewRecord(in, slot);
    const Status s = batch::AddOptionalDefaults(
        values, setup_view, filter,
        [&](const std::string& field) {
          return Chain()
              .PutText(row, "BANKCODE", bank_code)
              .PutText(row, "REFERENCE", reference)
              .PutI32(row, "COUNTER", counter)
              .PutText(row, "OPTFIELD", field)
              .status();
        },
        row.Shape("VALUE").id);
    if (s != 0 || SvPost(values) != 0) return 0;
  }
  return 0;
}

const Presentation* PresentationOf(Instance& in, std::int32_t field) {
  if (field == SWFORBATCH) return BatchStateList(in);
  const bool positive = FieldDecimal(in, AMOUNT).Sign() > 0;
  if (field == IENTRYTYPE) {
    const SessionBlock& sb = SessionBlockOf(in);
    if (sb.app_ap != 0 && sb.app_ar != 0) return positive ? &kTypesBankAndAr : &kTypesAll;
    if (sb.app_ap != 0) return positive ? &kTypesBank : &kTypesBankAndAp;
    return sb.app_ar != 0 ? &kTypesBankAndAr : &kTypesBank;
  }
  if (field == AUTOALLOC) {
    const std::int16_t type = FieldInt16(in, IENTRYTYPE);
    const int sign = FieldDecimal(in, AMOUNT).Sign();
    if (type == 2 && sign < 0) return &kAllocsRefund;
    if (type == 2 && sign > 0) return &kAllocsReceipt;
    return type == 1 ? &kAllocsPayment : &kAllocsOther;
  }
  return in.def().fields[field].presentation;
}

Hooks MakeHooks() {
  Hooks h;
  h.open = Open;
  h.close = CloseWithSlots;
  h.record_init = RecordDefaults;
  h.field_changed = FieldChanged;
  h.presentation = PresentationOf;
  h.insert = Insert;
  h.update = Update;
  h.process = Process;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::matching::statement_lines

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::matching::statement_lines::kLibrary)
