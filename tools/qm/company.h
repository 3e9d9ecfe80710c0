// qm company ...: commands on company databases.
#pragma once

// `qm company create PATH`: makes an empty company database at PATH and
// refuses, changing nothing, when anything is there already. Exit status 0
// done, 1 refused or failed, 2 wrong usage.
int CmdCompany(int argc, char** argv);
