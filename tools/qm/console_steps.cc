// The steps of the console that need more than one call of the client.
#include "console.h"

Console::View* Console::Find(const std::string& name, int line) {
  for (View& v : views_)
    if (v.name == name) return &v;
  Fail(line, "no open view named " + name);
  return nullptr;
}

bool Console::DoOpen(const Step& step, host::client::Outcome* o) {
  const std::string& name = step.args[0];
  for (const View& v : views_)
    if (v.name == name) return Fail(step.line, "a view named " + name + " is open already");
  View view{name, {}};
  *o = client_.Open(step.args[1], &view.view, name);
  if (view.view.is_open()) views_.push_back(std::move(view));
  return true;
}

bool Console::DoCompose(const Step& step, host::client::Outcome* o) {
  View* view = Find(step.args[0], step.line);
  if (view == nullptr) return false;
  std::vector<QmViewHandle> slots;
  for (std::size_t i = 1; i < step.args.size(); ++i) {
    if (step.args[i] == "-") {
      slots.push_back({0, 0});
      continue;
    }
    const View* slot = Find(step.args[i], step.line);
    if (slot == nullptr) return false;
    slots.push_back(slot->view.handle());
  }
  *o = view->view.Compose(slots);
  return true;
}

bool Console::DoGet(const Step& step, host::client::Outcome* o, std::string* value_line) {
  View* view = Find(step.args[0], step.line);
  host::client::Field field;
  *o = view->view.FindField(step.args[1], &field);
  if (!o->reached()) return true;
  std::string text;
  *o = view->view.Get(field, &text);
  if (!host::client::IsError(o->status)) *value_line = view->name + "." + field.name + " = " + text;
  return true;
}
