#include "host/meter/meter.h"

#include <algorithm>

namespace host::meter {

// Defined here so that the interface has one home: view libraries loaded
// with their own symbol scope still share its type information.
Meter::~Meter() = default;

int ClampPosition(int position) { return std::clamp(position, 0, 100); }

}  // namespace host::meter
