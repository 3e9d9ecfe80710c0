// The send-to map of a bank: for each program whose documents posting
// creates (G/L bank, G/L distribution, A/R, A/P, job costing), which entry
// field goes into each of its targets: a position 0 to 5 in the message
// list 1023 ("Reference/Check,Description,Miscellaneous Name,...").
//
// Job costing is never offered for choice, yet its fields are written with
// every save (StoreSendToMap writes all five programs).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace screens::setup {

enum SendToProgram : int { kSendGLBank, kSendGLDist, kSendAR, kSendAP, kSendJC, kSendPrograms };

struct SendToRow {
  const char* field;           // the bank view's field
  std::int32_t label;          // the row's label (message library)
  std::int16_t default_value;  // for a new bank
};

struct SendToProgramRow {
  std::int32_t heading;  // the frame heading (message library)
  std::vector<SendToRow> rows;
};

// The programs by their position in the list 1005.
const std::array<SendToProgramRow, kSendPrograms>& SendToPrograms();

using SendToMap = std::array<std::array<std::int16_t, 3>, kSendPrograms>;
SendToMap DefaultSendToMap();

// The programs the list offers, in order: both G/L programs, A/R when
// Accounts Receivable is active, A/P when Accounts Payable is; never job
// costing.
std::vector<SendToProgram> OfferedSendToPrograms(bool ar_active, bool ap_active);

}  // namespace screens::setup
