// The run loop, the checks and what each operation prints.
#include "console.h"

#include "host/core/field_text.h"
#include "host/services/session.h"

using host::IsError;

// Gives the bare number for a status that is no error or has no name here, otherwise both: 1020
// becomes "1020 (record not found)".
std::string StatusWithName(host::Status status) {
  struct Named {
    host::Status status;
    const char* name;
  };
  // The statuses a script meets most; the view's message says the rest.
  static constexpr Named kNames[] = {
      {100, "view not registered or its library not loaded"},
      {103, "not supported"},
      {119, "not found"},
      {121, "no more records"},
      {1000, "refused"},
      {1020, "record not found"},
      {1021, "no more records"},
      {1024, "record not verified"},
      {1060, "not permitted"},
      {1080, "out of memory"},
      {1081, "wrong buffer size"},
      {1120, "code not found in the linked view"},
      {1140, "invalid value"},
      {1142, "no such field"},
      {1143, "field not accessible"},
      {1144, "field not editable"},
      {9004, "cancelled"},
      {30001, "invalid value"},
      {30010, "locked by another session"},
      {30011, "lock wait timed out"},
      {30020, "host failure"},
  };
  std::string text = std::to_string(status);
  if (!IsError(status)) return text;
  for (const Named& n : kNames)
    if (n.status == status) return text + " (" + n.name + ")";
  return text;
}

// client_ is given `trace` and trace_ then moves from it. Members are initialised in the order the
// class declares them, not in the order of this list, so client_ has to be declared before trace_.
Console::Console(host::signon::SignOn& on, std::shared_ptr<host::services::MemoryTraceSink> trace,
                 host::signon::SignOnOptions others, std::FILE* out, std::FILE* err, bool brief)
    : on_(on),
      client_(on.session(), on.link(), trace),
      others_options_(std::move(others)),
      trace_(std::move(trace)),
      out_(out),
      err_(err),
      brief_(brief) {}

Console::~Console() {
  // Views close from the last in the list to the first, and before the further sign-ons below are
  // released. Messages left in the session by then are dropped.
  for (auto v = views_.rbegin(); v != views_.rend(); ++v) v->view.Close();
  views_.clear();
  on_.session().errors().Clear();
  // Last signed on, first signed off; each closes its link before its session.
  while (!others_.empty()) others_.pop_back();
}

bool Console::Run(std::vector<Step>& steps, const std::string& script) {
  script_ = script;
  for (Step& step : steps) {
    const bool ok = step.IsCheck() ? Check(step) : Settle() && Operate(step);
    if (!ok) return false;
  }
  // Catches an error from the last operation, which no later step would settle.
  return Settle();
}

std::string EchoedLine(const std::string& source) {
  std::string out;
  // The unsigned type matters: bytes from 0x80 up, as in UTF-8 text, count as large values and
  // pass unchanged. Control characters are escaped, so a tab becomes \x09.
  for (unsigned char c : source) {
    if (c >= 0x20 && c != 0x7F) {
      out += static_cast<char>(c);
      continue;
    }
    // Room for the backslash, the x, two hex digits and the terminator.
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
    out += escaped;
  }
  return out;
}

// Returns false in every case, so that a caller can report and stop the run in one statement.
bool Console::Fail(int line, const std::string& reason) {
  std::fflush(out_);  // the log so far comes before the reason
  std::fprintf(err_, "%s:%d: %s\n", script_.c_str(), line, reason.c_str());
  return false;
}

// An error status stands only when an expect right after it accepted it.
bool Console::Settle() {
  // Nothing is pending before the first operation, or once the status was no error or was
  // accepted. The failure names the line of the operation, not of the step that made it settle.
  if (last_.step == nullptr || last_.accepted) return true;
  const std::string view = last_.roto_id.empty() ? std::string() : " from " + last_.roto_id;
  return Fail(last_.step->line, EchoedLine(last_.step->source) + " answered " +
                                    StatusWithName(last_.status) + view +
                                    ", an error that no expect line accepts");
}

void Console::Report(const Step& step, const host::client::Outcome& o,
                     const std::string& value_line) {
  ++operations_;
  if (!brief_)
    std::fprintf(out_, "%d: %s -> %s\n", step.line, EchoedLine(step.source).c_str(),
                 StatusWithName(o.status).c_str());
  if (!value_line.empty()) std::fprintf(out_, "%s\n", value_line.c_str());
  // Replaces what the expect lines look at. A status that is no error counts as accepted from the
  // start.
  last_ = Last{&step, o.status, {}, !IsError(o.status), {}};
  const bool opening = step.kind == StepKind::kOpen || step.kind == StepKind::kCreate;
  // An open or create carries the roto ID in its own arguments; other steps name a view that is
  // looked up in views_. After a close the view has already been erased, so the ID stays empty and
  // Settle leaves out the "from" part.
  if (opening) {
    last_.roto_id = step.args[step.kind == StepKind::kOpen ? 1 : 0];
  } else if (!step.args.empty()) {
    for (const View& v : views_)
      if (v.name == step.args[0]) last_.roto_id = v.roto_id;
  }
  // Kept in printable form, since CheckMessages compares an expected text with the message as
  // printed.
  for (const host::services::PostedMessage& m : o.messages)
    last_.messages.push_back({m.number, host::core::Printable(m.text)});
  // Brief mode drops the trace lines here and the echoed step above, but still prints the value
  // line and the other outcome lines.
  for (const std::string& line : host::client::OutcomeLines(o))
    if (!brief_ || !line.starts_with("trace: ")) std::fprintf(out_, "  %s\n", line.c_str());
}

bool Console::Operate(Step& step) {
  host::client::Outcome o;
  std::string value_line;
  bool ok = true;
  if (step.kind == StepKind::kSession) return DoSession(step);
  if (step.kind == StepKind::kAnswer) return DoAnswer(step);
  if (step.kind == StepKind::kFix) return DoFix(step);
  // Leaves last_ alone, so an expect after a say still checks the operation before it.
  if (step.kind == StepKind::kSay) {
    std::fprintf(out_, "%s\n", step.args[0].c_str());
    return true;
  }
  View* view = nullptr;
  // These two make a view or name a new one, so there is none to find yet.
  if (step.kind != StepKind::kCreate && step.kind != StepKind::kOpen) {
    view = Find(step.args[0], step.line);
    if (view == nullptr) return false;
  }
  switch (step.kind) {
    case StepKind::kCreate:
      o = client_.Create(step.args[0]);
      break;
    case StepKind::kOpen:
      ok = DoOpen(step, &o);
      break;
    case StepKind::kCompose:
      ok = DoCompose(step, &o);
      break;
    case StepKind::kPut:
      o = DoPut(*view, step);
      break;
    case StepKind::kGet:
      ok = DoGet(step, &o, &value_line);
      break;
    case StepKind::kBrowse:
      o = view->view.Browse(step.args[1], step.ascending);
      break;
    case StepKind::kClose:
      o = view->view.Close();
      // The pointer is turned into an index for the erase, after which `view` must not be used
      // again.
      views_.erase(views_.begin() + (view - views_.data()));
      break;
    default: {  // plain operations, order and operations by code
      // Starts all zero, so words that the step does not set go out as 0. An order passes its
      // number in word3, an operation by code its three words in word2 to word4.
      QmRequest r{};
      r.operation = step.operation;
      if (step.kind == StepKind::kOrder) r.word3 = step.number;
      if (step.kind == StepKind::kOperation) {
        r.word2 = step.words[0];
        r.word3 = step.words[1];
        r.word4 = step.words[2];
      }
      o = view->view.Send(r);
    }
  }
  if (!ok) return false;
  // An operation that was not reached has no status to expect: it ends the run at once and last_
  // is not updated.
  if (!o.reached()) return Fail(step.line, o.refused);
  Report(step, o, value_line);
  return true;
}

// The messages the last operation posted: a number among them, a number with
// its text as printed, or none at all.
bool Console::CheckMessages(const Step& step) {
  const std::string before = "line " + std::to_string(last_.step->line) + " posted ";
  std::string posted, texts;
  // Returns at the first match. Until then `posted` gathers every number seen and `texts` only the
  // texts of messages that have the right number but other words, so that a failure can tell a
  // wrong text from a missing message.
  for (const Last::Message& m : last_.messages) {
    if (step.kind == StepKind::kExpectMessage && m.number == step.number) return true;
    if (step.kind == StepKind::kExpectMessageText && m.number == step.number) {
      if (m.text == step.args[2]) return true;
      texts += (texts.empty() ? "'" : ", '") + m.text + "'";
    }
    posted += (posted.empty() ? "" : ", ") + std::to_string(m.number);
  }
  // The loop has no match for this kind, so it passes exactly when no number was gathered.
  if (step.kind == StepKind::kExpectNoMessage)
    return posted.empty() || Fail(step.line, "expected no message, " + before + posted);
  // With 12 expected as 'a' but posted as 'b', the reason reads: message 12 as 'b', expected 'a'.
  if (!texts.empty())
    return Fail(step.line, before + "message " + std::to_string(step.number) + " as " + texts +
                               ", expected '" + step.args[2] + "'");
  return Fail(step.line, before + "no message " + std::to_string(step.number) +
                             (posted.empty() ? " (none)" : " (posted " + posted + ")"));
}

bool Console::Check(const Step& step) {
  // An expect refers back to an operation, so one must have been reported before it.
  const std::string before = "line " + std::to_string(last_.step->line) + " answered ";
  switch (step.kind) {
    case StepKind::kExpectStatus:
      // Compares the exact number; a match also accepts an error status, which lets the next
      // operation pass Settle.
      if (last_.status != step.number)
        return Fail(step.line, "expected status " + std::to_string(step.number) + ", " + before +
                                   std::to_string(last_.status));
      last_.accepted = true;
      return true;
    case StepKind::kExpectError:
      if (!IsError(last_.status))
        return Fail(step.line, "expected an error, " + before + std::to_string(last_.status));
      last_.accepted = true;
      return true;
    // Message checks do not accept the status: after an error, a status or error expect is needed
    // as well.
    case StepKind::kExpectMessage:
    case StepKind::kExpectMessageText:
    case StepKind::kExpectNoMessage:
      return CheckMessages(step);
    default:
      break;
  }
  // expect NAME FIELD VALUE
  View* view = Find(step.args[0], step.line);
  if (view == nullptr) return false;
  host::client::Field field;
  if (const host::client::Outcome found = view->view.FindField(step.args[1], &field);
      !found.reached())
    return Fail(step.line, found.refused);
  const std::string what = view->name + "." + field.name;
  // Without its shape the expected text cannot be turned into the field's bytes, nor the two
  // values compared.
  if (!field.shaped) return Fail(step.line, what + " answers no field information");
  const std::string shown = IsSecretField(field.name) ? "***" : step.args[2];
  std::vector<std::uint8_t> expected, actual;
  std::string why;
  // The expected text is converted before the view is asked, so a value that does not fit the
  // field fails without a get.
  if (!host::core::FieldFromText(field.shape, step.args[2], &expected, &why))
    return Fail(step.line, "'" + shown + "' for " + what + ": " + why);
  // This get does not go through Report, so last_ still describes the script's own operation and
  // further expects can follow.
  const host::Status s = view->view.GetBytes(field, &actual).status;
  if (IsError(s)) return Fail(step.line, "get " + what + " answered " + std::to_string(s));
  // Compares values under the field's shape, not texts; the text form is made only for the reason.
  if (host::core::FieldCompare(field.shape, actual.data(), expected.data()) != 0)
    return Fail(step.line, what + " is '" + host::core::FieldToText(field.shape, actual.data()) +
                               "', expected '" + shown + "'");
  return true;
}
