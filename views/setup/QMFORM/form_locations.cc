// QM0038 form locations (table QMFORM): stocks of pre-printed cheques or
// receipts of one bank, with the next number to print. Besides its rows the
// view formats the next number as it is printed (NXTRECEIPT) and lets the
// cheque, receipt and deposit screens take and release a named lock on a
// form stock or a batch (Process), so that two users never print on the same
// stock at once.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "QMFORM/layout.h"
#include "framework/resource_locks.h"
#include "framework/routines.h"
#include "framework/session_block.h"
#include "host/core/bytes.h"
#include "host/core/text.h"
#include "host/runtime/call_context.h"
#include "views/setup/shared/setup_view.h"

namespace qm::setup::form_locations {
namespace {

using namespace framework;
using host::core::FieldType;
using host::core::Trimmed;

constexpr int kNumberSize = 12;

constexpr FieldRecord kStored[] = {
    {"BANKCODE", 0, 12, FieldType::kText, 0},     {"RECORDTYPE", 12, 10, FieldType::kText, 0},
    {"UNIQUIFIER", 22, 2, FieldType::kInt16, 0},  {"AUDTDATE", 24, 5, FieldType::kDate, 0},
    {"AUDTTIME", 29, 5, FieldType::kTime, 0},     {"AUDTUSER", 34, 8, FieldType::kText, 0},
    {"AUDTORG", 42, 6, FieldType::kText, 0},      {"LOCATION", 48, 10, FieldType::kText, 0},
    {"TEXTDESC", 58, 30, FieldType::kText, 0},    {"NEXTNO", 88, 12, FieldType::kText, 0},
    {"PREFIX", 100, 4, FieldType::kText, 0},      {"REPSTYLE", 104, 2, FieldType::kInt16, 0},
    {"REPFORMAT", 106, 2, FieldType::kInt16, 0},  {"LINESPPAGE", 108, 2, FieldType::kInt16, 0},
    {"FMTFILENME", 110, 255, FieldType::kText, 0},
};
constexpr FieldRecord kComputed[] = {
    {"PRINTTYPE", 0, 2, FieldType::kInt16, 0},    {"NXTRECEIPT", 2, 12, FieldType::kText, 0},
    {"PROCESSCMD", 14, 2, FieldType::kInt16, 0},  {"RESTOLOCK", 16, 20, FieldType::kText, 0},
    {"BATCHID", 36, 6, FieldType::kText, 0},
};

constexpr std::int16_t kStyles[] = {0, 1, 2, 3, 4};
constexpr std::uint16_t kStyleStrings[] = {14503, 14504, 14505, 14506, 14507};
constexpr std::int16_t kFormats[] = {0, 1, 2};
constexpr std::uint16_t kFormatStrings[] = {14508, 14509, 14510};
constexpr std::int16_t kPrintTypes[] = {0, 1, 2, 3, 4};
constexpr std::uint16_t kPrintTypeStrings[] = {14511, 14512, 14513, 14514, 14515};
constexpr Presentation kStyleList{'L', 5, 0, nullptr, kStyles, kStyleStrings};
constexpr Presentation kFormatList{'L', 3, 0, nullptr, kFormats, kFormatStrings};
constexpr Presentation kPrintTypeList{'L', 5, 0, nullptr, kPrintTypes, kPrintTypeStrings};
constexpr Presentation kBankMask{'M', 0, 14500, nullptr, nullptr, nullptr};
constexpr Presentation kRecordTypeMask{'M', 0, 14501, nullptr, nullptr, nullptr};
constexpr Presentation kLocationMask{'M', 0, 14502, nullptr, nullptr, nullptr};

constexpr FieldEntry Stored(std::int32_t n, std::int32_t index, const Presentation* p = nullptr) {
  return {static_cast<std::uint16_t>(7500 + n), 0, index, nullptr, p, 0, 0};
}
constexpr FieldEntry Computed(std::int32_t n, const Presentation* p = nullptr) {
  return {static_cast<std::uint16_t>(7500 + n), 1, n - QMFORM::PRINTTYPE, nullptr, p, 0, 0};
}

constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    Stored(QMFORM::BANKCODE, 0, &kBankMask),   Stored(QMFORM::RECORDTYPE, 1, &kRecordTypeMask),
    Stored(QMFORM::UNIQUIFIER, 2),             Stored(QMFORM::LOCATION, 7, &kLocationMask),
    Stored(QMFORM::TEXTDESC, 8),               Stored(QMFORM::NEXTNO, 9),
    Stored(QMFORM::PREFIX, 10),                Stored(QMFORM::REPSTYLE, 11, &kStyleList),
    Stored(QMFORM::REPFORMAT, 12, &kFormatList), Stored(QMFORM::LINESPPAGE, 13),
    Stored(QMFORM::FMTFILENME, 14),            Computed(QMFORM::PRINTTYPE, &kPrintTypeList),
    Computed(QMFORM::NXTRECEIPT),              Computed(QMFORM::PROCESSCMD),
    Computed(QMFORM::RESTOLOCK),               Computed(QMFORM::BATCHID),
};
constexpr std::int32_t kExposed[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
constexpr std::int32_t kKey0[] = {QMFORM::BANKCODE, QMFORM::RECORDTYPE, QMFORM::UNIQUIFIER};
constexpr KeyEntry kKeys[] = {{7520, 0, kKey0}};
constexpr SubviewEntry kSubviews[] = {{"QM0003", 0, 0, 0, 0}};

constexpr ViewDefinition kDefinition{
    {"QMFORM", 365, kStored}, {nullptr, 42, kComputed}, kFields, kExposed, kKeys, kSubviews,
    {}, {}};

constexpr LibraryConstants kConstants{
    "QM0038", "qmform", "67A", host::core::Date{20240101}, 7500, 7500, 31, 15, 0,
    {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// The next number as it is printed. Cheques: NEXTNO right-justified in 12
// characters with every blank turned into "0". Receipts (any other type):
// the number in NEXTNO as 12 digits with leading zeros, the prefix (trailing
// blanks cut) overwriting the first characters: prefix RC and 123 give
// RC0000000123.
std::string NextPrinted(const std::string& record_type, const std::string& next_no,
                        const std::string& prefix) {
  if (record_type == "C") {
    std::string s = next_no.substr(0, kNumberSize);
    s.insert(0, kNumberSize - s.size(), ' ');
    for (char& c : s)
      if (c == ' ') c = '0';
    return s;
  }
  // The digits NEXTNO starts with (after blanks), as the number is read.
  const long long n = std::strtoll(next_no.c_str(), nullptr, 10);
  char digits[32];
  std::snprintf(digits, sizeof digits, "%012lld", n < 0 ? 0 : n);
  std::string s(digits);
  if (s.size() > kNumberSize) s = s.substr(s.size() - kNumberSize);
  s.replace(0, prefix.size() < s.size() ? prefix.size() : s.size(), prefix);
  return s;
}

Status CalcNextPrinted(Instance& in) {
  framework::SetFieldText(
      in, QMFORM::NXTRECEIPT,
      NextPrinted(FieldText(in, QMFORM::RECORDTYPE), FieldText(in, QMFORM::NEXTNO),
                  FieldText(in, QMFORM::PREFIX)));
  return 0;
}

Status FieldChanged(Instance& in, std::int32_t field, const std::uint8_t*, std::int32_t) {
  if (field == QMFORM::BANKCODE || field == QMFORM::RECORDTYPE || field == QMFORM::NEXTNO ||
      field == QMFORM::PRINTTYPE)
    return CalcNextPrinted(in);
  return 0;
}

Status Open(Instance& in) { return SessionBlockOpen(in); }

// The next number is typed only by a user with the right "QMEDITNO",
// checked here where it is written, whatever client sends the put: a form
// run's numbers must not be set back or skipped by hand. The posting view
// advancing it as it numbers documents is a view's own call and passes.
constexpr std::string_view kEditNumberRight = "QMEDITNO";
constexpr std::int32_t kEditNumberRefused = 37410;

Status Put(Instance& in, std::int32_t field, const void* buffer, std::int32_t size, bool verify) {
  if (field == QMFORM::NEXTNO && !host::runtime::CalledByView() &&
      !UserGranted(in, kEditNumberRight)) {
    ErrPost(in, kEditNumberRefused, MessageArg::Text(Trimmed(FieldText(in, QMFORM::LOCATION))));
    return vs::kNotPermitted;
  }
  return VwPut(in, field, buffer, size, verify);
}

// Process: lock or unlock the named resource or the batch for the screens.
// A refused lock answers 1000; an unlock's status is not reported.
Status Process(Instance& in) {
  const auto command = FieldInt16(in, QMFORM::PROCESSCMD);
  switch (command) {
    case 1:
      return IsError(ResourceLock(in, FieldText(in, QMFORM::RESTOLOCK))) ? 1000 : 0;
    case 2:
      ResourceUnlock(in, FieldText(in, QMFORM::RESTOLOCK));
      return 0;
    case 3:
      return IsError(ResourceLock(in, FieldText(in, QMFORM::BATCHID))) ? 1000 : 0;
    case 4:
      ResourceUnlock(in, FieldText(in, QMFORM::BATCHID));
      return 0;
    default:
      return 0;
  }
}

Hooks MakeHooks() {
  Hooks h;
  h.open = Open;
  h.field_changed = FieldChanged;
  h.put = Put;
  h.calc_fields = CalcNextPrinted;
  h.process = Process;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::setup::form_locations

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::setup::form_locations::kLibrary)
