// The names the rules screen's two sources share: its controls, the key
// texts of a template's rows and the messages of the module library.
#pragma once

#include <cstdint>
#include <string>

#include "host/core/text.h"

namespace screens::matching::rules_names {

inline constexpr char kDefaultCode[] = "DEFAULTCODE";
inline constexpr char kOther[] = "OTHER";
inline constexpr std::int32_t kDefaultUniquifier = 10;

inline constexpr char kCodeBox[] = "fecQMZQDF_DFAULTCODE";
inline constexpr char kDescBox[] = "fecQMZQDF_DFAULTDESC";
inline constexpr char kFormatDescBox[] = "fecQMZQDF_FORMATDESC";
inline constexpr char kFormatNumber[] = "fecQMZQDF_BANKNO";
// The format box's caption, also its finder's title.
inline constexpr char kFormatCaption[] = "Statement Format";
inline constexpr char kClassType[] = "fecQMZQDF_CLASSTYPE";
inline constexpr char kCategoryBox[] = "fecQMZQDF_CATEGORY";
inline constexpr char kCategoryDesc[] = "fecQMZQDF_CATEGDESC";
inline constexpr char kAutoNumber[] = "fecQMZQDF_AUTONUMBER";
inline constexpr char kPrefix[] = "fecQMZQDF_PREFIX";
inline constexpr char kNextNumber[] = "fecQMZQDF_NEXTNUMBER";
inline constexpr char kTabs[] = "tabQMZQDF";
inline constexpr char kRulesFrame[] = "frameZQ";
inline constexpr char kCategoryFrame[] = "frameCategory";
inline constexpr char kGrid[] = "avlcQMPLIN_ZQDF";
inline constexpr char kDeleteButton[] = "APP_Delete_Button";
inline constexpr char kNewButton[] = "APP_New_Button";
inline constexpr char kOptionalButton[] = "APP_Optional_Button";
inline constexpr char kResetMenu[] = "mnuFile_ResetNumbers";
inline constexpr char kFromBox[] = "fecQMZQDF_CATEGORY_FROM";
inline constexpr char kToBox[] = "fecQMZQDF_CATEGORY_TO";
inline constexpr char kFromList[] = "avlcQMZQDF_FROM";
inline constexpr char kToList[] = "avlcQMZQDF_TO";
inline constexpr char kMoveButtons[] = "cmdSelect";

// Messages of the module library.
enum RulesMessage : std::int32_t {
  kAskAdd = 24400,
  kAskSave = 24401,
  kAddFailed = 24402,
  kAskDeleteTemplate = 24403,
  kAskDeleteCategory = 24404,
  kSaveFailed = 24405,
  kNoFormat = 24407,
};


}  // namespace screens::matching::rules_names
