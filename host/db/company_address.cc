/*
 * Tells a PostgreSQL URI from an SQLite file path by its scheme alone, and derives two texts from
 * a URI. The display form is cut out of the text itself, without libpq, so it needs no URI that
 * parses; it masks the password in the user part and in password parameters. The server name
 * instead goes through libpq's parser, takes what the URI omits from libpq's defaults, and is
 * empty when the parse fails.
 */
#include "host/db/company_address.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>

namespace host::db {
namespace {

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  // The size test must come first: std::equal reads as many characters of s as prefix has.
  return s.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

std::size_t SchemeLength(std::string_view company) {
  for (std::string_view scheme : {"postgresql://", "postgres://"})
    if (StartsWithNoCase(company, scheme)) return scheme.size();
  // Zero means no server URI, which EngineOf takes for an SQLite path.
  return 0;
}

struct OptionsFree {
  void operator()(PQconninfoOption* o) const { PQconninfoFree(o); }
};
using Options = std::unique_ptr<PQconninfoOption, OptionsFree>;

// The values of host, port, dbname and user that `options` sets.
void TakeValues(const PQconninfoOption* options, std::map<std::string, std::string>* out) {
  // libpq ends the array with a null keyword; a null array adds nothing.
  for (const PQconninfoOption* o = options; o != nullptr && o->keyword != nullptr; ++o) {
    const std::string keyword = o->keyword;
    // A value already taken stays, so the order of calls sets the precedence; an empty one counts
    // as unset.
    if ((keyword == "host" || keyword == "port" || keyword == "dbname" || keyword == "user") &&
        o->val != nullptr && *o->val != '\0' && out->count(keyword) == 0)
      (*out)[keyword] = o->val;
  }
}

}  // namespace

std::string CompanyServerName(std::string_view uri) {
  char* error = nullptr;
  const Options parsed(PQconninfoParse(std::string(uri).c_str(), &error));
  if (error != nullptr) PQfreemem(error);  // it may quote the URI, password and all
  if (!parsed) return "";
  std::map<std::string, std::string> values;
  TakeValues(parsed.get(), &values);
  const Options defaults(PQconndefaults());  // the environment's, then libpq's own
  TakeValues(defaults.get(), &values);
  const auto value = [&values](const char* key, const std::string& otherwise) {
    const auto it = values.find(key);
    return it != values.end() ? it->second : otherwise;
  };
  // With host db1, port 5433, user ann and no dbname this gives db1-5433-ann.
  std::string name = value("host", "local") + "-" + value("port", "5432") + "-" +
                     value("dbname", value("user", "postgres"));
  // A socket directory as host, such as /tmp, becomes _tmp.
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') c = '_';
  return name;
}

CompanyEngine EngineOf(std::string_view company) {
  return SchemeLength(company) > 0 ? CompanyEngine::kPostgres : CompanyEngine::kSqlite;
}

std::string CompanyDisplayName(std::string_view company) {
  const std::size_t scheme = SchemeLength(company);
  if (scheme == 0) return std::string(company);
  std::string out(company.substr(0, scheme));
  std::string_view rest = company.substr(scheme);
  // The authority ends at the first '/' or '?'; its user part at the last '@'.
  const std::size_t authority_end = std::min(rest.find_first_of("/?"), rest.size());
  const std::string_view authority = rest.substr(0, authority_end);
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    const std::string_view user = authority.substr(0, at);
    const std::size_t colon = user.find(':');
    // The colon stays with the user: ann:pw@db1 shows as ann:***@db1.
    out += colon == std::string_view::npos ? user : user.substr(0, colon + 1);
    if (colon != std::string_view::npos) out += "***";
    out += authority.substr(at);
  } else {
    out += authority;
  }
  rest = rest.substr(authority_end);
  const std::size_t query = rest.find('?');
  out += rest.substr(0, query);
  if (query == std::string_view::npos) return out;
  out += '?';
  std::string_view params = rest.substr(query + 1);
  while (true) {
    const std::size_t amp = params.find('&');
    const std::string_view param = params.substr(0, amp);
    // The nine characters of the key are copied as written, so PASSWORD=x shows as PASSWORD=***.
    if (StartsWithNoCase(param, "password=")) {
      out += param.substr(0, 9);
      out += "***";
    } else {
      out += param;
    }
    if (amp == std::string_view::npos) break;
    out += '&';
    params = params.substr(amp + 1);
  }
  return out;
}

}  // namespace host::db
