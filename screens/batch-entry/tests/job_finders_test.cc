// The job-cost columns' finders as data: the view, order, filter, display
// and returned field by column, contract style and resource type.
#include <gtest/gtest.h>

#include <string>

#include "job_finders.h"

namespace screens::batch_entry {
namespace {

TEST(JobFinders, ByColumnContractStyleAndResourceType) {
  struct Case {
    const char* column;
    JobLineFacts line;
    JobFinder finder;
  };
  const JobLineFacts job{.contract_style = 1, .contract = "C-1000", .project = "P-100",
                         .category = "LABOR"};
  const Case cases[] = {
      {"CONTRACT", job, {"PM0021", 1, "", {2, 3, 7, 8, 28, 13, 15, 16}, 2}},
      {"FMTCONTNO", job, {"PM0021", 1, "", {6, 3, 7, 8, 28, 13, 15, 16}, 6}},
      {"PROJECT", job,
       {"PM0022", 2, "CONTRACT = \"C-1000\"", {4, 11, 30, 416, 17, 12, 13, 19, 15, 16, 7, 9, 8, 10}, 4}},
      {"CATEGORY", job,
       {"PM0039", 2, "CONTRACT = \"C-1000\" AND PROJECT = \"P-100\"", {6, 11, 12, 13, 15, 32, 41}, 6}},
      {"RESOURCE", job,
       {"PM0121", 3, "CONTRACT = \"C-1000\" AND PROJECT = \"P-100\" AND CATEGORY = \"LABOR\"",
        {11, 16}, 11}},
      {"RESOURCE", {.contract_style = 2, .type = "1"}, {"PM0002", 0, "", {1, 2, 4, 19, 7}, 1}},
      {"RESOURCE", {.contract_style = 2, .type = "2"}, {"IC0310", 0, "", {7, 3, 6, 8, 9, 10, 11}, 7}},
      {"RESOURCE", {.contract_style = 2, .type = "3"}, {"PM0025", 0, "", {1, 2, 3}, 1}},
      {"RESOURCE", {.contract_style = 2, .type = "4"}, {"PM0026", 0, "", {1, 2, 3, 5, 4}, 1}},
      {"RESOURCE", {.contract_style = 2, .type = "5"}, {"PM0029", 0, "", {1, 2, 3}, 16}},
      {"RESOURCE", {.contract_style = 2, .type = "9"}, {"PM0028", 0, "", {1, 2, 3}, 1}},
      // A code holding a double quote stays one quoted value.
      {"PROJECT", {.contract = "C\" OR \"1"}, {"PM0022", 2, "CONTRACT = \"C\\\" OR \\\"1\"",
                                                {4, 11, 30, 416, 17, 12, 13, 19, 15, 16, 7, 9, 8, 10}, 4}},
      {"ACCTID", job, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " " + c.line.type);
    EXPECT_EQ(JobFinderFor(c.column, c.line), c.finder);
  }
}

}  // namespace
}  // namespace screens::batch_entry
