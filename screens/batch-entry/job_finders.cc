/*
 * Builds, for a column name and the values of the current job line, the finder to open on it.
 * Filters are built up by level: a project search is held to the contract, a category search to
 * contract and project, a resource search to all three. The adjustment variant answers DOCLINE
 * itself and takes the other columns from the job form's finder, then adds the payer to it for
 * receivables. Nothing is kept between calls, so the facts passed in decide the result.
 */
#include "job_finders.h"

#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "host/db/filter.h"
#include "screens/framework/filter_texts.h"
#include "modules/ap_layout.h"
#include "modules/ar_layout.h"
#include "modules/pm_layout.h"

namespace screens::batch_entry {

namespace AP0200 = host::modules::AP0200;
namespace AR0200 = host::modules::AR0200;
namespace PM0021 = host::modules::PM0021;
namespace PM0022 = host::modules::PM0022;
namespace PM0039 = host::modules::PM0039;
namespace PM0121 = host::modules::PM0121;
using framework::Condition;

namespace {

// The resource's view and returned field when the contract's style is 2,
// by resource type; another type lists the PM0028 resources.
struct StyledResource {
  const char* type;
  const char* view;
  std::int32_t returned;
  std::vector<std::int32_t> display;
};
const StyledResource kStyled[] = {
    {"1", "PM0002", 1, {1, 2, 4, 19, 7}}, {"2", "IC0310", 7, {7, 3, 6, 8, 9, 10, 11}},
    {"3", "PM0025", 1, {1, 2, 3}},        {"4", "PM0026", 1, {1, 2, 3, 5, 4}},
    {"5", "PM0029", 16, {1, 2, 3}},
};

}  // namespace

JobFinder JobFinderFor(const std::string& column, const JobLineFacts& line) {
  JobFinder f;
  // The project (PM0022), category (PM0039) and resource (PM0121) lists
  // name CONTRACT and PROJECT alike.
  const std::string contract = Condition(QM_FIELD(PM0121, CONTRACT), "=", QuoteTyped(line.contract));
  // Extends the contract condition, so a project code that exists under two contracts lists the
  // entries of this one only.
  const std::string project =
      contract + " AND " + Condition(QM_FIELD(PM0121, PROJECT), "=", QuoteTyped(line.project));
  // Both columns list contracts; only the leading display field, which is also the returned one,
  // differs: 2 for CONTRACT, 6 for FMTCONTNO.
  if (column == QM_FIELD(QMBTPJSD, CONTRACT) || column == QM_FIELD(QMBTPJSD, FMTCONTNO)) {
    f = {PM0021::kRotoId,
         1,
         "",
         {column == QM_FIELD(QMBTPJSD, CONTRACT) ? 2 : 6, 3, 7, 8, 28, 13, 15, 16},
         column == QM_FIELD(QMBTPJSD, CONTRACT) ? 2 : 6};
  } else if (column == QM_FIELD(QMBTPJSD, PROJECT)) {
    f = {PM0022::kRotoId, 2, contract, {4, 11, 30, 416, 17, 12, 13, 19, 15, 16, 7, 9, 8, 10}, 4};
  } else if (column == QM_FIELD(QMBTPJSD, CATEGORY)) {
    f = {PM0039::kRotoId, 2, project, {6, 11, 12, 13, 15, 32, 41}, 6};
  } else if (column == QM_FIELD(QMBTPJSD, RESOURCE)) {
    if (line.contract_style != 2) {
      f = {PM0121::kRotoId, 3,
           project + " AND " + Condition(QM_FIELD(PM0121, CATEGORY), "=", QuoteTyped(line.category)),
           {11, 16}, 11};
    } else {
      // The general list stands unless a type matches below: " 3 " is trimmed to "3" and takes
      // PM0025, while a blank type keeps PM0028. No filter applies here.
      f = {"PM0028", 0, "", {1, 2, 3}, 1};
      for (const StyledResource& r : kStyled) {
        if (host::core::TrimmedBlanksBothEnds(line.type) == r.type)
          f = {r.view, 0, "", r.display, r.returned};
      }
    }
  }
  return f;
}

JobFinder JobAdjustmentFinderFor(const std::string& column, const JobAdjustmentFacts& facts) {
  if (column == QM_FIELD(QMBTPJSD, DOCLINE)) {
    // No blank before the payer's "=", as the finders have always had.
    const std::string document = QuoteTyped(facts.document), payer = "= " + QuoteTyped(facts.payer);
    if (facts.payables)
      return {AP0200::kRotoId,
              0,
              QM_FIELD(AP0200, IDVEND) + payer + " AND " +
                  Condition(QM_FIELD(AP0200, IDINVC), "=", document),
              {3, 4, 5, 6, 7, 8, 12, 21, 22, 23, 19},
              3};
    return {AR0200::kRotoId, 0,
            QM_FIELD(AR0200, IDCUST) + payer + " AND " +
                Condition(QM_FIELD(AR0200, IDINVC), "=", document),
            {3, 4, 5, 6, 7, 16, 18, 20}, 3};
  }
  JobFinder f = JobFinderFor(column, facts.line);
  // The contract (PM0021) and project (PM0022) lists name CUSTOMER alike.
  const std::string customer = Condition(QM_FIELD(PM0022, CUSTOMER), "=", QuoteTyped(facts.payer));
  // Assigning is enough here because the contract finder comes without a filter; the project
  // finder already holds the contract condition, so there the payer is appended.
  if (column == QM_FIELD(QMBTPJSD, FMTCONTNO) && !facts.payables) {
    f.filter = customer;
  } else if (column == QM_FIELD(QMBTPJSD, PROJECT) && !facts.payables) {
    f.filter += " AND " + customer;
  }
  return f;
}

}  // namespace screens::batch_entry
