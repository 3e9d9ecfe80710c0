// QM0034 QM G/L control row (table QMGLCO): one row per posting sequence,
// with the sequence's entries (QM0036) composed under it. The entries keep
// NENTRIES and NEXTENTRY (their roll-up); a new row starts at the options'
// next posting sequence.
#include "QMGLCO/layout.h"
#include "framework/compose/compose_routines.h"
#include "framework/forms/single_block.h"
#include "framework/message_posting.h"
#include "framework/view_library.h"
#include "views/glentries/shared/gl_views.h"
#include "host/db/database.h"
#include "views/transactions/shared/record_view.h"

namespace qm::glentries::QMGLCO {
namespace {

using namespace framework;
using transactions::Sub;

constexpr std::array<FieldEntry, kLastField + 1> kFields =
    transactions::RecordFields<kLastField>(kStored, {}, kDescriptions);
constexpr auto kExposed = transactions::AllFields<kLastField>();

// The entries (composed child), then the options the default reads.
enum Slot : int { kEntries, kOptions };
constexpr SubviewEntry kSubviews[] = {Sub("QM0036"), Sub("QM0001")};

constexpr ViewDefinition kDefinition{
    {kTable, kLength, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};
constexpr LibraryConstants kConstants{
    kRotoId, kSourceName, "67A", host::core::Date{20240101}, kDescriptions, kDescriptions, 31, 15,
    17, {1, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// The options' next posting sequence as last read, and where: inside one
// write transaction of the instance's connection (no other connection can
// write the file), with no write of the options table and nothing that
// spoils every read (a rollback) since, the stored row is as it was read.
struct OptionsRead {
  bool known = false;
  std::int32_t next = 0;
  std::uint64_t hold = 0;
  host::db::Database::WriteStamp stamp;
};

bool StillAsRead(Instance& in, OptionsRead& read) {
  host::db::Database* db = DatabaseOf(in);
  if (!read.known || db == nullptr || read.hold != db->hold_serial() || !db->WriteHeld())
    return false;
  return db->StillGood(db->RowWritesOf(options::kTable), &read.stamp,
                       [](std::int64_t) { return true; });
}

void RememberRead(Instance& in, OptionsRead& read, std::int32_t next) {
  host::db::Database* db = DatabaseOf(in);
  read.known = db != nullptr && db->WriteHeld();
  if (!read.known) return;
  read.next = next;
  read.hold = db->hold_serial();
  read.stamp = db->StampOf(db->RowWritesOf(options::kTable));
}

// BSEQUENCE starts at the options' next posting sequence, read through the
// view's own options subview; an unreadable options record leaves it 0
// after message 37306. The subview stays open until the view closes: every
// initialisation reads the options again (a posting run initialises the row
// once per entry it posts, and opening the options view each time was a
// tenth of the run's time), unless the stored options row cannot have
// changed since the last read (OptionsRead).
void SequenceDefault(Instance& in) {
  OptionsRead& read = ViewStateOf<OptionsRead>(in);
  if (StillAsRead(in, read)) {
    SetFieldInt32(in, BSEQUENCE, read.next);
    return;
  }
  read.known = false;
  std::int32_t next = 0;
  QmViewHandle options{};
  Status s = SubviewEnsureOpen(in, kOptions);
  if (!IsError(s)) {
    options = ComposedPair(in, kOptions);
    s = ReadOptions(options);
  }
  if (!IsError(s)) s = ::SvGet(options, options::NPSTSEQN, &next, sizeof next);
  if (IsError(s)) {
    next = 0;
    ErrPost(in, 37306, MessageArg::Text("QMOPTIO"));
  } else {
    RememberRead(in, read, next);
  }
  SetFieldInt32(in, BSEQUENCE, next);
}

Status RecordDefaults(Instance& in) {
  SequenceDefault(in);
  SetFieldInt16(in, FUNCCURDEC, 2);
  SetFieldInt32(in, NENTRIES, 0);
  SetFieldInt32(in, NEXTENTRY, 1);
  return 0;
}

Hooks MakeHooks() {
  Hooks h;
  h.record_init = RecordDefaults;
  ShortPutWithoutRule(h);
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::glentries::QMGLCO

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::glentries::QMGLCO::kLibrary)
