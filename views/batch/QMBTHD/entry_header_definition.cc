// QM0010 entry header: the record of table QMBTHD (2007 bytes, fields 1 to
// 164 stored, 165 to 179 computed), its two keys, presentations, subviews
// and the roll-up pair into the batch. Data only; the behaviour is in
// entry_header.cc and entry_totals.cc.
#include <array>

#include "entry_header.h"

namespace qm::batch::entry {
namespace {

using namespace framework;
using host::core::FieldType;

// Describes the entry header to the framework as constant tables that build on one another. The
// column lists give each field a place in the stored or the computed buffer, and the range tables
// attach presentations, maintained flags and validation routines by field number. BatchFieldTable
// merges those ranges into one field table, and kDefinition joins it with the keys, the subviews
// and the roll-up pair. Field numbers, offsets, value counts and subview positions must therefore
// agree across the tables and with the enums in the headers, so a change to one of them usually
// means a change to others.
constexpr std::int32_t kLastStored = QMBTHD::ENTEREDBY;
// Must stay one above kLastStored (164, then 165), because the numbering runs on without a gap
// while the buffer changes: stored fields lie in the table's record, computed ones in a separate
// buffer whose offsets start again at 0.
constexpr std::int32_t kFirstComputed = QMBTHD::WORKDESC;
// The highest field number sizes both the field table and the exposed list below. It is 164 stored
// fields plus the 15 rows of kComputed, 179; a computed field added at the end has to move it.
constexpr std::int32_t kLastField = QMBTHD::NOVALTXGRP;
// With BATCHID as field 1 at 3301, field n has its description at 3300 + n: DATE, field 6, at
// 3306, and the last field, 179, at 3479. The list strings start at 3501, so the numbers up to
// 3500 are the room left for new fields.
constexpr std::uint16_t kDescriptionBase = 3300;  // 3301 is BATCHID's

// Each row gives name, offset, size, type and decimals, and starts where the previous one ends:
// ENTRYTYPE at 35 with 2 bytes puts REFERENCE at 37. A column inserted or resized in the middle
// shifts every later offset and the record size in kDefinition. The four AUDT columns take space
// but no field number, so a row's position is not its number: ENTRYTYPE is the seventh row but
// field 3. That is why 168 rows make 164 fields. Amounts take 10 bytes with 3 decimals, rates and
// spreads 8 bytes with 7.
constexpr FieldRecord kStored[] = {
    {"BATCHID", 0, 6, FieldType::kText, 0},
    {"ENTRYNO", 6, 5, FieldType::kText, 0},
    {"AUDTDATE", 11, 5, FieldType::kDate, 0},
    {"AUDTTIME", 16, 5, FieldType::kTime, 0},
    {"AUDTUSER", 21, 8, FieldType::kText, 0},
    {"AUDTORG", 29, 6, FieldType::kText, 0},
    {"ENTRYTYPE", 35, 2, FieldType::kInt16, 0},
    {"REFERENCE", 37, 12, FieldType::kText, 0},
    {"PERIOD", 49, 2, FieldType::kText, 0},
    {"DATE", 51, 5, FieldType::kDate, 0},
    {"DATECHQPRN", 56, 5, FieldType::kDate, 0},
    {"SWCHQPRN", 61, 2, FieldType::kBool, 0},
    {"MISCCODE", 63, 12, FieldType::kText, 0},
    {"TEXTDESC", 75, 60, FieldType::kText, 0},
    {"DISTCODE", 135, 6, FieldType::kText, 0},
    {"CHARGECODE", 141, 2, FieldType::kText, 0},
    {"CHRGAMOUNT", 143, 10, FieldType::kDecimal, 3},
    {"NODETAILS", 153, 4, FieldType::kInt32, 0},
    {"TOTAMOUNT", 157, 10, FieldType::kDecimal, 3},
    {"TOTTAX", 167, 10, FieldType::kDecimal, 3},
    {"TAXPERCNT", 177, 10, FieldType::kDecimal, 3},
    {"BK2GLCURHM", 187, 3, FieldType::kText, 0},
    {"BK2GLRTTYP", 190, 2, FieldType::kText, 0},
    {"BK2GLCURSR", 192, 3, FieldType::kText, 0},
    {"BK2GLDATE", 195, 5, FieldType::kDate, 0},
    {"BK2GLRATE", 200, 8, FieldType::kDecimal, 7},
    {"BK2GLSPRD", 208, 8, FieldType::kDecimal, 7},
    {"BK2GLOP", 216, 2, FieldType::kInt16, 0},
    {"BK2GLDTMTH", 218, 2, FieldType::kInt16, 0},
    {"BT2GLCURHM", 220, 3, FieldType::kText, 0},
    {"BT2GLRTTYP", 223, 2, FieldType::kText, 0},
    {"BT2GLCURSR", 225, 3, FieldType::kText, 0},
    {"BT2GLDATE", 228, 5, FieldType::kDate, 0},
    {"BT2GLRATE", 233, 8, FieldType::kDecimal, 7},
    {"BT2GLSPRD", 241, 8, FieldType::kDecimal, 7},
    {"BT2GLOP", 249, 2, FieldType::kInt16, 0},
    {"BT2GLDTMTH", 251, 2, FieldType::kInt16, 0},
    {"MS2GLCURHM", 253, 3, FieldType::kText, 0},
    {"MS2GLRTTYP", 256, 2, FieldType::kText, 0},
    {"MS2GLCURSR", 258, 3, FieldType::kText, 0},
    {"MS2GLDATE", 261, 5, FieldType::kDate, 0},
    {"MS2GLRATE", 266, 8, FieldType::kDecimal, 7},
    {"MS2GLSPRD", 274, 8, FieldType::kDecimal, 7},
    {"MS2GLOP", 282, 2, FieldType::kInt16, 0},
    {"MS2GLDTMTH", 284, 2, FieldType::kInt16, 0},
    {"SWCASH", 286, 2, FieldType::kBool, 0},
    {"BTCHNODEC", 288, 2, FieldType::kInt16, 0},
    {"MISCNODEC", 290, 2, FieldType::kInt16, 0},
    {"TAXGROUP", 292, 12, FieldType::kText, 0},
    {"CUSTCHQNO", 304, 24, FieldType::kText, 0},
    {"NOSUBDETL", 328, 4, FieldType::kInt32, 0},
    {"APPLAMOUNT", 332, 10, FieldType::kDecimal, 3},
    {"APPLDISC", 342, 10, FieldType::kDecimal, 3},
    {"ACCTNAT", 352, 12, FieldType::kText, 0},
    {"ADJAMOUNT", 364, 10, FieldType::kDecimal, 3},
    {"PROFILEID", 374, 8, FieldType::kText, 0},
    {"SWINTERCO", 382, 2, FieldType::kBool, 0},
    {"FISCYR", 384, 4, FieldType::kText, 0},
    {"CCTYPE", 388, 12, FieldType::kText, 0},
    {"CCNUMBER", 400, 32, FieldType::kBytes, 0},
    {"CCNAME", 432, 60, FieldType::kText, 0},
    {"CCEXP", 492, 5, FieldType::kDate, 0},
    {"CCAUTHCODE", 497, 20, FieldType::kText, 0},
    {"XCCNUMBER", 517, 32, FieldType::kText, 0},
    {"SERIAL", 549, 4, FieldType::kInt32, 0},
    {"BANKAMOUNT", 553, 10, FieldType::kDecimal, 3},
    {"BTCHAMOUNT", 563, 10, FieldType::kDecimal, 3},
    {"MISCAMOUNT", 573, 10, FieldType::kDecimal, 3},
    {"FUNCAMOUNT", 583, 10, FieldType::kDecimal, 3},
    {"HDRDEBIT", 593, 10, FieldType::kDecimal, 3},
    {"HDRCREDIT", 603, 10, FieldType::kDecimal, 3},
    {"TAXAUTH1", 613, 12, FieldType::kText, 0},
    {"TAXAUTH2", 625, 12, FieldType::kText, 0},
    {"TAXAUTH3", 637, 12, FieldType::kText, 0},
    {"TAXAUTH4", 649, 12, FieldType::kText, 0},
    {"TAXAUTH5", 661, 12, FieldType::kText, 0},
    {"TXAU1DESC", 673, 60, FieldType::kText, 0},
    {"TXAU2DESC", 733, 60, FieldType::kText, 0},
    {"TXAU3DESC", 793, 60, FieldType::kText, 0},
    {"TXAU4DESC", 853, 60, FieldType::kText, 0},
    {"TXAU5DESC", 913, 60, FieldType::kText, 0},
    {"TAXCLASS1", 973, 2, FieldType::kInt16, 0},
    {"TAXCLASS2", 975, 2, FieldType::kInt16, 0},
    {"TAXCLASS3", 977, 2, FieldType::kInt16, 0},
    {"TAXCLASS4", 979, 2, FieldType::kInt16, 0},
    {"TAXCLASS5", 981, 2, FieldType::kInt16, 0},
    {"BASETAX1", 983, 10, FieldType::kDecimal, 3},
    {"BASETAX2", 993, 10, FieldType::kDecimal, 3},
    {"BASETAX3", 1003, 10, FieldType::kDecimal, 3},
    {"BASETAX4", 1013, 10, FieldType::kDecimal, 3},
    {"BASETAX5", 1023, 10, FieldType::kDecimal, 3},
    {"AMTTAX1", 1033, 10, FieldType::kDecimal, 3},
    {"AMTTAX2", 1043, 10, FieldType::kDecimal, 3},
    {"AMTTAX3", 1053, 10, FieldType::kDecimal, 3},
    {"AMTTAX4", 1063, 10, FieldType::kDecimal, 3},
    {"AMTTAX5", 1073, 10, FieldType::kDecimal, 3},
    {"SWTAXINCL1", 1083, 2, FieldType::kInt16, 0},
    {"SWTAXINCL2", 1085, 2, FieldType::kInt16, 0},
    {"SWTAXINCL3", 1087, 2, FieldType::kInt16, 0},
    {"SWTAXINCL4", 1089, 2, FieldType::kInt16, 0},
    {"SWTAXINCL5", 1091, 2, FieldType::kInt16, 0},
    {"BANKCODE", 1093, 12, FieldType::kText, 0},
    {"SWPOSTED", 1105, 2, FieldType::kBool, 0},
    {"VALUES", 1107, 4, FieldType::kInt32, 0},
    {"PROCESSCMD", 1111, 2, FieldType::kInt16, 0},
    {"TOTUNAPPL", 1113, 10, FieldType::kDecimal, 3},
    {"TOTAPPLAMT", 1123, 10, FieldType::kDecimal, 3},
    {"TOTAPPLDSC", 1133, 10, FieldType::kDecimal, 3},
    {"ALLOCMODE", 1143, 2, FieldType::kInt16, 0},
    {"ALLOCAMT", 1145, 10, FieldType::kDecimal, 3},
    {"CLASSTYPE", 1155, 2, FieldType::kInt16, 0},
    {"CLASSAXIS", 1157, 2, FieldType::kInt16, 0},
    {"DATALEVEL", 1159, 2, FieldType::kInt16, 0},
    {"PLINCNTER", 1161, 4, FieldType::kInt32, 0},
    {"RATERC", 1165, 8, FieldType::kDecimal, 7},
    {"RATETYPERC", 1173, 2, FieldType::kText, 0},
    {"RATEOPRC", 1175, 2, FieldType::kInt16, 0},
    {"RATEDATERC", 1177, 5, FieldType::kDate, 0},
    {"CODECURNRC", 1182, 3, FieldType::kText, 0},
    {"TXAMT1RC", 1185, 10, FieldType::kDecimal, 3},
    {"TXAMT2RC", 1195, 10, FieldType::kDecimal, 3},
    {"TXAMT3RC", 1205, 10, FieldType::kDecimal, 3},
    {"TXAMT4RC", 1215, 10, FieldType::kDecimal, 3},
    {"TXAMT5RC", 1225, 10, FieldType::kDecimal, 3},
    {"TXTOTRC", 1235, 10, FieldType::kDecimal, 3},
    {"TXALLRC", 1245, 10, FieldType::kDecimal, 3},
    {"TXEXPRC", 1255, 10, FieldType::kDecimal, 3},
    {"TXRECRC", 1265, 10, FieldType::kDecimal, 3},
    {"AMTRECTAX", 1275, 10, FieldType::kDecimal, 3},
    {"AMTEXPTAX", 1285, 10, FieldType::kDecimal, 3},
    {"TXBSE1HC", 1295, 10, FieldType::kDecimal, 3},
    {"TXBSE2HC", 1305, 10, FieldType::kDecimal, 3},
    {"TXBSE3HC", 1315, 10, FieldType::kDecimal, 3},
    {"TXBSE4HC", 1325, 10, FieldType::kDecimal, 3},
    {"TXBSE5HC", 1335, 10, FieldType::kDecimal, 3},
    {"TXAMT1HC", 1345, 10, FieldType::kDecimal, 3},
    {"TXAMT2HC", 1355, 10, FieldType::kDecimal, 3},
    {"TXAMT3HC", 1365, 10, FieldType::kDecimal, 3},
    {"TXAMT4HC", 1375, 10, FieldType::kDecimal, 3},
    {"TXAMT5HC", 1385, 10, FieldType::kDecimal, 3},
    {"ACCTREC1", 1395, 45, FieldType::kText, 0},
    {"ACCTREC2", 1440, 45, FieldType::kText, 0},
    {"ACCTREC3", 1485, 45, FieldType::kText, 0},
    {"ACCTREC4", 1530, 45, FieldType::kText, 0},
    {"ACCTREC5", 1575, 45, FieldType::kText, 0},
    {"ACCTEXP1", 1620, 45, FieldType::kText, 0},
    {"ACCTEXP2", 1665, 45, FieldType::kText, 0},
    {"ACCTEXP3", 1710, 45, FieldType::kText, 0},
    {"ACCTEXP4", 1755, 45, FieldType::kText, 0},
    {"ACCTEXP5", 1800, 45, FieldType::kText, 0},
    {"TXEXCLTC", 1845, 10, FieldType::kDecimal, 3},
    {"TXEXCLHC", 1855, 10, FieldType::kDecimal, 3},
    {"TXEXCLBC", 1865, 10, FieldType::kDecimal, 3},
    {"TXEXCLMC", 1875, 10, FieldType::kDecimal, 3},
    {"TXINCLTC", 1885, 10, FieldType::kDecimal, 3},
    {"TXINCLHC", 1895, 10, FieldType::kDecimal, 3},
    {"TXINCLBC", 1905, 10, FieldType::kDecimal, 3},
    {"TXINCLMC", 1915, 10, FieldType::kDecimal, 3},
    {"ARAPBATCH", 1925, 9, FieldType::kText, 0},
    {"ARAPENTRY", 1934, 9, FieldType::kText, 0},
    {"SWCHEQUE", 1943, 2, FieldType::kBool, 0},
    {"SWEFT", 1945, 2, FieldType::kBool, 0},
    {"ZQMTCHSEQ", 1947, 2, FieldType::kInt16, 0},
    {"ZQTRNSCODE", 1949, 30, FieldType::kText, 0},
    {"ZQCATEGORY", 1979, 12, FieldType::kText, 0},
    {"REVUNIQ", 1991, 4, FieldType::kInt32, 0},
    {"NEWREVUNIQ", 1995, 4, FieldType::kInt32, 0},
    {"ENTEREDBY", 1999, 8, FieldType::kText, 0},
};

// Offsets here count from the start of the computed buffer, not from the end of the stored record.
// The last row ends at 402 + 2 = 404, the size kDefinition gives for this buffer. The rows follow
// the field numbers from 165 on: BTYPE, the second row, is 166.
constexpr FieldRecord kComputed[] = {
    {"WORKDESC", 0, 60, FieldType::kText, 0},
    {"BTYPE", 60, 2, FieldType::kInt16, 0},
    {"MSCURR", 62, 3, FieldType::kText, 0},
    {"BALDUE", 65, 10, FieldType::kDecimal, 0},
    {"BKCURR", 75, 3, FieldType::kText, 0},
    {"SWGLQTY", 78, 2, FieldType::kInt16, 0},
    {"GLQTYDEC", 80, 2, FieldType::kInt16, 0},
    {"QMBCTLRVH", 82, 4, FieldType::kInt32, 0},
    {"QMBCTLVW", 86, 4, FieldType::kInt32, 0},
    {"QMBTDTRVH", 90, 4, FieldType::kInt32, 0},
    {"QMBTDTVW", 94, 4, FieldType::kInt32, 0},
    {"QMERRNUM", 98, 4, FieldType::kInt32, 0},
    {"QMERRDESC", 102, 240, FieldType::kText, 0},
    {"QMERRFUNC", 342, 60, FieldType::kText, 0},
    {"NOVALTXGRP", 402, 2, FieldType::kBool, 0},
};

// Shared by the lists below. A list whose first choice is 0 points at the start, one that begins
// at 1 points at kValues + 1. The array holds six values, so a list starting at 1 can have at most
// five choices before it reads past the end.
constexpr std::int16_t kValues[] = {0, 1, 2, 3, 4, 5};
// Kept apart from kValues because the order is reversed: 1 comes first, so string 3231 belongs to
// 1 and string 3232 to 0.
constexpr std::int16_t kYesNo[] = {1, 0};
// Strings pair with values by position. For ENTRYTYPE that is 3501 for 0, 3502 for 1 (kApEntry)
// and 3503 for 2 (kArEntry), so reordering the strings would mislabel stored entries.
constexpr std::uint16_t kEntryTypeStrings[] = {3501, 3502, 3503};
constexpr std::uint16_t kOperationStrings[] = {3511, 3512};
constexpr std::uint16_t kMatchingStrings[] = {3513, 3514, 3515};
// Four choices, paired with the values 0 to 3, for the two decimal-count fields BTCHNODEC and
// MISCNODEC.
constexpr std::uint16_t kDecimalStrings[] = {3521, 3522, 3523, 3524};
constexpr std::uint16_t kCommandStrings[] = {3525};
constexpr std::uint16_t kClassTypeStrings[] = {3526, 3527};
constexpr std::uint16_t kAxisStrings[] = {3528, 3529};
constexpr std::uint16_t kYesNoStrings[] = {3231, 3232};
constexpr std::uint16_t kMatchStateStrings[] = {3531, 3532, 3533, 3534, 3535, 3536};
// The second member is the number of choices. The values and strings are handed over separately,
// so this count has to match the string array by hand and must not exceed the values left from the
// pointer given.
constexpr Presentation kEntryTypeList{'L', 3, 0, nullptr, kValues, kEntryTypeStrings};
// Starts at kValues + 1, so the choices are 1 and 2, and 0 is not among the listed values. The
// same list serves the operation of all three rate blocks.
constexpr Presentation kOperationList{'L', 2, 0, nullptr, kValues + 1, kOperationStrings};
constexpr Presentation kMatchingList{'L', 3, 0, nullptr, kValues + 1, kMatchingStrings};
constexpr Presentation kDecimalList{'L', 4, 0, nullptr, kValues, kDecimalStrings};
// Offers only the value 0. The header also describes PROCESSCMD being given kNumberTakenCommand by
// a line or the payee, so this list is not the full set of commands the view answers.
constexpr Presentation kCommandList{'L', 1, 0, nullptr, kValues, kCommandStrings};
constexpr Presentation kClassTypeList{'L', 2, 0, nullptr, kValues + 1, kClassTypeStrings};
constexpr Presentation kAxisList{'L', 2, 0, nullptr, kValues + 1, kAxisStrings};
constexpr Presentation kYesNoList{'L', 2, 0, nullptr, kYesNo, kYesNoStrings};
// The one list that uses all six entries of kValues, 0 to 5; a seventh state needs a longer array
// as well as a new string.
constexpr Presentation kMatchStateList{'L', 6, 0, nullptr, kValues, kMatchStateStrings};
// A mask carries just a string number, with no values or count to keep in step, unlike the lists
// above. The three masks go to BATCHID, ENTRYNO and MISCCODE.
constexpr Presentation kBatchMask = Mask(3261);
constexpr Presentation kEntryMask = Mask(3541);
constexpr Presentation kCodeMask = Mask(3262);

// Ranges are inclusive and written as plain field numbers, so renumbering the layout does not
// update them. The rate blocks are eight fields apart, which gives the pattern 24, 32, 40 for the
// operation (18 + 6, 26 + 6, 34 + 6) and 25, 33, 41 for the date matching. The range 93 to 97 puts
// the yes/no list on the SWTAXINCL fields, which are stored as integers, not as booleans.
constexpr PresentedRange kPresented[] = {
    {{1, 1}, &kBatchMask},        {{2, 2}, &kEntryMask},         {{3, 3}, &kEntryTypeList},
    {{9, 9}, &kCodeMask},         {{24, 24}, &kOperationList},   {{32, 32}, &kOperationList},
    {{40, 40}, &kOperationList},  {{25, 25}, &kMatchingList},    {{33, 33}, &kMatchingList},
    {{41, 41}, &kMatchingList},   {{43, 44}, &kDecimalList},     {{93, 97}, &kYesNoList},
    {{101, 101}, &kCommandList},  {{107, 107}, &kClassTypeList}, {{108, 108}, &kAxisList},
    {{159, 159}, &kMatchStateList},
};
// The fields the view or its partners maintain (attribute 0x10).
constexpr FieldRange kMaintained[] = {
    {8, 8},     {14, 16},   {18, 18},   {20, 20},   {26, 26},   {34, 34},   {36, 36},
    {47, 49},   {65, 67},   {83, 92},   {98, 100},  {102, 102}, {105, 105}, {116, 136},
    {147, 154}, {164, 178},
};

// The validation routines by field (entry_checks.cc).
constexpr CheckedRange kChecked[] = {
    {{4, 4}, ValidReference},    {{10, 10}, ValidTextDesc},   {{11, 11}, ValidDistCode},
    {{19, 19}, ValidRateType},   {{27, 27}, ValidRateType},   {{35, 35}, ValidRateType},
    {{112, 112}, ValidRateType}, {{6, 6}, ValidDate},         {{5, 5}, ValidPeriod},
    {{14, 14}, ValidNoDetails},  {{15, 15}, ValidTotal},      {{22, 22}, ValidRate},
    {{30, 30}, ValidRate},       {{38, 38}, ValidRate},       {{42, 42}, ValidSwitch},
    {{53, 53}, ValidSwitch},     {{1, 2}, AcceptAll},         {{3, 3}, ValidEntryType},         {{46, 46}, AcceptAll},
    {{9, 9}, ValidMisc},         {{45, 45}, ValidTaxGroup},   {{78, 82}, ValidTaxClass},
    {{18, 18}, ValidCurr},       {{20, 20}, ValidCurr},       {{26, 26}, ValidCurr},
    {{28, 28}, ValidCurr},       {{34, 34}, ValidCurr},       {{36, 36}, ValidCurr},
    {{115, 115}, ValidCurr},
};

// Merges the three range tables with the numbering limits. One field can appear in several of
// them: TOTAMOUNT, field 15, lies in the maintained range 14 to 16 and also has ValidTotal as its
// routine. The last three arguments are in the order presentations, maintained, checks.
constexpr auto kFields = BatchFieldTable<kLastField>({kDescriptionBase, 2, kLastStored, kFirstComputed},
                                                   kPresented, kMaintained, kChecked);

// Covers 1 to 179, computed fields included. The AUDT columns have no field number and so are not
// in it.
constexpr auto kExposed = FieldsOneTo<kLastField>();

// Batch and entry number identify an entry. EntryFilter selects the partners' rows by the same two
// fields, so they tie the header to its details.
constexpr std::int32_t kKey0[] = {BATCHID, ENTRYNO};
// Leads with REFERENCE, so entries sharing a reference lie together across batches, then split by
// bank and by whether they are posted.
constexpr std::int32_t kKey1[] = {REFERENCE, BANKCODE, SWPOSTED};
// The position is the key's number: 0 is the batch and entry key, 1 the reference key. Swapping
// them would change the order for any caller that picks a key by number.
constexpr KeyEntry kKeys[] = {{3551, 0, kKey0}, {3552, 3, kKey1}};

// The entry count rolled into the batch (the roll-up hook counts entries).
constexpr RollupPair kRollups[] = {{NODETAILS, batch_row::CNTENTRY}};

// Fills in the view's identifier alone and leaves the other four members 0, so the list below
// reads as a plain sequence of names.
constexpr SubviewEntry Sub(const char* roto_id) { return {roto_id, 0, 0, 0, 0}; }
// The position of each name is its Slot value in entry_header.h: TX0003 stands at 13, kTaxGroups,
// and QM0070 at 31, kMatchGroups. Append new subviews at the end, since an insertion shifts every
// later slot. QM0010 at 17 (kOtherEntries) is this same view, giving access to other entries apart
// from the current record. QM0012 is listed twice on purpose of position, at 27 and 28; merging
// the two would move the slots after them.
constexpr SubviewEntry kSubviews[] = {
    Sub("QM0009"), Sub("QM0011"), Sub("QM0014"), Sub("QM0404"), Sub("QM0001"), Sub("QM0003"),
    Sub("QM0005"), Sub("QM0008"), Sub("QM0067"), Sub("QM0068"), Sub("CS0002"), Sub("BK0001"),
    Sub("BK0002"), Sub("TX0003"), Sub("GL0005"), Sub("AP0015"), Sub("AR0024"), Sub("QM0010"),
    Sub("QM0018"), Sub("QM0023"), Sub("QM0500"), Sub("TX0002"), Sub("QM0042"), Sub("CS0006"),
    Sub("QM0102"), Sub("TX0001"), Sub("QM0043"), Sub("QM0012"), Sub("QM0012"), Sub("AR0037"),
    Sub("AP0026"), Sub("QM0070"),
};

}  // namespace

// The sizes are literals and must follow the column lists: 2007 is ENTEREDBY's offset 1999 plus 8.
// The computed buffer has no table behind it, hence the null name. A namespace-scope const is
// local to its file by default; the extern declaration in entry_header.h is what lets the other
// files of the view link to this one and to kConstants.
const ViewDefinition kDefinition{
    {"QMBTHD", 2007, kStored}, {nullptr, 404, kComputed}, kFields, kExposed, kKeys, kSubviews,
    {}, kRollups};

// Slot 0 the batch control as parent; slots 1 to 3 the entry's details,
// payee and optional-field values.
const LibraryConstants kConstants{
    "QM0010", "qmbthd", "67A", host::core::Date{20240101}, 3300, 3300, 31, 15, 1042,
    {kSlotParent, 1, 1, 1, kSlotNone}};

}  // namespace qm::batch::entry
