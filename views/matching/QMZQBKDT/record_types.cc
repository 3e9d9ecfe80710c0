// QM0062 record-type rows of statement import formats (table QMZQBKDT): the
// skip rules, code rules and positions per record type of one format
// (docs/statement_files.md). Composed under the format view QM0049 (slot
// 0), a new row takes the format's number.
//
// Process adds the catalogue's record-type rows of one format (the composed
// format's BANKNO, else this record's) after the rows the format has, in
// catalogue order, numbered on from its highest CNTBANK in steps of 10. The
// rows the format has are not removed (the format seeding removes them with
// the formats). It stops at the first row that cannot be inserted and
// answers its status (the rows before it stay); a catalogue that cannot be
// read answers 1000 with message 37394.
#include <array>
#include <string>

#include "QMZQBK/layout.h"
#include "QMZQBKDT/layout.h"
#include "views/matching/shared/catalogue_fields.h"
#include "host/core/decimal.h"
#include "host/db/filter.h"
#include "framework/forms/single_block.h"
#include "framework/session_lines.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"

namespace qm::matching::record_types {
namespace {

using namespace framework;
using host::core::FieldType;

constexpr std::int32_t kFieldCount = 47;
enum Slot : int { kFormatSlot, kRowsSlot };
constexpr int kCountSize = 5;
constexpr int kStep = 10;

constexpr FieldRecord kStored[] = {
    {"BANKNO", 0, 2, FieldType::kInt16, 0},
    {"CNTBANK", 2, 5, FieldType::kDecimal, 0},
    {"AUDTDATE", 7, 5, FieldType::kDate, 0},
    {"AUDTTIME", 12, 5, FieldType::kTime, 0},
    {"AUDTUSER", 17, 8, FieldType::kText, 0},
    {"AUDTORG", 25, 6, FieldType::kText, 0},
    {"TRANSCODE", 31, 30, FieldType::kText, 0},
    {"RECORDTYPE", 61, 20, FieldType::kText, 0},
    {"SWSKIPREC", 81, 2, FieldType::kBool, 0},
    {"SKIPOFFSET", 83, 2, FieldType::kInt16, 0},
    {"SKIPLENGTH", 85, 2, FieldType::kInt16, 0},
    {"SKIPVALUE", 87, 30, FieldType::kText, 0},
    {"IMPRULES", 117, 2, FieldType::kInt16, 0},
    {"TRANRULE", 119, 60, FieldType::kText, 0},
    {"OFFREF", 179, 2, FieldType::kInt16, 0},
    {"OFFDESC", 181, 2, FieldType::kInt16, 0},
    {"OFFDESC1", 183, 2, FieldType::kInt16, 0},
    {"OFFDESC2", 185, 2, FieldType::kInt16, 0},
    {"OFFTRANS", 187, 2, FieldType::kInt16, 0},
    {"LENREF", 189, 2, FieldType::kInt16, 0},
    {"LENDESC", 191, 2, FieldType::kInt16, 0},
    {"LENDESC1", 193, 2, FieldType::kInt16, 0},
    {"LENDESC2", 195, 2, FieldType::kInt16, 0},
    {"LENTRANS", 197, 2, FieldType::kInt16, 0},
    {"MIDREFFROM", 199, 1, FieldType::kText, 0},
    {"MIDREFTO", 200, 1, FieldType::kText, 0},
    {"MIDREFOFF", 201, 2, FieldType::kInt16, 0},
    {"MIDREFLEN", 203, 2, FieldType::kInt16, 0},
    {"MIDDESCOFF", 205, 2, FieldType::kInt16, 0},
    {"MIDDESCLEN", 207, 2, FieldType::kInt16, 0},
    {"MIDDSC1OFF", 209, 2, FieldType::kInt16, 0},
    {"MIDDSC1LEN", 211, 2, FieldType::kInt16, 0},
    {"MIDDSC2OFF", 213, 2, FieldType::kInt16, 0},
    {"MIDDSC2LEN", 215, 2, FieldType::kInt16, 0},
    {"OFFDATE", 217, 2, FieldType::kInt16, 0},
    {"OFFAMOUNTD", 219, 2, FieldType::kInt16, 0},
    {"OFFAMOUNTC", 221, 2, FieldType::kInt16, 0},
    {"OFFSTMTNO", 223, 2, FieldType::kInt16, 0},
    {"OFFSIGN", 225, 2, FieldType::kInt16, 0},
    {"OFFBANKNO", 227, 2, FieldType::kInt16, 0},
    {"LENSTMTNO", 229, 2, FieldType::kInt16, 0},
    {"LENSIGN", 231, 2, FieldType::kInt16, 0},
    {"LENBANKNO", 233, 2, FieldType::kInt16, 0},
    {"LENDATE", 235, 2, FieldType::kInt16, 0},
    {"LENAMOUNTD", 237, 2, FieldType::kInt16, 0},
    {"LENAMOUNTC", 239, 2, FieldType::kInt16, 0},
    {"FORMATREF", 241, 2, FieldType::kInt16, 0},
    {"FORMATTRAN", 243, 2, FieldType::kInt16, 0},
    {"SWNEGAMT", 245, 2, FieldType::kBool, 0},
    {"LENTRIMTRN", 247, 2, FieldType::kInt16, 0},
    {"LENTRIMREF", 249, 2, FieldType::kInt16, 0},
};

// Fields 1 and 2 are stored records 0 and 1; from TRANSCODE on, n + 3 (the
// audit fields follow the key).
constexpr FieldEntry Stored(std::int32_t n) {
  return {static_cast<std::uint16_t>(21100 + n), 0, n <= QMZQBKDT::CNTBANK ? n - 1 : n + 3, nullptr,
          nullptr, 0, 0};
}

constexpr auto kFields = AllStoredFields<kFieldCount>(Stored);
constexpr auto kExposed = AllFieldNumbers<kFieldCount>();
constexpr std::int32_t kKey0[] = {QMZQBKDT::BANKNO, QMZQBKDT::CNTBANK};
constexpr KeyEntry kKeys[] = {{21100, 0, kKey0}};
// Slot 1: this view again, to find the highest row of a format while the
// own record is being written.
constexpr SubviewEntry kSubviews[] = {{"QM0049", 0, 0, 0, 0}, {"QM0062", 0, 0, 0, 0}};

constexpr ViewDefinition kDefinition{
    {"QMZQBKDT", 251, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};

constexpr LibraryConstants kConstants{
    "QM0062", "qmzqbkdt", "67A", host::core::Date{20240101}, 21100, 21100, 31, 15, 0,
    {kSlotParent, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

QmViewHandle Format(const Instance& in) { return framework::ComposedPair(in, kFormatSlot); }
bool HasFormat(const Instance& in) { return Format(in).instance != 0; }

void FillCount(Instance& in, std::int64_t value) {
  host::core::PackedWrite(host::core::Decimal::FromInt(value), kCountSize, 0,
                          in.FieldPtr(QMZQBKDT::CNTBANK));
}

std::int64_t CountOf(const std::uint8_t* packed) {
  host::core::Int128 v = 0;
  return host::core::PackedReadUnscaled(packed, kCountSize, &v) == 0 ? static_cast<std::int64_t>(v)
                                                                     : 0;
}

Status RecordDefaults(Instance& in) {
  if (HasFormat(in)) {
    framework::SetFieldInt16(in, QMZQBKDT::BANKNO,
                             framework::ViewRecord(Format(in)).I16(QMZQBK::BANKNO));
    FillCount(in, 0);
  } else {
    framework::SetFieldInt16(in, QMZQBKDT::BANKNO, 1);
    FillCount(in, kStep);
    framework::SetFieldText(in, QMZQBKDT::RECORDTYPE, "N/A");
  }
  framework::SetFieldText(in, QMZQBKDT::TRANSCODE, "N/A");
  return 0;
}

// The highest CNTBANK of a format; 0 when it has no rows.
std::int64_t LastNumber(Instance& in, std::int16_t bankno) {
  QmViewHandle v;
  if (!framework::SlotView(in, kRowsSlot, &v)) return 0;
  const std::string filter = "BANKNO = " + std::to_string(bankno);
  if (IsError(SvOrder(v, 0)) || IsError(SvBrowse(v, filter.c_str(), 0))) return 0;
  std::uint8_t packed[kCountSize] = {};
  if (SvFetch(v) != 0 || SvGet(v, QMZQBKDT::CNTBANK, packed, kCountSize) != 0) return 0;
  return CountOf(packed);
}

Status Process(Instance& in) {
  framework::SessionTrace(in, "In DO_PROCESSETC");
  statements::StatementCatalogue catalogue;
  if (!LoadCatalogue(in, &catalogue)) return 1000;
  const std::int16_t bankno = HasFormat(in) ? framework::ViewRecord(Format(in)).I16(QMZQBK::BANKNO)
                                            : FieldInt16(in, QMZQBKDT::BANKNO);
  std::int64_t number = LastNumber(in, bankno);
  for (const auto& row : catalogue.rows) {
    if (row.bankno < bankno) continue;
    if (row.bankno > bankno) break;
    Status s = RecordInit(in, 1);
    if (!IsError(s)) {
      framework::SetFieldInt16(in, QMZQBKDT::BANKNO, bankno);
      number += kStep;
      FillCount(in, number);
      FillFromCells(in, row.cells);
      if (row.cells.find("TRANSCODE") == row.cells.end())
        framework::SetFieldText(in, QMZQBKDT::TRANSCODE, "N/A");
      s = RunOwnOperation(in, QM_OP_INSERT);
      // Each row is posted as it is inserted: the view holds its inserts
      // until Post.
      if (!IsError(s)) s = RunOwnOperation(in, QM_OP_POST);
    }
    if (IsError(s)) {
      framework::SessionTrace(in, "Insert Failed");
      return s;
    }
  }
  return 0;
}

const Hooks kHooks = SeedingHooks(RecordDefaults, Process);
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::matching::record_types

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::matching::record_types::kLibrary)
