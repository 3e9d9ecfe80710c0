#include "named_queries.h"

#include <charconv>
#include <memory>

#include "host/core/date_time.h"
#include "host/db/query.h"
#include "host/core/text.h"

namespace host::modules::cs {
namespace {

namespace core = host::core;
using host::status::kInvalidValue;

// QMBANKGLSUM: the functional-currency total of one bank's transactions over
// a date range (bank code, first date, last date; both dates included):
// column 1 the bank code, column 2 the sum of GLAMOUNT. A bank without
// transactions in the range gives no row.
constexpr QueryParam kBankGlSumParams[] = {
    {ParamKind::kCode, 12}, {ParamKind::kDate}, {ParamKind::kDate}};
constexpr ColumnKind kBankGlSumColumns[] = {ColumnKind::kText, ColumnKind::kAmount};

// QMTRRANGE: the three sums of a bank's range balances (bank code, first
// date, last date): column 1 BANKAMOUNT of the rows dated before the first
// date, 2 BANKAMOUNT of those after the last, 3 RECONAMNT of those after
// the last; always one row (zeros for a bank without rows).
constexpr QueryParam kRangeParams[] = {
    {ParamKind::kCode, 12}, {ParamKind::kDate}, {ParamKind::kDate}};
constexpr ColumnKind kRangeColumns[] = {ColumnKind::kAmount, ColumnKind::kAmount,
                                        ColumnKind::kAmount};

// QMTRBF and QMTRBFPD: the brought-forward sum of a bank's range balances
// read by period (bank code, date, 1 to count the rows of that date too, 0
// for only those before it): column 1 the sum of BANKAMOUNT, one row, zero
// for none. QMTRBFPD further keeps the rows whose PERIOD lies from the
// fourth parameter to the fifth and FISCYR from the sixth to the seventh.
constexpr QueryParam kBroughtForwardParams[] = {{ParamKind::kCode, 12},
                                                {ParamKind::kDate},
                                                {ParamKind::kInteger},
                                                {ParamKind::kCode, 2},
                                                {ParamKind::kCode, 2},
                                                {ParamKind::kCode, 4},
                                                {ParamKind::kCode, 4}};
constexpr ColumnKind kBroughtForwardColumns[] = {ColumnKind::kAmount};

// QMTRCLRMARK: clears SWMARKED of a bank's marked transactions dated from
// the first date to the last (both included): one row, the number of rows
// changed.
constexpr QueryParam kClearMarkedParams[] = {
    {ParamKind::kCode, 12}, {ParamKind::kDate}, {ParamKind::kDate}};
constexpr ColumnKind kChangedColumns[] = {ColumnKind::kInteger};

// The integrity check's bank sums over one bank's transactions, each
// grouped by BANKCODE (column 1 the bank code, column 2 the sum; a bank
// without rows gives no row): QMINTCURR all BANKAMOUNT, QMINTROPEN
// BANKAMOUNT dated before the date, QMINTRCURR BANKAMOUNT dated on or before
// it, QMINTBANK all RECONAMNT, QMINTRBANK RECONAMNT dated on or before it.
constexpr QueryParam kBankSumParams[] = {{ParamKind::kCode, 12}, {ParamKind::kDate}};
constexpr ColumnKind kBankSumColumns[] = {ColumnKind::kText, ColumnKind::kAmount};

constexpr NamedQuery kQueries[] = {
    {"QMINTCURR",
     R"(SELECT "BANKCODE", SUM("BANKAMOUNT") FROM "QMTRHD" WHERE "BANKCODE" = ?1)"
     R"( GROUP BY "BANKCODE")",
     std::span(kBankSumParams).first(1), kBankSumColumns},
    {"QMINTROPEN",
     R"(SELECT "BANKCODE", SUM("BANKAMOUNT") FROM "QMTRHD" WHERE "BANKCODE" = ?1)"
     R"( AND "DATE" < ?2 GROUP BY "BANKCODE")",
     kBankSumParams, kBankSumColumns},
    {"QMINTRCURR",
     R"(SELECT "BANKCODE", SUM("BANKAMOUNT") FROM "QMTRHD" WHERE "BANKCODE" = ?1)"
     R"( AND "DATE" <= ?2 GROUP BY "BANKCODE")",
     kBankSumParams, kBankSumColumns},
    {"QMINTBANK",
     R"(SELECT "BANKCODE", SUM("RECONAMNT") FROM "QMTRHD" WHERE "BANKCODE" = ?1)"
     R"( GROUP BY "BANKCODE")",
     std::span(kBankSumParams).first(1), kBankSumColumns},
    {"QMINTRBANK",
     R"(SELECT "BANKCODE", SUM("RECONAMNT") FROM "QMTRHD" WHERE "BANKCODE" = ?1)"
     R"( AND "DATE" <= ?2 GROUP BY "BANKCODE")",
     kBankSumParams, kBankSumColumns},
    {"QMBANKGLSUM",
     R"(SELECT "BANKCODE", SUM("GLAMOUNT") FROM "QMTRHD")"
     R"( WHERE "BANKCODE" = ? AND "DATE" >= ? AND "DATE" <= ? GROUP BY "BANKCODE")",
     kBankGlSumParams, kBankGlSumColumns},
    {"QMTRRANGE",
     R"(SELECT COALESCE(SUM(CASE WHEN "DATE" < ?2 THEN "BANKAMOUNT" END), 0),)"
     R"( COALESCE(SUM(CASE WHEN "DATE" > ?3 THEN "BANKAMOUNT" END), 0),)"
     R"( COALESCE(SUM(CASE WHEN "DATE" > ?3 THEN "RECONAMNT" END), 0))"
     R"( FROM "QMTRHD" WHERE "BANKCODE" = ?1)",
     kRangeParams, kRangeColumns},
    {"QMTRBF",
     R"(SELECT COALESCE(SUM("BANKAMOUNT"), 0) FROM "QMTRHD")"
     R"( WHERE "BANKCODE" = ?1 AND ("DATE" < ?2 OR (?3 <> 0 AND "DATE" = ?2)))",
     std::span(kBroughtForwardParams).first(3), kBroughtForwardColumns},
    {"QMTRBFPD",
     R"(SELECT COALESCE(SUM("BANKAMOUNT"), 0) FROM "QMTRHD")"
     R"( WHERE "BANKCODE" = ?1 AND ("DATE" < ?2 OR (?3 <> 0 AND "DATE" = ?2)))"
     R"( AND "PERIOD" BETWEEN ?4 AND ?5 AND "FISCYR" BETWEEN ?6 AND ?7)",
     kBroughtForwardParams, kBroughtForwardColumns},
    {"QMTRCLRMARK",
     R"(UPDATE "QMTRHD" SET "SWMARKED" = 0)"
     R"( WHERE "BANKCODE" = ?1 AND "DATE" >= ?2 AND "DATE" <= ?3 AND "SWMARKED" = 1)",
     kClearMarkedParams, kChangedColumns, true},
};

constexpr int kAmountDecimals = 3;

host::Status BindOne(const QueryParam& p, std::string_view text, host::db::SqlValue* out) {
  if (p.kind == ParamKind::kInteger) {
    std::int64_t n = 0;
    const std::string_view digits = host::core::TrimTrailingBlanksAndNuls(text);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty())
      return kInvalidValue;
    *out = n;
    return 0;
  }
  if (p.kind == ParamKind::kDate) {
    core::Date d;
    if (core::DateParse(text, &d) != 0) return kInvalidValue;
    *out = std::int64_t{d.ymd};
    return 0;
  }
  const std::string_view code = host::core::TrimTrailingBlanksAndNuls(text);
  if (static_cast<int>(code.size()) > p.width) return kInvalidValue;
  std::vector<std::uint8_t> blob(static_cast<std::size_t>(p.width), ' ');
  std::copy(code.begin(), code.end(), blob.begin());
  *out = std::move(blob);
  return 0;
}

// One column of a result row as its text and number.
void Column(ColumnKind kind, const host::db::QueryValue& v, std::string* text,
            core::Decimal* number) {
  *number = core::Decimal();
  if (const auto* i = std::get_if<std::int64_t>(&v)) {
    switch (kind) {
      case ColumnKind::kAmount: *number = core::Decimal(*i, kAmountDecimals); break;
      case ColumnKind::kInteger: *number = core::Decimal(*i, 0); break;
      case ColumnKind::kDate: *text = *i == 0 ? "" : std::to_string(*i); return;
      case ColumnKind::kText: *text = std::to_string(*i); return;
    }
    *text = number->ToString();
  } else if (const auto* s = std::get_if<std::string>(&v)) {
    *text = host::core::TrimTrailingBlanksAndNuls(*s);
  } else if (const auto* b = std::get_if<std::vector<std::uint8_t>>(&v)) {
    *text = host::core::TrimTrailingBlanksAndNuls(std::string_view(reinterpret_cast<const char*>(b->data()), b->size()));
  } else if (const auto* d = std::get_if<double>(&v)) {
    *text = std::to_string(*d);
  } else {
    text->clear();  // NULL
  }
}

}  // namespace

const NamedQuery* FindNamedQuery(std::string_view name) {
  name = host::core::TrimTrailingBlanksAndNuls(name);
  for (const NamedQuery& q : kQueries)
    if (q.name == name) return &q;
  return nullptr;
}

host::Status BindParams(const NamedQuery& query, std::span<const std::string> params,
                        std::vector<host::db::SqlValue>* out) {
  if (params.size() != query.params.size()) return kInvalidValue;
  std::vector<host::db::SqlValue> bound(params.size());
  for (std::size_t i = 0; i < params.size(); ++i)
    if (BindOne(query.params[i], params[i], &bound[i]) != 0) return kInvalidValue;
  *out = std::move(bound);
  return 0;
}

host::Status RunNamedQuery(host::db::Database& db, std::string_view name,
                           std::span<const std::string> params, std::vector<QueryRow>* rows) {
  const NamedQuery* query = FindNamedQuery(name);
  if (query == nullptr) return host::status::kNotFound;
  std::vector<host::db::SqlValue> bound;
  if (host::Status s = BindParams(*query, params, &bound); s != 0) return s;
  if (query->update) {
    std::int64_t changed = 0;
    if (host::Status s = host::db::UpdateRows(db, query->sql, bound, &changed); s != 0) return s;
    QueryRow row;
    Column(ColumnKind::kInteger, host::db::QueryValue(changed), &row.text.emplace_back(),
           &row.number.emplace_back());
    rows->assign(1, std::move(row));
    return 0;
  }
  std::unique_ptr<host::db::Query> q;
  if (host::Status s = host::db::Query::Open(db, query->sql, bound, &q); s != 0) return s;
  std::vector<QueryRow> result;
  host::Status s;
  while ((s = q->Next()) == 0) {
    QueryRow row;
    for (std::size_t c = 0; c < query->columns.size(); ++c) {
      Column(query->columns[c], q->Value(static_cast<int>(c)), &row.text.emplace_back(),
             &row.number.emplace_back());
    }
    result.push_back(std::move(row));
  }
  if (s != host::status::kEndOfFetch) return s;
  *rows = std::move(result);
  return 0;
}

}  // namespace host::modules::cs
