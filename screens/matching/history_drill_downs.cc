// The Pairline history screen's drill-downs: the rules, batch entry and
// transaction details screens opened on the current line or transaction,
// and the details and Multiple Matches forms shown read only.
#include "history_screen.h"

#include <algorithm>

#include "QMRIMPHD/layout.h"
#include "QMRIMPHM/layout.h"
#include "QMZQDF/layout.h"
#include "editor_filters.h"
#include "screens/framework/field_names.h"
#include "hand_matching.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/impexp/impexp.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "line_details_form.h"
#include "matching_rules.h"
#include "multiple_matches_form.h"
#include "history_parts.h"

namespace screens::matching {

namespace QMRIMPHD = qm::matching::QMRIMPHD;
namespace QMRIMPHM = qm::matching::QMRIMPHM;
namespace QMZQDF = qm::matching::QMZQDF;

namespace ui = host::ui;
using host::db::FilterQuote;
using ui::Value;
using namespace history_parts;

// ---- Drill-downs

void HistoryScreen::Launch(const char* program, const std::string& key) {
  // The program and key are recorded before the call, so launches_ keeps the attempt even when
  // LaunchUI throws.
  launches_.emplace_back(program, key);
  try {
    // LaunchUI fills these three, and nothing here reads them afterwards.
    std::string handle, code_base, target;
    main().LaunchUI(program, key, control().window(), &handle, &code_base, &target);
  } catch (const ui::UiException&) {
    // A launch that fails is dropped silently: its messages are cleared and the caller carries on
    // as if the screen had opened.
    messages().ClearErrors();
  }
}

// The rule key is built from the grid's current line and the screen's rules template. Only
// DFAULTUNIQ is trimmed first; category and code go in as LineField returns them.
void HistoryScreen::OpenRulesForLine() {
  if (lines_->Empty()) return;
  Launch("QM6203", HistoryRulesKey(rules_template_, LineField(QM_FIELD(QMRIMPHD, CATEGORY)),
                                   LineField(QM_FIELD(QMRIMPHD, TRANSCODE)),
                                   TrimBlanks(LineField(QM_FIELD(QMRIMPHD, DFAULTUNIQ)))));
}

void HistoryScreen::GotoQMEntry() {
  if (lines_->Empty()) return;
  const std::string batch = TrimBlanks(LineField(QM_FIELD(QMRIMPHD, BATCHID))),
                    entry = TrimBlanks(LineField(QM_FIELD(QMRIMPHD, ENTRYNO)));
  // A line that was never batched holds blanks or zeros here, such as "000000" and "00000", and
  // then nothing is launched.
  if (HistoryEntryNamed(batch, entry)) Launch("QM1200", PlinEntryKey(batch, entry));
}

// The key mixes two grids: the bank comes from the current line, reference and uniquifier from the
// current transaction. history_ picks the key's ending. Nothing opens while the screen itself was
// opened for a transaction.
void HistoryScreen::OpenTransactionDetails() {
  if (transactions_->Empty() || for_transaction_) return;
  Launch("QM6600",
         HistoryTransactionKey(TrimBlanks(LineField(QM_FIELD(QMRIMPHD, BANKCODE))),
                               TransactionField(QM_FIELD(QMRIMPHD, REFERENCE)),
                               TransactionField(QM_FIELD(QMRIMPHD, UNIQUIFIER)), history_));
}

// Runs the details form on the grid's own data source, then brings the grid to the line the form
// ended on and reloads the transactions if that is another line. loading_ also keeps a second call
// out while the form is up.
void HistoryScreen::ShowLineDetails() {
  if (loading_ || lines_->Empty()) return;
  loading_ = true;
  const int row = lines_->current_row();
  try {
    // The form is handed this same source, so the record is read here before it opens and once
    // more after it closes.
    lines_source_->Read();
    {
      const auto& apps = main().applications();
      DetailsContext context;
      context.line = lines_source_;
      context.search = search_;
      // With no entry selected the list gives a negative index, which becomes 0, the option for
      // all lines.
      context.option = std::max(0, ListIndex("lOptions"));
      context.category = TrimBlanks(zqdf_->FieldValue(QM_FIELD(QMZQDF, CATEGORY)).Text());
      context.read_only = true;
      context.tax_tracking = tax_tracking_;
      context.decimals = decimals_;
      context.receivables = apps.ar;
      context.payables = apps.ap;
      context.general_ledger = apps.gl;
      context.bank = bank_code_;
      context.rules_template = rules_template_;
      context.history_sequence = sequence();
      const std::string functional = TrimBlanks(main().company().functional_currency);
      // Foreign only when both currencies are known and differ: USD against CAD is foreign, while
      // an empty currency on either side is not.
      context.foreign_currency = !functional.empty() && !currency_.empty() && currency_ != functional;
      context.zoom = [this](const std::string& zoom) {
        if (zoom == "batch") GotoQMEntry();
        else if (zoom == "category") OpenRulesForLine();
      };
      // Lets the form move the grid by COUNTER. Rows count from 1; false means the line is not
      // among the grid's rows, for example because the current filter leaves it out.
      context.go_to_line = [this](std::int32_t counter) {
        const int col = lines_->ColumnOf(QM_FIELD(QMRIMPHD, COUNTER));
        for (int r = 1; r <= lines_->RowCount(); ++r)
          if (IntOf(lines_->FieldText(r, col)) == counter) return lines_->SelectRow(r);
        return false;
      };
      LineDetailsForm form(*this, context);
      form.Show(&control());
    }
    lines_source_->Read();
    // The form looked its references up in the search source: the search
    // box shows no search of the user's.
    search_->Put(QM_FIELD(QMRIMPHD, REFERENCE), Value(std::string()), false);
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
  // The grid follows the line the form was left on.
  const std::int32_t counter = LineInt(QM_FIELD(QMRIMPHD, COUNTER));
  // The line is found by its COUNTER and not by row number, since the form may have moved to
  // another record.
  const int col = lines_->ColumnOf(QM_FIELD(QMRIMPHD, COUNTER));
  for (int r = 1; r <= lines_->RowCount(); ++r) {
    if (IntOf(lines_->FieldText(r, col)) == counter) {
      if (r != row) lines_->SelectRow(r);
      break;
    }
  }
  loading_ = false;
  // The transactions shown belong to one line, so they are cleared and read again only when the
  // row has changed.
  if (lines_->current_row() != row) {
    transactions_->ClearRows();
    ShowTransactionsForLine(true);
  }
}

// Shows the group's form, then moves the groups grid to the group the form was left on. Group 0
// stands for no group and opens nothing.
void HistoryScreen::ShowMultipleMatch(std::int32_t group) {
  if (group == 0) return;
  std::int32_t left_on = group;
  {
    // The block ends the form's life before the grid is touched; only the group it was left on
    // survives, in left_on.
    MultipleMatchesForm form(*this, MatchHistory{bank_code_, sequence()});
    if (!form.Load()) return;
    // Decimals and group are set before FetchMTM and Show, and only once Load has succeeded.
    form.AmountDecimals = decimals_;
    form.CurrentMTMUniquifier = group;
    form.FetchMTM(false);
    form.Show(&control());
    left_on = form.CurrentMTMUniquifier;
  }
  try {
    // With an empty grid, or one already on that group, there is nothing to move.
    if (groups_->Empty() ||
        left_on == groups_source_->FieldValue(QM_FIELD(QMRIMPHM, UNIQUIFIER)).Int())
      return;
    const int col = groups_->ColumnOf(QM_FIELD(QMRIMPHM, UNIQUIFIER));
    for (int r = 1; r <= groups_->RowCount(); ++r)
      if (IntOf(groups_->FieldText(r, col)) == left_on) groups_->SelectRow(r);
  } catch (const ui::UiException&) {
    // Failing to move the grid is not reported, as the form has already done its work.
    messages().ClearErrors();
  }
}

}  // namespace screens::matching
