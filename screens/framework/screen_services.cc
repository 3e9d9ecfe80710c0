/*
 * Gets a text from the screen's own library, with a missing library and an empty text both giving
 * the caller's fallback.
 */
#include "screen_services.h"

namespace screens::framework {

std::string ScreenServices::ScreenText(std::int32_t number, std::string fallback) const {
  if (!screen_resources) return fallback;
  std::string text = screen_resources->GetResString(number);
  return text.empty() ? fallback : text;
}

}  // namespace screens::framework
