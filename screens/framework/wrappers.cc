// The published wrappers of a screen's controls and data sources and their
// collections.
#include "wrappers.h"

#include "host/desktop/session_manager.h"
#include "host/services/session.h"
#include "host/ui/field_edit.h"
#include "host/ui/form.h"

namespace screens::framework {

namespace ui = host::ui;
using ui::Control;
using ui::ControlKind;
using ui::DataSource;
using ui::UiError;

namespace {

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

// The control's name as macros see it: "NAME(i)" in a control array.
std::string IndexedName(const Control& c) {
  if (c.index() == ui::kNoIndex) return c.name();
  return c.name() + "(" + std::to_string(c.index()) + ")";
}

}  // namespace

// ---- ACCPACControl

void ACCPACControl::Report(std::string_view label, std::int16_t kind, std::string_view extra) {
  CtlACCPACErrorHandler(*errors_, label, kind, control_ != nullptr ? control_->name() : "",
                        extra);
}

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
  if (control_ == nullptr) control_ = control;
}

void ACCPACControl::SetTabStop(bool tab_stop) {
  Member<bool>("TabStop = " + BoolText(tab_stop), kProcPropertyLet, false, [&] {
    control_->Set(ui::props::kTabStop, tab_stop);
    return true;
  });
}

void ACCPACControl::ApplyEnabled() {
  if (control_ == nullptr) return;
  control_->Set(ui::props::kEnabled, enabled_[0] && enabled_[1] && enabled_[2] && enabled_[3]);
}

void ACCPACControl::ApplyVisible() {
  if (control_ == nullptr) return;
  control_->Set(ui::props::kVisible, visible_[0] && visible_[1] && visible_[2] && visible_[3]);
}

bool ACCPACControl::EnabledFlag(Party party) const {
  return control_ != nullptr && enabled_[PartyIndex(party)];
}
bool ACCPACControl::VisibleFlag(Party party) const {
  return control_ != nullptr && visible_[PartyIndex(party)];
}

void ACCPACControl::SetEnabledFlag(Party party, bool on) {
  if (control_ == nullptr) return;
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
  if (!caption.empty() || control_ == nullptr || errors_->current().set()) return caption;
  if (control_->kind() != ControlKind::kFieldEdit) return {};
  // A field edit control's caption is its first text that is not empty, in
  // the order its ControlType gives.
  try {
    auto* fec = static_cast<ui::FieldEditControl*>(control_);
    const std::int32_t type = fec->Get("ControlType").Int();
    auto text = [&] { return fec->Get(ui::props::kText).Text(); };
    auto left = [&] { return fec->Get("LeftLabel").Text(); };
    auto right = [&] { return fec->Get("RightLabel").Text(); };
    auto description = [&] { return fec->FieldDescription(); };
    std::vector<std::function<std::string()>> order;
    if (type == 2 || type == 3 || type == 6) {
      order = {text, left, right, description};
    } else {
      order = {left, right, description, text};
    }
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
    if (e.error().number == ui::kErrUnknownProperty) return false;
    errors_->Catch(std::current_exception());
  } catch (...) {
    errors_->Catch(std::current_exception());
  }
  Report("TabStop", kProcPropertyGet, {});
  return false;
}

namespace {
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
  const UiError kept = errors_->current();
  if (!kept.set()) return {};
  std::string name = control_ != nullptr ? control_->Name() : std::string();
  errors_->Set(kept);
  return name;
}

void ACCPACCustCtl::Report(std::string_view label, std::int16_t kind, bool name_member) {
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

std::string ACCPACCustCtl::Name() { return control_ != nullptr ? control_->Name() : ""; }
std::string ACCPACCustCtl::Caption() { return control_ != nullptr ? control_->Caption() : ""; }
bool ACCPACCustCtl::Enabled() { return control_ != nullptr && control_->Enabled(); }
bool ACCPACCustCtl::Visible() { return control_ != nullptr && control_->Visible(); }

// ---- ACCPACDSControl

namespace {

std::vector<std::string> Texts(const Value& v) {
  // A list of field IDs: a text of names separated by commas.
  std::vector<std::string> out;
  std::string t = v.Text();
  std::size_t start = 0;
  for (std::size_t at; (at = t.find(',', start)) != std::string::npos; start = at + 1) {
    out.push_back(t.substr(start, at - start));
  }
  if (!t.empty()) out.push_back(t.substr(start));
  return out;
}

Value A(const std::vector<Value>& args, std::size_t i) {
  return i < args.size() ? args[i] : Value();
}

}  // namespace

#define QM_DS_SUB(NAME, ARGS, BODY) \
  {NAME, kProcSub, ARGS, [](DataSource& ds, const std::vector<Value>& a) -> Value { \
     (void)a;                                                                        \
     BODY;                                                                           \
     return Value();                                                                 \
   }}
#define QM_DS_FN(NAME, ARGS, BODY) \
  {NAME, kProcFunction, ARGS, [](DataSource& ds, const std::vector<Value>& a) -> Value { \
     (void)a;                                                                             \
     return BODY;                                                                         \
   }}

const std::vector<DSMember> kDSMembers = {
    QM_DS_SUB("BlkPut", "Arguments: FieldIDs (Variant), pValues (Variant), Verify = {3}",
              ds.BlkPut(Texts(A(a, 0)),
                        [&] {
                          std::vector<Value> v;
                          for (const std::string& t : Texts(A(a, 1))) v.emplace_back(t);
                          return v;
                        }(),
                        A(a, 2).Bool())),
    QM_DS_SUB("Browse", "Arguments: bstrFilter = {1}, Ascending = {2}",
              ds.Browse(A(a, 0).Text(), A(a, 1).Bool())),
    QM_DS_SUB("Cancel", "", ds.Cancel()),
    QM_DS_SUB("Delete", "", ds.Delete()),
    QM_DS_SUB("FilterDelete", "Arguments: bstrFilter = {1}, strictness = {2}",
              ds.FilterDelete(A(a, 0).Text(), A(a, 1).Int())),
    QM_DS_SUB("FilterSelect",
              "Arguments: bstrFilter = {1},\r\n             Ascending = {2}, lOrder = {3}, "
              "Origin = {4}",
              ds.FilterSelect(A(a, 0).Text(), A(a, 1).Bool(), A(a, 2).Int(), A(a, 3).Int())),
    QM_DS_SUB("Init", "", ds.Init()),
    QM_DS_SUB("InitPrimaryKeyFields", "Argument: Bookmark (Variant)",
              ds.InitPrimaryKeyFields(A(a, 0))),
    QM_DS_SUB("Insert", "", ds.Insert()),
    QM_DS_SUB("Post", "", ds.Post()),
    QM_DS_SUB("Process", "", ds.Process()),
    QM_DS_SUB("RecordClear", "", ds.RecordClear()),
    QM_DS_SUB("RecordGenerate", "Argument: bInsert = {1}", ds.RecordGenerate(A(a, 0).Bool())),
    QM_DS_SUB("ResetRecordNumbers", "", ds.ResetRecordNumbers()),
    QM_DS_SUB("RevisionCancel", "Argument: level = {1}", ds.RevisionCancel(A(a, 0).Int())),
    QM_DS_SUB("RevisionPost", "Argument: level = {1}", ds.RevisionPost(A(a, 0).Int())),
    QM_DS_SUB("SetFireEvents", "Argument: FireEvents = {1}", ds.SetFireEvents(A(a, 0).Bool())),
    QM_DS_SUB("TableEmpty", "", ds.TableEmpty()),
    QM_DS_SUB("UnLockView", "", ds.UnLockView()),
    QM_DS_SUB("UnregisterLookup", "Argument: Cookie = {1}", ds.UnregisterLookup(A(a, 0).Int())),
    QM_DS_SUB("Update", "", ds.Update()),
    QM_DS_SUB("Verify", "", ds.Verify()),
    QM_DS_FN("BlkGet", "Argument: FieldIDs (Variant)", [&] {
      std::string joined;
      for (const Value& v : ds.BlkGet(Texts(A(a, 0)))) joined += (joined.empty() ? "" : ",") + v.Text();
      return Value(joined);
    }()),
    QM_DS_FN("CloneEx", "Argument: Activate = {1}", Value(ds.CloneEx(A(a, 0).Bool()).name())),
    QM_DS_FN("Clone", "", Value(ds.Clone().name())),
    QM_DS_FN("Fetch", "", Value(ds.Fetch())),
    QM_DS_FN("FetchLock", "", Value(ds.FetchLock())),
    QM_DS_FN("FilterCount", "Arguments: bstrFilter = {1}, lOrder = {2}",
             Value(ds.FilterCount(A(a, 0).Text(), A(a, 1).Int()))),
    QM_DS_FN("FilterFetch", "Argument: bLock = {1}", Value(ds.FilterFetch(A(a, 0).Bool()))),
    QM_DS_FN("GetComposedView", "Argument: bstrName = {1}", [&] {
      DataSource* c = ds.GetComposedView(A(a, 0).Text());
      return c != nullptr ? Value(c->name()) : Value();
    }()),
    QM_DS_FN("GetLookupValue", "Argument: Cookie = {1}", ds.GetLookupValue(A(a, 0).Int())),
    QM_DS_FN("GoBottom", "", Value(ds.GoBottom())),
    QM_DS_FN("GoNext", "", Value(ds.GoNext())),
    QM_DS_FN("GoPrev", "", Value(ds.GoPrev())),
    QM_DS_FN("GoTop", "", Value(ds.GoTop())),
    QM_DS_FN("GoToBookMark", "Argument: pBookMark (Variant)", Value(ds.GoToBookMark(A(a, 0)))),
    QM_DS_FN("GoToRecordNumber", "Argument: lRecordNumber = {1}",
             Value(ds.GoToRecordNumber(A(a, 0).Int()))),
    QM_DS_FN("Read", "", Value(ds.Read())),
    QM_DS_FN("ReadLock", "", Value(ds.ReadLock())),
    QM_DS_FN("RegisterLookup",
             "Arguments: SourceFieldIDOrArrayOfIDs (Variant), TargetViewID = {2},\r\n"
             "             TargetViewOrder = {3}, TargetDBLinkType = {4},\r\n"
             "             TargetFieldIDOrArrayOfIDs (Variant), TargetLookupFieldID = {6}",
             Value(ds.RegisterLookup(Texts(A(a, 0)), A(a, 1).Text(), A(a, 2).Int(),
                                     Texts(A(a, 4)), A(a, 5).Text()))),
    QM_DS_FN("RegisterLookupInstance",
             "Arguments: SourceFieldIDOrArrayOfIDs (Variant), TargetViewID = {2},\r\n"
             "             TargetViewOrder = {3}, TargetDBLinkType = {4},\r\n"
             "             TargetFieldIDOrArrayOfIDs (Variant), TargetLookupFieldID = {6},\r\n"
             "             (Other Optional Arguments)",
             Value(ds.RegisterLookupInstance(Texts(A(a, 0)), A(a, 1).Text(), A(a, 2).Int(),
                                             Texts(A(a, 4)), A(a, 5).Text()))),
    QM_DS_FN("ReloadPropertyFilter", "", Value(ds.ReloadPropertyFilter())),
    QM_DS_FN("RevisionExists", "Argument: level = {1}", Value(ds.RevisionExists(A(a, 0).Int()))),
    QM_DS_FN("RevisionUnposted", "Argument: level = {1}",
             Value(ds.RevisionUnposted(A(a, 0).Int()))),
};

#undef QM_DS_SUB
#undef QM_DS_FN

const std::vector<std::string_view> kDSLetProperties = {
    "Order", "FireOnKeyChanged", "FireOnKeyChanging", "FireOnRecordChanged",
    "FireOnRecordChanging", "ReferentialIntegrity", "SystemAccess"};

namespace {

std::string ArgumentText(const char* format, const std::vector<Value>& args) {
  std::string out = format;
  for (std::size_t i = 0; i < 9; ++i) {
    const std::string mark = "{" + std::to_string(i + 1) + "}";
    if (std::size_t at = out.find(mark); at != std::string::npos) {
      out.replace(at, mark.size(), A(args, i).Text());
    }
  }
  return out;
}

// The data source's session errors on its desktop's error display.
std::function<void()> ShowSessionErrors(DataSource* ds) {
  return [ds] {
    if (ds->session() != nullptr && ds->form() != nullptr) {
      ds->form()->desktop().ShowErrors(ds->session()->errors());
    }
  };
}

const DSMember* FindMember(std::string_view name) {
  for (const DSMember& m : kDSMembers) {
    if (ui::Upper(m.name) == ui::Upper(name)) return &m;
  }
  return nullptr;
}

}  // namespace

void ACCPACDSControl::SetupInstance(DataSource* ds) {
  if (ds_ == nullptr) ds_ = ds;
}

std::string ACCPACDSControl::Name() { return ds_ != nullptr ? IndexedName(*ds_) : ""; }

Value ACCPACDSControl::Invoke(std::string_view member, const std::vector<Value>& args) {
  if (ds_ == nullptr) return Value();
  const DSMember* m = FindMember(member);
  try {
    if (m != nullptr) return m->call(*ds_, args);
    return ds_->Get(member);
  } catch (...) {
    errors_->Catch(std::current_exception());
    DSACCPACErrorHandler(
        *errors_, ShowSessionErrors(ds_),
        m != nullptr ? m->name : member, m != nullptr ? m->kind : static_cast<std::int16_t>(kProcPropertyGet), ds_->name(),
        m != nullptr ? ArgumentText(m->argument_text, args) : std::string());
    return Value();
  }
}

void ACCPACDSControl::Let(std::string_view property, const Value& value) {
  if (ds_ == nullptr) return;
  try {
    ds_->Set(property, value);
  } catch (...) {
    errors_->Catch(std::current_exception());
    DSACCPACErrorHandler(
        *errors_, ShowSessionErrors(ds_),
        std::string(property) + " = " + value.Text(), kProcPropertyLet, ds_->name(), {});
  }
}

void ACCPACDSControl::On(std::string event, ui::Handler handler) {
  if (ds_ != nullptr) ds_->Listen(std::move(event), std::move(handler));
}

// ---- Collections

std::string AddHelperDescription(std::string_view class_name, std::string_view description) {
  std::string signature, ret;
  if (class_name == "ACCPACDSControls") {
    signature = "  Argument Signature: ByVal ds As AccpacDataSource";
    ret = "  Return Type: ACCPACDSControl";
  } else if (class_name == "ACCPACControls") {
    signature = "  Argument Signature: ByVal ctl As Control";
    ret = "  Return Type: ACCPACControl";
  } else {
    signature = "  Argument Signature: ByRef aCtl As ACCPACControl";
    ret = "  Return Type: ACCPACCustCtl";
  }
  return "  Collection Class: " + std::string(class_name) + kCrLf +
         "  Function: AddHelper (does the work for \"Add\")" + kCrLf + signature + kCrLf + ret +
         kCrLf + kCrLf + "  " + std::string(description) + kCrLf;
}

template <typename T>
void ACCPACCollection<T>::Fail(const UiError& error, const std::string& member_lines) const {
  UiError e = error;
  e.description = "Collection Class: " + class_name_ + kCrLf + member_lines + kCrLf + kCrLf +
                  error.description;
  throw ui::UiException(e);
}

template <typename T>
std::size_t ACCPACCollection<T>::Position(const Value& key, const char* member) const {
  const bool numeric = !key.is_text() && !key.empty();
  if (numeric) {
    const std::int32_t i = key.Int();
    if (i >= 1 && static_cast<std::size_t>(i) <= items_.size()) return i - 1;
  } else if (key.is_text()) {
    const std::string upper = ui::Upper(key.Text());
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (!items_[i].first.empty() && items_[i].first == upper) return i;
    }
  }
  UiError e{ui::kErrNoSuchItem, class_name_, ui::StandardDescription(ui::kErrNoSuchItem), {}, 0};
  if (e.description.empty()) e.description = "Invalid procedure call or argument";
  const std::string lines = std::string(member) == "Item"
                                ? std::string("Property: (Get) Item") + kCrLf +
                                      "Argument: vntIndexKey = " + VariantToText(key)
                                : std::string("Sub: Remove") + kCrLf +
                                      "Argument: vntIndexKey = " + VariantToText(key);
  Fail(e, lines);
}

template <typename T>
T& ACCPACCollection<T>::Item(const Value& key) const {
  return *items_[Position(key, "Item")].second;
}

template <typename T>
void ACCPACCollection<T>::Remove(const Value& key) {
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(Position(key, "Remove")));
}

template <typename T>
std::vector<T*> ACCPACCollection<T>::Elements() const {
  std::vector<T*> out;
  for (const auto& [k, e] : items_) out.push_back(e.get());
  return out;
}

template <typename T>
T* ACCPACCollection<T>::Find(std::string_view key) const {
  const std::string upper = ui::Upper(key);
  for (const auto& [k, e] : items_) {
    if (!k.empty() && k == upper) return e.get();
  }
  return nullptr;
}

template <typename T>
T& ACCPACCollection<T>::AddKeyed(std::shared_ptr<T> element, std::string key) {
  const std::string upper = ui::Upper(key);
  if (!upper.empty()) {
    for (const auto& [k, e] : items_) {
      if (k == upper) ui::Raise(ui::kErrKeyInUse, class_name_, "This key is already associated with an element of this collection");
    }
  }
  items_.emplace_back(upper, std::move(element));
  return *items_.back().second;
}

namespace {

// AddHelper: attach, name, add; any failure raised with the decorated
// description, which Add leaves current.
template <typename W, typename Coll, typename Arg>
W* AddHelper(Coll& coll, ui::ErrorState& errors, Arg arg,
             void (W::*attach)(Arg)) {
  const UiError before = errors.current();
  errors.Clear();
  try {
    auto element = std::make_shared<W>(errors);
    ((*element).*attach)(arg);
    if (errors.current().set()) throw ui::UiException(errors.current());
    const std::string name = element->Name();
    if (errors.current().set()) throw ui::UiException(errors.current());
    W& added = coll.AddKeyed(element, name);
    errors.Set(before);
    return &added;
  } catch (...) {
    errors.Catch(std::current_exception());
    UiError e = errors.current();
    e.description = AddHelperDescription(coll.class_name(), e.description);
    errors.Set(e);
    return nullptr;
  }
}

}  // namespace

ACCPACDSControl* ACCPACDSControls::Add(DataSource* ds) {
  return AddHelper<ACCPACDSControl>(*this, *errors_, ds, &ACCPACDSControl::SetupInstance);
}

ACCPACControl* ACCPACControls::Add(Control* control) {
  return AddHelper<ACCPACControl>(*this, *errors_, control, &ACCPACControl::SetWrappedControl);
}

ACCPACCustCtl* ACCPACCustCtls::Add(ACCPACControl* control) {
  return AddHelper<ACCPACCustCtl>(*this, *errors_, control, &ACCPACCustCtl::SetWrappedACtl);
}

template class ACCPACCollection<ACCPACDSControl>;
template class ACCPACCollection<ACCPACControl>;
template class ACCPACCollection<ACCPACCustCtl>;
template class ACCPACCollection<host::desktop::DbLink>;  // ACCPACDBLinks

}  // namespace screens::framework
