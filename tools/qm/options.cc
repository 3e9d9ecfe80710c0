/*
 * Takes the options shared by the commands out of the command line and leaves the other words, in
 * order, for the command. The environment is read first, so --company overrides QM_COMPANY, and of
 * a repeated option the last one counts.
 */
#include "options.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

struct Option {
  std::string_view name;
  // Points to the member to fill, so a new text option needs only a row in kOptions.
  std::string GlobalOptions::*value;
};

constexpr Option kOptions[] = {
    {"--company", &GlobalOptions::company},
    {"--user", &GlobalOptions::user},
};

}  // namespace

bool TakeGlobalOptions(int* argc, char** argv, GlobalOptions* out, std::string* error) {
  if (const char* env = std::getenv("QM_COMPANY"); env != nullptr) out->company = env;
  int kept = 1;
  bool options_end = false;
  for (int i = 1; i < *argc; ++i) {
    const std::string_view arg = argv[i];
    if (!options_end && arg == "--") {
      // The "--" itself is dropped; later words are kept even if they look like options.
      options_end = true;
      continue;
    }
    const Option* matched = nullptr;
    std::string_view value;
    bool inline_value = false;
    for (const Option& o : kOptions) {
      if (options_end) break;
      if (arg == o.name) {
        matched = &o;
      } else if (arg.size() > o.name.size() && arg.substr(0, o.name.size()) == o.name &&
                 arg[o.name.size()] == '=') {
        // "--company=x" gives "x"; "--companyx" does not match and is kept.
        matched = &o;
        value = arg.substr(o.name.size() + 1);
        inline_value = true;
      }
      if (matched) break;
    }
    if (matched == nullptr) {
      argv[kept++] = argv[i];
      continue;
    }
    if (!inline_value) {
      if (i + 1 >= *argc) {
        *error = std::string(matched->name) + " needs a value";
        return false;
      }
      value = argv[++i];
    }
    out->*(matched->value) = std::string(value);
  }
  *argc = kept;
  argv[kept] = nullptr;
  out->user = UserId(out->user);
  return true;
}

std::string UserId(std::string_view typed) {
  std::string id(typed);
  // The cast matters: toupper is undefined for negative char values.
  for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return id;
}
