// QM0016 job-cost sub-details (table QMBTPJSD): one applied document of a
// detail line split into job lines, each naming a contract, project,
// category and resource with its share of the applied amount and discount.
// This file holds the view's Open, record initialisation from the composed
// applied document, Insert and Update (each posted to level 1 at once), the
// roll-up into the document and the library; the checks are the shared
// ones of job_cost_checks.cc.
#include "framework/routines.h"
#include "framework/view_library.h"
#include "framework/session_block.h"
#include "views/batch/shared/batch_writes.h"
#include "job_sub_detail.h"
#include "framework/view_record.h"
#include "framework/slots.h"

namespace qm::batch::job::sub {
namespace {

using namespace framework;
using host::core::Decimal;

constexpr int kLineStep = 1;

JobState& Fresh(Instance& in) {
  JobState& st = StateOf(in);
  st = JobState{};
  st.fields = &kJobFields;
  st.sub_detail = true;
  return st;
}

Status Open(Instance& in) {
  const Status s = SessionBlockOpen(in);
  Fresh(in);
  return s;
}

Status RecordDefaults(Instance& in) {
  JobState& st = Fresh(in);
  const JobFields& f = kJobFields;
  const framework::ViewRecord parent = framework::ComposedRecord(in, kParent);
  if (parent.open()) {
    // The applied row's fields in one request.
    framework::RecordRead row;
    row.Read(parent, {applied_row::BATCHID, applied_row::ENTRYNO, applied_row::DETAILNO,
                      applied_row::DOCNUMBER, applied_row::PAYNUMBER, applied_row::SWJOB,
                      applied_row::ENTRYTYPE, applied_row::IDCUST});
    SetFieldText(in, f.batch_id, row.Text(applied_row::BATCHID));
    SetFieldText(in, f.entry_no, row.Text(applied_row::ENTRYNO));
    SetFieldText(in, f.detail_no, row.Text(applied_row::DETAILNO));
    SetFieldText(in, kDocNumber, row.Text(applied_row::DOCNUMBER));
    SetFieldInt16(in, kPayNumber, row.I16(applied_row::PAYNUMBER));
    st.sw_job = row.I16(applied_row::SWJOB);
    st.entry_type = row.I16(applied_row::ENTRYTYPE);
    st.payer = row.Text(applied_row::IDCUST);
    // Documents are applied on allocation lines only.
    st.sw_allocate = 1;
  } else {
    SetFieldText(in, f.batch_id, "000000");
    SetFieldText(in, f.entry_no, "00000");
    SetFieldText(in, f.detail_no, "0000000000");
    SetFieldInt16(in, kPayNumber, 0);
  }
  SetFieldText(in, f.sub_det_no, "000000");
  SetFieldInt16(in, f.bill_type, 2);
  SetAmount(in, f.doc_line, Decimal(1, 0));
  return 0;
}

// The job lines of one document are written at once: a level-2 post after
// each insert and update (on this instance, as a nested request).
Status PostOwnLevel(Instance& in) {
  QmRequest r{};
  r.operation = QM_OP_REVISION_POST;
  r.word3 = 2;
  return RunOwn(in, r);
}

Status Insert(Instance& in) {
  if (const Status g = RecordBatchTakesWrites(in); IsError(g)) return g;
  if (ZeroKey(in, kJobFields.sub_det_no)) {
    const Status n = NumberLastSegment(in, kJobFields.sub_det_no, kLineStep);
    if (IsError(n)) return n;
  }
  const Status s = VwInsert(in);
  return IsError(s) ? s : Merge(s, PostOwnLevel(in));
}

Status Remove(Instance& in) {
  if (const Status g = RecordBatchTakesWrites(in); IsError(g)) return g;
  return VwDelete(in);
}

Status Update(Instance& in) {
  if (const Status g = RecordBatchTakesWrites(in); IsError(g)) return g;
  const Status s = VwUpdate(in);
  return IsError(s) ? s : Merge(s, PostOwnLevel(in));
}

// The shares into the document; what is not yet split moves the other way.
Status Rollup(Instance& in, std::int32_t parent_field, std::int32_t operation,
              std::int32_t own_field, const std::uint8_t* old_value,
              const std::uint8_t* new_value) {
  if (in.InMode(kModeValuesAsGiven) || in.InMode(kModeNoChecks) || in.InMode(kModeSystemWriter))
    return 0;
  const QmViewHandle row = framework::ComposedPair(in, kParent);
  if (row.instance == 0) return 0;
  const std::int32_t opposite =
      own_field == kJobFields.appl_amount ? applied_row::PJCUNAPAMT : applied_row::PJCUNAPDSC;
  return RollDecimal(row, parent_field, opposite, operation, old_value, new_value);
}

Hooks MakeHooks() {
  Hooks h;
  h.open = Open;
  h.close = framework::CloseWithSlots;
  h.record_init = RecordDefaults;
  h.insert = Insert;
  h.update = Update;
  h.remove = Remove;
  h.rollup = Rollup;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::batch::job::sub

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::batch::job::sub::kLibrary)
