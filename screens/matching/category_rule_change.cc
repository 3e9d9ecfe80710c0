/*
 * Carries a category changed by hand into the rules template, as a move between rules or, from
 * OTHER, as an added rule. Remember must have stored the old category and rule before Apply, which
 * reads the new category from the current line. Apply fills the rule source, asks the user, stores
 * the line and only then has the rule source process the command. Editor events are held back
 * meanwhile and switched on again before it returns.
 */
#include "category_rule_change.h"

#include <cstdint>
#include <utility>

#include "QMRIMP/layout.h"
#include "QMZQDF/layout.h"
#include "screens/framework/field_names.h"
#include "line_form_opener.h"
#include "matching_editor.h"
#include "matching_rules.h"

namespace screens::matching {

namespace QMRIMP = qm::matching::QMRIMP;
namespace QMZQDF = qm::matching::QMZQDF;

namespace ui = host::ui;
using ui::Value;

namespace {

constexpr std::int32_t kMsgCategoryAdd = 24079, kMsgCategoryMove = 24081;
constexpr std::int32_t kMsgMoved = 24082, kMsgMoveFailed = 24083;
constexpr std::int32_t kMsgAdded = 24084, kMsgAddFailed = 24085;
constexpr char kOther[] = "OTHER";

}  // namespace

CategoryRuleChange::CategoryRuleChange(MatchingEditor& editor, LineFormOpener& line_forms)
    : editor_(editor), line_forms_(line_forms) {}

void CategoryRuleChange::Remember(std::string category, std::string rule_uniq) {
  old_category_ = std::move(category);
  old_rule_uniq_ = std::move(rule_uniq);
}

void CategoryRuleChange::Apply() {
  const std::string category = TrimBlanks(editor_.LineField(QM_FIELD(QMRIMP, CATEGORY)));
  // A line put into OTHER has no rule to go to, so this leaves before events are suppressed or the
  // rule source is touched.
  if (category == kOther) return;
  ui::DataSource& rules = editor_.category_source();
  editor_.set_events_suppressed(true);
  try {
    // Taken before the puts below, so that put_back can restore the rule source's category once
    // the line has been read again.
    std::string kept = TrimBlanks(rules.FieldValue(QM_FIELD(QMZQDF, CATEGORY)).Text());
    if (kept.empty()) kept = category;
    rules.Put(QM_FIELD(QMZQDF, BANKCODE), editor_.line_source().FieldValue(QM_FIELD(QMRIMP, BANKCODE)),
              false);
    rules.Put(QM_FIELD(QMZQDF, COUNTER), editor_.line_source().FieldValue(QM_FIELD(QMRIMP, COUNTER)), false);
    // Despite their names, these two fields receive the old category and the old rule. A line
    // without a rule passes "0".
    if (host::client::View* v = rules.ActiveView()) {
      v->Put(QM_FIELD(QMZQDF, NEWCATEGRY), old_category_, false);
      v->Put(QM_FIELD(QMZQDF, NEWUNIQUE), old_rule_uniq_.empty() ? std::string("0") : old_rule_uniq_, false);
    }
    const bool add = old_category_ == kOther;
    const std::string question =
        add ? editor_.messages().GetMsg(kMsgCategoryAdd, old_category_, category, category) +
                  editor_.state().RulesTemplate + "?"
            : editor_.messages().GetMsg(kMsgCategoryMove,
                                        TrimBlanks(editor_.LineField(QM_FIELD(QMRIMP, REFERENCE))));
    // 5 adds a rule and 6 moves the line. The put only prepares the command; a "no" returns before
    // Update and Process, so nothing is stored here.
    rules.Put(QM_FIELD(QMZQDF, PROCESSCMD), Value(add ? 5 : 6), false);
    if (editor_.messages().AskYesNo(question) != ui::kAnswerYes) {
      editor_.set_events_suppressed(false);
      return;
    }
    const auto put_back = [&] { rules.Put(QM_FIELD(QMZQDF, CATEGORY), Value(kept), false); };
    const std::string failed = editor_.messages().GetMsg(add ? kMsgAddFailed : kMsgMoveFailed, category);
    bool updated = false;
    // An exception and a nonzero return code both leave `updated` false and share the failure path
    // below.
    try {
      editor_.line_source().Update();
      updated = editor_.line_source().LastReturnCode() == 0;
    } catch (const ui::UiException&) {
    }
    if (!updated) {
      editor_.messages().PutErrorMsg(failed);
      // Reading the line again replaces the refused category with the stored one, in the source
      // and in the grid row.
      editor_.line_source().Read();
      editor_.ReadLineRow();
      put_back();
      editor_.messages().ShowErrors();
      editor_.set_events_suppressed(false);
      return;
    }
    bool processed = false;
    try {
      rules.Process();
      processed = rules.LastReturnCode() == 0;
    } catch (const ui::UiException&) {
    }
    const std::string old = add ? std::string() : old_category_;
    if (add) old_category_.clear();
    if (!processed) {
      editor_.messages().PutErrorMsg(failed);
    } else {
      const std::string done = add ? editor_.messages().GetMsg(kMsgAdded, category, old)
                                   : editor_.messages().GetMsg(kMsgMoved, old, category);
      editor_.line_source().Read();
      editor_.ReadLineRow();
      put_back();
      if (editor_.messages().AskYesNo(done) == ui::kAnswerYes) line_forms_.OpenLineRule();
    }
    editor_.messages().ShowErrors();
  } catch (const ui::UiException& ex) {
    // Reached by failures outside the two inner tries, such as a put or a reread. Queued messages
    // are dropped so that only this one is shown.
    editor_.messages().ClearErrors();
    editor_.messages().ShowErrorMsg(ex.what());
  }
  editor_.set_events_suppressed(false);
}

}  // namespace screens::matching
