// QM0059 bank adjustments: the record of table QMADJ (1,060 bytes, 88
// stored fields and the four audit fields after COUNTER, no computed
// fields), its two keys, presentations and subviews. Data only; the
// behaviour is in the view's other files.
#include "bank_adjustments.h"

namespace qm::batch::adjustments {
namespace {

using namespace framework;
using host::core::FieldType;

// A field's number is added to this base to find its description: INVALIDREC, field 88, gives
// 13588, which stays below the list strings that start at 13601.
constexpr std::uint16_t kDescriptionBase = 13500;  // 13501 is BANKCODE's

// Each entry gives name, byte offset, size in bytes, type and decimals. Entries lie end to end:
// BANKCODE at 0 with 12 bytes puts REFERENCE at 12, and INVALIDREC at 1056 with 4 bytes ends the
// record at 1060. The order also fixes the field numbers, which pass over the four AUDT entries:
// DATE is the eighth entry but field 4, SWPOSTTOCB the 72nd but field 68. A changed size moves the
// offsets after it; an inserted entry moves the numbers too, and layout.h has to agree.
constexpr FieldRecord kStored[] = {
    {"BANKCODE", 0, 12, FieldType::kText, 0},      {"REFERENCE", 12, 60, FieldType::kText, 0},
    {"COUNTER", 72, 4, FieldType::kInt32, 0},      {"AUDTDATE", 76, 5, FieldType::kDate, 0},
    {"AUDTTIME", 81, 5, FieldType::kTime, 0},      {"AUDTUSER", 86, 8, FieldType::kText, 0},
    {"AUDTORG", 94, 6, FieldType::kText, 0},       {"DATE", 100, 5, FieldType::kDate, 0},
    {"AMOUNT", 105, 10, FieldType::kDecimal, 3},   {"QMREF", 115, 12, FieldType::kText, 0},
    {"QMAMOUNT", 127, 10, FieldType::kDecimal, 3}, {"STATUS", 137, 2, FieldType::kInt16, 0},
    {"UNIQUIFIER", 139, 4, FieldType::kInt32, 0},  {"IMPSTATUS", 143, 2, FieldType::kInt16, 0},
    {"PREVSTATUS", 145, 2, FieldType::kInt16, 0},  {"ENTRYTYPE", 147, 2, FieldType::kInt16, 0},
    {"STMTNO", 149, 4, FieldType::kInt32, 0},      {"PREVRECAMT", 153, 10, FieldType::kDecimal, 3},
    {"SRCECODE", 163, 4, FieldType::kText, 0},     {"ACCTID", 167, 45, FieldType::kText, 0},
    {"ACCTIDUF", 212, 45, FieldType::kText, 0},    {"TAXCODE", 257, 2, FieldType::kText, 0},
    {"TAXTYPE", 259, 2, FieldType::kInt16, 0},     {"SWFORBATCH", 261, 2, FieldType::kInt16, 0},
    {"TOTIMP", 263, 10, FieldType::kDecimal, 3},   {"TOTMATCH", 273, 10, FieldType::kDecimal, 3},
    {"TOTPREV", 283, 10, FieldType::kDecimal, 3},  {"SHOWSTATUS", 293, 1, FieldType::kText, 0},
    {"IMPORTDESC", 294, 60, FieldType::kText, 0},  {"DFAULTCODE", 354, 12, FieldType::kText, 0},
    {"BANKNO", 366, 2, FieldType::kInt16, 0},      {"CATEGORY", 368, 12, FieldType::kText, 0},
    {"TRANSCODE", 380, 30, FieldType::kText, 0},   {"DFAULTUNIQ", 410, 2, FieldType::kInt16, 0},
    {"DFAULTDESC", 412, 60, FieldType::kText, 0},  {"FORMATDESC", 472, 60, FieldType::kText, 0},
    {"CATEGDESC", 532, 60, FieldType::kText, 0},   {"ENTRYDESC", 592, 60, FieldType::kText, 0},
    {"COMPARDESC", 652, 60, FieldType::kText, 0},  {"COMPARMETH", 712, 2, FieldType::kInt16, 0},
    {"IENTRYTYPE", 714, 2, FieldType::kInt16, 0},  {"DISTCODE", 716, 6, FieldType::kText, 0},
    {"MISCCODE", 722, 12, FieldType::kText, 0},    {"AUTOALLOC", 734, 2, FieldType::kInt16, 0},
    {"COMMENTS", 736, 120, FieldType::kText, 0},   {"AUTONUMBER", 856, 2, FieldType::kInt16, 0},
    {"PREFIX", 858, 4, FieldType::kText, 0},       {"NEXTNUMBER", 862, 8, FieldType::kText, 0},
    {"STMTAMOUNT", 870, 10, FieldType::kDecimal, 3}, {"TAXAUTH1", 880, 12, FieldType::kText, 0},
    {"TAXAUTH2", 892, 12, FieldType::kText, 0},    {"TAXAUTH3", 904, 12, FieldType::kText, 0},
    {"TAXAUTH4", 916, 12, FieldType::kText, 0},    {"TAXAUTH5", 928, 12, FieldType::kText, 0},
    {"TAXCLASS1", 940, 2, FieldType::kInt16, 0},   {"TAXCLASS2", 942, 2, FieldType::kInt16, 0},
    {"TAXCLASS3", 944, 2, FieldType::kInt16, 0},   {"TAXCLASS4", 946, 2, FieldType::kInt16, 0},
    {"TAXCLASS5", 948, 2, FieldType::kInt16, 0},   {"SWTAXINCL1", 950, 2, FieldType::kInt16, 0},
    {"SWTAXINCL2", 952, 2, FieldType::kInt16, 0},  {"SWTAXINCL3", 954, 2, FieldType::kInt16, 0},
    {"SWTAXINCL4", 956, 2, FieldType::kInt16, 0},  {"SWTAXINCL5", 958, 2, FieldType::kInt16, 0},
    {"ALLOCCOUNT", 960, 4, FieldType::kInt32, 0},  {"TAXGROUP", 964, 12, FieldType::kText, 0},
    {"CLASSTYPE", 976, 2, FieldType::kInt16, 0},   {"CLASSAXIS", 978, 2, FieldType::kInt16, 0},
    {"SWBTCHPOST", 980, 2, FieldType::kInt16, 0},  {"BATCHID", 982, 6, FieldType::kText, 0},
    {"ENTRYNO", 988, 5, FieldType::kText, 0},      {"SWPOSTTOCB", 993, 2, FieldType::kInt16, 0},
    {"VALUES", 995, 4, FieldType::kInt32, 0},      {"PROCESSCMD", 999, 2, FieldType::kInt16, 0},
    {"BT2GLCURHM", 1001, 3, FieldType::kText, 0},  {"BT2GLRTTYP", 1004, 2, FieldType::kText, 0},
    {"BT2GLCURSR", 1006, 3, FieldType::kText, 0},  {"BT2GLDATE", 1009, 5, FieldType::kDate, 0},
    {"BT2GLRATE", 1014, 8, FieldType::kDecimal, 7}, {"BT2GLSPRD", 1022, 8, FieldType::kDecimal, 7},
    {"BT2GLOP", 1030, 2, FieldType::kInt16, 0},    {"BT2GLDTMTH", 1032, 2, FieldType::kInt16, 0},
    {"HTAXCLASS1", 1034, 2, FieldType::kInt16, 0}, {"HTAXCLASS2", 1036, 2, FieldType::kInt16, 0},
    {"HTAXCLASS3", 1038, 2, FieldType::kInt16, 0}, {"HTAXCLASS4", 1040, 2, FieldType::kInt16, 0},
    {"HTAXCLASS5", 1042, 2, FieldType::kInt16, 0}, {"PERIOD", 1044, 2, FieldType::kText, 0},
    {"FISCYR", 1046, 4, FieldType::kText, 0},      {"SWUNRECON", 1050, 2, FieldType::kInt16, 0},
    {"IMPRECCNT", 1052, 4, FieldType::kInt32, 0},  {"INVALIDREC", 1056, 4, FieldType::kInt32, 0},
};

// Shared by the lists that count from 0; each Presentation uses as many of these as its own count
// says. Eight values suffice for the longest list, the commands, so a ninth command needs a ninth
// value here.
constexpr std::int16_t kValues[] = {0, 1, 2, 3, 4, 5, 6, 7};
// For lists whose first value is 1: a stored 0 matches no string in them.
constexpr std::int16_t kOneTwo[] = {1, 2};
constexpr std::int16_t kOneTwoThree[] = {1, 2, 3};
// Strings pair with values by position, so STATUS 2 shows 13603. A string inserted in the middle
// would relabel the values already stored after it.
constexpr std::uint16_t kStatusStrings[] = {13601, 13602, 13603, 13604, 13605};
constexpr std::uint16_t kMatchStrings[] = {13611, 13612, 13613, 13614, 13615, 13616};
constexpr std::uint16_t kTaxTypeStrings[] = {13621, 13622, 13623};
// Five strings for the values 0 to 4; the BatchState constants in the header name the first three
// of them.
constexpr std::uint16_t kBatchStateStrings[] = {13631, 13632, 13633, 13634, 13635};
constexpr std::uint16_t kEntryTypeStrings[] = {13641, 13642, 13643};
constexpr std::uint16_t kYesNoStrings[] = {13651, 13652};
constexpr std::uint16_t kPostToStrings[] = {13655, 13656, 13657};
constexpr std::uint16_t kClassTypeStrings[] = {13661, 13662};
constexpr std::uint16_t kAxisStrings[] = {13663, 13664};
constexpr std::uint16_t kMatchingStrings[] = {13665, 13666, 13667};
// One string for each PROCESSCMD value from 0 to 7, again matched by position.
constexpr std::uint16_t kCommandStrings[] = {13671, 13672, 13673, 13674,
                                             13675, 13676, 13677, 13678};
// The number after 'L' is the length of both arrays. It must equal the count of strings, as
// neither pointer carries a length of its own.
constexpr Presentation kStatusList{'L', 5, 0, nullptr, kValues, kStatusStrings};
constexpr Presentation kMatchList{'L', 6, 0, nullptr, kValues, kMatchStrings};
constexpr Presentation kTaxTypeList{'L', 3, 0, nullptr, kValues, kTaxTypeStrings};
constexpr Presentation kBatchStateList{'L', 5, 0, nullptr, kValues, kBatchStateStrings};
constexpr Presentation kEntryTypeList{'L', 3, 0, nullptr, kValues, kEntryTypeStrings};
constexpr Presentation kYesNoList{'L', 2, 0, nullptr, kValues, kYesNoStrings};
constexpr Presentation kPostToList{'L', 3, 0, nullptr, kValues, kPostToStrings};
constexpr Presentation kClassTypeList{'L', 2, 0, nullptr, kOneTwo, kClassTypeStrings};
constexpr Presentation kAxisList{'L', 2, 0, nullptr, kOneTwo, kAxisStrings};
// Counts from 1, so BT2GLDTMTH 1 shows 13665 and 3 shows 13667.
constexpr Presentation kMatchingList{'L', 3, 0, nullptr, kOneTwoThree, kMatchingStrings};
constexpr Presentation kCommandList{'L', 8, 0, nullptr, kValues, kCommandStrings};
// Masks are named by string number, so the pattern itself is kept with the strings and not in this
// table.
constexpr Presentation kCodeMask = Mask(13681);
constexpr Presentation kAccountMask = Mask(13682);

// Ranges include both ends and rest on neighbouring field numbers: IMPSTATUS to PREVSTATUS is two
// fields with one list, and SWTAXINCL1 to SWTAXINCL1 + 4 the five tax-included switches. A field
// put between them would take on the presentation as well. The entry type list belongs to
// IENTRYTYPE; ENTRYTYPE has no presentation.
constexpr PresentedRange kPresented[] = {
    {{BANKCODE, BANKCODE}, &kCodeMask},
    {{STATUS, STATUS}, &kStatusList},
    {{IMPSTATUS, PREVSTATUS}, &kMatchList},
    {{SRCECODE, SRCECODE}, &kCodeMask},
    {{ACCTID, ACCTID}, &kAccountMask},
    {{TAXTYPE, TAXTYPE}, &kTaxTypeList},
    {{SWFORBATCH, SWFORBATCH}, &kBatchStateList},
    {{IENTRYTYPE, IENTRYTYPE}, &kEntryTypeList},
    {{DISTCODE, MISCCODE}, &kCodeMask},
    {{SWTAXINCL1, SWTAXINCL1 + 4}, &kYesNoList},
    {{TAXGROUP, TAXGROUP}, &kCodeMask},
    {{CLASSTYPE, CLASSTYPE}, &kClassTypeList},
    {{CLASSAXIS, CLASSAXIS}, &kAxisList},
    {{SWBTCHPOST, SWBTCHPOST}, &kYesNoList},
    {{SWPOSTTOCB, SWPOSTTOCB}, &kPostToList},
    {{PROCESSCMD, PROCESSCMD}, &kCommandList},
    {{BT2GLDTMTH, BT2GLDTMTH}, &kMatchingList},
};
// The read-only flag: fields the view keeps itself.
constexpr FieldRange kMaintained[] = {
    {STATUS, STATUS}, {SWBTCHPOST, SWBTCHPOST}, {BATCHID, PROCESSCMD},
    {IMPRECCNT, INVALIDREC},
};
// Pairs a range of fields, both ends included, with the function that judges a new value for them,
// answering 1 for valid and 0 for refused. One function can serve several ranges because it is
// given the field number along with the value.
constexpr CheckedRange kChecked[] = {
    {{BANKCODE, BANKCODE}, ValidBank},
    {{SRCECODE, SRCECODE}, ValidSourceCode},
    {{ACCTID, ACCTID}, ValidAccount},
    {{SWFORBATCH, SWFORBATCH}, ValidBatchState},
    {{TAXCLASS1 + 2, TAXCLASS1 + 4}, ValidTaxClass},
    {{HTAXCLASS1 + 1, HTAXCLASS1 + 1}, ValidTaxClass},
    {{HTAXCLASS1 + 3, HTAXCLASS1 + 4}, ValidTaxClass},
    {{SWBTCHPOST, SWBTCHPOST}, ValidSwitch},
    {{SWUNRECON, SWUNRECON}, ValidSwitch},
    {{TAXGROUP, TAXGROUP}, ValidTaxGroup},
};

// No computed block: the first computed number lies past the last field.
constexpr auto kFields = BatchFieldTable<INVALIDREC>(
    {kDescriptionBase, 3, INVALIDREC, INVALIDREC + 1}, kPresented, kMaintained, kChecked);
// Fields 1 to 88, which leaves the audit fields out, since they have no number.
constexpr auto kExposed = FieldsOneTo<INVALIDREC>();

// Both keys lead with BANKCODE, so the rows of one bank lie together whichever key a browse
// follows. This one then sorts by REFERENCE, with COUNTER telling rows of the same reference
// apart.
constexpr std::int32_t kKey0[] = {BANKCODE, REFERENCE, COUNTER};
// Finds a row from bank and COUNTER alone, without its REFERENCE.
constexpr std::int32_t kKey1[] = {BANKCODE, COUNTER};
// The position in this array is the key number used to choose an order: 0 for kKey0, 1 for kKey1.
constexpr KeyEntry kKeys[] = {{13691, 0, kKey0}, {13692, 3, kKey1}};

// Fills in the view id and leaves the other four members of the entry 0.
constexpr SubviewEntry Sub(const char* roto_id) { return {roto_id, 0, 0, 0, 0}; }
// The order must match the Slot enum in bank_adjustments.h entry by entry, because a slot is used
// as an index into this list: kBanks is 2 and finds QM0003, kBatchControl is 18 and finds QM0009.
// Adding or moving a view in one place alone would make later slots open the wrong view. Slot 25,
// kRows, is QM0059 itself, a second instance through which the view can reach its own rows without
// disturbing the current record.
constexpr SubviewEntry kSubviews[] = {
    Sub("QM0519"), Sub("QM0520"), Sub("QM0003"), Sub("QM0004"), Sub("QM0046"), Sub("QM0005"),
    Sub("QM0067"), Sub("QM0501"), Sub("QM0500"), Sub("TX0003"), Sub("GL0001"), Sub("GL0012"),
    Sub("GL0107"), Sub("AR0024"), Sub("AP0015"), Sub("BK0001"), Sub("BK0002"), Sub("TX0001"),
    Sub("QM0009"), Sub("QM0010"), Sub("QM0014"), Sub("QM0011"), Sub("QM0012"), Sub("QM0403"),
    Sub("QM0404"), Sub("QM0059"), Sub("QM0016"), Sub("QM0018"), Sub("QM0019"), Sub("QM0513"),
    Sub("QM0514"),
};

}  // namespace

// The 1060 must equal the end of the last stored field, 1056 + 4. The second group is the computed
// block, empty here, and the members after it are positional, so their order matters.
const ViewDefinition kDefinition{
    {"QMADJ", 1060, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};

const LibraryConstants kConstants{
    "QM0059", "qmadj", "67A", host::core::Date{20240101}, 13500, 13500, 31, 15, 1056,
    {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

}  // namespace qm::batch::adjustments
