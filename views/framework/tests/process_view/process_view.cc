// The test process view: tables, hooks and exports.
#include "process_view/process_view.h"

#include <cstring>
#include <string>

#include "framework/compose/compose_routines.h"
#include "framework/forms/process_form.h"
#include "framework/meters.h"
#include "framework/routines.h"
#include "host/runtime/subview_calls.h"

namespace qm::framework::processview {
namespace {

using host::core::FieldType;

// Implements a process view with three commands: adding two parameters, inserting rows into
// another view under a progress meter, and sending itself a nested Read. A Process request reaches
// RunCommand, which picks the branch from PROCESSCMD and leaves its outcome in RESULT. Puts pass
// through LoggedPut, which records them in the session before deciding on them. kHooks joins these
// routines, and the entry points at the end pair the library with the process form.
constexpr FieldRecord kStored[] = {
    {"PROCESSCMD", 0, 2, FieldType::kInt16, 0},
    {"PARAM1", 2, 4, FieldType::kInt32, 0},
    {"PARAM2", 6, 4, FieldType::kInt32, 0},
    {"RESULT", 10, 4, FieldType::kInt32, 0},
};
constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    {16901, 0, 0, nullptr, nullptr, 0, 0},
    {16902, 0, 1, nullptr, nullptr, 0, 0},
    {16903, 0, 2, nullptr, nullptr, 0, 0},
    {16904, 0, 3, nullptr, nullptr, 0, 0},
};
constexpr std::int32_t kExposed[] = {1, 2, 3, 4};
// InsertRows opens slot 1 by this index, so QT0403 must stay second.
constexpr SubviewEntry kSubviews[] = {{"", 0, 0, 0, 0}, {"QT0403", 0, 0, 0, 0}};

constexpr ViewDefinition kDefinition{
    {"QTPROC", 14, kStored}, {nullptr, 0, {}}, kFields, kExposed, {}, kSubviews, {}, {}};

constexpr LibraryConstants kConstants{
    kRotoId, "qtproc", "56A", host::core::Date{20240101}, 16900, 16900, 31, 31, 0,
    {kSlotParent, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

std::int32_t Int32(Instance& in, std::int32_t field) {
  std::int32_t v = 0;
  VwGet(in, field, &v, sizeof v);
  return v;
}

Status PutText(QmViewHandle v, std::int32_t field, const std::string& text) {
  return SvPut(v, field, text.data(), static_cast<std::int32_t>(text.size()), 0);
}

// Command 2: PARAM1 rows of the test view in one transaction.
Status InsertRows(Instance& in) {
  if (!MeterOpen(in, 0, 1, 0)) {
    PostViewMessage(in, kMeterRefused);
    return 0;
  }
  // From here an error in s skips the later steps instead of returning, so that the meter is still
  // closed at the end.
  Status s = SubviewEnsureOpen(in, 1);
  if (!IsError(s)) s = TransactionBegin(in);
  const QmViewHandle rows = ComposedPair(in, 1);
  const std::int32_t count = Int32(in, kParam1);
  for (std::int32_t i = 1; i <= count && !IsError(s); ++i) {
    s = Merge(s, SvInit(rows));
    for (auto [field, text] : {std::pair{1, "000001"}, {2, "00001"}, {3, "0000000200"}})
      s = Merge(s, PutText(rows, field, text));
    // Field 4 sets the rows apart: the other three get the same text each time, so F1, F2 and so
    // on keep the keys distinct.
    s = Merge(s, PutText(rows, 4, "F" + std::to_string(i)));
    if (!IsError(s)) s = Merge(s, SvInsert(rows));
    // An answer of 1 means the user cancelled. This path returns early, so it has to roll back and
    // close the meter itself.
    if (!IsError(s) && MeterText(in, 0, std::to_string(i)) == 1) {
      TransactionRollback(in);
      MeterClose(in);
      return 9004;
    }
  }
  // If the subview or the begin failed, there may be no transaction to end.
  if (InTransaction(in)) s = Merge(s, IsError(s) ? TransactionRollback(in)
                                                        : TransactionCommit(in));
  MeterClose(in);
  // Written only after the commit has succeeded, so a failed or cancelled run leaves RESULT as it
  // was.
  if (!IsError(s)) VwPut(in, kResult, &count, sizeof count, false);
  return s;
}

Status RunCommand(Instance& in) {
  std::int16_t command = 0;
  VwGet(in, kCommand, &command, sizeof command);
  switch (command) {
    case 1: {
      const std::int32_t sum = Int32(in, kParam1) + Int32(in, kParam2);
      return VwPut(in, kResult, &sum, sizeof sum, false);
    }
    case 2:
      return InsertRows(in);
    case 3: {
      // A Read of its own record, nested: answered by the process form.
      QmRequest read{};
      read.operation = QM_OP_READ;
      const std::int32_t status = RunOwn(in, read);
      return VwPut(in, kResult, &status, sizeof status, false);
    }
    default:
      PostViewMessage(in, msg::kInvalidValue, MessageArg::Text("PROCESSCMD"));
      return vs::kGeneral;
  }
}

Status LoggedPut(Instance& in, std::int32_t field, const void* buffer, std::int32_t size,
                 bool verify) {
  if (host::services::Session* s = SessionOf(in))
    s->ModuleState<PutLog>(kPutLogOwner).puts.emplace_back(field, size);
  // Stays 0 unless PARAM2 arrives with four bytes, so -1 is refused for that field alone; a -1 for
  // RESULT, for example, goes on to VwPut.
  std::int32_t value = 0;
  if (field == kParam2 && size == sizeof value) std::memcpy(&value, buffer, sizeof value);
  if (value == -1) return kRefusedByHook;
  return VwPut(in, field, buffer, size, verify);
}

Hooks MakeHooks() {
  Hooks h;
  h.get = ProcessGet;
  h.put = LoggedPut;
  h.process = RunCommand;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::framework::processview

QM_VIEW_LIBRARY_FORM_ENTRY_POINTS(qm::framework::processview::kLibrary,
                                  qm::framework::kProcessForm)
