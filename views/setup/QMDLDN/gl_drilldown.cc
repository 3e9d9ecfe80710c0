// QM0055 G/L drill-down (table QMDLDN, no stored rows): General Ledger puts
// the drill-down link number of one of its transactions, runs Process and
// reads back which screen to open (ROTOID "QM1200", the batch entry screen)
// with which object key (PARAMETERS), and how (DRILLTYPE 1).
//
// The link number's decimal digits, from the left: a length a, a length b,
// a digits the drill-down ignores, b digits of the batch number and the 5
// digits of the entry number (posting writes the posting sequence as the a
// digits). The object key is "P_SAGEDRLL", the batch number right-aligned in
// 6 digits with leading zeros, and the entry number as written.
//
// Process always answers 0. A zero link leaves PARAMETERS as the caller put
// it; otherwise only its first 21 characters are written. A link shorter
// than its lengths announce gives the digits it has: a batch number padded
// with zeros and an entry number padded with blanks, never a read past the
// digits.
#include <cctype>
#include <cstring>
#include <string>

#include "QMDLDN/layout.h"
#include "framework/forms/process_form.h"
#include "framework/forms/single_block.h"
#include "host/core/decimal.h"
#include "views/setup/shared/setup_view.h"

namespace qm::setup::drilldown {
namespace {

using namespace framework;
using host::core::FieldType;

constexpr int kLinkSize = 10;
constexpr int kBatchSize = 6;
constexpr int kEntrySize = 5;
constexpr char kScreen[] = "QM1200";
constexpr char kKeyPrefix[] = "P_SAGEDRLL";

constexpr FieldRecord kStored[] = {
    {"SRCETYPE", 0, 2, FieldType::kInt16, 0},    {"DRILLDWNLK", 2, 10, FieldType::kDecimal, 0},
    {"DRILLTYPE", 12, 2, FieldType::kInt16, 0},  {"ROTOID", 14, 6, FieldType::kText, 0},
    {"PARAMETERS", 20, 250, FieldType::kText, 0}, {"DRILLKEY", 270, 40, FieldType::kText, 0},
};

constexpr std::int16_t kSourceTypes[] = {0, 1, 2, 3, 4, 5};
constexpr std::uint16_t kSourceTypeStrings[] = {18400, 18401, 18402, 18403, 18404, 18405};
constexpr std::int16_t kDrillTypes[] = {0, 1, 2, 3};
constexpr std::uint16_t kDrillTypeStrings[] = {18406, 18407, 18408, 18409};
constexpr Presentation kSourceTypeList{'L', 6, 0, nullptr, kSourceTypes, kSourceTypeStrings};
constexpr Presentation kDrillTypeList{'L', 4, 0, nullptr, kDrillTypes, kDrillTypeStrings};

constexpr std::uint16_t kDescriptionBase = 10450;  // the view's name; 10451 is SRCETYPE's
constexpr FieldEntry Stored(std::int32_t n, const Presentation* p = nullptr) {
  return {static_cast<std::uint16_t>(kDescriptionBase + n), 0, n - 1, nullptr, p, 0, 0};
}
constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    Stored(QMDLDN::SRCETYPE, &kSourceTypeList),
    Stored(QMDLDN::DRILLDWNLK),
    Stored(QMDLDN::DRILLTYPE, &kDrillTypeList),
    Stored(QMDLDN::ROTOID),
    Stored(QMDLDN::PARAMETERS),
    Stored(QMDLDN::DRILLKEY),
};
constexpr std::int32_t kExposed[] = {1, 2, 3, 4, 5, 6};

constexpr ViewDefinition kDefinition{
    {"QMDLDN", 310, kStored}, {nullptr, 0, {}}, kFields, kExposed, {}, {}, {}, {}};

constexpr LibraryConstants kConstants{
    "QM0055", "qmdldn", "67A", host::core::Date{20240101}, kDescriptionBase, kDescriptionBase,
    31, 31, 0, {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// The value of one character as a length: its digit, 0 for anything else
// (the host's text-to-integer of one character).
std::size_t Length(const std::string& digits, std::size_t at) {
  return at < digits.size() && std::isdigit(static_cast<unsigned char>(digits[at]))
             ? static_cast<std::size_t>(digits[at] - '0')
             : 0;
}

// `count` characters from `at`, as many as the text has.
std::string Part(const std::string& text, std::size_t at, std::size_t count) {
  return at < text.size() ? text.substr(at, count) : std::string();
}

// The object key's first 21 characters for the link's digits.
std::string ObjectKey(const std::string& digits) {
  const std::size_t a = Length(digits, 0), b = Length(digits, 1);
  std::string batch = Part(digits, a + 2, b);
  if (batch.size() < kBatchSize) batch.insert(0, kBatchSize - batch.size(), '0');
  std::string entry = Part(digits, a + b + 2, kEntrySize);
  entry.resize(kEntrySize, ' ');
  return kKeyPrefix + batch.substr(batch.size() - kBatchSize) + entry;
}

Status Process(Instance& in) {
  framework::SetFieldText(in, QMDLDN::ROTOID, kScreen);
  host::core::Decimal link;
  if (host::core::PackedRead(in.FieldPtr(QMDLDN::DRILLDWNLK), kLinkSize, 0, &link) == 0 &&
      !link.IsZero()) {
    const std::string key = ObjectKey(link.ToString());
    std::memcpy(in.FieldPtr(QMDLDN::PARAMETERS), key.data(), key.size());
  }
  framework::SetFieldInt16(in, QMDLDN::DRILLTYPE, 1);
  return 0;
}

Hooks MakeHooks() {
  Hooks h;
  h.get = ProcessGet;
  ShortPutWithoutRule(h);
  h.process = Process;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::setup::drilldown

QM_VIEW_LIBRARY_FORM_ENTRY_POINTS(qm::setup::drilldown::kLibrary, qm::framework::kProcessForm)
