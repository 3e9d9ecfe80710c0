// Files a test hands to a screen through the desktop's file dialogs, and
// what a screen wrote: the answer that chooses a path, the text of a file.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "host/ui/dialogs.h"

namespace host::testing {

// The dialog answer that confirms `path`.
inline ui::DialogAnswer ChosenFile(const std::string& path) {
  ui::DialogAnswer answer;
  answer.confirmed = true;
  answer.path = path;
  return answer;
}

// The whole text of the file at `path` (empty when it cannot be read).
inline std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace host::testing
