// The view script language of `qm run`: one step a line.
//
// A line is words separated by blanks. "..." quotes a word that holds blanks
// or '#' (inside it, \" is a quote and \\ a backslash; "" is an empty
// word). An unquoted '#' starts a comment that runs to the end of the line.
// Blank and comment lines are skipped. The steps (NAME names an open view,
// FIELD is a field name or number):
//
//   create ROTOID                      the view's table (a new company has none)
//   session SESSION [--user ID]        signs on another session of the company
//   say TEXT                           prints TEXT (a heading; no operation)
//   open NAME ROTOID [SESSION]         in the run's session, or in SESSION
//   close NAME                         compose NAME SLOT... ('-' an empty slot)
//   put NAME FIELD VALUE [noverify]    get NAME FIELD
//   init|read|readlock|insert|update|delete|verify|post|cancel|process|fetch|unlock NAME
//   order NAME KEY                     browse NAME FILTER [asc|desc]
//   op NAME CODE [WORD2 [WORD3 [WORD4]]]   any other operation, no buffers
//   expect STATUS | expect error | expect message N | expect message N TEXT
//   expect no message                  expect NAME FIELD VALUE
//
// Expect lines check the last operation before them; any number may follow
// one operation. A view belongs to the session it was opened in, and every
// later line naming the view goes to that session. A session is named once
// (no other session line may take its name) before any open names it; an
// expect line cannot follow a session line, which is no operation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class StepKind {
  kCreate,
  kSession,  // signs on another session: args[0] its name, user the --user ID
  kAnswer,   // how the run answers the host's questions from then on: args[0] yes or no
  kSay,      // prints args[0] on a line of its own: a heading of the run's output
  kFix,      // the run parameter "integrity fix" of every session from then on: args[0] yes or no
  kOpen,
  kClose,
  kCompose,
  kPut,
  kGet,
  kPlain,  // an operation that takes nothing but the view
  kOrder,
  kBrowse,
  kOperation,  // any other operation by its code, with integer words only
  kExpectStatus,
  kExpectError,
  kExpectMessage,      // message N was posted
  kExpectMessageText,  // message N was posted with the text args[2]
  kExpectNoMessage,    // nothing was posted
  kExpectField,
};

struct Step {
  int line = 0;             // 1-based line of the script
  std::string source;       // the line as written, without comment and outer blanks
  StepKind kind = StepKind::kPlain;
  std::int32_t operation = 0;      // kPlain, kOperation: the operation code
  std::int32_t words[3] = {};      // kOperation: request words 2 to 4
  std::int32_t number = 0;         // kOrder: key; kExpectStatus: status; kExpectMessage: N
  bool ascending = true;           // kBrowse
  bool verify = true;              // kPut: false for "noverify"
  std::vector<std::string> args;   // the words after the verb (after "expect" for checks)
  std::string user;                // kSession: the --user ID; empty for the run's user

  bool IsCheck() const { return kind >= StepKind::kExpectStatus; }
};

// One line's words; false with *error for a quote left open.
bool SplitWords(std::string_view line, std::vector<std::string>* words, std::string* error);

// The steps of a whole script, every line checked before any runs. False
// with one "LINE: reason" entry in *errors for each line that is not a step.
bool ParseScript(std::string_view text, std::vector<Step>* steps, std::vector<std::string>* errors);
