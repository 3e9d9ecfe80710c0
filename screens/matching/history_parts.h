// What the Pairline history screen's files share: the form's geometry, the
// print button's name and a stored number read from its text.
#pragma once

#include <cstdint>
#include <string>

namespace screens::matching::history_parts {

inline constexpr char kPrintButton[] = "APP_Print_Button";

// Geometry in twips. Controls inside a frame are placed in the form's
// coordinates, as every control is.
inline constexpr double kDesignWidth = 13890, kDesignHeight = 9300;
inline constexpr double kImportTop = 900;
inline constexpr double kGridTop = kImportTop + 1450;  // both grids of the import frame
inline constexpr double kGroupHeight = 1100;
inline constexpr double kButtonW = 1275, kButtonH = 360, kGap = 90;
inline constexpr double kSplitterH = 60;
inline constexpr double kButtonTop = kDesignHeight - kButtonH - 240;
inline constexpr double kBarTop = 5340;  // the splitter's place at the design size

// A stored number's text (blanks around it) as a number; 0 when it is none.
std::int32_t IntOf(const std::string& text);

}  // namespace screens::matching::history_parts
