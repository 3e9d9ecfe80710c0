// What the import formats screen's files share: the strings of its library,
// the rows of its frames and the format header's frames with their fields
// and masks (import_formats_header.cc).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace screens::matching::import_formats_parts {

// Strings of the screen's library.
enum FormatsText : std::int32_t {
  kClose = 1009, kFormatsPrint = 1029, kOpen = 1030,
  kVerifyFrame = 1450, kGeneralFrame = 1451, kFieldsFrame = 1452, kDetailFrame = 1453,
  kTypesFrame = 1454, kReferenceFrame = 1455, kOtherFrame = 1456, kSkipFrame = 1457,
  kNegativeRange = 1458, kHeaderFrame = 1459, kTo = 1460, kFormatTranCode = 1461,
  kReverseAmount = 1462, kFormatsNumberLabel = 1463, kDetailsTitle = 1464, kAddFormats = 1465,
};

// A frame's rows and its inset, in twips.
inline constexpr double kRow = 330, kInset = 150;
// The header frame's place and its two columns of frames.
inline constexpr double kHeaderTop = 540;
inline constexpr double kLeftWidth = 4200, kRightLeft = 4440, kRightWidth = 8520;

// A header control: its field and, where it differs from fecQMZQBK_ +
// field, its name.
struct HeaderField {
  const char* field;
  const char* name = nullptr;
};
struct HeaderFrame {
  const char* name;
  FormatsText caption;
  double left, top, width;
  int columns;
  std::vector<HeaderField> fields;
};

// The header's frames: Verify beside Fields and Lengths, General Options
// across the screen below them.
const std::vector<HeaderFrame>& HeaderFrames();
// False when `field` has a mask and `text` does not fit it.
bool FitsMask(const std::string& field, const std::string& text);
// The control of a header field.
std::string ControlOf(const HeaderField& f);

}  // namespace screens::matching::import_formats_parts
