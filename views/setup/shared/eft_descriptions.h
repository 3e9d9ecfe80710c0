// What the EFT bank (QM0101) and payee bank (QM0102) views share: the block
// of statement-description fields, laid out alike in both records and
// numbered from a base field (MYSTMTDESC: 14 in QM0101, 22 in QM0102), and
// the check of the own divider characters.
//
// A description has up to three parts, each a list value naming an item
// (the payer's and the payee's lists differ), joined by dividers. The
// payment-file writer composes the texts; these views keep the choices.
#pragma once

#include <cstdint>
#include <string>

#include "QMYPBANK/layout.h"
#include "framework/definition.h"
#include "framework/instance.h"
#include "host/runtime/subview_calls.h"

namespace qm::setup::eft {

// Offsets from the base field number.
enum Part : std::int32_t {
  kMy1 = 0, kBen1, kOwn1, kMy2, kBen2, kOwn2, kMy3, kBen3, kOwn3,
  kMyDiv1, kMyOwnDiv1, kBenDiv1, kBOwnDiv1, kMyDiv2, kMyOwnDiv2, kBenDiv2, kBOwnDiv2,
  kMyCount, kBenCount,
};
inline constexpr std::int32_t kBankBase = QMYPBANK::MYSTMTDESC;
inline constexpr int kOwnTextSize = 60;

// The items a part can name, as the lists of the part fields: the payer's
// 0 to 10, the payee's 0 to 12 (4 "Own" is the matching own text, 7 the
// SWIFT code). The captions are the names the audit writes; a value outside
// its list is refused on a verified Put.
inline constexpr std::int16_t kItemCodes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
inline constexpr char kPayerItemTexts[] =
    "Reference\0Description\0Code\0Name\0BatchID\0Batch/Entry\0"
    "Optional1\0Optional2\0Optional3\0Optional4\0Optional5";
inline constexpr char kPayeeItemTexts[] =
    "Reference\0Description\0Code\0Name\0Own\0BatchID\0Batch/Entry\0Swift\0"
    "Optional1\0Optional2\0Optional3\0Optional4\0Optional5";
inline constexpr framework::Presentation kPayerItems{'I', 11, 0, kPayerItemTexts, kItemCodes,
                                                     nullptr};
inline constexpr framework::Presentation kPayeeItems{'I', 13, 0, kPayeeItemTexts, kItemCodes,
                                                     nullptr};
// The separators a divider field takes (6: the matching own character), the
// same in the EFT bank and in the payee bank details.
inline constexpr std::int16_t kDividerCodes[] = {0, 1, 2, 3, 4, 5, 6};
inline constexpr std::uint16_t kDividerStrings[] = {15519, 15520, 15521, 15522,
                                                    15523, 15525, 15526};
inline constexpr framework::Presentation kDividers{'L', 7, 0, nullptr, kDividerCodes,
                                                   kDividerStrings};

// The list of a part field at `part` from the base, else none.
constexpr const framework::Presentation* PartList(Part part) {
  if (part == kMy1 || part == kMy2 || part == kMy3) return &kPayerItems;
  if (part == kBen1 || part == kBen2 || part == kBen3) return &kPayeeItems;
  return nullptr;
}

// The fields of the payer's (`payee` false) or payee's side that a count of
// parts leaves unused: with 2, the third part and the second divider; with 1,
// the second part and first divider as well. Numbers become 0, texts blanks.
void ClearUnusedParts(framework::Instance& in, std::int32_t base, bool payee, int count);

// Copies the payer's or payee's parts and dividers from an EFT bank read in
// `bank` (a QM0101 view) into the record; the counts are left as they are.
void CopyParts(framework::Instance& in, std::int32_t base, QmViewHandle bank, bool payee);

// The description as the audit writes it: the names of the used parts
// joined by "/", or "Bank Defaults" when the count is 0.
std::string DescriptionNames(framework::Instance& in, std::int32_t base, bool payee);

// The own divider fields: "," or a double quote would break a delimited
// payment file, so the value is flagged (message 37398, error priority) but
// accepted as the user typed it.
int ValidOwnDivider(framework::Instance& in, std::int32_t field, const std::uint8_t* value);

}  // namespace qm::setup::eft
