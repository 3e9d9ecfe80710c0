// The framework's record screen under the setup screens' namespace: the
// class, its buttons and a line grid's column captions, as the setup record
// screens and their tests name them.
#pragma once

#include "screens/framework/record_screen.h"

namespace screens::setup {

using framework::ColumnCaption;
using framework::kDeleteButton;
using framework::kNewButton;
using framework::RecordScreen;

}  // namespace screens::setup
