// The split of an applied line of an A/P payment or A/R receipt over the
// job lines of its document (AP0200, AR0200), which the applied line's
// Process does when its split switch is 1: one job-cost line per job line
// with an amount due, the line's amount and discount shared in proportion
// to what each job line is due (the last takes what the others leave, so
// that the shares sum exactly), and the amounts split kept in the applied
// line.
#pragma once

#include <cstdint>

#include "framework/instance.h"

namespace host::modules::ledger {

using qm::framework::Instance;

// The job lines' field numbers (the document's job-line view).
struct JobLineFields {
  std::int32_t line, contract, project, category, resource, cost_class, due;
};
// The job-cost lines' field numbers (the adjustment-line view).
struct JobCostLineFields {
  std::int32_t line_type, contract, project, category, resource, cost_class, discount, amount,
      doc_line;
};

struct JobSplit {
  // The applied line's own fields.
  std::int32_t vendor, document, amount, discount, switch_field, job_amount, job_discount;
  // Partner slots: the adjustment lines (composed) and the job lines (opened
  // on demand).
  int lines_slot, job_lines_slot;
  // The job lines' names of the customer or vendor, the document and the
  // amount due, for the filter.
  const char* job_vendor;
  const char* job_document;
  const char* job_due;
  JobLineFields job;
  JobCostLineFields out;
};

// The applied line's Process: the split when its switch field is 1, else
// nothing (0).
Status SplitOverJobLines(Instance& in, const JobSplit& split);

}  // namespace host::modules::ledger
