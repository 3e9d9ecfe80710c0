// CS0006: currency rates, one row per dated rate of a rate table (key 0:
// HOMECUR, RATETYPE, SOURCECUR, RATEDATE), with the table's operation and
// date matching on every row.
//
// The rows are the host's own rates (the company data's rate tables and
// dated rates, host/services/rates.h), read from the company database when
// the view opens: the view and the host's converters answer from the same
// stored rows, so a rate can never differ between them. The view writes
// nothing (Insert, Update and Delete answer 103); rates are kept through
// the host's company data. Read, Browse and Fetch are the template's, so
// the callers' filters work as on any table: the tax views find a table's
// date matching with a filter on HOMECUR, SOURCECUR and RATETYPE (field 7),
// then browse RATEDATE = a date, >= it ascending or <= it descending, and
// take RATEDATE, RATE and RATEOPER of the first row.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/routines.h"
#include "host/core/date_time.h"
#include "host/core/decimal.h"
#include "host/core/text.h"
#include "host/db/query.h"
#include "modules/module_view.h"
#include "host/services/company_data.h"
#include "rows_walker.h"

namespace host::modules::cs {
namespace {

using qm::framework::Instance;

constexpr ModuleField kFields[] = {
    {1, "HOMECUR", kText, 3},    {2, "RATETYPE", kText, 2},     {3, "SOURCECUR", kText, 3},
    {4, "RATEDATE", kDate, 5},   {5, "RATE", kDecimal, 8, 7},   {6, "SPREAD", kDecimal, 8, 7},
    {7, "DATEMATCH", kInt16, 2}, {8, "RATEOPER", kInt16, 2},
};
constexpr std::int32_t kKey0[] = {1, 2, 3, 4};
constexpr ModuleKey kKeys[] = {kKey0};

// The host's stored rates with their tables' rules; rates and spreads are
// kept unscaled at 7 decimals (docs/store.md).
constexpr const char* kRatesSql =
    "SELECT r.home_currency, r.rate_type, r.source_currency, r.rate_date, r.rate, r.spread,"
    " t.matching, t.operation FROM host_rates r JOIN host_rate_tables t"
    " USING (home_currency, rate_type, source_currency)";

class RowWriter {
 public:
  RowWriter(const host::db::TableDef& def, Record* r) : def_(def), r_(r) {}
  std::uint8_t* At(const char* name) const {
    return r_->data() + def_.fields[static_cast<std::size_t>(def_.FieldIndex(name))].offset;
  }
  void Text(const char* name, const host::db::QueryValue& v, int size) const {
    const auto* s = std::get_if<std::string>(&v);
    host::core::TextPut(s ? *s : std::string(), At(name), size);
  }
  std::int64_t Int(const host::db::QueryValue& v) const {
    const auto* i = std::get_if<std::int64_t>(&v);
    return i ? *i : 0;
  }

 private:
  const host::db::TableDef& def_;
  Record* r_;
};

Status LoadRates(Instance& in, std::vector<Record>* rows) {
  const host::db::TableDef& def = TableOf(in)->def();
  std::unique_ptr<host::db::Query> q;
  if (Status s = host::db::Query::Open(*DatabaseOf(in), kRatesSql, {}, &q); s != 0) return s;
  Status s;
  while ((s = q->Next()) == 0) {
    Record r = BlankRecord(def);
    RowWriter w(def, &r);
    w.Text("HOMECUR", q->Value(0), 3);
    w.Text("RATETYPE", q->Value(1), 2);
    w.Text("SOURCECUR", q->Value(2), 3);
    if (host::core::DateWrite(host::core::Date{static_cast<std::int32_t>(w.Int(q->Value(3)))},
                              w.At("RATEDATE")) != 0 ||
        host::core::PackedWriteUnscaled(w.Int(q->Value(4)), 8, w.At("RATE")) != 0 ||
        host::core::PackedWriteUnscaled(w.Int(q->Value(5)), 8, w.At("SPREAD")) != 0)
      return status::kInvalidValue;
    const auto matching = static_cast<std::int16_t>(w.Int(q->Value(6)));
    const auto operation = static_cast<std::int16_t>(w.Int(q->Value(7)));
    std::memcpy(w.At("DATEMATCH"), &matching, sizeof matching);
    std::memcpy(w.At("RATEOPER"), &operation, sizeof operation);
    rows->push_back(std::move(r));
  }
  return s == status::kEndOfFetch ? 0 : s;
}

Status OpenHook(Instance& in) {
  std::vector<Record> rows;
  if (Status s = LoadRates(in, &rows); s != 0) {
    qm::framework::DbFail(in, s);  // posts the store's reason
    return qm::framework::vs::kGeneral;
  }
  UseWalker(in, std::make_shared<RowsWalker>(TableOf(in)->def(), std::move(rows)));
  return 0;
}

constexpr Hooks kHooks = WithoutWrites({.open = OpenHook});

const ModuleView kView({"CS0006", "CSCRD", kFields, kKeys}, kHooks);

}  // namespace
}  // namespace host::modules::cs

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::cs::kView)
