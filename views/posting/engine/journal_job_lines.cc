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
Status JournalRowOf(Instance& in, const Rec& row) {
  const BatchRun& b = BatchRunOf(in);
  const Rec jc = SlotRec(in, kPjJobCost);
  LedgerSteps s;
  s << (jc.open() ? SvRecordInitEx(jc.view(), 2) : vs::kSubviewLoad);
  if (IsError(s.s)) {
    Diagnostics(in, "PostJrnlPJCMoveDT - Generate QMPJJC", s.s);
    return s.s;
  }
  s << jc.PutText("BATCHID", b.batch_id) << jc.PutText("ENTRYNO", b.entry_no)
    << jc.CopySame(row, {"APPLAMOUNT", "DISCOUNT", "CONTRACT", "PROJECT", "CATEGORY", "RESOURCE",
                         "CHARGECODE", "QUANTITY", "UNITCOST", "EXTCOST", "COMMENTS", "TRACCTID",
                         "WPACCTID", "BILLTYPE", "BILLRATE", "BILLAMT", "FMTCONTNO", "BILLAMTHM",
                         "EXTCOSTHM", "TOTCOSTHM"})
    << jc.CopyNumbered(row, "TAXAUTH", "") << jc.CopyNumbered(row, "TAXCLASS", "")
    << jc.CopyNumbered(row, "SWTAXINCL", "") << SvInsert(jc.view())
    << SvUpdate(SlotPair(in, kPjDetail));
  if (IsError(s.s)) Diagnostics(in, "PostJrnlPJCMoveDT - Insert QMPJJC", s.s);
  return s.s;
}

}  // namespace

Status PostJrnlJobLines(Instance& in, const Rec& h, const Rec& d) {
  if (RunStateOf(in).post_type == kCheques || !JobCostActive(in) || d.I16("SWJOB") != 1)
    return 0;
  // An applied ledger document's split rows went into the journal with its
  // payment or receipt (job_cost.cc).
  if (h.I16("ENTRYTYPE") != 0 && d.I16("SWALLOCATE") != 0) return 0;
  const Rec rows = LedgerReader(in, kLedgerJobDetails);
  const std::string filter = DetailFilter(BatchRunOf(in), d.Raw("DETAILNO"));
  LedgerSteps s;
  s << (rows.open() ? SvInit(rows.view()) : vs::kSubviewLoad)
    << SvBrowse(rows.view(), filter.c_str(), 1);
  if (IsError(s.s)) {
    Diagnostics(in, "PostJrnlJobLines - Browse QMBTPJDT", s.s);
    return s.s;
  }
  while (!IsError(s.s) && !IsError(SvFetch(rows.view()))) s << JournalRowOf(in, rows);
  if (IsError(s.s)) return s.s;
  return JobCostJournalPost(in);
}

}  // namespace qm::posting
