#include "host/services/message_catalogue.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <utility>

#include "key_text.h"

namespace host::services {

using internal::TrimKey;

namespace {

void SetError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

// "QM.ENG.txt" -> ("QM", "ENG"); false for any other name.
bool SplitFileName(const std::string& name, std::string* application, std::string* language) {
  const std::string suffix = ".txt";
  if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(),
                                                   suffix) != 0) {
    return false;
  }
  std::string stem = name.substr(0, name.size() - suffix.size());
  std::size_t dot = stem.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == stem.size() ||
      stem.find('.', dot + 1) != std::string::npos) {
    return false;
  }
  *application = stem.substr(0, dot);
  *language = stem.substr(dot + 1);
  return true;
}

bool ParseNumber(std::string_view text, std::int32_t* out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return ec == std::errc() && end == text.data() + text.size() && *out > 0;
}

}  // namespace

Status MessageCatalogue::AddFileContent(std::string_view application, std::string_view language,
                                        std::string_view content, std::string* error) {
  const std::string app(TrimKey(application));
  const std::string lang(TrimKey(language));
  std::map<std::int32_t, std::string> lines;
  int line_number = 0;
  while (!content.empty()) {
    std::size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    content = end == std::string_view::npos ? std::string_view() : content.substr(end + 1);
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    std::size_t tab = line.find('\t');
    std::int32_t number = 0;
    if (tab == std::string_view::npos || !ParseNumber(line.substr(0, tab), &number)) {
      SetError(error, "line " + std::to_string(line_number) + ": expected number<TAB>text");
      return status::kInvalidValue;
    }
    bool fresh = lines.emplace(number, std::string(line.substr(tab + 1))).second;
    if (!fresh || texts_.count({app, lang, number}) != 0) {
      SetError(error, "line " + std::to_string(line_number) + ": number " +
                          std::to_string(number) + " given twice");
      return status::kInvalidValue;
    }
  }
  for (auto& [number, text] : lines) texts_[{app, lang, number}] = std::move(text);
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
  MessageCatalogue loaded;
  for (const fs::directory_entry& entry : it) {
    std::string application, language;
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file(ec) || !SplitFileName(name, &application, &language)) continue;
    std::ifstream file(entry.path(), std::ios::binary);
    std::ostringstream content;
    if (file.is_open()) content << file.rdbuf();
    if (!file.is_open() || file.bad()) {
      SetError(error, entry.path().string() + ": cannot be read");
      return status::kHostFailure;
    }
    std::string detail;
    Status s = loaded.AddFileContent(application, language, content.str(), &detail);
    if (s != status::kOk) {
      SetError(error, entry.path().string() + " " + detail);
      return s;
    }
  }
  *out = std::move(loaded);
  return status::kOk;
}

Status MessageCatalogue::Find(std::string_view application, std::string_view language,
                              std::int32_t number, std::string* out) const {
  const std::string app(TrimKey(application));
  for (std::string_view lang : {TrimKey(language), kDefaultLanguage}) {
    auto it = texts_.find({app, std::string(lang), number});
    if (it != texts_.end()) {
      *out = it->second;
      return status::kOk;
    }
  }
  return status::kNotFound;
}

std::string MessageCatalogue::Format(std::string_view application, std::string_view language,
                                     std::int32_t number, const MessageArgs& args) const {
  std::string pattern;
  if (Find(application, language, number, &pattern) == status::kOk) {
    return FormatMessageText(pattern, args);
  }
  std::string text = "Message " + std::string(TrimKey(application)) + " " + std::to_string(number);
  const char* separator = ": ";
  for (std::string_view arg : args) {
    if (arg.empty()) continue;
    text.append(separator).append(arg);
    separator = ", ";
  }
  return text;
}

std::string FormatMessageText(std::string_view pattern, const MessageArgs& args) {
  std::string text;
  text.reserve(pattern.size());
  std::size_t next_arg = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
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
