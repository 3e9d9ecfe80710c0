// The keyed collections of the published wrappers (ACCPACDSControls,
// ACCPACControls, ACCPACCustCtls, ACCPACDBLinks) and their AddHelper.
#include "wrappers.h"

#include "host/desktop/session_manager.h"

namespace screens::framework {

namespace ui = host::ui;
using ui::Control;
using ui::DataSource;
using ui::UiError;

// Keeps wrappers in the order they were added, each under an optional upper-case key. Item and
// Remove both resolve their argument through Position, which throws a described error when nothing
// matches, while Find answers null. The Add members share AddHelper, which attaches a new wrapper,
// asks it for its name and stores it under that name. A failed Add does not throw: it answers null
// and leaves the error current with the text built here.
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
  // Only the description is rewritten; the error number and the other fields pass through
  // unchanged.
  UiError e = error;
  e.description = "Collection Class: " + class_name_ + kCrLf + member_lines + kCrLf + kCrLf +
                  error.description;
  throw ui::UiException(e);
}

template <typename T>
std::size_t ACCPACCollection<T>::Position(const Value& key, const char* member) const {
  // Text is always a key, so "2" looks for an element named 2, not the second one. An empty value
  // is neither key nor position and goes straight to the failure.
  const bool numeric = !key.is_text() && !key.empty();
  if (numeric) {
    const std::int32_t i = key.Int();
    // Testing for at least 1 first keeps a negative number from turning into a huge unsigned one.
    // With three elements, 3 gives offset 2 and 4 fails.
    if (i >= 1 && static_cast<std::size_t>(i) <= items_.size()) return i - 1;
  } else if (key.is_text()) {
    const std::string upper = ui::Upper(key.Text());
    for (std::size_t i = 0; i < items_.size(); ++i) {
      // Elements added without a key are skipped, so an empty text does not match them.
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
  // Position throws before anything is erased, so a bad key leaves the collection as it was. Later
  // elements move down one position.
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(Position(key, "Remove")));
}

template <typename T>
std::vector<T*> ACCPACCollection<T>::Elements() const {
  // The pointers are a snapshot and own nothing; the collection holds the elements.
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
  // The check comes before the insert, so a duplicate leaves the collection unchanged. Several
  // elements may have no key.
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
  // Clearing the state first lets the checks below see only errors from this Add.
  const UiError before = errors.current();
  errors.Clear();
  try {
    auto element = std::make_shared<W>(errors);
    ((*element).*attach)(arg);
    // Wrapper members leave errors current instead of throwing, so they are rethrown here to share
    // one failure path.
    if (errors.current().set()) throw ui::UiException(errors.current());
    const std::string name = element->Name();
    if (errors.current().set()) throw ui::UiException(errors.current());
    W& added = coll.AddKeyed(element, name);
    // Success brings back the error that was current before the call; failure replaces it.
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

// The template bodies live here and not in the header, so each element type used elsewhere needs
// its own instantiation or linking fails.
template class ACCPACCollection<ACCPACDSControl>;
template class ACCPACCollection<ACCPACControl>;
template class ACCPACCollection<ACCPACCustCtl>;
template class ACCPACCollection<host::desktop::DbLink>;  // ACCPACDBLinks

}  // namespace screens::framework
