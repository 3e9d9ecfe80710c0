// The run loop, the checks and what each operation prints.
#include "console.h"

#include <algorithm>

#include "host/core/field_text.h"
#include "host/runtime/runtime.h"
#include "host/services/session.h"

namespace {

bool IsError(host::Status s) { return s > 0 && s != host::status::kWarning; }

std::string PriorityWord(std::int16_t priority) {
  switch (priority) {
    case host::services::kPriorityMessage:
      return "message";
    case host::services::kPriorityWarning:
      return "warning";
    case host::services::kPriorityError:
      return "error";
    default:
      return "priority " + std::to_string(priority);
  }
}

}  // namespace

Console::Console(host::signon::SignOn& on, std::shared_ptr<host::services::MemoryTraceSink> trace,
                 std::FILE* out, std::FILE* err)
    : on_(on), trace_(std::move(trace)), out_(out), err_(err) {}

Console::~Console() {
  for (auto v = views_.rbegin(); v != views_.rend(); ++v) host::runtime::CloseAndRelease(v->handle);
  on_.session().errors().Clear();
}

bool Console::Run(const std::vector<Step>& steps, const std::string& script) {
  script_ = script;
  on_.session().errors().Clear();
  trace_->Clear();
  for (const Step& step : steps) {
    const bool ok = step.IsCheck() ? Check(step) : Settle() && Operate(step);
    if (!ok) return false;
  }
  return Settle();
}

bool Console::Fail(int line, const std::string& reason) {
  std::fflush(out_);  // the log so far comes before the reason
  std::fprintf(err_, "%s:%d: %s\n", script_.c_str(), line, reason.c_str());
  return false;
}

// An error status stands only when an expect right after it accepted it.
bool Console::Settle() {
  if (last_.step == nullptr || last_.accepted) return true;
  return Fail(last_.step->line, last_.step->source + " answered " + std::to_string(last_.status) +
                                    ", an error that no expect line accepts");
}

void Console::Report(const Step& step, host::Status status, const std::string& value_line) {
  ++operations_;
  std::fprintf(out_, "%d: %s -> %d\n", step.line, step.source.c_str(), status);
  if (!value_line.empty()) std::fprintf(out_, "%s\n", value_line.c_str());
  last_ = Outcome{&step, status, {}, !IsError(status)};
  host::services::ErrorList& errors = on_.session().errors();
  for (const host::services::PostedMessage& m : errors.messages()) {
    last_.messages.push_back(m.number);
    const std::string text = host::core::Printable(m.text);
    if (m.number == 0)
      std::fprintf(out_, "  %s: %s\n", PriorityWord(m.priority).c_str(), text.c_str());
    else
      std::fprintf(out_, "  %s %s %d: %s\n", PriorityWord(m.priority).c_str(),
                   host::core::Printable(m.application).c_str(), m.number, text.c_str());
  }
  errors.Clear();
  for (const std::string& line : trace_->Lines())
    std::fprintf(out_, "  trace: %s\n", host::core::Printable(line).c_str());
  trace_->Clear();
}

bool Console::Operate(const Step& step) {
  host::Status s = 0;
  std::string value_line;
  bool ok = true;
  switch (step.kind) {
    case StepKind::kCreate:
      ok = DoCreate(step, &s);
      break;
    case StepKind::kOpen:
      ok = DoOpen(step, &s);
      break;
    case StepKind::kCompose:
      ok = DoCompose(step, &s);
      break;
    case StepKind::kPut:
      ok = DoPut(step, &s);
      break;
    case StepKind::kGet:
      ok = DoGet(step, &s, &value_line);
      break;
    case StepKind::kBrowse:
      ok = DoBrowse(step, &s);
      break;
    case StepKind::kClose: {
      View* view = Find(step.args[0], step.line);
      if (view == nullptr) return false;
      s = host::runtime::CloseAndRelease(view->handle);
      views_.erase(views_.begin() + (view - views_.data()));
      break;
    }
    default: {  // plain operations and order
      View* view = Find(step.args[0], step.line);
      if (view == nullptr) return false;
      QmRequest r{};
      r.operation = step.operation;
      if (step.kind == StepKind::kOrder) r.word3 = step.number;
      s = Send(*view, r);
    }
  }
  if (!ok) return false;
  Report(step, s, value_line);
  return true;
}

bool Console::Check(const Step& step) {
  const std::string before = "line " + std::to_string(last_.step->line) + " answered ";
  switch (step.kind) {
    case StepKind::kExpectStatus:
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
    case StepKind::kExpectMessage: {
      const auto& m = last_.messages;
      if (std::find(m.begin(), m.end(), step.number) != m.end()) return true;
      std::string posted;
      for (std::int32_t n : m) posted += (posted.empty() ? "" : ", ") + std::to_string(n);
      return Fail(step.line, "line " + std::to_string(last_.step->line) + " posted no message " +
                                 std::to_string(step.number) +
                                 (posted.empty() ? " (none)" : " (posted " + posted + ")"));
    }
    default:
      break;
  }
  // expect NAME FIELD VALUE
  View* view = Find(step.args[0], step.line);
  Field field;
  if (view == nullptr || !Resolve(*view, step.args[1], step.line, &field)) return false;
  const std::string what = view->name + "." + field.name;
  if (!field.shaped) return Fail(step.line, what + " answers no field information");
  std::vector<std::uint8_t> expected, actual;
  std::string why;
  if (!host::core::FieldFromText(field.shape, step.args[2], &expected, &why))
    return Fail(step.line, "'" + step.args[2] + "' for " + what + ": " + why);
  const host::Status s = GetValue(*view, field, &actual);
  DropLookupOutput();
  if (IsError(s)) return Fail(step.line, "get " + what + " answered " + std::to_string(s));
  if (host::core::FieldCompare(field.shape, actual.data(), expected.data()) != 0)
    return Fail(step.line, what + " is '" + host::core::FieldToText(field.shape, actual.data()) +
                               "', expected '" + step.args[2] + "'");
  return true;
}
