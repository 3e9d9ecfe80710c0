// The language libraries on disk, the names screens build for them, and the
// opening of a library as a Localizer (localizer.h).
//
// Layout under one root directory (resources/ of the source tree, copied to
// the build as resources/):
//   <LANG>/<library>.txt              the string table, in the numbered-text
//                                     format of catalogue_file.h
//   <LANG>/<library>.<KIND>.<ID>      an optional picture beside it; KIND is
//                                     "bitmap", "icon" or "cursor"
//   <LANG>/<library>.data<TYPE>.<ID>  an optional data block of resource type
//                                     TYPE (10: the raw layout lists)
// Library names: a screen's is its deliverable + LANG ("AccpacQM4100ENG"); an
// application's module library is APP + "67A" + LANG + "Client"
// ("QM67AENGClient"); the host's template library is "ACCPACTmplRes" + LANG.
// A language is added by adding its folder with the same set of files.
//
// Choosing the language and the one retry in "ENG" when a library is missing
// are the screen shell's; this only opens what it is asked for.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/core/status.h"
#include "host/services/localizer.h"

namespace host::services {

// A library to open: its language folder and its name.
struct LibraryName {
  std::string language;  // three upper-case letters, "ENG"
  std::string name;      // "AccpacQM4100ENG"
};

// The names screens build. The language must be three ASCII letters (taken in
// upper case, "eng" -> "ENG"); anything else answers kInvalidValue before any
// name or path is built from it. A deliverable must be letters and digits, an
// application two capital letters (kInvalidValue otherwise). *out is set on
// success only.
Status ScreenLibraryName(std::string_view deliverable, std::string_view language,
                         LibraryName* out);
Status ModuleLibraryName(std::string_view application, std::string_view language,
                         LibraryName* out);
Status TemplateLibraryName(std::string_view language, LibraryName* out);

class LanguageLibraries {
 public:
  explicit LanguageLibraries(std::string root) : root_(std::move(root)) {}

  // Every Localizer opened after this call reports its missing strings to
  // `handler` (strict mode of tests); null turns it off.
  void SetMissingStringHandler(Localizer::MissingStringHandler handler) {
    on_missing_ = std::move(handler);
  }

  // Reads the library's table and the resource files beside it. kNotFound
  // when the library has no table (the error names it); kInvalidValue when
  // the table is malformed (the error names the file and line) or a file
  // beside it is named like a resource of the library but is not one;
  // kHostFailure when a file cannot be read. *out is set on success only.
  Status Open(const LibraryName& library, std::shared_ptr<const Localizer>* out,
              std::string* error = nullptr) const;

  const std::string& root() const { return root_; }

 private:
  std::string root_;
  Localizer::MissingStringHandler on_missing_;
};

}  // namespace host::services
