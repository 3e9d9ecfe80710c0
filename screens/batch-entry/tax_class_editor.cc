/*
 * Builds the finder behind a tax class cell: Open takes the cell's text, and PrepareFinder starts
 * the list at that text, so the text has to be in place first. TaxClassFilter limits the list to
 * one authority, class type and axis.
 */
#include "tax_class_editor.h"

#include "host/db/filter.h"
#include "modules/tx_layout.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"

namespace screens::batch_entry {

std::string TaxClassFilter(const std::string& authority, std::int16_t class_type,
                           std::int16_t axis) {
  namespace TX0001 = host::modules::TX0001;
  return framework::TextCondition(QM_FIELD(TX0001, AUTHORITY), "=", authority) + " AND " +
         framework::Condition(QM_FIELD(TX0001, CLASSTYPE), "=", class_type) + " AND " +
         framework::Condition(QM_FIELD(TX0001, CLASSAXIS), "=", axis);
}

// Another column leaves the earlier text and button state untouched.
bool TaxClassCellEditor::Open(int column, const std::string& cell_text) {
  if (column != column_) return false;
  text_ = cell_text;
  finder_button_ = true;
  return true;
}

void TaxClassCellEditor::PrepareFinder(host::ui::Finder& finder, const std::string& authority,
                                       std::int16_t class_type, std::int16_t header_axis,
                                       std::int16_t axis) const {
  namespace TX = host::modules::TX0001;
  // Starts from an empty finder so that settings of an earlier use don't carry over.
  finder = host::ui::Finder{};
  finder.ViewID = TX::kRotoId;
  finder.Filter = TaxClassFilter(authority, class_type, axis);
  // The tax classes view holds the class and its description.
  finder.DisplayFieldIDs = {TX::CLASS, TX::DESC};
  finder.ReturnFieldIDs = {TX::CLASS};
  finder.InitKeyType = 3;
  // The start key carries the header's axis, while the filter uses the caller's.
  finder.InitKeyValue = {host::ui::Value(authority), host::ui::Value(class_type),
                         host::ui::Value(header_axis), host::ui::Value(text_)};
}

}  // namespace screens::batch_entry
