// The headers every screen library parses once through its precompiled
// header (cmake/qm.cmake): the standard headers and the UI, host and screen
// framework headers that most screen sources include. A screen includes
// what it uses itself; this list only saves parsing it again.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/services/session.h"
#include "host/ui/data_source.h"
#include "host/ui/desktop.h"
#include "host/ui/field_edit.h"
#include "host/ui/form.h"
#include "host/ui/grid.h"
#include "host/ui/names.h"
#include "screens/framework/field_names.h"
#include "screens/framework/screen_services.h"
#include "screens/framework/small_forms.h"
