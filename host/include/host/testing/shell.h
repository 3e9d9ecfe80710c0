// Running a program as a user runs it, for the tests of command-line tools:
// a shell command with its output (stdout and stderr together) and its exit.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace host::testing {

struct ShellResult {
  int exit = -1;  // -1: did not run or did not exit
  std::string output;
};

// Quotes a word for /bin/sh.
inline std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline ShellResult Shell(const std::string& command) {
  ShellResult r;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return r;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) r.output.append(buffer, n);
  const int status = ::pclose(p);
  r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace host::testing
