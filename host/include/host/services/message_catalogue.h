// Message and string texts of the applications, by number.
//
// Views post messages by application and number; screens and meters ask for
// application strings by number. Both come from one catalogue: messages and
// strings share the number space of their application.
//
// Catalogue files: one file per application and language, named
// "<APP>.<LANG>.txt" (for example "QM.ENG.txt"), in one directory given at
// start-up, in the numbered-text format of catalogue_file.h (the format of the
// screens' language libraries too). In a text, "%s" marks an argument (filled
// in order) and "/n" a line break. A malformed line, or a number given twice
// in one file, makes the load fail with status::kInvalidValue and a text
// naming the file and line.
//
// A loaded catalogue is not changed again and may be shared by every session
// and thread of the process.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/core/status.h"
#include "host/services/catalogue_file.h"

namespace host::services {

// The language every application ships; texts missing in another language
// are taken from it.
inline constexpr std::string_view kDefaultLanguage = "ENG";

// Up to three argument texts; absent ones are empty.
using MessageArgs = std::array<std::string_view, 3>;

class MessageCatalogue {
 public:
  // Loads every "<APP>.<LANG>.txt" file of the directory into *out (other
  // files are ignored). kHostFailure when the directory or a file cannot be
  // read; *out is unchanged on any failure; `error` (may be null) gets the
  // reason.
  static Status LoadDirectory(const std::string& directory, MessageCatalogue* out,
                              std::string* error);

  // Adds the lines of one catalogue file's content. On failure nothing of
  // this content is added.
  Status AddFileContent(std::string_view application, std::string_view language,
                        std::string_view content, std::string* error);

  // The text of the number in the language, else in kDefaultLanguage;
  // kNotFound when neither has it.
  Status Find(std::string_view application, std::string_view language, std::int32_t number,
              std::string* out) const;

  // The formatted message (FormatMessageText); a number the catalogue does
  // not hold gives "Message <APP> <number>" followed by ": " and the
  // non-empty arguments joined by ", ", so that nothing posted is lost.
  std::string Format(std::string_view application, std::string_view language,
                     std::int32_t number, const MessageArgs& args) const;

  std::size_t size() const;

 private:
  // Adds parsed entries; a number the catalogue already holds for the
  // application and language fails naming the entry's line, adding nothing.
  Status AddEntries(std::string_view application, std::string_view language,
                    std::vector<CatalogueEntry> entries, std::string* error);

  // Texts by application and language, then by number.
  std::map<std::pair<std::string, std::string>, std::unordered_map<std::int32_t, std::string>>
      texts_;
};

// Fills each "%s" of the pattern with the next argument (empty once the three
// are used) and turns "/n" into a line break. Arguments are inserted as they
// are: a "%s" inside an argument stays.
std::string FormatMessageText(std::string_view pattern, const MessageArgs& args);

}  // namespace host::services
