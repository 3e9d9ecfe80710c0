// qm log: the company's process log (host/db/process_log_file.h), one entry
// a line, oldest first.
#pragma once

#include "options.h"

// Prints the entries of the log beside the company of --company (else
// QM_COMPANY): number, date and time, program, key, state and text, TAB
// separated, the text trimmed and in UTF-8. A company without a log prints
// nothing. Exit status 0; 1 when the log cannot be read; 2 for wrong usage.
int CmdLog(int argc, char** argv, const GlobalOptions& options);
