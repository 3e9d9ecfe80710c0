// What the tests of QM0100 share: the cash book's table views, the
// company's dictionary read with plain SQL, the dictionary a first
// activation must leave, and a company without the cash book.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "activation_test_support.h"
#include "host/db/database.h"
#include "host/testing/company.h"
#include "host/signon/company_setup.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"

namespace qm::activation::testing {

// The cash book's table views in creation order.
inline const std::vector<std::string>& TableViews() {
  static const std::vector<std::string> ids = {
      "QM0001", "QM0003", "QM0004", "QM0005", "QM0008", "QM0009", "QM0010", "QM0011", "QM0012",
      "QM0013", "QM0014", "QM0015", "QM0016", "QM0018", "QM0019", "QM0020", "QM0021", "QM0022",
      "QM0023", "QM0024", "QM0025", "QM0026", "QM0027", "QM0028", "QM0029", "QM0030", "QM0031",
      "QM0032", "QM0033", "QM0034", "QM0035", "QM0036", "QM0037", "QM0038", "QM0040", "QM0041",
      "QM0042", "QM0043", "QM0046", "QM0049", "QM0050", "QM0051", "QM0403", "QM0404", "QM0405",
      "QM0406", "QM0407", "QM0408", "QM0513", "QM0514", "QM0515", "QM0516", "QM0517", "QM0518",
      "QM0501", "QM0500", "QM0093", "QM0053", "QM0054", "QM0072", "QM0057", "QM0058", "QM0059",
      "QM0519", "QM0520", "QM0090", "QM0060", "QM0061", "QM0062", "QM0065", "QM0066", "QM0067",
      "QM0068", "QM0069", "QM0070", "QM0071"};
  return ids;
}

// The company's tables with their fields, keys and key segments, one line
// each, in order: what the store's dictionary says of them. SQL both
// engines take: names ordered without regard to case (the dictionary's
// names are ASCII), "offset" quoted as the word it is on a server.
inline std::vector<std::string> Dictionary(const std::string& path) {
  std::unique_ptr<host::db::Database> db;
  EXPECT_EQ(host::db::Database::Open(path, &db), 0) << path;
  if (db == nullptr) return {};
  auto rows = Rows(*db, "SELECT 'table ' || name || ' ' || record_length FROM host_tables "
                        "ORDER BY lower(name)");
  for (const char* sql :
       {"SELECT 'field ' || table_name || ' ' || position || ' ' || name || ' ' || \"offset\" || "
        "' ' || size || ' ' || type || ' ' || decimals FROM host_fields ORDER BY "
        "lower(table_name), position",
        "SELECT 'key ' || table_name || ' ' || key_no || ' ' || flags FROM host_keys ORDER BY "
        "lower(table_name), key_no",
        "SELECT 'segment ' || table_name || ' ' || key_no || ' ' || position || ' ' || field_name "
        "FROM host_key_segments ORDER BY lower(table_name), key_no, position"}) {
    const auto more = Rows(*db, sql);
    rows.insert(rows.end(), more.begin(), more.end());
  }
  return rows;
}

inline std::string TableCount(const std::string& path, const std::string& table) {
  const auto there =
      Rows(path, "SELECT count(*) FROM host_tables WHERE name = '" + table + "'");
  if (there.empty() || there[0] == "0") return "none";
  const auto n = Rows(path, "SELECT count(*) FROM \"" + table + "\"");
  return n.empty() ? "?" : n[0];
}

// A text column without its trailing blanks, as SQL both engines take.
inline std::string Trimmed(const std::string& column) {
  return "rtrim(\"" + column + "\", " + host::testing::BytesLiteral(" ") + ")";
}

// A new company without the cash book: no QM entry, no tables.
struct EmptyCompany {
  host::testing::TestCompany company;
  EmptyCompany() { Sql(path(), "DELETE FROM host_register WHERE app_id = 'QM'"); }
  const std::string& path() const { return company.path(); }
};

// The dictionary every view's own Create makes in a new company, without
// the old distribution codes' table, which the activation converts and
// drops: what a first activation must leave.
// The store keeps one dictionary on either engine, so a server run takes
// it from a company file too, which makes the tables in a fraction of the
// server's time.
inline const std::vector<std::string>& Expected() {
  static const std::vector<std::string> dictionary = [] {
    const host::testing::TempDir dir("qm-expected");
    const std::string file = (dir / "company.db").string();
    std::string error;
    EXPECT_EQ(host::signon::NewCompany(file, {}, &error), 0) << error;
    Sql(file, "DELETE FROM host_register WHERE app_id = 'QM'");
    {
      auto on = host::testing::SignOnTo(file, "ADMIN");
      for (const std::string& id : TableViews())
        EXPECT_EQ(on->client.Create(id).status, 0) << id;
      EXPECT_EQ(on->on->database().DropTable("QMDIST"), 0);
    }
    return Dictionary(file);
  }();
  return dictionary;
}

inline const std::vector<std::string> kActivated{"AP 11 QM 67A 1", "AR 11 QM 67A 1", "BK 11 QM 67A 1",
                                          "QM 00 QM 67A 1"};

inline host::testing::ShellResult ActivateQm(const std::string& path) {
  return host::testing::Shell(Qm() + " company activate " + host::testing::ShellQuote(path) + " --app QM");
}

}  // namespace qm::activation::testing
