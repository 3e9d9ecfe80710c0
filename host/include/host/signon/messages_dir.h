// Where a program finds the message catalogue directory (the "<APP>.<LANG>.txt"
// files of message_catalogue.h).
//
// The environment variable QM_MESSAGES names it when set. Otherwise it is
// host/messages of the source tree seen from the program: a program built
// into <tree>/<build dir>/bin finds <tree>/host/messages, so every build
// directory of a checkout works without installing anything.
#pragma once

#include <string>

#include "host/core/status.h"

namespace host::signon {

// 0 and the directory in *out; kNotFound with *error saying where it looked
// when neither place is a directory. Only checks that the directory exists.
Status FindMessagesDirectory(std::string* out, std::string* error = nullptr);

// The directory that holds the running program (from /proc/self/exe); empty
// when it cannot be read.
std::string ProgramDirectory();

}  // namespace host::signon
