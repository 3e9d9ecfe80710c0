// The published wrappers of a screen's controls: ACCPACControl and its
// customization view ACCPACCustCtl (the data sources' wrapper in
// wrappers_data_source.cc, the collections in wrappers_collections.cc).
#include "wrappers.h"

#include "host/ui/field_edit.h"
#include "host/ui/form.h"

namespace screens::framework {

namespace ui = host::ui;
using ui::Control;
using ui::ControlKind;
using ui::UiError;

namespace {

// Gives macros access to a screen's controls while keeping failures from unwinding into them. Most
// members of the control wrapper run through Member, which answers a neutral value when no control
// is attached and turns an exception into the screen's current error. The wrapper also stores four
// enabled and four visible flags, one per party, and every flag change puts their AND on the
// control. The customization view keeps no flags itself: it forwards to a control wrapper and
// works on the same kind of shared error state, so its setters must separate a new failure from an
// older one.
int PartyIndex(Party p) { return static_cast<int>(p); }

const char* PartyName(Party p) {
  switch (p) {
    case Party::kCust: return "Cust";
    case Party::kMacro: return "Macro";
    case Party::kTmpl: return "Tmpl";
    default: return "UI";
  }
}

std::string BoolText(bool b) { return b ? "True" : "False"; }

}  // namespace

// The control's name as macros see it: "NAME(i)" in a control array.
std::string IndexedName(const Control& c) {
  if (c.index() == ui::kNoIndex) return c.name();
  return c.name() + "(" + std::to_string(c.index()) + ")";
}

// ---- ACCPACControl

void ACCPACControl::Report(std::string_view label, std::int16_t kind, std::string_view extra) {
  CtlACCPACErrorHandler(*errors_, label, kind, control_ != nullptr ? control_->name() : "",
                        extra);
}

// Catch has to run before Report, because the error handler works on the current error. Success
// does not clear an error that was already current, so a caller that tests the error state
// afterwards may see an older one.
template <typename T>
T ACCPACControl::Member(std::string_view label, std::int16_t kind, T neutral,
                        const std::function<T()>& work, std::string_view extra) {
  if (control_ == nullptr) return neutral;
  try {
    return work();
  } catch (...) {
    errors_->Catch(std::current_exception());
    Report(label, kind, extra);
    return neutral;
  }
}

Control* ACCPACControl::WrappedControl() { return control_; }

void ACCPACControl::SetWrappedControl(Control* control) {
  // The first control stays for the wrapper's lifetime; attaching null leaves the wrapper free to
  // take one later.
  if (control_ == nullptr) control_ = control;
}

void ACCPACControl::SetTabStop(bool tab_stop) {
  // The bool is a dummy: Member must return something, and setters discard it.
  Member<bool>("TabStop = " + BoolText(tab_stop), kProcPropertyLet, false, [&] {
    control_->Set(ui::props::kTabStop, tab_stop);
    return true;
  });
}

void ACCPACControl::ApplyEnabled() {
  if (control_ == nullptr) return;
  // With the macro flag False and the other three True the control is disabled, and setting the UI
  // flag to True again does not enable it. Set may throw here; SetEnabledFlag catches that through
  // Member.
  control_->Set(ui::props::kEnabled, enabled_[0] && enabled_[1] && enabled_[2] && enabled_[3]);
}

void ACCPACControl::ApplyVisible() {
  if (control_ == nullptr) return;
  control_->Set(ui::props::kVisible, visible_[0] && visible_[1] && visible_[2] && visible_[3]);
}

bool ACCPACControl::EnabledFlag(Party party) const {
  // The party's enumerator value is the array index, so a fifth party would need larger arrays and
  // a longer AND in both Apply methods.
  return control_ != nullptr && enabled_[PartyIndex(party)];
}
bool ACCPACControl::VisibleFlag(Party party) const {
  return control_ != nullptr && visible_[PartyIndex(party)];
}

void ACCPACControl::SetEnabledFlag(Party party, bool on) {
  // Without a control the change is dropped, not remembered, so a control attached later starts
  // with all flags True.
  if (control_ == nullptr) return;
  // The flag is stored before it is applied. If the control refuses the change, the flag keeps its
  // new value and counts in the next AND.
  enabled_[PartyIndex(party)] = on;
  Member<bool>(std::string(PartyName(party)) + "EnabledFlag = " + BoolText(on), kProcPropertyLet,
               false, [&] {
                 ApplyEnabled();
                 return true;
               });
}

void ACCPACControl::SetVisibleFlag(Party party, bool on) {
  if (control_ == nullptr) return;
  visible_[PartyIndex(party)] = on;
  // The label joins party and flag, for example "CustVisibleFlag = False".
  Member<bool>(std::string(PartyName(party)) + "VisibleFlag = " + BoolText(on), kProcPropertyLet,
               false, [&] {
                 ApplyVisible();
                 return true;
               });
}

Control* ACCPACControl::GetControl() { return control_; }

void ACCPACControl::Move(float left, float top) {
  const std::string extra =
      "Arguments: Left = " + Value(static_cast<double>(left)).Text() +
      ", Top = " + Value(static_cast<double>(top)).Text();
  Member<bool>("Move", kProcSub, false, [&] {
    // Left is set first, so if setting Top fails the control keeps its new Left.
    control_->Set(ui::props::kLeft, static_cast<double>(left));
    control_->Set(ui::props::kTop, static_cast<double>(top));
    return true;
  }, extra);
}

void ACCPACControl::SetFocus() {
  Member<bool>("SetFocus", kProcSub, false, [&] {
    control_->form()->SetFocus(*control_);
    return true;
  });
}

std::string ACCPACControl::Name() {
  if (control_ == nullptr) return {};
  // Member is not used here: its Report reads the control's name for the title, and if that name
  // is what failed, it would throw again out of the catch block. A fixed title avoids this.
  try {
    return IndexedName(*control_);
  } catch (...) {
    errors_->Catch(std::current_exception());
    CtlACCPACErrorHandler(*errors_, "Name", kProcPropertyGet, "Wrapped Control Has No Name", {});
    return {};
  }
}

std::string ACCPACControl::Caption() {
  const std::string caption = Member<std::string>(
      "Caption", kProcPropertyGet, "", [&] { return control_->Get(ui::props::kCaption).Text(); });
  // The fallback runs only for an empty caption with no error current. An error left by an earlier
  // call also ends the search here.
  if (!caption.empty() || control_ == nullptr || errors_->current().set()) return caption;
  if (control_->kind() != ControlKind::kFieldEdit) return {};
  // A field edit control's caption is its first text that is not empty, in
  // the order its ControlType gives.
  try {
    // The kind check above is what makes this cast valid.
    auto* fec = static_cast<ui::FieldEditControl*>(control_);
    const std::int32_t type = fec->Get("ControlType").Int();
    auto text = [&] { return fec->Get(ui::props::kText).Text(); };
    auto left = [&] { return fec->Get("LeftLabel").Text(); };
    auto right = [&] { return fec->Get("RightLabel").Text(); };
    auto description = [&] { return fec->FieldDescription(); };
    std::vector<std::function<std::string()>> order;
    // For type 2 with an empty Text and a LeftLabel of "Amount" the answer is "Amount"; for type 0
    // the labels and the description come before Text.
    if (type == 2 || type == 3 || type == 6) {
      order = {text, left, right, description};
    } else {
      order = {left, right, description, text};
    }
    // Each text is read only when its turn comes, so nothing after the first non-empty one is
    // touched. A failure ends the search with an empty answer and leaves no error.
    for (const auto& f : order) {
      if (std::string t = f(); !t.empty()) return t;
    }
  } catch (...) {
  }
  return {};
}

void ACCPACControl::SetCaption(std::string_view caption) {
  Member<bool>("Caption", kProcPropertyLet, false, [&] {
    control_->Set(ui::props::kCaption, std::string(caption));
    return true;
  });
}

Control* ACCPACControl::Container() {
  return Member<Control*>("Container", kProcPropertyGet, nullptr,
                          [&] { return control_->container(); });
}

bool ACCPACControl::Enabled() {
  return Member<bool>("Enabled", kProcPropertyGet, false,
                      [&] { return control_->Get(ui::props::kEnabled).Bool(); });
}

bool ACCPACControl::Visible() {
  return Member<bool>("Visible", kProcPropertyGet, false,
                      [&] { return control_->Get(ui::props::kVisible).Bool(); });
}

float ACCPACControl::Geometry(const char* property) {
  return Member<float>(property, kProcPropertyGet, 0.0f, [&] {
    return static_cast<float>(control_->Get(property).Number());
  });
}

void ACCPACControl::SetGeometry(const char* property, float value) {
  Member<bool>(std::string(property) + " = " + Value(static_cast<double>(value)).Text(),
               kProcPropertyLet, false, [&] {
                 control_->Set(property, static_cast<double>(value));
                 return true;
               });
}

std::int16_t ACCPACControl::TabIndex() {
  return Member<std::int16_t>("TabIndex", kProcPropertyGet, 0, [&] {
    return static_cast<std::int16_t>(control_->Get(ui::props::kTabIndex).Int());
  });
}

void ACCPACControl::SetTabIndex(std::int16_t index) {
  Member<bool>("TabIndex = " + std::to_string(index), kProcPropertyLet, false, [&] {
    control_->Set(ui::props::kTabIndex, static_cast<std::int32_t>(index));
    return true;
  });
}

bool ACCPACControl::TabStop() {
  if (control_ == nullptr) return false;
  try {
    return control_->Get(ui::props::kTabStop).Bool();
  } catch (const ui::UiException& e) {
    // Member would report this case as an error, which is why the method has its own try. Any
    // other failure is caught and falls through to the Report below.
    if (e.error().number == ui::kErrUnknownProperty) return false;
    errors_->Catch(std::current_exception());
  } catch (...) {
    errors_->Catch(std::current_exception());
  }
  Report("TabStop", kProcPropertyGet, {});
  return false;
}

namespace {
// GetValue and SetValue both choose the property through this test, so a value is written to the
// same property it is read from.
bool ValueIsText(ControlKind kind) {
  return kind == ControlKind::kComboBox || kind == ControlKind::kListBox ||
         kind == ControlKind::kTextBox;
}
}  // namespace

Value ACCPACControl::GetValue() {
  return Member<Value>("Value", kProcPropertyGet, Value(), [&] {
    return control_->Get(ValueIsText(control_->kind()) ? ui::props::kText : ui::props::kValue);
  });
}

void ACCPACControl::SetValue(const Value& value) {
  Member<bool>("Value = " + value.Text(), kProcPropertyLet, false, [&] {
    control_->Set(ValueIsText(control_->kind()) ? ui::props::kText : ui::props::kValue, value);
    return true;
  });
}

// ---- ACCPACCustCtl

void ACCPACCustCtl::SetWrappedACtl(ACCPACControl* control) {
  if (control_ == nullptr) control_ = control;
}

std::string ACCPACCustCtl::ErrPreserveGetName() {
  // Name() can fail and replace the current error, so the pending one is copied first and put back
  // afterwards.
  const UiError kept = errors_->current();
  if (!kept.set()) return {};
  std::string name = control_ != nullptr ? control_->Name() : std::string();
  errors_->Set(kept);
  return name;
}

void ACCPACCustCtl::Report(std::string_view label, std::int16_t kind, bool name_member) {
  // The control wrapper does not throw or return a status, so the current error is the only sign
  // that the forwarded call failed.
  if (!errors_->current().set()) return;
  const std::string title =
      name_member ? std::string("Wrapped ACCPACControl Has No Name") : ErrPreserveGetName();
  CustACCPACErrorHandler(*errors_, label, kind, title);
}

bool ACCPACCustCtl::EnabledFlag() {
  return control_ != nullptr && control_->EnabledFlag(Party::kCust);
}
bool ACCPACCustCtl::VisibleFlag() {
  return control_ != nullptr && control_->VisibleFlag(Party::kCust);
}

void ACCPACCustCtl::SetEnabledFlag(bool on) {
  if (control_ == nullptr) return;
  // The older error is set aside so that Report reacts only to a failure of this call. On success
  // it is put back; on failure the new error replaces it.
  const UiError before = errors_->current();
  errors_->Clear();
  control_->SetEnabledFlag(Party::kCust, on);
  Report("EnabledFlag = " + BoolText(on), kProcPropertyLet);
  if (!errors_->current().set()) errors_->Set(before);
}

void ACCPACCustCtl::SetVisibleFlag(bool on) {
  if (control_ == nullptr) return;
  const UiError before = errors_->current();
  errors_->Clear();
  control_->SetVisibleFlag(Party::kCust, on);
  Report("VisibleFlag = " + BoolText(on), kProcPropertyLet);
  if (!errors_->current().set()) errors_->Set(before);
}

// These getters add no report of their own, so a failure keeps the description the control wrapper
// gave it.
std::string ACCPACCustCtl::Name() { return control_ != nullptr ? control_->Name() : ""; }
std::string ACCPACCustCtl::Caption() { return control_ != nullptr ? control_->Caption() : ""; }
bool ACCPACCustCtl::Enabled() { return control_ != nullptr && control_->Enabled(); }
bool ACCPACCustCtl::Visible() { return control_ != nullptr && control_->Visible(); }

}  // namespace screens::framework
