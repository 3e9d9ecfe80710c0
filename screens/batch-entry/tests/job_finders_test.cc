// The job-cost columns' finders as data: the view, order, filter, display
// and returned field by column, contract style and resource type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/batch-entry/job_finders.h"
#include "screens/batch-entry/job_form.h"

namespace screens::batch_entry {
namespace {

// The expected finders and column rules are held as tables of literal values, and the functions
// from job_form.h and job_finders.h are called directly, with no form or company opened. The first
// two tests pass the facts of a line to a finder function and compare the finder it returns with
// the row's. The last reduces column lists to strings and checks the lock of single cells. The
// tests share no state, so a row can be added to one table without touching the others.
TEST(JobFinders, ByColumnContractStyleAndResourceType) {
  struct Case {
    const char* column;
    JobLineFacts line;
    JobFinder finder;
  };
  const JobLineFacts job{.contract_style = 1, .contract = "C-1000", .project = "P-100",
                         .category = "LABOR"};
  // Under contract style 1 each code narrows the next finder: PROJECT filters by contract,
  // CATEGORY adds the project, and RESOURCE adds the category. Under style 2 the resource type
  // picks the view instead, with order 0 and no filter. Type "5" returns field 16, which is not
  // among its displayed fields 1, 2 and 3. ACCTID expects an empty finder.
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
    // RESOURCE fills several rows, so the type is added to tell them apart, as in "RESOURCE 5".
    SCOPED_TRACE(std::string(c.column) + " " + c.line.type);
    EXPECT_EQ(JobFinderFor(c.column, c.line), c.finder);
  }
}

// The job adjustment lines' finders: the document's job lines by ledger,
// an A/R entry's contracts and projects of the payer, the payer and the
// document quoted.
TEST(JobFinders, OfAJobAdjustmentLine) {
  const JobLineFacts job{.contract_style = 1, .contract = "C-1000", .project = "P-100",
                         .category = "LABOR"};
  struct Case {
    const char* column;
    bool payables;
    std::string payer;
    JobFinder finder;
  };
  const std::vector<std::int32_t> projects = {4, 11, 30, 416, 17, 12, 13, 19, 15, 16, 7, 9, 8, 10};
  // Only the receivables rows filter contracts and projects by CUSTOMER; for payables the payer
  // appears in the DOCLINE filter alone. CATEGORY ignores the payer in either ledger. Filters are
  // compared as exact text, so the missing blank in "IDCUST= " counts.
  const Case cases[] = {
      {"DOCLINE", false, "1100",
       {"AR0200", 0, "IDCUST= \"1100\" AND IDINVC = \"INV-1\"", {3, 4, 5, 6, 7, 16, 18, 20}, 3}},
      {"DOCLINE", true, "1000",
       {"AP0200", 0, "IDVEND= \"1000\" AND IDINVC = \"INV-1\"", {3, 4, 5, 6, 7, 8, 12, 21, 22, 23, 19}, 3}},
      {"FMTCONTNO", false, "1100",
       {"PM0021", 1, "CUSTOMER = \"1100\"", {6, 3, 7, 8, 28, 13, 15, 16}, 6}},
      {"FMTCONTNO", true, "1000", {"PM0021", 1, "", {6, 3, 7, 8, 28, 13, 15, 16}, 6}},
      {"PROJECT", false, "1100",
       {"PM0022", 2, "CONTRACT = \"C-1000\" AND CUSTOMER = \"1100\"", projects, 4}},
      {"PROJECT", true, "1000", {"PM0022", 2, "CONTRACT = \"C-1000\"", projects, 4}},
      {"CATEGORY", false, "1100",
       {"PM0039", 2, "CONTRACT = \"C-1000\" AND PROJECT = \"P-100\"", {6, 11, 12, 13, 15, 32, 41}, 6}},
      // A payer code holding a double quote stays one quoted value.
      {"DOCLINE", false, "11\" OR \"1",
       {"AR0200", 0, "IDCUST= \"11\\\" OR \\\"1\" AND IDINVC = \"INV-1\"", {3, 4, 5, 6, 7, 16, 18, 20}, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + (c.payables ? " A/P" : " A/R"));
    EXPECT_EQ(JobAdjustmentFinderFor(c.column, {c.payables, c.payer, "INV-1", job}), c.finder);
  }
}

// The job grid's columns by context and mode, and each row's own locks.
TEST(JobForm, ColumnsByContextAndLocksByRow) {
  // Joins the fields of the visible columns in grid order, so a moved column fails as well as a
  // missing one. With `editable` set, visible columns that take no typing are dropped too.
  const auto shown = [](const std::vector<JobGridColumn>& columns, bool editable) {
    std::string out;
    for (const JobGridColumn& c : columns) {
      if (c.visible && (!editable || c.editable)) out += (out.empty() ? "" : " ") + c.field;
    }
    return out;
  };
  // customCostClass is shown in all three layouts but is editable in none.
  const auto detail = JobGridColumns(true, 0);
  EXPECT_EQ(shown(detail, false),
            "FMTCONTNO PROJECT CATEGORY customCostClass RESOURCE CHARGECODE BILLTYPE QUANTITY "
            "UNITCOST EXTCOST BILLRATE BILLAMT TRACCTID WPACCTID COMMENTS");
  EXPECT_EQ(shown(detail, true),
            "FMTCONTNO PROJECT CATEGORY RESOURCE CHARGECODE BILLTYPE QUANTITY UNITCOST EXTCOST "
            "BILLRATE BILLAMT TRACCTID WPACCTID COMMENTS");
  const auto document = JobGridColumns(false, 0);
  EXPECT_EQ(shown(document, false),
            "FMTCONTNO PROJECT CATEGORY customCostClass RESOURCE APPLAMOUNT DISCOUNT");
  EXPECT_EQ(shown(document, true), "APPLAMOUNT DISCOUNT");
  // Mode 1 opens the job codes to typing and drops DISCOUNT, whereas mode 0 fixes the codes and
  // leaves just the two amounts editable.
  const auto prepayment = JobGridColumns(false, 1);
  EXPECT_EQ(shown(prepayment, false), "FMTCONTNO PROJECT CATEGORY customCostClass RESOURCE APPLAMOUNT");
  EXPECT_EQ(shown(prepayment, true), "FMTCONTNO PROJECT CATEGORY RESOURCE APPLAMOUNT");

  struct Case {
    const char* field;
    JobRowFacts row;
    bool locked;
  };
  const JobRowFacts plain{.billable = true, .bill_type = 2};
  const JobRowFacts charged{.charge_code = true, .billable = true, .bill_type = 2};
  // A charge code leaves BILLAMT open while the billing type is 2. A locked grid closes CATEGORY
  // and RESOURCE but not PROJECT, since choosing another project is how the user unlocks them.
  const Case cases[] = {
      {"QUANTITY", plain, false},   {"QUANTITY", charged, true},   {"UNITCOST", charged, true},
      {"EXTCOST", charged, true},   {"BILLRATE", charged, true},   {"TRACCTID", charged, true},
      {"WPACCTID", charged, true},  {"BILLAMT", charged, false},   {"COMMENTS", charged, false},
      {"BILLAMT", {.bill_type = 1}, true},
      {"BILLTYPE", plain, false},   {"BILLTYPE", {.billable = false, .bill_type = 2}, true},
      {"CHARGECODE", plain, false}, {"CHARGECODE", {.not_tm = true}, true},
      {"CATEGORY", plain, false},   {"CATEGORY", {.lock_grid = true}, true},
      {"RESOURCE", {.lock_grid = true}, true}, {"PROJECT", {.lock_grid = true}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JobCellLocked(c.field, c.row), c.locked) << c.field;
  }
  // A zero in either argument is enough for the detail context; 1 and 2 together are not.
  EXPECT_TRUE(IsDetailJobContext(0, 2));
  EXPECT_TRUE(IsDetailJobContext(1, 0));
  EXPECT_FALSE(IsDetailJobContext(1, 2));
}

}  // namespace
}  // namespace screens::batch_entry
