// Single matching in the matching editor: a click on a candidate's "Used"
// cell matches it to the current statement line or unmatches it, the line,
// the transaction and the bank's totals changed in one transaction; a click
// on its other cells moves to its line or narrows the lines to its amount.
#include <cstdlib>
#include <string>

#include "QMRIMP/layout.h"
#include "QMTRHD/layout.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "hand_matching.h"
#include "host/db/filter.h"
#include "host/ui/names.h"
#include "matching_editor.h"
#include "matching_rules.h"
#include "matching_texts.h"
#include "editor_changes.h"

namespace screens::matching {

namespace QMRIMP = qm::matching::QMRIMP;
namespace QMTRHD = qm::transactions::QMTRHD;

namespace ui = host::ui;
using ui::Value;

// How much of the picked transaction was reconciled earlier: the whole bank amount for RECONCILED
// 1, the amount in RECONAMNT for 2, and nothing for any other value.
std::int64_t MatchingEditor::PreviouslyReconciledAmount() const {
  switch (PickedInt(QM_FIELD(QMTRHD, RECONCILED))) {
    case 1:
      return AmountUnits(PickedField(QM_FIELD(QMTRHD, BANKAMOUNT)));
    case 2:
      return AmountUnits(PickedField(QM_FIELD(QMTRHD, RECONAMNT)));
    default: return 0;
  }
}



bool MatchingEditor::PickTransaction(int row) {
  // The clicked row's transaction by its own key: the grid's key order
  // may hold duplicates, so its bookmark can name another row's record.
  ui::ViewGrid& g = *transactions_;
  // Grid rows count from 1, so row 0 or a row past the end picks nothing.
  if (row < 1 || row > g.RowCount()) return false;
  try {
    // The order is set before the key fields are put, so that Read looks the record up by bank,
    // reference and uniquifier.
    pick_->Set(ui::props::kOrder, 0);
    pick_->Put(QM_FIELD(QMTRHD, BANKCODE), Value(state().BankCode), false);
    pick_->Put(QM_FIELD(QMTRHD, REFERENCE),
               Value(g.FieldText(row, g.ColumnOf(QM_FIELD(QMTRHD, REFERENCE)))), false);
    pick_->Put(QM_FIELD(QMTRHD, UNIQUIFIER),
               Value(std::atoi(g.FieldText(row, g.ColumnOf(QM_FIELD(QMTRHD, UNIQUIFIER))).c_str())),
               false);
    return pick_->Read();
  } catch (const ui::UiException&) {
    // A read that throws counts as no transaction. Its messages are cleared, and the caller simply
    // ignores the click.
    messages().ClearErrors();
    return false;
  }
}

// Gives an empty string when pick_ is not active or the field cannot be read, so callers need no
// error handling of their own.
std::string MatchingEditor::PickedField(const char* field) const {
  try {
    return pick_->active() ? TrimBlanks(pick_->FieldValue(field).Text()) : std::string();
  } catch (const ui::UiException&) {
    return {};
  }
}

// An unreadable or empty field comes out as 0, because atoi gives 0 for text without digits.
std::int32_t MatchingEditor::PickedInt(const char* field) const {
  return std::atoi(PickedField(field).c_str());
}

void MatchingEditor::TransactionClick(int row, const std::string& field) {
  if (field == QM_FIELD(QMTRHD, BANKAMOUNT)) {
    // A jump that changes nothing: a read-only editor takes it too.
    if (!transactions_->Empty() && PickTransaction(row)) ShowLinesWithAmount();
    return;
  }
  // Everything below needs a current line and a candidate, and may change them, so a read-only
  // editor stops here.
  if (read_only() || transactions_->Empty() || lines_->Empty()) return;
  // The row must be picked before anything else is decided, because the tests below and both match
  // methods read the transaction from pick_, not from the grid.
  if (!PickTransaction(row)) return;
  if (field == QM_FIELD(QMTRHD, ZQMTMUNIQ)) {
    if (PickedInt(QM_FIELD(QMTRHD, ZQMTMUNIQ)) != 0) OpenMultipleMatchForm();
    return;
  }
  if (field != QM_FIELD(QMTRHD, SWUSED)) return;
  if (multiple_) {
    GroupTransactionClick();
    return;
  }
  // The flag counts as set whether it is stored as 1 or -1.
  const bool used = std::abs(PickedInt(QM_FIELD(QMTRHD, SWUSED))) == 1;
  const std::int32_t owner = PickedInt(QM_FIELD(QMTRHD, PLINUNIQ));
  // MatchTransaction writes the line's COUNTER into the transaction's PLINUNIQ and the
  // transaction's UNIQUIFIER into the line, so either one ties the two together.
  const bool mine =
      owner == LineInt(QM_FIELD(QMRIMP, COUNTER)) || LineInt(QM_FIELD(QMRIMP, ALLOCCOUNT)) > 1 ||
      PickedInt(QM_FIELD(QMTRHD, UNIQUIFIER)) == LineInt(QM_FIELD(QMRIMP, UNIQUIFIER));
  const std::int16_t reconciled =
      static_cast<std::int16_t>(PickedInt(QM_FIELD(QMTRHD, RECONCILED)));
  // On such a line just one change is still possible: releasing its own transaction when that has
  // RECONCILED 3. A transaction used by another line leads to that line, and an unused one with 3
  // is turned away further down.
  if (std::abs(LineInt(QM_FIELD(QMRIMP, SWFORBATCH))) > 1 ||
      LineInt(QM_FIELD(QMRIMP, SWPOSTTOQM)) == 1) {
    if (used && !mine) {
      ShowLineOfTransaction(owner);
      return;
    }
    if (reconciled != 3) return;
  }
  if (used) {
    if (!mine) {
      // A transaction held by another line is not changed. The click moves to the holding line,
      // except under the posted batches option, where it does nothing.
      if (option() != kOptionPostedBatches) ShowLineOfTransaction(owner);
      return;
    }
    UnmatchTransaction(false);
  } else {
    if (reconciled == 3) return;  // a reversed transaction is never matched
    MatchTransaction();
  }
  if (option() == kOptionPostedBatches) FillTransactionGrid(true);
  // Both match methods switch the line grid's drawing off. The early returns above all come before
  // those calls, so none of them leaves it off.
  lines_->Set(ui::props::kRedraw, true);
  transactions_->Set(ui::props::kRedraw, true);
}

void MatchingEditor::ShowLineOfTransaction(std::int32_t counter) {
  // The statement grid narrowed to the line that holds the transaction.
  NarrowLines(framework::TextCondition(QM_FIELD(QMRIMP, BANKCODE), "=", state().BankCode) +
                  " AND " + framework::Condition(QM_FIELD(QMRIMP, COUNTER), "=", counter),
              5, true);
}

// Adds the picked transaction to the current line. The line, the transaction and the bank totals
// are written in that order within one InLink call. A non-zero return code, or a before_write hook
// that answers false, throws ChangeStopped, so the writes after it do not run.
void MatchingEditor::MatchTransaction() {
  lines_->Set(ui::props::kRedraw, false);
  events_suppressed_ = true;
  const bool done = InLink(
      [&] {
        // The line is read again first, so that the sums start from its stored values.
        rimp_->Read();
        const std::int64_t amount = LineUnits(QM_FIELD(QMRIMP, AMOUNT));
        const std::int64_t bank_amount = AmountUnits(PickedField(QM_FIELD(QMTRHD, BANKAMOUNT)));
        // The matched sum including this transaction. A line of 100 with 60 matched reaches 100
        // with a transaction of 40 and gets STATUS 1; with one of 30 it stands at 90 and gets
        // STATUS 2.
        const std::int64_t qm = LineUnits(QM_FIELD(QMRIMP, QMAMOUNT)) + bank_amount;
        const std::string reference = PickedField(QM_FIELD(QMTRHD, REFERENCE));
        rimp_->Put(QM_FIELD(QMRIMP, QMREF), Value(reference), false);
        rimp_->Put(QM_FIELD(QMRIMP, QMAMOUNT), Value(PlainUnits(qm)), false);
        totals_.matched += MatchedTotalGrowth(amount, qm, bank_amount);
        rimp_->Put(QM_FIELD(QMRIMP, STATUS), Value(amount == qm ? 1 : 2), false);
        rimp_->Put(QM_FIELD(QMRIMP, UNIQUIFIER), Value(PickedInt(QM_FIELD(QMTRHD, UNIQUIFIER))),
                   false);
        const std::int64_t previous = PreviouslyReconciledAmount();
        rimp_->Put(QM_FIELD(QMRIMP, PREVRECAMT), Value(PlainUnits(previous)), false);
        totals_.previous += previous;
        // The count includes this match, and ClassifyManualMatch below is given the new number.
        const std::int32_t allocations = LineInt(QM_FIELD(QMRIMP, ALLOCCOUNT)) + 1;
        rimp_->Put(QM_FIELD(QMRIMP, ALLOCCOUNT), Value(allocations), false);
        // Under the posted batches option the status is fixed. Otherwise it depends on the
        // references, the amounts, the number of candidates and the allocations.
        std::int16_t status = kImpPostedBatches;
        if (option() != kOptionPostedBatches) {
          status = ClassifyManualMatch(
              TrimBlanks(LineField(QM_FIELD(QMRIMP, REFERENCE))), reference,
              static_cast<std::int16_t>(PickedInt(QM_FIELD(QMTRHD, RECONCILED))), amount, qm,
              candidate_count_, allocations);
          if (status == kImpReconciled) totals_.matched -= amount == qm ? bank_amount : amount;
        }
        rimp_->Put(QM_FIELD(QMRIMP, IMPSTATUS), Value(status), false);
        // A difference in amount outranks the number of candidates: three candidates give 3 when
        // the amounts agree but 1 when they do not. A single candidate with an equal amount gives
        // 0.
        std::int16_t previous_status = candidate_count_ > 1 ? 3 : 0;
        if (qm != amount) previous_status = 1;
        rimp_->Put(QM_FIELD(QMRIMP, PREVSTATUS), Value(previous_status), false);
        rimp_->Update();
        if (rimp_->LastReturnCode() != 0) throw ChangeStopped{};
        // The hook, when set, is called after the line's update and before the transaction is
        // touched, so it can stop the change between the two.
        if (before_write && !before_write("line")) throw ChangeStopped{};
        pick_->Put(QM_FIELD(QMTRHD, SWPLIN), Value(true), false);
        // The transaction keeps the line's reference and COUNTER. TransactionClick later reads
        // that COUNTER as the owner and uses it to find the line.
        pick_->Put(QM_FIELD(QMTRHD, PLINREF), rimp_->FieldValue(QM_FIELD(QMRIMP, REFERENCE)),
                   false);
        pick_->Put(QM_FIELD(QMTRHD, PLINUNIQ), rimp_->FieldValue(QM_FIELD(QMRIMP, COUNTER)), false);
        pick_->Put(QM_FIELD(QMTRHD, SWUSED), Value(1), false);
        // The line and the transaction carry the same import status, so both must be written
        // together.
        pick_->Put(QM_FIELD(QMTRHD, ZQIMPSTAT), Value(status), false);
        pick_->Update();
        if (pick_->LastReturnCode() != 0) throw ChangeStopped{};
        if (before_write && !before_write("transaction")) throw ChangeStopped{};
        if (!SaveBankTotals()) throw ChangeStopped{};
      },
      std::string());
  // Events are let through again before AfterChange runs, whether the change was done or stopped.
  events_suppressed_ = false;
  AfterChange(done);
}

// Takes the picked transaction off the current line. Unlike in MatchTransaction, the transaction
// is written before the line, and twice: first to release it, then with the status worked out from
// what remains on the line.
void MatchingEditor::UnmatchTransaction(bool redraw) {
  lines_->Set(ui::props::kRedraw, false);
  events_suppressed_ = true;
  const bool done = InLink(
      [&] {
        rimp_->Read();
        const std::int64_t amount = LineUnits(QM_FIELD(QMRIMP, AMOUNT));
        const std::int64_t bank_amount = AmountUnits(PickedField(QM_FIELD(QMTRHD, BANKAMOUNT)));
        const std::int16_t reconciled =
            static_cast<std::int16_t>(PickedInt(QM_FIELD(QMTRHD, RECONCILED)));
        std::int64_t qm = 0;
        // For a reversed transaction qm stays 0, so the branch below resets the line completely,
        // and the matched total is left alone.
        if (reconciled == 3) {
          rimp_->Put(QM_FIELD(QMRIMP, PREVRECAMT), Value(PlainUnits(0)), false);
          rimp_->Put(QM_FIELD(QMRIMP, SWFORBATCH), Value(0), false);
        } else {
          // What stays matched without this transaction: a line with 100 matched that loses 40
          // keeps 60.
          qm = LineUnits(QM_FIELD(QMRIMP, QMAMOUNT)) - bank_amount;
          // Amounts with RECONCILED 1 or 2 are counted through totals_.previous, so the matched
          // total does not shrink for them.
          if (reconciled != 1 && reconciled != 2)
            totals_.matched -= MatchedTotalShrink(amount, qm, bank_amount);
        }
        rimp_->Put(QM_FIELD(QMRIMP, QMAMOUNT), Value(PlainUnits(qm)), false);
        const std::string reference = PickedField(QM_FIELD(QMTRHD, REFERENCE));
        pick_->Put(QM_FIELD(QMTRHD, SWPLIN), Value(false), false);
        pick_->Put(QM_FIELD(QMTRHD, PLINREF), Value(std::string()), false);
        pick_->Put(QM_FIELD(QMTRHD, PLINUNIQ), Value(0), false);
        // Clearing the flag together with the link to the line makes the transaction free to be
        // matched again.
        pick_->Put(QM_FIELD(QMTRHD, SWUSED), Value(0), false);
        pick_->Update();
        if (pick_->LastReturnCode() != 0) throw ChangeStopped{};
        if (before_write && !before_write("transaction")) throw ChangeStopped{};
        // This must come before the branch below, which may set PREVRECAMT to 0.
        totals_.previous -= LineUnits(QM_FIELD(QMRIMP, PREVRECAMT));
        // Kept before IMPSTATUS is overwritten, because a line that stays partly matched stores it
        // as its previous status.
        const std::int16_t old_status =
            static_cast<std::int16_t>(LineInt(QM_FIELD(QMRIMP, IMPSTATUS)));
        std::int16_t status = 0;
        // With nothing left matched, the line goes back to unmatched and forgets the transaction's
        // uniquifier.
        if (qm == 0) {
          rimp_->Put(QM_FIELD(QMRIMP, STATUS), Value(0), false);
          rimp_->Put(QM_FIELD(QMRIMP, UNIQUIFIER), Value(0), false);
          rimp_->Put(QM_FIELD(QMRIMP, PREVSTATUS), Value(kImpUnmatched), false);
          rimp_->Put(QM_FIELD(QMRIMP, PREVRECAMT), Value(PlainUnits(0)), false);
          status = kImpUnmatched;
        } else {
          // Taking a transaction off can also make the amounts agree: a line of 100 with 100 and
          // 20 matched is equal again once the 20 is gone.
          const bool equal = qm == amount;
          rimp_->Put(QM_FIELD(QMRIMP, STATUS), Value(equal ? 1 : 2), false);
          rimp_->Put(QM_FIELD(QMRIMP, PREVSTATUS), Value(old_status), false);
          status = equal ? kImpReferenceAndAmount : kImpReferenceOnly;
        }
        rimp_->Put(QM_FIELD(QMRIMP, IMPSTATUS), Value(status), false);
        std::int32_t allocations = LineInt(QM_FIELD(QMRIMP, ALLOCCOUNT));
        // The count never drops below 0, even if the line held none.
        if (allocations > 0) --allocations;
        rimp_->Put(QM_FIELD(QMRIMP, ALLOCCOUNT), Value(allocations), false);
        // If the line showed the removed reference while other matches remain, it now reads
        // "Multiple". Another reference stays as it is, and a line without allocations shows none.
        if (allocations > 0 && TrimBlanks(LineField(QM_FIELD(QMRIMP, QMREF))) == reference)
          rimp_->Put(QM_FIELD(QMRIMP, QMREF), Value(ScreenText(1357, "Multiple")), false);
        else if (allocations == 0)
          rimp_->Put(QM_FIELD(QMRIMP, QMREF), Value(std::string()), false);
        pick_->Put(QM_FIELD(QMTRHD, ZQIMPSTAT), Value(status), false);
        // The second write is needed because the status was not known when the transaction was
        // released above.
        pick_->Update();
        if (pick_->LastReturnCode() != 0) throw ChangeStopped{};
        rimp_->Update();
        if (rimp_->LastReturnCode() != 0) throw ChangeStopped{};
        if (before_write && !before_write("line")) throw ChangeStopped{};
        // The totals are saved last, once both records have been accepted.
        if (!SaveBankTotals()) throw ChangeStopped{};
      },
      std::string());
  events_suppressed_ = false;
  (void)redraw;
  AfterChange(done);
}

}  // namespace screens::matching
