// qm company activate PATH [--app QM|YP|ZQ]: activates an application in a
// company through its activation library's entry points, in the order the
// activation utility calls them, with a console meter and the log lines on
// stdout. QM and ZQ are served; YP is refused until its activation is
// built.
//
// Exit status 0 done, 1 refused or failed (the messages posted on stderr),
// 2 wrong usage.
#pragma once

int CmdCompanyActivate(int argc, char** argv);
