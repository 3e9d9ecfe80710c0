// QM0097 setup wizard (table QMSETW, no stored rows): gives a new company its
// standard source codes (PROCESSCMD 0) and a cash book bank for every Bank
// Services bank (PROCESSCMD 1, wizard_banks.cc), and after either step fills
// the options' default tax group when it is blank. The wizard screen runs
// Process once for each step the user ticked; what a step wrote before a
// failure stays.
#include <array>

#include "QMOPTIO/layout.h"
#include "QMSETW/layout.h"
#include "QMSRCE/layout.h"
#include "framework/forms/process_form.h"
#include "framework/forms/process_form.h"
#include "framework/message_posting.h"
#include "framework/messages.h"
#include "framework/meters.h"
#include "framework/session_block.h"
#include "host/core/bytes.h"
#include "modules/tx_layout.h"
#include "views/setup/shared/setup_view.h"
#include "setup_wizard.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"

namespace qm::setup::wizard {

using namespace framework;

bool NeedSlot(Instance& in, int slot, const char* name, QmViewHandle* out) {
  if (framework::SlotView(in, slot, out)) return true;
  ErrPost(in, 37755, MessageArg::Text(name));
  return false;
}

namespace {

using host::core::FieldType;


constexpr FieldRecord kStored[] = {{"PROCESSCMD", 0, 2, FieldType::kInt16, 0}};
constexpr std::uint16_t kDescriptionBase = 10460;  // the view's name; 10461 is PROCESSCMD's
constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    {kDescriptionBase + QMSETW::PROCESSCMD, 0, 0, nullptr, nullptr, 0, 0},
};
constexpr std::int32_t kExposed[] = {QMSETW::PROCESSCMD};
constexpr SubviewEntry kSubviews[] = {
    {"QM0001", 0, 0, 0, 0}, {"QM0003", 0, 0, 0, 0}, {"QM0004", 0, 0, 0, 0},
    {"QM0038", 0, 0, 0, 0}, {"BK0001", 0, 0, 0, 0}, {"BK0008", 0, 0, 0, 0},
    {"TX0003", 0, 0, 0, 0},
};

constexpr ViewDefinition kDefinition{
    {"QMSETW", 2, kStored}, {nullptr, 0, {}}, kFields, kExposed, {}, kSubviews, {}, {}};

constexpr LibraryConstants kConstants{
    "QM0097", "qmsetw", "67A", host::core::Date{20240101}, kDescriptionBase, kDescriptionBase,
    31, 31, 0, {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

struct SourceCode {
  const char* code;
  const char* description;
};
// In the order they are created.
constexpr std::array<SourceCode, 18> kSourceCodes = {{
    {"BC", "Bank Charges"},    {"CS", "Cash"},          {"CK", "Cheques"},
    {"AP", "Cheques For AP"},  {"AR", "Receipts for AR"}, {"AK", "Cheques for AR"},
    {"GE", "General Entries"}, {"JL", "Journals"},      {"TR", "Transfers"},
    {"AD", "Adjustments"},     {"FX", "Forex"},         {"DP", "Deposits"},
    {"SD", "Sundry Debits"},   {"SO", "Stop Orders"},   {"SP", "Sundry Purchase"},
    {"VD", "Void Checks"},     {"RV", "Reversals Code"}, {"PR", "Payroll"},
}};
namespace source {
constexpr int kCodeSize = 4, kDescriptionSize = 30;
}  // namespace source
constexpr int kTaxGroupSize = 12;

// PROCESSCMD 0. Every missing code is counted, inserted or not: the step
// never stops early, and answers the first failed insert's status.
Status SourceCodesStep(Instance& in) {
  QmViewHandle codes;
  if (!framework::SlotView(in, kQM0004, &codes)) {
    MessagePost(in, 37750);
    return vs::kSubviewLoad;
  }
  Status step = 0;
  int missing = 0;
  for (const SourceCode& c : kSourceCodes) {
    SvInit(codes);
    framework::ViewRecord(codes).PutText(QMSRCE::SRCECODE, c.code);
    MeterText(in, kMeterSourceCode, c.code);
    if (SvRead(codes) == 0) continue;  // existing codes are left as they are
    ++missing;
    Status s = SvInit(codes);
    if (!IsError(s)) s = framework::ViewRecord(codes).PutText(QMSRCE::SRCECODE, c.code);
    if (!IsError(s)) s = framework::ViewRecord(codes).PutText(QMSRCE::SRCEDESC, c.description);
    if (!IsError(s)) s = framework::ViewRecord(codes).PutText(QMSRCE::DFTAXCODE, "01");
    if (!IsError(s)) s = SvInsert(codes);
    if (!IsError(s)) s = SvPost(codes);
    if (IsError(s) && !IsError(step)) step = s;
  }
  if (IsError(step))
    MessagePost(in, 37750);
  else
    MessagePost(in, 37751, MessageArg::Number(missing));
  return step;
}

// After every step: a blank DFTAXGROUP of the options takes the first tax
// group of Tax Services. Without an options record or a tax group nothing
// changes; a failure here does not change the step's answer.
void DefaultTaxGroup(Instance& in) {
  QmViewHandle opts, groups;
  if (!framework::SlotView(in, kQM0001, &opts) || IsError(SvInit(opts)) ||
      IsError(framework::ViewRecord(opts).PutText(QMOPTIO::OPTIONID, "QM01")) ||
      IsError(SvRead(opts)) || !framework::ViewRecord(opts).Text(QMOPTIO::DFTAXGROUP).empty())
    return;
  if (!framework::SlotView(in, kTX0003, &groups) || IsError(SvBrowse(groups, "", 1)) ||
      SvFetch(groups) != 0)
    return;
  Status s = framework::ViewRecord(opts).PutText(
      QMOPTIO::DFTAXGROUP, framework::ViewRecord(groups).Text(host::modules::TX0003::GROUPID));
  if (!IsError(s)) s = SvUpdate(opts);
  if (!IsError(s)) s = SvPost(opts);
  if (!IsError(s)) MessagePost(in, 37756);
}

Status Process(Instance& in) {
  if (MeterOpen(in, kMeterTitle) == 0) {
    ErrPost(in, kMeterTitle);
    return vs::kGeneral;
  }
  Status s = 0;
  switch (FieldInt16(in, QMSETW::PROCESSCMD)) {
    case 0:
#ifdef QM_WIZARD_CODES_REFUSED
      // The refusing build the wizard screen's tests serve as QM0097: the
      // source-code step fails, told on the session's list.
      framework::PostHostError(SessionOf(in), "This build of the setup wizard refuses to create source codes.");
      MeterClose(in);
      return 1000;
#endif
      s = SourceCodesStep(in);
      break;
    case 1:
      s = BanksStep(in);
      break;
    default:
      break;
  }
  DefaultTaxGroup(in);
  MeterClose(in);
  return s;
}

Hooks MakeHooks() {
  Hooks h;
  h.open = SessionBlockOpen;
  h.close = framework::CloseWithSlots;
  h.get = ProcessGet;
  h.process = Process;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::setup::wizard

QM_VIEW_LIBRARY_FORM_ENTRY_POINTS(qm::setup::wizard::kLibrary, qm::framework::kProcessForm)
