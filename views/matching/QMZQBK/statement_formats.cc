// QM0049 statement import formats (table QMZQBK): one row per bank layout
// of statement files (file kind, format check, item positions, date and
// amount conventions) that the statement readers read a file by
// (docs/statement_files.md). Slot 0 takes the composed record-type rows
// (QM0062, a child: its key extends ours), slot 1 the composed transaction
// codes (QM0050).
//
// Process seeds the formats from the statement catalogue: every format row
// is removed (and, with record-type rows composed, every record-type row),
// then each catalogue format is inserted with the session date as its
// creation and update date, and with record-type rows composed their
// Process adds the format's rows. A catalogue that cannot be read answers
// 1000 with message 37394 and changes nothing. Outside instance mode 6 the
// seeding runs under a progress meter; when none can be opened it answers
// 1000 with message 37343 and seeds nothing. A failed insert ends the
// seeding with its status; the formats inserted before it stay.
#include <array>
#include <string>

#include "QMZQBK/layout.h"
#include "views/matching/shared/catalogue_fields.h"
#include "framework/session_lines.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"
#include "framework/meters.h"
#include "framework/forms/single_block.h"

namespace qm::matching::statement_formats {
namespace {

using namespace framework;
using host::core::FieldType;

constexpr std::int32_t kFieldCount = 69;
constexpr int kRowsSlot = 0;
constexpr int kMeterCaption = 36900, kMeterStep = 36901;

constexpr FieldRecord kStored[] = {
    {"BANKNO", 0, 2, FieldType::kInt16, 0},
    {"AUDTDATE", 2, 5, FieldType::kDate, 0},
    {"AUDTTIME", 7, 5, FieldType::kTime, 0},
    {"AUDTUSER", 12, 8, FieldType::kText, 0},
    {"AUDTORG", 20, 6, FieldType::kText, 0},
    {"BANKNAME", 26, 50, FieldType::kText, 0},
    {"ACTLBNKNME", 76, 50, FieldType::kText, 0},
    {"FMTNAME", 126, 50, FieldType::kText, 0},
    {"DISPNAME", 176, 50, FieldType::kText, 0},
    {"COUNTRY", 226, 60, FieldType::kText, 0},
    {"FORMAT", 286, 2, FieldType::kInt16, 0},
    {"GROUP", 288, 2, FieldType::kInt16, 0},
    {"URL", 290, 120, FieldType::kText, 0},
    {"EMAIL", 410, 50, FieldType::kText, 0},
    {"CONTACT", 460, 120, FieldType::kText, 0},
    {"DATECREATE", 580, 5, FieldType::kDate, 0},
    {"DATELASTUP", 585, 5, FieldType::kDate, 0},
    {"VERSION", 590, 10, FieldType::kText, 0},
    {"BNKVERSION", 600, 10, FieldType::kText, 0},
    {"COMMENTS", 610, 120, FieldType::kText, 0},
    {"NOTRCODES", 730, 4, FieldType::kInt32, 0},
    {"LOGOPATH", 734, 120, FieldType::kText, 0},
    {"CHKFMTSKIP", 854, 2, FieldType::kInt16, 0},
    {"CHKFMTOFST", 856, 2, FieldType::kInt16, 0},
    {"CHKFMTLEN", 858, 2, FieldType::kInt16, 0},
    {"CHKFMTTYPE", 860, 2, FieldType::kInt16, 0},
    {"CHKFMTVALD", 862, 30, FieldType::kText, 0},
    {"HDRSTOSKIP", 892, 2, FieldType::kInt16, 0},
    {"SWRECTYPES", 894, 2, FieldType::kInt16, 0},
    {"OFFIMPRECS", 896, 2, FieldType::kInt16, 0},
    {"SWDRCRAMTS", 898, 2, FieldType::kBool, 0},
    {"SWAMTSIGN", 900, 2, FieldType::kBool, 0},
    {"OFFDATE", 902, 2, FieldType::kInt16, 0},
    {"FMTDATE", 904, 12, FieldType::kText, 0},
    {"OFFAMOUNTD", 916, 2, FieldType::kInt16, 0},
    {"OFFAMOUNTC", 918, 2, FieldType::kInt16, 0},
    {"FMTAMOUNT", 920, 2, FieldType::kInt16, 0},
    {"OFFREF", 922, 2, FieldType::kInt16, 0},
    {"OFFDESC", 924, 2, FieldType::kInt16, 0},
    {"OFFDESC1", 926, 2, FieldType::kInt16, 0},
    {"OFFDESC2", 928, 2, FieldType::kInt16, 0},
    {"OFFTRANS", 930, 2, FieldType::kInt16, 0},
    {"OFFSTMTNO", 932, 2, FieldType::kInt16, 0},
    {"OFFSIGN", 934, 2, FieldType::kInt16, 0},
    {"OFFBANKNO", 936, 2, FieldType::kInt16, 0},
    {"LENDATE", 938, 2, FieldType::kInt16, 0},
    {"LENAMOUNTD", 940, 2, FieldType::kInt16, 0},
    {"LENAMOUNTC", 942, 2, FieldType::kInt16, 0},
    {"LENREF", 944, 2, FieldType::kInt16, 0},
    {"LENDESC", 946, 2, FieldType::kInt16, 0},
    {"LENDESC1", 948, 2, FieldType::kInt16, 0},
    {"LENDESC2", 950, 2, FieldType::kInt16, 0},
    {"LENTRANS", 952, 2, FieldType::kInt16, 0},
    {"LENSTMTNO", 954, 2, FieldType::kInt16, 0},
    {"LENSIGN", 956, 2, FieldType::kInt16, 0},
    {"LENBANKNO", 958, 2, FieldType::kInt16, 0},
    {"BANKACCT", 960, 30, FieldType::kText, 0},
    {"TRNRECTYPE", 990, 20, FieldType::kText, 0},
    {"CLIENTID", 1010, 6, FieldType::kText, 0},
    {"FORMATREF", 1016, 2, FieldType::kInt16, 0},
    {"FORMATTRAN", 1018, 2, FieldType::kInt16, 0},
    {"SWCHKDATE", 1020, 2, FieldType::kBool, 0},
    {"LENSTMYEAR", 1022, 2, FieldType::kInt16, 0},
    {"OFFSTMYEAR", 1024, 2, FieldType::kInt16, 0},
    {"CREDITSIGN", 1026, 2, FieldType::kText, 0},
    {"STARTTRAN1", 1028, 30, FieldType::kText, 0},
    {"ENDTRAN1", 1058, 30, FieldType::kText, 0},
    {"STARTTRAN2", 1088, 30, FieldType::kText, 0},
    {"ENDTRAN2", 1118, 30, FieldType::kText, 0},
    {"STARTTRAN3", 1148, 30, FieldType::kText, 0},
    {"ENDTRAN3", 1178, 30, FieldType::kText, 0},
    {"LENTRIMTRN", 1208, 2, FieldType::kInt16, 0},
    {"LENTRIMREF", 1210, 2, FieldType::kInt16, 0},
};

// Field 1 is stored record 0; field n from 2 on is record n + 3 (the audit
// fields follow the key).
constexpr FieldEntry Stored(std::int32_t n) {
  return {static_cast<std::uint16_t>(21000 + n),
          0,
          n == QMZQBK::BANKNO ? 0 : n + 3,
          nullptr,
          nullptr,
          0,
          0};
}

constexpr auto kFields = AllStoredFields<kFieldCount>(Stored);
constexpr auto kExposed = AllFieldNumbers<kFieldCount>();
constexpr std::int32_t kKey0[] = {QMZQBK::BANKNO};
constexpr KeyEntry kKeys[] = {{21000, 0, kKey0}};
constexpr SubviewEntry kSubviews[] = {{"QM0062", 0, 0, 0, 0}, {"QM0050", 0, 0, 0, 0}};

constexpr ViewDefinition kDefinition{
    {"QMZQBK", 1212, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};

constexpr LibraryConstants kConstants{
    "QM0049", "qmzqbk", "67A", host::core::Date{20240101}, 21000, 21000, 31, 15, 0,
    {1, 1, kSlotNone, kSlotNone, kSlotNone}};

Status RecordDefaults(Instance& in) {
  framework::SetFieldText(in, QMZQBK::TRNRECTYPE, "N/A");
  framework::SetFieldInt16(in, QMZQBK::FORMATTRAN, 1);
  return 0;
}

QmViewHandle RowsView(const Instance& in) { return framework::ComposedPair(in, kRowsSlot); }

Status AddFormat(Instance& in, const statements::CatalogueFormat& format) {
  Status s = RecordInit(in, 1);
  if (IsError(s)) return s;
  framework::SetFieldInt16(in, QMZQBK::BANKNO, format.bankno);
  framework::SetFieldSessionDate(in, QMZQBK::DATECREATE);
  framework::SetFieldSessionDate(in, QMZQBK::DATELASTUP);
  FillFromCells(in, format.cells);
  MeterText(in, kMeterStep,
            "Bank: " + std::to_string(format.bankno) + " - " + statements::CellText(format.cells, "BANKNAME"));
  s = VwInsert(in);
  if (IsError(s)) {
    framework::SessionTrace(in, "Insert Failed");
    return s;
  }
  // The composed rows view takes the new format's number from this record.
  const QmViewHandle rows = RowsView(in);
  if (rows.instance != 0 && !IsError(SvInit(rows))) SvProcess(rows);
  return 0;
}

Status Seed(Instance& in) {
  statements::StatementCatalogue catalogue;
  if (!LoadCatalogue(in, &catalogue)) return 1000;
  Status s = RunOwnOperation(in, QM_OP_FILTER_DELETE, "BANKNO >= 0");
  if (!IsError(s) && RowsView(in).instance != 0)
    s = SvFilterDelete(RowsView(in), "BANKNO >= 0", 0);
  if (IsError(s)) {
    framework::SessionTrace(in, "Delete Failed");
    return s;
  }
  // Each insert is written as it is made: the view keeps no revisions to
  // post afterwards.
  for (const auto& format : catalogue.formats) {
    s = AddFormat(in, format);
    if (IsError(s)) return s;
  }
  return 0;
}

// Outside instance mode 6 the seeding runs under a progress meter.
Status Process(Instance& in) {
  return SeedUnderMeter(in, kMeterCaption, !in.InMode(kModeNoChecks), Seed);
}

const Hooks kHooks = SeedingHooks(RecordDefaults, Process);
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::matching::statement_formats

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::matching::statement_formats::kLibrary)
