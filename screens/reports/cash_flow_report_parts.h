// What the cash-flow report screen's files share: its data sources' and
// controls' names, the messages and captions it shows, the range boxes'
// lengths and its geometry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "QMACCT/layout.h"
#include "QMBANK/layout.h"
#include "QMPRBK/layout.h"
#include "QMSRCE/layout.h"
#include "QMTRHD/layout.h"
#include "modules/gl_layout.h"
#include "screens/framework/field_names.h"

namespace screens::reports::cash_flow_parts {

namespace Bank = qm::setup::QMBANK;
namespace Flow = qm::transactions::QMPRBK;
namespace Trhd = qm::transactions::QMTRHD;
namespace Acct = qm::setup::QMACCT;
namespace Srce = qm::setup::QMSRCE;
namespace gl = host::modules;

// Has no fixed view: RebindRangeHost points it at accounts, source codes or segment values as the
// sort sequence and segment require.
inline constexpr char kRangeHost[] = "dsQMPRFLOW";
// Holds the run's choices, such as the sort sequence, segment and range. Print puts the trimmed
// range and the command into it, processes it, then reads the period dates back from it.
inline constexpr char kPrint[] = "dsQMPRNT";
inline constexpr char kBanks[] = "dsQMBANK";
// Lends its client to the segment finder, which does not open while this source is inactive.
inline constexpr char kSegments[] = "dsGLABK";

inline constexpr char kYearPeriod[] = "fecQMPRNT_YEARPERIOD";
inline constexpr char kPeriods[] = "fecQMPRNT_NOPERIODS";
inline constexpr char kSortSeq[] = "fecQMPRNT_SORTSEQ";
// Shown only when sorting by segment. Typing a name here sets off the segment rules.
inline constexpr char kSegDesc[] = "fecQMPRNT_SEGDESC";
inline constexpr char kSegCode[] = "fecQMPRNT_SEGCODE";
inline constexpr char kRangeLabel[] = "lblSourceRange";
// One name for two boxes: index 0 is From and index 1 is To.
inline constexpr char kRange[] = "fecQMPRFLOW_RANGE";
inline constexpr char kTax[] = "fecQMPRNT_SWINCLTAX";
inline constexpr char kHistory[] = "fecQMPRNT_SWHISTORY";
// Hidden and cleared when sorting by source code. Its value decides whether the budget start and
// budget set controls show.
inline constexpr char kBudgets[] = "fecQMPRNT_SWBUDGETS";
inline constexpr char kBudgetStart[] = "fecQMPRNT_STRTBUDGET";
inline constexpr char kBudgetSet[] = "fecQMPRNT_BUDGETSET";
inline constexpr char kCurrencyFrame[] = "frameCurrency";
inline constexpr char kCurrency[] = "fecQMPRNT_CURROPT";
inline constexpr char kGrid[] = "avlcQMBANK_SELECT";
inline constexpr char kToggleFrame[] = "frameToggleBtch";
inline constexpr char kToggle[] = "optToggle";
// A nonzero value marks a bank as ticked; the password check before printing reads it for each
// bank.
inline constexpr const char* kSelect = QM_FIELD(Bank, SWCASHACCT);

// Messages of the module library.
inline constexpr std::int32_t kYes = 21310, kNo = 21311, kAccountRange = 21922, kSourceRange = 21923,
                       kAccountsPrefix = 21925, kSourcesPrefix = 21926, kPrintFailed = 20002,
                       kComputeRunning = 33519;

// Captions of the screen's library.
inline constexpr std::int32_t kRangesCaption = 1214, kCurrencyCaption = 1215, kAllOn = 1217,
                       kAllOff = 1218, kSelectCaption = 1219, kNameCaption = 1220,
                       kCodeCaption = 1221;
// Pairs a control's name with its caption number. Controls without a constant above are named by
// literal, so renaming one means changing it here as well.
inline constexpr std::pair<const char*, std::int32_t> kCaptions[] = {
    {"lblYEARPERIOD", 1201}, {"lblNOPERIODS", 1202}, {"lblSORTSEQ", 1203}, {kSegDesc, 1204},
    {kTax, 1207},            {kHistory, 1208},       {kBudgets, 1209},     {"lblSTRTBUDGET", 1210},
    {kBudgetSet, 1211},      {"lblCURROPT", 1212},   {kToggleFrame, 1213},
    {"frameRanges", kRangesCaption},
    {kCurrencyFrame, kCurrencyCaption},
};

// The segment whose values are the accounts themselves.
inline constexpr char kAccountSegment[] = "000001";
// The To box is filled with this many Z's as its default, so a source range ends at ZZZZ. Print
// also passes the account or source length on with the range.
inline constexpr std::size_t kAccountLength = 45, kSourceLength = 4, kSegmentLength = 14;

// Geometry in twips.
inline constexpr double kDesignWidth = 10440, kDesignHeight = 6360;
// Rows 390 apart and 300 high leave 90 between them.
inline constexpr double kLeft = 120, kRow = 390, kRowHeight = 300, kLabelWidth = 1950;
// The left part ends at 120 + 4560 = 4680, which leaves 180 before the right part at 4860.
inline constexpr double kListWidth = 2200, kLeftWidth = 4560;
inline constexpr double kRangesTop = 1740, kRangesHeight = 1260;
// 4860 + 5460 = 10320, which leaves the same 120 margin on the right of the design width as on the
// left. Change these widths together.
inline constexpr double kRightLeft = 4860, kRightWidth = 5460;
// The grid ends at 900 + 4560 = 5460, which is 360 above the buttons.
inline constexpr double kToggleHeight = 660, kGridTop = 900, kGridHeight = 4560;
// The buttons end at 5820 + 360 = 6180, 180 short of the design height.
inline constexpr double kButtonTop = 5820, kButtonWidth = 1200, kButtonHeight = 360;
// Range box widths by arrangement.
inline constexpr double kAccountWidth = 2550, kSourceWidth = 1500, kFormattedWidth = 2590,
                 kSegmentWidth = 1500;
// The grid's columns, in twips.
inline constexpr double kSelectWidth = 900, kCodeWidth = 1200, kNameWidth = 2250, kCurrencyWidth = 900;

}  // namespace screens::reports::cash_flow_parts
