// qm company ...: commands on company databases.
#pragma once

#include "options.h"

// `qm company create PATH [--id ID] [--name NAME] [--currency CUR]`: makes a
// company database at PATH that ADMIN can sign on to (profile with company
// ID, default "SAMINC", and name, default the ID; home currency CUR, default
// "USD", with 2 decimals; user ADMIN; application QM). The name is taken as
// UTF-8 and stored in the records' Windows-1252. Refuses, changing nothing,
// when anything is at PATH or a value does not fit.
//
// `qm company create PATH --sample [--sample-file FILE]` (--sample-file
// alone implies --sample) makes the sample company instead: the profile,
// company data and view records of the sample file (FindSampleFile when no
// FILE is given) and the tables of every view library of the registry that
// ships (QM_VIEW_REGISTRY is not read); see sample_company.h. --id, --name
// and --currency are refused with it: the sample's profile gives them.
//
// Exit status 0 done, 1 refused or failed, 2 wrong usage.
int CmdCompany(int argc, char** argv, const GlobalOptions& options);
