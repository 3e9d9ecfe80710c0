// QM0051 transaction rules (table QMZQDF): what cash book entry a statement
// line becomes. Rules are grouped in rule sets (DFAULTCODE) and belong to a
// statement format (BANKNO) and a bank transaction code (TRANSCODE); the
// default rule of a category (TRANSCODE "DEFAULTCODE", UNIQUIFIER 10) holds
// the category's entry numbering and optional fields.
//
// Beyond the template: a new rule's defaults (the last rule set, format and
// category the instance read or was given, the default tax group, a
// generated UNIQUIFIER), Read in instance mode 1 answering 1020 with a new
// rule for a rule not found, the put effects, the field checks, Delete with
// the rule's optional fields, and Process 0 (default optional fields), 1
// (the default rules of every category and one rule per transaction code of
// the format, all or none), 2 (the default rule of one category), 5 and 6
// (a rule made from a statement line).
//
// The category check: a rule's category must be one its rule set and
// format have, that is, the category's default rule must be there (pending
// rules included). The default rule itself is what brings a category into
// being, so it passes; checking it against its own rule set would refuse
// the first rule of every new category. A rule is its category's default
// rule once its TRANSCODE is "DEFAULTCODE". A rule whose code is already
// there has its category checked at the put of CATEGORY. A rule without a
// code yet may still become its category's default rule (an import puts the
// fields in their order, CATEGORY before TRANSCODE), so its category is
// checked at the put of the code that makes it an ordinary rule, whether
// the code comes first or last. The verify (Insert, Update) checks again,
// after rule set or format may have changed under it.
//
// Soundness beyond a plain record view: a generated UNIQUIFIER comes from
// the matching engine's generator (not the C library's), stays within
// 1-32760 and is drawn again when a rule of the same key already has it,
// so an insert never fails on a colliding draw; codes in the filters that
// select a rule's optional fields are quoted (FilterQuote), so a code
// with quotes or backslashes matches only itself.
#include <array>
#include <cstring>
#include <ctime>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "QMZQDF/layout.h"
#include "QMBANK/layout.h"
#include "QMOPTIO/layout.h"
#include "QMRIMP/layout.h"
#include "QMSRCE/layout.h"
#include "QMZQTC/layout.h"
#include "views/matching/shared/catalogue_fields.h"
#include "views/matching/shared/row_checks.h"
#include "framework/chain.h"
#include "framework/message_posting.h"
#include "framework/messages.h"
#include "framework/meters.h"
#include "framework/routines.h"
#include "framework/session_block.h"
#include "framework/session_lines.h"
#include "framework/slots.h"
#include "framework/support_state.h"
#include "framework/view_library.h"
#include "framework/view_record.h"
#include "framework/view_state.h"
#include "host/core/bytes.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/db/store_status.h"
#include "host/runtime/subview_calls.h"
#include "QMDISTH/layout.h"
#include "views/shared/account_check.h"
#include "views/batch/shared/batch_view.h"
#include "views/batch/shared/statement_line_rules.h"
#include "framework/forms/form_dispatch.h"
#include "framework/operations.h"
#include "views/shared/tax_class_check.h"
#include "views/matching/engine/transaction_rules.h"

namespace qm::matching::rules {
namespace {

using namespace framework;
using namespace QMZQDF;
using host::core::Decimal;
using host::core::FieldType;
namespace engine = matching::engine;

constexpr std::uint16_t kDescriptionBase = 1280;
constexpr std::int32_t kMeterCaption = 37807, kTransactionFailed = 37809, kNoMeter = 37343;

// Subview slots, in the order of the subview list.
enum Slot : int {
  kDetailValues, kHeaderValues, kOwnAccounts, kBanks, kBankSecurity, kSourceCodes, kMiscCodes,
  kDistSets, kDistLines, kFormats, kCodes, kLines, kOptions, kOptionalSetup, kTaxGroups,
  kGlAccounts, kGlCurrencies, kGlLedgers, kCustomers, kVendors, kBk1, kBk2, kTaxClasses,
};

constexpr FieldRecord kStored[] = {
    {"DFAULTCODE", 0, 12, FieldType::kText, 0},
    {"BANKNO", 12, 2, FieldType::kInt16, 0},
    {"CATEGORY", 14, 12, FieldType::kText, 0},
    {"TRANSCODE", 26, 30, FieldType::kText, 0},
    {"UNIQUIFIER", 56, 4, FieldType::kInt32, 0},
    {"AUDTDATE", 60, 5, FieldType::kDate, 0},
    {"AUDTTIME", 65, 5, FieldType::kTime, 0},
    {"AUDTUSER", 70, 8, FieldType::kText, 0},
    {"AUDTORG", 78, 6, FieldType::kText, 0},
    {"DFAULTDESC", 84, 60, FieldType::kText, 0},
    {"FORMATDESC", 144, 60, FieldType::kText, 0},
    {"CATEGDESC", 204, 60, FieldType::kText, 0},
    {"ENTRYDESC", 264, 60, FieldType::kText, 0},
    {"COMPARDESC", 324, 60, FieldType::kText, 0},
    {"COMPARMETH", 384, 2, FieldType::kInt16, 0},
    {"ENTRYTYPE", 386, 2, FieldType::kInt16, 0},
    {"SRCECODE", 388, 4, FieldType::kText, 0},
    {"ACCT", 392, 45, FieldType::kText, 0},
    {"DISTCODE", 437, 6, FieldType::kText, 0},
    {"MISCCODE", 443, 12, FieldType::kText, 0},
    {"AUTOALLOC", 455, 2, FieldType::kInt16, 0},
    {"COMMENTS", 457, 120, FieldType::kText, 0},
    {"AUTONUMBER", 577, 2, FieldType::kInt16, 0},
    {"PREFIX", 579, 4, FieldType::kText, 0},
    {"NEXTNUMBER", 583, 8, FieldType::kText, 0},
    {"STMTAMOUNT", 591, 10, FieldType::kDecimal, 3},
    {"TAXAUTH1", 601, 12, FieldType::kText, 0},
    {"TAXAUTH2", 613, 12, FieldType::kText, 0},
    {"TAXAUTH3", 625, 12, FieldType::kText, 0},
    {"TAXAUTH4", 637, 12, FieldType::kText, 0},
    {"TAXAUTH5", 649, 12, FieldType::kText, 0},
    {"TAXCLASS1", 661, 2, FieldType::kInt16, 0},
    {"TAXCLASS2", 663, 2, FieldType::kInt16, 0},
    {"TAXCLASS3", 665, 2, FieldType::kInt16, 0},
    {"TAXCLASS4", 667, 2, FieldType::kInt16, 0},
    {"TAXCLASS5", 669, 2, FieldType::kInt16, 0},
    {"SWTAXINCL1", 671, 2, FieldType::kInt16, 0},
    {"SWTAXINCL2", 673, 2, FieldType::kInt16, 0},
    {"SWTAXINCL3", 675, 2, FieldType::kInt16, 0},
    {"SWTAXINCL4", 677, 2, FieldType::kInt16, 0},
    {"SWTAXINCL5", 679, 2, FieldType::kInt16, 0},
    {"TAXGROUP", 681, 12, FieldType::kText, 0},
    {"CLASSTYPE", 693, 2, FieldType::kInt16, 0},
    {"CLASSAXIS", 695, 2, FieldType::kInt16, 0},
    {"VALUES", 697, 4, FieldType::kInt32, 0},
    {"PROCESSCMD", 701, 2, FieldType::kInt16, 0},
    {"BT2GLCURHM", 703, 3, FieldType::kText, 0},
    {"BT2GLRTTYP", 706, 2, FieldType::kText, 0},
    {"BT2GLCURSR", 708, 3, FieldType::kText, 0},
    {"BT2GLDATE", 711, 5, FieldType::kDate, 0},
    {"BT2GLRATE", 716, 8, FieldType::kDecimal, 7},
    {"BT2GLSPRD", 724, 8, FieldType::kDecimal, 7},
    {"BT2GLOP", 732, 2, FieldType::kInt16, 0},
    {"BT2GLDTMTH", 734, 2, FieldType::kInt16, 0},
    {"HTAXCLASS1", 736, 2, FieldType::kInt16, 0},
    {"HTAXCLASS2", 738, 2, FieldType::kInt16, 0},
    {"HTAXCLASS3", 740, 2, FieldType::kInt16, 0},
    {"HTAXCLASS4", 742, 2, FieldType::kInt16, 0},
    {"HTAXCLASS5", 744, 2, FieldType::kInt16, 0},
    {"ZQMTCHSEQ", 746, 2, FieldType::kInt16, 0},
    {"ZQTRNSCODE", 748, 30, FieldType::kText, 0},
    {"ZQCATEGORY", 778, 12, FieldType::kText, 0},
};
constexpr FieldRecord kComputed[] = {
    {"BANKCODE", 0, 12, FieldType::kText, 0},
    {"NEWCATEGRY", 12, 12, FieldType::kText, 0},
    {"NEWUNIQUE", 24, 4, FieldType::kInt32, 0},
    {"COUNTER", 28, 4, FieldType::kInt32, 0},
    {"NEWPREFIX", 32, 4, FieldType::kText, 0},
    {"NEWNEXTNO", 36, 8, FieldType::kText, 0},
    {"QMZQDFHORH", 44, 4, FieldType::kInt32, 0},
    {"QMZQDFHOVW", 48, 4, FieldType::kInt32, 0},
    {"QMZQDFDORH", 52, 4, FieldType::kInt32, 0},
    {"QMZQDFDOVW", 56, 4, FieldType::kInt32, 0},
};

// ---- The instance's state ----

struct RulesState {
  // The defaults of the next new rule: the last values read or put.
  std::string rule_set, category, code, set_description, format_description;
  std::int16_t format = 0;
  engine::UniquifierSource uniquifiers{0};
  bool seeded = false;
  // The default tax group, loaded once: the options' group, replaced by the
  // default bank's when that bank tracks tax.
  bool tax_loaded = false, tracks_tax = false;
  std::string tax_group;
  std::int16_t class_type = 2;
  std::array<std::int16_t, 5> header_classes{1, 1, 1, 1, 1};
};
RulesState& StateOf(Instance& in) { return ViewStateOf<RulesState>(in); }

MessageArg Description(std::int32_t field) { return MessageArg::String(kDescriptionBase + field); }
std::string ValueText(Instance& in, std::int32_t field, const std::uint8_t* value) {
  return host::core::TextGet(value, FieldOf(in.def(), field).size);
}
std::int16_t ValueInt16(const std::uint8_t* value) { return host::core::LoadAt<std::int16_t>(value); }

// A value outside `low` to `high`: 37305 with the field's description and
// the bounds.
int InRange(Instance& in, std::int32_t field, std::int16_t v, std::int16_t low, std::int16_t high) {
  if (ChecksOff(in) || (v >= low && v <= high)) return 1;
  ErrPost(in, 37305, Description(field), MessageArg::Number(low), MessageArg::Number(high));
  return 0;
}
template <std::int16_t Low, std::int16_t High>
int ValidBetween(Instance& in, std::int32_t field, const std::uint8_t* value) {
  return InRange(in, field, ValueInt16(value), Low, High);
}

int ValidFormat(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (ChecksOff(in)) return 1;
  return FormatChecked(in, kFormats, ValueInt16(value), FORMATDESC) ? 1 : 0;
}

// A blank code passes; else the row must exist (`message` with the code).
template <int SlotOf, std::int32_t KeyField, std::int32_t Message>
int ValidCode(Instance& in, std::int32_t field, const std::uint8_t* value) {
  const std::string code = ValueText(in, field, value);
  if (ChecksOff(in) || code.empty()) return 1;
  bool found = false;
  if (!RowByCode(in, SlotOf, KeyField, code, &found)) return 0;
  if (!found) ErrPost(in, Message, MessageArg::Text(code));
  return found ? 1 : 0;
}

bool Multicurrency(Instance& in) { return SessionBlockOf(in).multicurrency != 0; }

// The default tax group (see RulesState): the options record's default bank
// (blank: the first bank in key order) and default group; a bank that
// tracks tax gives its group, class type and the classes of that type.
void LoadDefaultTaxGroup(Instance& in) {
  RulesState& st = StateOf(in);
  if (st.tax_loaded) return;
  st.tax_loaded = true;
  std::string bank_code;
  QmViewHandle v;
  if (SlotView(in, kOptions, &v)) {
    const ViewRecord o(v);
    if (!IsError(o.PutText(setup::QMOPTIO::OPTIONID, "QM01")) && SvRead(v) == 0) {
      bank_code = o.Text(setup::QMOPTIO::DEFBANK);
      st.tax_group = o.Text(setup::QMOPTIO::DFTAXGROUP);
    }
  }
  if (!SlotView(in, kBanks, &v)) return;
  const ViewRecord b(v);
  Status s = SvInit(v);
  if (bank_code.empty()) {
    if (!IsError(s)) s = SvBrowse(v, "", 1);
    if (IsError(s) || SvFetch(v) != 0) return;
  } else {
    if (!IsError(s)) s = b.PutText(setup::QMBANK::BANKCODE, bank_code);
    if (IsError(s) || (s = SvRead(v), s != 0 && s != 10)) return;
  }
  if (b.I16(setup::QMBANK::SWTAXTRACK) == 0) return;
  st.tracks_tax = true;
  st.tax_group = b.Text(setup::QMBANK::TAXGROUP);
  st.class_type = b.I16(setup::QMBANK::CLASSTYPE) == 1 ? 1 : 2;
  const std::int32_t first =
      st.class_type == 1 ? setup::QMBANK::SATXCLASS1 : setup::QMBANK::PUTXCLASS1;
  for (int i = 0; i < 5; ++i) st.header_classes[static_cast<std::size_t>(i)] = b.I16(first + i);
}

// A non-blank group checked for the rule's class type, its authorities
// filled; blank takes the default group.
Status TaxGroupOf(Instance& in, const std::string& group) {
  if (!group.empty())
    return TaxGroupChecked(in, kTaxGroups, group, FieldInt16(in, CLASSTYPE), TAXAUTH1);
  LoadDefaultTaxGroup(in);
  const RulesState& st = StateOf(in);
  if (st.tax_group.empty()) return 0;
  SetFieldText(in, TAXGROUP, st.tax_group);
  SetFieldInt16(in, CLASSTYPE, st.class_type);
  return TaxGroupChecked(in, kTaxGroups, st.tax_group, st.class_type, TAXAUTH1);
}

int ValidTaxGroup(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (ChecksOff(in)) return 1;
  return IsError(TaxGroupOf(in, ValueText(in, field, value))) ? 0 : 1;
}

// Tax classes: only when tax is tracked and the entry goes to an account.
int ValidTaxClass(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (ChecksOff(in) || FieldInt16(in, ENTRYTYPE) != 0) return 1;
  LoadDefaultTaxGroup(in);
  if (!StateOf(in).tracks_tax) return 1;
  return TaxClassChecked(in, {kTaxClasses, TAXCLASS1, HTAXCLASS1, TAXAUTH1, CLASSTYPE}, field,
                         ValueInt16(value));
}

// The account of an entry of type 0 without a distribution set, in the
// rule's source currency.
int ValidAccount(Instance& in, std::int32_t field, const std::uint8_t* value) {
  const std::string account = ValueText(in, field, value);
  if (ChecksOff(in) || FieldInt16(in, ENTRYTYPE) != 0 || !FieldText(in, DISTCODE).empty() ||
      account.empty())
    return 1;
  return EntryAccountChecked(in, {kGlAccounts, kGlCurrencies, kGlLedgers, kOwnAccounts}, account,
                             FieldText(in, BT2GLCURSR));
}

int ValidMiscCode(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (ChecksOff(in)) return 1;
  return PayeeChecked(in, {kMiscCodes, kVendors, kCustomers}, FieldInt16(in, ENTRYTYPE),
                      ValueText(in, field, value));
}

int ValidCurrency(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (ChecksOff(in) || !Multicurrency(in)) return 1;
  return CurrencyKnown(in, ValueText(in, field, value));
}
int ValidRateType(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (ChecksOff(in) || !Multicurrency(in)) return 1;
  return RateTypeKnown(in, ValueText(in, field, value));
}

// The record with its TRANSCODE and UNIQUIFIER those of its category's
// default rule: whether that rule is visible to the instance.
bool DefaultRuleVisible(Instance& in, const std::string& category) {
  std::vector<std::uint8_t> probe = RecordImageOf(in);
  const auto text_at = [&](std::int32_t field, const std::string& text) {
    const FieldRecord& f = kStored[field - 1];
    host::core::TextPut(text, probe.data() + f.offset, f.size);
  };
  text_at(CATEGORY, category);
  text_at(TRANSCODE, std::string(engine::kDefaultCode));
  host::core::StoreAt(engine::kDefaultUniquifier, probe.data() + kStored[UNIQUIFIER - 1].offset);
  bool found = false;
  return !IsError(KeyVisible(in, probe.data(), &found)) && found;
}

// Whether `category` is one of the rule set and format of the record;
// 38326 when it is not.
bool CategoryKnown(Instance& in, const std::string& category) {
  if (DefaultRuleVisible(in, category)) return true;
  ErrPost(in, 38326, MessageArg::Text(category));
  return false;
}

// CATEGORY: not blank (blank taken in instance mode 1), and a category of
// the rule set and format (see the file's head).
int ValidCategory(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (ChecksOff(in)) return 1;
  const std::string category = ValueText(in, field, value);
  if (category.empty()) {
    if (in.InMode(kModeValuesAsGiven)) return 1;
    ErrPost(in, 38323, MessageArg::Text(category), Description(field));
    return 0;
  }
  // A category's default rule brings the category in, so it passes; a rule
  // without a code yet is checked when its code is put (see the file's head).
  const std::string code = FieldText(in, TRANSCODE);
  if (code.starts_with(engine::kDefaultCode) || (!Verifying(in) && code.empty())) return 1;
  return CategoryKnown(in, category) ? 1 : 0;
}

// TRANSCODE: any code, but a rule that stops being its category's default
// rule must name a category its rule set and format have. At the verify the
// category's own check speaks.
int ValidTransCode(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (ChecksOff(in) || Verifying(in)) return 1;
  const std::string category = FieldText(in, CATEGORY);
  if (category.empty() || ValueText(in, field, value).starts_with(engine::kDefaultCode)) return 1;
  return CategoryKnown(in, category) ? 1 : 0;
}

constexpr std::int32_t kLastField = ZQCATEGORY;
constexpr FieldEntry Stored(std::int32_t n, Validator v = nullptr) {
  // Fields 1 to 5 are stored records 0 to 4; from DFAULTDESC on, n + 3
  // (behind the four audit fields).
  return {static_cast<std::uint16_t>(kDescriptionBase + n), 0, n <= UNIQUIFIER ? n - 1 : n + 3,
          v, nullptr, 0, 0};
}
constexpr FieldEntry Computed(std::int32_t n) {
  return {static_cast<std::uint16_t>(kDescriptionBase + n), 1, n - BANKCODE, nullptr, nullptr, 0, 0};
}
constexpr Validator ValidatorOf(std::int32_t n) {
  if (n == BANKNO) return ValidFormat;
  if (n == COMPARMETH) return ValidBetween<0, 4>;
  if (n == ENTRYTYPE) return ValidBetween<0, 2>;
  if (n == AUTONUMBER) return ValidBetween<0, 1>;
  // The seven allocation modes of the statement line's list (0 to 6); a
  // rule's mode is copied into its lines as it is.
  if (n == AUTOALLOC) return ValidBetween<0, 6>;
  if (n >= SWTAXINCL1 && n <= SWTAXINCL5) return ValidBetween<0, 1>;
  if (n == CLASSTYPE || n == CLASSAXIS || n == BT2GLOP) return ValidBetween<1, 2>;
  if (n == PROCESSCMD) return ValidBetween<0, 6>;
  if (n == SRCECODE) return ValidCode<kSourceCodes, setup::QMSRCE::SRCECODE, 37309>;
  if (n == DISTCODE) return ValidCode<kDistSets, setup::QMDISTH::DISTCODE, 37312>;
  if (n == CATEGORY) return ValidCategory;
  if (n == TRANSCODE) return ValidTransCode;
  if (n == ACCT) return ValidAccount;
  if (n == MISCCODE) return ValidMiscCode;
  if (n == TAXGROUP) return ValidTaxGroup;
  if ((n >= TAXCLASS1 && n <= TAXCLASS5) || (n >= HTAXCLASS1 && n <= HTAXCLASS5))
    return ValidTaxClass;
  if (n == BT2GLCURHM || n == BT2GLCURSR) return ValidCurrency;
  if (n == BT2GLRTTYP) return ValidRateType;
  return nullptr;
}
constexpr auto MakeFields() {
  std::array<FieldEntry, QMZQDFDOVW + 1> f{};
  f[0] = {0, -1, 0, nullptr, nullptr, 0, 0};
  for (std::int32_t n = 1; n <= kLastField; ++n) f[n] = Stored(n, ValidatorOf(n));
  for (std::int32_t n = BANKCODE; n <= QMZQDFDOVW; ++n) f[n] = Computed(n);
  return f;
}
constexpr auto kFields = MakeFields();
constexpr auto kExposed = AllFieldNumbers<QMZQDFDOVW>();

constexpr std::int32_t kKey0[] = {DFAULTCODE, BANKNO, CATEGORY, TRANSCODE, UNIQUIFIER};
constexpr std::int32_t kKey1[] = {DFAULTCODE, CATEGORY};
constexpr std::int32_t kKey2[] = {DFAULTCODE, BANKNO, TRANSCODE, COMPARDESC, COMPARMETH};
constexpr KeyEntry kKeys[] = {{1350, 0, kKey0}, {1351, 3, kKey1}, {1352, 3, kKey2}};

constexpr SubviewEntry Sub(const char* roto_id) { return {roto_id, 0, 0, 0, 0}; }
constexpr SubviewEntry kSubviews[] = {
    Sub("QM0405"), Sub("QM0406"), Sub("QM0046"), Sub("QM0003"), Sub("QM0031"), Sub("QM0004"),
    Sub("QM0005"), Sub("QM0067"), Sub("QM0068"), Sub("QM0049"), Sub("QM0050"), Sub("QM0042"),
    Sub("QM0001"), Sub("QM0500"), Sub("TX0003"), Sub("GL0001"), Sub("GL0012"), Sub("GL0107"),
    Sub("AR0024"), Sub("AP0015"), Sub("BK0001"), Sub("BK0002"), Sub("TX0001"),
};

const ViewDefinition kDefinition{
    {"QMZQDF", 790, kStored}, {nullptr, 60, kComputed}, kFields, kExposed, kKeys, kSubviews,
    {}, {}};

const LibraryConstants kConstants{
    "QM0051", "qmzqdf", "67A", host::core::Date{20240101}, kDescriptionBase, kDescriptionBase,
    31, 15, 1280, {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// ---- Behaviour ----

Status Open(Instance& in) {
  StateOf(in) = RulesState{};
  return SessionBlockOpen(in);
}

// A generated UNIQUIFIER; `taken` refuses the numbers a rule of the
// record's key was found to hold.
void GenerateUniquifier(Instance& in, const std::function<bool(std::int32_t)>& taken = {}) {
  RulesState& st = StateOf(in);
  if (!st.seeded) {
    // Each instance draws its own sequence: the clock and the instance's
    // address keep two instances opened in one second apart.
    st.uniquifiers = engine::UniquifierSource(
        static_cast<std::uint64_t>(std::time(nullptr)) ^
        (reinterpret_cast<std::uintptr_t>(&in) << 16));
    st.seeded = true;
  }
  const auto n = st.uniquifiers.Draw(taken);
  SetFieldInt32(in, UNIQUIFIER, n.value_or(engine::kDefaultUniquifier));
}

Status RecordDefaults(Instance& in) {
  RulesState& st = StateOf(in);
  if (!st.rule_set.empty()) SetFieldText(in, DFAULTCODE, st.rule_set);
  if (!st.category.empty()) SetFieldText(in, CATEGORY, st.category);
  if (!st.set_description.empty()) SetFieldText(in, DFAULTDESC, st.set_description);
  if (!st.format_description.empty()) SetFieldText(in, FORMATDESC, st.format_description);
  if (st.format != 0) SetFieldInt16(in, BANKNO, st.format);
  SetFieldInt32(in, UNIQUIFIER, engine::kDefaultUniquifier);
  SetFieldText(in, NEXTNUMBER, "00000001");
  for (int i = 0; i < 5; ++i) {
    SetFieldInt16(in, TAXCLASS1 + i, 1);
    SetFieldInt16(in, HTAXCLASS1 + i, 1);
  }
  SetFieldInt16(in, CLASSTYPE, 2);
  SetFieldInt16(in, CLASSAXIS, 1);
  if (!in.InMode(kModeNoChecks)) {
    // The default tax group, its class type and header classes; its
    // authorities come with the group's check.
    LoadDefaultTaxGroup(in);
    SetFieldText(in, TAXGROUP, st.tax_group);
    if (st.tracks_tax) {
      SetFieldInt16(in, CLASSTYPE, st.class_type);
      for (int i = 0; i < 5; ++i)
        SetFieldInt16(in, HTAXCLASS1 + i, st.header_classes[static_cast<std::size_t>(i)]);
    }
  }
  if (!in.InMode(kModeNoChecks)) {
    batch::statement_line::SetRateDefaults(
        in, {BT2GLCURHM, BT2GLRTTYP, BT2GLCURSR, BT2GLRATE, BT2GLOP, BT2GLDTMTH});
    SetFieldSessionDate(in, BT2GLDATE);
  }
  if (!in.InMode(kModeValuesAsGiven) && !in.InMode(kModeSystemWriter)) GenerateUniquifier(in);
  return 0;
}

// The defaults of the next new rule, from a rule read or a value put.
void Remember(Instance& in, std::int32_t field) {
  RulesState& st = StateOf(in);
  const auto keep = [&](std::string* out) {
    const std::string v = FieldText(in, field);
    if (!v.empty()) *out = v;
  };
  switch (field) {
    case DFAULTCODE: keep(&st.rule_set); break;
    case CATEGORY: keep(&st.category); break;
    case TRANSCODE: keep(&st.code); break;
    case DFAULTDESC: keep(&st.set_description); break;
    case FORMATDESC: keep(&st.format_description); break;
    case BANKNO:
      if (FieldInt16(in, BANKNO) != 0) st.format = FieldInt16(in, BANKNO);
      break;
    default: break;
  }
}

Status CalcFields(Instance& in) {
  for (std::int32_t f : {CATEGORY, DFAULTDESC, FORMATDESC, BANKNO}) Remember(in, f);
  return 0;
}

// The source code's defaults: description, tax classes and switches of the
// rule's class type, account and comments.
void SourceCodeDefaults(Instance& in) {
  const std::string code = FieldText(in, SRCECODE);
  bool found = false;
  ViewRecord r;
  if (code.empty() || !RowByCode(in, kSourceCodes, setup::QMSRCE::SRCECODE, code, &found, &r) ||
      !found)
    return;
  ApplySourceDefaults(in, r,
                      {ENTRYDESC, CLASSTYPE, TAXCLASS1, SWTAXINCL1, DISTCODE, ENTRYTYPE, ACCT,
                       COMMENTS, false});
}

Status FieldChanged(Instance& in, std::int32_t field, const std::uint8_t*, std::int32_t) {
  if (in.InMode(kModeNoChecks)) return 0;
  Remember(in, field);
  switch (field) {
    case COMPARMETH:
      if (FieldInt16(in, COMPARMETH) == engine::kAlways) SetFieldText(in, COMPARDESC, "");
      return 0;
    case ENTRYTYPE:
      if (FieldInt16(in, ENTRYTYPE) != 0) {
        SetFieldText(in, DISTCODE, "");
        SetFieldText(in, ACCT, "");
      } else {
        SetFieldInt16(in, AUTOALLOC, 0);
      }
      SetFieldText(in, MISCCODE, "");
      return 0;
    case SRCECODE:
      SourceCodeDefaults(in);
      return 0;
    case DISTCODE:
      if (!FieldText(in, DISTCODE).empty()) SetFieldText(in, ACCT, "");
      return 0;
    default:
      return 0;
  }
}

bool IsDefaultRule(Instance& in) {
  return FieldText(in, TRANSCODE).starts_with(engine::kDefaultCode);
}

// Whether a rule of the record's key with UNIQUIFIER `n` is visible to the
// instance (its pending rules included); `probe` is the record's copy.
bool UniquifierTaken(Instance& in, std::vector<std::uint8_t>& probe, std::int32_t n) {
  host::core::StoreAt(n, probe.data() + kStored[UNIQUIFIER - 1].offset);
  bool taken = false;
  return !IsError(KeyVisible(in, probe.data(), &taken)) && taken;
}

#ifdef QM_RULE_WRITES_REFUSED
// The refusing build the rules screen's tests serve as QM0051: every delete
// of a rule, and every insert or update of a rule of a rule set whose code
// begins "REFUSE", is refused, told on the session's list.
constexpr std::string_view kRefusedRuleSets = "REFUSE";
Status RefusedWrite(Instance& in) {
  framework::PostHostError(SessionOf(in), "This build of the rules refuses the write.");
  return 1000;
}
Status Update(Instance& in) {
  if (FieldText(in, DFAULTCODE).starts_with(kRefusedRuleSets)) return RefusedWrite(in);
  return VwUpdate(in);
}
#endif

// Insert: a default rule gets UNIQUIFIER 10; a number that a rule of the
// same key already holds is drawn again, so the insert does not fail on a
// colliding draw. Numbers given as they are (instance modes 1 and 10) are
// never replaced.
Status Insert(Instance& in) {
#ifdef QM_RULE_WRITES_REFUSED
  if (FieldText(in, DFAULTCODE).starts_with(kRefusedRuleSets)) return RefusedWrite(in);
#endif
  if (IsDefaultRule(in)) {
    SetFieldInt32(in, UNIQUIFIER, engine::kDefaultUniquifier);
  } else if (!in.InMode(kModeValuesAsGiven) && !in.InMode(kModeSystemWriter)) {
    std::vector<std::uint8_t> probe = RecordImageOf(in);
    const auto taken = [&](std::int32_t n) { return UniquifierTaken(in, probe, n); };
    if (taken(FieldInt32(in, UNIQUIFIER))) GenerateUniquifier(in, taken);
  }
  return VwInsert(in);
}

// The rule's optional-field rows under its key, detail level then header
// level, deleted with it in one transaction.
Status DeleteValues(Instance& in, int slot) {
  QmViewHandle v;
  if (!SlotView(in, slot, &v)) return 0;
  using host::db::FilterQuote;
  const std::string filter =
      "DFAULTCODE = " + FilterQuote(FieldText(in, DFAULTCODE)) +
      " AND BANKNO = " + std::to_string(FieldInt16(in, BANKNO)) +
      " AND CATEGORY = " + FilterQuote(FieldText(in, CATEGORY)) +
      " AND TRANSCODE = " + FilterQuote(FieldText(in, TRANSCODE)) +
      " AND UNIQUIFIER = " + std::to_string(FieldInt32(in, UNIQUIFIER));
  Status s = SvBrowse(v, filter.c_str(), 1);
  if (IsError(s)) return s;
  while ((s = SvFetch(v)) == 0) {
    s = SvDelete(v);
    if (IsError(s)) return s;
  }
  s = SvPost(v);
  return IsError(s) ? s : 0;
}

Status Delete(Instance& in) {
#ifdef QM_RULE_WRITES_REFUSED
  return RefusedWrite(in);
#endif
  Status s = TransactionBegin(in);
  if (IsError(s)) return s;
  s = DeleteValues(in, kDetailValues);
  if (!IsError(s)) s = DeleteValues(in, kHeaderValues);
  if (!IsError(s)) s = VwDelete(in);
  if (IsError(s)) {
    TransactionRollback(in);
    return s;
  }
  const Status committed = TransactionCommit(in);
  return IsError(committed) ? committed : s;
}

// A new rule of the record's rule set and format, of `category` and `code`.
Status InsertRule(Instance& in, const std::string& category, const std::string& code,
                  std::int32_t uniquifier) {
  const std::string rule_set = FieldText(in, DFAULTCODE);
  const std::int16_t format = FieldInt16(in, BANKNO);
  Status s = RecordInit(in, 1);
  if (IsError(s)) return s;
  SetFieldText(in, DFAULTCODE, rule_set);
  SetFieldInt16(in, BANKNO, format);
  SetFieldText(in, CATEGORY, category);
  SetFieldText(in, CATEGDESC, category);
  SetFieldText(in, TRANSCODE, code);
  SetFieldInt32(in, UNIQUIFIER, uniquifier);
  // The default tax group with its authorities (none without one).
  const std::string group = FieldText(in, TAXGROUP);
  if (!group.empty()) {
    s = TaxGroupChecked(in, kTaxGroups, group, FieldInt16(in, CLASSTYPE), TAXAUTH1);
    if (IsError(s)) return s;
  }
  MeterText(in, kMeterCaption,
            "Category " + host::core::Trimmed(category) + " - Trans Code: " + code);
  return RunOwnOperation(in, QM_OP_INSERT);
}

// The format's transaction codes, each with its category number.
struct FormatCode {
  std::string code;
  std::int16_t category;
};
Status FormatCodes(Instance& in, std::int16_t format, std::vector<FormatCode>* out) {
  QmViewHandle v;
  if (!SlotView(in, kCodes, &v)) return 0;
  const ViewRecord r(v);
  const std::string filter = "BANKNO = " + std::to_string(format);
  Status s = SvBrowse(v, filter.c_str(), 1);
  if (IsError(s)) return s;
  while ((s = SvFetch(v)) == 0)
    out->push_back({r.Text(QMZQTC::TRANSCODE), r.I16(QMZQTC::CATEGORY)});
  return 0;
}

// AddDefaultCategory: the ten default rules and one rule per transaction
// code of the format, in one transaction: any failure leaves none.
Status AddDefaultCategory(Instance& in) {
  Status s = TransactionBegin(in);
  if (IsError(s)) {
    ErrPost(in, kTransactionFailed, MessageArg::Text("Transaction begin"));
    SessionTrace(in, "Failed Batch Generate");
    return s;
  }
  SessionTrace(in, "AddDefaultCategory");
  const bool metered = MeterOpen(in, kMeterCaption) != 0;
  if (!metered) ErrPost(in, kNoMeter);
  const std::int16_t previous_mode = InstanceModeOf(in);
  InstanceModeOf(in) = kModeSystemWriter;
  std::vector<FormatCode> codes;
  s = FormatCodes(in, FieldInt16(in, BANKNO), &codes);
  for (int c = 0; c < engine::kCategoryCount && !IsError(s); ++c)
    s = InsertRule(in, engine::CategoryName(c), std::string(engine::kDefaultCode),
                   engine::kDefaultUniquifier);
  std::int32_t uniquifier = engine::kDefaultUniquifier;
  for (std::size_t i = 0; i < codes.size() && !IsError(s); ++i)
    s = InsertRule(in, engine::CodeCategoryName(codes[i].category), codes[i].code,
                   uniquifier += 10);
  if (!IsError(s)) s = RunOwnOperation(in, QM_OP_POST);
  InstanceModeOf(in) = previous_mode;
  if (IsError(s)) {
    // The rules inserted before the failure wait in the instance's
    // revisions until Post: they go with the transaction.
    RunOwnOperation(in, QM_OP_CANCEL);
    TransactionRollback(in);
  } else {
    const Status committed = TransactionCommit(in);
    if (IsError(committed)) {
      ErrPost(in, kTransactionFailed, MessageArg::Text("n/a"),
              MessageArg::Text("Transaction Commit"));
      SessionTrace(in, "Failed Batch Generate");
      s = committed;
    }
  }
  if (metered) MeterClose(in);
  return s;
}

// Process 2: the default rule of the record's category.
Status AddCategoryRule(Instance& in) {
  SetFieldText(in, TRANSCODE, engine::kDefaultCode);
  SetFieldText(in, CATEGDESC, FieldText(in, CATEGORY));
  SetFieldInt32(in, UNIQUIFIER, engine::kDefaultUniquifier);
  Status s = RunOwnOperation(in, QM_OP_INSERT);
  if (!IsError(s)) s = RunOwnOperation(in, QM_OP_POST);
  return s;
}

// Process 0 (and command 5): the optional fields the setup inserts by
// default (INITFLAG 1), header level then detail level, added to the
// category's default rule where it has them not yet, with the setup's
// default values.
Status AddDefaultOptionalFields(Instance& in) {
  QmViewHandle setup_view;
  if (!SlotView(in, kOptionalSetup, &setup_view)) return 0;
  const std::string rule_set = FieldText(in, DFAULTCODE), category = FieldText(in, CATEGORY);
  const std::int16_t format = FieldInt16(in, BANKNO);
  for (const auto& [slot, filter] :
       {std::pair{kHeaderValues, "(LOCATION = 0) AND (INITFLAG = 1)"},
        std::pair{kDetailValues, "(LOCATION = 1) AND (INITFLAG = 1)"}}) {
    QmViewHandle values;
    if (!SlotView(in, slot, &values)) return 0;
    // The slot's record keeps a fields table, so its fields go by name.
    const ViewRecord row = SubviewRecord(in, slot);
    Status s = batch::AddOptionalDefaults(
        values, setup_view, filter,
        [&](const std::string& field) {
          return Chain()
              .PutText(row, "DFAULTCODE", rule_set)
              .PutI16(row, "BANKNO", format)
              .PutText(row, "CATEGORY", category)
              .PutText(row, "TRANSCODE", engine::kDefaultCode)
              .PutI32(row, "UNIQUIFIER", engine::kDefaultUniquifier)
              .PutText(row, "OPTFIELD", field)
              .status();
        },
        row.Shape("VALUE").id);
    if (!IsError(s)) s = SvPost(values);
    if (IsError(s)) return s;
  }
  return 0;
}

// The statement line of the record's BANKCODE and COUNTER (key order 5)
// read on the lines slot.
Status ReadStatementLine(Instance& in, ViewRecord* line) {
  QmViewHandle v;
  if (!SlotView(in, kLines, &v)) return vs::kSubviewLoad;
  *line = SubviewRecord(in, kLines);
  Chain c;
  c.Run(SvInit, *line)
      .Then([&] { return SvOrder(v, QMRIMP::kKeyByCounter); })
      .PutText(*line, QMRIMP::BANKCODE, FieldText(in, BANKCODE))
      .PutI32(*line, QMRIMP::COUNTER, FieldInt32(in, COUNTER))
      .Run(SvRead, *line);
  return c.status();
}

// The line's fields a rule made from it takes, line field to rule field.
constexpr std::pair<std::int32_t, std::int32_t> kFromLine[] = {
    {QMRIMP::DFAULTDESC, DFAULTDESC}, {QMRIMP::FORMATDESC, FORMATDESC},
    {QMRIMP::CATEGDESC, CATEGDESC},   {QMRIMP::ENTRYDESC, ENTRYDESC},
    {QMRIMP::SRCECODE, SRCECODE},     {QMRIMP::ACCTID, ACCT},
    {QMRIMP::MISCCODE, MISCCODE},     {QMRIMP::AUTOALLOC, AUTOALLOC},
    {QMRIMP::DISTCODE, DISTCODE},     {QMRIMP::COMMENTS, COMMENTS},
    {QMRIMP::TAXGROUP, TAXGROUP},     {QMRIMP::CLASSTYPE, CLASSTYPE},
    {QMRIMP::AUTONUMBER, AUTONUMBER}, {QMRIMP::BT2GLCURSR, BT2GLCURSR},
    {QMRIMP::BT2GLRATE, BT2GLRATE},   {QMRIMP::REFERENCE, COMPARDESC},
    {QMRIMP::IENTRYTYPE, ENTRYTYPE},
};

// The line's field `from` into the rule's own field `to`, by the rule
// field's type (texts cut to its size).
void CopyFromLine(Instance& in, const ViewRecord& line, std::int32_t from, std::int32_t to) {
  switch (FieldOf(in.def(), to).type) {
    case FieldType::kText: SetFieldText(in, to, line.Text(from)); break;
    case FieldType::kInt16: SetFieldInt16(in, to, line.I16(from)); break;
    case FieldType::kInt32: SetFieldInt32(in, to, line.I32(from)); break;
    case FieldType::kDecimal: SetFieldDecimal(in, to, line.Dec(from)); break;
    default: break;
  }
}

// Commands 5 and 6: a rule made from the statement line of the record's
// BANKCODE and COUNTER (its entry fields, its reference as the text the
// rule looks for), the line then naming the new rule. Command 6 first
// deletes the rule the line named and takes the line's header tax classes
// too; command 5 gives the category's default rule its default optional
// fields. One transaction: a failure keeps nothing.
Status RuleFromLine(Instance& in, bool replace) {
  ViewRecord line;
  Status s = ReadStatementLine(in, &line);
  if (IsError(s)) return s;
  s = TransactionBegin(in);
  if (IsError(s)) return s;
  const auto fail = [&](Status status) {
    RunOwnOperation(in, QM_OP_CANCEL);
    TransactionRollback(in);
    return status;
  };
  const std::string rule_set = line.Text(QMRIMP::DFAULTCODE);
  const std::int16_t format = line.I16(QMRIMP::BANKNO);
  const std::string category = line.Text(QMRIMP::CATEGORY);
  if (replace && line.I16(QMRIMP::COMPARMETH) != 0) {
    Status d = RecordInit(in, 1);
    SetFieldText(in, DFAULTCODE, rule_set);
    SetFieldInt16(in, BANKNO, format);
    SetFieldText(in, CATEGORY, category);
    SetFieldText(in, TRANSCODE, line.Text(QMRIMP::TRANSCODE));
    SetFieldInt32(in, UNIQUIFIER, line.I32(QMRIMP::DFAULTUNIQ));
    if (!IsError(d)) d = RunOwnOperation(in, QM_OP_READ);
    if (!IsError(d)) d = RunOwnOperation(in, QM_OP_DELETE);
    if (!IsError(d)) d = RunOwnOperation(in, QM_OP_POST);
    if (IsError(d)) return fail(d);
  }
  // The category's numbering, kept for the new rule.
  std::string prefix, next_number;
  s = RecordInit(in, 1);
  SetFieldText(in, DFAULTCODE, rule_set);
  SetFieldInt16(in, BANKNO, format);
  SetFieldText(in, CATEGORY, category);
  SetFieldText(in, TRANSCODE, engine::kDefaultCode);
  SetFieldInt32(in, UNIQUIFIER, engine::kDefaultUniquifier);
  if (!IsError(s) && !IsError(RunOwnOperation(in, QM_OP_READ))) {
    prefix = FieldText(in, PREFIX);
    next_number = FieldText(in, NEXTNUMBER);
  }
  s = RecordInit(in, 1);
  if (IsError(s)) return fail(s);
  const std::int32_t drawn = FieldInt32(in, UNIQUIFIER);
  SetFieldText(in, DFAULTCODE, rule_set);
  SetFieldInt16(in, BANKNO, format);
  SetFieldText(in, CATEGORY, category);
  SetFieldText(in, TRANSCODE, line.Text(QMRIMP::TRANSCODE));
  SetFieldInt32(in, UNIQUIFIER, drawn);
  for (const auto& [from, to] : kFromLine) CopyFromLine(in, line, from, to);
  for (int i = 0; i < 5; ++i) {
    CopyFromLine(in, line, QMRIMP::TAXAUTH1 + i, TAXAUTH1 + i);
    CopyFromLine(in, line, QMRIMP::TAXCLASS1 + i, TAXCLASS1 + i);
    CopyFromLine(in, line, QMRIMP::SWTAXINCL1 + i, SWTAXINCL1 + i);
    if (replace) CopyFromLine(in, line, QMRIMP::HTAXCLASS1 + i, HTAXCLASS1 + i);
  }
  if (replace) SetFieldInt16(in, AUTONUMBER, 0);
  SetFieldInt16(in, COMPARMETH, 2);  // the line's reference is contained
  SetFieldText(in, PREFIX, prefix);
  SetFieldText(in, NEXTNUMBER, next_number);
  s = RunOwnOperation(in, QM_OP_INSERT);
  // The insert draws another number when a rule of the key holds this one.
  const std::int32_t uniquifier = FieldInt32(in, UNIQUIFIER);
  if (!IsError(s)) s = RunOwnOperation(in, QM_OP_POST);
  if (!IsError(s) && !replace) {
    SetFieldText(in, CATEGORY, category);
    s = AddDefaultOptionalFields(in);
  }
  if (IsError(s)) return fail(s);
  Chain c;
  c.PutText(line, QMRIMP::CATEGORY, category)
      .PutI32(line, QMRIMP::DFAULTUNIQ, uniquifier)
      .PutText(line, QMRIMP::PREFIX, prefix)
      .PutText(line, QMRIMP::NEXTNUMBER, next_number)
      .Run(SvUpdate, line);
  if (c.failed()) return fail(c.status());
  const Status committed = TransactionCommit(in);
  return IsError(committed) ? committed : s;
}

Status Process(Instance& in) {
  switch (FieldInt16(in, PROCESSCMD)) {
    case 0: return AddDefaultOptionalFields(in);
    case 1: return AddDefaultCategory(in);
    case 2: return AddCategoryRule(in);
    case 5: return RuleFromLine(in, false);
    case 6: return RuleFromLine(in, true);
    default: return 0;
  }
}

// Read: in instance mode 1 a rule not found answers 1020 (the store's not
// found, which completion hands out as 1020) with the record initialised
// as a new rule.
Status ReadRule(Call& c) {
  const Status s = OpRead(c);
  if ((s == 1 || s == host::status::kNotFound || s == host::status::kEndOfFetch) &&
      c.in().InMode(kModeValuesAsGiven)) {
    RecordInit(c.in(), 1);
    return host::status::kNotFound;
  }
  return s;
}

constexpr Operation kOperations[] = {
    {QM_OP_READ, true, Snap::kAttributes, ReadRule},
};
const ViewForm kForm{kOperations};

Hooks MakeHooks() {
  Hooks h;
  h.open = Open;
  h.close = CloseWithSlots;
  h.record_init = RecordDefaults;
  h.calc_fields = CalcFields;
  h.field_changed = FieldChanged;
  h.insert = Insert;
  h.remove = Delete;
#ifdef QM_RULE_WRITES_REFUSED
  h.update = Update;
#endif
  h.process = Process;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::matching::rules

QM_VIEW_LIBRARY_FORM_ENTRY_POINTS(qm::matching::rules::kLibrary, qm::matching::rules::kForm)
