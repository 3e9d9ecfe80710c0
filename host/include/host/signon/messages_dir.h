// Where a program finds the data directories it reads at start-up: the
// message catalogue (the "<APP>.<LANG>.txt" files of message_catalogue.h)
// and the language libraries (the "<LANG>/" folders of
// language_libraries.h).
//
// An environment variable names a directory when set: QM_MESSAGES for the
// catalogue, QM_RESOURCES for the language libraries. Otherwise the build
// copies each beside bin/ (messages/, resources/), and a program built into
// <tree>/<build dir>/bin also finds the source tree's (host/messages,
// resources), so every build directory of a checkout works without
// installing anything.
#pragma once

#include <string>

#include "host/core/status.h"

namespace host::signon {

// 0 and the directory in *out; kNotFound with *error saying where it looked
// when neither place is a directory. Only checks that the directory exists.
Status FindMessagesDirectory(std::string* out, std::string* error = nullptr);
Status FindResourcesDirectory(std::string* out, std::string* error = nullptr);

// The directory that holds the running program (from /proc/self/exe); empty
// when it cannot be read.
std::string ProgramDirectory();

}  // namespace host::signon
