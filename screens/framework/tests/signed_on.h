// What the framework's tests of the Customize box and of printing start
// from: the administrator signed on to a company through the desktop, and a
// screen's session (program QM4200) made from it in English; and the text
// of a printed report.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "host/desktop/session_manager.h"

namespace screens::framework::test_support {

// The text of a printed report (a PDF) as `pdftotext -layout` reads it.
inline std::string PdfText(const std::string& path) {
  std::string out;
  FILE* p = ::popen(("pdftotext -layout '" + path + "' -").c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  ::pclose(p);
  return out;
}

// The first page of a printed report as a picture, kept with the test
// results (build/Testing/report-NAME.png under ctest) for a look.
inline void KeepPdfPicture(const std::string& path, const std::string& name) {
  const char* results = std::getenv("QM_BINARY_DIR");
  const std::string base = (results != nullptr ? std::string(results) + "/Testing" : ::testing::TempDir()) +
                           "/report-" + name;
  const std::string command = "pdftoppm -png -r 80 -f 1 -l 1 -singlefile '" + path + "' '" + base + "'";
  if (std::system(command.c_str()) != 0) ADD_FAILURE() << command;
}

// Neither the company nor the view registry of the environment is used.
inline void IgnoreEnvironment() {
  ::unsetenv("QM_COMPANY");
  ::unsetenv("QM_VIEW_REGISTRY");
}

inline void SignOnWithSession(const std::string& company, host::desktop::SessionManager& manager,
                              std::unique_ptr<host::desktop::DesktopSignOn>* sign_on,
                              std::unique_ptr<host::desktop::UiSession>* session) {
  host::desktop::DesktopSettings settings;
  settings.company = company;
  std::string error;
  ASSERT_EQ(host::desktop::DesktopSignOn::Open(settings, sign_on, &error), 0) << error;
  manager.set_language("ENG");
  *session = manager.CreateSession((*sign_on)->NewObjectHandle("QM4200", ""), (*sign_on)->id(),
                                   &error);
  ASSERT_NE(*session, nullptr) << error;
}

}  // namespace screens::framework::test_support
