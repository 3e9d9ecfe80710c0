// Database links: the 16-bit handle (request word 4) that names a session
// and the company database it works on, so that a view reaches its
// session's database from the link alone.
//
// The runtime does not own the database: its owner keeps it open until the
// link is closed. Handles run from 1 to 65535 and are handed out in turn, so
// a closed handle is not given again until the other 65534 have been; a
// closed or never-opened handle is answered with kBadHandle.
//
// Threads: every call may be made from any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "host/core/status.h"
#include "host/runtime/runtime_status.h"

namespace host::db {
class Database;
}

namespace host::runtime {

using LinkHandle = std::uint16_t;

struct Link {
  std::int32_t session = 0;
  db::Database* database = nullptr;
};

// Opens a link for a live session (host::services::Session::Find) and its
// database. kInvalidValue when the session is not live or the database is
// null; kHostFailure when all 65535 handles are in use. *out is untouched
// on failure.
Status LinkOpen(std::int32_t session, db::Database* database, LinkHandle* out);
// The session and database of an open link; kBadHandle when it is not open.
Status LinkFind(std::int32_t link, Link* out);
// Closes the link and forgets its work views; kBadHandle when it is not open.
Status LinkClose(std::int32_t link);

// Work views: a view that works on rows of other views rather than on a
// table of its own (the allocation views while attached to a detail line)
// registers itself on its link under its view number, and removes the
// registration when it lets go. Registrations are counted: two instances of
// one view registered on a link are two entries, and a removal takes one.
// kBadHandle when the link is not open; removing a number that is not
// registered answers kInvalidValue and changes nothing.
Status LinkWorkViewAdd(std::int32_t link, std::int32_t view);
Status LinkWorkViewRemove(std::int32_t link, std::int32_t view);
// The view numbers registered on the link, in the order registered.
Status LinkWorkViews(std::int32_t link, std::vector<std::int32_t>* out);

}  // namespace host::runtime
