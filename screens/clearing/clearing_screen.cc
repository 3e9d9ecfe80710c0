/*
 * Supplies the clearing screens with data sources by name, library texts and the handling of their
 * File menu. One table of menu items drives hiding, captioning and blanking, so the three steps
 * cover the same items. Failures while deactivating or unloading are caught here, so a close can
 * go on.
 */
#include "clearing_screen.h"

namespace screens::clearing {

namespace ui = host::ui;

namespace {
// Each command stands twice, for the menu and its popup, with a different string number for each;
// an entry added here is also hidden.
constexpr std::pair<const char*, std::int32_t> kFileItems[] = {
    {"mnuFile_PrintSetup", 1005}, {"popmnuFile_PrintSetup", 1017}, {"mnuFile_Import", 1007},
    {"popmnuFile_Import", 1019},  {"mnuFile_Export", 1008},        {"popmnuFile_Export", 1020}};
}  // namespace

void ClearingScreen::AddDataSources(
    std::initializer_list<std::pair<const char*, const char*>> views) {
  for (const auto& [name, view] : views)
    control().Make<ui::DataSource>(name, ui::kNoIndex, nullptr)
        .Set(ui::props::kViewID, std::string(view));
}

void ClearingScreen::Deactivate(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    // The try sits inside the loop and covers the lookup too, so one failing name does not keep
    // the later ones active.
    try {
      ui::DataSource& d = ds(name);
      if (d.active()) d.Set(ui::props::kActive, false);
    } catch (const ui::UiException&) {
      messages().ShowErrors();
    }
  }
}

std::string ClearingScreen::Text(std::int32_t number, const char* fallback) const {
  return framework::ScreenLibraryText(*this, number, fallback);
}

void ClearingScreen::HideFileItems() {
  const bool remote = !ServerName.empty();
  for (const auto& [item, number] : kFileItems) {
    if (framework::ACCPACControl* w = UIAppControls().Find(item); w != nullptr) {
      w->SetUIVisibleFlag(false);
      // The substring matches both the menu and the popup name.
      if (remote && std::string(item).find("PrintSetup") != std::string::npos)
        w->SetUIEnabledFlag(false);
    }
  }
  for (const char* item : {"mnuFile_s3", "popmnuFile_s3"})
    if (framework::ACCPACControl* w = UIAppControls().Find(item); w != nullptr)
      w->SetUIVisibleFlag(false);
}

void ClearingScreen::LocalizeFileItems() {
  const auto t = template_resources();
  // Without the template library the captions stay as they are.
  if (t == nullptr) return;
  for (const auto& [item, number] : kFileItems)
    control().Item(item).Set(ui::props::kCaption, t->GetResString(number));
}

void ClearingScreen::ClearScreenCaptions() {
  control().Item("mnuFile_Print").Set(ui::props::kCaption, "");
  control().Item("popmnuFile_Print").Set(ui::props::kCaption, "");
  for (const auto& [item, number] : kFileItems) control().Item(item).Set(ui::props::kCaption, "");
}

void ClearingScreen::ReleaseUIGlobals() {
  // Whatever the unload throws is dropped, so it cannot reach the caller.
  try {
    main().MainUnload();
  } catch (...) {
  }
}

}  // namespace screens::clearing
