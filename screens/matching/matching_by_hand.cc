// Matching by hand in the matching editor: what its parts share (the
// transaction every change runs in, the line's put and its fields, a
// group's totals, the grids shown again after a change) and the wiring of
// the grids' and data sources' events to them. The parts: the statement
// grid's gestures (statement_line_gestures.cc), single matching
// (single_matching.cc), the multiple-match groups (match_groups.cc) and the
// two modes (editor_modes.cc). Every change that writes runs in one
// transaction on the screen's company link (InLink): the line, the
// transaction, the group and the bank's totals all change or none does, and
// the editor's totals are put back when it rolls back.
#include <cstdlib>
#include <string>

#include "QMRIMP/layout.h"
#include "QMRIMPMM/layout.h"
#include "screens/framework/field_names.h"
#include "hand_matching.h"
#include "host/ui/names.h"
#include "editor_cells.h"
#include "editor_changes.h"
#include "matching_editor.h"
#include "matching_rules.h"

namespace screens::matching {

namespace QMRIMP = qm::matching::QMRIMP;
namespace QMRIMPMM = qm::matching::QMRIMPMM;

namespace ui = host::ui;
using ui::Value;

// Ten-thousandths as a view takes a decimal: plain digits and a point.
std::string PlainUnits(std::int64_t units) {
  const bool negative = units < 0;
  const std::uint64_t u = negative ? static_cast<std::uint64_t>(-units) : static_cast<std::uint64_t>(units);
  std::string fraction = std::to_string(u % 10000);
  fraction.insert(0, 4 - fraction.size(), '0');
  return (negative ? "-" : "") + std::to_string(u / 10000) + "." + fraction;
}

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
    if (link == nullptr || link->TransactionBegin() != 0) throw ChangeStopped{};
    begun = true;
    body();
    begun = false;
    if (link->TransactionCommit() != 0) throw ChangeStopped{};
    events_suppressed_ = suppressed;
    return true;
  } catch (const ChangeStopped& s) {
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
  if (!TrimBlanks(text).empty()) messages().PutErrorMsg(text);
  messages().ShowErrors();
}

bool MatchingEditor::PutLine(const char* field, const Value& value) {
  if (read_only()) return false;
  try {
    if (!rimp_->Put(field, value, true)) throw ChangeStopped{};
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
  return std::atoi(TrimBlanks(LineField(field)).c_str());
}

std::int32_t MatchingEditor::TransactionInt(const char* field) const {
  return std::atoi(TransactionField(field).c_str());
}

// ---- A group's totals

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

// ---- After a change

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
