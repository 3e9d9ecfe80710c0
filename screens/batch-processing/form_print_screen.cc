#include "form_print_screen.h"

namespace screens::batch_processing {

namespace ui = host::ui;

ui::DataSource& FormPrintScreen::ds(const char* name) const {
  return static_cast<ui::DataSource&>(control().Item(name));
}

std::string FormPrintScreen::Text(std::int32_t number, const char* fallback) const {
  return framework::ScreenLibraryText(*this, number, fallback);
}

std::string FormPrintScreen::Msg(std::int32_t number) const {
  return const_cast<FormPrintScreen*>(this)->messages().GetMsg(number);
}

void FormPrintScreen::ClearScreenCaptions() {
  ScreenShell::ClearScreenCaptions();
  ClearFileMenuItemCaptions();
  control().Item("APP_Print_Button").Set(ui::props::kCaption, std::string());
}

}  // namespace screens::batch_processing
