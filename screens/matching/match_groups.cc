// The matching editor's multiple-match groups: lines and transactions
// joining and leaving a group, its totals and the variance line, a new
// group numbered from the bank's counter, the group grid and its record
// events, and the Multiple Matches form opened on a group. Each change is
// one transaction on the screen's company link (InLink).
#include <cstdlib>
#include <string>
#include <vector>

#include "QMBANK/layout.h"
#include "QMRIMP/layout.h"
#include "QMRIMPMM/layout.h"
#include "QMTRHD/layout.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "hand_matching.h"
#include "host/db/filter.h"
#include "host/ui/names.h"
#include "matching_editor.h"
#include "matching_rules.h"
#include "matching_texts.h"
#include "multiple_matches_form.h"
#include "editor_changes.h"

namespace screens::matching {

namespace QMBANK = qm::setup::QMBANK;
namespace QMRIMP = qm::matching::QMRIMP;
namespace QMRIMPMM = qm::matching::QMRIMPMM;
namespace QMTRHD = qm::transactions::QMTRHD;

namespace ui = host::ui;
using ui::Value;

namespace {

constexpr char kTransactionGroupError[] = "Error selecting Multiple Match status in Quillmark. ";

}  // namespace

// ---- Groups: the statement line side

bool MatchingEditor::ReadGroup(std::int32_t group) {
  // Both key parts go in before the Read, because group numbers are counted per bank. A false
  // result means the group is not there; the membership changes then stop.
  groups_source_->Put(QM_FIELD(QMRIMPMM, BANKCODE), Value(state().BankCode), false);
  groups_source_->Put(QM_FIELD(QMRIMPMM, UNIQUIFIER), Value(group), false);
  return groups_source_->Read();
}

// The button follows the stored totals of the group just read. They are compared as whole units,
// so no rounding of decimals can make equal amounts differ.
void MatchingEditor::SetBatchButtonForGroup() {
  const std::int64_t bk =
      AmountUnits(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, BKAMOUNT)).Text());
  const std::int64_t qm =
      AmountUnits(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, QMAMOUNT)).Text());
  Enable("App_Batch_Button", !read_only() && bk != qm);
}

// The shared end of a membership change from either side. The caller passes the new totals already
// worked out, and `count_field` names the side that changed, so the other side's count stays as it
// is. It must run inside InLink: a ChangeStopped thrown here has to stop the line or transaction
// written before it as well.
void MatchingEditor::SaveGroupChange(std::int64_t bk, std::int64_t qm, std::int32_t entries,
                                     const char* count_field, std::int32_t count) {
  // The group's totals and status; then the variance line: some line
  // carries a difference, none carries a balance; then the bank's totals.
  groups_source_->Put(QM_FIELD(QMRIMPMM, BKAMOUNT), Value(PlainUnits(bk)), false);
  groups_source_->Put(QM_FIELD(QMRIMPMM, QMAMOUNT), Value(PlainUnits(qm)), false);
  groups_source_->Put(QM_FIELD(QMRIMPMM, NOENTRIES), Value(entries), false);
  groups_source_->Put(count_field, Value(count), false);
  // Status 4 marks a group whose sides differ, 0 one that balances: 10000 against 7500 units gives
  // 4, 10000 against 10000 gives 0.
  groups_source_->Put(QM_FIELD(QMRIMPMM, STATUS), Value(bk != qm ? 4 : 0), false);
  groups_source_->Update();
  groups_source_->Post();
  // The hook is asked after the group has been put through Update and Post, in spite of its name.
  // An unset hook lets the change go on; a false answer stops it.
  if (before_write && !before_write("group")) throw ChangeStopped{};
  Enable("App_Batch_Button", !read_only() && bk != qm);
  if (bk != qm) {
    // A difference needs a flagged line, and one is chosen if there is none; with a count of 0 on
    // the changed side this is skipped. A balance at an amount other than zero takes the flag
    // away. When both totals are zero neither call is made.
    if (count != 0) MoveGroupVarianceFlag(false, false);
  } else if (bk != 0 || qm != 0) {
    MoveGroupVarianceFlag(false, true);
  }
  if (!SaveBankTotals()) throw ChangeStopped{};
}

// Brings the group in step with the current line's SWUSED, which must hold the new state before
// the call: 0 means the line leaves, anything else that it joins. The line is written first, then
// SaveGroupChange writes the group and the bank's totals, all in one transaction.
void MatchingEditor::UpdateGroupMembership() {
  const std::int32_t group = current_group();
  if (group == 0) return;
  InLink(
      [&] {
        // The group is read again inside the transaction, so the sums below start from the stored
        // totals and not from what the grid shows.
        if (!ReadGroup(group)) throw ChangeStopped{"Multiple Match ID " + std::to_string(group)};
        // The batch mark is dropped in both directions. If the group ends up with a difference and
        // no flagged line, MoveGroupVarianceFlag may set it again.
        rimp_->Put(QM_FIELD(QMRIMP, SWFORBATCH), Value(0), false);
        const std::int64_t amount = LineUnits(QM_FIELD(QMRIMP, AMOUNT));
        const std::int64_t previous = LineUnits(QM_FIELD(QMRIMP, PREVRECAMT));
        std::int64_t bk =
            AmountUnits(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, BKAMOUNT)).Text());
        const std::int64_t qm =
            AmountUnits(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, QMAMOUNT)).Text());
        std::int32_t entries = groups_source_->FieldValue(QM_FIELD(QMRIMPMM, NOENTRIES)).Int();
        std::int32_t lines = groups_source_->FieldValue(QM_FIELD(QMRIMPMM, CNTBANK)).Int();
        // From here on GroupChanged returns at once, so the writes to the group do not disturb the
        // current group or the button.
        events_suppressed_ = true;
        // Leaving takes the line's amount out of the bank side: with 15000 units in 3 entries, a
        // line of 5000 leaves 10000 in 2. The counts stop at zero.
        if (LineInt(QM_FIELD(QMRIMP, SWUSED)) == 0) {
          bk -= amount;
          if (entries > 0) --entries;
          if (lines > 0) --lines;
          totals_.previous -= previous;
          rimp_->Put(QM_FIELD(QMRIMP, MTMUNIQ), Value(0), false);
          rimp_->Put(QM_FIELD(QMRIMP, IMPSTATUS), Value(kImpUnmatched), false);
          rimp_->Put(QM_FIELD(QMRIMP, QMAMOUNT), Value(PlainUnits(0)), false);
          rimp_->Put(QM_FIELD(QMRIMP, STATUS), Value(0), false);
          // A leaving line gives up the variance flag with its membership. The walk in
          // MoveGroupVarianceFlag then finds no flagged line and can hand the flag to one that
          // stays.
          if (LineInt(QM_FIELD(QMRIMP, SWMTMERROR)) == 1) {
            rimp_->Put(QM_FIELD(QMRIMP, SWMTMERROR), Value(0), false);
            rimp_->Put(QM_FIELD(QMRIMP, SWFORBATCH), Value(0), false);
          }
        } else {
          bk += amount;
          ++entries;
          // The first line to join names the group: group 12 and reference A7 give "12 - A7",
          // replacing the "12 - Multiple" it was created with. The value is just put here;
          // SaveGroupChange writes it.
          if (lines == 0)
            groups_source_->Put(QM_FIELD(QMRIMPMM, DESC),
                                Value(std::to_string(group) + " - " +
                                      TrimBlanks(LineField(QM_FIELD(QMRIMP, REFERENCE)))),
                                false);
          ++lines;
          totals_.previous += previous;
          rimp_->Put(QM_FIELD(QMRIMP, MTMUNIQ), Value(group), false);
          rimp_->Put(QM_FIELD(QMRIMP, IMPSTATUS), Value(kImpGroupMember), false);
          // A member is matched with cash book transactions, so a vendor or customer type goes
          // back to 0, the cash book's.
          if (LineInt(QM_FIELD(QMRIMP, IENTRYTYPE)) > 0)
            rimp_->Put(QM_FIELD(QMRIMP, IENTRYTYPE), Value(0), false);
        }
        // The line must be written before SaveGroupChange, because the group walk there selects
        // lines by their stored MTMUNIQ through another data source.
        rimp_->Update();
        if (before_write && !before_write("line")) throw ChangeStopped{};
        SaveGroupChange(bk, qm, entries, QM_FIELD(QMRIMPMM, CNTBANK), lines);
      },
      kLineGroupError);
  // Released after InLink has returned, whether or not the change went through, and before the
  // grid is refreshed.
  events_suppressed_ = false;
  AfterChange(true);
  groups_->Refresh();
}

// Keeps the variance flag on one line of the current group. With `mode` true the current line
// takes it over from whichever line holds it. With `mode` false, `clear` true removes it, and
// `clear` false gives it to the last line fetched when no line has it. It does nothing when no
// group is current.
void MatchingEditor::MoveGroupVarianceFlag(bool mode, bool clear) {
  const std::int32_t group = current_group();
  if (group == 0) return;
  const std::int32_t me = LineInt(QM_FIELD(QMRIMP, COUNTER));
  // The group's lines: COUNTER, SWMTMERROR, QMREF.
  struct GroupLine {
    std::int32_t counter;
    bool flag;
    // The trimmed QMREF, so that a reference of blanks counts as empty.
    std::string reference;
    // REFERENCE exactly as read, untrimmed, because it goes back into the key when the line is
    // read again.
    std::string key_reference;
  };
  // The lines are collected before anything is written: `write` positions the same data source on
  // a record of its own, which would upset a fetch still under way.
  std::vector<GroupLine> members;
  // Two blanks after the first operator, as the selection has always had.
  rimp_mtm_->FilterSelect(std::string(QM_FIELD(QMRIMP, BANKCODE)) + " =  " +
                              host::db::FilterQuote(state().BankCode) + " AND " +
                              framework::Condition(QM_FIELD(QMRIMP, MTMUNIQ), "=", group),
                          true, 11, 1);
  while (rimp_mtm_->FilterFetch(false))
    members.push_back({rimp_mtm_->FieldValue(QM_FIELD(QMRIMP, COUNTER)).Int(),
                       rimp_mtm_->FieldValue(QM_FIELD(QMRIMP, SWMTMERROR)).Int() == 1,
                       TrimBlanks(rimp_mtm_->FieldValue(QM_FIELD(QMRIMP, QMREF)).Text()),
                       rimp_mtm_->FieldValue(QM_FIELD(QMRIMP, REFERENCE)).Text()});
  // Writes one line of the group: the current line through the editor's
  // own source, another through the group walk's.
  const auto write = [&](const GroupLine& m, std::int32_t flag, const std::string* reference) {
    // The current line is written through the editor's source so that the record on screen carries
    // the change. Any other line is first read by its full key in the group walk's source, and a
    // line no longer found stops the transaction.
    ui::DataSource& ds = m.counter == me ? *rimp_ : *rimp_mtm_;
    if (&ds == rimp_mtm_) {
      ds.Put(QM_FIELD(QMRIMP, BANKCODE), Value(state().BankCode), false);
      ds.Put(QM_FIELD(QMRIMP, REFERENCE), Value(m.key_reference), false);
      ds.Put(QM_FIELD(QMRIMP, COUNTER), Value(m.counter), false);
      if (!ds.Read()) throw ChangeStopped{};
    }
    ds.Put(QM_FIELD(QMRIMP, SWMTMERROR), Value(flag), false);
    ds.Put(QM_FIELD(QMRIMP, SWFORBATCH), Value(flag), false);
    // A null reference leaves QMREF alone, while a pointer to an empty string blanks it.
    if (reference != nullptr) ds.Put(QM_FIELD(QMRIMP, QMREF), Value(*reference), false);
    ds.Update();
    if (before_write && !before_write("line")) throw ChangeStopped{};
  };
  // The first flagged line counts. The pointer leads into `members`, which must not grow after
  // this.
  const GroupLine* flagged = nullptr;
  for (const GroupLine& m : members)
    if (m.flag && flagged == nullptr) flagged = &m;
  if (mode) {
    // A line that is not selected into the group cannot take the flag.
    if (LineInt(QM_FIELD(QMRIMP, SWUSED)) == 0) return;
    std::string taken;
    bool take = false;
    if (flagged != nullptr && flagged->counter != me) {
      take = !flagged->reference.empty();
      taken = flagged->reference;
      const std::string empty;
      write(*flagged, 0, &empty);
    }
    // The counter alone is enough here, since for the current line `write` does not use the key.
    write(GroupLine{me, false, {}, {}}, 1, take ? &taken : nullptr);
  } else if (flagged != nullptr) {
    if (clear) {
      const std::string empty;
      write(*flagged, 0, &empty);
    }
  } else if (!clear) {
    // No line carries it: the last line of the group (the current line
    // when the group has none) takes it.
    const GroupLine last = members.empty() ? GroupLine{me, false, {}, {}} : members.back();
    write(last, 1, nullptr);
  }
}

// ---- Groups: the cash book side

void MatchingEditor::GroupTransactionClick() {
  const std::int32_t group = current_group();
  // From here a click is turned away without a message as long as the group, the list option or
  // the line does not allow a change.
  if (group == 0 || groups_->Empty()) return;
  const std::int16_t status =
      static_cast<std::int16_t>(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, STATUS)).Int());
  const int opt = option();
  // Groups of status 1 to 3 are closed to changes; 0 and 4, the two values SaveGroupChange sets,
  // stay open.
  if ((status >= 1 && status <= 3) || opt == kOptionMatchedError || opt == kOptionPostedBatches)
    return;
  // A line already posted, or one that carries a batch number, keeps its group as it is.
  if (LineInt(QM_FIELD(QMRIMP, SWPOSTTOQM)) != 0 ||
      TrimBlanks(LineField(QM_FIELD(QMRIMP, BATCHID))) != kNoBatch)
    return;
  const std::int32_t other = PickedInt(QM_FIELD(QMTRHD, ZQMTMUNIQ));
  // A transaction belongs to one group at most. One without a group, or in this group already,
  // goes on to the flip.
  if (other != 0 && other != group) {
    messages().ShowErrorMsg(OtherGroupText(group, other));
    return;
  }
  // The flip joins or leaves the group with everything it changes.
  pick_->Put(QM_FIELD(QMTRHD, SWUSED), Value(std::abs(PickedInt(QM_FIELD(QMTRHD, SWUSED))) == 1 ? 0 : 1),
             false);
  // The flipped SWUSED is still unsaved at this point; ApplyGroupMembership reads it to tell
  // joining from leaving and writes it with the rest. Both 1 and -1 count as selected before the
  // flip.
  ApplyGroupMembership();
}

// The counterpart of UpdateGroupMembership for the picked transaction: it moves the cash book
// total, the CNTQM count and the matched total, while the bank side is passed on unchanged.
void MatchingEditor::ApplyGroupMembership() {
  const std::int32_t group = current_group();
  if (group == 0) return;
  const bool leaving = PickedInt(QM_FIELD(QMTRHD, SWUSED)) == 0;
  const bool done = InLink(
      [&] {
        if (!ReadGroup(group)) throw ChangeStopped{"Multiple Match ID " + std::to_string(group)};
        events_suppressed_ = true;
        const std::int64_t bank_amount = AmountUnits(PickedField(QM_FIELD(QMTRHD, BANKAMOUNT)));
        const std::int64_t bk =
            AmountUnits(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, BKAMOUNT)).Text());
        std::int64_t qm =
            AmountUnits(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, QMAMOUNT)).Text());
        std::int32_t entries = groups_source_->FieldValue(QM_FIELD(QMRIMPMM, NOENTRIES)).Int();
        std::int32_t count = groups_source_->FieldValue(QM_FIELD(QMRIMPMM, CNTQM)).Int();
        // Take a group with 10000 units on the bank side and 6000 on the cash book side. A
        // transaction of 4000 that joins makes the sides equal, so SaveGroupChange sets status 0
        // and removes the variance flag; if it leaves again, the status goes back to 4.
        if (leaving) {
          qm -= bank_amount;
          totals_.matched -= bank_amount;
          if (entries > 0) --entries;
          if (count > 0) --count;
          // Leaving blanks each link field that joining fills, so nothing on the transaction still
          // points to the group or to a line.
          pick_->Put(QM_FIELD(QMTRHD, ZQMTMUNIQ), Value(0), false);
          pick_->Put(QM_FIELD(QMTRHD, SWPLIN), Value(false), false);
          pick_->Put(QM_FIELD(QMTRHD, PLINREF), Value(std::string()), false);
          pick_->Put(QM_FIELD(QMTRHD, PLINUNIQ), Value(0), false);
          pick_->Put(QM_FIELD(QMTRHD, ZQIMPSTAT), Value(kImpUnmatched), false);
        } else {
          qm += bank_amount;
          totals_.matched += bank_amount;
          ++entries;
          ++count;
          pick_->Put(QM_FIELD(QMTRHD, ZQMTMUNIQ), Value(group), false);
          pick_->Put(QM_FIELD(QMTRHD, SWPLIN), Value(true), false);
          // The transaction takes the group's description as its reference and the current
          // statement line's counter as its link.
          pick_->Put(QM_FIELD(QMTRHD, PLINREF),
                     groups_source_->FieldValue(QM_FIELD(QMRIMPMM, DESC)), false);
          pick_->Put(QM_FIELD(QMTRHD, PLINUNIQ), rimp_->FieldValue(QM_FIELD(QMRIMP, COUNTER)),
                     false);
          pick_->Put(QM_FIELD(QMTRHD, ZQIMPSTAT), Value(kImpGroupMember), false);
        }
        // The transaction is written before the group's totals; a stop in either place ends the
        // whole change.
        pick_->Update();
        if (before_write && !before_write("transaction")) throw ChangeStopped{};
        SaveGroupChange(bk, qm, entries, QM_FIELD(QMRIMPMM, CNTQM), count);
      },
      kTransactionGroupError);
  events_suppressed_ = false;
  AfterChange(done);
  groups_->Refresh();
}

void MatchingEditor::CreateMultipleMatchGroup() {
  const int opt = option();
  // No group is made in read-only mode or while one of the two batch lists is showing.
  if (read_only() || opt == kOptionBatches || opt == kOptionPostedBatches) return;
  events_suppressed_ = true;
  std::int32_t number = 0;
  const bool done = InLink(
      [&] {
        // The number is the bank's counter, advanced in the same
        // transaction: a second desktop's bank update waits for this one
        // and reads the advanced counter, or is refused.
        ui::DataSource& bank = screen_.bank();
        bank.Put(QM_FIELD(QMBANK, BANKCODE), Value(state().BankCode), false);
        if (!bank.Read()) throw ChangeStopped{};
        // Numbers start at 1, because 0 stands for no group throughout the editor. A bank whose
        // counter is 0 gives group 1 and stores 2; a counter of 7 gives group 7 and stores 8.
        number = std::max<std::int32_t>(1, bank.FieldValue(QM_FIELD(QMBANK, ZQMTMUNIQ)).Int());
        bank.Put(QM_FIELD(QMBANK, ZQMTMUNIQ), Value(number + 1), false);
        try {
          bank.Update();
          bank.Post();
        } catch (const ui::UiException& e) {
          // The failure is passed on as a ChangeStopped with its own text, so the message names
          // the step that was refused.
          throw ChangeStopped{std::string("Error updating QMBANK with new Multiple Match ID. ") + e.what()};
        }
        if (before_write && !before_write("bank")) throw ChangeStopped{};
        // GroupChanging refuses an Init of the group source unless this mark is set, so it is
        // raised for this one call.
        creating_group_ = true;
        groups_source_->Init();
        creating_group_ = false;
        for (const char* f : {QM_FIELD(QMRIMPMM, BKAMOUNT), QM_FIELD(QMRIMPMM, QMAMOUNT)})
          groups_source_->Put(f, Value(PlainUnits(0)), false);
        for (const char* f : {QM_FIELD(QMRIMPMM, NOENTRIES), QM_FIELD(QMRIMPMM, CNTBANK),
                              QM_FIELD(QMRIMPMM, CNTQM), QM_FIELD(QMRIMPMM, STATUS)})
          groups_source_->Put(f, Value(0), false);
        // The key goes in after Init, which starts a fresh record.
        groups_source_->Put(QM_FIELD(QMRIMPMM, BANKCODE), Value(state().BankCode), false);
        groups_source_->Put(QM_FIELD(QMRIMPMM, UNIQUIFIER), Value(number), false);
        groups_source_->Put(QM_FIELD(QMRIMPMM, DESC), Value(std::to_string(number) + " - Multiple"),
                            false);
        try {
          // A false result and a return code other than 0 both count as failure, even when no
          // exception came.
          if (!groups_source_->Insert() || groups_source_->LastReturnCode() != 0) throw ChangeStopped{};
          groups_source_->Post();
        } catch (const ui::UiException& e) {
          throw ChangeStopped{std::string("Error inserting into QMRIMPMM. ") + e.what()};
        }
        if (before_write && !before_write("group")) throw ChangeStopped{};
      },
      "Error creating new Multiple Match ID header. ");
  if (done) {
    // GroupChanged is suppressed here and would not note the new group, so the current number is
    // set by hand. This waits until the transaction has succeeded, so a refused number never
    // becomes current.
    new_group_id_ = current_group_id_ = number;
    FilterMatchGroups();
    try {
      ReadGroup(number);
      PositionGroupGrid(number);
    } catch (const ui::UiException&) {
      messages().ClearErrors();
    }
    Enable("cmdGo_QMTRHD", true);
    RefreshStatementLines(false);
    FillTransactionGrid(true);
  }
  events_suppressed_ = false;
}

// Selects the grid row whose number equals the group. If the column or the number is not in the
// grid, the selection stays as it was.
void MatchingEditor::PositionGroupGrid(std::int32_t group) {
  const int col = groups_->ColumnOf(QM_FIELD(QMRIMPMM, UNIQUIFIER));
  if (col == 0) return;
  // The former state is put back at the end and not simply set to false, because
  // CreateMultipleMatchGroup calls this with events already suppressed.
  const bool suppressed = events_suppressed_;
  events_suppressed_ = true;
  for (int row = 1; row <= groups_->RowCount(); ++row) {
    if (std::atoi(groups_->FieldText(row, col).c_str()) == group) {
      groups_->SelectRow(row);
      break;
    }
  }
  events_suppressed_ = suppressed;
}


void MatchingEditor::ShowGroupStatementLine() {
  const std::int32_t group = current_group();
  if (group == 0) return;
  try {
    rimp_mtm_->Init();
    // The read goes by bank and group number under this order, not by the line's own key, so any
    // line of the group can be found without knowing its reference. A group without lines leaves
    // the list where it is.
    rimp_mtm_->Set(ui::props::kOrder, 11);
    rimp_mtm_->Put(QM_FIELD(QMRIMP, BANKCODE), Value(state().BankCode), false);
    rimp_mtm_->Put(QM_FIELD(QMRIMP, MTMUNIQ), Value(group), false);
    if (!rimp_mtm_->Read()) return;
    const std::int32_t counter = rimp_mtm_->FieldValue(QM_FIELD(QMRIMP, COUNTER)).Int();
    // The earlier state is kept, since a caller may have suppressed the list events already.
    const bool suppressed = suppress_list_events_;
    suppress_list_events_ = true;
    GoToLine(counter);
    suppress_list_events_ = suppressed;
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
}


void MatchingEditor::OpenMultipleMatchForm() {
  // In multiple mode the group is the grid's current one, otherwise the one the statement line
  // belongs to. A line outside any group has 0 and opens nothing.
  const std::int32_t group = multiple_ ? current_group() : LineInt(QM_FIELD(QMRIMP, MTMUNIQ));
  if ((multiple_ && groups_->Empty()) || group == 0) return;
  try {
    // Unsaved edits in the group grid are stored before the form fetches the group. A refusal is
    // shown, but the form opens all the same.
    if (multiple_ && groups_source_->Dirty()) {
      groups_source_->Update();
      groups_source_->Post();
    }
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
  // Starts as the group opened and ends as the one the form was last on, which lets the code after
  // the form see that the user moved to another.
  multiple_match_group_ = group;
  sub_dialog_changed_ = false;
  if (show_line_form) {
    show_line_form(*this, "frmMTM");
  } else {
    MultipleMatchesForm mtm(screen_, read_only());
    if (mtm.Load()) {
      mtm.form().Set(ui::props::kCaption, form_->Get(ui::props::kCaption).Text());
      mtm.AmountDecimals = state().AmountDecimals;
      mtm.CurrentMTMUniquifier = group;
      mtm.FetchMTM(true);
      // In single mode only the line's own group may be shown.
      mtm.form().Item("fecQMRIMPMM_UNIQUIFIER").Set(ui::props::kEnabled, multiple_);
      mtm.Show(form_);
      sub_dialog_changed_ = mtm.DataChanged;
      multiple_match_group_ = mtm.CurrentMTMUniquifier;
    }
  }
  // In single mode the editor is refreshed under the matched-error option alone; under the others
  // it returns here.
  if (!multiple_ && option() != kOptionMatchedError) return;
  if (sub_dialog_changed_) {
    if (option() == kOptionMatchedError) {
      RefreshStatementLines(false);
      if (multiple_) ReadGroup(group);
    } else {
      Value mark;
      try {
        // The bookmark must be taken before the refresh, which rebuilds the rows; without one,
        // ReturnTo gets an empty value.
        mark = rimp_->RecordBookMark();
      } catch (const ui::UiException&) {
      }
      RefreshStatementGrid();
      ReturnTo(mark);
    }
  }
  // The user left the form on another group, so the editor follows: that group is read, then its
  // lines, its statement line and its transaction are shown.
  if (multiple_ && multiple_match_group_ != group && ReadGroup(multiple_match_group_)) {
    RefreshStatementLines(false);
    ShowGroupStatementLine();
    ShowGroupTransaction();
  }
  sub_dialog_changed_ = false;
}


// ---- The group grid's data source

void MatchingEditor::GroupChanging(ui::Event& e) {
  // The event carries the reason in its first argument, and setting the second to 1 cancels the
  // operation. Reasons other than Init and Delete pass unchecked.
  if (e.args.size() < 2 || !multiple_) return;
  const std::int32_t reason = e.args[0].Int();
  // A blank record started from the grid is refused, because a group's number has to come from the
  // bank's counter in CreateMultipleMatchGroup.
  if (reason == ui::kReasonInit && !creating_group_) {
    e.args[1] = 1;
    return;
  }
  if (reason != ui::kReasonDelete) return;
  if (read_only()) {
    e.args[1] = 1;
    return;
  }
  try {
    const std::int16_t status =
        static_cast<std::int16_t>(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, STATUS)).Int());
    const std::int32_t entries = groups_source_->FieldValue(QM_FIELD(QMRIMPMM, NOENTRIES)).Int();
    const std::string number =
        std::to_string(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, UNIQUIFIER)).Int());
    // Status 1 bars deletion while the group still has entries; status 2 bars it with or without
    // them. In the remaining cases the user is asked, and any answer but yes cancels.
    if (status == 1 && entries > 0) {
      messages().ShowErrorMsg("Cannot delete this Multiple Match ID as it has already been posted.");
      e.args[1] = 1;
    } else if (status == 2) {
      messages().ShowErrorMsg(
          "Cannot delete this Multiple Match ID as a variance batch has been created for it.");
      e.args[1] = 1;
    } else {
      std::string question = "Are you sure you want to delete Multiple Match ID " + number + "?";
      if (entries > 0) question += " All matches will be removed.";
      if (messages().AskYesNo(question) != ui::kAnswerYes) e.args[1] = 1;
    }
  } catch (const ui::UiException&) {
    messages().ClearErrors();
    // If the group's state cannot be read, the deletion is cancelled, since the checks above were
    // not completed.
    e.args[1] = 1;
  }
}

void MatchingEditor::GroupChanged(ui::Event& e) {
  // The methods that write groups rely on this test: they raise events_suppressed_ so that their
  // own updates do not come back here.
  if (events_suppressed_ || !multiple_ || e.args.size() < 2) return;
  const std::int32_t reason = e.args[0].Int();
  try {
    if (reason == ui::kReasonDelete) {
      messages().ShowErrors();
      const std::int32_t gone = groups_source_->FieldValue(QM_FIELD(QMRIMPMM, UNIQUIFIER)).Int();
      // The number is compared before the grid is filtered again, while the source still holds the
      // deleted group.
      if (gone == new_group_id_) new_group_id_ = 0;
      // Group numbers start at 1, so -1 makes sure the cached group matches none.
      group_cache_.group = -1;
      LoadBankTotals();
      ShowBalances();
      // Filling the grid again would raise events that lead back here. They are let through again
      // before row 1 is selected, so that its record can become the current group.
      events_suppressed_ = true;
      FilterMatchGroups();
      events_suppressed_ = false;
      if (!groups_->Empty()) {
        groups_->SelectRow(1);
        RefreshStatementLines(true);
        ShowGroupStatementLine();
        ShowGroupTransaction();
      } else {
        // With no group left, both lists are emptied, as their rows belonged to the deleted one.
        lines_->ClearRows();
        transactions_->ClearRows();
      }
    } else if (ui::RecordBroughtIn(reason)) {
      const std::int16_t status =
          static_cast<std::int16_t>(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, STATUS)).Int());
      const std::int64_t bk =
          AmountUnits(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, BKAMOUNT)).Text());
      const std::int64_t qm =
          AmountUnits(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, QMAMOUNT)).Text());
      // A variance batch is offered for a group of status 4 with amounts on both sides that
      // differ: 5000 against 3000 units enables the button, 5000 against 0 does not.
      Enable("App_Batch_Button", !read_only() && status == 4 && bk != 0 && qm != 0 && bk != qm);
      current_group_id_ = groups_source_->FieldValue(QM_FIELD(QMRIMPMM, UNIQUIFIER)).Int();
    }
  } catch (const ui::UiException&) {
    // The exception may have come while the grid was being filled with events suppressed, so they
    // are turned on again here.
    events_suppressed_ = false;
    messages().ClearErrors();
  }
}

}  // namespace screens::matching
