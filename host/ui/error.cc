// The current error of a screen and the standard texts of the model's errors.
#include "host/ui/error.h"

namespace host::ui {

// Errors travel as thrown UiExceptions, while an ErrorState holds one in current_. The free Raise
// only throws; ErrorState::Raise records before throwing, and Catch records without letting the
// exception out. A number with no standard text yields an empty description.
std::string StandardDescription(std::int32_t number) {
  switch (number) {
    case kErrInvalidCall: return "Invalid procedure call or argument";
    case kErrBadIndex: return "Object not an array";
    case 380: return "Invalid property value";
    case 383: return "Property is read-only";
    case kErrFormNotShowable: return "Can't show non-modal form when modal form is displayed";
    case kErrUnknownProperty: return "Object doesn't support this property or method";
    case kErrKeyInUse: return "This key is already associated with an element of this collection";
    case kErrCancelPressed: return "Cancel Pressed";
    default: return {};
  }
}

// The caller's own text wins: 380 with an empty description becomes "Invalid property value".
void Raise(std::int32_t number, std::string source, std::string description) {
  if (description.empty()) description = StandardDescription(number);
  throw UiException(UiError{number, std::move(source), std::move(description), {}, 0});
}

void ErrorState::Raise(UiError error) {
  // Copied, because the throw below moves error away.
  current_ = error;
  throw UiException(std::move(error));
}

void ErrorState::Catch(std::exception_ptr e) {
  try {
    // Rethrowing lets the handlers sort by type; e must not be null.
    std::rethrow_exception(e);
  } catch (const UiException& ui) {
    current_ = ui.error();
  } catch (const std::exception& other) {
    // Other exceptions keep their text but lose their kind.
    current_ = UiError{kErrInvalidCall, {}, other.what(), {}, 0};
  } catch (...) {
    current_ = UiError{kErrInvalidCall, {}, StandardDescription(kErrInvalidCall), {}, 0};
  }
}

}  // namespace host::ui
