// The screens' error model: one current error per screen, raised or left
// pending in resume mode.
//
// A screen routine either raises (throws UiException, which unwinds to the
// nearest handler) or runs in resume mode (ErrorState::Resume), where a
// failing step leaves its error current and answers a neutral result.
// Nothing crosses an event dispatch or a library boundary: Control::Fire
// catches whatever a handler lets escape and leaves it as the current error
// of the handler's screen (and on the desktop's list of unhandled errors).
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace host::ui {

// Error numbers the model raises.
inline constexpr std::int32_t kErrBadIndex = 343;        // not an array / no such element
inline constexpr std::int32_t kErrUnknownProperty = 438; // object has no such property
inline constexpr std::int32_t kErrInvalidCall = 5;       // invalid procedure call or argument
inline constexpr std::int32_t kErrKeyInUse = 457;        // a collection key already in use
inline constexpr std::int32_t kErrNoSuchItem = 5;        // a collection without that item
inline constexpr std::int32_t kErrFormNotShowable = 401; // modal form over a modal loop it cannot own
inline constexpr std::int32_t kErrCancelPressed = -2147220610;  // colour dialog cancelled

struct UiError {
  std::int32_t number = 0;
  std::string source;
  std::string description;
  std::string help_file;
  std::int32_t help_context = 0;

  bool set() const { return number != 0; }
};

class UiException : public std::exception {
 public:
  explicit UiException(UiError error) : error_(std::move(error)) {}
  const UiError& error() const { return error_; }
  const char* what() const noexcept override { return error_.description.c_str(); }

 private:
  UiError error_;
};

// Raises (throws) a UiException; the description defaults to the number's
// standard text.
[[noreturn]] void Raise(std::int32_t number, std::string source = {},
                        std::string description = {});
// The standard text of an error number the model raises ("Object doesn't
// support this property or method" for 438 ...); empty for others.
std::string StandardDescription(std::int32_t number);

// The current error of one screen; one thread (the UI thread) uses it.
class ErrorState {
 public:
  const UiError& current() const { return current_; }
  void Set(UiError error) { current_ = std::move(error); }
  void Clear() { current_ = {}; }
  // Sets the current error and throws it.
  [[noreturn]] void Raise(UiError error);

  // Resume mode: runs `step`; a UiException (or any other exception, as
  // error 5 with its text) it throws becomes the current error and the
  // answer is `neutral`. A step that succeeds leaves the current error as
  // it was.
  template <typename T>
  T Resume(const std::function<T()>& step, T neutral) {
    try {
      return step();
    } catch (...) {
      Catch(std::current_exception());
      return neutral;
    }
  }
  void Resume(const std::function<void()>& step) {
    try {
      step();
    } catch (...) {
      Catch(std::current_exception());
    }
  }
  // The exception as the current error.
  void Catch(std::exception_ptr e);

 private:
  UiError current_;
};

}  // namespace host::ui
