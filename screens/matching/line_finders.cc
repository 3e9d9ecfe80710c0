// The statement line's finders and selection the details form and the
// matching editor's grid share: the editor's line filter for a typed
// reference, the miscellaneous code's finder by entry type and the finders
// of the line's defaults.
#include "line_finders.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "QMACCT/layout.h"
#include "QMDISTH/layout.h"
#include "QMMISC/layout.h"
#include "QMRIMP/layout.h"
#include "QMSRCE/layout.h"
#include "QMZQDF/layout.h"
#include "editor_filters.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "hand_matching.h"
#include "history_filters.h"
#include "host/db/filter.h"
#include "host/ui/desktop.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"
#include "host/ui/names.h"
#include "line_forms.h"
#include "matching_rules.h"
#include "modules/ap_layout.h"
#include "modules/ar_layout.h"
#include "modules/gl_layout.h"
#include "modules/tx_layout.h"
#include "rules_templates.h"
#include "screens/framework/tax_grids.h"
#include "statement_matching_screen.h"

namespace screens::matching {

namespace AP0015 = host::modules::AP0015;
namespace AR0024 = host::modules::AR0024;
namespace GL0001 = host::modules::GL0001;
namespace QMACCT = qm::setup::QMACCT;
namespace QMDISTH = qm::setup::QMDISTH;
namespace QMMISC = qm::setup::QMMISC;
namespace QMRIMP = qm::matching::QMRIMP;
namespace QMSRCE = qm::setup::QMSRCE;
namespace QMZQDF = qm::matching::QMZQDF;
namespace TX0001 = host::modules::TX0001;
namespace TX0003 = host::modules::TX0003;

namespace ui = host::ui;
using ui::Value;

// The filter grows by appending: the bank clause comes first and has no condition on it, so each
// later clause can begin with " AND ". An empty reference or category adds no clause, which widens
// the selection to all of them.
std::string DetailsLineFilter(std::string_view bank, std::string_view reference, int option,
                              std::string_view category) {
  using framework::Condition;
  using framework::TextCondition;
  const auto status = [](std::string_view op, std::int64_t n) {
    return Condition(QM_FIELD(QMRIMP, IMPSTATUS), op, n);
  };
  const auto for_batch = [](std::int64_t n) {
    return " AND " + Condition(QM_FIELD(QMRIMP, SWFORBATCH), "=", n);
  };
  std::string f = TextCondition(QM_FIELD(QMRIMP, BANKCODE), "=", bank);
  if (!reference.empty()) f += " AND " + TextCondition(QM_FIELD(QMRIMP, REFERENCE), "=", reference);
  // Rows whose COUNTER is zero or below stay out, whatever the option.
  f += " AND " + Condition(QM_FIELD(QMRIMP, COUNTER), ">", 0);
  switch (option) {
    case 0: break;
    case 7: f += " AND " + status("!=", 4); break;
    case 8: f += " AND " + status("=", 6); break;
    // The parentheses are needed because AND binds tighter than OR. Without them a line of status
    // 5 would match for another bank or reference too, and a category clause after it would hold
    // for status 5 alone.
    case 9: f += " AND (" + status("=", 7) + " OR " + status("=", 5) + ")"; break;
    case 10: f += for_batch(2); break;
    case 11: f += for_batch(3); break;
    // An option without a case of its own stands one above the status it selects: option 1 asks
    // for IMPSTATUS 0, option 6 for IMPSTATUS 5.
    default: f += " AND " + status("=", option - 1); break;
  }
  if (!category.empty()) f += " AND " + TextCondition(QM_FIELD(QMRIMP, CATEGORY), "=", category);
  return f;
}

// The view and its columns are set together, because the field numbers belong to the view and mean
// nothing for another one. Filter, order and start key are not touched, so what the caller left in
// the finder stays.
void MiscCodeFinder(std::int32_t entry_type, ui::Finder& finder) {
  switch (entry_type) {
    case 0:
      finder.ViewID = QMMISC::kRotoId;
      finder.DisplayFieldIDs = {1, 2, 3, 4, 5, 6, 7, 8, 9};
      break;
    case 1:
      finder.ViewID = AP0015::kRotoId;
      finder.DisplayFieldIDs = {1, 10, 11, 12, 13, 14, 15, 16, 18};
      break;
    case 2:
      finder.ViewID = AR0024::kRotoId;
      finder.DisplayFieldIDs = {1, 14, 15, 16, 17, 18, 19, 22};
      break;
    // This returns instead of breaking, so that ReturnFieldIDs below keeps the caller's value as
    // well.
    default: return;
  }
  finder.ReturnFieldIDs = {1};
}

// One branch per field, each setting the members it needs and leaving the others as they came in.
// A finder used before for another field would carry over its old filter or start key. The result
// says that the field is one of those handled here; for MISCCODE it is true even when the entry
// type left the finder as it was.
bool LineDefaultsFinder(std::string_view field, ui::DataSource& line, std::string_view rules_template,
                        bool general_ledger, ui::Finder& finder) {
  // Code texts go into keys and filters without their padding.
  const auto text = [&](const char* f) { return TrimBlanks(line.FieldValue(f).Text()); };
  if (field == QM_FIELD(QMRIMP, CATEGORY)) {
    // The rule set's category rows, from the current category.
    finder.ViewID = QMZQDF::kRotoId;
    finder.Filter = TemplateFilter(rules_template) + AndCategoryRows();
    finder.Order = 1;
    finder.InitKeyType = 3;
    // The start key repeats the rule set the filter selects and adds the line's category, so the
    // list opens near the current value.
    finder.InitKeyValue = {Value(std::string(rules_template)),
                           Value(text(QM_FIELD(QMRIMP, CATEGORY)))};
  } else if (field == QM_FIELD(QMRIMP, SRCECODE)) {
    finder.ViewID = QMSRCE::kRotoId;
    finder.ReturnFieldIDs = {1};
  } else if (field == QM_FIELD(QMRIMP, ACCTID)) {
    // The ledger's account view replaces the own one when the general ledger is in use. The
    // columns must switch with it by the same flag, since the two views number their fields
    // separately.
    finder.ViewID = general_ledger ? GL0001::kRotoId : QMACCT::kRotoId;
    finder.DisplayFieldIDs = general_ledger ? std::vector<std::int32_t>{1, 3, 4}
                                            : std::vector<std::int32_t>{1, 2, 3, 4};
    finder.ReturnFieldIDs = {1};
  } else if (field == QM_FIELD(QMRIMP, DISTCODE)) {
    // The distribution sets' own view holds one row per set: no filter
    // (it has no UNIQUIFIER, and a filter on one is refused).
    finder.ViewID = QMDISTH::kRotoId;
    finder.DisplayFieldIDs = {1, 3};
    finder.ReturnFieldIDs = {1};
  } else if (field == QM_FIELD(QMRIMP, MISCCODE)) {
    MiscCodeFinder(line.FieldValue(QM_FIELD(QMRIMP, IENTRYTYPE)).Int(), finder);
  } else if (field == QM_FIELD(QMRIMP, TAXGROUP)) {
    finder.ViewID = TX0003::kRotoId;
    finder.InitKeyType = 3;
    // The class type is passed on as the field's own value, not as text. Two fields are returned
    // here, where the other branches name one or none.
    finder.InitKeyValue = {Value(text(QM_FIELD(QMRIMP, TAXGROUP))),
                           line.FieldValue(QM_FIELD(QMRIMP, CLASSTYPE))};
    finder.ReturnFieldIDs = {1, 2};
  } else if (field == QM_FIELD(QMRIMP, TAXCLASS1)) {
    // The entry's classes of the line's first authority and class type.
    finder.ViewID = TX0001::kRotoId;
    // The authority and class type that narrow the list here are also the first two parts of the
    // start key below. Both must come from the same line fields, or the list would start outside
    // its own filter.
    finder.Filter = framework::TaxClassFinderFilter(
        text(QM_FIELD(QMRIMP, TAXAUTH1)), line.FieldValue(QM_FIELD(QMRIMP, CLASSTYPE)).Int());
    finder.DisplayFieldIDs = {4, 5, 6};
    finder.InitKeyType = 3;
    finder.InitKeyValue = {
        Value(text(QM_FIELD(QMRIMP, TAXAUTH1))), line.FieldValue(QM_FIELD(QMRIMP, CLASSTYPE)),
        line.FieldValue(QM_FIELD(QMRIMP, CLASSAXIS)), Value(text(QM_FIELD(QMRIMP, TAXCLASS1)))};
    finder.ReturnFieldIDs = {4};
  } else {
    return false;
  }
  return true;
}

}  // namespace screens::matching
