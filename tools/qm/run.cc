#include "run.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"
#include "host/core/date_time.h"
#include "host/services/trace.h"
#include "host/signon/sign_on.h"
#include "script.h"

namespace {

constexpr const char* kUsage =
    "usage: qm run FILE [--company PATH|URI] [--user ID] [--date YYYY-MM-DD] [--brief]\n";

// Takes "--brief" out of the arguments: true when it was there.
bool TakeBrief(std::vector<std::string_view>* args) {
  const auto at = std::find(args->begin(), args->end(), std::string_view("--brief"));
  if (at == args->end()) return false;
  args->erase(at);
  return true;
}

// Takes "--date VALUE" or "--date=VALUE" out of the arguments (after the
// command word) into *date; the others stay in order. False when --date
// lacks its value or comes twice.
bool TakeDate(std::vector<std::string_view>* args, std::optional<std::string>* date) {
  std::vector<std::string_view> kept;
  for (std::size_t i = 0; i < args->size(); ++i) {
    const std::string_view arg = (*args)[i];
    std::optional<std::string_view> value;
    if (arg == "--date") {
      if (i + 1 >= args->size()) return false;
      value = (*args)[++i];
    } else if (arg.starts_with("--date=")) {
      value = arg.substr(7);
    }
    if (!value) {
      kept.push_back(arg);
      continue;
    }
    if (date->has_value()) return false;
    *date = std::string(*value);
  }
  *args = std::move(kept);
  return true;
}

// A session date written YYYY-MM-DD that exists in the calendar.
bool ParseSessionDate(const std::string& text, host::core::Date* out) {
  return text.size() == 10 && text[4] == '-' && text[7] == '-' &&
         host::core::DateParse(text, out) == 0;
}

}  // namespace

int CmdRun(int argc, char** argv, const GlobalOptions& options) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  std::optional<std::string> date_text;
  const bool brief = TakeBrief(&args);
  if (!TakeDate(&args, &date_text) || args.size() != 1) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  host::core::Date date;  // empty: the session's date is today
  if (date_text && !ParseSessionDate(*date_text, &date)) {
    std::fprintf(stderr, "qm run: '%s' is no date: --date takes YYYY-MM-DD\n",
                 date_text->c_str());
    return 2;
  }
  const std::string file(args[0]);
  if (options.company.empty()) {
    std::fprintf(stderr, "qm run: no company: give --company PATH|URI or set QM_COMPANY\n");
    return 2;
  }
  std::ifstream in(file, std::ios::binary);
  std::string content;
  if (in) content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in || in.bad()) {
    std::fprintf(stderr, "qm run: cannot read %s\n", file.c_str());
    return 1;
  }
  std::vector<Step> steps;
  std::vector<std::string> errors;
  const bool parsed = ParseScript(content, &steps, &errors);
  // The steps hold what runs; the text may hold secrets (see IsSecretField).
  WipeText(&content);
  if (!parsed) {
    for (const std::string& e : errors) std::fprintf(stderr, "%s:%s\n", file.c_str(), e.c_str());
    return 2;
  }

  auto trace = std::make_shared<host::services::MemoryTraceSink>();
  host::signon::SignOnOptions so;
  so.company = options.company;
  so.user = options.user;
  so.date = date;
  so.trace = trace;
  std::unique_ptr<host::signon::SignOn> on;
  std::string error;
  if (host::signon::SignOn::Open(so, &on, &error) != 0) {
    std::fprintf(stderr, "qm run: %s\n", error.c_str());
    return 1;
  }
  Console console(*on, trace, so, stdout, stderr, brief);
  if (!console.Run(steps, file)) return 1;
  const int n = console.operations();
  std::printf("%s: %d operation%s, all as expected\n", file.c_str(), n, n == 1 ? "" : "s");
  return 0;
}
