// The distribution sets screen's lines grid: its cells' texts, the source
// codes' descriptions, the switches clicked, the finders and the tax form
// of a line.
#include "distribution_sets_screen.h"

#include <cctype>

#include "QMDISTD/layout.h"
#include "QMDISTH/layout.h"
#include "QMSRCE/layout.h"
#include "distribution_tax_form.h"
#include "screens/framework/field_names.h"
#include "host/core/decimal.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "screens/framework/list_fields.h"
#include "modules/gl_layout.h"
#include "modules/tx_layout.h"
#include "screens/framework/system_manager.h"
#include "screens/batch-entry/tax_class_editor.h"
#include "distribution_sets_parts.h"

namespace screens::setup {

namespace ui = host::ui;
namespace QMSRCE = qm::setup::QMSRCE;
namespace D = qm::setup::QMDISTD;
using framework::kSaveButton;
using host::core::Trimmed;
using ui::Value;
using namespace distribution_sets_parts;

namespace {

// The classes of set lines are item classes.
constexpr std::int16_t kDistItemAxis = 2;

}  // namespace

// ---- The lines grid

std::string DistributionSetsScreen::CellText(int row, const std::string& field,
                                             const std::string& stored) {
  if (row == grid_->blank_row()) return field == kSourceDescription ? std::string() : stored;
  if (field == kSourceDescription) {
    const int col = grid_->ColumnOf(QM_FIELD(D, SRCECODE));
    return SourceDescription(Trimmed(grid_->FieldText(row, col)));
  }
  if (IsToggle(field)) return Value(stored).Int() != 0 ? yes_ : no_;
  return stored;
}

std::string DistributionSetsScreen::SourceDescription(const std::string& code) {
  if (code.empty()) return {};
  if (const auto known = source_descriptions_.find(code); known != source_descriptions_.end()) {
    return known->second;
  }
  std::string description;
  try {
    sources_->Put(QM_FIELD(QMSRCE, SRCECODE), Value(code), false);
    if (sources_->Read())
      description = Trimmed(sources_->FieldValue(QM_FIELD(QMSRCE, SRCEDESC)).Text());
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
  source_descriptions_[code] = description;
  return description;
}

void DistributionSetsScreen::CellClicked(int row, const std::string& field) {
  if (!IsToggle(field) || row < 1 || row == grid_->blank_row()) return;
  if (field == QM_FIELD(D, SWFORADJ)) {
    ToggleAdjustment();
  } else {
    ToggleIncluded(field);
  }
}

bool DistributionSetsScreen::PutLineSwitch(const std::string& field, bool on) {
  const int row = grid_->current_row();
  bool put = false;
  try {
    put = lines_->Put(field, Value(on ? 1 : 0), true);
    // A stored line is saved at once, as a typed cell is.
    if (put && row != grid_->new_row()) lines_->Update();
  } catch (const ui::UiException&) {
    put = false;
  }
  if (!put) messages().ShowErrors();
  if (row != grid_->new_row()) grid_->ReadRow(row);
  return put;
}

void DistributionSetsScreen::ToggleIncluded(const std::string& field) {
  const std::vector<TaxAuthority>& table = authorities_[field == QM_FIELD(D, PUTXINCL1) ? 0 : 1];
  if (table.empty() || !table.front().includable) {
    const std::string code = table.empty() ? std::string() : table.front().code;
    messages().ShowErrorMsg("Invalid input. Tax Authority " + code +
                            " does not allow included taxes.");
    return;
  }
  PutLineSwitch(field, lines_->FieldValue(field).Int() != 1);
}

void DistributionSetsScreen::ToggleAdjustment() {
  // One line of a set takes the rounding: while one does, only that line
  // gives it up.
  const bool on = lines_->FieldValue(QM_FIELD(D, SWFORADJ)).Int() == 1;
  if (adjustment_set_ && !on) return;
  if (PutLineSwitch(QM_FIELD(D, SWFORADJ), !on)) adjustment_set_ = !on;
}

void DistributionSetsScreen::BeforeFinder(ui::Event& e) {
  if (e.args.size() < 5) return;
  const std::string field = e.args[4].Text();
  if (field != QM_FIELD(D, PUTXCLASS1) && field != QM_FIELD(D, SATXCLASS1)) return;
  // The first authority's item classes of the column's side.
  const int side = field == QM_FIELD(D, PUTXCLASS1) ? 0 : 1;
  const std::int16_t type = side == 0 ? 2 : 1;
  const std::string authority = authorities_[side].empty() ? std::string() : authorities_[side].front().code;
  batch_entry::TaxClassCellEditor editor;
  editor.set_text(Trimmed(lines_->FieldValue(field).Text()));
  ui::Finder& finder = grid_->Column(field).finder;
  editor.PrepareFinder(finder, authority, type, 1, kDistItemAxis);
  e.args[1] = finder.ViewID;
  e.args[2] = finder.Filter;
}

void DistributionSetsScreen::OpenTaxForm(const std::string& field) {
  const int line = grid_->current_row();
  if (line < 1) return;
  // The dialog works on a stored line: a new one is inserted first.
  if (line == grid_->new_row() || line == grid_->blank_row()) {
    if (!grid_->SaveNewRow()) {
      messages().ShowErrors();
      return;
    }
  }
  try {
    DistributionTaxRequest request;
    request.lines = lines_;
    request.groups = groups_;
    request.purchases = &authorities_[0];
    request.sales = &authorities_[1];
    request.class_type = class_type_;
    request.show_type = field == QM_FIELD(D, PUTXCLASS1) ? 2 : 1;
    request.program = row().program_id;
    request.session = &UISession()->session();
    request.link = company_link()->handle();
    request.texts = screen_resources();
    tax_form_ = std::make_unique<DistributionTaxForm>(desktop(), messages(), request);
    tax_form_->Show(&control());
    tax_form_.reset();
  } catch (const ui::UiException&) {
    tax_form_.reset();
    messages().ShowErrors();
  }
  // What the dialog put is kept with the line; the set is saved as usual.
  bool kept = false;
  try {
    Busy busy(*this);
    if (lines_->Exists() && lines_->Dirty()) {
      lines_->Update();
      kept = lines_->LastReturnCode() == 0;
    }
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
  if (kept) MarkChanged();
  const int shown = grid_->current_row();
  if (shown > 0 && shown != grid_->blank_row()) grid_->ReadRow(shown);
}

// The factory of the Distribution Sets screen's row in the screen table.

}  // namespace screens::setup
