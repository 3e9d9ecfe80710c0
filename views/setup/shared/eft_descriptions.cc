// Statement-description fields of the EFT views (eft_descriptions.h).
#include "eft_descriptions.h"

#include <span>
#include <string_view>

#include "framework/message_posting.h"
#include "host/core/bytes.h"
#include "host/core/text.h"
#include "setup_view.h"
#include "framework/view_record.h"

namespace qm::setup::eft {
namespace {

using framework::FieldInt16;
using framework::Instance;

// The parts, dividers and own texts of one side, in the order the part
// count uses them: [0] the first part, [1..] what a count of 1 leaves out,
// then what a count of 2 leaves out.
struct Side {
  Part numbers_from_2[2];  // cleared below a count of 2 (second part, first divider)
  Part texts_from_2[2];    // blanked below a count of 2
  Part numbers_from_3[2];  // cleared below a count of 3 (third part, second divider)
  Part texts_from_3[2];    // blanked below a count of 3
  Part count;
};
// The payer has no own texts; its "texts" are the own divider characters.
constexpr Side kPayer{{kMy2, kMyDiv1}, {kMyOwnDiv1, kMyOwnDiv1}, {kMy3, kMyDiv2},
                      {kMyOwnDiv2, kMyOwnDiv2}, kMyCount};
constexpr Side kPayee{{kBen2, kBenDiv1}, {kBOwnDiv1, kOwn2}, {kBen3, kBenDiv2},
                      {kBOwnDiv2, kOwn3}, kBenCount};

const Side& SideOf(bool payee) { return payee ? kPayee : kPayer; }

// The i-th caption of a list's packed texts (i within the list).
std::string_view ItemName(const framework::Presentation& list, int i) {
  const char* t = list.texts;
  for (int k = 0; k < i; ++k) t += std::char_traits<char>::length(t) + 1;
  return t;
}

void Clear(Instance& in, std::int32_t base, const Part (&numbers)[2], const Part (&texts)[2]) {
  for (Part p : numbers) framework::SetFieldInt16(in, base + p, 0);
  for (Part p : texts) framework::SetFieldText(in, base + p, "");
}

}  // namespace

void ClearUnusedParts(Instance& in, std::int32_t base, bool payee, int count) {
  const Side& side = SideOf(payee);
  if (count <= 2) Clear(in, base, side.numbers_from_3, side.texts_from_3);
  if (count <= 1) Clear(in, base, side.numbers_from_2, side.texts_from_2);
}

void CopyParts(Instance& in, std::int32_t base, QmViewHandle bank, bool payee) {
  static constexpr Part kPayerParts[] = {kMy1, kMy2, kMy3, kMyDiv1, kMyDiv2};
  static constexpr Part kPayerTexts[] = {kMyOwnDiv1, kMyOwnDiv2};
  static constexpr Part kPayeeParts[] = {kBen1, kBen2, kBen3, kBenDiv1, kBenDiv2};
  static constexpr Part kPayeeTexts[] = {kBOwnDiv1, kBOwnDiv2, kOwn1, kOwn2, kOwn3};
  const std::span<const Part> parts = payee ? std::span<const Part>(kPayeeParts) : kPayerParts;
  const std::span<const Part> texts = payee ? std::span<const Part>(kPayeeTexts) : kPayerTexts;
  for (Part p : parts)
    framework::SetFieldInt16(in, base + p, framework::ViewRecord(bank).I16(kBankBase + p));
  for (Part p : texts) {
    const int size = framework::FieldOf(in.def(), base + p).size;
    framework::SetFieldText(in, base + p, framework::ViewRecord(bank).Text(kBankBase + p));
  }
}

std::string DescriptionNames(Instance& in, std::int32_t base, bool payee) {
  const int count = FieldInt16(in, base + SideOf(payee).count);
  if (count == 0) return "Bank Defaults";
  const Part first[] = {payee ? kBen1 : kMy1, payee ? kBen2 : kMy2, payee ? kBen3 : kMy3};
  const framework::Presentation& items = payee ? kPayeeItems : kPayerItems;
  std::string names;
  for (int i = 0; i < count && i < 3; ++i) {
    const int item = FieldInt16(in, base + first[i]);
    if (i > 0) names += '/';
    if (item >= 0 && item < items.count) names += ItemName(items, item);
  }
  return names;
}

int ValidOwnDivider(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (value[0] == ',' || value[0] == '"') framework::ErrPost(in, 37398);
  return 1;
}

}  // namespace qm::setup::eft
