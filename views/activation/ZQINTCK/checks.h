// ZQ0099: the run of Process (checks.cc).
#pragma once

#include "ZQINTCK/layout.h"
#include "framework/instance.h"

namespace qm::activation::ZQINTCK {

// The whole check: 0 when every check ran (whatever it found), 1000 when
// the run could not do its work (lock refused, meter missing, a view
// missing, cancelled).
framework::Status Check(framework::Instance& in);

}  // namespace qm::activation::ZQINTCK
