// The Batch List's names, columns, message numbers and geometry, shared by
// the files of the screen (its build and start-up, its list and events).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "QMBCTL/layout.h"
#include "screens/framework/field_names.h"
#include "screens/framework/text_routines.h"

namespace screens::batch_processing {
namespace {

namespace QMBCTL = qm::batch::QMBCTL;

constexpr char kProgram[] = "QM1100";
constexpr char kList[] = "avlcQMBCTL";
constexpr char kBatchField[] = "fecQMBCTL_BATCH";
constexpr char kBankField[] = "fecQMBCTL_BANK";
constexpr char kShowAll[] = "chkShowFilter";
constexpr char kBankOnly[] = "chkBankOnly";
constexpr char kOrderOption[] = "optOrderBctl";
constexpr char kShowPostForm[] = "mnuSettings_ShowPostForm";
constexpr const char* kButtons[] = {"APP_Save_Button",  "APP_Delete_Button", "APP_New_Button",
                                    "APP_Post_Button",  "APP_Print_Button",  "APP_EFT_Button",
                                    "APP_Refresh_Button"};

// The list's columns and their headings in the screen library.
struct ColumnRow {
  const char* field;
  std::int32_t heading;
  const char* fallback;
};
constexpr ColumnRow kColumns[] = {
    {QM_FIELD(QMBCTL, BATCHID), 2000, "Batch Number"},
    {QM_FIELD(QMBCTL, BANKCODE), 2001, "Bank"},
    {QM_FIELD(QMBCTL, TEXTDESC), 2002, "Description"},
    {QM_FIELD(QMBCTL, SWTOPOST), 2003, "Ready To Post"},
    {QM_FIELD(QMBCTL, BATCHTYPE), 2004, "Batch Type"},
    {QM_FIELD(QMBCTL, STATUS), 2005, "Status"},
    {QM_FIELD(QMBCTL, CNTERROR), 2021, "No. of Errors"},
    {QM_FIELD(QMBCTL, ENTRYTYPE), 2006, "Entry Type"},
    {QM_FIELD(QMBCTL, TOTDEBIT), 2007, "Total Debit"},
    {QM_FIELD(QMBCTL, TOTCREDIT), 2008, "Total Credit"},
    {QM_FIELD(QMBCTL, CNTENTRY), 2009, "No. of Entries"},
    {QM_FIELD(QMBCTL, POSTSEQ), 2010, "Posting Seq. No."},
    {QM_FIELD(QMBCTL, DATECREATE), 2011, "Date Created"},
    {QM_FIELD(QMBCTL, DATEEDITED), 2012, "Date Last Edit"},
    {QM_FIELD(QMBCTL, SWPRINTDEP), 2013, "Deposit Batch"},
    {QM_FIELD(QMBCTL, SINGLEREF), 2014, "Single Reference"},
    {QM_FIELD(QMBCTL, SRCELEDGER), 2015, "Ledger"},
    {QM_FIELD(QMBCTL, EFTPRODATE), 2027, "EFT Process Date"},
};

// A field's column in the list, which binds kColumns in this order. The
// cell texts ask it for every shown cell: an exact match here spares the
// grid's letter-case lookup.
constexpr int ListColumn(std::string_view field) {
  for (std::size_t i = 0; i < std::size(kColumns); ++i)
    if (field == kColumns[i].field) return static_cast<int>(i) + 1;
  return 0;
}

constexpr std::int32_t kEftBatch = 2;
constexpr std::int32_t kNoBanks = 21352, kReadyToPost = 21344, kYes = 21310, kNo = 21311;

// Geometry in twips.
constexpr double kWidth = 13200, kHeight = 7200, kLeft = 120, kInner = 12960;
constexpr double kRowHeight = 300, kListTop = 900, kListHeight = 5400;
constexpr double kButtonTop = 6600, kButtonWidth = 1140, kButtonHeight = 360, kButtonGap = 90;

inline std::int32_t Number(const std::string& text) {
  return static_cast<std::int32_t>(std::strtol(host::core::Trimmed(text).c_str(), nullptr, 10));
}

}  // namespace
}  // namespace screens::batch_processing
