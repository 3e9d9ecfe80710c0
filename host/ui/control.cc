// Controls: the property bag of each kind, events and the input a control
// takes.
#include "host/ui/control.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <utility>

#include "host/ui/desktop.h"
#include "host/ui/error.h"
#include "host/ui/form.h"

namespace host::ui {
namespace {

using K = ControlKind;

// One row of the table the Control constructor builds a property bag from. geometry adds the
// position, the size and RightToLeft; window adds hWnd and, except for forms and user controls,
// the tab, tooltip and help properties.
struct KindRow {
  ControlKind kind;
  const char* name;
  bool geometry;
  bool window;
  bool tab_stop;  // has TabStop (a frame has a window but no tab stop)
  // Stored after the common properties, so a name that appears in both takes the default given
  // here.
  std::initializer_list<std::pair<const char*, Value>> extra;
};

// Each kind's own properties beyond Name, Index, Tag, Visible, Enabled, the
// geometry and the window's (hWnd, TabIndex, TabStop, ToolTipText,
// HelpContextID).
const KindRow kKinds[] = {
    {K::kForm, "Form", true, true, false,
     {{"Caption", ""}, {"ScaleWidth", 0.0}, {"ScaleHeight", 0.0}, {"WindowState", 0},
      {"MousePointer", 0}, {"KeyPreview", false}, {"ControlBox", true}, {"BackColor", 0}}},
    {K::kUserControl, "UserControl", true, true, false,
     {{"ScaleWidth", 0.0}, {"ScaleHeight", 0.0}, {"MousePointer", 0}, {"BackColor", 0},
      {"ForeColor", 0}, {"BackStyle", 1}, {"BorderStyle", 0}, {"MaskColor", 0},
      {"RightToLeft", false}}},
    {K::kLabel, "Label", true, false, false,
     {{"Caption", ""}, {"Alignment", 0}, {"AutoSize", false}, {"BackStyle", 1}, {"WordWrap", false},
      {"ForeColor", 0}, {"BackColor", 0}, {"ToolTipText", ""}}},
    {K::kTextBox, "TextBox", true, true, true,
     {{"Text", ""}, {"MaxLength", 0}, {"Locked", false}, {"PasswordChar", ""}, {"SelStart", 0},
      {"SelLength", 0}, {"MultiLine", false}}},
    {K::kCommandButton, "CommandButton", true, true, true,
     {{"Caption", ""}, {"Default", false}, {"Cancel", false}, {"Value", false}}},
    {K::kCheckBox, "CheckBox", true, true, true,
     {{"Caption", ""}, {"Value", 0}, {"BackColor", 0}, {"ForeColor", 0}}},
    {K::kOptionButton, "OptionButton", true, true, true,
     {{"Caption", ""}, {"Value", false}, {"BackColor", 0}, {"ForeColor", 0}}},
    {K::kFrame, "Frame", true, true, false, {{"Caption", ""}, {"BackColor", 0}, {"ForeColor", 0}}},
    {K::kPictureBox, "PictureBox", true, true, true,
     {{"Picture", ""}, {"ScaleWidth", 0.0}, {"ScaleHeight", 0.0}, {"BackColor", 0},
      {"ForeColor", 0}}},
    {K::kComboBox, "ComboBox", true, true, true,
     {{"Text", ""}, {"ListIndex", -1}, {"Style", 0}, {"Sorted", false}, {"Locked", false}}},
    {K::kListBox, "ListBox", true, true, true, {{"Text", ""}, {"ListIndex", -1}, {"Sorted", false}}},
    {K::kDriveList, "DriveListBox", true, true, true, {{"Drive", ""}}},
    {K::kLine, "Line", false, false, false,
     {{"X1", 0.0}, {"Y1", 0.0}, {"X2", 0.0}, {"Y2", 0.0}, {"BorderWidth", 1}}},
    {K::kShape, "Shape", true, false, false, {{"Shape", 0}, {"BorderWidth", 1}}},
    {K::kImage, "Image", true, false, false, {{"Picture", ""}, {"Stretch", false}}},
    {K::kTimer, "Timer", false, false, false, {{"Interval", 0}}},
    {K::kHScrollBar, "HScrollBar", true, true, true,
     {{"Min", 0}, {"Max", 32767}, {"Value", 0}, {"SmallChange", 1}, {"LargeChange", 1}}},
    {K::kVScrollBar, "VScrollBar", true, true, true,
     {{"Min", 0}, {"Max", 32767}, {"Value", 0}, {"SmallChange", 1}, {"LargeChange", 1}}},
    {K::kMenu, "Menu", false, false, false,
     {{"Caption", ""}, {"Checked", false}, {"HelpContextID", 0}, {"Shortcut", ""}}},
    {K::kTabControl, "SSTab", true, true, true,
     {{"Tab", 0}, {"Tabs", 1}, {"Caption", ""}, {"TabCaption", ""}, {"BackColor", 0},
      {"ForeColor", 0}}},
    {K::kTabStrip, "TabStrip", true, true, true, {{"SelectedItem", 1}, {"Caption", ""}}},
    {K::kToolbar, "Toolbar", true, true, true, {{"ButtonCount", 0}}},
    {K::kImageList, "ImageList", false, false, false, {{"ListImageCount", 0}}},
    {K::kProgressBar, "ProgressBar", true, true, false,
     {{"Min", 0}, {"Max", 100}, {"Value", 0}, {"Scrolling", 0}}},
    {K::kSlider, "Slider", true, true, true, {{"Min", 0}, {"Max", 10}, {"Value", 0}}},
    {K::kUpDown, "UpDown", true, true, true,
     {{"Min", 0}, {"Max", 10}, {"Value", 0}, {"Increment", 1}}},
    {K::kCommonDialog, "CommonDialog", false, false, false, {}},
    {K::kTreeView, "TreeView", true, true, true,
     {{"Checkboxes", false}, {"Text", ""}, {"Sorted", false}}},
    {K::kListView, "ListView", true, true, true,
     {{"Checkboxes", false}, {"Text", ""}, {"Sorted", false}}},
    {K::kDatePicker, "DTPicker", true, true, true,
     {{"Value", ""}, {"MinDate", ""}, {"MaxDate", ""}, {"Format", 1}, {"CustomFormat", ""}}},
    {K::kDataSource, "AccpacDataSource", false, false, false, {}},
    {K::kFieldEdit, "AccpacFieldEditControl", true, true, true,
     {{"Text", ""}, {"Value", ""}, {"Caption", ""}, {"ControlType", 0}, {"LeftLabel", ""},
      {"RightLabel", ""}, {"Locked", false}, {"FieldName", ""}, {"BackColor", 0},
      {"ForeColor", 0}, {"BackStyle", 1}}},
    {K::kFieldGroup, "AccpacFieldGroup", false, false, false, {}},
    {K::kSageFrame, "AccpacFrame", true, true, false,
     {{"Caption", ""}, {"BackColor", 0}, {"ForeColor", 0}}},
    {K::kGoButton, "AccpacGoButton", true, true, true, {{"Caption", ""}, {"BackColor", 0}}},
    {K::kViewList, "AccpacViewList", true, true, true, {{"Rows", 0}, {"Row", 0}, {"Col", 0}, {"TopRow", 1}, {"Redraw", true}, {"AllowAdd", false}, {"ReadOnly", false}, {"Switch73", false}}},
    {K::kGrid, "AccpacGrid", true, true, true, {{"Rows", 0}, {"Row", 0}, {"Col", 0}, {"TopRow", 1}, {"Redraw", true}, {"AllowAdd", false}, {"ReadOnly", false}, {"Switch73", false}}},
    {K::kPeriodPicker, "AccpacPeriodPicker", true, true, true,
     {{"Year", 0}, {"Period", 0}, {"Ledger", ""}, {"Text", ""}, {"BackColor", 0},
      {"ForeColor", 0}}},
    {K::kOptionalFieldGrid, "AccpacOptionalFieldGrid", true, true, true,
     {{"Rows", 0}, {"Row", 0}, {"Col", 0}, {"TopRow", 1}, {"Redraw", true}, {"AllowAdd", false}, {"ReadOnly", false}, {"Switch73", false}}},
};

// A kind without a row gets the first one, Form's. A new kind therefore needs its own row, and
// Form must stay first.
const KindRow& Row(ControlKind kind) {
  for (const KindRow& r : kKinds) {
    if (r.kind == kind) return r;
  }
  return kKinds[0];
}

// Expects the name in upper case already. Set alone asks this; the constructor and SetQuietly
// write these properties freely.
bool ReadOnly(std::string_view upper) {
  return upper == "NAME" || upper == "INDEX" || upper == "HWND";
}

}  // namespace

std::string Upper(std::string_view text) {
  std::string out(text);
  // toupper is undefined for negative char values, hence the cast to unsigned char first.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string_view KindName(ControlKind kind) { return Row(kind).name; }

// A kind has a font unless it is listed, so a new kind without one must be added here. This does
// not follow the window column: a Label has a font but no window, a Toolbar a window but no font.
bool HasFont(ControlKind kind) {
  switch (kind) {
    case K::kMenu:
    case K::kDataSource:
    case K::kCommonDialog:
    case K::kFieldGroup:
    case K::kLine:
    case K::kHScrollBar:
    case K::kVScrollBar:
    case K::kImage:
    case K::kImageList:
    case K::kProgressBar:
    case K::kShape:
    case K::kSlider:
    case K::kTimer:
    case K::kToolbar:
    case K::kUpDown:
      return false;
    default:
      return true;
  }
}

bool HasHeaderFont(ControlKind kind) {
  return kind == K::kViewList || kind == K::kGrid || kind == K::kOptionalFieldGrid;
}

// Property names match in any case. The checks on Size and Weight come before the assignment, so a
// refused value leaves the font as it was.
void Font::Set(std::string_view property, const Value& value) {
  const std::string p = Upper(property);
  if (p == "NAME") {
    name = value.Text();
  } else if (p == "SIZE") {
    if (!value.is_numeric() || value.Number() <= 0) Raise(380, "Font");
    size = value.Number();
  } else if (p == "BOLD") {
    bold = value.Bool();
    // Keeps weight and bold in step and replaces a finer weight: on a font of weight 900, setting
    // Bold to true gives 700.
    weight = bold ? 700 : 400;
  } else if (p == "ITALIC") {
    italic = value.Bool();
  } else if (p == "UNDERLINE") {
    underline = value.Bool();
  } else if (p == "STRIKETHROUGH" || p == "STRIKETHRU") {
    strikethrough = value.Bool();
  } else if (p == "WEIGHT") {
    if (!value.is_numeric() || value.Int() <= 0 || value.Int() > 1000) Raise(380, "Font");
    weight = static_cast<std::int16_t>(value.Int());
    // The other direction of the same rule: weight 600 clears bold, 700 and above set it.
    bold = weight >= 700;
  } else if (p == "CHARSET") {
    charset = static_cast<std::int16_t>(value.Int());
  } else {
    Raise(kErrUnknownProperty, "Font");
  }
}
bool HasGeometry(ControlKind kind) { return Row(kind).geometry; }
bool HasWindow(ControlKind kind) { return Row(kind).window; }

// Fills the bag in order: common properties, geometry, window, then the kind's own. Which names
// exist is largely settled here, since Get and Set raise for a name that is not in the bag.
Control::Control(Form* form, ControlKind kind, std::string name, int index, Control* container)
    : form_(form), kind_(kind), name_(std::move(name)), index_(index), container_(container) {
  const KindRow& row = Row(kind);
  // Writes straight into the map under the upper-case name, without the checks of Set and without
  // calling Changed.
  auto put = [this](const char* n, Value v) { properties_[Upper(n)] = std::move(v); };
  put("Name", name_);
  // A control outside an array has no Index at all, so reading it raises.
  if (index_ != kNoIndex) put("Index", index_);
  put("Tag", "");
  if (kind != K::kCommonDialog && kind != K::kImageList && kind != K::kDataSource &&
      kind != K::kFieldGroup) {
    put("Enabled", true);
    // Forms and user controls start hidden, other kinds visible. A timer has no Visible, which
    // EffectiveVisible takes as visible.
    if (kind != K::kTimer) put("Visible", kind != K::kForm && kind != K::kUserControl);
  }
  if (row.geometry) {
    for (const char* g : {"Left", "Top", "Width", "Height"}) put(g, 0.0);
    put("RightToLeft", false);
  }
  if (row.window) {
    // Without a form there is no desktop to number the window; the id 0 keeps such a control from
    // taking the focus.
    window_ = form != nullptr ? form->desktop().NewWindowId() : 0;
    put("hWnd", window_);
    if (kind != K::kForm && kind != K::kUserControl) {
      // The number of controls the form lists at this moment, so the order of creation gives the
      // first tab order: with four listed, the new one gets 4.
      put("TabIndex", form != nullptr ? static_cast<int>(form->Controls().size()) : 0);
      // Left out, not set to false, for a window without a tab stop; CanTakeFocus asks Has first
      // for that reason.
      if (row.tab_stop) put("TabStop", true);
      put("ToolTipText", "");
      // The help context F1 shows for the control (0: its container's).
      put("HelpContextID", 0);
    }
  }
  for (const auto& [n, v] : row.extra) put(n, v);
  has_font_ = HasFont(kind);
  has_header_font_ = HasHeaderFont(kind);
}

void Control::SetFont(const Font& font) {
  if (!has_font_) Raise(kErrUnknownProperty, name_);
  // An equal font ends here, so Changed runs for real changes alone.
  if (font_ == font) return;
  font_ = font;
  Changed("FONT");
}

void Control::SetHeaderFont(const Font& font) {
  if (!has_header_font_) Raise(kErrUnknownProperty, name_);
  if (header_font_ == font) return;
  header_font_ = font;
  Changed("HEADERFONT");
}

Control::~Control() = default;

namespace {
// Folds a to z and nothing else, whatever the locale; other bytes compare as they are.
char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  }
  return true;
}
}  // namespace

// Orders names without regard to case, so a lookup by "Left" finds the key "LEFT" without building
// an upper-case copy. On a common beginning the shorter name comes first: "Tab" before "TABS".
bool Control::NoCaseLess::operator()(std::string_view a, std::string_view b) const {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char x = UpperChar(a[i]), y = UpperChar(b[i]);
    // Compared as unsigned, so bytes above 127 sort after ASCII whether or not char is signed.
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  return a.size() < b.size();
}

// A computed value wins over the stored one, but the name must be in the bag all the same: the
// lookup comes first and raises when it fails.
Value Control::Get(std::string_view property) const {
  auto it = properties_.find(property);
  if (it == properties_.end()) Raise(kErrUnknownProperty, name_);
  // Passes the stored key, not the caller's spelling, so Computed sees the name in the case it was
  // stored in.
  if (Value computed; Computed(it->first, &computed)) return computed;
  return it->second;
}

bool Control::Has(std::string_view property) const {
  return properties_.find(property) != properties_.end();
}

// The form of Get for names a kind may lack: it answers false instead of raising and leaves *value
// alone.
bool Control::TryGet(std::string_view property, Value* value) const {
  auto it = properties_.find(property);
  if (it == properties_.end()) return false;
  if (!Computed(it->first, value)) *value = it->second;
  return true;
}

// Every check comes before the store, so a raise leaves the old value in place. Changed runs after
// it and can read the new value through Get.
void Control::Set(std::string_view property, Value value) {
  const std::string upper = Upper(property);
  auto it = properties_.find(upper);
  if (it == properties_.end()) Raise(kErrUnknownProperty, name_);
  // With a null target, Computed is asked just whether it supplies this property; such a property
  // cannot be set.
  if (ReadOnly(upper) || Computed(upper, nullptr)) Raise(383, name_);
  if ((upper == "WIDTH" || upper == "HEIGHT") && value.Number() < 0) Raise(380, name_);
  // Storing the value already there is no change and does not reach Changed.
  if (it->second == value) return;
  it->second = std::move(value);
  Changed(upper);
}

// Skips the checks of Set and the call of Changed, and adds the property when the kind lacks it,
// so callers must be sure of the name. The input methods below use it where the event they fire is
// the notice.
void Control::SetQuietly(std::string_view property, Value value) {
  properties_[Upper(property)] = std::move(value);
}

std::vector<std::string> Control::PropertyNames() const {
  std::vector<std::string> names;
  for (const auto& [n, v] : properties_) names.push_back(n);
  return names;
}

void Control::Move(double left, double top, double width, double height) {
  // Checked before the first Set, or a negative height would raise with the control already moved.
  // Each of the four that differs calls Changed on its own.
  if (width < 0 || height < 0) Raise(380, name_);
  Set(props::kLeft, left);
  Set(props::kTop, top);
  Set(props::kWidth, width);
  Set(props::kHeight, height);
}

void Control::Move(double left, double top, double width) {
  if (width < 0) Raise(380, name_);
  Set(props::kLeft, left);
  Set(props::kTop, top);
  Set(props::kWidth, width);
}

// One hidden container hides everything inside it. The chain of containers need not end at the
// form, so the form is asked separately, through shown(); for the form itself its own Visible
// decides.
bool Control::EffectiveVisible() const {
  Value visible;
  for (const Control* c = this; c != nullptr; c = c->container_) {
    if (c->TryGet(props::kVisible, &visible) && !visible.Bool()) return false;
  }
  return form_ == nullptr || form_ == this || form_->shown();
}

bool Control::EffectiveEnabled() const {
  Value enabled;
  for (const Control* c = this; c != nullptr; c = c->container_) {
    // A kind without Enabled, such as an image list, does not disable what it holds or itself.
    if (c->TryGet(props::kEnabled, &enabled) && !enabled.Bool()) return false;
  }
  return form_ == nullptr || form_ == this || form_->Get(props::kEnabled).Bool();
}

bool Control::CanTakeFocus() const {
  // The order matters: Get would raise for a frame, which has a window but no TabStop, so Has
  // comes before it.
  return window_ != 0 && Has(props::kTabStop) && Get(props::kTabStop).Bool() && EffectiveVisible() &&
         EffectiveEnabled();
}

// An event has one handler, and a later call replaces it. Listen adds any number of listeners
// beside it.
void Control::On(std::string event, Handler handler) {
  handlers_[Upper(event)] = std::move(handler);
}

bool Control::Handles(std::string_view event) const {
  return handlers_.find(event) != handlers_.end();
}

int Control::Listen(std::string event, Handler listener) {
  listeners_.push_back({next_listener_, Upper(event), std::move(listener)});
  // Ids count up and are not given out again after Unlisten, so an old id cannot remove a newer
  // listener.
  return next_listener_++;
}

void Control::Unlisten(int id) {
  std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void Control::RunHandler(const Handler& handler, Event& e) {
  // A handler's failure stays here: it is its screen's current error.
  try {
    handler(e);
  } catch (...) {
    if (form_ != nullptr) {
      // Catch comes first: it records the exception that current() hands to the desktop in the
      // next line.
      form_->errors().Catch(std::current_exception());
      form_->desktop().NoteUnhandled(form_->errors().current());
    }
  }
}

// Runs the handler first, then the listeners in the order they were added. All get the same Event,
// so each sees what the ones before it changed in the arguments, and the caller reads the outcome
// from the returned copy.
Event Control::Fire(std::string_view event, std::vector<Value> args) {
  Event e{std::string(event), std::move(args)};
  // The handlers run from copies: one may replace or remove itself or
  // another while it runs. Without listeners (a grid's cell events, fired
  // for every cell drawn) the one handler is copied without a list.
  const auto it = handlers_.find(event);
  const bool listened = std::any_of(listeners_.begin(), listeners_.end(),
                                    [&](const Listener& l) { return SameNoCase(l.event, event); });
  if (!listened) {
    if (it != handlers_.end()) {
      const Handler handler = it->second;
      RunHandler(handler, e);
    }
    return e;
  }
  std::vector<Handler> run;
  // A listener removed during this firing still runs once more, since the list is complete before
  // the first call.
  if (it != handlers_.end()) run.push_back(it->second);
  for (const Listener& l : listeners_) {
    if (SameNoCase(l.event, event)) run.push_back(l.handler);
  }
  for (const Handler& handler : run) RunHandler(handler, e);
  return e;
}

// Looks the handlers up once for an event that is run many times. Handlers set or removed later
// are not noticed, and the control must outlive the result, which keeps a plain pointer to it.
PreparedEvent Control::Prepare(std::string_view event) {
  PreparedEvent prepared;
  prepared.control_ = this;
  prepared.event_.name = std::string(event);
  if (const auto it = handlers_.find(event); it != handlers_.end()) {
    prepared.run_.push_back(it->second);
  }
  for (const Listener& l : listeners_) {
    if (SameNoCase(l.event, event)) prepared.run_.push_back(l.handler);
  }
  return prepared;
}

Event& PreparedEvent::Run() {
  // The same Event serves every run, so arguments a handler changed stay changed until the caller
  // sets them again.
  for (const Handler& handler : run_) control_->RunHandler(handler, event_);
  return event_;
}

void Control::Click() {
  if (kind_ == K::kCheckBox) {
    // 1 becomes 0 and any other value becomes 1, so a box at 2 goes to 1.
    Set(props::kValue, Get(props::kValue).Int() == 1 ? 0 : 1);
  } else if (kind_ == K::kOptionButton && form_ != nullptr) {
    // The other buttons of its container (or the form) go off.
    for (Control* c : form_->Controls()) {
      // Buttons group by their direct container; those without one form a group of their own. The
      // ones switched off get neither Changed nor a Click event.
      if (c != this && c->kind_ == K::kOptionButton && c->container_ == container_) {
        c->SetQuietly(props::kValue, false);
      }
    }
    Set(props::kValue, true);
  }
  // Fires for every kind, also when an option button was already on. The new value is stored by
  // then, so a handler reads the state after the click.
  Fire(events::kClick);
}

// Replaces the whole text; it does not append. Typing the text already there fires no Change
// event.
void Control::Type(std::string_view text) {
  if (!Has(props::kText)) Raise(kErrUnknownProperty, name_);
  if (Get(props::kText).Text() == text) return;
  SetQuietly(props::kText, std::string(text));
  Fire(events::kChange);
}

void Control::Key(int key_code, int shift) { Fire(events::kKeyDown, {key_code, shift}); }

void Control::Button(std::int32_t) { Raise(kErrUnknownProperty, name_); }

// The row is the tab or list item, counted from 0; the column and the text are not used here.
void Control::Cell(CellAction action, int row, int, std::string_view) {
  // A tab control and a tab strip select a tab; the Click event passes the
  // tab shown before.
  if (action == CellAction::kClick &&
      (kind_ == K::kTabControl || kind_ == K::kTabStrip)) {
    const char* property = kind_ == K::kTabControl ? "Tab" : "SelectedItem";
    // Read before the store below, or the event would pass the new tab as the previous one.
    const Value previous = Get(property);
    // A tab control keeps its count in the Tabs property, a tab strip has one tab for each item.
    // With 3 tabs, rows 0 to 2 are accepted.
    const int count =
        kind_ == K::kTabControl ? Get(props::kTabs).Int() : static_cast<int>(items_.size());
    if (row < 0 || row >= count) {
      Raise(kErrInvalidCall, name_);
    }
    SetQuietly(property, row);
    Fire(events::kClick, {previous});
    return;
  }
  // A combo box or list box: the user picks an item of its list.
  if (action == CellAction::kClick && (kind_ == K::kComboBox || kind_ == K::kListBox)) {
    // Guards the index into items_ below; an empty list refuses every row.
    if (row < 0 || row >= static_cast<int>(items_.size())) Raise(kErrInvalidCall, name_);
    // ListIndex and Text move together before the event, so a Click handler finds both on the
    // picked item.
    SetQuietly(props::kListIndex, row);
    SetQuietly(props::kText, items_[static_cast<std::size_t>(row)]);
    Fire(events::kClick);
    return;
  }
  Raise(kErrUnknownProperty, name_);
}

// Called after Set, SetFont or SetHeaderFont stored a different value, with the name in upper
// case; a plain control has nothing to do then.
void Control::Changed(std::string_view) {}

}  // namespace host::ui
