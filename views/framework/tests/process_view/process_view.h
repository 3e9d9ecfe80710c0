// A test process view (roto ID QT0115, library QMFWPROC): a
// parameter-and-result record run by Process. Command 1 adds PARAM1 and
// PARAM2 into RESULT. Command 2 inserts PARAM1 rows into the test view
// (QT0403, its subview 1) inside one transaction, stepping a meter opened
// with flags 1, 0 once per row: a cancel rolls the rows back and answers
// 9004; a meter that does not open posts 37343, writes nothing and answers
// 0. Any other command posts 32716 and answers 1000, writing nothing.
#pragma once

#include <cstdint>

namespace qm::framework::processview {

inline constexpr char kRotoId[] = "QT0115";
inline constexpr std::int32_t kCommand = 1, kParam1 = 2, kParam2 = 3, kResult = 4;
inline constexpr std::int32_t kMeterRefused = 37343;

}  // namespace qm::framework::processview
