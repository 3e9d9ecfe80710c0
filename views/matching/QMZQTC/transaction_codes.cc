// QM0050 bank transaction codes of statement import formats (table QMZQTC):
// each code a bank writes in its statement files, with its category (0
// cheques, 1 deposits, 2 transfers, 3 stop orders, 4 foreign exchange, 5
// bank charges, 6 interest, 7 adjustments, 8 unknown, 9 other; 99 is also
// accepted) and the matching sequence that statement matching uses.
//
// Field checks (not in instance modes 3, 6 and 10): a code is not blank
// (message 37399); a category is 99 or 0 to 9 (message 37305 with the
// field's description and the value refused).
//
// Process seeds the codes of every format of the statement catalogue: a
// code the table lacks is inserted with its category and match sequence 0;
// a code it has keeps the user's description and category, unless the
// category is below 0 or above 9, which the catalogue's replaces. A failure
// ends that format's codes (traced with the format's number) and the
// seeding goes on with the next format; the status of the last format is
// answered. A catalogue that cannot be read answers 1000 with message 37394;
// without a progress meter 1000 with message 37343, and nothing is seeded.
#include <cstring>
#include <string>

#include "QMZQTC/layout.h"
#include "views/matching/shared/catalogue_fields.h"
#include "framework/session_lines.h"
#include "framework/messages.h"
#include "framework/meters.h"
#include "host/core/text.h"
#include "framework/forms/single_block.h"

namespace qm::matching::transaction_codes {
namespace {

using namespace framework;
using host::core::FieldType;

constexpr int kCodeSize = 30;
constexpr std::int16_t kHighestCategory = 9, kAnyCategory = 99;
constexpr int kMeterCaption = 37740, kMeterStep = 37741;
constexpr std::int32_t kBlankCode = 37399, kOutOfRange = 37305;

constexpr FieldRecord kStored[] = {
    {"BANKNO", 0, 2, FieldType::kInt16, 0},
    {"TRANSCODE", 2, 30, FieldType::kText, 0},
    {"AUDTDATE", 32, 5, FieldType::kDate, 0},
    {"AUDTTIME", 37, 5, FieldType::kTime, 0},
    {"AUDTUSER", 42, 8, FieldType::kText, 0},
    {"AUDTORG", 50, 6, FieldType::kText, 0},
    {"DESC", 56, 120, FieldType::kText, 0},
    {"CATEGORY", 176, 2, FieldType::kInt16, 0},
    {"ZQMTCHSEQ", 178, 2, FieldType::kInt16, 0},
};

int ValidCode(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (framework::ChecksOff(in) || !host::core::TextGet(value, kCodeSize).empty()) return 1;
  PostViewMessage(in, kBlankCode);
  return 0;
}

int ValidCategory(Instance& in, std::int32_t field, const std::uint8_t* value) {
  std::int16_t category = 0;
  std::memcpy(&category, value, sizeof category);
  if (framework::ChecksOff(in) || category == kAnyCategory ||
      (category >= 0 && category <= kHighestCategory))
    return 1;
  char description[61] = {};
  LoadString(in, in.def().fields[field].description, description, sizeof description);
  // The message's text, shared with batch control, names the field and the
  // value refused ("Category cannot be 12.").
  PostMessage(SessionOf(in), kOutOfRange, MessageArg::Text(description),
              MessageArg::Text(std::to_string(category)));
  return 0;
}

// Fields 1 and 2 are stored records 0 and 1; from DESC on, n + 3.
constexpr FieldEntry Stored(std::int32_t n, Validator v = nullptr) {
  return {static_cast<std::uint16_t>(21200 + n),
          0,
          n <= QMZQTC::TRANSCODE ? n - 1 : n + 3,
          v,
          nullptr,
          0,
          0};
}

constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    Stored(QMZQTC::BANKNO), Stored(QMZQTC::TRANSCODE, ValidCode), Stored(QMZQTC::DESC),
    Stored(QMZQTC::CATEGORY, ValidCategory), Stored(QMZQTC::ZQMTCHSEQ),
};
constexpr std::int32_t kExposed[] = {1, 2, 3, 4, 5};
constexpr std::int32_t kKey0[] = {QMZQTC::BANKNO, QMZQTC::TRANSCODE};
constexpr KeyEntry kKeys[] = {{21200, 0, kKey0}};
constexpr SubviewEntry kSubviews[] = {{"QM0049", 0, 0, 0, 0}};

constexpr ViewDefinition kDefinition{
    {"QMZQTC", 180, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};

constexpr LibraryConstants kConstants{
    "QM0050", "qmzqtc", "67A", host::core::Date{20240101}, 21200, 21200, 31, 15, 0,
    {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

bool Replaced(std::int16_t category) { return category < 0 || category > kHighestCategory; }

// One code: inserted when missing, its category repaired when out of range.
Status SeedCode(Instance& in, const statements::CatalogueCode& code) {
  Status s = RecordInit(in, 1);
  if (IsError(s)) return s;
  framework::SetFieldInt16(in, QMZQTC::BANKNO, code.bankno);
  framework::SetFieldText(in, QMZQTC::TRANSCODE, code.code);
  MeterText(in, kMeterStep,
            "Bank: " + std::to_string(code.bankno) + " - " + code.code + " " + code.description);
  if (RunOwnOperation(in, QM_OP_READ) != 0) {
    RecordInit(in, 1);
    framework::SetFieldInt16(in, QMZQTC::BANKNO, code.bankno);
    framework::SetFieldText(in, QMZQTC::TRANSCODE, code.code);
    framework::SetFieldText(in, QMZQTC::DESC, code.description);
    framework::SetFieldInt16(in, QMZQTC::CATEGORY, code.category);
    framework::SetFieldInt16(in, QMZQTC::ZQMTCHSEQ, 0);
    s = RunOwnOperation(in, QM_OP_INSERT);
    if (IsError(s)) framework::SessionTrace(in, "Insert Failed");
    return s;
  }
  if (!Replaced(FieldInt16(in, QMZQTC::CATEGORY))) return 0;
  framework::SetFieldInt16(in, QMZQTC::CATEGORY, code.category);
  return RunOwnOperation(in, QM_OP_UPDATE);
}

Status Seed(Instance& in) {
  statements::StatementCatalogue catalogue;
  if (!LoadCatalogue(in, &catalogue)) return 1000;
  Status last = 0;
  for (std::size_t i = 0; i < catalogue.codes.size();) {
    const std::int16_t bankno = catalogue.codes[i].bankno;
    Status s = 0;
    for (; i < catalogue.codes.size() && catalogue.codes[i].bankno == bankno; ++i) {
      if (IsError(s)) continue;  // the rest of a failed format's codes
      s = SeedCode(in, catalogue.codes[i]);
    }
    if (IsError(s))
      framework::SessionTrace(in, "Transaction codes of format " + std::to_string(bankno) +
                                      " failed with status " + std::to_string(s));
    last = s;
  }
  return last;
}

Status Process(Instance& in) { return SeedUnderMeter(in, kMeterCaption, true, Seed); }

const Hooks kHooks = SeedingHooks(nullptr, Process);
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::matching::transaction_codes

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::matching::transaction_codes::kLibrary)
