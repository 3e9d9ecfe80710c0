// The screen control's appearance properties and their passing on to the
// contained controls, and the host's property store.
#include "shell.h"

namespace screens::framework {

namespace ui = host::ui;
using ui::ControlKind;
using ui::Value;

namespace {

// Which contained controls take a colour.
bool TakesBackColor(ControlKind k) {
  switch (k) {
    case ControlKind::kFieldEdit:
    case ControlKind::kLabel:
    case ControlKind::kFrame:
    case ControlKind::kSageFrame:
    case ControlKind::kPictureBox:
    case ControlKind::kTabControl:
    case ControlKind::kCheckBox:
    case ControlKind::kOptionButton:
    case ControlKind::kPeriodPicker:
    case ControlKind::kGoButton:
      return true;
    default:
      return false;
  }
}

bool TakesForeColor(ControlKind k) {
  return TakesBackColor(k) && k != ControlKind::kGoButton;
}

// The colour a contained control takes: the new one, the system's inside a
// tab control, its container's (of the same property: a fore colour taken
// from the container's back colour would hide the text) inside a frame or
// picture box.
std::int32_t ColourIn(const ui::Control& c, const char* property, std::int32_t colour,
                      std::int32_t system) {
  const ui::Control* container = c.container();
  if (container == nullptr) return colour;
  switch (container->kind()) {
    case ControlKind::kTabControl:
      return system;
    case ControlKind::kFrame:
    case ControlKind::kSageFrame:
    case ControlKind::kPictureBox:
      return container->Has(property) ? container->Get(property).Int() : colour;
    default:
      return colour;
  }
}

// The design-time defaults of the appearance properties the host stores.
const std::map<std::string, Value>& Defaults() {
  static const auto* defaults = new std::map<std::string, Value>{
      {"BackColor", Value(kSystemButtonFace)}, {"BackStyle", Value(1)},
      {"BorderStyle", Value(0)},               {"ForeColor", Value(kSystemButtonText)},
      {"MaskColor", Value(kSystemButtonText)}};
  return *defaults;
}

}  // namespace

std::int32_t ScreenShell::BackColor() const { return control_.Get("BackColor").Int(); }
std::int32_t ScreenShell::ForeColor() const { return control_.Get("ForeColor").Int(); }
std::int16_t ScreenShell::BackStyle() const {
  return static_cast<std::int16_t>(control_.Get("BackStyle").Int());
}
std::int16_t ScreenShell::BorderStyle() const {
  return static_cast<std::int16_t>(control_.Get("BorderStyle").Int());
}
bool ScreenShell::Enabled() const { return control_.Get("Enabled").Bool(); }
bool ScreenShell::RightToLeft() const { return control_.Get("RightToLeft").Bool(); }

void ScreenShell::PassOn(const std::function<void(ui::Control&)>& set) {
  for (ui::Control* c : control_.Controls()) {
    try {
      set(*c);
    } catch (...) {
      // A control that fails is skipped; the next one follows.
      errors().Catch(std::current_exception());
      UIPropACCPACErrorHandler(errors(), "ctl = " + c->name(), kProcPropertyLet);
    }
  }
  property_changed_ = true;
}

void ScreenShell::SetBackColor(std::int32_t colour) {
  control_.Set("BackColor", colour);
  PassOn([colour](ui::Control& c) {
    if (TakesBackColor(c.kind())) {
      c.Set("BackColor", ColourIn(c, "BackColor", colour, kSystemButtonFace));
    }
  });
}

void ScreenShell::SetForeColor(std::int32_t colour) {
  control_.Set("ForeColor", colour);
  PassOn([colour](ui::Control& c) {
    if (c.kind() == ControlKind::kTabControl) {
      c.Set("ForeColor", kSystemButtonText);
    } else if (TakesForeColor(c.kind())) {
      c.Set("ForeColor", ColourIn(c, "ForeColor", colour, kSystemButtonText));
    }
  });
}

void ScreenShell::SetBackStyle(std::int16_t style) {
  control_.Set("BackStyle", static_cast<std::int32_t>(style));
  PassOn([style](ui::Control& c) {
    if (c.kind() == ControlKind::kFieldEdit || c.kind() == ControlKind::kLabel) {
      c.Set("BackStyle", static_cast<std::int32_t>(style));
    }
  });
}

void ScreenShell::SetBorderStyle(std::int16_t style) {
  control_.Set("BorderStyle", static_cast<std::int32_t>(style));
  property_changed_ = true;
}

void ScreenShell::SetEnabled(bool enabled) {
  control_.Set("Enabled", enabled);
  property_changed_ = true;
}

void ScreenShell::SetRightToLeft(bool right_to_left) {
  control_.Set("RightToLeft", right_to_left);
  PassOn([right_to_left](ui::Control& c) {
    if (c.Has("RightToLeft")) c.Set("RightToLeft", right_to_left);
  });
}

void ScreenShell::ReadProperties(const std::map<std::string, Value>& store) {
  auto read = [&](const std::string& name) {
    auto it = store.find(name);
    if (it != store.end()) return it->second;
    auto d = Defaults().find(name);
    return d != Defaults().end() ? d->second : Value();
  };
  const std::pair<const char*, std::function<void(const Value&)>> items[] = {
      {"BackColor", [this](const Value& v) { SetBackColor(v.Int()); }},
      {"BackStyle", [this](const Value& v) { SetBackStyle(static_cast<std::int16_t>(v.Int())); }},
      {"BorderStyle",
       [this](const Value& v) { SetBorderStyle(static_cast<std::int16_t>(v.Int())); }},
      {"ForeColor", [this](const Value& v) { SetForeColor(v.Int()); }},
      {"MaskColor", [this](const Value& v) { control_.Set("MaskColor", v.Int()); }},
  };
  for (const auto& [name, set] : items) {
    Step(Epilogue::kQuiet, [&] { set(read(name)); });
  }
  Step(Epilogue::kQuiet, [&] { ObjectHandle = read("ObjectHandle").Text(); });
  Step(Epilogue::kQuiet, [&] { ServerName = read("ServerName").Text(); });
  Step(Epilogue::kQuiet, [&] { SessionID = read("SessionID").Int(); });
  Step(Epilogue::kQuiet, [this] { SetDataSourcePrograms(); });
}

std::map<std::string, Value> ScreenShell::WriteProperties() const {
  std::map<std::string, Value> store;
  for (const auto& [name, fallback] : Defaults()) {
    const Value v = control_.Get(name);
    if (v.Int() != fallback.Int()) store[name] = v;
  }
  return store;
}

}  // namespace screens::framework
