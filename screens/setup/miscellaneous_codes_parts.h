// What the miscellaneous codes screen's files share: its tab control, the
// tabs' frames and the name of a field's control.
#pragma once

#include <string>
#include <string_view>

namespace screens::setup::miscellaneous_codes_parts {

inline constexpr char kMiscPrefix[] = "fecQMMISC_";
inline constexpr char kMiscTabs[] = "SSTab";
inline constexpr const char* kMiscFrames[4] = {"frameAddress", "frameOptions", "frameBanks",
                                               "frameEFT"};

inline std::string MiscControl(std::string_view field) { return kMiscPrefix + std::string(field); }

}  // namespace screens::setup::miscellaneous_codes_parts
