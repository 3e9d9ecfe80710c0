// The finders of the job-cost split's columns (the job form over QM0015 or
// QM0016, and the job adjustment lines): which view each column's finder
// lists, in which order, under which filter, with which display fields and
// which field it gives back. The resource's view follows the contract's
// style and the resource type. Every code in a filter is quoted
// (FilterQuote), so a code holding a double quote stays one value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace screens::batch_entry {

struct JobLineFacts {
  std::int32_t contract_style = 0;  // CONTSTYLE
  std::string type;                 // TYPE, the resource type "1" to "5"
  std::string contract, project, category;
};

struct JobFinder {
  std::string view;
  std::int32_t order = 0;
  std::string filter;
  std::vector<std::int32_t> display;
  std::int32_t returned = 0;
  bool operator==(const JobFinder&) const = default;
};

// The finder of `column` (CONTRACT, FMTCONTNO, PROJECT, CATEGORY or
// RESOURCE) for a job line; an empty view for another column.
JobFinder JobFinderFor(const std::string& column, const JobLineFacts& line);

// What the job adjustment form's finders read: the entry's ledger, the
// payer, the applied document and the current job line.
struct JobAdjustmentFacts {
  bool payables = false;  // an A/P entry
  std::string payer, document;
  JobLineFacts line;
};
// The finder of a job adjustment line's column: DOCLINE lists the
// document's job lines (AR0200, AP0200); an A/R entry's contracts are the
// payer's; projects and categories follow the line's contract and
// project; the resource is the job form's.
JobFinder JobAdjustmentFinderFor(const std::string& column, const JobAdjustmentFacts& facts);

}  // namespace screens::batch_entry
