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
// The older upgrade paths (from "56A" to "62A") are refused by the
// prerequisite check with message 37275 until they are built; a company
// whose imported statement lines (QMRIMP) hold rows is refused first with
// 37274, as those paths need it empty.
#include <cstdint>
#include <string>
#include <string_view>

#include "QMDIST/layout.h"
#include "QMDISTD/layout.h"
#include "QMDISTH/layout.h"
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
#include "host/runtime/runtime.h"
#include "host/runtime/subview_calls.h"

namespace qm::activation::QMINIT {
namespace {

using namespace framework;
namespace dist = qm::setup::QMDIST;
namespace set_line = qm::setup::QMDISTD;
namespace set_header = qm::setup::QMDISTH;

// A step's failure as the ladder answers it.
inline constexpr Status kFailed = 1000;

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

// Upgrades from "62A" or older need QMRIMP empty; those paths are not
// built yet either, so they are refused here before anything changes.
Status ExtraPrerequisite(Activation& a) {
  if (From63AOn(a)) return 0;
  if (TableRows(a, "QM0042") > 0) {
    ErrPost(a.in, kMsgStatementLinesPending);
    return 1;
  }
  host::db::RegisterEntry entry;
  host::db::RegisterFind(*a.in.database, kApplication, "00", kApplication, &entry);
  ErrPost(a.in, kMsgUpgradeNotBuilt, MessageArg::Text(entry.version));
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
  host::db::Database& db = *a.in.database;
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
  host::db::Database& db = *a.in.database;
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
// instance mode 6.
Status NewOptionsRecord(Activation& a, int slot) {
  if (host::IsError(standalone::SubviewEnsureOpen(a.in, slot))) return kFailed;
  const ViewRecord options(standalone::SubviewPair(a.in, slot));
  Chain c;
  c.Run(::SvInit, options).Mode(options, kModeNoChecks, true).Run(::SvInsert, options)
      .Run(::SvPost, options);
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

Status Upgrade(Activation& a) {
  ProgressOpen(a, kMsgCreatingTables);
  Status s = kFailed;
  if (From63AOn(a)) {
    Trace(a, "bUpgradeDatabaseTo6701");
    ProgressSet(a, 89);
    ProgressStep(a);
    s = CreateNewViews6701(a);
  }
  ProgressClose(a);
  return s;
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
