// QM0036 QM G/L entry (table QMGLEN): one row per entry a posting run
// posted, composed under its sequence's control row (QM0034) with its lines
// (QM0035) under it. Inserting or deleting an entry moves the control row's
// NENTRIES and NEXTENTRY (at once, or at the view's Post while the caller
// holds the count). A table made with two keys gets the third at its next
// Open.
#include "QMGLCO/layout.h"
#include "QMGLEN/layout.h"
#include "framework/forms/single_block.h"
#include "framework/operations.h"
#include "framework/routines.h"
#include "framework/status_rules.h"
#include "framework/view_library.h"
#include "host/db/filter.h"
#include "views/transactions/shared/record_view.h"

namespace qm::glentries::QMGLEN {
namespace {

using namespace framework;
namespace control = glentries::QMGLCO;
using transactions::FillToday;
using transactions::KeyCopy;
using transactions::Sub;

constexpr std::array<FieldEntry, kLastField + 1> kFields =
    transactions::RecordFields<kLastField>(kStored, {}, kDescriptions);
constexpr auto kExposed = transactions::AllFields<kLastField>();

constexpr SubviewEntry kSubviews[] = {Sub("QM0034"), Sub("QM0035"), Sub("QM0003")};

// The entry count rides on ESEQUENCE (the roll-up hook counts entries, it
// never adds the field).
constexpr RollupPair kRollups[] = {{ESEQUENCE, control::NENTRIES}};

constexpr ViewDefinition kDefinition{
    {kTable, kLength, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {},
    kRollups};
constexpr LibraryConstants kConstants{
    kRotoId, kSourceName, "67A", host::core::Date{20240101}, kDescriptions, kDescriptions, 31, 15,
    18, {kSlotParent, 1, kSlotNone, kSlotNone, kSlotNone}};

constexpr KeyCopy kFromControl[] = {{BSEQUENCE, control::BSEQUENCE},
                                    {ESEQUENCE, control::NEXTENTRY}};

Status RecordDefaults(Instance& in) {
  SetFieldInt32(in, BSEQUENCE, 1);
  SetFieldInt32(in, ESEQUENCE, 1);
  SetFieldInt32(in, PSEQUENCE, 1);
  SetFieldInt32(in, ABATCHNUM, 1);
  SetFieldInt32(in, AENTRYNUM, 1);
  FillToday(in, TRANSDATE);
  SetFieldText(in, FISCYEAR, "2010");
  SetFieldText(in, FISCPERIOD, "01");
  const Status s = transactions::TakeParentKey(in, kFromControl);
  if (IsError(s) || !transactions::GenerateRequested(in)) return s;
  return transactions::NextLastSegment(in);
}

// Moves the stored control row's NENTRIES by `step` and sets NEXTENTRY one
// above it: the row is read as stored through the composed control view
// and updated at once.
Status ControlCountMove(Instance& in, std::int32_t sequence, std::int32_t step) {
  const QmViewHandle parent = ComposedPair(in, 0);
  Status s = ::SvPut(parent, control::BSEQUENCE, &sequence, sizeof sequence, 0);
  if (!IsError(s)) s = ::SvRead(parent);
  std::int32_t count = 0;
  if (!IsError(s)) s = ::SvGet(parent, control::NENTRIES, &count, sizeof count);
  if (IsError(s)) return s;
  count += step;
  const std::int32_t next = count + 1;
  s = ::SvPut(parent, control::NENTRIES, &count, sizeof count, 0);
  if (!IsError(s)) s = ::SvPut(parent, control::NEXTENTRY, &next, sizeof next, 0);
  if (!IsError(s)) s = ::SvUpdate(parent);
  return s;
}

// The count held in instance mode kModeCountHeld: the sequence whose
// control row waits for it, and how many of its entries the table held
// before the first insert or delete held. Post moves NENTRIES by what the
// table gained since, so an insert taken back by a rolled-back savepoint
// counts for nothing. Close drops what was not posted.
struct HeldCount {
  bool held = false;
  std::int32_t sequence = 0;
  std::int64_t before = 0;
};

Status EntriesOfSequence(Instance& in, std::int32_t sequence, std::int64_t* out) {
  const host::db::SqlClause where{"\"BSEQUENCE\" = ?", {std::int64_t{sequence}}};
  const Status s = TableOf(in)->Count(where, out);
  return DbIsError(s) ? DbFail(in, s) : 0;
}

// An insert (+1) or delete (-1) of an entry of `sequence`, already in the
// table: the first one starts the hold. Entries of another sequence than the
// one held move their control row at once. The control record is left on
// the sequence, as the stored row's read leaves it, so that the next entry
// initialised takes it (the reset of the entry's initialisation gives the
// control record its defaults).
Status CountHold(Instance& in, std::int32_t sequence, std::int32_t step) {
  HeldCount& h = ViewStateOf<HeldCount>(in);
  if (h.held && h.sequence != sequence) return ControlCountMove(in, sequence, step);
  if (!h.held) {
    std::int64_t now = 0;
    if (const Status s = EntriesOfSequence(in, sequence, &now); IsError(s)) return s;
    h = {true, sequence, now - step};
  }
  return ::SvPut(ComposedPair(in, 0), control::BSEQUENCE, &sequence, sizeof sequence, 0);
}

// Post: the held count into the control row, in one update (none when the
// table holds as many of the sequence's entries as before).
Status CountPost(Instance& in) {
  HeldCount& h = ViewStateOf<HeldCount>(in);
  if (!h.held) return 0;
  std::int64_t now = 0;
  Status s = EntriesOfSequence(in, h.sequence, &now);
  if (IsError(s)) return s;
  if (now != h.before && transactions::ParentComposed(in))
    s = ControlCountMove(in, h.sequence, static_cast<std::int32_t>(now - h.before));
  if (!IsError(s)) h = HeldCount{};
  return s;
}

// NENTRIES counts the entries: one more at an insert, one less at a delete,
// unchanged at an update; NEXTENTRY is always one above it. The undo of a
// failed step (old and new exchanged) takes back what the step did.
//
// The count is taken from the control row as stored and written back at
// once: initialising an entry cancels the composed control row (the entry
// form's subview reset), so a count left in its record would be lost before
// anyone updated it, and the row would end up deleted as empty. In instance
// mode kModeCountHeld the view holds the count itself until its Post.
Status Rollup(Instance& in, std::int32_t parent_field, std::int32_t operation,
              std::int32_t own_field, const std::uint8_t*, const std::uint8_t* new_value) {
  transactions::TraceLine(in, "QMGLEN 1");
  if (parent_field != control::NENTRIES || operation == QM_OP_UPDATE ||
      !transactions::ParentComposed(in))
    return 0;
  transactions::TraceLine(in, "QMGLEN 2");
  const std::int32_t sequence = FieldInt32(in, BSEQUENCE);
  const int step = new_value == in.FieldPtr(own_field) ? 1 : -1;
  const std::int32_t change = operation == QM_OP_INSERT ? step : -step;
  return in.InMode(kModeCountHeld) ? CountHold(in, sequence, change)
                                   : ControlCountMove(in, sequence, change);
}

Status RevisionEvent(Instance& in, std::int32_t operation) {
  return operation == QM_OP_REVISION_POST ? CountPost(in) : 0;
}

// Tables made before the consolidation's order was a key get it (key 2,
// unique) at the first Open; the table then opens as defined. A key the
// store refuses fails the Open.
Status EnsureConsolidationKey(Instance& in) {
  return host::DbSucceeded(StoredKeyEnsure(in, 2)) ? 0 : host::status::kError;
}

Hooks MakeHooks() {
  Hooks h;
  h.table_prepare = EnsureConsolidationKey;
  h.record_init = RecordDefaults;
  h.rollup = Rollup;
  h.revision_event = RevisionEvent;
  ShortPutWithoutRule(h);
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::glentries::QMGLEN

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::glentries::QMGLEN::kLibrary)
