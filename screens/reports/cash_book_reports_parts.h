// What the cash book reports screen's files share: its data sources' and
// controls' names, the messages and captions it shows, its geometry and the
// dates as its pickers show and read them.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "QMBANK/layout.h"
#include "QMTRHD/layout.h"
#include "host/core/date_time.h"
#include "host/core/text.h"

namespace screens::reports::cash_book_parts {

namespace Bank = qm::setup::QMBANK;
namespace Trhd = qm::transactions::QMTRHD;

// Gives a field number as decimal text, the form in which the data sources' FieldValue and Put
// calls take a field here: 7 becomes "7".
inline std::string N(std::int32_t field) { return std::to_string(field); }

inline constexpr char kRange[] = "dsRange";
inline constexpr char kBank[] = "dsQMBANK";
inline constexpr char kSearch[] = "dsQMTRHD_SEARCH";
inline constexpr char kTransactions[] = "dsQMTRHD";

inline constexpr char kBankCode[] = "fecQMPRBOOK_BANKCODE";
inline constexpr char kBankName[] = "fecQMPRBOOK_BANKNAME";
inline constexpr char kReferences[] = "fecQMPRBOOK_REF";
inline constexpr char kDates[] = "lDate";
inline constexpr char kPeriods[] = "lTrnsPeriod";
// An array of three panels: 0 holds the references, 1 the dates and 2 the periods. The index stays
// with the contents; PanelOrder changes a panel's place and not its index.
inline constexpr char kPanels[] = "panelrange";
inline constexpr char kReportList[] = "lReport";
inline constexpr char kSequenceList[] = "lSequence";
inline constexpr char kDetails[] = "chkDetails";
inline constexpr char kReversals[] = "chkReversals";
inline constexpr char kLockedOnly[] = "chkLockedOnly";
inline constexpr char kCommentsOnly[] = "chkCommentsOnly";
inline constexpr char kUsePeriod[] = "chkPeriod";
inline constexpr char kHeaderOptional[] = "chkIncludeHeaderOptFields";
inline constexpr char kDetailOptional[] = "chkIncludeDetailOptFields";
inline constexpr char kDetailTax[] = "chkIncludeDetailTax";
inline constexpr char kOptionsFrame[] = "frameOptions";
inline constexpr char kCurrencyFrame[] = "frameCurrency";
// An array of three option buttons. Index 0 is the start value, and SetParameters reads index 1 to
// learn whether all currencies were asked for.
inline constexpr char kCurrency[] = "optCur";

// Messages of the module library.
inline constexpr std::int32_t kBankMissing = 20001, kDateCaption = 20018, kDetailsCaption = 20019;
inline constexpr std::int32_t kCurrencyCaption = 21801, kBankOnly = 21802, kAllCurrencies = 21803;
inline constexpr std::int32_t kReferenceItem = 21809, kDateItem = 21810, kCashBookItem = 21811,
                       kReconciliationItem = 21812;
inline constexpr std::int32_t kReferencePrefix = 21814, kPeriodPrefix = 21816;
inline constexpr char kBankBlank[] = "Bank Code cannot be blank.";

// Captions of the screen's library.
inline constexpr std::pair<const char*, std::int32_t> kCaptions[] = {
    {"lblReport", 1201},     {"lblSequence", 1203},   {kDetails, 1207},
    {kReversals, 1208},      {"frameRanges", 1214},   {kOptionsFrame, 1215},
    {kCurrencyFrame, 1216},  {kUsePeriod, 1220},      {kHeaderOptional, 1224},
    {kDetailOptional, 1225}, {kDetailTax, 1227},      {kCommentsOnly, 1228},
    {kLockedOnly, 1232},     {"lblDateTo", 1241},     {"lblPeriod", 1243},
    {"lblPeriodTo", 1241},
};
// The two reference captions go to elements of one control array, which the table above cannot
// address because it looks controls up by name alone.
inline constexpr std::int32_t kRefFromCaption = 1240, kRefToCaption = 1241, kBankCaption = 1242;

// Geometry in twips.
inline constexpr double kDesignWidth = 8100, kDesignHeight = 6180;
inline constexpr double kLeft = 120, kRowHeight = 300, kFieldLabelWidth = 1300;
inline constexpr double kRangesTop = 960, kRangesWidth = 7860, kRangesHeight = 1760;
// These are tops of slots and not of particular panels. They lie 385 apart, so panels 360 high
// leave a gap of 25, and the last one ends at 1285 + 360 = 1645, inside the frame's 1760.
inline constexpr double kPanelTops[3] = {515, 900, 1285};  // inside the ranges frame
inline constexpr double kPanelHeight = 360, kSecondColumn = 4200, kBoxWidth = 1900;
// The height must hold seven check boxes: the last starts at 270 + 6 * 330 = 2250 and ends at
// 2550, within 2640. An eighth box would need a taller frame and lower buttons.
inline constexpr double kOptionsTop = 2860, kOptionsWidth = 4260, kOptionsHeight = 2640;
inline constexpr double kCurrencyLeft = 4500, kCurrencyWidth = 3480, kCurrencyHeight = 1320;
inline constexpr double kButtonTop = 5640, kButtonWidth = 1200, kButtonHeight = 360;
// Serves both as the number of z's in the default upper reference and as the blank width of the
// printed reference range.
inline constexpr int kRefWidth = 12;
inline constexpr int kDateBlankLength = 15;

inline const host::core::Date kEarliest{19000131}, kLatest{99991231};

inline std::string DateText(host::core::Date d) { return host::core::DateDisplay(d); }

// Chooses the reading by length alone. Ten characters are cut at fixed places and the two
// separators skipped unread, so "2024-03-15" gives 2024 * 10000 + 3 * 100 + 15 = 20240315.
inline host::core::Date ParseDate(const std::string& text) {
  host::core::Date d;
  if (text.size() == 10) {
    d.ymd = std::atoi(text.substr(0, 4).c_str()) * 10000 + std::atoi(text.substr(5, 2).c_str()) * 100 +
            std::atoi(text.substr(8, 2).c_str());
  } else if (text.size() == 8) {
    d.ymd = std::atoi(text.c_str());
  }
  // Text of any other length, the empty one included, leaves the date as it was default
  // constructed, so callers must allow for that.
  return d;
}

}  // namespace screens::reports::cash_book_parts
