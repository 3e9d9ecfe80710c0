// Texts the host's own controls show (the finder's and the progress form's
// captions), read by number from the host's template library through this
// small interface; a screen passes its template Localizer, tests a map.
// Without a source the captions stay empty.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/core/text.h"
#include "host/services/localizer.h"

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

// A language library's strings as texts (converted to UTF-8).
class LocalizerTexts final : public TextSource {
 public:
  explicit LocalizerTexts(std::shared_ptr<const services::Localizer> library)
      : library_(std::move(library)) {}
  std::string Text(std::int32_t number) const override {
    return library_ != nullptr ? core::Cp1252ToUtf8(library_->GetResString(number)) : std::string();
  }

 private:
  std::shared_ptr<const services::Localizer> library_;
};

}  // namespace host::ui
