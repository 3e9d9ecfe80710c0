// QM0105 EFT activation (process view QMYPINIT, no table): the activation
// utility drives it through the activation entry points
// (activation/activation.h).
//
// A first activation creates the five EFT tables (subviews 0 to 4, in list
// order: banks, payee bank details, their audit, format headers and lines),
// seeds the built-in format catalogue (QM0106 Process, PROCESSCMD 1) and
// writes the own register entry "YP". A table of these views that is there
// already with its definition's layout is kept with its rows; one with
// another layout refuses the activation (37280).
//
// Upgrades: an entry at "63A" to "66A", or at "67A" not active, changes
// nothing but the entry. Older data (from "56A") gets the path to 6.2 unless
// it is at "62A": the format tables when missing, the newer bank and payee
// fields (lists Y1, or Y2 and Y3 with the bank option fields), and the
// conversion of the banks by format; then the payee bank details are
// rebuilt in their keyed layout, the payees' descriptions become their
// statement texts and the catalogue is seeded again. Such an upgrade needs
// the payee audit (QMYPAUDT) empty (15411).
#include <array>
#include <cstdint>
#include <string_view>

#include "QMYPFMTH/layout.h"
#include "QMYPINIT/layout.h"
#include "QMYPINIT/steps.h"
#include "activation/activation.h"
#include "activation/progress.h"
#include "activation/tables.h"
#include "activation/versions.h"
#include "framework/forms/process_form.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/session_lines.h"
#include "framework/standalone_slots.h"
#include "framework/table_fields.h"
#include "framework/view_library.h"
#include "framework/view_record.h"
#include "host/runtime/runtime.h"
#include "host/runtime/subview_calls.h"

namespace qm::activation::QMYPINIT {
namespace {

using namespace framework;
using host::core::FieldType;

// ---- The subview list ----

// The open flags of the bank and payee views.
inline constexpr std::uint32_t kTableFlags = 0x098000;

constexpr SubviewEntry View(const char* roto_id, std::uint32_t flags = 0) {
  return {roto_id, flags, 0, 0, 0};
}

constexpr SubviewEntry kSubviews[kSubviewCount] = {
    View("QM0101", kTableFlags), View("QM0102", kTableFlags), View("QM0104"), View("QM0106"),
    View("QM0107"), View("QM0103"), View("QM0003"), View("QM0904"), View("QM0914"),
};

// The table views in creation order with the message (of YP) that
// describes each in the log line.
constexpr TableView kTables[kTableViews] = {
    {"QM0101", 24}, {"QM0102", 34}, {"QM0104", 1}, {"QM0106", 1}, {"QM0107", 2},
};
constexpr TableView kFormats = kTables[kFormatsSlot];
constexpr TableView kFormatLines = kTables[kFormatLinesSlot];

constexpr ViewDefinition MakeDefinition() {
  ViewDefinition d = Definition(kTable);
  d.subviews = kSubviews;
  return d;
}
constexpr ViewDefinition kDefinition = MakeDefinition();
constexpr LibraryConstants kConstants = Constants(kRotoId, "qmypinit", 514);

Status Open(Instance& in) { return OpenHook(in, kApplication); }
const Hooks kHooks = ActivationViewHooks(Open);
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

void Trace(Activation& a, const char* line) { SessionTrace(a.in, line); }

// ---- Version flags and the extra prerequisite ----

bool Has(const Activation& a, std::uint32_t flag) { return (a.state.version_flags & flag) != 0; }

// An upgrade from "62A" or older rebuilds the payee bank details, which
// their audit rows key by the old layout: the audit must be empty.
Status ExtraPrerequisite(Activation& a) {
  if (From63AOn(a) || TableRows(a, "QM0104") == 0) return 0;
  ErrPost(a.in, kMsgAuditNotEmpty);
  return 1;
}

// ---- The format catalogue ----

// QM0106 composed with QM0107 seeds the built-in catalogue (PROCESSCMD 1:
// the company's formats replaced by the catalogue's). Its status counts: a
// catalogue that is missing or broken fails the activation with its message.
Status SeedFormats(Activation& a, bool upgrade) {
  Instance& in = a.in;
  UpgradeMessage(a, upgrade ? kMsgSeedingUpgrade : kMsgSeedingFirst);
  for (int slot : {kFormatsSlot, kFormatLinesSlot})
    if (host::IsError(standalone::SubviewEnsureOpen(in, slot))) return kFailed;
  const standalone::ComposeRow compose[] = {{kFormatsSlot, 1, {kFormatLinesSlot}},
                                            {kFormatLinesSlot, 1, {kFormatsSlot}}};
  Status s = standalone::SubviewsCompose(in, compose);
  const ViewRecord formats(standalone::SubviewPair(in, kFormatsSlot));
  // In instance mode 6 the seeding reports through this run's progress,
  // not a meter of its own.
  if (!host::IsError(s)) s = formats.Mode(kModeNoChecks);
  if (!host::IsError(s)) s = formats.PutI16(qm::setup::QMYPFMTH::PROCESSCMD, 1);
  if (!host::IsError(s)) s = SvProcess(formats.view());
  for (int slot : {kFormatLinesSlot, kFormatsSlot}) standalone::SubviewClose(in, slot);
  return host::IsError(s) ? s : 0;
}

// ---- The steps ----

// The creation loop over the five table views, then the catalogue.
Status Create(Activation& a) {
  Status s = CreateTables(a, kTables, -1);
  if (host::IsError(s)) return s;
  s = SeedFormats(a, false);
  if (host::IsError(s)) return s;
  ProgressShow(a, 101);
  return 0;
}

// ---- Upgrade: the path to 6.2 ----

NewField Int16(const char* name, std::int16_t initial = 0) {
  NewField f{name, FieldType::kInt16, 2, 0, {}};
  if (initial != 0) {
    f.default_bytes.resize(2);
    f.default_bytes[0] = static_cast<std::uint8_t>(initial & 0xFF);
    f.default_bytes[1] = static_cast<std::uint8_t>((initial >> 8) & 0xFF);
  }
  return f;
}
NewField Text(const char* name, int size) { return {name, FieldType::kText, size, 0, {}}; }
NewField Bool(const char* name) { return {name, FieldType::kBool, 2, 0, {}}; }

// The statement-description block the payee and bank records gained, with
// the list counts at 1 (`second_and_third` also gives the second and third
// parts 1, as the banks have them).
std::vector<NewField> DescriptionFields(bool second_and_third) {
  const std::int16_t more = second_and_third ? 1 : 0;
  return {Int16("MYSTMTDESC"), Int16("BENSTMTDSC"), Text("OWNSTMTDSC", 60),
          Int16("MYSTMTDSC2", more), Int16("BENSTMTDS2", more), Text("OWNSTMTDS2", 60),
          Int16("MYSTMTDSC3", more), Int16("BENSTMTDS3", more), Text("OWNSTMTDS3", 60),
          Int16("MYDIVIDER1"), Text("MYOWNDIV1", 1), Int16("BENDIVIDR1"), Text("BOWNDIVID1", 1),
          Int16("MYDIVIDER2"), Text("MYOWNDIV2", 1), Int16("BENDIVIDR2"), Text("BOWNDIVID2", 1),
          Int16("MYNOLISTS", 1), Int16("BENNOLISTS", 1)};
}

// The named bank settings (list Y1, the tail of Y3).
std::vector<NewField> NamedBankFields() {
  return {Int16("SECUREFMT"),    Text("ACCOUNTNO", 50), Text("BRANCHCODE", 50),
          Text("SORTCODE", 50),  Text("TEXTDESC", 120), Text("REMITNAME", 60),
          Text("SEEDNO", 50),    Text("REFERENCE", 60), Text("BANKFORMAT", 12),
          Bool("SWPROOFPAY")};
}

struct FieldList {
  const char* table;
  const char* description;
  const char* anchor;
  std::vector<NewField> fields;
};

FieldList Y1() { return {"QMYPBANK", "YP Banks", "BENNOLISTS", NamedBankFields()}; }
FieldList Y2() {
  std::vector<NewField> f{Bool("SWAPPROVED")};
  for (NewField& d : DescriptionFields(false)) f.push_back(std::move(d));
  return {"QMYPMISC", "YP Miscellaneous", "ADDINFO2", std::move(f)};
}
FieldList Y3() {
  std::vector<NewField> f{Int16("OPTFORMAT"), Int16("OPTCITTYPE")};
  for (NewField& d : DescriptionFields(true)) f.push_back(std::move(d));
  for (NewField& n : NamedBankFields()) f.push_back(std::move(n));
  return {"QMYPBANK", "YP Banks", "DATEPROC", std::move(f)};
}

Status AddFields(Activation& a, const FieldList& list) {
  std::string description(list.description);
  description.resize(30, ' ');
  const int r = TableAddFields(a.in, list.table, list.fields, description, list.anchor, 0,
                               nullptr);
  return r == kFieldsNotAdded ? kFailed : 0;
}

// The format tables, made when missing.
Status FormatTables(Activation& a) {
  for (const TableView& v : {kFormats, kFormatLines})
    if (CreateMissingTable(a, v, false) == kTableNotCreated) return kFailed;
  return 0;
}

Status UpgradeTo62(Activation& a) {
  Trace(a, "UpgradeTo62 From 56");
  Status s = 0;
  if (Has(a, kFlag61A)) {
    ProgressSet(a, 1);
    ProgressStep(a);
    Trace(a, "UpgradeTo62");
    s = FormatTables(a);
    if (!host::IsError(s)) {
      ProgressStep(a);
      s = AddFields(a, Y1());
    }
    if (!host::IsError(s)) {
      ProgressStep(a);
      s = InSavepoint(a, ConvertBankFormats);
    }
    if (!host::IsError(s)) {
      ProgressStep(a);
      Trace(a, "Upgraded to 62");
    }
  } else {
    ProgressStep(a);
    s = FormatTables(a);
    if (!host::IsError(s)) s = AddFields(a, Y2());
    if (!host::IsError(s)) {
      ProgressStep(a);
      s = AddFields(a, Y3());
    }
    if (!host::IsError(s)) s = InSavepoint(a, ConvertBankOptions);
    if (!host::IsError(s)) {
      ProgressStep(a);
      s = InSavepoint(a, ConvertBankFormats);
    }
    if (!host::IsError(s)) ProgressStep(a);
  }
  return host::IsError(s) ? kFailed : 0;
}

Status Upgrade(Activation& a) {
  if (From63AOn(a)) return 0;
  ProgressOpen(a, kMsgCreatingTables);
  Status s = 0;
  if (!Has(a, kFlag62A)) s = UpgradeTo62(a);
  if (!host::IsError(s)) {
    ProgressSet(a, 5);
    ProgressStep(a);
    s = InSavepoint(a, RebuildPayees);
    if (host::IsError(s)) {
      ErrPost(a.in, kMsgNotUpgraded, MessageArg::Text("EFT Miscellaneous Key"));
      s = kFailed;
    }
  }
  if (!host::IsError(s)) {
    ProgressStep(a);
    s = InSavepoint(a, StatementDescriptions);
    if (host::IsError(s)) s = kFailed;
  }
  if (!host::IsError(s)) {
    s = SeedFormats(a, true);
    if (!host::IsError(s)) ProgressStep(a);
  }
  ProgressClose(a);
  return host::IsError(s) ? s : 0;
}

const ActivationLibrary kActivation{
    .view = kLibrary,
    .roto_id = kRotoId,
    .app = kApplication,
    .owner = "QMYPINIT",
    .progress_maximum = 9,
    .step_ceiling = 9,
    .log_app = kApplication,
    .refused_up_to = "55A",
    .same_version_flags = kAllVersionFlags,
    .version_flag = VersionFlag,
    .extra_prerequisite = ExtraPrerequisite,
    .create = Create,
    .upgrade = Upgrade,
};

}  // namespace

Status InSavepoint(Activation& a, Status (*step)(Activation& a)) {
  if (host::IsError(TransactionBegin(a.in))) return kFailed;
  const Status s = step(a);
  if (host::IsError(s)) {
    TransactionRollback(a.in);
    return s;
  }
  const Status c = TransactionCommit(a.in);
  return host::IsError(c) ? c : s;
}

}  // namespace qm::activation::QMYPINIT

QM_VIEW_LIBRARY_FORM_ENTRY_POINTS(qm::activation::QMYPINIT::kLibrary, qm::framework::kProcessForm)
QM_ACTIVATION_EXPORTS(qm::activation::QMYPINIT::kActivation)
