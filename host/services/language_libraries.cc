/*
 * Builds the names of language libraries and loads such a library from disk into an immutable
 * Localizer. The name functions check their parts and fill a LibraryName. Open checks that name
 * again, reads the string table <root>/<language>/<name>.txt, then walks the same folder for the
 * picture and data files whose names start with the library's. Everything is gathered in one
 * Contents value, and the Localizer is made only after the whole walk has succeeded, so a failure
 * leaves the caller's pointer as it was.
 */
#include "host/services/language_libraries.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>
#include <vector>

#include "host/services/applications.h"
#include "host/services/catalogue_file.h"

#include "error_text.h"

namespace host::services {

using internal::SetError;

namespace {

namespace fs = std::filesystem;

// Plain ranges, because isalpha depends on the locale and is undefined for negative char values.
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Three ASCII letters, answered in upper case; false for anything else.
bool LanguageCode(std::string_view text, std::string* out) {
  if (text.size() != 3) return false;
  // Collected aside: "en1" fails only at its third character and must leave *out unchanged.
  std::string code;
  for (char c : text) {
    if (!IsAsciiLetter(c)) return false;
    code.push_back(c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  *out = std::move(code);
  return true;
}

// Letters and digits only: a name that can never leave its folder.
bool PlainName(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!IsAsciiLetter(c) && !IsAsciiDigit(c)) return false;
  }
  return true;
}

// Joins head, upper-case code and tail: language "eng" with head "ACCPACTmplRes" and no tail gives
// the name "ACCPACTmplResENG" and the language "ENG". Open accepts the language only in that
// upper-case form.
Status Named(std::string_view language, std::string_view head, std::string_view tail,
             LibraryName* out) {
  std::string code;
  if (!LanguageCode(language, &code)) return status::kInvalidValue;
  LibraryName name;
  name.name = std::string(head) + code + std::string(tail);
  name.language = std::move(code);
  *out = std::move(name);
  return status::kOk;
}

struct PictureSuffix {
  std::string_view word;
  PictureKind kind;
};
constexpr PictureSuffix kPictureSuffixes[] = {{"bitmap", PictureKind::kBitmap},
                                              {"icon", PictureKind::kIcon},
                                              {"cursor", PictureKind::kCursor}};

// Reads in binary mode so that no byte is translated. *out is written only on success.
Status ReadBytes(const fs::path& path, std::vector<std::uint8_t>* out, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  std::vector<std::uint8_t> bytes;
  if (file.is_open()) bytes.assign(std::istreambuf_iterator<char>(file), {});
  if (!file.is_open() || file.bad()) {
    SetError(error, path.string() + ": cannot be read");
    return status::kHostFailure;
  }
  *out = std::move(bytes);
  return status::kOk;
}

// Adds the resource file `suffix` ("icon.101", "data10.101") of a library to
// its contents; kInvalidValue when the suffix names no resource.
Status AddResourceFile(const fs::path& path, std::string_view suffix, Localizer::Contents* contents,
                       std::string* error) {
  // "icon.101" splits into the word "icon" and the ID 101. Without a dot the whole suffix becomes
  // the word and numbered stays false, so both branches below are passed over and the file is
  // refused.
  const std::size_t dot = suffix.find('.');
  const std::string_view word = suffix.substr(0, dot);
  std::int32_t id = 0;
  std::int32_t type = 0;
  const bool numbered =
      dot != std::string_view::npos && ParseCatalogueNumber(suffix.substr(dot + 1), &id);
  std::vector<std::uint8_t> bytes;
  // "data10.101" is stored under type 10, ID 101; the type comes first in the key, as GetResData
  // looks it up.
  if (numbered && word.substr(0, 4) == "data" && ParseCatalogueNumber(word.substr(4), &type)) {
    Status s = ReadBytes(path, &bytes, error);
    if (s == status::kOk) contents->data[{type, id}] = std::move(bytes);
    return s;
  }
  for (const PictureSuffix& picture : kPictureSuffixes) {
    if (!numbered || word != picture.word) continue;
    Status s = ReadBytes(path, &bytes, error);
    if (s == status::kOk)
      contents->pictures[{picture.kind, id}] =
          std::make_shared<const Picture>(Picture{picture.kind, std::move(bytes)});
    return s;
  }
  // Reached by a file that carries the library's prefix but fits no known form. Open passes the
  // refusal on, so one such file stops the whole library from loading.
  SetError(error, path.string() +
                      ": not a resource of its library (expected .txt, .bitmap.<ID>, .icon.<ID>, "
                      ".cursor.<ID> or .data<TYPE>.<ID>)");
  return status::kInvalidValue;
}

}  // namespace

Status ScreenLibraryName(std::string_view deliverable, std::string_view language,
                         LibraryName* out) {
  if (!PlainName(deliverable)) return status::kInvalidValue;
  return Named(language, deliverable, "", out);
}

Status ModuleLibraryName(std::string_view application, std::string_view language,
                         LibraryName* out) {
  // Unlike the language code, the application is not converted: "qm" is refused, "QM" accepted.
  auto capital = [](char c) { return c >= 'A' && c <= 'Z'; };
  if (application.size() != 2 || !capital(application[0]) || !capital(application[1])) {
    return status::kInvalidValue;
  }
  return Named(language, std::string(application) + std::string(kDataVersion), "Client", out);
}

Status TemplateLibraryName(std::string_view language, LibraryName* out) {
  return Named(language, "ACCPACTmplRes", "", out);
}

Status LanguageLibraries::Open(const LibraryName& library, std::shared_ptr<const Localizer>* out,
                               std::string* error) const {
  std::string code;
  // LanguageCode also accepts "eng", so its answer is compared with the input to insist on upper
  // case, since the path below uses library.language as given. With PlainName this keeps dots and
  // separators out of both path parts.
  if (!LanguageCode(library.language, &code) || code != library.language ||
      !PlainName(library.name)) {
    SetError(error, "not a language library name: " + library.language + "/" + library.name);
    return status::kInvalidValue;
  }
  const fs::path folder = fs::path(root_) / library.language;
  const fs::path table = folder / (library.name + ".txt");
  std::error_code ec;
  if (!fs::is_regular_file(table, ec)) {
    SetError(error, "language library " + library.name + " is missing (" + table.string() + ")");
    return status::kNotFound;
  }
  std::vector<CatalogueEntry> entries;
  Status s = ReadCatalogueFile(table.string(), &entries, error);
  if (s != status::kOk) return s;
  Localizer::Contents contents;
  for (CatalogueEntry& entry : entries) contents.strings[entry.number] = std::move(entry.text);

  // The dot is part of the prefix: with "QMENG." the files of a library called "QMENGX" are not
  // mistaken for this one's.
  const std::string prefix = library.name + ".";
  // Errors arrive in ec instead of as exceptions. A failed step ends the loop just as the last
  // file does, so ec must be looked at again afterwards to tell the two apart.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file_name = it->path().filename().string();
    if (file_name.compare(0, prefix.size(), prefix) != 0 || it->path() == table) continue;
    s = AddResourceFile(it->path(), std::string_view(file_name).substr(prefix.size()), &contents,
                        error);
    if (s != status::kOk) return s;
  }
  if (ec) {
    SetError(error, folder.string() + ": " + ec.message());
    return status::kHostFailure;
  }
  *out = std::make_shared<const Localizer>(library.name, std::move(contents), on_missing_);
  return status::kOk;
}

}  // namespace host::services
