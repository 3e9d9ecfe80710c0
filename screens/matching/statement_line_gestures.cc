// The matching editor's statement grid by hand: which cells may be edited,
// the finders, the cell buttons, clicks and keys, the values typed, the
// statement lines' record events and the Delete key's delete with the
// imported total.
#include <cstdlib>
#include <string>

#include "QMRIMP/layout.h"
#include "QMRIMPMM/layout.h"
#include "QMTRHD/layout.h"
#include "QMZQDF/layout.h"
#include "QMZQOPTI/layout.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "hand_matching.h"
#include "line_details_form.h"
#include "host/db/filter.h"
#include "host/ui/names.h"
#include "category_rule_change.h"
#include "line_form_opener.h"
#include "matching_editor.h"
#include "matching_rules.h"
#include "matching_texts.h"
#include "editor_changes.h"

namespace screens::matching {

namespace QMRIMP = qm::matching::QMRIMP;
namespace QMRIMPMM = qm::matching::QMRIMPMM;
namespace QMTRHD = qm::transactions::QMTRHD;
namespace QMZQOPTI = qm::matching::QMZQOPTI;
namespace QMZQDF = qm::matching::QMZQDF;

namespace ui = host::ui;
using ui::Value;
using framework::Condition;
using framework::TextCondition;

namespace {

constexpr std::int32_t kMsgDeleteLine = 24086, kMsgInUnpostedBatch = 24095;
constexpr char kInvalidReference[] = "Invalid Reference entered. ";

}  // namespace

// ---- May edit, finders, buttons

void MatchingEditor::LineCanEdit(ui::Event& e) {
  // The event brings the row in args[0] and the field in args[3]; setting args[2] to true refuses
  // the edit.
  if (e.args.size() < 4) return;
  if (read_only()) {
    e.args[2] = true;
    return;
  }
  const int row = e.args[0].Int();
  const std::string field = e.args[3].Text();
  // Values are read from the grid's row named by the event, which need not be the record the view
  // is on.
  auto stored = [&](const char* f) {
    return TrimBlanks(lines_->FieldText(row, lines_->ColumnOf(f)));
  };
  // Blank text counts as 0 here, so an empty flag is the same as one that is off.
  auto num = [&](const char* f) { return std::atoi(stored(f).c_str()); };
  bool refuse = false;
  // A line that is in a batch or already posted is closed as a whole, whichever field is asked
  // for. A SWFORBATCH of 1 is only a mark and does not close it.
  if (num(QM_FIELD(QMRIMP, SWFORBATCH)) > 1 || num(QM_FIELD(QMRIMP, SWBTCHPOST)) == 1 ||
      num(QM_FIELD(QMRIMP, SWPOSTTOQM)) == 1) {
    refuse = true;
  } else if (field == QM_FIELD(QMRIMP, SWFORBATCH) || field == QM_FIELD(QMRIMP, SWTAXINCL1) ||
             field == QM_FIELD(QMRIMP, AUTONUMBER) || field == QM_FIELD(QMRIMP, SWUSED) ||
             field == QM_FIELD(QMRIMP, SWMTMERROR) || field == QM_FIELD(QMRIMP, CLASSTYPE) ||
             field == QM_FIELD(QMRIMP, FISCYR)) {
    // These cells are not typed in: LineClick flips the marks and opens the posting period form.
    refuse = true;
  } else if (field == QM_FIELD(QMRIMP, SRCECODE)) {
    refuse = ListIndex("lSort") == 6;
  } else if (field == QM_FIELD(QMRIMP, QMREF)) {
    const int opt = option();
    // Under the no-match option a line that is no longer unmatched keeps the reference it has, but
    // may still be given one when it is blank. Under the other options a reference is open only
    // for a matched error that belongs to a group.
    if (opt == kOptionNoMatch)
      refuse = (num(QM_FIELD(QMRIMP, IMPSTATUS)) != kImpUnmatched &&
                !stored(QM_FIELD(QMRIMP, QMREF)).empty()) ||
               num(QM_FIELD(QMRIMP, IENTRYTYPE)) == 1;
    else
      refuse = !(opt == kOptionMatchedError && num(QM_FIELD(QMRIMP, MTMUNIQ)) != 0);
  } else if (field == QM_FIELD(QMRIMP, AUTOALLOC)) {
    refuse = num(QM_FIELD(QMRIMP, IENTRYTYPE)) == 0;
    // Asked for only when the cell will open, so its list has the modes that fit the line as it is
    // now.
    if (!refuse) RefreshAllocationField();
  } else if (field == QM_FIELD(QMRIMP, TAXGROUP) || field == QM_FIELD(QMRIMP, TAXCLASS1)) {
    refuse = num(QM_FIELD(QMRIMP, IENTRYTYPE)) != 0;
  } else if (field == QM_FIELD(QMRIMP, ACCTID)) {
    // A distribution code or an entry type other than 0 closes the account. DISTCODE in turn is
    // closed for types above 0.
    refuse = !stored(QM_FIELD(QMRIMP, DISTCODE)).empty() || num(QM_FIELD(QMRIMP, IENTRYTYPE)) != 0;
  } else if (field == QM_FIELD(QMRIMP, PREFIX) || field == QM_FIELD(QMRIMP, NEXTNUMBER)) {
    refuse = num(QM_FIELD(QMRIMP, AUTONUMBER)) == 0;
  } else if (field == QM_FIELD(QMRIMP, DISTCODE)) {
    refuse = num(QM_FIELD(QMRIMP, IENTRYTYPE)) > 0;
  } else if (field == QM_FIELD(QMRIMP, IENTRYTYPE)) {
    refuse = num(QM_FIELD(QMRIMP, MTMUNIQ)) != 0;
  }
  // The flag is only ever raised here, so a refusal already in the event is not undone.
  if (refuse) e.args[2] = true;
}

void MatchingEditor::RefreshAllocationField() {
  // The allocation modes the view offers now: the cell's list asks the
  // view each time it opens, so nothing is kept here.
  try {
    (void)rimp_->Presentation(QM_FIELD(QMRIMP, AUTOALLOC));
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
}

void MatchingEditor::LineFinder(ui::Event& e) {
  // args[4] names the field; args[2] takes the filter text, and setting args[3] to true keeps the
  // finder from opening.
  if (e.args.size() < 5) return;
  const std::string field = e.args[4].Text();
  ui::Finder& finder = lines_->Column(field).finder;
  const std::string in_bank = TextCondition(QM_FIELD(QMTRHD, BANKCODE), "=", state().BankCode);
  try {
    // A true answer means that the finder has been set up for this field and the cases below do
    // not apply.
    if (LineDefaultsFinder(field, *rimp_, state().RulesTemplate, screen_.main().applications().gl,
                           finder)) {
      return;
    }
    if (field == QM_FIELD(QMRIMP, QMREF)) {
      const int opt = option();
      const std::int32_t group = LineInt(QM_FIELD(QMRIMP, MTMUNIQ));
      if (opt == kOptionNoMatch) {
        // The same condition as in LineCanEdit, so the finder cannot fill a reference that may not
        // be typed.
        if (LineInt(QM_FIELD(QMRIMP, IMPSTATUS)) != kImpUnmatched &&
            !TrimBlanks(LineField(QM_FIELD(QMRIMP, QMREF))).empty()) {
          e.args[3] = true;
          return;
        }
        e.args[2] = in_bank;
      } else if (opt == kOptionMatchedError && group != 0) {
        // A grouped line may only take a reference from its own group, so the group number is
        // added to the bank's filter. For group 12 both the bank and ZQMTMUNIQ = 12 must hold.
        e.args[2] = " " + in_bank + " AND " + Condition(QM_FIELD(QMTRHD, ZQMTMUNIQ), "=", group);
        finder.Order = 13;
        finder.DisplayFieldIDs = {2, 4, 5, 16};
        finder.ReturnFieldIDs = {2};
        finder.InitKeyType = 1;
        // The search starts at the reference the line has now.
        finder.InitKeyValue = {Value(TrimBlanks(LineField(QM_FIELD(QMRIMP, QMREF))))};
      } else {
        e.args[2] = in_bank;
      }
    } else if (field == QM_FIELD(QMRIMP, TRANSCODE)) {
      // A line on DEFAULTCODE gets no finder for its code.
      if (TrimBlanks(LineField(QM_FIELD(QMRIMP, TRANSCODE))) == "DEFAULTCODE") {
        e.args[3] = true;
        return;
      }
      finder.DisplayFieldIDs = {2, 3};
      // The codes offered are those of the bank's own statement format, set when the bank was
      // chosen.
      e.args[2] = Condition(QM_FIELD(QMZQDF, BANKNO), "=", state().StatementFormatNo);
    }
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
}

void MatchingEditor::LineButton(ui::Event& e) {
  if (e.args.size() < 3 || lines_->Empty()) return;
  const std::string field = e.args[2].Text();
  // Comes before the batch test below, because a line already in a batch is the very one whose
  // entry can be opened.
  if (field == "fldBatchidEntryno") {
    line_forms_->OpenLineEntry();
    return;
  }
  if (LineInt(QM_FIELD(QMRIMP, SWFORBATCH)) > 1) return;
  try {
    if (field == QM_FIELD(QMRIMP, PROCESSCMD)) {
      // Only this button tests read-only here; the others leave it to the forms they open.
      if (read_only()) return;
      line_forms_->OpenLineSubForm("frmOpt");
      // The form may have changed the record, so the row is read again to show it.
      ReadLineRow();
    } else if (field == QM_FIELD(QMRIMP, CATEGORY)) {
      line_forms_->OpenLineRule();
    } else if (field == QM_FIELD(QMRIMP, TAXGROUP)) {
      if (LineInt(QM_FIELD(QMRIMP, IENTRYTYPE)) > 0) return;
      // The record is read before the tax form opens, so the form starts from the stored line.
      rimp_->Read();
      line_forms_->OpenLineSubForm("frmTax");
      ReadLineRow();
    } else if (field == QM_FIELD(QMRIMP, DISTCODE)) {
      line_forms_->OpenLineDistribution();
    } else if (field == QM_FIELD(QMRIMP, SRCECODE)) {
      line_forms_->OpenLineSourceCode();
    } else if (field == QM_FIELD(QMRIMP, FISCYR)) {
      // Lowered first, so a change noted by an earlier dialog is not taken for one made in this
      // dialog.
      sub_dialog_changed_ = false;
      line_forms_->EditPostingPeriod();
    } else if (field == QM_FIELD(QMRIMP, SWUSED)) {
      sub_dialog_changed_ = false;
      Show("avlcQMRIMPMM", true);
    }
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
}

// ---- Clicks and keys

void MatchingEditor::LineClick(ui::Event& e) {
  if (e.args.size() < 3 || lines_->Empty()) return;
  const std::string field = e.args[2].Text();
  const int opt = option();
  if (field == QM_FIELD(QMRIMP, FISCYR)) {
    line_forms_->EditPostingPeriod();
  } else if (field == QM_FIELD(QMRIMP, SWFORBATCH)) {
    const std::int32_t mark = LineInt(QM_FIELD(QMRIMP, SWFORBATCH));
    // Above 1 the line has an entry to open. Otherwise the mark is flipped, 1 to 0 and anything
    // else to 1, unless the editor is read-only.
    if (mark > 1) line_forms_->OpenLineEntry();
    else if (!read_only())
      PutLine(QM_FIELD(QMRIMP, SWFORBATCH), Value(mark == 1 ? 0 : 1));
  } else if (field == "fldBatchidEntryno") {
    line_forms_->OpenLineEntry();
  } else if (field == QM_FIELD(QMRIMP, SWUSED)) {
    if (read_only()) return;
    const std::int32_t used = LineInt(QM_FIELD(QMRIMP, SWUSED));
    // Without multiple matching the mark just flips; with it, the click also decides whether the
    // line joins or leaves the current group, so the checks below come first.
    if (!multiple_) {
      PutLine(QM_FIELD(QMRIMP, SWUSED), Value(used == 1 ? 0 : 1));
    } else {
      const std::int32_t group = current_group();
      const std::int16_t status = static_cast<std::int16_t>(
          groups_source_->active() ? groups_source_->FieldValue(QM_FIELD(QMRIMPMM, STATUS)).Int()
                                   : 0);
      // Nothing happens without a current group, for a group in status 1 to 3, for a posted or
      // batched line, or under the matched error and posted batches options.
      if (group == 0 || (status >= 1 && status <= 3) ||
          LineInt(QM_FIELD(QMRIMP, SWPOSTTOQM)) == 1 || opt == kOptionMatchedError ||
          opt == kOptionPostedBatches || groups_->Empty() ||
          TrimBlanks(LineField(QM_FIELD(QMRIMP, BATCHID))) != kNoBatch)
        return;
      const std::int32_t line_group = LineInt(QM_FIELD(QMRIMP, MTMUNIQ));
      // A line belongs to one group at most. One that has no group, or is in the current group,
      // goes on; one from another group is refused with a message naming both.
      if (line_group != 0 && line_group != group) {
        messages().ShowErrorMsg(OtherGroupText(group, line_group));
        return;
      }
      // The changed SWUSED runs UpdateGroupMembership (record changed).
      PutLine(QM_FIELD(QMRIMP, SWUSED), Value(used == 1 ? 0 : 1));
    }
  } else if (field == QM_FIELD(QMRIMP, MTMUNIQ)) {
    if (LineInt(QM_FIELD(QMRIMP, MTMUNIQ)) != 0) OpenMultipleMatchForm();
  } else if (field == QM_FIELD(QMRIMP, SWMTMERROR)) {
    if (read_only()) return;
    const std::int32_t group = current_group();
    if (group == 0 || !groups_source_->active()) return;
    // The amounts are compared in whole units and not as text, so "10.5" and "10.50" do not count
    // as a difference. A group that balances has no variance to mark.
    if (AmountUnits(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, BKAMOUNT)).Text()) ==
        AmountUnits(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, QMAMOUNT)).Text()))
      return;
    const std::int32_t line_group = LineInt(QM_FIELD(QMRIMP, MTMUNIQ));
    if (line_group != 0 && line_group != group) {
      messages().ShowErrorMsg(OtherGroupText(group, line_group));
      return;
    }
    // The move runs inside InLink, with kLineGroupError as the text for a failure.
    InLink([&] { MoveGroupVarianceFlag(true, false); }, kLineGroupError);
    return;
  }
  // From here on only the tax, class and numbering marks are left. Branches above that did not
  // return fall through without effect, since their field matches none of these.
  if (opt == kOptionMatchedError) return;
  if (LineInt(QM_FIELD(QMRIMP, SWPOSTTOQM)) == 1 || LineInt(QM_FIELD(QMRIMP, SWFORBATCH)) > 1 ||
      read_only())
    return;
  const bool misc = LineInt(QM_FIELD(QMRIMP, IENTRYTYPE)) == 0;
  if (field == QM_FIELD(QMRIMP, SWTAXINCL1) && misc) {
    PutLine(QM_FIELD(QMRIMP, SWTAXINCL1),
            Value(LineInt(QM_FIELD(QMRIMP, SWTAXINCL1)) == 1 ? 0 : 1));
  } else if (field == QM_FIELD(QMRIMP, CLASSTYPE) && misc) {
    // CLASSTYPE goes between 1 and 2, not 0 and 1: 1 becomes 2, and any other value becomes 1.
    PutLine(QM_FIELD(QMRIMP, CLASSTYPE), Value(LineInt(QM_FIELD(QMRIMP, CLASSTYPE)) == 1 ? 2 : 1));
  } else if (field == QM_FIELD(QMRIMP, AUTONUMBER)) {
    PutLine(QM_FIELD(QMRIMP, AUTONUMBER),
            Value(LineInt(QM_FIELD(QMRIMP, AUTONUMBER)) == 1 ? 0 : 1));
  }
}

void MatchingEditor::LineKey(ui::Event& e) {
  if (e.args.size() < 4) return;
  const int key = e.args[0].Int();
  const std::string field = e.args[3].Text();
  if (key == 120) {
    // The key is set to 0 so that it counts as used once the details form has been opened.
    e.args[0] = 0;
    line_forms_->OpenLineDetails();
    return;
  }
  if (key != ui::kKeySpace) return;
  if (field == QM_FIELD(QMRIMP, SWFORBATCH) || field == QM_FIELD(QMRIMP, SWMTMERROR)) {
    const int opt = option();
    // The grid's own space acts as a click only where the mark may change.
    if (LineInt(QM_FIELD(QMRIMP, SWFORBATCH)) >= 2 ||
        (opt != kOptionNoMatch && opt != kOptionMatchedError))
      e.args[0] = 0;
  } else if (field != QM_FIELD(QMRIMP, SWTAXINCL1) && field != QM_FIELD(QMRIMP, CLASSTYPE) &&
             field != QM_FIELD(QMRIMP, AUTONUMBER)) {
    e.args[0] = 0;
  }
}

// ---- Values typed

void MatchingEditor::LineEdited(ui::Event& e) {
  // Both flags are tested, so values the editor puts itself are not handled as if the user had
  // typed them.
  if (suppress_list_events_ || events_suppressed_ || e.args.size() < 4) return;
  const std::string field = e.args[2].Text();
  try {
    if (field == QM_FIELD(QMRIMP, QMREF)) {
      const std::string typed = TrimBlanks(e.args[3].Text());
      // A blank reference looks for nothing, and one on a grouped line has already been checked
      // against its group in LineChanging.
      if (typed.empty() || LineInt(QM_FIELD(QMRIMP, MTMUNIQ)) != 0) return;
      // Drawing is off while the cash book grid is filled again. Each way out from here has to
      // turn it on, and the catch below does so for a failure.
      transactions_->Set(ui::props::kRedraw, false);
      transaction_key_ = 0;
      trhd_->Init();
      trhd_->Set(ui::props::kOrder, transaction_key_);
      // Narrows the cash book grid to this bank's transactions with the reference typed.
      trhd_->Browse(" " + TextCondition(QM_FIELD(QMTRHD, BANKCODE), "=", state().BankCode) +
                        " AND " + TextCondition(QM_FIELD(QMTRHD, REFERENCE), "=", typed),
                    ListIndex("lOrder_QMTRHD") <= 0);
      transactions_->Refresh();
      if (transactions_->Empty()) {
        // With no such transaction the grid is filled again and the typed reference stays in its
        // cell.
        FillTransactionGrid(false);
      } else {
        // The match is made from the cash book grid: the cell is emptied.
        events_suppressed_ = true;
        // Put with the events suppressed; otherwise emptying the cell would come back through the
        // line's own change handlers.
        PutLine(QM_FIELD(QMRIMP, QMREF), Value(std::string()));
        events_suppressed_ = false;
        transactions_->SelectRow(1);
      }
      transactions_->Set(ui::props::kRedraw, true);
    } else if (field == QM_FIELD(QMRIMP, ENTRYDATE)) {
      RefreshAllocationField();
    } else if (field == QM_FIELD(QMRIMP, IENTRYTYPE)) {
      const std::int32_t type = LineInt(QM_FIELD(QMRIMP, IENTRYTYPE));
      if (type <= 0) return;
      const std::int64_t amount = LineUnits(QM_FIELD(QMRIMP, AMOUNT));
      // Type 1 takes the payment default whatever the sign. Type 2 goes by the amount: 50.00 takes
      // ARRCPTALLO and -50.00 takes ARRFNDALLO. A zero amount, or a type above 2, leaves the
      // allocation alone.
      const char* option_field = type == 1    ? QM_FIELD(QMZQOPTI, APPAYMALLO)
                                 : amount > 0 ? QM_FIELD(QMZQOPTI, ARRCPTALLO)
                                 : amount < 0 ? QM_FIELD(QMZQOPTI, ARRFNDALLO)
                                              : nullptr;
      if (option_field == nullptr || type > 2) return;
      PutLine(QM_FIELD(QMRIMP, AUTOALLOC), zqopt_->FieldValue(option_field));
      RefreshAllocationField();
    }
  } catch (const ui::UiException&) {
    // The error may have come while events were off or drawing was stopped, so both are put back
    // before the messages are shown.
    events_suppressed_ = false;
    transactions_->Set(ui::props::kRedraw, true);
    messages().ShowErrors();
  }
}

// ---- Record events of the statement lines

void MatchingEditor::LineChanging(ui::Event& e) {
  // args[0] is the reason and args[2] the field; setting args[1] to 1 refuses the change.
  if (events_suppressed_ || e.args.size() < 3) return;
  const std::int32_t reason = e.args[0].Int();
  const std::string field = e.args[2].Text();
  try {
    if (reason == ui::kReasonField && field == QM_FIELD(QMRIMP, CATEGORY)) {
      // The old values can only be read before the put; LineChanged applies the change once the
      // new category is in.
      category_change_->Remember(TrimBlanks(LineField(QM_FIELD(QMRIMP, CATEGORY))),
                                 TrimBlanks(LineField(QM_FIELD(QMRIMP, DFAULTUNIQ))));
    } else if (reason == ui::kReasonField && field == QM_FIELD(QMRIMP, QMREF)) {
      const std::int32_t group = LineInt(QM_FIELD(QMRIMP, MTMUNIQ));
      // Outside a group a reference may be anything, so the checks below are for grouped lines
      // only.
      if (group == 0) return;
      // The value being put is the cell's text (the grid puts what the
      // handler of ValueChanging left).
      const std::string typed = TrimBlanks(pending_reference_);
      if (typed.empty()) {
        e.args[1] = 1;
        messages().ShowErrorMsg("QM Reference cannot be blank for Multiple Match ID " +
                                std::to_string(group));
        return;
      }
      // The search has a view of its own, so the cash book grid's browse on trhd_ is not
      // disturbed.
      trhd_search_->Set(ui::props::kOrder, 13);
      trhd_search_->FilterSelect(
          "(" + TextCondition(QM_FIELD(QMTRHD, BANKCODE), "=", state().BankCode) + ") AND (" +
              Condition(QM_FIELD(QMTRHD, SWUSED), "=", 1) + ") AND (" +
              Condition(QM_FIELD(QMTRHD, ZQMTMUNIQ), "=", group) + ")",
                                 true, 13, 1);
      bool found = false;
      // Walks the group's used transactions and stops at the first whose trimmed reference equals
      // the typed one exactly.
      while (!found && trhd_search_->FilterFetch(false))
        found = TrimBlanks(trhd_search_->FieldValue(QM_FIELD(QMTRHD, REFERENCE)).Text()) == typed;
      if (!found) {
        e.args[1] = 1;
        messages().ShowErrorMsg(kInvalidReference);
      }
    } else if (reason == ui::kReasonDelete) {
      // The refusals come before the question, so the user is not asked about a line that cannot
      // be deleted.
      if (read_only()) {
        e.args[1] = 1;
        return;
      }
      if (LineInt(QM_FIELD(QMRIMP, SWFORBATCH)) == 2) {
        e.args[1] = 1;
        messages().PutErrorMsg(messages().GetMsg(kMsgInUnpostedBatch,
                                                 TrimBlanks(LineField(QM_FIELD(QMRIMP, BATCHID))),
                                                 TrimBlanks(LineField(QM_FIELD(QMRIMP, ENTRYNO)))));
        messages().ShowErrors();
        return;
      }
      if (LineInt(QM_FIELD(QMRIMP, IMPSTATUS)) != kImpUnmatched) {
        e.args[1] = 1;  // a matched line stays, without a message
        return;
      }
      // Only after Yes is the amount noted below, and that note is what tells DeleteLine to lower
      // the imported total.
      if (messages().AskYesNo(Msg(kMsgDeleteLine)) == ui::kAnswerNo) {
        e.args[1] = 1;
        return;
      }
      // The imported total follows the delete inside the delete's own
      // transaction (LineDeleted).
      deleting_amount_ = LineUnits(QM_FIELD(QMRIMP, AMOUNT));
    }
  } catch (const ui::UiException& ex) {
    // A failed lookup refuses the reference, since it could not be shown to belong to the group.
    // Errors from the other cases are cleared and the change goes on.
    messages().ClearErrors();
    if (reason == ui::kReasonField && field == QM_FIELD(QMRIMP, QMREF)) {
      e.args[1] = 1;
      messages().ShowErrorMsg(std::string(kInvalidReference) + ex.what());
    }
  }
}

void MatchingEditor::LineChanged(ui::Event& e) {
  if (events_suppressed_ || e.args.size() < 2) return;
  const std::int32_t reason = e.args[0].Int();
  const std::string field = e.args[1].Text();
  try {
    if (ui::RecordBroughtIn(reason) && reason != ui::kReasonCancel) {
      // A record has now been brought in, so typed values are handled again by LineEdited.
      suppress_list_events_ = false;
      // An open details form follows the line just brought in, except when the reason is
      // kReasonEnd.
      if (line_forms_->details_open() && reason != ui::kReasonEnd) line_forms_->PrepareLineDetails();
      return;
    }
    if (reason != ui::kReasonField) return;
    if (field == QM_FIELD(QMRIMP, CATEGORY)) {
      // Uses what LineChanging remembered before the put, so the two handlers have to run as a
      // pair.
      category_change_->Apply();
    } else if (field == QM_FIELD(QMRIMP, SWUSED)) {
      // Whatever put SWUSED, the group is brought into line here; LineClick therefore only puts
      // the mark.
      UpdateGroupMembership();
    } else if (field == QM_FIELD(QMRIMP, IENTRYTYPE)) {
      RefreshAllocationField();
    }
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
}

// Delete raises LineChanging, which may refuse or note the line's amount; the amount is then taken
// off the imported total and the bank's totals are saved, all within one InLink. True means that
// all of it was done.
bool MatchingEditor::DeleteLine() {
  // The delete, the imported total and the bank's totals as one.
  if (lines_->Empty() || read_only()) return false;
  // Emptied first, so an amount noted for an earlier delete is not subtracted for this one.
  deleting_amount_.reset();
  // Kept from before the delete, to find a row to stand on afterwards.
  const int row = lines_->current_row();
  bool deleted = false;
  const bool done = InLink(
      [&] {
        deleted = rimp_->Delete();
        if (!deleted || !deleting_amount_) return;
        // ChangeStopped leaves the block at once, so the totals are not saved for a delete that
        // reported an error.
        if (rimp_->LastReturnCode() != 0) throw ChangeStopped{};
        // The amount keeps its sign: taking a line of -25 units from a total of 1,000 leaves
        // 1,025.
        totals_.imported -= *deleting_amount_;
        if (!SaveBankTotals()) throw ChangeStopped{};
      },
      std::string());
  deleting_amount_.reset();
  // Being refused is not an error: InLink can end well with nothing deleted, and then the screen
  // is left as it is.
  if (done && deleted) {
    ShowBalances();
    RefreshStatementGrid();
    // The next line moves up into the same row. After deleting row 8 of 8, row 7 is chosen, as the
    // smaller of 8 and 7.
    if (!lines_->Empty()) lines_->SelectRow(std::min(row, lines_->RowCount()));
  }
  return done && deleted;
}

}  // namespace screens::matching
