// qm run FILE: runs a view script (script.h, README.md) on a company.
#pragma once

#include "options.h"

// Works on the company of --company (else QM_COMPANY) as the user of --user
// (default ADMIN; also the user of session lines that name none), on the
// session date of --date YYYY-MM-DD (default today; a malformed or
// impossible date is wrong usage). Every line is checked before the first
// runs. Exit status
// 0 when every step went as expected; 1 when a step did not (the line is
// named on stderr) or the script or company cannot be used; 2 for wrong
// usage or lines that are no steps (each named on stderr, nothing run).
int CmdRun(int argc, char** argv, const GlobalOptions& options);
