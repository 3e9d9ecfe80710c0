// The headers every view library parses once through its precompiled header
// (cmake/qm.cmake): the standard headers and the framework and host headers
// that most view sources include. A library includes what it uses itself;
// this list only saves parsing it again.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/standalone_slots.h"
#include "framework/view_library.h"
#include "host/core/bytes.h"
#include "host/core/text.h"
#include "host/runtime/subview_calls.h"
