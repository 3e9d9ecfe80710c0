// What the two clearing screens share of the shell: their data sources by
// name, their texts, the File menu they show (Clear in place of Print;
// Print Setup, Import and Export hidden), and their close.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "host/services/language_libraries.h"
#include "host/ui/data_source.h"
#include "host/ui/desktop.h"
#include "screens/framework/shell.h"

namespace screens::clearing {

class ClearingScreen : public framework::ScreenShell {
 public:
  using ScreenShell::ScreenShell;


 protected:
  void ClearScreenCaptions() override;
  void ReleaseUIGlobals() override;
  std::vector<std::string> OwnButtons() const override { return {framework::kSaveButton}; }

  // Data sources on their views, in the order they open.
  void AddDataSources(std::initializer_list<std::pair<const char*, const char*>> views);
  // Each active one deactivated; a failure is shown and the next goes on.
  void Deactivate(std::initializer_list<const char*> names);
  // String `number` of the screen's library, or `fallback`.
  std::string Text(std::int32_t number, const char* fallback) const;
  // Print Setup, Import, Export and the separator before Close hidden in
  // both menus (Print Setup also disabled in a remote session).
  void HideFileItems();
  // Their captions from the template library.
  void LocalizeFileItems();
};

}  // namespace screens::clearing
