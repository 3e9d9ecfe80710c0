/*
 * Holds the table of bank fields, labels and defaults for each program, and derives from it a new
 * bank's map and the programs on offer. The map is indexed by table position, so the order here
 * must follow SendToProgram.
 */
#include "send_to_map.h"

#include "QMBANK/layout.h"
#include "screens/framework/field_names.h"

namespace screens::setup {

namespace QMBANK = qm::setup::QMBANK;

const std::array<SendToProgramRow, kSendPrograms>& SendToPrograms() {
  static const std::array<SendToProgramRow, kSendPrograms> programs = {{
      {20337,
       {{QM_FIELD(QMBANK, SENDGLREF), 20338, 0},
        {QM_FIELD(QMBANK, SENDGLDESC), 20350, 1},
        {QM_FIELD(QMBANK, SENDGLCOM), 20339, 4}}},
      {20365,
       {{QM_FIELD(QMBANK, SENDGLREFD), 20338, 0},
        {QM_FIELD(QMBANK, SENDGLDSTD), 20350, 1},
        {QM_FIELD(QMBANK, SENDGLCOMD), 20339, 4}}},
      {20340, {{QM_FIELD(QMBANK, SENDARPAY), 20341, 2}, {QM_FIELD(QMBANK, SENDARDESC), 20350, 1}}},
      {20343, {{QM_FIELD(QMBANK, SENDAPPAY), 20344, 2}, {QM_FIELD(QMBANK, SENDAPDESC), 20350, 1}}},
      {20346,
       {{QM_FIELD(QMBANK, SENDJCPAY), 20347, 0},
        {QM_FIELD(QMBANK, SENDJCDESC), 20350, 1},
        {QM_FIELD(QMBANK, SENDJCREF), 20348, 2}}},
  }};
  return programs;
}

SendToMap DefaultSendToMap() {
  // Zeroed first, so a program with two rows keeps 0 in its third slot: A/R becomes 2, 1, 0.
  SendToMap map{};
  for (std::size_t p = 0; p < map.size(); ++p) {
    const auto& rows = SendToPrograms()[p].rows;
    // The map has three slots for each program, so no program here may have more than three rows.
    for (std::size_t r = 0; r < rows.size(); ++r) map[p][r] = rows[r].default_value;
  }
  return map;
}

std::vector<SendToProgram> OfferedSendToPrograms(bool ar_active, bool ap_active) {
  std::vector<SendToProgram> offered = {kSendGLBank, kSendGLDist};
  if (ar_active) offered.push_back(kSendAR);
  if (ap_active) offered.push_back(kSendAP);
  return offered;
}

}  // namespace screens::setup
