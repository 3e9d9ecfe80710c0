// The object model a screen publishes to macros: its data sources wrapped in
// ACCPACDSControl, its controls in ACCPACControl (with ACCPACCustCtl for the
// ones customization may hide), held in the keyed collections
// ACCPACDSControls, ACCPACControls, ACCPACCustCtls and ACCPACDBLinks.
//
// Wrapper members run in resume mode: they never unwind. A failure is left
// as the screen's current error with the wrapper's description (Error #n -
// title (class) [kind: label] ...) and the member answers the neutral value
// (False, 0, "", an empty Value, null). A wrapper without its object does
// nothing and reports nothing. The forwarded data-source members and their
// failure texts are one table (kDSMembers); the screen's own code never calls
// a wrapper: it works with its controls and data sources directly.
//
// A control is enabled (visible) exactly when its four enabled (visible)
// flags are all True: template (the shell), UI (the screen), macro and
// customization. Every flag change puts that AND on the control.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/ui/control.h"
#include "host/ui/data_source.h"
#include "host/ui/error.h"
#include "host/ui/value.h"
#include "system_manager.h"

namespace screens::framework {

using host::ui::Value;

// A control's name as macros see it: "NAME(i)" in a control array.
std::string IndexedName(const host::ui::Control& c);

// ---- ACCPACControl

// The four parties that each hold a visible and an enabled flag.
enum class Party { kCust, kMacro, kTmpl, kUI };

class ACCPACControl {
 public:
  explicit ACCPACControl(host::ui::ErrorState& errors) : errors_(&errors) {}

  // Framework-internal.
  host::ui::Control* WrappedControl();
  // Attach: takes the control when none is wrapped yet.
  void SetWrappedControl(host::ui::Control* control);
  void SetTabStop(bool tab_stop);
  // The AND of the four flags on the control; a failure unwinds.
  void ApplyEnabled();
  void ApplyVisible();
  // The flags: a get answers False with no control; a set stores the flag
  // and applies it (nothing at all with no control).
  bool EnabledFlag(Party party) const;
  bool VisibleFlag(Party party) const;
  void SetEnabledFlag(Party party, bool on);
  void SetVisibleFlag(Party party, bool on);

  // Published.
  host::ui::Control* GetControl();
  void Move(float left, float top);
  void SetFocus();
  // The name, with "(index)" for an element of a control array.
  std::string Name();
  // The caption; for a field edit control with an empty caption, its texts
  // in the order its ControlType says.
  std::string Caption();
  void SetCaption(std::string_view caption);
  host::ui::Control* Container();
  bool Enabled();
  bool Visible();
  float Left() { return Geometry("Left"); }
  float Top() { return Geometry("Top"); }
  float Width() { return Geometry("Width"); }
  float Height() { return Geometry("Height"); }
  void SetLeft(float v) { SetGeometry("Left", v); }
  void SetTop(float v) { SetGeometry("Top", v); }
  void SetWidth(float v) { SetGeometry("Width", v); }
  void SetHeight(float v) { SetGeometry("Height", v); }
  std::int16_t TabIndex();
  void SetTabIndex(std::int16_t index);
  // False for a control that has none, without a report.
  bool TabStop();
  // Text of a combo box, list box or text box; Value of any other control.
  Value GetValue();
  void SetValue(const Value& value);

  bool MacroEnabledFlag() const { return EnabledFlag(Party::kMacro); }
  bool MacroVisibleFlag() const { return VisibleFlag(Party::kMacro); }
  void SetMacroEnabledFlag(bool on) { SetEnabledFlag(Party::kMacro, on); }
  void SetMacroVisibleFlag(bool on) { SetVisibleFlag(Party::kMacro, on); }
  bool UIEnabledFlag() const { return EnabledFlag(Party::kUI); }
  bool UIVisibleFlag() const { return VisibleFlag(Party::kUI); }
  void SetUIEnabledFlag(bool on) { SetEnabledFlag(Party::kUI, on); }
  void SetUIVisibleFlag(bool on) { SetVisibleFlag(Party::kUI, on); }

 private:
  float Geometry(const char* property);
  void SetGeometry(const char* property, float value);
  // Runs `work` in resume mode; on a failure reports it with the label.
  template <typename T>
  T Member(std::string_view label, std::int16_t kind, T neutral, const std::function<T()>& work,
           std::string_view extra = {});
  void Report(std::string_view label, std::int16_t kind, std::string_view extra);

  host::ui::ErrorState* errors_;
  host::ui::Control* control_ = nullptr;
  bool enabled_[4] = {true, true, true, true};
  bool visible_[4] = {true, true, true, true};
};

// ---- ACCPACCustCtl: the customization view of an ACCPACControl

class ACCPACCustCtl {
 public:
  explicit ACCPACCustCtl(host::ui::ErrorState& errors) : errors_(&errors) {}
  void SetWrappedACtl(ACCPACControl* control);
  ACCPACControl* wrapped() const { return control_; }
  bool EnabledFlag();
  bool VisibleFlag();
  void SetEnabledFlag(bool on);
  void SetVisibleFlag(bool on);
  std::string Name();
  std::string Caption();
  bool Enabled();
  bool Visible();
  // The wrapped control's name for a failure title, the pending failure kept.
  std::string ErrPreserveGetName();

 private:
  void Report(std::string_view label, std::int16_t kind, bool name_member = false);

  host::ui::ErrorState* errors_;
  ACCPACControl* control_ = nullptr;
};

// ---- ACCPACDSControl

// A forwarded data-source member: its name, kind and failure argument text
// ("{1}" .. "{n}" stand for the arguments as text).
struct DSMember {
  const char* name;
  std::int16_t kind;
  const char* argument_text;
  Value (*call)(host::ui::DataSource& ds, const std::vector<Value>& args);
};
extern const std::vector<DSMember> kDSMembers;
// The labels of the property sets that have one ("Order = " ...).
extern const std::vector<std::string_view> kDSLetProperties;

class ACCPACDSControl {
 public:
  explicit ACCPACDSControl(host::ui::ErrorState& errors) : errors_(&errors) {}
  // Attach once; a second data source is ignored.
  void SetupInstance(host::ui::DataSource* ds);
  host::ui::DataSource* GetControl() const { return ds_; }
  // The data source's name, "(index)" for an element of a control array.
  std::string Name();

  // A method of kDSMembers, or else a property get, by name.
  Value Invoke(std::string_view member, const std::vector<Value>& args = {});
  // A property let: the label is the property and " = " and the value.
  void Let(std::string_view property, const Value& value);

  // The relayed events: a handler on the wrapper gets the data source's
  // arguments (pStatus by reference: changing it cancels as on the data
  // source). Only while a data source is wrapped.
  void On(std::string event, host::ui::Handler handler);

 private:
  host::ui::ErrorState* errors_;
  host::ui::DataSource* ds_ = nullptr;
};

// ---- The collections: ordered, optional unique keys compared without
// regard to case, items by 1-based position or by key.

template <typename T>
class ACCPACCollection {
 public:
  explicit ACCPACCollection(std::string class_name) : class_name_(std::move(class_name)) {}

  // Item, Count, Remove raise (throw) with the decorated description.
  T& Item(const Value& vntIndexKey) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
  void Remove(const Value& vntIndexKey);
  // The elements in order (NewEnum).
  std::vector<T*> Elements() const;
  // The element of that key (a wrapper's name, "(i)" for an array
  // element), or null; never raises.
  T* Find(std::string_view key) const;
  // Adds under `key` (none when empty); 457 for a key in use.
  T& AddKeyed(std::shared_ptr<T> element, std::string key);
  const std::string& class_name() const { return class_name_; }

 private:
  std::size_t Position(const Value& vntIndexKey, const char* member) const;
  [[noreturn]] void Fail(const host::ui::UiError& error, const std::string& member_lines) const;

  std::string class_name_;
  std::vector<std::pair<std::string, std::shared_ptr<T>>> items_;  // upper-case keys
};

class ACCPACDSControls : public ACCPACCollection<ACCPACDSControl> {
 public:
  explicit ACCPACDSControls(host::ui::ErrorState& errors)
      : ACCPACCollection("ACCPACDSControls"), errors_(&errors) {}
  // In resume mode: a failure is left current (decorated) and answers null.
  ACCPACDSControl* Add(host::ui::DataSource* ds);

 private:
  host::ui::ErrorState* errors_;
};

class ACCPACControls : public ACCPACCollection<ACCPACControl> {
 public:
  explicit ACCPACControls(host::ui::ErrorState& errors)
      : ACCPACCollection("ACCPACControls"), errors_(&errors) {}
  ACCPACControl* Add(host::ui::Control* control);

 private:
  host::ui::ErrorState* errors_;
};

class ACCPACCustCtls : public ACCPACCollection<ACCPACCustCtl> {
 public:
  explicit ACCPACCustCtls(host::ui::ErrorState& errors)
      : ACCPACCollection("ACCPACCustCtls"), errors_(&errors) {}
  ACCPACCustCtl* Add(ACCPACControl* control);

 private:
  host::ui::ErrorState* errors_;
};

// The description AddHelper raises with.
std::string AddHelperDescription(std::string_view class_name, std::string_view description);

}  // namespace screens::framework
