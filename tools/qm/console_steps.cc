// The steps of the console that need more than one call of the client.
#include "console.h"

#include "host/core/field_text.h"
#include "host/services/session.h"
#include "integrity.h"
#include "options.h"

// Reports the failure itself through Fail, so a caller that gets null has only to end the step.
// The pointer goes into views_ and becomes invalid once a view is added there or removed.
Console::View* Console::Find(const std::string& name, int line) {
  for (View& v : views_)
    if (v.name == name) return &v;
  Fail(line, "no open view named " + name);
  return nullptr;
}

// Other is filled as a local and added to others_ last, so a sign-on that fails leaves no
// half-made session behind and its name stays free.
bool Console::DoSession(const Step& step) {
  const std::string& name = step.args[0];
  for (const Other& s : others_)
    if (s.name == name) return Fail(step.line, "a session named " + name + " is signed on already");
  // Works on a copy, so that the user of one session line does not carry over to the next.
  host::signon::SignOnOptions options = others_options_;
  if (!step.user.empty()) options.user = UserId(step.user);
  Other other{name, nullptr, nullptr};
  std::string error;
  if (host::signon::SignOn::Open(options, &other.on, &error) != 0)
    return Fail(step.line, "session " + name + ": " + error);
  other.client =
      std::make_unique<host::client::Client>(other.on->session(), other.on->link(), trace_);
  if (answer_ >= 0) SetAnswerer(other.on->session());
  if (!fix_.empty()) other.on->session().set_run_parameter(kIntegrityFixParameter, fix_);
  others_.push_back(std::move(other));
  if (!brief_)
    std::fprintf(out_, "%d: %s -> signed on\n", step.line, EchoedLine(step.source).c_str());
  return true;
}

bool Console::DoAnswer(const Step& step) {
  // Must be set before SetAnswerer runs, as DoSession also relies on it: a value of 0 or 1 means
  // that sessions have an answerer, and -1 that they do not.
  answer_ = step.args[0] == "yes" ? 1 : 0;
  SetAnswerer(on_.session());
  for (Other& s : others_) SetAnswerer(s.on->session());
  if (!brief_) std::fprintf(out_, "%d: %s -> set\n", step.line, EchoedLine(step.source).c_str());
  return true;
}

// The integrity checks repair only in a run whose parameter "integrity fix"
// is "yes", as `qm integrity --fix` sets it: a script sets it to test their
// repairs step by step.
bool Console::DoFix(const Step& step) {
  // Kept as well as applied, because sessions signed on further down the script take it from fix_.
  fix_ = step.args[0];
  on_.session().set_run_parameter(kIntegrityFixParameter, fix_);
  for (Other& s : others_) s.on->session().set_run_parameter(kIntegrityFixParameter, fix_);
  if (!brief_) std::fprintf(out_, "%d: %s -> set\n", step.line, EchoedLine(step.source).c_str());
  return true;
}

void Console::SetAnswerer(host::services::Session& session) {
  // The lambda holds the console, not a copy of the answer: it reads answer_ when the question
  // comes, so the word printed and the value returned agree.
  session.set_answerer([this](std::int32_t number, std::string_view text) {
    std::fprintf(out_, "  asked %d: %s -> %s\n", number,
                 host::core::Printable(text).c_str(), answer_ == 1 ? "yes" : "no");
    return answer_ == 1;
  });
}

// Returns false only when the step cannot be carried out at all, such as a name already taken. A
// refusal by the host returns true, with its status in *o for the caller to judge.
bool Console::DoOpen(const Step& step, host::client::Outcome* o) {
  const std::string& name = step.args[0];
  for (const View& v : views_)
    if (v.name == name) return Fail(step.line, "a view named " + name + " is open already");
  View view{name, step.args.size() == 3 ? step.args[2] : std::string(), {}, step.args[1]};
  host::client::Client* client = &client_;
  if (!view.session.empty()) {
    // Null now stands for "not found", so a misspelt session name cannot fall back to the run's
    // own client.
    client = nullptr;
    for (Other& s : others_)
      if (s.name == view.session) client = s.client.get();
    if (client == nullptr) return Fail(step.line, "no session named " + view.session);
  }
  *o = client->Open(step.args[1], &view.view, name);
  // Only views that really opened enter views_. A refused open therefore leaves its name free, and
  // Find cannot return it.
  if (view.view.is_open()) views_.push_back(std::move(view));
  return true;
}

bool Console::DoCompose(const Step& step, host::client::Outcome* o) {
  View* view = Find(step.args[0], step.line);
  if (view == nullptr) return false;
  std::vector<QmViewHandle> slots;
  // Slots are filled by position, so "-" has to add an empty handle rather than be skipped. For
  // the arguments "A - B" the list is {0, 0} and then B's handle, which keeps B in the second
  // slot.
  for (std::size_t i = 1; i < step.args.size(); ++i) {
    if (step.args[i] == "-") {
      slots.push_back({0, 0});
      continue;
    }
    const View* slot = Find(step.args[i], step.line);
    if (slot == nullptr) return false;
    // A view's partners are views of its own session, as a screen's are.
    if (slot->session != view->session)
      return Fail(step.line, "view " + slot->name + " belongs to another session than " +
                                 view->name);
    slots.push_back(slot->view.handle());
  }
  *o = view->view.Compose(slots);
  return true;
}

bool Console::DoGet(const Step& step, host::client::Outcome* o, std::string* value_line) {
  View* view = Find(step.args[0], step.line);
  host::client::Field field;
  *o = view->view.FindField(step.args[1], &field);
  // The lookup's own outcome stays in *o here, and no value line is made. Otherwise Get overwrites
  // it, so that the step shows only the operation's result.
  if (!o->reached()) return true;
  std::string text;
  *o = view->view.Get(field, &text);
  // Uses the name the lookup filled in, not the script's spelling of it. After an error the value
  // line stays empty.
  if (!host::IsError(o->status)) *value_line = view->name + "." + field.name + " = " + text;
  return true;
}

// Compares whole names, case included, which is why XCCNUMBER needs its own entry beside CCNUMBER.
// DoPut passes the name from the field lookup.
bool IsSecretField(std::string_view name) {
  static constexpr std::string_view kSecret[] = {"BANKPW", "PASSWORD", "SEEDNO", "CCNUMBER",
                                                 "XCCNUMBER"};
  for (std::string_view secret : kSecret)
    if (name == secret) return true;
  return false;
}

void WipeText(std::string* text) {
  // Volatile, so that the compiler does not drop writes to memory that is about to be released.
  // The loop must come before clear(), which sets the size to 0.
  volatile char* p = text->data();
  for (std::size_t i = 0; i < text->size(); ++i) p[i] = 0;
  text->clear();
  text->shrink_to_fit();
}

namespace {

// Continues the search behind each mask: for the value "12", "a12b12" becomes "a***b12", and the
// next search starts at index 4. Without that step the value "*" would be found again in its own
// mask, without end. An empty value would match everywhere, hence the early return.
void MaskIn(std::string* text, std::string_view value) {
  if (value.empty()) return;
  for (std::size_t at = text->find(value); at != std::string::npos;
       at = text->find(value, at + 3))
    text->replace(at, value.size(), "***");
}

}  // namespace

host::client::Outcome Console::DoPut(View& view, Step& step) {
  host::client::Field field;
  host::client::Outcome o = view.view.FindField(step.args[1], &field);
  if (!o.reached()) return o;
  o = view.view.Put(field, step.args[2], step.verify);
  if (!IsSecretField(field.name)) return o;
  // What the view or the client says about the value may quote it.
  MaskIn(&o.refused, step.args[2]);
  for (host::services::PostedMessage& m : o.messages) MaskIn(&m.text, step.args[2]);
  for (std::string& line : o.trace) MaskIn(&line, step.args[2]);
  // Built before the wipe, and put in place of the source line, which still holds the value. A put
  // of BANKPW with noverify is then echoed as "put NAME BANKPW *** noverify". The masking above
  // also has to come first, since it searches for the value itself.
  std::string echoed = "put " + step.args[0] + " " + step.args[1] + " ***";
  if (!step.verify) echoed += " noverify";
  WipeText(&step.args[2]);
  WipeText(&step.source);
  step.source = std::move(echoed);
  return o;
}
