// Matching by hand in the matching editor: the statement grid's cells,
// edit rules, finders, buttons, clicks and keys; the statement lines'
// record events; a candidate's "Used" click in single mode; the multiple
// mode's groups (lines and transactions joining and leaving, the variance
// line, the group grid). Every change that writes runs in one transaction
// on the screen's company link (InLink): the line, the transaction, the
// group and the bank's totals all change or none does, and the editor's
// totals are put back when it rolls back.
#include <cstdlib>
#include <string>
#include <vector>

#include "QMBANK/layout.h"
#include "QMRIMP/layout.h"
#include "QMRIMPMM/layout.h"
#include "QMTRHD/layout.h"
#include "QMZQDF/layout.h"
#include "QMZQOPTI/layout.h"
#include "field_names.h"
#include "hand_matching.h"
#include "host/db/filter.h"
#include "host/ui/desktop.h"
#include "host/ui/names.h"
#include "category_rule_change.h"
#include "editor_cells.h"
#include "line_details_form.h"
#include "line_form_opener.h"
#include "matching_editor.h"
#include "matching_rules.h"
#include "matching_texts.h"
#include "multiple_matches_form.h"

namespace screens::matching {

namespace QMBANK = qm::setup::QMBANK;
namespace QMRIMP = qm::matching::QMRIMP;
namespace QMRIMPMM = qm::matching::QMRIMPMM;
namespace QMTRHD = qm::transactions::QMTRHD;
namespace QMZQDF = qm::matching::QMZQDF;
namespace QMZQOPTI = qm::matching::QMZQOPTI;

namespace ui = host::ui;
using ui::Value;

namespace {

constexpr std::int32_t kMsgDeleteLine = 24086, kMsgInUnpostedBatch = 24095;
constexpr char kNoBatch[] = "000000";
constexpr char kBankNotUpdated[] = "Bank not updated successfully.";
constexpr char kLineGroupError[] = "Error selecting Multiple Match status in import statement. ";
constexpr char kTransactionGroupError[] = "Error selecting Multiple Match status in Quillmark. ";
constexpr char kInvalidReference[] = "Invalid Reference entered. ";

constexpr char kNewGroupPrompt[] =
    "In order to continue in Multiple Match mode, please click on the  Multiple Match ID column "
    "to create a new Multiple Match ID.";

std::string Trim(const std::string& text) { return TrimBlanks(text); }

// Ten-thousandths as a view takes a decimal: plain digits and a point.
std::string PlainUnits(std::int64_t units) {
  const bool negative = units < 0;
  const std::uint64_t u = negative ? static_cast<std::uint64_t>(-units) : static_cast<std::uint64_t>(units);
  std::string fraction = std::to_string(u % 10000);
  fraction.insert(0, 4 - fraction.size(), '0');
  return (negative ? "-" : "") + std::to_string(u / 10000) + "." + fraction;
}

// A change stopped: the transaction is rolled back.
struct Stopped {
  std::string text;
};

std::int32_t Abs(std::int32_t v) { return v < 0 ? -v : v; }

}  // namespace

// ---- Shared pieces

std::int32_t MatchingEditor::current_group() const {
  if (!multiple_ || groups_source_ == nullptr || !groups_source_->active()) return 0;
  try {
    return groups_source_->FieldValue(QM_FIELD(QMRIMPMM, UNIQUIFIER)).Int();
  } catch (const ui::UiException&) {
    return 0;
  }
}

bool MatchingEditor::InLink(const std::function<void()>& body, const std::string& error_prefix) {
  auto* link = screen_.company_link();
  const BankTotals kept = totals_;
  const bool suppressed = events_suppressed_;
  bool begun = false;
  std::string text;
  try {
    if (link == nullptr || link->TransactionBegin() != 0) throw Stopped{};
    begun = true;
    body();
    begun = false;
    if (link->TransactionCommit() != 0) throw Stopped{};
    events_suppressed_ = suppressed;
    return true;
  } catch (const Stopped& s) {
    text = s.text;
  } catch (const ui::UiException& e) {
    text = e.what();
  }
  if (begun) link->TransactionRollback();
  events_suppressed_ = true;
  totals_ = kept;
  // What the data sources show is read again from what is stored.
  for (ui::DataSource* ds : {rimp_, pick_, groups_source_}) {
    try {
      if (ds->active()) ds->Read();
    } catch (const ui::UiException&) {
    }
  }
  events_suppressed_ = suppressed;
  ShowChangeError(error_prefix + text);
  ShowBalances();
  RefreshStatementGrid();
  return false;
}

void MatchingEditor::ShowChangeError(const std::string& text) {
  if (!Trim(text).empty()) messages().PutErrorMsg(text);
  messages().ShowErrors();
}

bool MatchingEditor::PutLine(const char* field, const Value& value) {
  if (read_only()) return false;
  try {
    if (!rimp_->Put(field, value, true)) throw Stopped{};
    rimp_->Update();
    ReadLineRow();
    return true;
  } catch (...) {
    messages().ShowErrors();
    try {
      rimp_->Read();
    } catch (const ui::UiException&) {
    }
    ReadLineRow();
    return false;
  }
}

void MatchingEditor::ReadLineRow() {
  const int row = lines_->current_row();
  if (row >= 1 && row <= lines_->RowCount() && row != lines_->new_row()) lines_->ReadRow(row);
}

std::int64_t MatchingEditor::LineUnits(const char* field) const { return AmountUnits(LineField(field)); }

std::int32_t MatchingEditor::LineInt(const char* field) const {
  return std::atoi(Trim(LineField(field)).c_str());
}

std::int32_t MatchingEditor::TransactionInt(const char* field) const {
  return std::atoi(TransactionField(field).c_str());
}

// ---- Cells

bool MatchingEditor::GetGroupAmounts(std::int32_t group, std::int64_t* bank, std::int64_t* book) {
  const int opt = option();
  if (opt != kOptionMatchedError && opt != kOptionBatches && !multiple_ &&
      group_cache_.group == group) {
    *bank = group_cache_.bank;
    *book = group_cache_.book;
    return true;
  }
  try {
    groups_source_->Put(QM_FIELD(QMRIMPMM, BANKCODE), Value(state().BankCode), false);
    groups_source_->Put(QM_FIELD(QMRIMPMM, UNIQUIFIER), Value(group), false);
    if (!groups_source_->Read()) {
      // A group that is gone shows zero totals.
      *bank = *book = 0;
      messages().ClearErrors();
      return true;
    }
    *bank = AmountUnits(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, BKAMOUNT)).Text());
    *book = AmountUnits(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, QMAMOUNT)).Text());
    group_cache_ = {group, *bank, *book};
    return true;
  } catch (const ui::UiException& e) {
    messages().ClearErrors();
    messages().ShowErrorMsg("Error fetching Multiple Match amounts for Multiple Match ID: " +
                            std::to_string(group) + ". " + e.what());
    return false;
  }
}

// ---- May edit, finders, buttons

void MatchingEditor::LineCanEdit(ui::Event& e) {
  if (e.args.size() < 4) return;
  if (read_only()) {
    e.args[2] = true;
    return;
  }
  const int row = e.args[0].Int();
  const std::string field = e.args[3].Text();
  auto stored = [&](const char* f) { return Trim(lines_->FieldText(row, lines_->ColumnOf(f))); };
  auto num = [&](const char* f) { return std::atoi(stored(f).c_str()); };
  bool refuse = false;
  if (num(QM_FIELD(QMRIMP, SWFORBATCH)) > 1 || num(QM_FIELD(QMRIMP, SWBTCHPOST)) == 1 ||
      num(QM_FIELD(QMRIMP, SWPOSTTOQM)) == 1) {
    refuse = true;
  } else if (field == QM_FIELD(QMRIMP, SWFORBATCH) || field == QM_FIELD(QMRIMP, SWTAXINCL1) ||
             field == QM_FIELD(QMRIMP, AUTONUMBER) || field == QM_FIELD(QMRIMP, SWUSED) ||
             field == QM_FIELD(QMRIMP, SWMTMERROR) || field == QM_FIELD(QMRIMP, CLASSTYPE) ||
             field == QM_FIELD(QMRIMP, FISCYR)) {
    refuse = true;
  } else if (field == QM_FIELD(QMRIMP, SRCECODE)) {
    refuse = ListIndex("lSort") == 6;
  } else if (field == QM_FIELD(QMRIMP, QMREF)) {
    const int opt = option();
    if (opt == kOptionNoMatch)
      refuse = (num(QM_FIELD(QMRIMP, IMPSTATUS)) != kImpUnmatched &&
                !stored(QM_FIELD(QMRIMP, QMREF)).empty()) ||
               num(QM_FIELD(QMRIMP, IENTRYTYPE)) == 1;
    else
      refuse = !(opt == kOptionMatchedError && num(QM_FIELD(QMRIMP, MTMUNIQ)) != 0);
  } else if (field == QM_FIELD(QMRIMP, AUTOALLOC)) {
    refuse = num(QM_FIELD(QMRIMP, IENTRYTYPE)) == 0;
    if (!refuse) RefreshAllocationField();
  } else if (field == QM_FIELD(QMRIMP, TAXGROUP) || field == QM_FIELD(QMRIMP, TAXCLASS1)) {
    refuse = num(QM_FIELD(QMRIMP, IENTRYTYPE)) != 0;
  } else if (field == QM_FIELD(QMRIMP, ACCTID)) {
    refuse = !stored(QM_FIELD(QMRIMP, DISTCODE)).empty() || num(QM_FIELD(QMRIMP, IENTRYTYPE)) != 0;
  } else if (field == QM_FIELD(QMRIMP, PREFIX) || field == QM_FIELD(QMRIMP, NEXTNUMBER)) {
    refuse = num(QM_FIELD(QMRIMP, AUTONUMBER)) == 0;
  } else if (field == QM_FIELD(QMRIMP, DISTCODE)) {
    refuse = num(QM_FIELD(QMRIMP, IENTRYTYPE)) > 0;
  } else if (field == QM_FIELD(QMRIMP, IENTRYTYPE)) {
    refuse = num(QM_FIELD(QMRIMP, MTMUNIQ)) != 0;
  }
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
  if (e.args.size() < 5) return;
  const std::string field = e.args[4].Text();
  ui::Finder& finder = lines_->Column(field).finder;
  const std::string bank = host::db::FilterQuote(state().BankCode);
  try {
    if (LineDefaultsFinder(field, *rimp_, state().RulesTemplate, screen_.main().applications().gl,
                           finder)) {
      return;
    }
    if (field == QM_FIELD(QMRIMP, QMREF)) {
      const int opt = option();
      const std::int32_t group = LineInt(QM_FIELD(QMRIMP, MTMUNIQ));
      if (opt == kOptionNoMatch) {
        if (LineInt(QM_FIELD(QMRIMP, IMPSTATUS)) != kImpUnmatched &&
            !Trim(LineField(QM_FIELD(QMRIMP, QMREF))).empty()) {
          e.args[3] = true;
          return;
        }
        e.args[2] = "BANKCODE = " + bank;
      } else if (opt == kOptionMatchedError && group != 0) {
        e.args[2] = " BANKCODE = " + bank + " AND ZQMTMUNIQ = " + std::to_string(group);
        finder.Order = 13;
        finder.DisplayFieldIDs = {2, 4, 5, 16};
        finder.ReturnFieldIDs = {2};
        finder.InitKeyType = 1;
        finder.InitKeyValue = {Value(Trim(LineField(QM_FIELD(QMRIMP, QMREF))))};
      } else {
        e.args[2] = "BANKCODE = " + bank;
      }
    } else if (field == QM_FIELD(QMRIMP, TRANSCODE)) {
      if (Trim(LineField(QM_FIELD(QMRIMP, TRANSCODE))) == "DEFAULTCODE") {
        e.args[3] = true;
        return;
      }
      finder.DisplayFieldIDs = {2, 3};
      e.args[2] = "BANKNO = " + std::to_string(state().StatementFormatNo);
    }
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
}

void MatchingEditor::LineButton(ui::Event& e) {
  if (e.args.size() < 3 || lines_->Empty()) return;
  const std::string field = e.args[2].Text();
  if (field == "fldBatchidEntryno") {
    line_forms_->OpenLineEntry();
    return;
  }
  if (LineInt(QM_FIELD(QMRIMP, SWFORBATCH)) > 1) return;
  try {
    if (field == QM_FIELD(QMRIMP, PROCESSCMD)) {
      if (read_only()) return;
      line_forms_->OpenLineSubForm("frmOpt");
      ReadLineRow();
    } else if (field == QM_FIELD(QMRIMP, CATEGORY)) {
      line_forms_->OpenLineRule();
    } else if (field == QM_FIELD(QMRIMP, TAXGROUP)) {
      if (LineInt(QM_FIELD(QMRIMP, IENTRYTYPE)) > 0) return;
      rimp_->Read();
      line_forms_->OpenLineSubForm("frmTax");
      ReadLineRow();
    } else if (field == QM_FIELD(QMRIMP, DISTCODE)) {
      line_forms_->OpenLineDistribution();
    } else if (field == QM_FIELD(QMRIMP, SRCECODE)) {
      line_forms_->OpenLineSourceCode();
    } else if (field == QM_FIELD(QMRIMP, FISCYR)) {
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
    if (mark > 1) line_forms_->OpenLineEntry();
    else if (!read_only())
      PutLine(QM_FIELD(QMRIMP, SWFORBATCH), Value(mark == 1 ? 0 : 1));
  } else if (field == "fldBatchidEntryno") {
    line_forms_->OpenLineEntry();
  } else if (field == QM_FIELD(QMRIMP, SWUSED)) {
    if (read_only()) return;
    const std::int32_t used = LineInt(QM_FIELD(QMRIMP, SWUSED));
    if (!multiple_) {
      PutLine(QM_FIELD(QMRIMP, SWUSED), Value(used == 1 ? 0 : 1));
    } else {
      const std::int32_t group = current_group();
      const std::int16_t status = static_cast<std::int16_t>(
          groups_source_->active() ? groups_source_->FieldValue(QM_FIELD(QMRIMPMM, STATUS)).Int()
                                   : 0);
      if (group == 0 || (status >= 1 && status <= 3) ||
          LineInt(QM_FIELD(QMRIMP, SWPOSTTOQM)) == 1 || opt == kOptionMatchedError ||
          opt == kOptionPostedBatches || groups_->Empty() ||
          Trim(LineField(QM_FIELD(QMRIMP, BATCHID))) != kNoBatch)
        return;
      const std::int32_t line_group = LineInt(QM_FIELD(QMRIMP, MTMUNIQ));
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
    if (AmountUnits(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, BKAMOUNT)).Text()) ==
        AmountUnits(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, QMAMOUNT)).Text()))
      return;
    const std::int32_t line_group = LineInt(QM_FIELD(QMRIMP, MTMUNIQ));
    if (line_group != 0 && line_group != group) {
      messages().ShowErrorMsg(OtherGroupText(group, line_group));
      return;
    }
    InLink([&] { MoveGroupVarianceFlag(true, false); }, kLineGroupError);
    return;
  }
  if (opt == kOptionMatchedError) return;
  if (LineInt(QM_FIELD(QMRIMP, SWPOSTTOQM)) == 1 || LineInt(QM_FIELD(QMRIMP, SWFORBATCH)) > 1 ||
      read_only())
    return;
  const bool misc = LineInt(QM_FIELD(QMRIMP, IENTRYTYPE)) == 0;
  if (field == QM_FIELD(QMRIMP, SWTAXINCL1) && misc) {
    PutLine(QM_FIELD(QMRIMP, SWTAXINCL1),
            Value(LineInt(QM_FIELD(QMRIMP, SWTAXINCL1)) == 1 ? 0 : 1));
  } else if (field == QM_FIELD(QMRIMP, CLASSTYPE) && misc) {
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
  if (suppress_list_events_ || events_suppressed_ || e.args.size() < 4) return;
  const std::string field = e.args[2].Text();
  try {
    if (field == QM_FIELD(QMRIMP, QMREF)) {
      const std::string typed = Trim(e.args[3].Text());
      if (typed.empty() || LineInt(QM_FIELD(QMRIMP, MTMUNIQ)) != 0) return;
      transactions_->Set(ui::props::kRedraw, false);
      transaction_key_ = 0;
      trhd_->Init();
      trhd_->Set(ui::props::kOrder, transaction_key_);
      trhd_->Browse(" BANKCODE = " + host::db::FilterQuote(state().BankCode) +
                        " AND REFERENCE = " + host::db::FilterQuote(typed),
                    ListIndex("lOrder_QMTRHD") <= 0);
      transactions_->Refresh();
      if (transactions_->Empty()) {
        FillTransactionGrid(false);
      } else {
        // The match is made from the cash book grid: the cell is emptied.
        events_suppressed_ = true;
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
      const char* option_field = type == 1    ? QM_FIELD(QMZQOPTI, APPAYMALLO)
                                 : amount > 0 ? QM_FIELD(QMZQOPTI, ARRCPTALLO)
                                 : amount < 0 ? QM_FIELD(QMZQOPTI, ARRFNDALLO)
                                              : nullptr;
      if (option_field == nullptr || type > 2) return;
      PutLine(QM_FIELD(QMRIMP, AUTOALLOC), zqopt_->FieldValue(option_field));
      RefreshAllocationField();
    }
  } catch (const ui::UiException&) {
    events_suppressed_ = false;
    transactions_->Set(ui::props::kRedraw, true);
    messages().ShowErrors();
  }
}

// ---- Record events of the statement lines

void MatchingEditor::LineChanging(ui::Event& e) {
  if (events_suppressed_ || e.args.size() < 3) return;
  const std::int32_t reason = e.args[0].Int();
  const std::string field = e.args[2].Text();
  try {
    if (reason == ui::kReasonField && field == QM_FIELD(QMRIMP, CATEGORY)) {
      category_change_->Remember(Trim(LineField(QM_FIELD(QMRIMP, CATEGORY))),
                                 Trim(LineField(QM_FIELD(QMRIMP, DFAULTUNIQ))));
    } else if (reason == ui::kReasonField && field == QM_FIELD(QMRIMP, QMREF)) {
      const std::int32_t group = LineInt(QM_FIELD(QMRIMP, MTMUNIQ));
      if (group == 0) return;
      // The value being put is the cell's text (the grid puts what the
      // handler of ValueChanging left).
      const std::string typed = Trim(pending_reference_);
      if (typed.empty()) {
        e.args[1] = 1;
        messages().ShowErrorMsg("QM Reference cannot be blank for Multiple Match ID " +
                                std::to_string(group));
        return;
      }
      trhd_search_->Set(ui::props::kOrder, 13);
      trhd_search_->FilterSelect("(BANKCODE = " + host::db::FilterQuote(state().BankCode) +
                                     ") AND (SWUSED = 1) AND (ZQMTMUNIQ = " +
                                     std::to_string(group) + ")",
                                 true, 13, 1);
      bool found = false;
      while (!found && trhd_search_->FilterFetch(false))
        found = Trim(trhd_search_->FieldValue(QM_FIELD(QMTRHD, REFERENCE)).Text()) == typed;
      if (!found) {
        e.args[1] = 1;
        messages().ShowErrorMsg(kInvalidReference);
      }
    } else if (reason == ui::kReasonDelete) {
      if (read_only()) {
        e.args[1] = 1;
        return;
      }
      if (LineInt(QM_FIELD(QMRIMP, SWFORBATCH)) == 2) {
        e.args[1] = 1;
        messages().PutErrorMsg(messages().GetMsg(kMsgInUnpostedBatch,
                                                 Trim(LineField(QM_FIELD(QMRIMP, BATCHID))),
                                                 Trim(LineField(QM_FIELD(QMRIMP, ENTRYNO)))));
        messages().ShowErrors();
        return;
      }
      if (LineInt(QM_FIELD(QMRIMP, IMPSTATUS)) != kImpUnmatched) {
        e.args[1] = 1;  // a matched line stays, without a message
        return;
      }
      if (messages().AskYesNo(Msg(kMsgDeleteLine)) == ui::kAnswerNo) {
        e.args[1] = 1;
        return;
      }
      // The imported total follows the delete inside the delete's own
      // transaction (LineDeleted).
      deleting_amount_ = LineUnits(QM_FIELD(QMRIMP, AMOUNT));
    }
  } catch (const ui::UiException& ex) {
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
      suppress_list_events_ = false;
      if (line_forms_->details_open() && reason != ui::kReasonEnd) line_forms_->PrepareLineDetails();
      return;
    }
    if (reason != ui::kReasonField) return;
    if (field == QM_FIELD(QMRIMP, CATEGORY)) {
      category_change_->Apply();
    } else if (field == QM_FIELD(QMRIMP, SWUSED)) {
      UpdateGroupMembership();
    } else if (field == QM_FIELD(QMRIMP, IENTRYTYPE)) {
      RefreshAllocationField();
    }
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
}

bool MatchingEditor::DeleteLine() {
  // The delete, the imported total and the bank's totals as one.
  if (lines_->Empty() || read_only()) return false;
  deleting_amount_.reset();
  const int row = lines_->current_row();
  bool deleted = false;
  const bool done = InLink(
      [&] {
        deleted = rimp_->Delete();
        if (!deleted || !deleting_amount_) return;
        if (rimp_->LastReturnCode() != 0) throw Stopped{};
        totals_.imported -= *deleting_amount_;
        if (!SaveBankTotals()) throw Stopped{};
      },
      std::string());
  deleting_amount_.reset();
  if (done && deleted) {
    ShowBalances();
    RefreshStatementGrid();
    if (!lines_->Empty()) lines_->SelectRow(std::min(row, lines_->RowCount()));
  }
  return done && deleted;
}

// ---- Single matching

std::int64_t MatchingEditor::PreviouslyReconciledAmount() const {
  switch (PickedInt(QM_FIELD(QMTRHD, RECONCILED))) {
    case 1:
      return AmountUnits(PickedField(QM_FIELD(QMTRHD, BANKAMOUNT)));
    case 2:
      return AmountUnits(PickedField(QM_FIELD(QMTRHD, RECONAMNT)));
    default: return 0;
  }
}

bool MatchingEditor::SaveBankTotals() {
  ui::DataSource& bank = screen_.bank();
  try {
    bank.Put(QM_FIELD(QMBANK, BANKCODE), Value(state().BankCode), false);
    if (!bank.Read()) throw ui::UiException(ui::UiError{});
    bank.Put(QM_FIELD(QMBANK, PLINIMP), Value(PlainUnits(totals_.imported)), false);
    bank.Put(QM_FIELD(QMBANK, PLINMATCH), Value(PlainUnits(totals_.matched)), false);
    bank.Put(QM_FIELD(QMBANK, PLINPREV), Value(PlainUnits(totals_.previous)), false);
    bank.Update();
    bank.Post();
    if (before_write && !before_write("bank")) throw ui::UiException(ui::UiError{});
    return bank.LastReturnCode() == 0;
  } catch (const ui::UiException&) {
    messages().PutErrorMsg(kBankNotUpdated);
    return false;
  }
}

bool MatchingEditor::PickTransaction(int row) {
  // The clicked row's transaction by its own key: the grid's key order
  // may hold duplicates, so its bookmark can name another row's record.
  ui::ViewGrid& g = *transactions_;
  if (row < 1 || row > g.RowCount()) return false;
  try {
    pick_->Set(ui::props::kOrder, 0);
    pick_->Put(QM_FIELD(QMTRHD, BANKCODE), Value(state().BankCode), false);
    pick_->Put(QM_FIELD(QMTRHD, REFERENCE),
               Value(g.FieldText(row, g.ColumnOf(QM_FIELD(QMTRHD, REFERENCE)))), false);
    pick_->Put(QM_FIELD(QMTRHD, UNIQUIFIER),
               Value(std::atoi(g.FieldText(row, g.ColumnOf(QM_FIELD(QMTRHD, UNIQUIFIER))).c_str())),
               false);
    return pick_->Read();
  } catch (const ui::UiException&) {
    messages().ClearErrors();
    return false;
  }
}

std::string MatchingEditor::PickedField(const char* field) const {
  try {
    return pick_->active() ? Trim(pick_->FieldValue(field).Text()) : std::string();
  } catch (const ui::UiException&) {
    return {};
  }
}

std::int32_t MatchingEditor::PickedInt(const char* field) const {
  return std::atoi(PickedField(field).c_str());
}

void MatchingEditor::TransactionClick(int row, const std::string& field) {
  if (field == QM_FIELD(QMTRHD, BANKAMOUNT)) {
    // A jump that changes nothing: a read-only editor takes it too.
    if (!transactions_->Empty() && PickTransaction(row)) ShowLinesWithAmount();
    return;
  }
  if (read_only() || transactions_->Empty() || lines_->Empty()) return;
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
  const bool used = Abs(PickedInt(QM_FIELD(QMTRHD, SWUSED))) == 1;
  const std::int32_t owner = PickedInt(QM_FIELD(QMTRHD, PLINUNIQ));
  const bool mine =
      owner == LineInt(QM_FIELD(QMRIMP, COUNTER)) || LineInt(QM_FIELD(QMRIMP, ALLOCCOUNT)) > 1 ||
      PickedInt(QM_FIELD(QMTRHD, UNIQUIFIER)) == LineInt(QM_FIELD(QMRIMP, UNIQUIFIER));
  const std::int16_t reconciled =
      static_cast<std::int16_t>(PickedInt(QM_FIELD(QMTRHD, RECONCILED)));
  if (Abs(LineInt(QM_FIELD(QMRIMP, SWFORBATCH))) > 1 ||
      LineInt(QM_FIELD(QMRIMP, SWPOSTTOQM)) == 1) {
    if (used && !mine) {
      ShowLineOfTransaction(owner);
      return;
    }
    if (reconciled != 3) return;
  }
  if (used) {
    if (!mine) {
      if (option() != kOptionPostedBatches) ShowLineOfTransaction(owner);
      return;
    }
    UnmatchTransaction(false);
  } else {
    if (reconciled == 3) return;  // a reversed transaction is never matched
    MatchTransaction();
  }
  if (option() == kOptionPostedBatches) FillTransactionGrid(true);
  lines_->Set(ui::props::kRedraw, true);
  transactions_->Set(ui::props::kRedraw, true);
}

void MatchingEditor::ShowLineOfTransaction(std::int32_t counter) {
  // The statement grid narrowed to the line that holds the transaction.
  NarrowLines("BANKCODE = " + host::db::FilterQuote(state().BankCode) +
                  " AND COUNTER = " + std::to_string(counter),
              5, true);
}

void MatchingEditor::MatchTransaction() {
  lines_->Set(ui::props::kRedraw, false);
  events_suppressed_ = true;
  const bool done = InLink(
      [&] {
        rimp_->Read();
        const std::int64_t amount = LineUnits(QM_FIELD(QMRIMP, AMOUNT));
        const std::int64_t bank_amount = AmountUnits(PickedField(QM_FIELD(QMTRHD, BANKAMOUNT)));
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
        const std::int32_t allocations = LineInt(QM_FIELD(QMRIMP, ALLOCCOUNT)) + 1;
        rimp_->Put(QM_FIELD(QMRIMP, ALLOCCOUNT), Value(allocations), false);
        std::int16_t status = kImpPostedBatches;
        if (option() != kOptionPostedBatches) {
          status = ClassifyManualMatch(
              Trim(LineField(QM_FIELD(QMRIMP, REFERENCE))), reference,
              static_cast<std::int16_t>(PickedInt(QM_FIELD(QMTRHD, RECONCILED))), amount, qm,
              candidate_count_, allocations);
          if (status == kImpReconciled) totals_.matched -= amount == qm ? bank_amount : amount;
        }
        rimp_->Put(QM_FIELD(QMRIMP, IMPSTATUS), Value(status), false);
        std::int16_t previous_status = candidate_count_ > 1 ? 3 : 0;
        if (qm != amount) previous_status = 1;
        rimp_->Put(QM_FIELD(QMRIMP, PREVSTATUS), Value(previous_status), false);
        rimp_->Update();
        if (rimp_->LastReturnCode() != 0) throw Stopped{};
        if (before_write && !before_write("line")) throw Stopped{};
        pick_->Put(QM_FIELD(QMTRHD, SWPLIN), Value(true), false);
        pick_->Put(QM_FIELD(QMTRHD, PLINREF), rimp_->FieldValue(QM_FIELD(QMRIMP, REFERENCE)),
                   false);
        pick_->Put(QM_FIELD(QMTRHD, PLINUNIQ), rimp_->FieldValue(QM_FIELD(QMRIMP, COUNTER)), false);
        pick_->Put(QM_FIELD(QMTRHD, SWUSED), Value(1), false);
        pick_->Put(QM_FIELD(QMTRHD, ZQIMPSTAT), Value(status), false);
        pick_->Update();
        if (pick_->LastReturnCode() != 0) throw Stopped{};
        if (before_write && !before_write("transaction")) throw Stopped{};
        if (!SaveBankTotals()) throw Stopped{};
      },
      std::string());
  events_suppressed_ = false;
  AfterChange(done);
}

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
        if (reconciled == 3) {
          rimp_->Put(QM_FIELD(QMRIMP, PREVRECAMT), Value(PlainUnits(0)), false);
          rimp_->Put(QM_FIELD(QMRIMP, SWFORBATCH), Value(0), false);
        } else {
          qm = LineUnits(QM_FIELD(QMRIMP, QMAMOUNT)) - bank_amount;
          if (reconciled != 1 && reconciled != 2)
            totals_.matched -= MatchedTotalShrink(amount, qm, bank_amount);
        }
        rimp_->Put(QM_FIELD(QMRIMP, QMAMOUNT), Value(PlainUnits(qm)), false);
        const std::string reference = PickedField(QM_FIELD(QMTRHD, REFERENCE));
        pick_->Put(QM_FIELD(QMTRHD, SWPLIN), Value(false), false);
        pick_->Put(QM_FIELD(QMTRHD, PLINREF), Value(std::string()), false);
        pick_->Put(QM_FIELD(QMTRHD, PLINUNIQ), Value(0), false);
        pick_->Put(QM_FIELD(QMTRHD, SWUSED), Value(0), false);
        pick_->Update();
        if (pick_->LastReturnCode() != 0) throw Stopped{};
        if (before_write && !before_write("transaction")) throw Stopped{};
        totals_.previous -= LineUnits(QM_FIELD(QMRIMP, PREVRECAMT));
        const std::int16_t old_status =
            static_cast<std::int16_t>(LineInt(QM_FIELD(QMRIMP, IMPSTATUS)));
        std::int16_t status = 0;
        if (qm == 0) {
          rimp_->Put(QM_FIELD(QMRIMP, STATUS), Value(0), false);
          rimp_->Put(QM_FIELD(QMRIMP, UNIQUIFIER), Value(0), false);
          rimp_->Put(QM_FIELD(QMRIMP, PREVSTATUS), Value(kImpUnmatched), false);
          rimp_->Put(QM_FIELD(QMRIMP, PREVRECAMT), Value(PlainUnits(0)), false);
          status = kImpUnmatched;
        } else {
          const bool equal = qm == amount;
          rimp_->Put(QM_FIELD(QMRIMP, STATUS), Value(equal ? 1 : 2), false);
          rimp_->Put(QM_FIELD(QMRIMP, PREVSTATUS), Value(old_status), false);
          status = equal ? kImpReferenceAndAmount : kImpReferenceOnly;
        }
        rimp_->Put(QM_FIELD(QMRIMP, IMPSTATUS), Value(status), false);
        std::int32_t allocations = LineInt(QM_FIELD(QMRIMP, ALLOCCOUNT));
        if (allocations > 0) --allocations;
        rimp_->Put(QM_FIELD(QMRIMP, ALLOCCOUNT), Value(allocations), false);
        if (allocations > 0 && Trim(LineField(QM_FIELD(QMRIMP, QMREF))) == reference)
          rimp_->Put(QM_FIELD(QMRIMP, QMREF), Value(ScreenText(1357, "Multiple")), false);
        else if (allocations == 0)
          rimp_->Put(QM_FIELD(QMRIMP, QMREF), Value(std::string()), false);
        pick_->Put(QM_FIELD(QMTRHD, ZQIMPSTAT), Value(status), false);
        pick_->Update();
        if (pick_->LastReturnCode() != 0) throw Stopped{};
        rimp_->Update();
        if (rimp_->LastReturnCode() != 0) throw Stopped{};
        if (before_write && !before_write("line")) throw Stopped{};
        if (!SaveBankTotals()) throw Stopped{};
      },
      std::string());
  events_suppressed_ = false;
  (void)redraw;
  AfterChange(done);
}

void MatchingEditor::AfterChange(bool done) {
  // The grids show what is stored now, on the same rows.
  const int line_row = lines_->current_row(), transaction_row = transactions_->current_row();
  suppress_list_events_ = true;
  lines_->Set(ui::props::kRedraw, true);
  RefreshStatementGrid();
  if (!lines_->Empty()) lines_->SelectRow(std::min(std::max(line_row, 1), lines_->RowCount()));
  transactions_->Refresh();
  if (!transactions_->Empty())
    transactions_->SelectRow(std::min(std::max(transaction_row, 1), transactions_->RowCount()));
  suppress_list_events_ = false;
  if (done) ShowBalances();
}

// ---- Groups: the statement line side

bool MatchingEditor::ReadGroup(std::int32_t group) {
  groups_source_->Put(QM_FIELD(QMRIMPMM, BANKCODE), Value(state().BankCode), false);
  groups_source_->Put(QM_FIELD(QMRIMPMM, UNIQUIFIER), Value(group), false);
  return groups_source_->Read();
}

void MatchingEditor::SetBatchButtonForGroup() {
  const std::int64_t bk =
      AmountUnits(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, BKAMOUNT)).Text());
  const std::int64_t qm =
      AmountUnits(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, QMAMOUNT)).Text());
  Enable("App_Batch_Button", !read_only() && bk != qm);
}

void MatchingEditor::SaveGroupChange(std::int64_t bk, std::int64_t qm, std::int32_t entries,
                                     const char* count_field, std::int32_t count) {
  // The group's totals and status; then the variance line: some line
  // carries a difference, none carries a balance; then the bank's totals.
  groups_source_->Put(QM_FIELD(QMRIMPMM, BKAMOUNT), Value(PlainUnits(bk)), false);
  groups_source_->Put(QM_FIELD(QMRIMPMM, QMAMOUNT), Value(PlainUnits(qm)), false);
  groups_source_->Put(QM_FIELD(QMRIMPMM, NOENTRIES), Value(entries), false);
  groups_source_->Put(count_field, Value(count), false);
  groups_source_->Put(QM_FIELD(QMRIMPMM, STATUS), Value(bk != qm ? 4 : 0), false);
  groups_source_->Update();
  groups_source_->Post();
  if (before_write && !before_write("group")) throw Stopped{};
  Enable("App_Batch_Button", !read_only() && bk != qm);
  if (bk != qm) {
    if (count != 0) MoveGroupVarianceFlag(false, false);
  } else if (bk != 0 || qm != 0) {
    MoveGroupVarianceFlag(false, true);
  }
  if (!SaveBankTotals()) throw Stopped{};
}

void MatchingEditor::UpdateGroupMembership() {
  const std::int32_t group = current_group();
  if (group == 0) return;
  InLink(
      [&] {
        if (!ReadGroup(group)) throw Stopped{"Multiple Match ID " + std::to_string(group)};
        rimp_->Put(QM_FIELD(QMRIMP, SWFORBATCH), Value(0), false);
        const std::int64_t amount = LineUnits(QM_FIELD(QMRIMP, AMOUNT));
        const std::int64_t previous = LineUnits(QM_FIELD(QMRIMP, PREVRECAMT));
        std::int64_t bk =
            AmountUnits(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, BKAMOUNT)).Text());
        const std::int64_t qm =
            AmountUnits(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, QMAMOUNT)).Text());
        std::int32_t entries = groups_source_->FieldValue(QM_FIELD(QMRIMPMM, NOENTRIES)).Int();
        std::int32_t lines = groups_source_->FieldValue(QM_FIELD(QMRIMPMM, CNTBANK)).Int();
        events_suppressed_ = true;
        if (LineInt(QM_FIELD(QMRIMP, SWUSED)) == 0) {
          bk -= amount;
          if (entries > 0) --entries;
          if (lines > 0) --lines;
          totals_.previous -= previous;
          rimp_->Put(QM_FIELD(QMRIMP, MTMUNIQ), Value(0), false);
          rimp_->Put(QM_FIELD(QMRIMP, IMPSTATUS), Value(kImpUnmatched), false);
          rimp_->Put(QM_FIELD(QMRIMP, QMAMOUNT), Value(PlainUnits(0)), false);
          rimp_->Put(QM_FIELD(QMRIMP, STATUS), Value(0), false);
          if (LineInt(QM_FIELD(QMRIMP, SWMTMERROR)) == 1) {
            rimp_->Put(QM_FIELD(QMRIMP, SWMTMERROR), Value(0), false);
            rimp_->Put(QM_FIELD(QMRIMP, SWFORBATCH), Value(0), false);
          }
        } else {
          bk += amount;
          ++entries;
          if (lines == 0)
            groups_source_->Put(
                QM_FIELD(QMRIMPMM, DESC),
                Value(std::to_string(group) + " - " + Trim(LineField(QM_FIELD(QMRIMP, REFERENCE)))),
                false);
          ++lines;
          totals_.previous += previous;
          rimp_->Put(QM_FIELD(QMRIMP, MTMUNIQ), Value(group), false);
          rimp_->Put(QM_FIELD(QMRIMP, IMPSTATUS), Value(kImpGroupMember), false);
          if (LineInt(QM_FIELD(QMRIMP, IENTRYTYPE)) > 0)
            rimp_->Put(QM_FIELD(QMRIMP, IENTRYTYPE), Value(0), false);
        }
        rimp_->Update();
        if (before_write && !before_write("line")) throw Stopped{};
        SaveGroupChange(bk, qm, entries, QM_FIELD(QMRIMPMM, CNTBANK), lines);
      },
      kLineGroupError);
  events_suppressed_ = false;
  AfterChange(true);
  groups_->Refresh();
}

void MatchingEditor::MoveGroupVarianceFlag(bool mode, bool clear) {
  const std::int32_t group = current_group();
  if (group == 0) return;
  const std::int32_t me = LineInt(QM_FIELD(QMRIMP, COUNTER));
  // The group's lines: COUNTER, SWMTMERROR, QMREF.
  struct GroupLine {
    std::int32_t counter;
    bool flag;
    std::string reference;
    std::string key_reference;
  };
  std::vector<GroupLine> members;
  rimp_mtm_->FilterSelect("BANKCODE =  " + host::db::FilterQuote(state().BankCode) +
                              " AND MTMUNIQ = " + std::to_string(group),
                          true, 11, 1);
  while (rimp_mtm_->FilterFetch(false))
    members.push_back({rimp_mtm_->FieldValue(QM_FIELD(QMRIMP, COUNTER)).Int(),
                       rimp_mtm_->FieldValue(QM_FIELD(QMRIMP, SWMTMERROR)).Int() == 1,
                       Trim(rimp_mtm_->FieldValue(QM_FIELD(QMRIMP, QMREF)).Text()),
                       rimp_mtm_->FieldValue(QM_FIELD(QMRIMP, REFERENCE)).Text()});
  // Writes one line of the group: the current line through the editor's
  // own source, another through the group walk's.
  const auto write = [&](const GroupLine& m, std::int32_t flag, const std::string* reference) {
    ui::DataSource& ds = m.counter == me ? *rimp_ : *rimp_mtm_;
    if (&ds == rimp_mtm_) {
      ds.Put(QM_FIELD(QMRIMP, BANKCODE), Value(state().BankCode), false);
      ds.Put(QM_FIELD(QMRIMP, REFERENCE), Value(m.key_reference), false);
      ds.Put(QM_FIELD(QMRIMP, COUNTER), Value(m.counter), false);
      if (!ds.Read()) throw Stopped{};
    }
    ds.Put(QM_FIELD(QMRIMP, SWMTMERROR), Value(flag), false);
    ds.Put(QM_FIELD(QMRIMP, SWFORBATCH), Value(flag), false);
    if (reference != nullptr) ds.Put(QM_FIELD(QMRIMP, QMREF), Value(*reference), false);
    ds.Update();
    if (before_write && !before_write("line")) throw Stopped{};
  };
  const GroupLine* flagged = nullptr;
  for (const GroupLine& m : members)
    if (m.flag && flagged == nullptr) flagged = &m;
  if (mode) {
    if (LineInt(QM_FIELD(QMRIMP, SWUSED)) == 0) return;
    std::string taken;
    bool take = false;
    if (flagged != nullptr && flagged->counter != me) {
      take = !flagged->reference.empty();
      taken = flagged->reference;
      const std::string empty;
      write(*flagged, 0, &empty);
    }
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
  if (group == 0 || groups_->Empty()) return;
  const std::int16_t status =
      static_cast<std::int16_t>(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, STATUS)).Int());
  const int opt = option();
  if ((status >= 1 && status <= 3) || opt == kOptionMatchedError || opt == kOptionPostedBatches)
    return;
  if (LineInt(QM_FIELD(QMRIMP, SWPOSTTOQM)) != 0 ||
      Trim(LineField(QM_FIELD(QMRIMP, BATCHID))) != kNoBatch)
    return;
  const std::int32_t other = PickedInt(QM_FIELD(QMTRHD, ZQMTMUNIQ));
  if (other != 0 && other != group) {
    messages().ShowErrorMsg(OtherGroupText(group, other));
    return;
  }
  // The flip joins or leaves the group with everything it changes.
  pick_->Put(QM_FIELD(QMTRHD, SWUSED), Value(Abs(PickedInt(QM_FIELD(QMTRHD, SWUSED))) == 1 ? 0 : 1),
             false);
  ApplyGroupMembership();
}

void MatchingEditor::ApplyGroupMembership() {
  const std::int32_t group = current_group();
  if (group == 0) return;
  const bool leaving = PickedInt(QM_FIELD(QMTRHD, SWUSED)) == 0;
  const bool done = InLink(
      [&] {
        if (!ReadGroup(group)) throw Stopped{"Multiple Match ID " + std::to_string(group)};
        events_suppressed_ = true;
        const std::int64_t bank_amount = AmountUnits(PickedField(QM_FIELD(QMTRHD, BANKAMOUNT)));
        const std::int64_t bk =
            AmountUnits(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, BKAMOUNT)).Text());
        std::int64_t qm =
            AmountUnits(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, QMAMOUNT)).Text());
        std::int32_t entries = groups_source_->FieldValue(QM_FIELD(QMRIMPMM, NOENTRIES)).Int();
        std::int32_t count = groups_source_->FieldValue(QM_FIELD(QMRIMPMM, CNTQM)).Int();
        if (leaving) {
          qm -= bank_amount;
          totals_.matched -= bank_amount;
          if (entries > 0) --entries;
          if (count > 0) --count;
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
          pick_->Put(QM_FIELD(QMTRHD, PLINREF),
                     groups_source_->FieldValue(QM_FIELD(QMRIMPMM, DESC)), false);
          pick_->Put(QM_FIELD(QMTRHD, PLINUNIQ), rimp_->FieldValue(QM_FIELD(QMRIMP, COUNTER)),
                     false);
          pick_->Put(QM_FIELD(QMTRHD, ZQIMPSTAT), Value(kImpGroupMember), false);
        }
        pick_->Update();
        if (before_write && !before_write("transaction")) throw Stopped{};
        SaveGroupChange(bk, qm, entries, QM_FIELD(QMRIMPMM, CNTQM), count);
      },
      kTransactionGroupError);
  events_suppressed_ = false;
  AfterChange(done);
  groups_->Refresh();
}

void MatchingEditor::CreateMultipleMatchGroup() {
  const int opt = option();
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
        if (!bank.Read()) throw Stopped{};
        number = std::max<std::int32_t>(1, bank.FieldValue(QM_FIELD(QMBANK, ZQMTMUNIQ)).Int());
        bank.Put(QM_FIELD(QMBANK, ZQMTMUNIQ), Value(number + 1), false);
        try {
          bank.Update();
          bank.Post();
        } catch (const ui::UiException& e) {
          throw Stopped{std::string("Error updating QMBANK with new Multiple Match ID. ") + e.what()};
        }
        if (before_write && !before_write("bank")) throw Stopped{};
        creating_group_ = true;
        groups_source_->Init();
        creating_group_ = false;
        for (const char* f : {QM_FIELD(QMRIMPMM, BKAMOUNT), QM_FIELD(QMRIMPMM, QMAMOUNT)})
          groups_source_->Put(f, Value(PlainUnits(0)), false);
        for (const char* f : {QM_FIELD(QMRIMPMM, NOENTRIES), QM_FIELD(QMRIMPMM, CNTBANK),
                              QM_FIELD(QMRIMPMM, CNTQM), QM_FIELD(QMRIMPMM, STATUS)})
          groups_source_->Put(f, Value(0), false);
        groups_source_->Put(QM_FIELD(QMRIMPMM, BANKCODE), Value(state().BankCode), false);
        groups_source_->Put(QM_FIELD(QMRIMPMM, UNIQUIFIER), Value(number), false);
        groups_source_->Put(QM_FIELD(QMRIMPMM, DESC), Value(std::to_string(number) + " - Multiple"),
                            false);
        try {
          if (!groups_source_->Insert() || groups_source_->LastReturnCode() != 0) throw Stopped{};
          groups_source_->Post();
        } catch (const ui::UiException& e) {
          throw Stopped{std::string("Error inserting into QMRIMPMM. ") + e.what()};
        }
        if (before_write && !before_write("group")) throw Stopped{};
      },
      "Error creating new Multiple Match ID header. ");
  if (done) {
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

void MatchingEditor::PositionGroupGrid(std::int32_t group) {
  const int col = groups_->ColumnOf(QM_FIELD(QMRIMPMM, UNIQUIFIER));
  if (col == 0) return;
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

std::int32_t MatchingEditor::SelectGroupCandidates(bool free_too) {
  const std::int32_t group = current_group();
  std::string filter = "(BANKCODE = " + host::db::FilterQuote(state().BankCode) + ")";
  try {
    const std::int16_t status =
        static_cast<std::int16_t>(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, STATUS)).Int());
    if (status != 1 && Ticked("chkOnlyReconciled")) filter += " AND (RECONCILED = 0)";
    const bool empty = groups_source_->FieldValue(QM_FIELD(QMRIMPMM, NOENTRIES)).Int() == 0;
    const bool differ =
        AmountUnits(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, BKAMOUNT)).Text()) !=
        AmountUnits(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, QMAMOUNT)).Text());
    if (empty || differ || free_too)
      filter += " AND (SWUSED = 0 or SWUSED = 1) AND ((ZQMTMUNIQ = " + std::to_string(group) +
                ") OR (ZQMTMUNIQ = 0 AND SWPLIN = 0))";
    else
      filter += " AND (SWUSED = 1) AND (ZQMTMUNIQ = " + std::to_string(group) + ")";
    trhd_->Init();
    transaction_key_ = 13;
    candidate_count_ = trhd_->FilterCount(filter, 13);
    if (candidate_count_ > 0) {
      trhd_->Set(ui::props::kOrder, 13);
      trhd_->Browse(filter, ListIndex("lOrder_QMTRHD") <= 0);
      return candidate_count_;
    }
  } catch (const ui::UiException& e) {
    candidate_count_ = 0;
    messages().ClearErrors();
    messages().ShowInfoMsg(e.what());
  }
  transactions_->ClearRows();
  return 0;
}

void MatchingEditor::ShowGroupStatementLine() {
  const std::int32_t group = current_group();
  if (group == 0) return;
  try {
    rimp_mtm_->Init();
    rimp_mtm_->Set(ui::props::kOrder, 11);
    rimp_mtm_->Put(QM_FIELD(QMRIMP, BANKCODE), Value(state().BankCode), false);
    rimp_mtm_->Put(QM_FIELD(QMRIMP, MTMUNIQ), Value(group), false);
    if (!rimp_mtm_->Read()) return;
    const std::int32_t counter = rimp_mtm_->FieldValue(QM_FIELD(QMRIMP, COUNTER)).Int();
    const bool suppressed = suppress_list_events_;
    suppress_list_events_ = true;
    GoToLine(counter);
    suppress_list_events_ = suppressed;
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
}

void MatchingEditor::ShowGroupTransaction() {
  const std::int32_t group = current_group();
  if (groups_->Empty() && LineInt(QM_FIELD(QMRIMP, MTMUNIQ)) == 0) {
    transactions_->ClearRows();
    return;
  }
  if (group == 0) return;
  events_suppressed_ = true;
  transactions_->Set(ui::props::kRedraw, false);
  const std::int32_t found = SelectGroupCandidates(true);
  transactions_->Set(ui::props::kRedraw, true);
  if (found > 0) {
    transactions_->Refresh();
    const int col = transactions_->ColumnOf(QM_FIELD(QMTRHD, ZQMTMUNIQ));
    int row = 1;
    for (int r = 1; r <= transactions_->RowCount(); ++r) {
      if (std::atoi(transactions_->FieldText(r, col).c_str()) == group) {
        row = r;
        break;
      }
    }
    transactions_->SelectRow(row);
  }
  events_suppressed_ = false;
}

void MatchingEditor::OpenMultipleMatchForm() {
  const std::int32_t group = multiple_ ? current_group() : LineInt(QM_FIELD(QMRIMP, MTMUNIQ));
  if ((multiple_ && groups_->Empty()) || group == 0) return;
  try {
    if (multiple_ && groups_source_->Dirty()) {
      groups_source_->Update();
      groups_source_->Post();
    }
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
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
  if (!multiple_ && option() != kOptionMatchedError) return;
  if (sub_dialog_changed_) {
    if (option() == kOptionMatchedError) {
      RefreshStatementLines(false);
      if (multiple_) ReadGroup(group);
    } else {
      Value mark;
      try {
        mark = rimp_->RecordBookMark();
      } catch (const ui::UiException&) {
      }
      RefreshStatementGrid();
      ReturnTo(mark);
    }
  }
  if (multiple_ && multiple_match_group_ != group && ReadGroup(multiple_match_group_)) {
    RefreshStatementLines(false);
    ShowGroupStatementLine();
    ShowGroupTransaction();
  }
  sub_dialog_changed_ = false;
}

// ---- The mode switch

double MatchingEditor::ImportFrameBottom() const {
  const ui::Control& frame = form_->Item("frameImport");
  return frame.Get(ui::props::kTop).Number() + frame.Get(ui::props::kHeight).Number();
}

void MatchingEditor::ArrangeGridsForMode() {
  for (ui::ViewGrid* g : {lines_, transactions_, groups_}) g->Set(ui::props::kRedraw, false);
  transactions_->ClearRows();
  lines_->ClearRows();
  const int opt = option();
  const double top = groups_->Get(ui::props::kTop).Number();
  if (multiple_) {
    Show("frameToggleBtch", false);
    groups_->Set(ui::props::kVisible, true);
    const double below = top + groups_->Get(ui::props::kHeight).Number() + 60;
    lines_->Set(ui::props::kTop, below);
    lines_->Set(ui::props::kHeight, ImportFrameBottom() - 160 - below);
    form_->Item("chkFillQM").Set(ui::props::kValue, 1);
    Enable("lSort_QMTRHD", false);
    Enable("lOrder_QMTRHD", false);
    for (const char* f :
         {QM_FIELD(QMTRHD, SWUSED), QM_FIELD(QMRIMP, MTMUNIQ), QM_FIELD(QMRIMP, SWMTMERROR)})
      ShowColumn(f, true);
    for (const char* f :
         {QM_FIELD(QMRIMP, QMREF), QM_FIELD(QMRIMP, QMAMOUNT), QM_FIELD(QMRIMP, SHOWSTATUS)})
      ShowColumn(f, false);
    ShowColumn("fldVariance", opt == kOptionMatchedError || opt == kOptionBatches);
    ShowColumn(QM_FIELD(QMRIMP, SWFORBATCH), opt == kOptionMatchedError);
  } else {
    Enable("lSort_QMTRHD", true);
    Enable("lOrder_QMTRHD", true);
    Show("frameToggleBtch", opt == kOptionNoMatch || opt == kOptionMatchedError);
    groups_->Set(ui::props::kVisible, false);
    lines_->Set(ui::props::kTop, top);
    lines_->Set(ui::props::kHeight, ImportFrameBottom() - 160 - top);
    ShowColumn(QM_FIELD(QMTRHD, SWUSED), false);
    for (const char* f : {QM_FIELD(QMRIMP, QMREF), QM_FIELD(QMRIMP, QMAMOUNT),
                          QM_FIELD(QMRIMP, SHOWSTATUS), "fldVariance"})
      ShowColumn(f, true);
    ShowColumn(QM_FIELD(QMRIMP, SWFORBATCH), opt == kOptionNoMatch || opt == kOptionMatchedError);
    ShowColumn(QM_FIELD(QMRIMP, SWMTMERROR), false);
  }
  for (ui::ViewGrid* g : {lines_, transactions_, groups_}) g->Set(ui::props::kRedraw, true);
}

void MatchingEditor::ModeClicked(bool multiple) {
  if (multiple_ == multiple) return;
  multiple_ = multiple;
  form_->Item("OptMode", multiple ? 1 : 0).Set(ui::props::kValue, true);
  Show("fecQMZQDF_CATEGORY", !multiple);
  if (multiple && option() != kOptionAll && option() != kOptionNoMatch) {
    SetListIndex("lOptions", kOptionAll);
    ApplyOption();
  }
  SetEditorHelpIds();
  const bool suppressed = suppress_list_events_;
  suppress_list_events_ = true;
  ArrangeGridsForMode();
  suppress_list_events_ = suppressed;
  FilterMatchGroups();
  if (on_mode_change) on_mode_change(*this, multiple);
  if (!(multiple && groups_->Empty())) RefreshStatementLines(true);
  if (!multiple) {
    FillTransactionGrid(true);
    return;
  }
  SetListIndex("lSort_QMTRHD", 1);
  if (groups_->Empty()) {
    if (!read_only() && state().ShowMultipleMatchMessage) {
      if (screen_.AskDialog(DialogQuestion::kMultipleMatch, Msg(kNewGroupQuestion), true) ==
          kDialogNewGroup)
        CreateMultipleMatchGroup();
    } else {
      messages().ShowInfoMsg(kNewGroupPrompt);
    }
  } else {
    groups_->SelectRow(1);
    ShowGroupStatementLine();
    ShowGroupTransaction();
  }
}

// ---- The group grid's data source

void MatchingEditor::GroupChanging(ui::Event& e) {
  if (e.args.size() < 2 || !multiple_) return;
  const std::int32_t reason = e.args[0].Int();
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
    e.args[1] = 1;
  }
}

void MatchingEditor::GroupChanged(ui::Event& e) {
  if (events_suppressed_ || !multiple_ || e.args.size() < 2) return;
  const std::int32_t reason = e.args[0].Int();
  try {
    if (reason == ui::kReasonDelete) {
      messages().ShowErrors();
      const std::int32_t gone = groups_source_->FieldValue(QM_FIELD(QMRIMPMM, UNIQUIFIER)).Int();
      if (gone == new_group_id_) new_group_id_ = 0;
      group_cache_.group = -1;
      LoadBankTotals();
      ShowBalances();
      events_suppressed_ = true;
      FilterMatchGroups();
      events_suppressed_ = false;
      if (!groups_->Empty()) {
        groups_->SelectRow(1);
        RefreshStatementLines(true);
        ShowGroupStatementLine();
        ShowGroupTransaction();
      } else {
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
      Enable("App_Batch_Button", !read_only() && status == 4 && bk != 0 && qm != 0 && bk != qm);
      current_group_id_ = groups_source_->FieldValue(QM_FIELD(QMRIMPMM, UNIQUIFIER)).Int();
    }
  } catch (const ui::UiException&) {
    events_suppressed_ = false;
    messages().ClearErrors();
  }
}

void MatchingEditor::WireHandEvents() {
  lines_->On(ui::events::kCanEdit, [this](ui::Event& e) { LineCanEdit(e); });
  lines_->On(ui::events::kBeforeFinder, [this](ui::Event& e) { LineFinder(e); });
  lines_->On(ui::events::kCellButtonClick, [this](ui::Event& e) { LineButton(e); });
  lines_->On(ui::events::kCellClick, [this](ui::Event& e) {
    if (!Busy()) LineClick(e);
  });
  lines_->On(ui::events::kKeyPress, [this](ui::Event& e) {
    if (e.args.size() > 0 && e.args[0].Int() == ui::kKeyDelete) {
      // The delete runs with the imported total in one transaction.
      e.args[0] = 0;
      if (!Busy()) DeleteLine();
      return;
    }
    LineKey(e);
  });
  lines_->On(ui::events::kValueChanging, [this](ui::Event& e) {
    if (e.args.size() > 3) pending_reference_ = e.args[3].Text();
  });
  lines_->On(ui::events::kCellEdited, [this](ui::Event& e) { LineEdited(e); });
  lines_->On(ui::events::kError, [this](ui::Event&) {
    // A typed value the view refused: its message, and the line as stored.
    messages().ShowErrors();
    try {
      rimp_->Read();
    } catch (const ui::UiException&) {
      messages().ClearErrors();
    }
    ReadLineRow();
  });
  rimp_->On(ui::events::kOnRecordChanging, [this](ui::Event& e) { LineChanging(e); });
  rimp_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) { LineChanged(e); });
  for (ui::DataSource* ds : {rimp_do_, rimp_ho_}) {
    ds->On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
      if (events_suppressed_ || e.args.empty()) return;
      const std::int32_t reason = e.args[0].Int();
      if (reason == ui::kReasonField || reason == ui::kReasonDelete) sub_dialog_changed_ = true;
    });
  }
  transactions_->On(ui::events::kCellClick, [this](ui::Event& e) {
    if (!Busy() && e.args.size() > 2) TransactionClick(e.args[0].Int(), e.args[2].Text());
  });
  groups_->On(ui::events::kCellText, [this](ui::Event& e) { cells_->GroupText(e); });
  groups_->On(ui::events::kCellFormat, [this](ui::Event& e) { cells_->GroupFormat(e); });
  groups_->On(ui::events::kCellClick, [this](ui::Event& e) {
    if (e.args.size() > 2 && e.args[2].Text() == QM_FIELD(QMRIMP, UNIQUIFIER))
      OpenMultipleMatchForm();
  });
  groups_->On(ui::events::kRowChanged, [this](ui::Event&) {
    if (!multiple_ || events_suppressed_ || suppress_list_events_) return;
    RefreshStatementLines(true);
    ShowGroupStatementLine();
    ShowGroupTransaction();
  });
  groups_->On(ui::events::kZoom, [this](ui::Event& e) {
    if (e.args.size() < 2) return;
    const int col = e.args[1].Int();
    const auto& columns = groups_->column_list();
    if (col < 1 || col > static_cast<int>(columns.size())) return;
    const std::string& field = columns[static_cast<std::size_t>(col - 1)].field;
    if (field == QM_FIELD(QMRIMP, UNIQUIFIER))
      CreateMultipleMatchGroup();
    else if (field == QM_FIELD(QMRIMPMM, DESC))
      OpenMultipleMatchForm();
  });
  groups_->On(ui::events::kLostFocus, [this](ui::Event&) {
    if (new_group_id_ == 0) return;
    try {
      ReadGroup(new_group_id_);
    } catch (const ui::UiException&) {
      messages().ClearErrors();
    }
    new_group_id_ = 0;
  });
  groups_source_->On(ui::events::kOnRecordChanging, [this](ui::Event& e) { GroupChanging(e); });
  groups_source_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) { GroupChanged(e); });
}

}  // namespace screens::matching
