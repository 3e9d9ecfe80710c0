// What the Clear screen's files share: the list's columns, the audit lists'
// switches and numbers, and the names of their controls.
#pragma once

#include <cstdint>
#include <string>

#include "QMBANK/layout.h"
#include "QMBCTL/layout.h"
#include "QMCLRE/layout.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"

namespace screens::clearing {
namespace QMBANK = qm::setup::QMBANK;
namespace QMCLRE = qm::transactions::QMCLRE;
}  // namespace screens::clearing

namespace screens::clearing::clear_parts {

// The list's columns: field, caption (string of the language library),
// width, typed by the user.
struct ColumnRow {
  const char* field;
  std::int32_t caption;
  const char* fallback;
  double width;
  bool typed;
};
inline constexpr ColumnRow kColumns[] = {
    {QM_FIELD(QMBANK, CLEARBANK), 2000, "Clear", 45, false},
    {QM_FIELD(QMBANK, BANKCODE), 2001, "Bank Code", 100, false},
    {QM_FIELD(QMBANK, BANKNAME), 2002, "Bank Name", 175, false},
    {QM_FIELD(QMBANK, DATEPDSTRT), 2003, "Active Start Date", 100, false},
    {QM_FIELD(QMBANK, DATEUNTIL), 2004, "Clear Until Date", 100, true},
    {QM_FIELD(QMBANK, CLEARHIST), 2000, "Clear", 45, false},
    {QM_FIELD(QMBANK, DATEHUNTIL), 2006, "Clear History Until Date", 115, true},
};
// Designed widths are in pixels; twips here.
inline constexpr double kColumnScale = 15;

// The audit lists of tab 1: a switch, the number it clears through (the
// data source of its last number), and a reset switch.
struct AuditRow {
  const char* clear;
  const char* number;  // field of QM0092, or null
  const char* reset;   // field of QM0092, or null
};
inline constexpr AuditRow kAuditRows[] = {
    {QM_FIELD(QMCLRE, CLEARPJNL), QM_FIELD(QMCLRE, THRPJNLSEQ), QM_FIELD(QMCLRE, RESETPJNL)},
    {QM_FIELD(QMCLRE, CLEARPERR), QM_FIELD(QMCLRE, THRPERRSEQ), nullptr},
    {QM_FIELD(QMCLRE, CLEARBATCH), QM_FIELD(QMCLRE, THRBATCHID), QM_FIELD(QMCLRE, RESETBATCH)},
    {QM_FIELD(QMCLRE, CLEARREG), nullptr, nullptr},
};
inline constexpr const char* kRegisterSwitches[] = {
    QM_FIELD(QMCLRE, CLEARCHQ), QM_FIELD(QMCLRE, CLEARRCPT), QM_FIELD(QMCLRE, CLEARRTRV)};

// The batches the batch list clears through: those of status 2 or 3.
inline std::string ClearableBatchesFilter() {
  const char* const status = QM_FIELD(qm::batch::QMBCTL, STATUS);
  return framework::Condition(status, "=", 2) + " OR " + framework::Condition(status, "=", 3);
}

inline std::string Fec(const std::string& field) { return "fecQMCLRE_" + field; }
// The reset switches have their own names.
inline std::string ResetControl(const std::string& field) {
  return field == QM_FIELD(QMCLRE, RESETPJNL) ? "fecResetPJournalNo" : "fecResetBatchID";
}

}  // namespace screens::clearing::clear_parts
