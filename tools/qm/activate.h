// qm company activate PATH [--app QM|YP|ZQ]: activates an application in a
// company through its activation library's entry points, in the order the
// activation utility calls them, with a console meter and the log lines on
// stdout. QM and ZQ are served; YP is refused until its activation is
// built.
//
// Exit status 0 done, 1 refused or failed (the messages posted on stderr),
// 2 wrong usage.
#pragma once

#include <string>
#include <string_view>

int CmdCompanyActivate(int argc, char** argv);

// The activation of `app` in the company file `file` (called `path` in
// messages) without meter, log lines or closing line, for qm company
// create: 0 done, 1 refused or failed (the messages on stderr).
int ActivateQuietly(const std::string& file, const std::string& path, std::string_view app);
