// The view console behind `qm run`: runs the steps of a view script for one
// signed-on session through the view client (host/client/client.h), as a
// screen would. A session line signs on another session of the same company
// (its own session object, database connection and lock owner, as a second
// user's program would have): the views opened in it hold locks and pending
// records against the run's session and each other. The session line prints
// "LINE: SOURCE -> signed on"; a sign-on that fails stops the run.
//
// Each operation prints one line "LINE: SOURCE -> STATUS" (an error status
// followed by its name: "-> 1020 (record not found)"), then (for get)
// "NAME.FIELD = value", then each message it posted to the session's error
// list ("  error QM 32716: text") and each trace line it wrote ("  trace:
// text"); the error list and the trace are cleared after each operation, so
// every operation shows only its own. Checks (expect lines) print nothing
// when they pass.
//
// The run stops at the first step that does not go as expected: an
// operation whose status is an error (positive, not 10) that no expect line
// right after it accepts (expect STATUS with that status, or expect error),
// an expect that does not hold, or a step the console cannot carry out (a
// name that is no open view or field, a value the field cannot hold). The
// reason goes to `err` as "SCRIPT:LINE: reason".
//
// An answer line (answer yes|no) sets how the run answers the questions the
// host asks its sessions (a view asking the user to confirm), in every
// session of the run, from then on; it prints "LINE: SOURCE -> set", and
// each question asked then prints "  asked N: text -> yes" (or no). Without
// an answer line every question is answered No, unprinted.
//
// Field lookups (FieldCount, FieldByIndex, FieldInfo) run before the step's
// operation and their messages are dropped: they are the console's, not the
// script's. put sends its value with verification on, unless its line ends
// in noverify.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/client/client.h"
#include "host/core/status.h"
#include "host/services/trace.h"
#include "host/signon/sign_on.h"
#include "script.h"

// A script line as the run echoes it: control bytes (below 0x20, and 0x7F)
// written as \xNN, as values are, so that no script line steers the
// terminal. Other bytes (UTF-8 text) stay as they are.
std::string EchoedLine(const std::string& source);

// The fields whose values the views keep sealed or hashed (bank passwords,
// EFT signing seeds, card numbers), known by name in whatever view. A put of
// one is echoed with "***" for its value, every line printed for it has the
// value replaced by "***", and the value is wiped from the script's memory
// once put.
bool IsSecretField(std::string_view name);

// Overwrites the text's bytes before letting it go, so that a secret does
// not stay behind in freed memory.
void WipeText(std::string* text);

class Console {
 public:
  // The sign-on, and `trace` (the session's trace sink), must outlive the
  // console. `others`: how session lines sign on (the user replaced by the
  // line's --user when it gives one); its trace should be `trace`.
  // `brief`: print only the values got and the messages posted, not the
  // operation lines and trace lines (qm run --brief).
  Console(host::signon::SignOn& on, std::shared_ptr<host::services::MemoryTraceSink> trace,
          host::signon::SignOnOptions others, std::FILE* out, std::FILE* err,
          bool brief = false);
  // Closes the views the script left open, last opened first, then signs
  // off the sessions of its session lines.
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Runs the steps in order; true when every one went as expected.
  // The values of secret fields' puts are wiped from `steps` as they run.
  bool Run(std::vector<Step>& steps, const std::string& script);
  int operations() const { return operations_; }

 private:
  // A session a session line signed on.
  struct Other {
    std::string name;
    std::unique_ptr<host::signon::SignOn> on;
    std::unique_ptr<host::client::Client> client;  // views point to it: it never moves
  };
  struct View {
    std::string name;
    std::string session;  // the session line's name; empty for the run's session
    host::client::View view;
    std::string roto_id;  // as the open line gave it
  };
  // The last operation, which expect lines check.
  struct Last {
    const Step* step = nullptr;
    struct Message {
      std::int32_t number;
      std::string text;  // as printed: UTF-8, control characters escaped
    };
    host::Status status = 0;
    std::vector<Message> messages;
    bool accepted = true;
    std::string roto_id;  // the view it went to (empty when unknown)
  };

  bool Operate(Step& step);
  bool Check(const Step& step);
  bool CheckMessages(const Step& step);
  bool Settle();
  bool Fail(int line, const std::string& reason);
  void Report(const Step& step, const host::client::Outcome& outcome,
              const std::string& value_line);

  View* Find(const std::string& name, int line);

  bool DoSession(const Step& step);
  bool DoAnswer(const Step& step);
  bool DoFix(const Step& step);
  void SetAnswerer(host::services::Session& session);
  bool DoOpen(const Step& step, host::client::Outcome* o);
  bool DoCompose(const Step& step, host::client::Outcome* o);
  bool DoGet(const Step& step, host::client::Outcome* o, std::string* value_line);
  host::client::Outcome DoPut(View& view, Step& step);

  host::signon::SignOn& on_;
  host::client::Client client_;
  host::signon::SignOnOptions others_options_;
  std::shared_ptr<host::services::MemoryTraceSink> trace_;
  std::vector<Other> others_;  // in the order signed on
  std::FILE* out_;
  std::FILE* err_;
  std::string script_;
  std::vector<View> views_;  // in the order they were opened
  Last last_;
  int operations_ = 0;
  int answer_ = -1;  // -1: no answer line yet; else 1 yes, 0 no
  std::string fix_;  // the "integrity fix" of a fix line, empty before one
  bool brief_ = false;
};

// "1020 (record not found)": an error status with what it means, where the
// console knows it; other statuses as the number alone.
std::string StatusWithName(host::Status status);
