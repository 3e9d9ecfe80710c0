// QM0091 Create G/L Batch (process view QMGLTR, no stored rows): with
// SWCREATEGL 1, Process transfers every QM G/L control row not yet
// transferred, up to posting sequence THRPOSTSEQ, into a G/L batch (the
// transfer engine in range mode, shared/gl_transfer.h), and posts the batch
// when the options ask for it.
//
// The run holds the company's posting lock ("QMPOST") from start to end: it
// writes the same rows a posting run writes and transfers, so the two never
// run side by side; a run refused the lock writes nothing (38052).
#include "framework/forms/process_form.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "framework/resource_locks.h"
#include "framework/session_block.h"
#include "framework/standalone_slots.h"
#include "framework/view_library.h"
#include "gl_transfer.h"
#include "host/core/field_type.h"
#include "subview_reads.h"

namespace qm::glentries::QMGLTR {
namespace {

using namespace framework;
using host::core::FieldType;

enum Field : std::int32_t { SWCREATEGL = 1, THRPOSTSEQ = 2 };

constexpr FieldRecord kStored[] = {{"SWCREATEGL", 0, 2, FieldType::kInt16, 0},
                                   {"THRPOSTSEQ", 2, 4, FieldType::kInt32, 0}};
constexpr std::uint16_t kDescriptions = 5500;  // the view's name; field n at + n
constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    {kDescriptions + SWCREATEGL, 0, 0, nullptr, nullptr, 0, 0},
    {kDescriptions + THRPOSTSEQ, 0, 1, nullptr, nullptr, 0, 0},
};
constexpr std::int32_t kExposed[] = {SWCREATEGL, THRPOSTSEQ};

constexpr SubviewEntry kSubviews[] = {
    {"QM0001", 0, 0, 0, 0}, {"QM0003", 0, 0, 0, 0}, {"QM0034", 0, 0, 0, 0},
    {"QM0035", 0, 0, 0, 0}, {"QM0036", 0, 0, 0, 0}, {"QM0018", 0, 0, 0, 0},
    {"QM0028", 0, 0, 0, 0}, {"QM0518", 0, 0, 0, 0}, {"QM0517", 0, 0, 0, 0},
    {"QM0031", 0, 0, 0, 0}, {"QM0097", 0, 0, 0, 0}, {"QM0500", 0, 0, 0, 0},
    {"GL0008", 0, 0, 0, 0}, {"GL0006", 0, 0, 0, 0}, {"GL0010", 0, 0, 0, 0},
    {"GL0005", 0, 0, 0, 0}, {"GL0002", 0, 0, 0, 0}, {"GL0402", 0, 0, 0, 0},
    {"GL0030", 0, 0, 0, 0}, {"GL0001", 0, 0, 0, 0}, {"GL0401", 0, 0, 0, 0},
    {"QM0034", 0, 0, 0, 0}, {"QM0035", 0, 0, 0, 0}, {"QM0036", 0, 0, 0, 0},
    {"QM0029", 0, 0, 0, 0},
};
// The slots of the list above, as the engine names them.
constexpr GLTransferSlots kSlots{
    .options = 0, .banks = 1, .control = 2, .lines = 3, .entries = 4, .transactions = 5,
    .journal_headers = 6, .journal_header_values = 7, .journal_detail_values = 8,
    .optional_setup = 11, .gl_batches = 12, .gl_headers = 13, .gl_lines = 14, .gl_options = 15,
    .gl_sources = 16, .gl_line_values = 17, .gl_post = 18, .gl_accounts = 19,
    .gl_account_values = 20, .control2 = 21, .lines2 = 22, .entries2 = 23,
    .journal_details = 24};

constexpr ViewDefinition kDefinition{
    {"QMGLTR", 6, kStored}, {nullptr, 0, {}}, kFields, kExposed, {}, kSubviews, {}, {}};
constexpr LibraryConstants kConstants{
    "QM0091", "qmgltr", "67A", host::core::Date{20240101}, kDescriptions, kDescriptions,
    31, 31, 0, {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

constexpr std::int32_t kCaption = 35890;
constexpr const char* kPostingLock = "QMPOST";

Status Run(Instance& in) {
  GLTransfer engine(in, kSlots);
  Status s = engine.Start();
  if (!IsError(s)) s = engine.RangeRun(FieldInt32(in, THRPOSTSEQ));
  if (!IsError(s) && engine.options.auto_post) engine.GLTPostBatch();
  standalone::SubviewsClose(in);
  return s;
}

Status Process(Instance& in) {
  if (FieldInt16(in, SWCREATEGL) != 1) return 0;
  if (ResourceLock(in, kPostingLock) != 0) {
    ErrPost(in, 38052);
    return 1000;
  }
  Status s = 1000;
  if (MeterOpen(in, kCaption) == 0) {
    ErrPost(in, kCaption);
  } else {
    s = Run(in);
    MeterClose(in);
  }
  ResourceUnlock(in, kPostingLock);
  return s;
}

Hooks MakeHooks() {
  Hooks h;
  h.open = SessionBlockOpen;
  h.close = setup::CloseWithSlots;
  h.get = ProcessGet;
  h.process = Process;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::glentries::QMGLTR

QM_VIEW_LIBRARY_FORM_ENTRY_POINTS(qm::glentries::QMGLTR::kLibrary, qm::framework::kProcessForm)
