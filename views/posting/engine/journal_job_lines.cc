// QM0095 posting: the posting journal's job-cost rows (QMPJJC) of a
// job-related detail that is not an applied ledger document, copied from the
// detail's job-cost split (job_cost.h).
#include "batch_posting.h"
#include "diagnostics.h"
#include "host/db/filter.h"
#include "job_cost.h"

namespace qm::posting {

using namespace framework;

namespace {

// PostJrnlPJCMoveDT: one split row as a journal job-cost row under the
// current journal detail, which is updated after it.
Status JournalRowOf(Instance& in, const ViewRecord& row) {
  const BatchRun& b = BatchRunOf(in);
  const ViewRecord jc = SubviewRecord(in, kPjJobCost);
  Chain s;
  s.Then([&] { return jc.open() ? SvRecordInitEx(jc.view(), 2) : vs::kSubviewLoad; });
  if (IsError(s.status())) {
    Diagnostics(in, "PostJrnlPJCMoveDT - Generate QMPJJC", s.status());
    return s.status();
  }
  s.PutText(jc, "BATCHID", b.batch_id)
      .PutText(jc, "ENTRYNO", b.entry_no)
      .CopySame(jc, row, {"APPLAMOUNT", "DISCOUNT",   "CONTRACT",  "PROJECT",   "CATEGORY",
                          "RESOURCE",   "CHARGECODE", "QUANTITY",  "UNITCOST",  "EXTCOST",
                          "COMMENTS",   "TRACCTID",   "WPACCTID",  "BILLTYPE",  "BILLRATE",
                          "BILLAMT",    "FMTCONTNO",  "BILLAMTHM", "EXTCOSTHM", "TOTCOSTHM"})
      .Then([&] { return jc.CopyNumbered(row, "TAXAUTH", ""); })
      .Then([&] { return jc.CopyNumbered(row, "TAXCLASS", ""); })
      .Then([&] { return jc.CopyNumbered(row, "SWTAXINCL", ""); })
      .Run(SvInsert, jc)
      .Then([&] { return UpdateIfChanged(SubviewRecord(in, kPjDetail)); });
  if (IsError(s.status())) Diagnostics(in, "PostJrnlPJCMoveDT - Insert QMPJJC", s.status());
  return s.status();
}

}  // namespace

Status PostJrnlJobLines(Instance& in, const ViewRecord& h, const ViewRecord& d) {
  if (RunStateOf(in).post_type == kCheques || !JobCostActive(in) || d.I16("SWJOB") != 1)
    return 0;
  // An applied ledger document's split rows went into the journal with its
  // payment or receipt (job_cost.cc).
  if (h.I16("ENTRYTYPE") != 0 && d.I16("SWALLOCATE") != 0) return 0;
  const ViewRecord rows = LedgerReader(in, kLedgerJobDetails);
  const std::string filter = DetailFilter(BatchRunOf(in), d.Raw("DETAILNO"));
  Chain s;
  s.Then([&] { return rows.open() ? SvInit(rows.view()) : vs::kSubviewLoad; }).Then([&] {
    return SvBrowse(rows.view(), filter.c_str(), 1);
  });
  if (IsError(s.status())) {
    Diagnostics(in, "PostJrnlJobLines - Browse QMBTPJDT", s.status());
    return s.status();
  }
  while (!IsError(s.status()) && !IsError(SvFetch(rows.view())))
    s.Then([&] { return JournalRowOf(in, rows); });
  if (IsError(s.status())) return s.status();
  return JobCostJournalPost(in);
}

}  // namespace qm::posting
