// qm company ...: commands on company databases.
#pragma once

#include "options.h"

// `qm company create PATH [--id ID] [--name NAME] [--currency CUR]`: makes a
// company database at PATH that ADMIN can sign on to (profile with company
// ID, default "SAMINC", and name, default the ID; home currency CUR, default
// "USD", with 2 decimals; user ADMIN; application QM). The name is taken as
// UTF-8 and stored in the records' Windows-1252. Refuses, changing nothing,
// when anything is at PATH or a value does not fit. Exit status 0 done, 1
// refused or failed, 2 wrong usage.
int CmdCompany(int argc, char** argv, const GlobalOptions& options);
