// The tax class cell editor of the tax grids: the editor of a class cell
// takes the cell's text into a field object of its own, shows it with the
// mask "%2d" and a finder button, and its finder lists the classes of one
// authority, class type and axis on the tax classes view (TX0001). The tax
// form of Batch Entry uses it for both its grids; a dialog with a class
// column of its own (the distribution sets' tax dialog) makes one the same
// way. Every value reaches the filter quoted.
#pragma once

#include <cstdint>
#include <string>

#include "host/ui/field_edit.h"

namespace screens::batch_entry {

// The class axes: the payee's classes (the entry) and the item's (a line).
inline constexpr std::int16_t kPayeeClassAxis = 1;
inline constexpr std::int16_t kItemClassAxis = 2;

// "AUTHORITY = <quoted> AND CLASSTYPE = <type> AND CLASSAXIS = <axis>".
std::string TaxClassFilter(const std::string& authority, std::int16_t class_type,
                           std::int16_t axis);

class TaxClassCellEditor {
 public:
  // The column the editor serves (from 0, as the tax grids count).
  explicit TaxClassCellEditor(int column = 1) : column_(column) {}

  // The editor of a cell opens: a cell of the class column takes its text
  // into the field object and switches the finder button on; answers False
  // (nothing taken) for any other column.
  bool Open(int column, const std::string& cell_text);
  // What the editor holds and shows.
  const std::string& text() const { return text_; }
  void set_text(std::string text) { text_ = std::move(text); }
  const std::string& mask() const { return mask_; }
  bool finder_button() const { return finder_button_; }
  void Close() { finder_button_ = false; }

  // Sets the finder up for the classes of `authority`, starting at the
  // authority, class type, the header's axis and the cell's class.
  void PrepareFinder(host::ui::Finder& finder, const std::string& authority,
                     std::int16_t class_type, std::int16_t header_axis, std::int16_t axis) const;

 private:
  int column_;
  std::string text_;
  std::string mask_ = "%2d";
  bool finder_button_ = false;
};

}  // namespace screens::batch_entry
