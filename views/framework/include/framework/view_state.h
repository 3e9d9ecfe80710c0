// The view's own state of an instance: one owned object of a type the view
// chooses, made empty on first use and freed with the instance at Close.
//
// A view keeps here what one request leaves for a later one on the same
// instance (a value a check found, a cache, rows of a calculation). Nothing
// of it is reachable from another instance, so two instances of a view, or
// instances of two sessions, never see each other's state, and no CloseHook
// has to remember to erase it. The object is made and freed by the view
// library's own code (the deleter is instantiated in the library), and view
// libraries are never unloaded, so its type never outlives the library.
#pragma once

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <vector>

namespace qm::framework {

class ViewState {
 public:
  // The object of type T, made T{} on first use. A view has one type of
  // state; asking for another type is a programming fault and aborts.
  template <class T>
  T& Get() {
    if (object_ == nullptr) {
      object_ = Owned(new T{}, [](void* p) { delete static_cast<T*>(p); });
      type_ = &typeid(T);
    } else if (*type_ != typeid(T)) {
      std::abort();
    }
    return *static_cast<T*>(object_.get());
  }
  // True while an object of type T is held.
  template <class T>
  bool holds() const {
    return object_ != nullptr && *type_ == typeid(T);
  }
  // Frees the object; the next Get makes a new one.
  void Reset() {
    object_.reset();
    type_ = nullptr;
  }

 private:
  using Owned = std::unique_ptr<void, void (*)(void*)>;
  Owned object_{nullptr, nullptr};
  const std::type_info* type_ = nullptr;
};

// The state the forms of a view keep of an instance (the single-block form,
// the per-view validators): one object per form's type, made on first use
// and freed with the instance, so that a form's flags stay in the form's
// own type rather than in the instance's members.
class FormStates {
 public:
  template <class T>
  T& Get() {
    for (ViewState& s : states_)
      if (s.holds<T>()) return s.Get<T>();
    return states_.emplace_back().Get<T>();
  }

 private:
  std::vector<ViewState> states_;
};

}  // namespace qm::framework
