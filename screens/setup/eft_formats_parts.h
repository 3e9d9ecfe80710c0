// What the EFT formats screen's files share: its geometry, the names of
// its controls, the line types of its selector and the header's controls.
#pragma once

#include <string>
#include <string_view>

#include "QMYPFMTH/layout.h"
#include "screens/framework/field_names.h"

namespace screens::setup::eft_formats_parts {

namespace FH = qm::setup::QMYPFMTH;

// Geometry in twips.
inline constexpr double kFmtLeft = 120, kFmtRow = 345, kFmtRowHeight = 300, kFmtInset = 150;
inline constexpr double kFmtWidth = 13200, kFmtLabel = 2400, kFmtHalf = kFmtWidth / 2;
inline constexpr double kFmtCodeWidth = 2800;
inline constexpr double kFmtFrameTop = kFmtLeft + 8 * kFmtRow + kFmtInset;
inline constexpr double kFmtFrameHeight = 4200;
inline constexpr double kFmtButtonTop = kFmtFrameTop + kFmtFrameHeight + kFmtInset;
inline constexpr double kFmtButtonWidth = 1200, kFmtButtonHeight = 360, kFmtGap = 120;

inline constexpr char kFmtPrefix[] = "fecQMYPFMTH_";
inline constexpr char kFmtFrame[] = "frameDetail";
inline constexpr char kFmtSelector[] = "lFieldType";

// The line types, in the order of the selector's items.
inline constexpr const char* kLineTypes[] = {"H", "D", "T"};
inline constexpr char kNoLineType[] = "Z";

// The header's controls: a field edit control for a text, a combo box of
// the view's presentation list for a list field.
enum class HeaderKind { kText, kList };
struct HeaderControl {
  const char* field;
  HeaderKind kind;
  int row;      // from 0
  bool right;   // the right-hand column
  double width; // the value's width
};
inline constexpr HeaderControl kHeaderControls[] = {
    {QM_FIELD(FH, BANKFORMAT), HeaderKind::kText, 0, false, kFmtCodeWidth},
    {QM_FIELD(FH, FORMATDESC), HeaderKind::kText, 1, false, kFmtWidth - kFmtLabel},
    {QM_FIELD(FH, FMTNAME), HeaderKind::kText, 2, false, kFmtHalf - kFmtLabel - kFmtGap},
    {QM_FIELD(FH, COUNTRY), HeaderKind::kText, 2, true, kFmtHalf - kFmtLabel},
    {QM_FIELD(FH, GROUP), HeaderKind::kList, 3, false, 3000},
    {QM_FIELD(FH, URL), HeaderKind::kText, 3, true, kFmtHalf - kFmtLabel},
    {QM_FIELD(FH, FORMATTYPE), HeaderKind::kList, 4, false, 3000},
    {QM_FIELD(FH, FORMATDELM), HeaderKind::kList, 4, true, 3000},
    {QM_FIELD(FH, CLOSEFILE), HeaderKind::kList, 5, false, 3000},
    {QM_FIELD(FH, SWCITIFMT), HeaderKind::kList, 5, true, 3000},
    {QM_FIELD(FH, FMTDATE), HeaderKind::kText, 6, false, 1800},
    {QM_FIELD(FH, FMTAMOUNT), HeaderKind::kList, 6, true, 3000},
    {QM_FIELD(FH, SECUREFMT), HeaderKind::kList, 7, false, 3000},
    {QM_FIELD(FH, SWSEEDNO), HeaderKind::kList, 7, true, 1200},
};
// The header controls that header editing switches.
inline constexpr const char* kEditedWithLines[] = {QM_FIELD(FH, FORMATTYPE), QM_FIELD(FH, FMTDATE),
                                            QM_FIELD(FH, SECUREFMT),  QM_FIELD(FH, SWCITIFMT),
                                            QM_FIELD(FH, FORMATDELM), QM_FIELD(FH, FMTAMOUNT),
                                            QM_FIELD(FH, SWSEEDNO)};
// The header controls a read-only launch disables besides those.
inline constexpr const char* kIdentity[] = {
    QM_FIELD(FH, BANKFORMAT), QM_FIELD(FH, FMTNAME), QM_FIELD(FH, COUNTRY), QM_FIELD(FH, CLOSEFILE),
    QM_FIELD(FH, FORMATDESC), QM_FIELD(FH, GROUP),   QM_FIELD(FH, URL)};


inline std::string FmtControl(std::string_view field) { return kFmtPrefix + std::string(field); }
inline std::string FmtLabel(std::string_view field) { return "lbl" + std::string(field); }

}  // namespace screens::setup::eft_formats_parts
