#include "tax_class_editor.h"

#include "host/db/filter.h"
#include "modules/tx_layout.h"

namespace screens::batch_entry {

std::string TaxClassFilter(const std::string& authority, std::int16_t class_type,
                           std::int16_t axis) {
  return "AUTHORITY = " + host::db::FilterQuote(authority) +
         " AND CLASSTYPE = " + std::to_string(class_type) +
         " AND CLASSAXIS = " + std::to_string(axis);
}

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
  finder = host::ui::Finder{};
  finder.ViewID = TX::kRotoId;
  finder.Filter = TaxClassFilter(authority, class_type, axis);
  // The tax classes view holds the class and its description.
  finder.DisplayFieldIDs = {TX::CLASS, TX::DESC};
  finder.ReturnFieldIDs = {TX::CLASS};
  finder.InitKeyType = 3;
  finder.InitKeyValue = {host::ui::Value(authority), host::ui::Value(class_type),
                         host::ui::Value(header_axis), host::ui::Value(text_)};
}

}  // namespace screens::batch_entry
