// Texts the host's own controls show (the finder's and the progress form's
// captions), read by number from the host's template library through this
// small interface; a screen passes its template Localizer, tests a map.
// Without a source the captions stay empty.
#pragma once

#include <cstdint>
#include <string>

namespace host::ui {

// Numbers of the template library the host's controls read.
inline constexpr std::int32_t kTextOk = 2205;
inline constexpr std::int32_t kTextCancel = 2204;
inline constexpr std::int32_t kTextPleaseWait = 1047;

class TextSource {
 public:
  virtual ~TextSource() = default;
  // The text of `number` in UTF-8; "" when there is none.
  virtual std::string Text(std::int32_t number) const = 0;
};

}  // namespace host::ui
