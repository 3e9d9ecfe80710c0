/*
 * Keeps a company's profile, applications, users, calendar, currencies and rates in memory behind
 * one reader-writer lock. Setters check their input, then take the lock exclusively; lookups share
 * it and copy the result out, so callers hold no reference into the maps. Text keys lose trailing
 * blanks and NULs both when stored and when looked up, so padded and unpadded forms meet. Entries
 * must exist before others refer to them: currencies and rate types before a rate table, the table
 * before its rates, a user before rights.
 */
#include "host/services/in_memory_company_data.h"

#include <iterator>
#include <mutex>
#include <utility>

#include "host/services/fiscal_calendar.h"
#include "host/core/text.h"
#include "key_text.h"

namespace host::services {

using internal::KeyFits;

namespace {

// The map's constness is deduced, so the same lookup serves the const readers and the setters that
// modify what they find.
template <class Map>
auto FindKey(Map& map, std::string_view code) {
  return map.find(std::string(core::TrimTrailingBlanksAndNuls(code)));
}

// Copies the value stored under the key; kNotFound when there is none.
template <class Map, class Out>
Status CopyFound(const Map& map, const typename Map::key_type& key, Out* out) {
  auto it = map.find(key);
  if (it == map.end()) return status::kNotFound;
  *out = it->second;
  return status::kOk;
}

// Stores a currency or rate type under its code without trailing blanks.
template <class Map, class Value>
void StoreByCode(Map* map, Value value) {
  // Trimmed before use as the key, so key and stored code agree. Storing the same code again
  // replaces the value.
  value.code = core::TrimTrailingBlanksAndNuls(value.code);
  (*map)[value.code] = std::move(value);
}

// An enum variable can hold a number that matches no enumerator, for example after a cast, so the
// value is tested before it is stored.
bool ValidOperation(RateOperation op) {
  return op == RateOperation::kMultiply || op == RateOperation::kDivide;
}

bool ValidMatching(DateMatching m) {
  return m == DateMatching::kExact || m == DateMatching::kLater || m == DateMatching::kEarlier;
}

// A rate or spread as the 8-byte packed field holds it.
Status ToRateScale(const core::Decimal& v, core::Decimal* out) {
  return v.Rescale(kRateDecimals, out);
}

}  // namespace

// Adding and finding both build the key here, so they trim alike. The order of home, rate type and
// source must match the std::tie in AddRateTable.
InMemoryCompanyData::TableKey InMemoryCompanyData::KeyOf(std::string_view home,
                                                         std::string_view rate_type,
                                                         std::string_view source) {
  return {std::string(core::TrimTrailingBlanksAndNuls(home)),
          std::string(core::TrimTrailingBlanksAndNuls(rate_type)),
          std::string(core::TrimTrailingBlanksAndNuls(source))};
}

// The name and the default rate type are checked for width only, so either may be blank. All
// checks come before the lock, and a refused profile leaves the old one in place.
Status InMemoryCompanyData::SetProfile(const CompanyProfile& profile) {
  if (!KeyFits(profile.company_id, kCompanyIdWidth) ||
      core::TrimTrailingBlanksAndNuls(profile.name).size() > kCompanyNameWidth ||
      !KeyFits(profile.home_currency, kCurrencyWidth) ||
      core::TrimTrailingBlanksAndNuls(profile.default_rate_type).size() > kRateTypeWidth ||
      (profile.fiscal_periods != 12 && profile.fiscal_periods != 13)) {
    return status::kInvalidValue;
  }
  std::unique_lock lock(mutex_);
  profile_ = profile;
  // The three codes are stored trimmed, while the name stays as given.
  profile_.company_id = core::TrimTrailingBlanksAndNuls(profile.company_id);
  profile_.home_currency = core::TrimTrailingBlanksAndNuls(profile.home_currency);
  profile_.default_rate_type = core::TrimTrailingBlanksAndNuls(profile.default_rate_type);
  has_profile_ = true;
  return status::kOk;
}

Status InMemoryCompanyData::SetApplication(const Application& application) {
  if (!KeyFits(application.code, kApplicationWidth) ||
      !KeyFits(application.version, kVersionWidth)) {
    return status::kInvalidValue;
  }
  std::unique_lock lock(mutex_);
  std::string code(core::TrimTrailingBlanksAndNuls(application.code));
  // One entry per code: setting an application again replaces its version.
  applications_[code] = {code, std::string(core::TrimTrailingBlanksAndNuls(application.version))};
  return status::kOk;
}

Status InMemoryCompanyData::AddUser(const User& user) {
  if (!KeyFits(user.id, kUserIdWidth)) return status::kInvalidValue;
  std::unique_lock lock(mutex_);
  std::string id(core::TrimTrailingBlanksAndNuls(user.id));
  // Finds or creates the user. Only the id and name are overwritten, so adding a known user again
  // keeps the rights already granted.
  StoredUser& stored = users_[id];
  stored.user = {id, user.name};
  return status::kOk;
}

Status InMemoryCompanyData::SetRight(std::string_view user_id, std::string_view resource,
                                     bool granted) {
  if (core::TrimTrailingBlanksAndNuls(resource).empty()) return status::kInvalidValue;
  std::unique_lock lock(mutex_);
  auto it = FindKey(users_, user_id);
  if (it == users_.end()) return status::kNotFound;
  std::string name(core::TrimTrailingBlanksAndNuls(resource));
  // Rights are a set of resource names: granting twice or revoking an absent right changes nothing
  // and still succeeds.
  if (granted) {
    it->second.rights.insert(name);
  } else {
    it->second.rights.erase(name);
  }
  return status::kOk;
}

Status InMemoryCompanyData::AddFiscalYear(const FiscalYear& year) {
  // This guarantees that stored years have periods, so front() and back() can be used here and in
  // FiscalYearOf without an empty check.
  if (!FiscalYearValid(year)) return status::kInvalidValue;
  const core::Date first = year.periods.front().start;
  const core::Date last = year.periods.back().end;
  std::unique_lock lock(mutex_);
  for (const auto& [number, other] : years_) {
    // The year being replaced may overlap its own former dates.
    if (number == year.year) continue;
    // Two ranges with inclusive ends overlap when each starts no later than the other ends.
    // Against a stored year ending 31 December, a new one starting that day is refused, and one
    // starting 1 January is accepted.
    if (first <= other.periods.back().end && other.periods.front().start <= last) {
      return status::kInvalidValue;  // two years would claim the same dates
    }
  }
  // Replaces the whole year, so period locks set earlier give way to those in the new value.
  years_[year.year] = year;
  return status::kOk;
}

// Changes the lock for one application in one period and leaves the others alone. Unlocking a
// period that is not locked succeeds.
Status InMemoryCompanyData::SetPeriodLocked(int year, int period, std::string_view application,
                                            bool locked) {
  if (!KeyFits(application, kApplicationWidth)) return status::kInvalidValue;
  std::unique_lock lock(mutex_);
  auto it = years_.find(year);
  if (it == years_.end() || period < 1 || period > static_cast<int>(it->second.periods.size())) {
    return status::kNotFound;
  }
  auto& apps = it->second.periods[period - 1].locked_for;
  std::string app(core::TrimTrailingBlanksAndNuls(application));
  if (locked) {
    apps.insert(app);
  } else {
    apps.erase(app);
  }
  return status::kOk;
}

Status InMemoryCompanyData::AddCurrency(const Currency& currency) {
  // Zero decimals are allowed, for currencies without a minor unit.
  if (!KeyFits(currency.code, kCurrencyWidth) || currency.decimals < 0 ||
      currency.decimals > kMaxCurrencyDecimals) {
    return status::kInvalidValue;
  }
  std::unique_lock lock(mutex_);
  StoreByCode(&currencies_, currency);
  return status::kOk;
}

Status InMemoryCompanyData::AddRateType(const RateType& rate_type) {
  if (!KeyFits(rate_type.code, kRateTypeWidth)) return status::kInvalidValue;
  std::unique_lock lock(mutex_);
  StoreByCode(&rate_types_, rate_type);
  return status::kOk;
}

Status InMemoryCompanyData::AddRateTable(const RateTableInfo& info) {
  if (!ValidOperation(info.operation) || !ValidMatching(info.matching)) {
    return status::kInvalidValue;
  }
  std::unique_lock lock(mutex_);
  // Checked under the same exclusive lock as the insertion, so the test and the change form one
  // step for other threads.
  if (FindKey(currencies_, info.home_currency) == currencies_.end() ||
      FindKey(currencies_, info.source_currency) == currencies_.end() ||
      FindKey(rate_types_, info.rate_type) == rate_types_.end()) {
    return status::kNotFound;
  }
  TableKey key = KeyOf(info.home_currency, info.rate_type, info.source_currency);
  // Finds or creates the table. Only its description is replaced, so rates already stored under
  // this key remain.
  Table& table = tables_[key];
  table.info = info;
  // Overwrites the copied codes with the trimmed ones from the key, so lookups return them without
  // padding.
  std::tie(table.info.home_currency, table.info.rate_type, table.info.source_currency) = key;
  return status::kOk;
}

Status InMemoryCompanyData::AddRate(std::string_view home, std::string_view rate_type,
                                    std::string_view source, const DatedRate& rate) {
  DatedRate stored;
  stored.date = rate.date;
  // The rate must be positive and the spread may be zero. The rate is tested for zero again after
  // rescaling, since a very small one can vanish at kRateDecimals.
  if (rate.date.IsEmpty() || !core::DateValid(rate.date) || rate.rate.Sign() <= 0 ||
      rate.spread.Sign() < 0 || ToRateScale(rate.rate, &stored.rate) != status::kOk ||
      ToRateScale(rate.spread, &stored.spread) != status::kOk || stored.rate.IsZero()) {
    return status::kInvalidValue;
  }
  std::unique_lock lock(mutex_);
  auto it = tables_.find(KeyOf(home, rate_type, source));
  if (it == tables_.end()) return status::kNotFound;
  // One rate per date: a second rate for the same day replaces the first.
  it->second.rates[stored.date.ymd] = stored;
  return status::kOk;
}

Status InMemoryCompanyData::Profile(CompanyProfile* out) const {
  std::shared_lock lock(mutex_);
  // Tells a profile that was never set from one that was set with blank fields.
  if (!has_profile_) return status::kNotFound;
  *out = profile_;
  return status::kOk;
}

Status InMemoryCompanyData::Applications(std::vector<Application>* out) const {
  std::shared_lock lock(mutex_);
  // Earlier contents are dropped, and a company without applications gives an empty list with kOk.
  out->clear();
  for (const auto& [code, app] : applications_) out->push_back(app);
  return status::kOk;
}

Status InMemoryCompanyData::FindUser(std::string_view user_id, User* out) const {
  std::shared_lock lock(mutex_);
  auto it = FindKey(users_, user_id);
  if (it == users_.end()) return status::kNotFound;
  *out = it->second.user;
  return status::kOk;
}

Status InMemoryCompanyData::UserRight(std::string_view user_id, std::string_view resource,
                                      bool* granted) const {
  std::shared_lock lock(mutex_);
  auto it = FindKey(users_, user_id);
  if (it == users_.end()) return status::kNotFound;
  *granted = it->second.rights.count(std::string(core::TrimTrailingBlanksAndNuls(resource))) != 0;
  return status::kOk;
}

Status InMemoryCompanyData::FindFiscalYear(int year, FiscalYear* out) const {
  std::shared_lock lock(mutex_);
  return CopyFound(years_, year, out);
}

Status InMemoryCompanyData::FiscalYearOf(core::Date date, FiscalYear* out) const {
  std::shared_lock lock(mutex_);
  // AddFiscalYear refuses overlapping years, so at most one year can contain the date and the
  // first match is the answer.
  for (const auto& [number, year] : years_) {
    if (year.periods.front().start <= date && date <= year.periods.back().end) {
      *out = year;
      return status::kOk;
    }
  }
  return status::kNotFound;
}

Status InMemoryCompanyData::FindCurrency(std::string_view code, Currency* out) const {
  std::shared_lock lock(mutex_);
  return CopyFound(currencies_, std::string(core::TrimTrailingBlanksAndNuls(code)), out);
}

Status InMemoryCompanyData::FindRateType(std::string_view code, RateType* out) const {
  std::shared_lock lock(mutex_);
  return CopyFound(rate_types_, std::string(core::TrimTrailingBlanksAndNuls(code)), out);
}

Status InMemoryCompanyData::FindRateTable(std::string_view home, std::string_view rate_type,
                                          std::string_view source, RateTableInfo* out) const {
  std::shared_lock lock(mutex_);
  auto it = tables_.find(KeyOf(home, rate_type, source));
  if (it == tables_.end()) return status::kNotFound;
  *out = it->second.info;
  return status::kOk;
}

Status InMemoryCompanyData::FindDatedRate(std::string_view home, std::string_view rate_type,
                                          std::string_view source, core::Date date,
                                          RateSearch search, DatedRate* out) const {
  std::shared_lock lock(mutex_);
  auto table = tables_.find(KeyOf(home, rate_type, source));
  if (table == tables_.end()) return status::kNotFound;
  const auto& rates = table->second.rates;
  // end() means nothing found, so a search value outside the three cases also gives kNotFound.
  auto it = rates.end();
  switch (search) {
    case RateSearch::kExact:
      it = rates.find(date.ymd);
      break;
    case RateSearch::kOnOrAfter:
      // The first rate not before the date: with rates for 1 and 20 March, 10 March finds 20
      // March, and 20 March finds itself.
      it = rates.lower_bound(date.ymd);
      break;
    case RateSearch::kOnOrBefore:
      // upper_bound gives the first rate after the date, and the one before it is the latest on or
      // before. With rates for 1 and 20 March, 10 March lands on 20 March and steps back to 1
      // March.
      it = rates.upper_bound(date.ymd);
      // At begin() every stored rate is later than the date, or there are none, and stepping back
      // would leave the map.
      it = it == rates.begin() ? rates.end() : std::prev(it);
      break;
  }
  if (it == rates.end()) return status::kNotFound;
  *out = it->second;
  return status::kOk;
}

}  // namespace host::services
