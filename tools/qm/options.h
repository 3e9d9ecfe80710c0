// Options every qm command accepts, before or after the command word.
#pragma once

#include <string>
#include <string_view>

struct GlobalOptions {
  std::string company;        // --company PATH, else the environment's QM_COMPANY
  std::string user = "ADMIN"; // --user ID, as UserId gives it
};

// A user ID as the company keeps it: user IDs are upper case, so `admin`
// and `Admin` sign on as ADMIN.
std::string UserId(std::string_view typed);

// Takes --company and --user (as "--opt VALUE" or "--opt=VALUE") out of
// argv wherever they stand (up to a "--", which is removed too) and leaves
// the other arguments in order; argc shrinks to match. False with *error
// when an option lacks its value.
bool TakeGlobalOptions(int* argc, char** argv, GlobalOptions* out, std::string* error);
