/*
 * Copies a query's whole result into in-memory records and installs them as the instance's walker
 * only once the last row has been read.
 */
#include "host_rows.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/core/text.h"
#include "host/db/query.h"
#include "rows_walker.h"

namespace host::modules::cs {

host::Status LoadHostRows(qm::framework::Instance& in, const char* sql,
                          std::span<const char* const> fields) {
  const host::db::TableDef& def = TableOf(in)->def();
  std::vector<Record> rows;
  std::unique_ptr<host::db::Query> q;
  host::Status s = host::db::Query::Open(*DatabaseOf(in), sql, {}, &q);
  // A failed Open skips the loop, so the one check after it covers Open and Next alike.
  while (s == 0 && (s = q->Next()) == 0) {
    // Starting blank matters: a NULL column, or a field not named in fields, keeps its blank
    // value.
    Record r = BlankRecord(def);
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const host::db::FieldDef& f = def.fields[static_cast<std::size_t>(def.FieldIndex(fields[i]))];
      std::uint8_t* at = r.data() + f.offset;
      const host::db::QueryValue v = q->Value(static_cast<int>(i));
      if (const auto* text = std::get_if<std::string>(&v)) {
        host::core::TextPut(*text, at, f.size);
      } else if (const auto* number = std::get_if<std::int64_t>(&v)) {
        const auto n = static_cast<std::int16_t>(*number);
        std::memcpy(at, &n, sizeof n);
      }
    }
    rows.push_back(std::move(r));
  }
  // Even an empty result ends with kEndOfFetch; any other status drops the rows read so far and
  // leaves the walker unchanged.
  if (s != status::kEndOfFetch) {
    qm::framework::DbFail(in, s);  // posts the store's reason
    return qm::framework::vs::kGeneral;
  }
  UseWalker(in, std::make_shared<RowsWalker>(def, std::move(rows)));
  return 0;
}

}  // namespace host::modules::cs
