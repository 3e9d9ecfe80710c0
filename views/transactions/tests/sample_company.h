// The sample company set up as the README's walk-through leaves it (banks
// TDBANK and USBANK), dated 2 March 2026, made once per build and copied
// (host/testing/company_template.h), for the view tests of this folder that
// drive their views in the test's own process; and the queries that read
// what the views stored.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/db/database.h"
#include "host/db/query.h"
#include "host/db/sql_access.h"
#include "host/meter/scripted_meter.h"
#include "modules/sample/testing/company_copies.h"
#include "host/testing/company.h"
#include "host/testing/company_template.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"

namespace qm::transactions::testing {

// Runs `sql` on the company file itself (what no view would do).
inline void RunSql(const std::string& path, const std::string& sql,
                   const std::vector<host::db::SqlValue>& params = {}) {
  EXPECT_EQ(host::testing::ExecuteOn(path, sql, params), "");
}

// A code as the store keeps it, blank-padded to its field's `width`, bound
// as bytes: what a query compares a stored text with on either engine.
inline host::db::SqlValue Code(std::string_view text, std::size_t width) {
  std::string padded(text);
  padded.resize(std::max(width, padded.size()), ' ');
  return host::db::SqlBytes(padded);
}

// Every row of `sql` on the company at `path` as one text: its columns'
// texts (a stored text as its bytes, a number in decimal, NULL as "")
// one after the other, so that a query puts a row together from columns
// and separators ("SELECT TRIM(\"BANKCODE\", ' '), '|', \"CNTENTRY\" ...")
// alike on either engine.
inline std::vector<std::string> TextsOn(const std::string& path, const std::string& sql,
                                        const std::vector<host::db::SqlValue>& params = {}) {
  std::vector<std::string> out;
  for (const auto& row : host::testing::RowsOn(path, sql, params)) {
    std::string text;
    for (const std::string& column : row) text += column;
    out.push_back(std::move(text));
  }
  return out;
}
// The first of them ("" for none).
inline std::string TextOn(const std::string& path, const std::string& sql,
                          const std::vector<host::db::SqlValue>& params = {}) {
  const std::vector<std::string> texts = TextsOn(path, sql, params);
  return texts.empty() ? std::string() : texts[0];
}
// The first value of `sql` as a number (-1: none, NULL or not a number).
inline std::int64_t CountOn(const std::string& path, const std::string& sql,
                            const std::vector<host::db::SqlValue>& params = {}) {
  const std::string text = TextOn(path, sql, params);
  std::int64_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  return text.empty() || ec != std::errc() || end != text.data() + text.size() ? -1 : n;
}

class SampleCompany {
 public:
  // The company at `path`: qm company create --sample, then
  // modules/sample/setup.qms run on it.
  static host::Status Make(const std::string& path, std::string* error) {
    return MakeSetUpSample(QM_PROGRAM, path, error);
  }

  explicit SampleCompany(const char* folder) : dir_(folder) {
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_VIEW_REGISTRY");
    // Made once per build, then copied.
    static const host::testing::TestCompany::Maker copy = host::testing::ProgramTemplated(
        "transactions-sample", Make,
        {QM_PROGRAM, std::string(QM_SOURCE_DIR) + "/modules/sample"});
    std::string error;
    EXPECT_EQ(copy(path_, &error), 0) << error;
  }
  const std::string& path() const { return path_; }

  // `user` signed on with the session date 2 March 2026 and meters that
  // open and never cancel.
  std::unique_ptr<host::testing::SignedOn> SignOn(const std::string& user = "ADMIN") const {
    return host::testing::SignOnTo(
        path_, user, true,
        host::meter::ScriptedMeterFactory(std::make_shared<host::meter::MeterScript>()),
        host::core::Date{20260302});
  }

  void Sql(const std::string& sql) const { RunSql(path_, sql); }
  // The first value of `sql` as a number (-1: none).
  std::int64_t Count(const std::string& sql,
                     const std::vector<host::db::SqlValue>& params = {}) const {
    return CountOn(path_, sql, params);
  }
  // Every row of `sql` as text (TextsOn).
  std::vector<std::string> Texts(const std::string& sql,
                                 const std::vector<host::db::SqlValue>& params = {}) const {
    return TextsOn(path_, sql, params);
  }

 private:
  host::testing::TempDir dir_;
  // On a server run, a database of the test server (host/testing/company.h).
  std::string path_ = host::testing::CompanyNameFor((dir_ / "company.db").string());
};

}  // namespace qm::transactions::testing
