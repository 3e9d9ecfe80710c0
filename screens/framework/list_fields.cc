/*
 * Ties a combo box to a list field through the field's presentation list, whose entries pair a
 * value with a caption. The captions are added in list order, so an entry's index there serves as
 * the ListIndex when a record is shown. The way back goes by the text alone: the first entry with
 * that caption supplies the value put.
 */
#include "list_fields.h"

#include <cstdint>

#include "host/ui/names.h"

namespace screens::framework {

namespace ui = host::ui;

void FillListField(ui::Control& combo, ui::DataSource& ds, const std::string& field) {
  combo.items().clear();
  for (const auto& [value, caption] : ds.Presentation(field).list) combo.items().push_back(caption);
}

void ShowListField(ui::Control& combo, ui::DataSource& ds, const std::string& field) {
  if (!ds.active()) return;
  const std::int32_t v = ds.FieldValue(field).Int();
  const auto& list = ds.Presentation(field).list;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].first != v) continue;
    combo.Set(ui::props::kListIndex, static_cast<std::int32_t>(i));
    combo.Set(ui::props::kText, list[i].second);
  }
}

bool PutListField(ui::Control& combo, ui::DataSource& ds, const std::string& field) {
  const std::string text = combo.Get(ui::props::kText).Text();
  for (const auto& [value, caption] : ds.Presentation(field).list) {
    if (caption != text) continue;
    try {
      return ds.Put(field, ui::Value(static_cast<std::int32_t>(value)), true);
    } catch (const ui::UiException&) {
      return false;
    }
  }
  return true;
}

}  // namespace screens::framework
