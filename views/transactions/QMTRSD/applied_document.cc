// QM0020 transaction applied document (table QMTRSD) and, built with
// QM_HISTORY, QM0025 history applied document (table QMHSSD): the documents
// a transaction detail line applied, composed under the line (QM0019, in
// history QM0024), with their adjustments (QM0021, QM0026) below them. A
// new record takes the line's key and starts unapplied, dated today.
#ifndef QM_HISTORY
#define QM_HISTORY 0
#endif
#if QM_HISTORY
#include "QMHSSD/layout.h"
#define QM_TABLE QMHSSD
#else
#include "QMTRSD/layout.h"
#define QM_TABLE QMTRSD
#endif
#include <vector>

#include "framework/forms/single_block.h"
#include "framework/forms/sub_detail.h"
#include "framework/view_library.h"
#include "views/transactions/shared/record_view.h"

namespace qm::transactions::QM_TABLE {
namespace {

using namespace framework;

constexpr std::array<FieldEntry, kLastField + 1> kFields =
    RecordFields<kLastField>(kStored, {}, kDescriptions);
constexpr auto kExposed = AllFields<kLastField>();

// Slot 0 the composed line; slot 1 the adjustments, to which row steps
// cascade their revisions.
constexpr SubviewEntry kSubviews[] = {Sub(QM_HISTORY ? "QM0024" : "QM0019"),
                                      Sub(QM_HISTORY ? "QM0026" : "QM0021")};

constexpr ViewDefinition kDefinition{
    {kTable, kLength, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};
constexpr LibraryConstants kConstants{
    kRotoId, kSourceName, "67A", host::core::Date{20240101}, kDescriptions, kDescriptions, 31, 15,
    QM_HISTORY ? 1025 : 1020, {kSlotParent, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// The line's key (its fields 1 to 4) comes first; the key segments after
// it follow the initialised record.
constexpr int kFromParent = 4;

// The line's initialisation sets PAYNUMBER and DOCTYPE to 0. While a line
// is composed in key order 0, the key segments after the line's own that
// the template keeps as the parent link (DOCNUMBER, PAYNUMBER) stay as the
// blanking kept them: a put of PAYNUMBER re-initialises the record, and
// must not lose the value just put.
Status RecordDefaults(Instance& in) {
  const auto& key0 = in.def().keys[0].fields;
  const bool keeps = ParentLinked(in) && KeyOf(in) == 0;
  std::vector<std::vector<std::uint8_t>> kept;
  for (int i = kFromParent; keeps && i < ParentLinkSegments(in); ++i) {
    const std::uint8_t* p = in.FieldPtr(key0[i]);
    kept.emplace_back(p, p + FieldOf(in.def(), key0[i]).size);
  }
  const Status s = SubDetailRecordInit(in);
  for (std::size_t i = 0; i < kept.size(); ++i)
    std::copy(kept[i].begin(), kept[i].end(), in.FieldPtr(key0[kFromParent + i]));
  return s;
}

Hooks MakeHooks() {
  Hooks h;
  h.record_init = SbRecordInit<RecordDefaults, NoChangeRule, kFromParent>;
  h.calc_fields = SbRowLoaded;
  h.field_changed = h.field_changed_short = ShortPutKeyChange<NoChangeRule>;
  h.insert = SbInsert;
  h.update = SbUpdate;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::transactions::QM_TABLE

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::transactions::QM_TABLE::kLibrary)
