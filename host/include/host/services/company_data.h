// The company's data as the session services read it.
//
// CompanyData is the seam between the session services and where a company's
// data lives: the company profile, the active applications, users and their
// security rights, the fiscal calendar, currencies, rate types and rate
// tables. The table store implements it over the company database; the
// in-memory implementation (in_memory_company_data.h) serves tests and tools.
//
// Contract of every lookup:
//   - Codes are compared without trailing blanks and zero bytes, so a view may
//     pass its blank-padded record field ("SP", "CAD", "ADMIN   ").
//   - Something that does not exist answers status::kNotFound and leaves *out
//     unchanged; nothing is ever answered with a default in its place.
//   - A store that cannot be read answers status::kHostFailure.
// Implementations are safe to read from several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/date_time.h"
#include "host/core/decimal.h"
#include "host/core/status.h"

namespace host::services {

// Widths of the codes as records hold them.
inline constexpr std::size_t kCompanyIdWidth = 6;
inline constexpr std::size_t kCompanyNameWidth = 60;
inline constexpr std::size_t kUserIdWidth = 8;
inline constexpr std::size_t kLanguageWidth = 3;
inline constexpr std::size_t kApplicationWidth = 2;
inline constexpr std::size_t kVersionWidth = 3;
inline constexpr std::size_t kCurrencyWidth = 3;
inline constexpr std::size_t kRateTypeWidth = 2;
// Rates and spreads are 8-byte packed decimals with 7 decimals.
inline constexpr int kRateDecimals = 7;
// Amounts carry 3 decimals, so no currency may have more.
inline constexpr int kMaxCurrencyDecimals = 3;

// The user who holds every right and sees every bank.
inline constexpr std::string_view kAdminUser = "ADMIN";

struct CompanyProfile {
  std::string company_id;         // organisation ID, up to 6 characters
  std::string name;               // up to 60 characters
  std::string home_currency;      // functional currency
  bool multicurrency = false;
  std::string default_rate_type;  // e.g. "SP"
  int fiscal_periods = 12;        // periods of a fiscal year: 12 or 13
  // What a view does with an entry dated in a period locked for its
  // application: 1 warn, 2 refuse, any other value accept.
  int locked_period_action = 0;
  // Off: every user holds every right and every bank is open to every user.
  bool application_security = false;
  // Where the company is and how it is reached (what reports print).
  struct Address {
    std::string line1, line2, line3, line4;
    std::string city, state, postal_code, country;
    std::string phone, fax, contact;
  } address;
};

// An application installed and active for the company ("GL" "67A").
struct Application {
  std::string code;     // 2 characters
  std::string version;  // 3 characters
};

struct User {
  std::string id;  // up to 8 characters
  std::string name;
};

struct FiscalPeriod {
  core::Date start;
  core::Date end;
  // Applications ("QM", "GL") for which the period is locked (closed).
  std::set<std::string> locked_for;
};

// A fiscal year of 12 or 13 periods; each period starts the day after the
// previous one ends, so the year runs from the first start to the last end.
struct FiscalYear {
  int year = 0;
  std::vector<FiscalPeriod> periods;  // period n at index n-1
};

struct Currency {
  std::string code;  // 3 characters
  std::string description;
  int decimals = 2;  // 0 to kMaxCurrencyDecimals
};

struct RateType {
  std::string code;  // 2 characters ("SP" spot)
  std::string description;
};

// The values views store in their 16-bit rate fields.
enum class RateOperation : std::int16_t { kMultiply = 1, kDivide = 2 };
enum class DateMatching : std::int16_t { kExact = 1, kLater = 2, kEarlier = 3 };

// A rate table: the rates of one source currency into the functional currency
// for one rate type. The operation says how a source amount becomes a
// functional one (multiply by the rate or divide by it); the date matching
// says which dated rate answers a date that has no rate of its own.
struct RateTableInfo {
  std::string home_currency;
  std::string rate_type;
  std::string source_currency;
  RateOperation operation = RateOperation::kMultiply;
  DateMatching matching = DateMatching::kExact;
};

struct DatedRate {
  core::Date date;
  core::Decimal rate;    // 7 decimals
  core::Decimal spread;  // 7 decimals; 0 = no spread
};

// Which dated rate FindDatedRate answers for a date.
enum class RateSearch { kExact, kOnOrAfter, kOnOrBefore };

class CompanyData {
 public:
  virtual ~CompanyData() = default;

  virtual Status Profile(CompanyProfile* out) const = 0;
  // Every active application, ordered by code. An empty list is no error.
  virtual Status Applications(std::vector<Application>* out) const = 0;

  virtual Status FindUser(std::string_view user_id, User* out) const = 0;
  // Whether the user was granted the resource (a program ID or a right such
  // as "QMBTCHES"). kNotFound for an unknown user; an unknown resource is
  // simply not granted. The special standing of ADMIN and of security off is
  // the services' rule (security.h), not the store's.
  virtual Status UserRight(std::string_view user_id, std::string_view resource,
                                 bool* granted) const = 0;

  virtual Status FindFiscalYear(int year, FiscalYear* out) const = 0;
  // The fiscal year whose periods contain the date.
  virtual Status FiscalYearOf(core::Date date, FiscalYear* out) const = 0;

  virtual Status FindCurrency(std::string_view code, Currency* out) const = 0;
  virtual Status FindRateType(std::string_view code, RateType* out) const = 0;
  virtual Status FindRateTable(std::string_view home, std::string_view rate_type,
                                     std::string_view source, RateTableInfo* out) const = 0;
  // The table's rate dated exactly `date`, or the nearest one after or
  // before it, as `search` asks.
  virtual Status FindDatedRate(std::string_view home, std::string_view rate_type,
                                     std::string_view source, core::Date date, RateSearch search,
                                     DatedRate* out) const = 0;
};

}  // namespace host::services
