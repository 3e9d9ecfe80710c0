// Forms: their controls, life cycle and focus.
#include "host/ui/form.h"

#include <algorithm>

#include "host/ui/desktop.h"

namespace host::ui {

Form::Form(Desktop* desktop, std::string name, ControlKind kind)
    : Control(nullptr, kind, std::move(name), kNoIndex, nullptr), desktop_(desktop) {
  form_ = this;
  window_ = desktop->NewWindowId();
  SetQuietly(props::kHWnd, window_);
}

Form::~Form() {
  // Controls go last-made first, so a control goes before what it was
  // made to show (a data source made before its field edit controls).
  while (!controls_.empty()) {
    // Out of the look-ups first: a control going finds no control gone.
    Control* last = controls_.back().get();
    if (const auto it = by_name_.find(Upper(last->name())); it != by_name_.end())
      std::erase(it->second, last);
    controls_.pop_back();
  }
}

void Form::Adopt(std::unique_ptr<Control> control) {
  std::vector<Control*>& named = by_name_[Upper(control->name())];
  for (const Control* c : named) {
    // One name is one control or one array, never both; an element once.
    if (c->index() == kNoIndex || control->index() == kNoIndex ||
        c->index() == control->index()) {
      Raise(kErrKeyInUse, name(), "A control named " + control->name() + " exists already");
    }
  }
  named.push_back(control.get());
  controls_.push_back(std::move(control));
}

Control& Form::Add(ControlKind kind, std::string name, int index, Control* container) {
  auto control = std::make_unique<Control>(this, kind, std::move(name), index, container);
  Control& ref = *control;
  Adopt(std::move(control));
  return ref;
}

const std::vector<Control*>* Form::Named(std::string_view name) const {
  const auto it = by_name_.find(Upper(name));
  return it == by_name_.end() || it->second.empty() ? nullptr : &it->second;
}

Control* Form::Find(std::string_view name, int index) const {
  if (const std::vector<Control*>* named = Named(name))
    for (Control* c : *named)
      if (c->index() == index) return c;
  return nullptr;
}

Control& Form::Item(std::string_view name) const {
  const std::vector<Control*>* named = Named(name);
  if (named == nullptr) Raise(kErrUnknownProperty, this->name());
  Control* c = named->front();
  // An array's name alone is the array, not a control with properties.
  if (c->index() != kNoIndex) Raise(kErrBadIndex, this->name(), "Object not an array element");
  return *c;
}

Control& Form::Item(std::string_view name, int index) const {
  const std::vector<Control*>* named = Named(name);
  if (named == nullptr) Raise(kErrUnknownProperty, this->name());
  for (Control* c : *named) {
    if (c->index() == kNoIndex) Raise(kErrBadIndex, this->name());
    if (c->index() == index) return *c;
  }
  Raise(kErrBadIndex, this->name(), "Control array element '" + std::to_string(index) +
                                        "' doesn't exist");
}

std::vector<Control*> Form::Controls() const {
  std::vector<Control*> out;
  out.reserve(controls_.size());
  for (const auto& c : controls_) out.push_back(c.get());
  return out;
}

void Form::Load() {
  if (loaded_) return;
  if (!initialized_) {
    initialized_ = true;
    Fire(events::kInitialize);
  }
  loaded_ = true;
  Fire(events::kLoad);
}

void Form::Show(bool modal, Form* owner) {
  {
    // The form starts while it loads (longer where what shows it marks
    // more); input for it waits till then. Activate is no part of it: a
    // form may run its own loop there (the waiting form's).
    Desktop::Start start(*desktop_, *this);
    Load();
    if (!loaded_) return;
    owner_ = owner;
    modal_ = modal;
    SetQuietly(props::kVisible, true);
    if (active_ == nullptr) active_ = NextTabStop(nullptr, false);
  }
  Fire(events::kActivate);
  // A modal form is published first with its place on the modal stack
  // (RunModal's), never as an ordinary window: a front end would draw it
  // beside its owner for a moment.
  if (modal && shown()) {
    desktop_->RunModal(*this);
    return;
  }
  desktop_->Publish();
}

void Form::Hide() {
  SetQuietly(props::kVisible, false);
  desktop_->Publish();
}

bool Form::Unload(int mode) {
  if (!loaded_) return true;
  if (Fire(events::kQueryUnload, {0, mode}).args[0].Int() != 0) return false;
  if (Fire(events::kUnload, {0}).args[0].Int() != 0) return false;
  SetQuietly(props::kVisible, false);
  loaded_ = false;
  modal_ = false;
  active_ = nullptr;
  desktop_->Publish();
  return true;
}

void Form::Terminate() {
  if (terminated_ || !initialized_) return;
  terminated_ = true;
  Fire(events::kTerminate);
}

void Form::SetFocus(Control& control, bool asked) {
  if (!control.CanTakeFocus() && !(control.window() != 0 && control.EffectiveVisible() &&
                                   control.EffectiveEnabled())) {
    Raise(kErrInvalidCall, name(), "Invalid procedure call or argument");
  }
  if (active_ == &control) return;
  Control* old = active_;
  active_ = &control;
  if (!asked) ++focus_moves_;
  if (old != nullptr) old->Fire(events::kLostFocus);
  control.Fire(events::kGotFocus);
}

Control* Form::NextTabStop(Control* from, bool backwards) const {
  std::vector<Control*> stops;
  for (const auto& c : controls_) {
    if (c->CanTakeFocus()) stops.push_back(c.get());
  }
  if (stops.empty()) return nullptr;
  std::stable_sort(stops.begin(), stops.end(), [](Control* a, Control* b) {
    return a->Get(props::kTabIndex).Int() < b->Get(props::kTabIndex).Int();
  });
  auto it = std::find(stops.begin(), stops.end(), from);
  if (it == stops.end()) return backwards ? stops.back() : stops.front();
  const std::size_t i = static_cast<std::size_t>(it - stops.begin());
  const std::size_t n = stops.size();
  return stops[backwards ? (i + n - 1) % n : (i + 1) % n];
}

void Form::Changed(std::string_view property_upper) {
  if (property_upper == "WIDTH" || property_upper == "HEIGHT") {
    if (Has(props::kScaleWidth)) {
      SetQuietly(props::kScaleWidth, Width());
      SetQuietly(props::kScaleHeight, Height());
    }
    if (loaded_) Fire(events::kResize);
  }
}

}  // namespace host::ui
