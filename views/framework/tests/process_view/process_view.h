// A test process view (roto ID QT0115, library QMFWPROC): a
// parameter-and-result record run by Process. Command 1 adds PARAM1 and
// PARAM2 into RESULT. Command 2 inserts PARAM1 rows into the test view
// (QT0403, its subview 1) inside one transaction, stepping a meter opened
// with flags 1, 0 once per row: a cancel rolls the rows back and answers
// 9004; a meter that does not open posts 37343, writes nothing and answers
// 0. Any other command posts 32716 and answers 1000, writing nothing.
//
// Its PutHook records each field and size it is handed (PutLog in the
// session, owner kPutLogOwner) and answers kRefusedByHook, putting nothing,
// for a PARAM2 of -1; otherwise it puts through the template.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace qm::framework::processview {

inline constexpr char kRotoId[] = "QT0115";
inline constexpr std::int32_t kCommand = 1, kParam1 = 2, kParam2 = 3, kResult = 4;
inline constexpr std::int32_t kMeterRefused = 37343;
inline constexpr char kPutLogOwner[] = "QMFWPROC";
inline constexpr std::int16_t kRefusedByHook = 1234;

struct PutLog {
  std::vector<std::pair<std::int32_t, std::int32_t>> puts;  // field, size
};

}  // namespace qm::framework::processview
