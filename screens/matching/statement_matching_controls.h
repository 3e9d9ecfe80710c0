// The controls of the statement matching screen its files share: the names
// of its buttons, frames and labels, the controls kept out of sight for the
// editor, and the switches and totals placed in its two-column frames.
#pragma once

#include <cstdint>

#include "QMBANK/layout.h"
#include "QMPLIN/layout.h"
#include "screens/framework/field_names.h"

namespace screens::matching::statement_controls {

namespace QMBANK = qm::setup::QMBANK;
namespace QMPLIN = qm::matching::QMPLIN;

inline constexpr double kAway = -10000;  // left edge of the controls kept out of sight

// Buttons, frames and labels of the screen.
inline constexpr char kClearButton[] = "App_Clear_Button";
inline constexpr char kPairlineButton[] = "APP_Plin_Button";
inline constexpr char kBrowseButton[] = "App_ImpBrowse_Button";
inline constexpr char kShowMessageItem[] = "mnuSettings_ShowMMMessage";
inline constexpr char kOptionsFrame[] = "frameZQ";
inline constexpr char kTotalsFrame[] = "framePairline";
inline constexpr char kUnmatched[] = "lblUnMatched";
inline constexpr char kBankBalance[] = "lblStatementBankBalance";
inline constexpr char kInactive[] = "lblInactive";

// Controls that only carry a customizable visibility for the editor.
inline constexpr const char* kProxies[] = {"App_Batch_Button2", "APP_BatchList_Button2",
                                           "APP_Post_Button2",  "APP_Renumber_Button2",
                                           "APP_Print_Button2", "pnlBalances",
                                           "chkFillQM"};

// A field placed in a two-column frame: control, bound field (name and
// number), caption (library text; 0: none of the screen's), column, row.
struct PlacedField {
  const char* control;
  const char* bound;
  std::int32_t field;
  std::int32_t caption;
  int column, row;
};
// The switches of the options frame.
inline constexpr PlacedField kSwitches[] = {
    {"fecQMPLIN_SWPURGE", QM_FIELD(QMPLIN, SWPURGE), QMPLIN::SWPURGE, 1207, 0, 0},
    {"fecQMPLIN_SWCLEAR", QM_FIELD(QMPLIN, SWCLEAR), QMPLIN::SWCLEAR, 1208, 0, 1},
    {"fecQMPLIN_SWAMOUNTS", QM_FIELD(QMPLIN, SWAMOUNTS), QMPLIN::SWAMOUNTS, 1209, 0, 2},
    {"fecQMPLIN_SWLATRSTDT", QM_FIELD(QMPLIN, SWLATRSTDT), QMPLIN::SWLATRSTDT, 1391, 0, 3},
    {"fecQMPLIN_SWRECON", QM_FIELD(QMPLIN, SWUNRECON), QMPLIN::SWUNRECON, 1210, 1, 0},
    {"fecQMPLIN_SWREVERSE", QM_FIELD(QMPLIN, SWREVERSE), QMPLIN::SWREVERSE, 1211, 1, 1},
    {"fecQMPLIN_MATCHFLD", QM_FIELD(QMPLIN, MATCHFLD), QMPLIN::MATCHFLD, 1237, 1, 2},
    {"fecQMPLIN_SWMATCHERR", QM_FIELD(QMPLIN, SWMATCHERR), QMPLIN::SWMATCHERR, 1392, 1, 3},
};
// The bank's dates and totals in the totals frame.
inline constexpr PlacedField kTotals[] = {
    {"fecQMBANK_CURSTMTDTE", QM_FIELD(QMBANK, CURSTMTDTE), QMBANK::CURSTMTDTE, 0, 0, 0},
    {"fecQMBANK_LSTSTMTDTE", QM_FIELD(QMBANK, LSTSTMTDTE), QMBANK::LSTSTMTDTE, 0, 0, 1},
    {"fecQMBANK_LSTBANKBAL", QM_FIELD(QMBANK, BALRUNBANK), QMBANK::BALRUNBANK, 1382, 0, 2},
    {"fecQMBANK_PLINPREV", QM_FIELD(QMBANK, PLINPREV), QMBANK::PLINPREV, 1387, 0, 3},
    {"fecQMBANK_PLINIMP", QM_FIELD(QMBANK, PLINIMP), QMBANK::PLINIMP, 1383, 1, 0},
    {"fecQMBANK_PLINMATCH", QM_FIELD(QMBANK, PLINMATCH), QMBANK::PLINMATCH, 1384, 1, 1},
    {"fecQMBANK_WRKBANKBAL", QM_FIELD(QMBANK, WRKBANKBAL), QMBANK::WRKBANKBAL, 1386, 1, 2},
};

}  // namespace screens::matching::statement_controls
