// The rules of the payee bank details, written once for the two layouts
// that hold them: the current one of QM0102 (table QMYPMISC keyed by
// MISCCODE, BANKCODE and UNIQUIFIER, with SWDEFAULT) and the 6.2 one that
// QM0904 reads during the EFT upgrade (keyed by MISCCODE and BANKCODE, no
// UNIQUIFIER and no SWDEFAULT, every later field numbered one lower).
//
// The rules name fields by their current numbers (QMYPMISC/layout.h); Field
// gives a field's number in the instance's own layout. Both views carry the
// same checks and audit: the bank code must be an EFT bank (37350) whose
// statement-description settings a record at count 0 takes; the bank name
// and account may not be blank (37359, 37353) outside instance modes 3, 6
// and 10; an own divider that is a comma or double quote is flagged (37398)
// and accepted. Open mode 6 skips every check; modes 3 and 10 only the two
// required ones. Changes are audited in QM0104, but those written in
// modes 6 and 10.
#pragma once

#include <array>
#include <cstdint>

#include "QMYPMISC/layout.h"
#include "views/setup/shared/eft_descriptions.h"
#include "framework/definition.h"
#include "framework/hooks.h"
#include "framework/instance.h"

namespace qm::setup::eft_payees {

// The 6.2 layout's record length.
inline constexpr int kOldLength = 971;

// The number in the instance's layout of the field numbered `current` in
// the current layout.
std::int32_t Field(const framework::Instance& in, std::int32_t current);

// The field checks.
int ValidBankCode(framework::Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidBankName(framework::Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidAccount(framework::Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidOwnDivider(framework::Instance& in, std::int32_t field, const std::uint8_t* value);

// The hooks of both views.
framework::Hooks PayeeHooks();

// ---- The stored record and the field table ----

// The current layout's stored record (977 bytes), which the staging
// table of the EFT upgrade (QM0914) shares.
using host::core::FieldType;
inline constexpr framework::FieldRecord kCurrentStored[] = {
    {"MISCCODE", 0, 12, FieldType::kText, 0},     {"BANKCODE", 12, 12, FieldType::kText, 0},
    {"UNIQUIFIER", 24, 4, FieldType::kInt32, 0},  {"AUDTDATE", 28, 5, FieldType::kDate, 0},
    {"AUDTTIME", 33, 5, FieldType::kTime, 0},     {"AUDTUSER", 38, 8, FieldType::kText, 0},
    {"AUDTORG", 46, 6, FieldType::kText, 0},      {"EFTDESC", 52, 50, FieldType::kText, 0},
    {"BANKNAME", 102, 50, FieldType::kText, 0},   {"ACCOUNT", 152, 30, FieldType::kText, 0},
    {"BRANCH", 182, 20, FieldType::kText, 0},     {"ACCTYPE", 202, 2, FieldType::kInt16, 0},
    {"BANKID", 204, 12, FieldType::kText, 0},     {"COVERTYPE", 216, 2, FieldType::kInt16, 0},
    {"COVERINFO", 218, 75, FieldType::kText, 0},  {"BENCODE", 293, 16, FieldType::kText, 0},
    {"EITYPE", 309, 2, FieldType::kInt16, 0},     {"PAYDETL", 311, 75, FieldType::kText, 0},
    {"BOPCATG", 386, 3, FieldType::kText, 0},     {"BOPREF", 389, 24, FieldType::kText, 0},
    {"BOPDESC", 413, 150, FieldType::kText, 0},   {"SWIFTCTY", 563, 2, FieldType::kText, 0},
    {"ADDINFO1", 565, 100, FieldType::kText, 0},  {"ADDINFO2", 665, 100, FieldType::kText, 0},
    {"SWAPPROVED", 765, 2, FieldType::kBool, 0},  {"MYSTMTDESC", 767, 2, FieldType::kInt16, 0},
    {"BENSTMTDSC", 769, 2, FieldType::kInt16, 0}, {"OWNSTMTDSC", 771, 60, FieldType::kText, 0},
    {"MYSTMTDSC2", 831, 2, FieldType::kInt16, 0}, {"BENSTMTDS2", 833, 2, FieldType::kInt16, 0},
    {"OWNSTMTDS2", 835, 60, FieldType::kText, 0}, {"MYSTMTDSC3", 895, 2, FieldType::kInt16, 0},
    {"BENSTMTDS3", 897, 2, FieldType::kInt16, 0}, {"OWNSTMTDS3", 899, 60, FieldType::kText, 0},
    {"MYDIVIDER1", 959, 2, FieldType::kInt16, 0}, {"MYOWNDIV1", 961, 1, FieldType::kText, 0},
    {"BENDIVIDR1", 962, 2, FieldType::kInt16, 0}, {"BOWNDIVID1", 964, 1, FieldType::kText, 0},
    {"MYDIVIDER2", 965, 2, FieldType::kInt16, 0}, {"MYOWNDIV2", 967, 1, FieldType::kText, 0},
    {"BENDIVIDR2", 968, 2, FieldType::kInt16, 0}, {"BOWNDIVID2", 970, 1, FieldType::kText, 0},
    {"MYNOLISTS", 971, 2, FieldType::kInt16, 0},  {"BENNOLISTS", 973, 2, FieldType::kInt16, 0},
    {"SWDEFAULT", 975, 2, FieldType::kBool, 0},
};



inline constexpr std::int16_t kFive[] = {0, 1, 2, 3, 4};
inline constexpr std::uint16_t kAccTypeStrings[] = {11502, 11503, 11504, 11505, 11506};
inline constexpr std::uint16_t kCoverStrings[] = {11507, 11508, 11509};
inline constexpr std::uint16_t kEiStrings[] = {11510, 11511};
inline constexpr std::uint16_t kCountStrings[] = {11512, 11533, 11534, 11535};
inline constexpr framework::Presentation kPayeeMask{'M', 0, 11500, nullptr, nullptr, nullptr};
inline constexpr framework::Presentation kBankMask{'M', 0, 11501, nullptr, nullptr, nullptr};
inline constexpr framework::Presentation kAccTypeList{'L', 5, 0, nullptr, kFive, kAccTypeStrings};
inline constexpr framework::Presentation kCoverList{'L', 3, 0, nullptr, kFive, kCoverStrings};
inline constexpr framework::Presentation kEiList{'L', 2, 0, nullptr, kFive, kEiStrings};
inline constexpr framework::Presentation kCountList{'L', 4, 0, nullptr, kFive, kCountStrings};

// Field entries of the current layout (`old` false: 41 fields, the three
// key fields before the audit stamp) or the 6.2 one (`old` true: 39 fields,
// two key fields before it); each field's description string is 3000 and
// its current number.
template <bool kOld>
constexpr auto PayeeFields() {
  constexpr int kCount = kOld ? 39 : 41;
  constexpr int kKeys = kOld ? 2 : 3;
  using framework::FieldEntry;
  std::array<FieldEntry, kCount + 1> f{};
  f[0] = {0, -1, 0, nullptr, nullptr, 0, 0};
  for (std::int32_t n = 1; n <= 41; ++n) {
    if (kOld && (n == QMYPMISC::UNIQUIFIER || n == QMYPMISC::SWDEFAULT)) continue;
    const std::int32_t number = kOld && n > QMYPMISC::UNIQUIFIER ? n - 1 : n;
    const framework::Presentation* p = nullptr;
    framework::Validator v = nullptr;
    const std::int32_t part = n - QMYPMISC::MYSTMTDESC;
    if (n == QMYPMISC::MISCCODE) p = &kPayeeMask;
    if (n == QMYPMISC::BANKCODE) p = &kBankMask, v = ValidBankCode;
    if (n == QMYPMISC::BANKNAME) v = ValidBankName;
    if (n == QMYPMISC::ACCOUNT) v = ValidAccount;
    if (n == QMYPMISC::ACCTYPE) p = &kAccTypeList;
    if (n == QMYPMISC::COVERTYPE) p = &kCoverList;
    if (n == QMYPMISC::EITYPE) p = &kEiList;
    if (part >= eft::kMy1 && part <= eft::kOwn3) p = eft::PartList(static_cast<eft::Part>(part));
    if (part == eft::kMyDiv1 || part == eft::kBenDiv1 || part == eft::kMyDiv2 ||
        part == eft::kBenDiv2)
      p = &eft::kDividers;
    if (part == eft::kMyOwnDiv1 || part == eft::kBOwnDiv1 || part == eft::kMyOwnDiv2 ||
        part == eft::kBOwnDiv2)
      v = ValidOwnDivider;
    if (part == eft::kMyCount || part == eft::kBenCount) p = &kCountList;
    f[number] = {static_cast<std::uint16_t>(3000 + n), 0,
                 number <= kKeys ? number - 1 : number + 3, v, p, 0, 0};
  }
  return f;
}

}  // namespace qm::setup::eft_payees
