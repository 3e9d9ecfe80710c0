// Tables of other views, reached through the view runtime without opening
// the view: the library of a roto ID is loaded (not opened), and Create or
// Drop runs on it with the instance's session and database link. This is
// how an activation makes or removes the tables of its table views before
// any of them can be opened.
//
// Statuses are the runtime's and the view's: kLibraryLoadFailed when no
// library serves the roto ID; Create of a table that exists with another
// layout answers 1, of one that exists with the definition's very layout
// 0 (its rows kept); Drop of a table that does not exist answers 1041.
// Nothing is posted here: the store's reason stays in the database's
// last error for the caller to post (DbFail, routines.h).
#pragma once

#include <string_view>

#include "framework/instance.h"

namespace qm::framework {

// Loads the library of `roto_id` and releases it again: 0 when a library
// serves it (the definition can be had), else the runtime's status.
Status SubviewLoad(Instance& in, std::string_view roto_id);
// Create (operation 28) and Drop (operation 32) on the loaded library.
Status SubviewTableCreate(Instance& in, std::string_view roto_id);
Status SubviewTableDrop(Instance& in, std::string_view roto_id);

// The library's own instance behind `handle`, for the library's exported
// entry points beside rotoEntry (the activation entry points), which get
// their instance back from a block the host holds: null when the handle
// names no live instance of this library.
Instance* LibraryInstance(const ViewLibrary& library, std::uint32_t handle);

}  // namespace qm::framework
