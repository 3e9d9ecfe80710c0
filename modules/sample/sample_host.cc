/*
 * Writes the file's host sections to company data, in memory or stored, through one set of
 * templates. Apply walks the sections in file order, checks each column line against the kKinds
 * tables and wraps each row in a Row, which converts values and remembers the first fault.
 * ApplyRow writes a faultless row at once, while fiscal rows gather in a PendingYear until the
 * year changes or the section ends. The first refusal ends the run, and what was written before it
 * stays in the data, so the caller has to discard that.
 */
#include "sample_host.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <span>
#include <string_view>

#include "host/core/date_time.h"
#include "host/core/decimal.h"
#include "host/core/text.h"
#include "host/db/stored_company_data.h"
#include "host/services/in_memory_company_data.h"

namespace {

namespace core = host::core;
namespace svc = host::services;

// Compares without regard to case; lengths count too, so a prefix does not match. The casts are
// needed because tolower is undefined for negative char values.
bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// A required column must stand in the column line and hold a value in each row; an optional one
// may be absent or blank, and the reader then answers its fallback.
struct Column {
  std::string_view name;
  bool required;
};

struct SectionKind {
  std::string_view name;
  std::span<const Column> columns;
};

constexpr Column kProfile[] = {{"id", true},       {"name", true},       {"currency", true},
                               {"multicurrency", false}, {"ratetype", false}, {"periods", false},
                               {"lockaction", false},    {"security", false},
                               {"address1", false},      {"address2", false},
                               {"address3", false},      {"address4", false},
                               {"city", false},          {"state", false},
                               {"postal", false},        {"country", false},
                               {"phone", false},         {"fax", false},
                               {"contact", false}};
constexpr Column kApplications[] = {{"code", true}, {"version", true}};
constexpr Column kCurrencies[] = {{"code", true}, {"description", true}, {"decimals", true}};
constexpr Column kRateTypes[] = {{"code", true}, {"description", true}};
constexpr Column kRateTables[] = {{"home", true},      {"ratetype", true}, {"source", true},
                                  {"operation", true}, {"matching", true}};
constexpr Column kRates[] = {{"home", true}, {"ratetype", true}, {"source", true},
                             {"date", true}, {"rate", true},     {"spread", false}};
constexpr Column kUsers[] = {{"id", true}, {"name", true}};
constexpr Column kRights[] = {{"user", true}, {"resource", true}, {"granted", false}};
constexpr Column kFiscal[] = {
    {"year", true}, {"period", true}, {"start", true}, {"end", true}, {"locked", false}};

// A kind added here also needs a branch in ApplyRow: without one its rows would pass with status 0
// and nothing written.
constexpr SectionKind kKinds[] = {
    {"profile", kProfile},     {"applications", kApplications}, {"currencies", kCurrencies},
    {"ratetypes", kRateTypes}, {"ratetables", kRateTables},     {"rates", kRates},
    {"users", kUsers},         {"rights", kRights},             {"fiscal", kFiscal},
};

const SectionKind* FindKind(std::string_view name) {
  for (const SectionKind& k : kKinds)
    if (SameName(k.name, name)) return &k;
  return nullptr;
}

std::string Where(const SampleFile& file, int line) {
  return file.path + ":" + std::to_string(line) + ": ";
}

// The section's column line against its kind: every column known, every
// required one present.
bool CheckColumns(const SampleFile& file, const SampleSection& s, const SectionKind& kind,
                  std::string* error) {
  for (const std::string& c : s.columns)
    if (std::none_of(kind.columns.begin(), kind.columns.end(),
                     [&](const Column& k) { return SameName(k.name, c); }))
      return *error = Where(file, s.header_line) + "[host:" + s.name + "] has no column " + c,
             false;
  for (const Column& k : kind.columns)
    if (k.required && std::none_of(s.columns.begin(), s.columns.end(),
                                   [&](const std::string& c) { return SameName(k.name, c); }))
      return *error = Where(file, s.header_line) + "[host:" + s.name + "] needs a column " +
                      std::string(k.name),
             false;
  return true;
}

// One row's values by column name. The first bad value is kept as the row's
// fault; later reads answer defaults, so a row is read whole and then
// written only when fault() is empty.
class Row {
 public:
  // Keeps references, so file, section and row must outlive it. The section's name must be one
  // FindKind knows, because IsRequired uses the result without a null test.
  Row(const SampleFile& file, const SampleSection& section, const SampleRow& row)
      : file_(file), section_(section), row_(row) {}

  bool Has(std::string_view column) const {
    const std::string* v = Value(column);
    return v != nullptr && v->find_first_not_of(' ') != std::string::npos;
  }
  // Converts to code page 1252. Spaces around a value are kept.
  std::string Text(std::string_view column) {
    std::string out;
    if (!Required(column)) return out;
    if (core::Utf8ToCp1252(*Value(column), &out) != 0) Fault(column, "is not valid UTF-8");
    return out;
  }
  int Int(std::string_view column, int low, int high, int fallback) {
    if (!Required(column)) return fallback;
    const std::string& v = *Value(column);
    int n = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    // The end test refuses trailing characters, such as the space in "12 ", and from_chars reports
    // overflow through ec. A leading space or plus sign fails too.
    if (ec != std::errc() || end != v.data() + v.size() || n < low || n > high) {
      Fault(column, "'" + v + "' is not a whole number from " + std::to_string(low) + " to " +
                        std::to_string(high));
      return fallback;
    }
    return n;
  }
  core::Date Date(std::string_view column) {
    core::Date d;
    // Required answers true only when the column has a value, so the dereference behind it never
    // meets a null pointer.
    if (Required(column) && core::DateParse(*Value(column), &d) != 0)
      Fault(column, "'" + *Value(column) + "' is not a date (YYYY-MM-DD)");
    return d;
  }
  core::Decimal Number(std::string_view column) {
    core::Decimal d;
    if (Required(column) && core::Decimal::Parse(*Value(column), &d) != 0)
      Fault(column, "'" + *Value(column) + "' is not a decimal number");
    return d;
  }

  const std::string& fault() const { return fault_; }
  std::string Refused(host::Status s, const std::string& what) const {
    const char* why = s == host::status::kNotFound ? "names something the company does not have"
                      : s == host::status::kInvalidValue ? "holds a value the company cannot keep"
                                                         : "could not be written";
    return Where(file_, row_.line) + what + " " + why + " (status " + std::to_string(s) + ")";
  }
  int line() const { return row_.line; }

 private:
  const std::string* Value(std::string_view column) const {
    // The parser padded each row to the column count, so the index is valid for values as well.
    for (std::size_t i = 0; i < section_.columns.size(); ++i)
      if (SameName(section_.columns[i], column)) return &row_.values[i];
    return nullptr;
  }
  bool IsRequired(std::string_view column) const {
    const SectionKind* kind = FindKind(section_.name);
    for (const Column& c : kind->columns)
      if (SameName(c.name, column)) return c.required;
    return false;
  }
  // A required column must have a value; an optional one may be blank.
  bool Required(std::string_view column) {
    if (Has(column)) return true;
    if (IsRequired(column)) Fault(column, "needs a value");
    return false;
  }
  void Fault(std::string_view column, const std::string& reason) {
    // Only the first fault is kept, so the order of the reads in ApplyRow decides which bad column
    // a message names.
    if (fault_.empty())
      fault_ = Where(file_, row_.line) + "[host:" + section_.name + "] " + std::string(column) +
               ": " + reason;
  }

  const SampleFile& file_;
  const SampleSection& section_;
  const SampleRow& row_;
  std::string fault_;
};

// The periods of the fiscal year being read, written when the year ends.
struct PendingYear {
  svc::FiscalYear year;
  int line = 0;  // its first row
  // Held back until the year itself has been added, since the locks are set on its periods.
  std::vector<std::pair<int, std::string>> locks;  // period, application
};

template <typename Data>
bool WriteYear(const SampleFile& file, Data& data, PendingYear* pending, std::string* error) {
  if (pending->year.periods.empty()) return true;
  host::Status s = data.AddFiscalYear(pending->year);
  // The first nonzero status, from the year or from a lock, skips the locks that remain.
  for (const auto& [period, app] : pending->locks)
    if (s == 0) s = data.SetPeriodLocked(pending->year.year, period, app, true);
  // Copied before the reset, which clears the year and line the message needs.
  const std::string year = std::to_string(pending->year.year);
  const int line = pending->line;
  *pending = PendingYear{};
  if (s == 0) return true;
  *error = Where(file, line) + "fiscal year " + year + " is refused (status " +
           std::to_string(s) + ")";
  return false;
}

template <typename Data>
bool ApplyFiscalRow(const SampleFile& file, Row& row, Data& data, PendingYear* pending,
                    std::string* error) {
  const int year = row.Int("year", 1, 9999, 0);
  const int period = row.Int("period", 1, 13, 0);
  svc::FiscalPeriod p;
  p.start = row.Date("start");
  p.end = row.Date("end");
  const std::string locked = row.Text("locked");
  if (!row.fault().empty()) return *error = row.fault(), false;
  // A row of another year first writes the pending one: after periods 1 to 12 of 2024, a row for
  // 2025 stores 2024 and starts again at period 1.
  if (!pending->year.periods.empty() && pending->year.year != year &&
      !WriteYear(file, data, pending, error))
    return false;
  if (pending->year.periods.empty()) {
    pending->year.year = year;
    pending->line = row.line();
  }
  // The next period is the count so far plus one: with 2 stored only 3 is accepted, and a year has
  // to begin with period 1.
  if (period != static_cast<int>(pending->year.periods.size()) + 1)
    return *error = Where(file, row.line()) + "period " + std::to_string(period) + " of " +
                    std::to_string(year) + " out of order (periods run 1, 2, 3 ...)",
           false;
  pending->year.periods.push_back(p);
  // Splits on commas: "QM, YP" gives two locks for this period, and empty parts are dropped.
  for (std::size_t start = 0; start < locked.size();) {
    std::size_t comma = locked.find(',', start);
    if (comma == std::string::npos) comma = locked.size();
    std::string app = locked.substr(start, comma - start);
    // For a part of spaces alone find_first_not_of gives npos, which erases it all; the next line
    // then adds 1 to npos, giving 0, and has nothing left to erase.
    app.erase(0, app.find_first_not_of(' '));
    app.erase(app.find_last_not_of(' ') + 1);
    if (!app.empty()) pending->locks.emplace_back(period, app);
    start = comma + 1;
  }
  return true;
}

// Each branch reads the whole row, then writes only if no fault was recorded. The kind is the
// table's lower-case name, not the file's spelling, so a section written [host:USERS] still
// matches "users".
template <typename Data>
bool ApplyRow(std::string_view kind, Row& row, Data& data, std::string* error) {
  host::Status s = 0;
  std::string what;
  if (kind == "profile") {
    svc::CompanyProfile p;
    p.company_id = row.Text("id");
    p.name = row.Text("name");
    p.home_currency = row.Text("currency");
    // The last argument of Int stands in for a blank value, so a profile without these columns
    // gets multicurrency off, 12 periods, lock action 0 and security off.
    p.multicurrency = row.Int("multicurrency", 0, 1, 0) == 1;
    p.default_rate_type = row.Text("ratetype");
    p.fiscal_periods = row.Int("periods", 12, 13, 12);
    p.locked_period_action = row.Int("lockaction", 0, 2, 0);
    p.application_security = row.Int("security", 0, 1, 0) == 1;
    p.address = {row.Text("address1"), row.Text("address2"), row.Text("address3"),
                 row.Text("address4"), row.Text("city"),     row.Text("state"),
                 row.Text("postal"),   row.Text("country"),  row.Text("phone"),
                 row.Text("fax"),      row.Text("contact")};
    if (row.fault().empty()) s = data.SetProfile(p);
    what = "the profile";
  } else if (kind == "applications") {
    svc::Application a{row.Text("code"), row.Text("version")};
    if (row.fault().empty()) s = data.SetApplication(a);
    what = "application " + a.code;
  } else if (kind == "currencies") {
    svc::Currency c{row.Text("code"), row.Text("description"),
                    row.Int("decimals", 0, svc::kMaxCurrencyDecimals, 0)};
    if (row.fault().empty()) s = data.AddCurrency(c);
    what = "currency " + c.code;
  } else if (kind == "ratetypes") {
    svc::RateType t{row.Text("code"), row.Text("description")};
    if (row.fault().empty()) s = data.AddRateType(t);
    what = "rate type " + t.code;
  } else if (kind == "ratetables") {
    svc::RateTableInfo t;
    t.home_currency = row.Text("home");
    t.rate_type = row.Text("ratetype");
    t.source_currency = row.Text("source");
    // The range is checked before the cast; a value outside it becomes the fallback 1 and records
    // a fault, so it is never written.
    t.operation = static_cast<svc::RateOperation>(row.Int("operation", 1, 2, 1));
    t.matching = static_cast<svc::DateMatching>(row.Int("matching", 1, 3, 1));
    if (row.fault().empty()) s = data.AddRateTable(t);
    what = "rate table " + t.source_currency + " " + t.rate_type;
  } else if (kind == "rates") {
    const std::string home = row.Text("home"), type = row.Text("ratetype"),
                      source = row.Text("source");
    svc::DatedRate r{row.Date("date"), row.Number("rate"), row.Number("spread")};
    if (row.fault().empty()) s = data.AddRate(home, type, source, r);
    what = "rate " + source + " " + type + " " + core::DateDisplay(r.date);
  } else if (kind == "users") {
    svc::User u{row.Text("id"), row.Text("name")};
    if (row.fault().empty()) s = data.AddUser(u);
    what = "user " + u.id;
  } else if (kind == "rights") {
    const std::string user = row.Text("user"), resource = row.Text("resource");
    // Blank or absent means granted; an explicit 0 passes false.
    const bool granted = row.Int("granted", 0, 1, 1) == 1;
    if (row.fault().empty()) s = data.SetRight(user, resource, granted);
    what = "right " + resource + " of " + user;
  }
  // The fault goes first: when one was recorded the write was skipped and s is still 0.
  if (!row.fault().empty()) return *error = row.fault(), false;
  if (s != 0) return *error = row.Refused(s, what), false;
  return true;
}

template <typename Data>
bool Apply(const SampleFile& file, Data& data, std::string* error) {
  for (const SampleSection& s : file.sections) {
    if (!s.host) continue;
    const SectionKind* kind = FindKind(s.name);
    if (kind == nullptr)
      return *error = Where(file, s.line) + "no host section is named " + s.name, false;
    if (!CheckColumns(file, s, *kind, error)) return false;
    if (kind->name == "profile" && s.rows.size() != 1)
      return *error = Where(file, s.line) + "[host:profile] holds exactly one row", false;
    // Fresh for each section, so a fiscal year cannot continue from one section into the next.
    PendingYear pending;
    for (const SampleRow& r : s.rows) {
      Row row(file, s, r);
      const bool ok = kind->name == "fiscal" ? ApplyFiscalRow(file, row, data, &pending, error)
                                             : ApplyRow(kind->name, row, data, error);
      if (!ok) return false;
    }
    // The last year has no following row to trigger its write. For the other kinds nothing is
    // pending and the call does nothing.
    if (!WriteYear(file, data, &pending, error)) return false;
  }
  return true;
}

}  // namespace

// Finds the id, name and home currency a new company is set up with, by applying the profile
// section alone to scratch data and reading the profile back. It works before the other sections
// have been checked, and *out is untouched when it fails.
bool SampleCompanySetup(const SampleFile& file, host::signon::CompanySetup* out,
                        std::string* error) {
  const SampleSection* profile = nullptr;
  for (const SampleSection& s : file.sections)
    if (s.host && SameName(s.name, "profile")) profile = &s;
  if (profile == nullptr || profile->rows.size() != 1)
    return *error = file.path + ": the file holds no [host:profile] section of one row", false;
  svc::InMemoryCompanyData check;
  // Reading the row through the writes also checks its columns and values.
  SampleFile only{file.path, {*profile}};
  if (!Apply(only, check, error)) return false;
  svc::CompanyProfile p;
  check.Profile(&p);
  out->id = p.company_id;
  out->name = p.name;
  out->currency = p.home_currency;
  // Without a matching currency row, currency_decimals keeps the value the caller passed in.
  for (const SampleSection& s : file.sections)
    if (s.host && SameName(s.name, "currencies"))
      for (const SampleRow& r : s.rows) {
        Row row(file, s, r);
        // A bad decimals value is not refused here but yields 2; NewSampleCompany runs
        // ApplyHostSections next, which refuses the file for it.
        if (row.Text("code") == out->currency && row.fault().empty())
          out->currency_decimals = row.Int("decimals", 0, svc::kMaxCurrencyDecimals, 2);
      }
  return true;
}

// NewSampleCompany runs this overload on scratch data before anything is built, and Fill runs the
// one below on the new company. Both share Apply, so the check and the real load follow the same
// rules.
bool ApplyHostSections(const SampleFile& file, svc::InMemoryCompanyData& data,
                       std::string* error) {
  return Apply(file, data, error);
}

bool ApplyHostSections(const SampleFile& file, host::db::StoredCompanyData& data,
                       std::string* error) {
  return Apply(file, data, error);
}
