// CS0120: the query view. A view asks for a set-based read by the name of a
// built-in query (named_queries.h) and its parameters, and fetches the
// result rows:
//
//   put QUERYID "QMBANKGLSUM"
//   put PARAM1 the bank code, PARAM2 "YYYYMMDD", PARAM3 "YYYYMMDD"
//   process                            runs it: ROWS = the number of rows
//   fetch (after browse "" or alone)   each row: COL1..COLn texts, NUM1..NUMn
//                                      numbers; 1021 after the last
//
// Statuses of Process: 0; 1020 (message 32716) for a query name the list
// does not hold; 1140 (message 32716) for parameters that are no values of
// their kinds; 1000 with the store's reason posted when the query cannot
// run (a table the company does not have). A failed Process leaves no rows
// to fetch.
//
// No SQL text is ever taken from a caller: what runs is fixed in the list,
// and parameters are bound. The rows are read at Process, so the query's
// read snapshot ends there; they are the instance's until the next Process
// or Close. The view writes only through the named updates of the list
// (QMTRCLRMARK), in the caller's transaction: Insert, Update and Delete
// answer 103.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/browse/browse_walker.h"
#include "framework/routines.h"
#include "host/core/decimal.h"
#include "host/core/text.h"
#include "modules/module_view.h"
#include "named_queries.h"
#include "rows_walker.h"

namespace host::modules::cs {
namespace {

using qm::framework::Instance;
using qm::framework::MessageArg;

enum : std::int32_t {
  kQueryId = 1,
  kRowNumber = 2,
  kColumnCount = 3,
  kRowCount = 4,
  kFirstParam = 11,
  kFirstColumn = 21,
  kFirstNumber = 31,
};

constexpr int kValueText = 60;

constexpr ModuleField kFields[] = {
    {1, "QUERYID", kText, 12},    {2, "ROWNUM", kInt32, 4},     {3, "COLUMNS", kInt16, 2},
    {4, "ROWS", kInt32, 4},       {11, "PARAM1", kText, 60},    {12, "PARAM2", kText, 60},
    {13, "PARAM3", kText, 60},    {14, "PARAM4", kText, 60},    {15, "PARAM5", kText, 60},
    {16, "PARAM6", kText, 60},    {17, "PARAM7", kText, 60},    {18, "PARAM8", kText, 60},
    {21, "COL1", kText, 60},      {22, "COL2", kText, 60},      {23, "COL3", kText, 60},
    {24, "COL4", kText, 60},      {25, "COL5", kText, 60},      {26, "COL6", kText, 60},
    {27, "COL7", kText, 60},      {28, "COL8", kText, 60},      {31, "NUM1", kDecimal, 10, 3},
    {32, "NUM2", kDecimal, 10, 3}, {33, "NUM3", kDecimal, 10, 3}, {34, "NUM4", kDecimal, 10, 3},
    {35, "NUM5", kDecimal, 10, 3}, {36, "NUM6", kDecimal, 10, 3}, {37, "NUM7", kDecimal, 10, 3},
    {38, "NUM8", kDecimal, 10, 3},
};
constexpr std::int32_t kKey0[] = {1, 2};
constexpr ModuleKey kKeys[] = {kKey0};
static_assert(kMaxQueryParams == 8 && kMaxQueryColumns == 8);

template <typename T>
void Set(Instance& in, std::uint8_t* record, std::int32_t field, T value) {
  std::memcpy(record + qm::framework::FieldOf(in.def(), field).offset, &value, sizeof value);
}

// The instance's own record with the result row's fields in it. Numbers of
// more than 3 decimals are rounded into NUMn (COLn keeps them whole); one
// too large for NUMn fails the Process.
Status MakeRecord(Instance& in, const QueryRow& row, std::int32_t number, Record* out) {
  Record r = RecordImageOf(in);
  Set(in, r.data(), kRowNumber, number);
  for (std::size_t c = 0; c < row.text.size(); ++c) {
    const auto col = static_cast<std::int32_t>(c);
    std::uint8_t* text = r.data() + qm::framework::FieldOf(in.def(), kFirstColumn + col).offset;
    host::core::TextPut(row.text[c], text, kValueText);
    std::uint8_t* num = r.data() + qm::framework::FieldOf(in.def(), kFirstNumber + col).offset;
    if (host::core::PackedWrite(row.number[c], 10, 3, num) != 0) return status::kOverflow;
  }
  *out = std::move(r);
  return 0;
}

Status Refuse(Instance& in, Status status, const std::string& what) {
  qm::framework::PostMessage(qm::framework::SessionOf(in), qm::framework::msg::kInvalidValue,
                             MessageArg::Text("Query"), MessageArg::Text(what));
  return status;
}

Status ProcessHook(Instance& in) {
  const host::db::TableDef& def = TableOf(in)->def();
  UseWalker(in, std::make_shared<RowsWalker>(def, std::vector<Record>{}));
  RestartBrowse(in);
  Set(in, RecordImageOf(in).data(), kColumnCount, std::int16_t{0});
  Set(in, RecordImageOf(in).data(), kRowCount, std::int32_t{0});
  const std::string name = qm::framework::FieldText(in, kQueryId);
  const NamedQuery* query = FindNamedQuery(name);
  if (query == nullptr) return Refuse(in, status::kRecordNotFound, name);
  std::vector<std::string> params;
  for (std::size_t i = 0; i < query->params.size(); ++i)
    params.push_back(qm::framework::FieldText(in, kFirstParam + static_cast<std::int32_t>(i)));
  std::vector<host::db::SqlValue> bound;
  if (BindParams(*query, params, &bound) != 0)
    return Refuse(in, qm::framework::vs::kInvalidValue, name + " parameters");
  std::vector<QueryRow> rows;
  if (const Status s = RunNamedQuery(*DatabaseOf(in), name, params, &rows); s != 0) {
    qm::framework::DbFail(in, s);  // posts the store's reason
    return qm::framework::vs::kGeneral;
  }
  Set(in, RecordImageOf(in).data(), kColumnCount, static_cast<std::int16_t>(query->columns.size()));
  Set(in, RecordImageOf(in).data(), kRowCount, static_cast<std::int32_t>(rows.size()));
  std::vector<Record> records(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (Status m = MakeRecord(in, rows[i], static_cast<std::int32_t>(i + 1), &records[i]); m != 0)
      return Refuse(in, qm::framework::vs::kInvalidValue, name + " result");
  UseWalker(in, std::make_shared<RowsWalker>(def, std::move(records)));
  return 0;
}

// Until a query runs there is nothing to fetch (the table holds no rows).
Status OpenHook(Instance& in) {
  UseWalker(in, std::make_shared<RowsWalker>(TableOf(in)->def(), std::vector<Record>{}));
  return 0;
}

constexpr Hooks kHooks = WithoutWrites({.open = OpenHook, .process = ProcessHook});

const ModuleView kView({"CS0120", "CSQUERY", kFields, kKeys}, kHooks);

}  // namespace
}  // namespace host::modules::cs

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::cs::kView)
