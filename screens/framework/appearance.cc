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
  // Kinds not listed, view lists among them, keep their own colours when the screen's colour
  // changes.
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

// The go button follows the back colour only. A tab control passes this test too, but SetForeColor
// deals with it before asking.
bool TakesForeColor(ControlKind k) {
  return TakesBackColor(k) && k != ControlKind::kGoButton;
}

// The colour a contained control takes: the new one, the system's inside a
// tab control, its container's (of the same property: a fore colour taken
// from the container's back colour would hide the text) inside a frame or
// picture box.
std::int32_t ColourIn(const ui::Control& c, const char* property, std::int32_t colour,
                      std::int32_t system) {
  // Only the direct container counts: a label in a frame on a tab takes the frame's colour, while
  // the frame itself takes the system's. The container's colour is read as it stands at the call,
  // so a container that PassOn has already visited gives its new colour.
  const ui::Control* container = c.container();
  if (container == nullptr) return colour;
  switch (container->kind()) {
    case ControlKind::kTabControl:
      return system;
    case ControlKind::kFrame:
    case ControlKind::kSageFrame:
    case ControlKind::kPictureBox:
      // A container without the property has nothing to hand down, so the new colour is used.
      return container->Has(property) ? container->Get(property).Int() : colour;
    default:
      return colour;
  }
}

// The design-time defaults of the appearance properties the host stores.
const std::map<std::string, Value>& Defaults() {
  // Built on first use and never deleted, so it stays valid while other statics are destroyed at
  // exit. ReadProperties and WriteProperties share it: a value equal to its default is not stored,
  // and a missing one reads back as that default. Changing an entry changes what an already stored
  // screen reads.
  static const auto* defaults = new std::map<std::string, Value>{
      {"BackColor", Value(kSystemButtonFace)}, {"BackStyle", Value(1)},
      {"BorderStyle", Value(0)},               {"ForeColor", Value(kSystemButtonText)},
      {"MaskColor", Value(kSystemButtonText)}};
  return *defaults;
}

}  // namespace

// The value lives in the screen control's own property set, not in a field of the shell, so this
// getter and its setter cannot drift apart.
std::int32_t ScreenShell::BackColor() const { return control_.Get(ui::props::kBackColor).Int(); }
std::int32_t ScreenShell::ForeColor() const { return control_.Get(ui::props::kForeColor).Int(); }
std::int16_t ScreenShell::BackStyle() const {
  return static_cast<std::int16_t>(control_.Get(ui::props::kBackStyle).Int());
}
std::int16_t ScreenShell::BorderStyle() const {
  return static_cast<std::int16_t>(control_.Get(ui::props::kBorderStyle).Int());
}
bool ScreenShell::Enabled() const { return control_.Get(ui::props::kEnabled).Bool(); }
bool ScreenShell::RightToLeft() const { return control_.Get(ui::props::kRightToLeft).Bool(); }

// Applies one setter to each contained control, with a try of its own for each. Callers set the
// screen control's value first and outside that try, so a failure there leaves the caller before a
// contained control is touched.
void ScreenShell::PassOn(const std::function<void(ui::Control&)>& set) {
  for (ui::Control* c : control_.Controls()) {
    try {
      set(*c);
    } catch (...) {
      // A control that fails is skipped; the next one follows.
      errors().Catch(std::current_exception());
      // The control's name goes into the report because the same setter runs for many controls and
      // the error alone would not tell which one refused.
      UIPropACCPACErrorHandler(errors(), "ctl = " + c->name(), kProcPropertyLet);
    }
  }
  property_changed_ = true;
}

void ScreenShell::SetBackColor(std::int32_t colour) {
  control_.Set(ui::props::kBackColor, colour);
  PassOn([colour](ui::Control& c) {
    if (TakesBackColor(c.kind())) {
      c.Set(ui::props::kBackColor, ColourIn(c, "BackColor", colour, kSystemButtonFace));
    }
  });
}

void ScreenShell::SetForeColor(std::int32_t colour) {
  control_.Set(ui::props::kForeColor, colour);
  PassOn([colour](ui::Control& c) {
    // Tested first because the tab control is also among the kinds that take a fore colour.
    // Without this branch a tab control outside a container would get the new colour, while the
    // controls directly on it get the system's.
    if (c.kind() == ControlKind::kTabControl) {
      c.Set(ui::props::kForeColor, kSystemButtonText);
    } else if (TakesForeColor(c.kind())) {
      c.Set(ui::props::kForeColor, ColourIn(c, "ForeColor", colour, kSystemButtonText));
    }
  });
}

void ScreenShell::SetBackStyle(std::int16_t style) {
  control_.Set(ui::props::kBackStyle, static_cast<std::int32_t>(style));
  PassOn([style](ui::Control& c) {
    if (c.kind() == ControlKind::kFieldEdit || c.kind() == ControlKind::kLabel) {
      c.Set(ui::props::kBackStyle, static_cast<std::int32_t>(style));
    }
  });
}

std::int32_t ScreenShell::MaskColor() const { return control_.Get(ui::props::kMaskColor).Int(); }

void ScreenShell::SetMaskColor(std::int32_t colour) {
  control_.Set(ui::props::kMaskColor, colour);
  // Nothing is passed on to the contained controls here, so the change flag that PassOn would have
  // set is set directly.
  property_changed_ = true;
}

void ScreenShell::SetFont(const ui::Font& font) {
  control_.SetFont(font);
  // Every contained control with a font takes it; a view list also as its
  // heading font.
  PassOn([&font](ui::Control& c) {
    // A null font marks a control that has none, and such a control is left alone.
    if (c.font() == nullptr) return;
    c.SetFont(font);
    if (c.kind() == ControlKind::kViewList) c.SetHeaderFont(font);
  });
}

namespace {

// A picture a user control can show: a bitmap or an icon (a cursor is no
// picture of a control).
void CheckPicture(const std::shared_ptr<const host::services::Picture>& picture,
                  const char* property) {
  // A null picture passes, so a picture can be taken away by setting none.
  if (picture != nullptr && picture->kind == host::services::PictureKind::kCursor) {
    ui::Raise(380, property, "Invalid property value");
  }
}

}  // namespace

void ScreenShell::SetPicture(std::shared_ptr<const host::services::Picture> picture) {
  try {
    // The check comes before the move, so a refused picture leaves the one held so far in place.
    // The failure is reported below and does not reach the caller.
    CheckPicture(picture, "Picture");
    picture_ = std::move(picture);
  } catch (...) {
    errors().Catch(std::current_exception());
    UIPropACCPACErrorHandler(errors(), "Picture = (StdPicture Object)", kProcPropertySet);
  }
  property_changed_ = true;
}

void ScreenShell::SetMaskPicture(std::shared_ptr<const host::services::Picture> picture) {
  try {
    CheckPicture(picture, "MaskPicture");
    mask_picture_ = std::move(picture);
  } catch (...) {
    errors().Catch(std::current_exception());
    UIPropACCPACErrorHandler(errors(), "MaskPicture = (StdPicture Object)", kProcPropertySet);
  }
  property_changed_ = true;
}

void ScreenShell::SetBorderStyle(std::int16_t style) {
  control_.Set(ui::props::kBorderStyle, static_cast<std::int32_t>(style));
  property_changed_ = true;
}

void ScreenShell::SetEnabled(bool enabled) {
  // Only the screen control's own property changes; the Enabled values of the contained controls
  // stay as they are.
  control_.Set(ui::props::kEnabled, enabled);
  property_changed_ = true;
}

void ScreenShell::SetRightToLeft(bool right_to_left) {
  control_.Set(ui::props::kRightToLeft, right_to_left);
  PassOn([right_to_left](ui::Control& c) {
    // Chosen by asking for the property, not by kind, so a new kind of control that has it is
    // covered without a change here.
    if (c.Has(ui::props::kRightToLeft)) c.Set(ui::props::kRightToLeft, right_to_left);
  });
}

namespace {

// The font's members as the host's store keeps them.
const char* const kFontMembers[] = {"Name", "Size",          "Bold",   "Italic",
                                    "Underline", "Strikethrough", "Weight", "Charset"};

// A name that matches none of the tests yields the character set. A member added to kFontMembers
// therefore needs a line of its own here, or it would be compared and stored with the wrong value.
Value FontMember(const ui::Font& f, std::string_view member) {
  if (member == "Name") return Value(f.name);
  if (member == "Size") return Value(f.size);
  if (member == "Bold") return Value(f.bold);
  if (member == "Italic") return Value(f.italic);
  if (member == "Underline") return Value(f.underline);
  if (member == "Strikethrough") return Value(f.strikethrough);
  if (member == "Weight") return Value(static_cast<std::int32_t>(f.weight));
  return Value(static_cast<std::int32_t>(f.charset));
}

}  // namespace

// Goes through the public setters, so a colour or font that is read also reaches the contained
// controls. Each property runs in a Step of its own.
void ScreenShell::ReadProperties(const HostPropertyStore& store) {
  // The stored value wins, then the design-time default. A name with neither, such as an
  // ObjectHandle that was not stored, gives an empty Value.
  auto read = [&](const std::string& name) {
    auto it = store.values.find(name);
    if (it != store.values.end()) return it->second;
    auto d = Defaults().find(name);
    return d != Defaults().end() ? d->second : Value();
  };
  auto picture = [&](const char* name) {
    auto it = store.pictures.find(name);
    return it != store.pictures.end() ? it->second : nullptr;
  };
  const std::pair<const char*, std::function<void()>> items[] = {
      {"BackColor", [&] { SetBackColor(read("BackColor").Int()); }},
      {"BackStyle", [&] { SetBackStyle(static_cast<std::int16_t>(read("BackStyle").Int())); }},
      {"BorderStyle",
       [&] { SetBorderStyle(static_cast<std::int16_t>(read("BorderStyle").Int())); }},
      {"Font",
       [&] {
         // The standard font with what the store kept of it.
         ui::Font font;
         // A store holding only "Font.Size" gives the standard font in that size, since members
         // that are not stored keep their standard value.
         for (const char* m : kFontMembers) {
           auto it = store.values.find(std::string("Font.") + m);
           if (it != store.values.end()) font.Set(m, it->second);
         }
         SetFont(font);
       }},
      {"ForeColor", [&] { SetForeColor(read("ForeColor").Int()); }},
      {"MaskColor", [&] { SetMaskColor(read("MaskColor").Int()); }},
      {"MaskPicture", [&] { SetMaskPicture(picture("MaskPicture")); }},
      {"Picture", [&] { SetPicture(picture("Picture")); }},
  };
  for (const auto& [name, set] : items) {
    Step(Epilogue::kQuiet, set);
  }
  Step(Epilogue::kQuiet, [&] { ObjectHandle = read("ObjectHandle").Text(); });
  Step(Epilogue::kQuiet, [&] { ServerName = read("ServerName").Text(); });
  Step(Epilogue::kQuiet, [&] { SessionID = read("SessionID").Int(); });
  // Runs after the object handle, server name and session ID have been read.
  Step(Epilogue::kQuiet, [this] { SetDataSourcePrograms(); });
}

// Writes only what differs from the defaults. BackStyle 1 is the default and is left out;
// BackStyle 0 is stored, and ReadProperties then finds 0 instead of falling back to 1.
HostPropertyStore ScreenShell::WriteProperties() const {
  HostPropertyStore store;
  for (const auto& [name, fallback] : Defaults()) {
    const Value v = control_.Get(name);
    if (v.Int() != fallback.Int()) store.values[name] = v;
  }
  const ui::Font standard;
  for (const char* m : kFontMembers) {
    // Members are compared one by one with a default-constructed font, the same font
    // ReadProperties starts from, so what is left out here comes back unchanged.
    const Value v = FontMember(Font(), m);
    if (v != FontMember(standard, m)) store.values[std::string("Font.") + m] = v;
  }
  if (picture_ != nullptr) store.pictures["Picture"] = picture_;
  if (mask_picture_ != nullptr) store.pictures["MaskPicture"] = mask_picture_;
  return store;
}

}  // namespace screens::framework
