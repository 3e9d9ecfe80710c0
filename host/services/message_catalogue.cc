/*
 * Holds message texts by application, language and number, and turns them into finished messages.
 * Texts come from a directory of catalogue files or from content handed over directly; both ways
 * end in AddEntries, which trims the keys and refuses a number its table already has. Format looks
 * a text up through Find, which falls back to the default language, and has FormatMessageText put
 * the arguments in.
 */
#include "host/services/message_catalogue.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "host/services/catalogue_file.h"
#include "error_text.h"
#include "host/core/text.h"

namespace host::services {

using internal::SetError;

namespace {

// "QM.ENG.txt" -> ("QM", "ENG"); false for any other name.
bool SplitFileName(const std::string& name, std::string* application, std::string* language) {
  const std::string suffix = ".txt";
  // The size test refuses a bare ".txt" and keeps the subtraction after it from wrapping below
  // zero.
  if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(),
                                                   suffix) != 0) {
    return false;
  }
  std::string stem = name.substr(0, name.size() - suffix.size());
  std::size_t dot = stem.find('.');
  // Exactly one dot with text on both sides is accepted: the stems "QM", ".ENG", "QM." and
  // "QM.ENG.old" all fail.
  if (dot == std::string::npos || dot == 0 || dot + 1 == stem.size() ||
      stem.find('.', dot + 1) != std::string::npos) {
    return false;
  }
  *application = stem.substr(0, dot);
  *language = stem.substr(dot + 1);
  return true;
}

}  // namespace

Status MessageCatalogue::AddFileContent(std::string_view application, std::string_view language,
                                        std::string_view content, std::string* error) {
  std::vector<CatalogueEntry> entries;
  Status s = ParseCatalogueText(content, &entries, error);
  if (s != status::kOk) return s;
  return AddEntries(application, language, std::move(entries), error);
}

Status MessageCatalogue::AddEntries(std::string_view application, std::string_view language,
                                    std::vector<CatalogueEntry> entries, std::string* error) {
  // Finds the table of this pair or starts an empty one; added remembers which, so that a refusal
  // removes only a table made by this call.
  auto [it, added] = texts_.try_emplace({std::string(core::TrimTrailingBlanksAndNuls(application)),
                                         std::string(core::TrimTrailingBlanksAndNuls(language))});
  std::unordered_map<std::int32_t, std::string>& texts = it->second;
  // The numbers are compared with the stored texts before the first one is added, so a refusal
  // leaves the catalogue as it was.
  for (const CatalogueEntry& entry : entries) {
    if (texts.count(entry.number) != 0) {
      SetError(error, "line " + std::to_string(entry.line) + ": number " +
                          std::to_string(entry.number) + " given twice");
      if (added) texts_.erase(it);
      return status::kInvalidValue;
    }
  }
  texts.reserve(texts.size() + entries.size());
  for (CatalogueEntry& entry : entries) texts[entry.number] = std::move(entry.text);
  return status::kOk;
}

Status MessageCatalogue::LoadDirectory(const std::string& directory, MessageCatalogue* out,
                                       std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(directory, ec);
  if (ec) {
    SetError(error, directory + ": " + ec.message());
    return status::kHostFailure;
  }
  // Filled aside and moved to *out at the end: when one file fails, the caller keeps the catalogue
  // it had.
  MessageCatalogue loaded;
  for (const fs::directory_entry& entry : it) {
    std::string application, language;
    const std::string name = entry.path().filename().string();
    // Folders and files with other names are passed over, not reported.
    if (!entry.is_regular_file(ec) || !SplitFileName(name, &application, &language)) continue;
    std::vector<CatalogueEntry> entries;
    Status s = ReadCatalogueFile(entry.path().string(), &entries, error);
    // AddEntries knows the line but not the file, so its text is caught here and gets the path put
    // in front. ReadCatalogueFile is given error directly, and detail then stays empty.
    std::string detail;
    if (s == status::kOk) s = loaded.AddEntries(application, language, std::move(entries), &detail);
    if (s != status::kOk) {
      if (!detail.empty()) SetError(error, entry.path().string() + " " + detail);
      return s;
    }
  }
  *out = std::move(loaded);
  return status::kOk;
}

Status MessageCatalogue::Find(std::string_view application, std::string_view language,
                              std::int32_t number, std::string* out) const {
  std::pair<std::string, std::string> key{std::string(core::TrimTrailingBlanksAndNuls(application)), {}};
  // The fallback works per number, not per language: a language that has a table but lacks this
  // number still gets the default language's text.
  for (std::string_view lang : {core::TrimTrailingBlanksAndNuls(language), kDefaultLanguage}) {
    key.second = lang;
    const auto texts = texts_.find(key);
    if (texts == texts_.end()) continue;
    const auto it = texts->second.find(number);
    if (it != texts->second.end()) {
      *out = it->second;
      return status::kOk;
    }
  }
  return status::kNotFound;
}

std::size_t MessageCatalogue::size() const {
  std::size_t n = 0;
  for (const auto& [key, texts] : texts_) n += texts.size();
  return n;
}

std::string MessageCatalogue::Format(std::string_view application, std::string_view language,
                                     std::int32_t number, const MessageArgs& args) const {
  std::string pattern;
  if (Find(application, language, number, &pattern) == status::kOk) {
    return FormatMessageText(pattern, args);
  }
  // A message without a text still shows its number and arguments: "QM", 12 and the arguments "A",
  // "" and "B" give "Message QM 12: A, B".
  std::string text =
      "Message " + std::string(core::TrimTrailingBlanksAndNuls(application)) + " " + std::to_string(number);
  const char* separator = ": ";
  for (std::string_view arg : args) {
    if (arg.empty()) continue;
    text.append(separator).append(arg);
    separator = ", ";
  }
  return text;
}

// Each "%s" takes the next argument and each "/n" becomes a line break. A "%s" beyond the last
// argument gives nothing, and surplus arguments are ignored. Inserted text is not scanned again,
// so a "%s" inside an argument stays as it is.
std::string FormatMessageText(std::string_view pattern, const MessageArgs& args) {
  std::string text;
  text.reserve(pattern.size());
  std::size_t next_arg = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // The bound on i + 1 lets a "%" or "/" at the very end through as an ordinary character.
    if (i + 1 < pattern.size() && pattern[i] == '%' && pattern[i + 1] == 's') {
      if (next_arg < args.size()) text.append(args[next_arg]);
      ++next_arg;
      ++i;
    } else if (i + 1 < pattern.size() && pattern[i] == '/' && pattern[i + 1] == 'n') {
      text.push_back('\n');
      ++i;
    } else {
      text.push_back(pattern[i]);
    }
  }
  return text;
}

}  // namespace host::services
