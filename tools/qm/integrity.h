// qm integrity [--company PATH] [--fix]: the data integrity run of a
// company: QM0099 (the cash book) and then ZQ0099 (statement matching),
// each opened and its Process run once, their report lines printed on
// stdout as the views deliver them.
//
// Without --fix the run only checks: the run parameter "integrity fix" is
// not "yes", and nothing of the company is written. With --fix the views
// repair what their options allow.
//
// Exit status 0 when nothing found is left unrepaired, 1 when
// inconsistencies remain, 3 when a run could not complete (the lock was
// refused, a view is missing, the run was cancelled, the file is no
// company), 2 for wrong usage.
#pragma once

#include <string_view>

#include "options.h"

// The run parameter that lets the integrity checks repair ("yes").
inline constexpr std::string_view kIntegrityFixParameter = "integrity fix";

int CmdIntegrity(int argc, char** argv, const GlobalOptions& options);
