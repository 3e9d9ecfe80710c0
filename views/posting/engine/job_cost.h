// The job-cost side of the ledger documents a posting run writes, with
// Project and Job Costing active: the job-cost lines of an applied document
// of an A/P payment or A/R receipt (in the payment's or receipt's
// adjustment-line view), the split taken from the ledger when the cash book
// holds none, and the charge and cost documents of a job-related detail
// (job_cost.cc).
//
// Everything is written inside the run's transaction and the entry's
// savepoint, like the payment or receipt it belongs to; the charge and cost
// documents are recorded in the run's created-batch table ("PM  ") and
// posted after the commit.
#pragma once

#include <cstdint>

#include "ledger_dispatch.h"

namespace qm::posting {

// Project and Job Costing is active for the company.
bool JobCostActive(const Instance& in);

// XApiPJCPostQMDetail: the charge and cost documents of the job-related
// detail `d` of entry `h`: 0, or 1000 (the entry is to be refused).
Status JobCostDocumentsPost(Instance& in, const ViewRecord& h, const ViewRecord& d);

// Whether the cash book holds a job-cost split (QMBTPJSD) of the applied
// document `sd` of detail `d`.
bool JobCostSplitHeld(Instance& in, const ViewRecord& d, const ViewRecord& sd);

// A/P payments (the applied line being written is AP0033's current record).
// XApiPJCPostAP: one job-cost line per split row; `lines` takes their count.
// 0, or 1000 after 38020.
Status ApJobCostLines(Instance& in, const ViewRecord& d, const ViewRecord& sd, std::int32_t* lines);
// XApiPJCPostAPadj: the job-cost adjustment lines; 0 or 1000.
Status ApJobCostAdjustments(Instance& in, const ViewRecord& sd);
// The ledger's split of the applied line taken into QMBTPJSD and the
// sub-detail's PJCSDAMT and PJCSDDISC (APPJCUpdateQMBTPJSD, A/P): 0, the
// failing status, or 1000.
Status ApJobCostSplitTaken(Instance& in, const ViewRecord& d, const ViewRecord& sd);

// A/R receipts (the applied line being written is AR0044's current record).
// XApiPJCPostAR: one job-cost line per split row; 0 or 1000.
Status ArJobCostLines(Instance& in, const ViewRecord& d, const ViewRecord& sd);
// XApiPJCPostARadj: the job-cost adjustment lines; 0 or 1000.
Status ArJobCostAdjustments(Instance& in, const ViewRecord& sd);
// APPJCUpdateQMBTPJSD: the ledger's split of the applied line taken into
// QMBTPJSD; 0, the failing status, or 1000.
Status ArJobCostSplitTaken(Instance& in, const ViewRecord& d, const ViewRecord& sd);
// The job cost of the applied line of a Select or Apply Document receipt:
// the cash book's split (job-cost lines, adjustment lines and the line's
// job-cost amount and discount), or the ledger's taken back when the cash
// book holds none; 0, or 1000 after the diagnostic.
Status ArAppliedJobCost(Instance& in, const ViewRecord& d, const ViewRecord& sd);

// PostJrnlJobLines: the journal's job-cost rows (QMPJJC) of the job-related
// detail `d` of entry `h` from its split (QMBTPJDT), with Project and Job
// Costing active; an applied ledger document's rows are its writer's.
// 0 or the failing status (journal_job_lines.cc).
Status PostJrnlJobLines(Instance& in, const ViewRecord& h, const ViewRecord& d);

// The journal's job-cost rows (QMPJJC) the writers above added, held by
// their view until the document is complete: written once per document.
Status JobCostJournalPost(Instance& in);

}  // namespace qm::posting
