// QM0100 cash book activation (process view QMINIT, no table): the
// activation utility drives it through the activation entry points
// (activation/activation.h).
//
// A first activation creates the cash book's 76 tables (subviews 0 to 75,
// in list order), writes the own register entry "QM" and the subclass
// entries "BK", "AP" and "AR", then the options record (QM0001), converts
// the old distribution codes (QM0033) into distribution sets (QM0067,
// QM0068) and drops their table, and writes the statement-matching options
// record (QM0069). A re-activation and a company already at "67A" and
// active refresh the subclass entries. An entry at "63A" to "67A" (not
// active) makes the reversal table of QM0072 when it is missing.
//
// Older data is upgraded in place by the ladder (ladder.h): the tables
// added since, the field lists and key rules of its version's path (from
// "62A", from "61A", or the oldest path from "56A" to "60A") and the
// conversions of data whose layout changed; then the distribution codes
// become sets and the statement-matching options record is written. Such
// an upgrade needs the imported statement lines (QMRIMP) empty (37274).
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "QMDIST/layout.h"
#include "QMDISTD/layout.h"
#include "QMDISTH/layout.h"
#include "QMINIT/ladder.h"
#include "QMINIT/layout.h"
#include "activation/activation.h"
#include "activation/progress.h"
#include "activation/tables.h"
#include "activation/versions.h"
#include "framework/chain.h"
#include "framework/forms/process_form.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/session_lines.h"
#include "framework/standalone_slots.h"
#include "framework/subview_tables.h"
#include "framework/view_library.h"
#include "framework/view_record.h"
#include "host/db/app_register.h"
#include "host/db/database.h"
#include "host/db/dictionary.h"
#include "host/db/table.h"
#include "host/runtime/runtime.h"
#include "host/runtime/subview_calls.h"

namespace qm::activation::QMINIT {
namespace {

using namespace framework;
namespace dist = qm::setup::QMDIST;
namespace set_line = qm::setup::QMDISTD;
namespace set_header = qm::setup::QMDISTH;

// ---- The subview list ----

// The open flags of the old batch and transaction views.
inline constexpr std::uint32_t kOldLayoutFlags = 0x098000;

constexpr SubviewEntry View(const char* roto_id, std::uint32_t flags = 0) {
  return {roto_id, flags, 0, 0, 0};
}

constexpr SubviewEntry kSubviews[kSubviewCount] = {
    View("QM0001"), View("QM0003"), View("QM0004"), View("QM0005"), View("QM0008"),
    View("QM0009"), View("QM0010", kOldLayoutFlags), View("QM0011", kOldLayoutFlags),
    View("QM0012", kOldLayoutFlags), View("QM0013", kOldLayoutFlags), View("QM0014"),
    View("QM0015", kOldLayoutFlags), View("QM0016", kOldLayoutFlags),
    View("QM0018", kOldLayoutFlags), View("QM0019"), View("QM0020"), View("QM0021"),
    View("QM0022"), View("QM0023", kOldLayoutFlags), View("QM0024"), View("QM0025"),
    View("QM0026"), View("QM0027"), View("QM0028"), View("QM0029"), View("QM0030"),
    View("QM0031"), View("QM0032"), View("QM0033", kOldLayoutFlags), View("QM0034"),
    View("QM0035"), View("QM0036"), View("QM0037"), View("QM0038"), View("QM0040"),
    View("QM0041"), View("QM0042"), View("QM0043"), View("QM0046"), View("QM0049"),
    View("QM0050"), View("QM0051"), View("QM0403"), View("QM0404"), View("QM0405"),
    View("QM0406"), View("QM0407"), View("QM0408"), View("QM0513"), View("QM0514"),
    View("QM0515"), View("QM0516"), View("QM0517"), View("QM0518"), View("QM0501"),
    View("QM0500"), View("QM0093"), View("QM0053"), View("QM0054"), View("QM0072"),
    View("QM0057"), View("QM0058"), View("QM0059"), View("QM0519"), View("QM0520"),
    View("QM0090"), View("QM0060"), View("QM0061"), View("QM0062"), View("QM0065"),
    View("QM0066"), View("QM0067"), View("QM0068"), View("QM0069"), View("QM0070"),
    View("QM0071"),
    // Declared only: never opened or created by the activation.
    View("QM0900", kOldLayoutFlags), View("QM0901", kOldLayoutFlags),
    View("QM0902", kOldLayoutFlags), View("QM0903", kOldLayoutFlags), View("QM0910"),
    View("QM0911", kOldLayoutFlags), View("QM0912", kOldLayoutFlags),
    View("QM0913", kOldLayoutFlags), View("QM0045"), View("QM0044"), View("QM0002"),
    View("QM0006"), View("QM0007"), View("BK0840"),
};

// The table views in creation order (the first 76 subviews) with the
// message that describes each in the log line.
constexpr std::int32_t kDescriptions[kTableViews] = {
    24,  64,  44,  104, 114, 154, 164, 174, 184, 194, 204, 234, 224, 244, 254, 264,
    274, 284, 294, 304, 314, 434, 324, 334, 344, 354, 624, 374, 134, 384, 394, 404,
    414, 424, 454, 464, 474, 484, 564, 74,  84,  654, 714, 694, 794, 794, 814, 824,
    724, 734, 744, 754, 764, 774, 674, 664, 644, 504, 844, 844, 874, 884, 894, 904,
    914, 924, 450, 934, 944, 990, 995, 134, 137, 940, 940, 148,
};

constexpr std::array<TableView, kTableViews> MakeTables() {
  std::array<TableView, kTableViews> t{};
  for (int i = 0; i < kTableViews; ++i) t[i] = {kSubviews[i].roto_id, kDescriptions[i]};
  return t;
}
constexpr auto kTables = MakeTables();
constexpr TableView kReversalsWeb{"QM0072", 844};

constexpr ViewDefinition MakeDefinition() {
  ViewDefinition d = Definition(kTable);
  d.subviews = kSubviews;
  return d;
}
constexpr ViewDefinition kDefinition = MakeDefinition();
constexpr LibraryConstants kConstants = Constants(kRotoId, "qminit", 534);

Status Open(Instance& in) { return OpenHook(in, kApplication); }
const Hooks kHooks = ActivationViewHooks(Open);
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

void Trace(Activation& a, const char* line) { SessionTrace(a.in, line); }

// ---- Version flags and the extra prerequisite ----

// The rows of a stored table, opened through the store itself (not its
// view, whose open needs other tables in their current layouts); a table
// that cannot be opened counts as empty.
std::int64_t StoredRows(Activation& a, const char* table) {
  std::unique_ptr<host::db::Table> opened;
  std::int64_t rows = 0;
  if (DatabaseOf(a.in)->OpenTable(table, &opened) != 0 || opened->Count(&rows) != 0) return 0;
  return rows;
}

// Upgrades from "62A" or older re-create or re-key the imported statement
// lines: their table must be empty.
Status ExtraPrerequisite(Activation& a) {
  if (From63AOn(a) || StoredRows(a, "QMRIMP") == 0) return 0;
  ErrPost(a.in, kMsgStatementLinesPending);
  return 1;
}

// ---- The register ----

struct Subclass {
  const char* app;
};
constexpr Subclass kSubclasses[] = {{"BK"}, {"AR"}, {"AP"}};
inline constexpr const char* kSubclassSelector = "11";

// Removes a subclass entry when there is one.
Status RemoveSubclass(Activation& a, const char* app) {
  host::db::Database& db = *DatabaseOf(a.in);
  host::db::RegisterEntry old;
  Status s = host::db::RegisterFind(db, app, kSubclassSelector, kApplication, &old);
  if (s == host::status::kOk) s = host::db::RegisterRemove(db, app, kSubclassSelector, kApplication);
  if (s == host::status::kNotFound) s = 0;
  return s != 0 ? DbFail(a.in, s) : 0;
}

// The subclass entries "BK", "AR", "AP", each added when missing: the whole
// work of a re-activation and of a company at "67A" and active.
Status ActivateSubClasses(Activation& a) {
  Trace(a, "ActivateSubClasses");
  host::db::Database& db = *DatabaseOf(a.in);
  for (const Subclass& sub : kSubclasses) {
    host::db::RegisterEntry entry;
    Status s = host::db::RegisterFind(db, sub.app, kSubclassSelector, kApplication, &entry);
    if (s == host::status::kOk) continue;
    if (s == host::status::kNotFound)
      s = host::db::RegisterAdd(db, {sub.app, kSubclassSelector, kApplication, kDataVersion, true});
    if (s != 0) {
      DbFail(a.in, s);
      return kFailed;
    }
  }
  return 0;
}

// Inside the register step, once the own entry is written: the old
// subclass entries go and are written afresh.
Status AfterOwnEntry(Activation& a) {
  for (const char* app : {"BK", "AP", "AR"})
    if (const Status s = RemoveSubclass(a, app); s != 0) return s;
  return ActivateSubClasses(a);
}

// ---- Options records ----

// A new record of the view on `slot` with its own defaults, written in
// instance mode 6; a record of that key kept from before stays as it is.
Status NewOptionsRecord(Activation& a, int slot) {
  if (host::IsError(standalone::SubviewEnsureOpen(a.in, slot))) return kFailed;
  const ViewRecord options(standalone::SubviewPair(a.in, slot));
  Chain c;
  c.Run(::SvInit, options).Mode(options, kModeNoChecks, true);
  if (!c.failed() && SvRead(options.view()) != 0) {
    c.Run(::SvInit, options).Run(::SvInsert, options).Run(::SvPost, options);
  }
  standalone::SubviewClose(a.in, slot);
  return c.failed() ? c.status() : 0;
}

// ---- Distribution codes to distribution sets ----

// The fields of an old distribution code a set line takes, by name.
struct CopiedField {
  std::int32_t from, to;
};
constexpr CopiedField kLineFields[] = {
    {dist::SRCECODE, set_line::SRCECODE},     {dist::DFLTDESC, set_line::DFLTDESC},
    {dist::ACCTDFLT, set_line::ACCTDFLT},     {dist::DFTAXCODE, set_line::DFTAXCODE},
    {dist::DFAMOUNT, set_line::DFAMOUNT},     {dist::DFCOMMENTS, set_line::DFCOMMENTS},
    {dist::ACCTDFLTUF, set_line::ACCTDFLTUF}, {dist::PUTXCLASS1, set_line::PUTXCLASS1},
    {dist::PUTXCLASS2, set_line::PUTXCLASS2}, {dist::PUTXCLASS3, set_line::PUTXCLASS3},
    {dist::PUTXCLASS4, set_line::PUTXCLASS4}, {dist::PUTXCLASS5, set_line::PUTXCLASS5},
    {dist::PUTXINCL1, set_line::PUTXINCL1},   {dist::PUTXINCL2, set_line::PUTXINCL2},
    {dist::PUTXINCL3, set_line::PUTXINCL3},   {dist::PUTXINCL4, set_line::PUTXINCL4},
    {dist::PUTXINCL5, set_line::PUTXINCL5},   {dist::SATXCLASS1, set_line::SATXCLASS1},
    {dist::SATXCLASS2, set_line::SATXCLASS2}, {dist::SATXCLASS3, set_line::SATXCLASS3},
    {dist::SATXCLASS4, set_line::SATXCLASS4}, {dist::SATXCLASS5, set_line::SATXCLASS5},
    {dist::SATXINCL1, set_line::SATXINCL1},   {dist::SATXINCL2, set_line::SATXINCL2},
    {dist::SATXINCL3, set_line::SATXINCL3},   {dist::SATXINCL4, set_line::SATXINCL4},
    {dist::SATXINCL5, set_line::SATXINCL5},   {dist::SWFORADJ, set_line::SWFORADJ},
};

// Each distribution code becomes a set header (its first row's code and
// description) with one line for each of its rows; then the old table is
// dropped. Every status counts: a conversion that fails fails the run.
Status ConvertDistributionCodes(Activation& a) {
  Instance& in = a.in;
  host::db::TableDef stored;
  if (host::db::ReadLayout(*DatabaseOf(in), dist::kTable, &stored) == host::db::kTableNotFound)
    return 0;  // an upgraded company whose codes were converted before
  // A table without rows (a first activation's, made by this run) has
  // nothing to convert: the store drops it, as the view's Drop would,
  // without the code and set views being loaded and opened.
  std::int64_t codes_held = 1;
  {
    std::unique_ptr<host::db::Table> table;
    const Status s = DatabaseOf(in)->OpenTable(dist::kTable, &table);
    if (s != 0 || table->Count(&codes_held) != 0) codes_held = 1;
  }
  if (codes_held == 0) {
    const Status s = DatabaseOf(in)->DropTable(dist::kTable);
    return s != 0 ? DbFail(in, s) : 0;
  }
  for (int slot : {kDistributionCodesSlot, kSetHeaderSlot, kSetLineSlot})
    if (host::IsError(standalone::SubviewEnsureOpen(in, slot))) return kFailed;
  const standalone::ComposeRow compose[] = {{kSetHeaderSlot, 1, {kSetLineSlot}},
                                            {kSetLineSlot, 1, {kSetHeaderSlot}}};
  if (const Status s = standalone::SubviewsCompose(in, compose); host::IsError(s)) return s;
  const ViewRecord codes(standalone::SubviewPair(in, kDistributionCodesSlot));
  const ViewRecord header(standalone::SubviewPair(in, kSetHeaderSlot));
  const ViewRecord line(standalone::SubviewPair(in, kSetLineSlot));
  Chain c;
  c.Mode(line, kModeNoChecks).Run(::SvInit, codes).Then([&] { return SvOrder(codes.view(), 0); })
      .Then([&] { return SvBrowse(codes.view(), "", 1); });
  std::string previous(6, ' ');
  bool pending = false;
  while (!c.failed() && SvFetch(codes.view()) == 0) {
    const std::string code = codes.Raw(dist::DISTCODE);
    if (code != previous) {
      if (pending) c.Run(::SvInsert, header);
      c.Run(::SvInit, header)
          .CopyFrom(header, codes, dist::DISTCODE, set_header::DISTCODE)
          .CopyFrom(header, codes, dist::DISTDESC, set_header::DISTDESC);
      previous = code;
      pending = true;
    }
    c.Run(::SvInit, line).CopyFrom(line, codes, dist::DISTCODE, set_line::DISTCODE);
    for (const CopiedField& f : kLineFields) c.CopyFrom(line, codes, f.from, f.to);
    c.Run(::SvInsert, line).Run(::SvPost, line);
  }
  if (pending) c.Run(::SvInsert, header);
  for (int slot : {kSetLineSlot, kSetHeaderSlot, kDistributionCodesSlot})
    standalone::SubviewClose(in, slot);
  if (c.failed()) return c.status();
  const Status s = SubviewTableDrop(in, dist::kRotoId);
  return host::IsError(s) ? DbFail(in, s) : 0;
}

// ---- The steps ----

Status Create(Activation& a) { return CreateTables(a, kTables, 100); }

Status AfterFirst(Activation& a) {
  if (From63AOn(a)) return 0;
  Status s = NewOptionsRecord(a, kOptionsSlot);
  if (!host::IsError(s)) s = ConvertDistributionCodes(a);
  if (!host::IsError(s)) s = NewOptionsRecord(a, kMatchingOptionsSlot);
  return host::IsError(s) ? s : 0;
}

Status AfterUpgrade(Activation& a) {
  if (From63AOn(a)) return 0;
  Status s = ConvertDistributionCodes(a);
  if (!host::IsError(s)) s = NewOptionsRecord(a, kMatchingOptionsSlot);
  return host::IsError(s) ? s : 0;
}

// The table added at "67A", made when it is missing.
Status CreateNewViews6701(Activation& a) {
  Trace(a, "CreateNewViews_6701");
  if (CreateMissingTable(a, kReversalsWeb) == kTableNotCreated) return kFailed;
  Trace(a, "CreateNewViews_6701 - Success");
  return 0;
}

bool Has(const Activation& a, std::uint32_t flag) { return (a.state.version_flags & flag) != 0; }

// The table views of `roto_ids`, each made when it is missing.
Status MissingTables(Activation& a, std::initializer_list<const char*> roto_ids) {
  for (const char* id : roto_ids) {
    const TableView* view = nullptr;
    for (const TableView& t : kTables)
      if (std::string_view(t.roto_id) == id) view = &t;
    if (view == nullptr || CreateMissingTable(a, *view) == kTableNotCreated) return kFailed;
  }
  return 0;
}

// The tables added at "63A": the statement import history and matches,
// the distribution sets and the statement-matching options.
Status CreateNewViews63(Activation& a) {
  Status s = CreateNewViews6701(a);
  if (host::IsError(s)) return s;
  ProgressSet(a, 2);
  return MissingTables(a, {"QM0065", "QM0066", "QM0067", "QM0068", "QM0069", "QM0070",
                           "QM0071"});
}

// Runs the steps in order until one fails; a failure is kFailed.
class Steps {
 public:
  explicit Steps(Activation& a) : a_(a) {}
  bool ok() const { return status_ == 0; }
  Status status() const { return status_; }
  Steps& Progress(int value) {
    if (ok()) {
      ProgressSet(a_, value);
      ProgressStep(a_);
    }
    return *this;
  }
  Steps& Run(Status (*step)(Activation&)) {
    if (ok() && host::IsError(step(a_))) status_ = kFailed;
    return *this;
  }
  Steps& Fields(const FieldList& list) {
    if (ok() && host::IsError(AddFields(a_, list))) status_ = kFailed;
    return *this;
  }
  // A key rule; its refusal posts 37278 with `text`.
  Steps& Keys(KeyRule rule, const char* text) {
    if (ok() && host::IsError(ApplyKeyRule(a_, rule))) {
      ErrPost(a_.in, kMsgNotRebuilt, MessageArg::Text(text));
      status_ = kFailed;
    }
    return *this;
  }

 private:
  Activation& a_;
  Status status_ = 0;
};

inline constexpr const char* kHeaderText = "Transaction Header Table";
inline constexpr const char* kHistoryText = "History Header Table";
inline constexpr const char* kDetailText = "Transaction Detail Table";

// From "62A": the fields and keys added at "63A", the entry dates of the
// imported statement lines and the registration numbers.
Status Path62A(Activation& a) {
  constexpr int kBefore[] = {15, 20, 25, 30, 35, 40, 45, 47, 50, 55, 55, 55, 55};
  Steps steps(a);
  const auto lists = Lists62A();
  for (std::size_t i = 0; i < lists.size(); ++i) steps.Progress(kBefore[i]).Fields(lists[i]);
  steps.Progress(57).Keys(KeyRule::kT2, kHeaderText)
      .Progress(60).Keys(KeyRule::kH2, kHistoryText)
      .Progress(65).Keys(KeyRule::kD1, kDetailText)
      .Progress(70).Keys(KeyRule::kR1, "Pairline Transaction Table")
      .Progress(75).Run(EntryDates)
      .Progress(85).Run(MiscellaneousRegistration)
      .Progress(90).Run(PayeeRegistration);
  if (steps.ok()) {
    ProgressSet(a, 95);
    Trace(a, "bUpgradeDatabaseFrom61A -3");
    ProgressSet(a, 99);
    ProgressStep(a);
  }
  return steps.status();
}

// From "61A": the fields of "62A" and "63A", the record types' table, the
// statement formats rebuilt, the statement lines and the reversals made
// afresh, the keys, the registration numbers.
Status Path61A(Activation& a) {
  // The progress after each list (0: none); list 9 is followed by two.
  constexpr int kAfter[] = {10, 15, 0, 20, 25, 30, 35, 40, 45, 55, 0, 60, 65, 70, 75, 0, 0, 0, 0, 80};
  Steps steps(a);
  const auto lists = Lists61A();
  for (std::size_t i = 0; i < lists.size(); ++i) {
    steps.Fields(lists[i]);
    if (kAfter[i] != 0) steps.Progress(kAfter[i]);
    if (i == 8) steps.Progress(50);
  }
  steps.Progress(85);
  if (steps.ok() && host::IsError(MissingTables(a, {"QM0062"}))) return kFailed;
  steps.Progress(85).Run(StatementFormats).Keys(KeyRule::kZ1, "ZQ Defaults Table")
      .Run(RecreateStatementLines).Run(RecreateReversals);
  if (steps.ok()) ProgressStep(a);
  steps.Keys(KeyRule::kT2, kHeaderText).Keys(KeyRule::kH2, kHistoryText)
      .Keys(KeyRule::kD1, kDetailText).Run(MiscellaneousRegistration).Run(PayeeRegistration);
  return steps.status();
}

// From "56A" to "60A": the tables, fields and keys added since, the
// unformatted references, the statement formats, the statement lines and
// the reversals made afresh, the registration numbers.
Status PathOldest(Activation& a) {
  ProgressSet(a, 25);
  if (host::IsError(MissingTables(a, {"QM0057", "QM0058", "QM0090", "QM0059", "QM0519",
                                      "QM0520", "QM0060", "QM0061", "QM0062"})))
    return kFailed;
  Steps steps(a);
  for (const FieldList& list : ListsOldest()) {
    steps.Fields(list);
    if (steps.ok()) ProgressStep(a);
  }
  steps.Keys(KeyRule::kT1, kHeaderText).Keys(KeyRule::kH1, kHeaderText)
      .Keys(KeyRule::kG1, "GL Detail Table").Keys(KeyRule::kZ1, "ZQ Defaults Table")
      .Run(RecreateStatementLines).Run(RecreateReversals)
      .Keys(KeyRule::kT2, kHeaderText).Keys(KeyRule::kD1, kDetailText)
      .Run(UnformattedReferences).Run(StatementFormats)
      .Run(MiscellaneousRegistration).Run(PayeeRegistration);
  return steps.status();
}

Status Upgrade(Activation& a) {
  ProgressOpen(a, kMsgCreatingTables);
  Status s = kFailed;
  if (From63AOn(a)) {
    Trace(a, "bUpgradeDatabaseTo6701");
    ProgressSet(a, 89);
    ProgressStep(a);
    s = CreateNewViews6701(a);
  } else if (Has(a, kFlag62A)) {
    Trace(a, "bUpgradeDatabaseFrom62A -2");
    s = CreateNewViews63(a);
    if (!host::IsError(s)) s = Path62A(a);
  } else {
    Trace(a, "bUpgradeDatabaseFrom62A -1");
    s = CreateNewViews63(a);
    if (!host::IsError(s)) s = Has(a, kFlag61A) ? Path61A(a) : PathOldest(a);
    if (!host::IsError(s)) {
      ProgressSet(a, 96);
      Trace(a, "bUpgradeDatabaseFrom61A -2");
      Trace(a, "bUpgradeDatabaseFrom61A -3");
      ProgressSet(a, 99);
      ProgressStep(a);
    }
  }
  ProgressClose(a);
  return host::IsError(s) ? kFailed : 0;
}

const ActivationLibrary kActivation{
    .view = kLibrary,
    .roto_id = kRotoId,
    .app = kApplication,
    .owner = "QMINIT",
    .progress_maximum = 100,
    .step_ceiling = 96,
    .traces = true,
    .refused_up_to = "55A",
    .same_version_flags = kFlags63AOn,
    .version_flag = VersionFlag,
    .extra_prerequisite = ExtraPrerequisite,
    .create = Create,
    .upgrade = Upgrade,
    .after_own_entry = AfterOwnEntry,
    .after_first = AfterFirst,
    .after_upgrade = AfterUpgrade,
    .refresh = ActivateSubClasses,
};

}  // namespace
}  // namespace qm::activation::QMINIT

QM_VIEW_LIBRARY_FORM_ENTRY_POINTS(qm::activation::QMINIT::kLibrary, qm::framework::kProcessForm)
QM_ACTIVATION_EXPORTS(qm::activation::QMINIT::kActivation)
