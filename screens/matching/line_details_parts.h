// What the details form's files share: the name of a line field's control
// and the tax group's description box.
#pragma once

#include <string>

namespace screens::matching::line_details_parts {

inline std::string Control(const char* field) { return std::string("fecQMRIMP_") + field; }

inline constexpr char kTaxGroupDescription[] = "lblTAXGROUP_DESC";

}  // namespace screens::matching::line_details_parts
