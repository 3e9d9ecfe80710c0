// The banks and transactions the reconciliation screen's tests and benchmark
// open: copies of the sample company's TDBANK (written through the table
// store, since the bank view takes its codes from Bank Services) with the
// period March 2024, and their transactions written through the
// transaction header view with its checks off, as posting leaves them.
#pragma once

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/core/field_text.h"
#include "host/db/cursor.h"
#include "host/db/database.h"
#include "host/db/table.h"
#include "host/runtime/request.h"
#include "host/testing/company.h"

namespace screens::reconciliation::testing {

using Fields = std::vector<std::pair<std::string, std::string>>;

// The clerk's password of SAVINGS, as the bank security row's hex bytes.
inline constexpr char kClerkPassword[] = "Secret7";
inline constexpr char kClerkPasswordHex[] = "53656372657437";

// False with *why when a step fails.
inline bool AddSourcesAndTdBank(host::client::Client& client, std::string* why) {
  host::client::View s, b;
  if (!client.Open("QM0004", &s).ok()) return (*why = "open QM0004", false);
  for (const char* code : {"BK", "VD"}) {
    if (!s.Run(QM_OP_INIT).ok() || !s.Put("SRCECODE", code).ok() || !s.Run(QM_OP_INSERT).ok())
      return (*why = "source code", false);
  }
  if (!s.Run(QM_OP_POST).ok()) return (*why = "post sources", false);
  if (!client.Open("QM0003", &b).ok() || !b.Put("PROCESSCMD", "2").ok() ||
      !b.Run(QM_OP_PROCESS).ok() || !b.Run(QM_OP_INIT).ok() || !b.Put("BANKCODE", "TDBANK").ok() ||
      !b.Put("GLSOURCE", "BK").ok() || !b.Put("VDSOURCE", "VD").ok() ||
      !b.Run(QM_OP_INSERT).ok() || !b.Run(QM_OP_POST).ok()) {
    return (*why = "TDBANK", false);
  }
  return true;
}

// A copy of TDBANK's record under `code` with `changes` (stored fields), or
// of a bank security row when `table` is "QMBNKSEC".
inline bool CopyRecord(host::db::Database& db, const char* table, const Fields& puts,
                       std::string* why) {
  std::unique_ptr<host::db::Table> t;
  if (db.OpenTable(table, &t) != 0) return (*why = std::string("open ") + table, false);
  host::db::Cursor cursor(*t);
  std::vector<std::uint8_t> record(t->def().record_length);
  if (cursor.First(0, 0, record.data()) != 0) return (*why = std::string("no row in ") + table, false);
  for (const auto& [field, value] : puts) {
    const int index = t->def().FieldIndex(field);
    if (index < 0) return (*why = "no field " + field, false);
    const host::db::FieldDef& f = t->def().fields[static_cast<std::size_t>(index)];
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!host::core::FieldFromText({f.type, f.size, f.decimals}, value, &bytes, &error))
      return (*why = field + ": " + error, false);
    std::copy(bytes.begin(), bytes.end(), record.begin() + f.offset);
  }
  if (cursor.Insert(record.data()) != 0) return (*why = std::string("insert into ") + table, false);
  return true;
}

// A bank of the period March 2024 (two decimals, CAD).
inline Fields MarchBank(const std::string& code, Fields more = {}) {
  Fields f = {{"BANKCODE", code},          {"BANKNAME", code + " account"},
              {"DATEPDSTRT", "2024-03-01"}, {"DATEPDEND", "2024-03-31"},
              {"SWPWACTIVE", "0"}};
  f.insert(f.end(), more.begin(), more.end());
  return f;
}

// One transaction of a bank: reference, uniquifier, date, bank amount,
// RECONCILED and RECONAMNT, and any other stored field.
struct Entry {
  std::string bank, reference;
  int uniquifier;
  std::string date, amount;
  int reconciled = 0;
  std::string reconciled_amount = "0";
  Fields more = {};
};

// Writes the entries through QM0018 (or the history view QM0023) with its
// checks off (instance mode 10), in one host transaction.
inline bool WriteEntries(host::testing::SignedOn& on, const std::vector<Entry>& entries,
                         std::string* why, const char* view = "QM0018") {
  host::client::View rows;
  if (!on.client.Open(view, &rows).ok() || !rows.Put("999999997", "10").ok())
    return (*why = std::string("open ") + view, false);
  if (on.on->database().Begin() != 0) return (*why = "begin", false);
  for (const Entry& e : entries) {
    Fields puts = {{"BANKCODE", e.bank},
                   {"REFERENCE", e.reference},
                   {"UNIQUIFIER", std::to_string(e.uniquifier)},
                   {"DATE", e.date},
                   {"POSTSEQ", "5"},
                   {"NEXTAUDCNT", "1"},
                   {"BANKAMOUNT", e.amount},
                   {"RECONCILED", std::to_string(e.reconciled)},
                   {"RECONAMNT", e.reconciled_amount},
                   {"UNFMTREF", e.reference},
                   {"BK2GLCURHM", "CAD"},
                   {"CLASSAXIS", "1"}};
    puts.insert(puts.end(), e.more.begin(), e.more.end());
    if (!rows.Run(QM_OP_INIT).ok()) return (*why = "init", false);
    for (const auto& [field, value] : puts) {
      if (!rows.Put(field, value).ok()) return (*why = e.reference + " " + field, false);
    }
    if (!rows.Run(QM_OP_INSERT).ok()) return (*why = "insert " + e.reference, false);
  }
  if (on.on->database().Commit() != 0) return (*why = "commit", false);
  return true;
}

// `count` entries of `bank` in March 2024, references R000001 ..., amounts
// cycling through -500.00 to 499.00 so that some show red.
inline std::vector<Entry> ManyEntries(const std::string& bank, int count) {
  std::vector<Entry> out;
  out.reserve(static_cast<std::size_t>(count));
  for (int i = 1; i <= count; ++i) {
    char reference[16], date[16];
    std::snprintf(reference, sizeof reference, "R%06d", i);
    std::snprintf(date, sizeof date, "2024-03-%02d", 1 + i % 31);
    out.push_back({bank, reference, i, date, std::to_string(i % 1000 - 500) + ".00",
                   i % 3 == 0 ? 1 : 0, i % 3 == 0 ? std::to_string(i % 1000 - 500) + ".00" : "0"});
  }
  return out;
}

}  // namespace screens::reconciliation::testing
