#include "send_to_map.h"

namespace screens::setup {

const std::array<SendToProgramRow, kSendPrograms>& SendToPrograms() {
  static const std::array<SendToProgramRow, kSendPrograms> programs = {{
      {20337, {{"SENDGLREF", 20338, 0}, {"SENDGLDESC", 20350, 1}, {"SENDGLCOM", 20339, 4}}},
      {20365, {{"SENDGLREFD", 20338, 0}, {"SENDGLDSTD", 20350, 1}, {"SENDGLCOMD", 20339, 4}}},
      {20340, {{"SENDARPAY", 20341, 2}, {"SENDARDESC", 20350, 1}}},
      {20343, {{"SENDAPPAY", 20344, 2}, {"SENDAPDESC", 20350, 1}}},
      {20346, {{"SENDJCPAY", 20347, 0}, {"SENDJCDESC", 20350, 1}, {"SENDJCREF", 20348, 2}}},
  }};
  return programs;
}

SendToMap DefaultSendToMap() {
  SendToMap map{};
  for (std::size_t p = 0; p < map.size(); ++p) {
    const auto& rows = SendToPrograms()[p].rows;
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
