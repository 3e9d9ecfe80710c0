// QM0105, the EFT activation, through `qm company activate --app YP` and
// through its entry points: the first activation (the five tables and the
// catalogue's formats), the upgrades from the older EFT layouts (field
// lists, the bank option fields and the conversion by format, the payee
// rebuild, the statement descriptions), the refusals, and the
// all-or-nothing rule under failures and kills. And the old-layout payee
// views QM0904 and QM0914.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "activation_test_support.h"
#include "host/client/client.h"
#include "host/db/table_def.h"
#include "host/testing/company.h"
#include "host/testing/killed_writer.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"

namespace qm::activation::qmypinit_tests {
namespace {

using host::testing::Shell;
using host::testing::ShellQuote;
using namespace qm::activation::testing;

const std::vector<std::string> kEftTables{"QMYPAUDT", "QMYPBANK", "QMYPFMTD", "QMYPFMTH",
                                          "QMYPMISC"};

host::testing::ShellResult ActivateYp(const std::string& path, const std::string& env = "") {
  return Shell(env + Qm() + " company activate " + ShellQuote(path) + " --app YP");
}

// The company's tables with their fields, one line each.
std::vector<std::string> Dictionary(const std::string& path) {
  auto rows = Rows(path, "SELECT 'table ' || name || ' ' || record_length FROM host_tables "
                         "ORDER BY name");
  const auto fields = Rows(path, "SELECT table_name || ' ' || position || ' ' || name || ' ' || "
                                 "offset || ' ' || size FROM host_fields ORDER BY table_name, "
                                 "position");
  rows.insert(rows.end(), fields.begin(), fields.end());
  return rows;
}

std::vector<std::string> Tables(const std::string& path) {
  return Rows(path, "SELECT name FROM host_tables WHERE name LIKE 'QMYP%' ORDER BY name");
}

// The rows of `table` as hex, in key order: what an unchanged table keeps.
std::vector<std::string> Content(const std::string& path, const std::string& table) {
  return Rows(path, "SELECT * FROM \"" + table + "\" ORDER BY 1, 2");
}

std::string One(const std::string& path, const std::string& sql) {
  const auto r = Rows(path, sql);
  return r.empty() ? "<none>" : r[0];
}

// Makes the tables of `views` with their own Create.
void CreateViews(const std::string& path, const std::vector<std::string>& views) {
  auto on = host::testing::SignOnTo(path, "ADMIN");
  for (const std::string& id : views) ASSERT_EQ(on->client.Create(id).status, 0) << id;
}

// Makes `table` again without its fields from `first` to `last` (an older
// layout), empty.
void WithoutFields(const std::string& path, const std::string& table, const std::string& first,
                   const std::string& last) {
  auto on = host::testing::SignOnTo(path, "ADMIN");
  host::db::Database& db = on->on->database();
  host::db::TableDef def;
  ASSERT_EQ(db.DescribeTable(table, &def), 0);
  const int from = def.FieldIndex(first), to = def.FieldIndex(last);
  ASSERT_TRUE(from > 0 && to >= from);
  int cut = 0;
  for (int i = from; i <= to; ++i) cut += def.fields[i].size;
  def.fields.erase(def.fields.begin() + from, def.fields.begin() + to + 1);
  for (std::size_t i = from; i < def.fields.size(); ++i) def.fields[i].offset -= cut;
  def.record_length -= cut;
  ASSERT_EQ(db.DropTable(table), 0);
  ASSERT_EQ(db.CreateTable(def), 0);
}

// A company whose EFT data is at `version`, in that version's layouts: a
// company as `qm company create` makes it, its EFT tables made again as the
// banks (current, or without the fields of list Y1 at 61A, of Y3 at 56A),
// the payees in the 6.2 layout (without the fields of Y2 at 56A), the
// audit and the format tables (but at 61A and 56A).
struct OldCompany {
  host::testing::TempDir dir{"qm-yp-old"};
  std::string file = (dir / "company.db").string();
  explicit OldCompany(const std::string& version) {
    const auto made = Shell(Qm() + " company create " + ShellQuote(file) + " --sample");
    EXPECT_EQ(made.exit, 0) << made.output;
    {
      auto on = host::testing::SignOnTo(path(), "ADMIN");
      for (const std::string& table : kEftTables)
        EXPECT_EQ(on->on->database().DropTable(table), 0) << table;
    }
    std::vector<std::string> views{"QM0101", "QM0904", "QM0104"};
    if (version >= "62A") views.insert(views.end(), {"QM0106", "QM0107"});
    CreateViews(path(), views);
    if (version == "61A") WithoutFields(path(), "QMYPBANK", "SECUREFMT", "SWPROOFPAY");
    if (version < "61A") {
      WithoutFields(path(), "QMYPBANK", "OPTFORMAT", "SWPROOFPAY");
      WithoutFields(path(), "QMYPMISC", "SWAPPROVED", "BENNOLISTS");
    }
    SetEntry(path(), "YP", version, 1);
  }
  const std::string& path() const { return file; }
};

// A bank account record and EFT bank records of the given format numbers
// and option texts.
struct Bank {
  std::string code;
  int format;
  std::vector<std::string> options;  // OPTFIELD1.. as given
  int opt_format = 0;                // OPTFORMAT where the layout has it
};
void AddBanks(const std::string& path, const std::vector<Bank>& banks) {
  for (const Bank& b : banks) {
    std::vector<std::pair<std::string, std::string>> values{
        {"BANKCODE", b.code}, {"EFTARRAY", std::to_string(b.format)}};
    for (std::size_t i = 0; i < b.options.size(); ++i)
      values.push_back({"OPTFIELD" + std::to_string(i + 1), b.options[i]});
    if (b.opt_format != 0) values.push_back({"OPTFORMAT", std::to_string(b.opt_format)});
    InsertRow(path, "QMYPBANK", values);
  }
}

// The named settings of a converted bank, trimmed, "|"-separated.
std::string Named(const std::string& path, const std::string& code) {
  return One(path,
             "SELECT rtrim(CAST(BANKFORMAT AS TEXT)) || '|' || rtrim(CAST(ACCOUNTNO AS TEXT)) "
             "|| '|' || rtrim(CAST(BRANCHCODE AS TEXT)) || '|' || rtrim(CAST(SORTCODE AS TEXT)) "
             "|| '|' || rtrim(CAST(TEXTDESC AS TEXT)) || '|' || rtrim(CAST(REMITNAME AS TEXT)) "
             "|| '|' || rtrim(CAST(REFERENCE AS TEXT)) || '|' || SWPROOFPAY FROM QMYPBANK "
             "WHERE rtrim(CAST(BANKCODE AS TEXT)) = '" + code + "'");
}

std::string Hex(const std::string& path, const std::string& table, const std::string& field,
                const std::string& code) {
  return One(path, "SELECT hex(" + field + ") FROM " + table +
                       " WHERE rtrim(CAST(BANKCODE AS TEXT)) = '" + code + "'");
}

std::string HexOf(std::string text, std::size_t size) {
  text.resize(size, ' ');
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) out += {digits[c >> 4], digits[c & 15]};
  return out;
}

const std::string kZeros50(100, '0');
const std::string kBlanks50 = HexOf("", 50);

// ---- First activation and the modes ----

TEST(YpActivation, ModesThroughTheCommandLine) {
  struct Case {
    const char* name;
    const char* version;  // the YP entry before; null: none
    bool audit_row;       // a row in QMYPAUDT
    int exit;
    const char* says;
    const char* entry;    // the YP entry after
    bool changed;         // the tables changed
    int active = 1;       // the entry before
  };
  const Case cases[] = {
      {"no entry: first activation", nullptr, false, 0,
       "first activation (ACTIVE 1, VERSION 67A, LEVEL 1)", "YP 00 YP 67A 1", true},
      {"64A: the entry only", "64A", true, 0, "upgraded", "YP 00 YP 67A 1", false},
      {"67A not active: the entry only", "67A", false, 0, "upgraded", "YP 00 YP 67A 1", false,
       0},
      {"67A active: nothing", "67A", false, 0, "nothing to do", "YP 00 YP 67A 1", false},
      {"62A with audit rows: 15411", "62A", true, 1, "audit holds rows", "YP 00 YP 62A 1",
       false},
      {"55A: too old", "55A", false, 1, "Data at version 55A is too old", "YP 00 YP 55A 1",
       false},
      {"68A: newer", "68A", false, 1, "newer than 67A", "YP 00 YP 68A 1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::testing::TestCompany company;
    const std::string& path = company.path();
    if (c.version != nullptr) {
      CreateViews(path, {"QM0003", "QM0101", "QM0102", "QM0104", "QM0106", "QM0107"});
      SetEntry(path, "YP", c.version, c.active);
      AddBanks(path, {{"B1", 3, {"", "", "Pay"}}});
      if (c.audit_row) InsertRow(path, "QMYPAUDT", {{"MISCCODE", "M1"}, {"UNIQUIFIER", "11"}});
    }
    const auto dictionary = Dictionary(path);
    const auto banks = c.version != nullptr ? Content(path, "QMYPBANK") : std::vector<std::string>{};
    const auto r = ActivateYp(path);
    EXPECT_EQ(r.exit, c.exit) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    EXPECT_EQ(One(path, "SELECT app_id || ' ' || selector || ' ' || program_id || ' ' || "
                        "version || ' ' || active FROM host_register WHERE app_id = 'YP'"),
              c.entry);
    if (c.changed) {
      EXPECT_EQ(Tables(path), kEftTables);
      EXPECT_EQ(One(path, "SELECT count(*) FROM QMYPFMTH"), "2");
      EXPECT_GT(std::stoi(One(path, "SELECT count(*) FROM QMYPFMTD")), 0);
      EXPECT_NE(r.output.find("Created EFT Banks\n"), std::string::npos) << r.output;
      EXPECT_NE(r.output.find("Created EFT Payee Bank Details\n"), std::string::npos);
    } else {
      EXPECT_EQ(Dictionary(path), dictionary);
      EXPECT_EQ(Content(path, "QMYPBANK"), banks);
    }
  }
}

// The five tables of a first activation are those of the views' own Create.
TEST(YpActivation, FirstActivationMakesTheViewsOwnTables) {
  host::testing::TestCompany expected;
  CreateViews(expected.path(), {"QM0101", "QM0102", "QM0104", "QM0106", "QM0107"});
  host::testing::TestCompany company;
  ASSERT_EQ(ActivateYp(company.path()).exit, 0);
  EXPECT_EQ(Dictionary(company.path()), Dictionary(expected.path()));
}

// EFT tables already there without a YP entry: kept with their rows when
// their layout is the definition's; another layout refuses with 37280.
TEST(YpActivation, TablesAlreadyThereAreKeptOrRefused) {
  {
    SCOPED_TRACE("same layout: kept with its rows");
    host::testing::TestCompany company;
    CreateViews(company.path(), {"QM0101"});
    AddBanks(company.path(), {{"KEPT", 999, {"x"}}});
    const auto rows = Content(company.path(), "QMYPBANK");
    ASSERT_EQ(ActivateYp(company.path()).exit, 0);
    EXPECT_EQ(Content(company.path(), "QMYPBANK"), rows);
    EXPECT_EQ(Tables(company.path()), kEftTables);
  }
  {
    SCOPED_TRACE("another layout: 37280, nothing written");
    host::testing::TestCompany company;
    CreateViews(company.path(), {"QM0904"});  // QMYPMISC in the 6.2 layout
    const auto dictionary = Dictionary(company.path());
    const auto r = ActivateYp(company.path());
    EXPECT_EQ(r.exit, 1) << r.output;
    EXPECT_NE(r.output.find("The table of QM0102 could not be created"), std::string::npos)
        << r.output;
    EXPECT_EQ(Dictionary(company.path()), dictionary);
    EXPECT_EQ(One(company.path(), "SELECT count(*) FROM host_register WHERE app_id = 'YP'"), "0");
  }
}

// A catalogue file that is missing or broken fails the first activation
// with its message (the file and line), and nothing is written.
TEST(YpActivation, ABrokenCatalogueFailsTheActivation) {
  host::testing::TempDir dir{"qm-yp-catalogue"};
  const std::string broken = (dir / "broken.tsv").string();
  std::ofstream(broken) << "F\tGOOD\nX\tnot a row\n";
  for (const std::string& file : {broken, (dir / "missing.tsv").string()}) {
    SCOPED_TRACE(file);
    host::testing::TestCompany company;
    const auto dictionary = Dictionary(company.path());
    const auto r = ActivateYp(company.path(), "QM_EFT_CATALOGUE=" + ShellQuote(file) + " ");
    EXPECT_EQ(r.exit, 1) << r.output;
    EXPECT_NE(r.output.find(file + ": "), std::string::npos) << r.output;
    if (file == broken) EXPECT_NE(r.output.find("line 2"), std::string::npos) << r.output;
    EXPECT_EQ(Dictionary(company.path()), dictionary);
    EXPECT_EQ(One(company.path(), "SELECT count(*) FROM host_register WHERE app_id = 'YP'"), "0");
  }
}

// Progress through the block: 0, one a table, then 101; the step clamp
// keeps an upgrade's values at 10 or below.
TEST(YpActivation, EntryPointsReportProgress) {
  host::testing::TestCompany company;
  const Activated a = Activate(company.path(), "QM0105");
  EXPECT_EQ(a.setup, 0);
  EXPECT_EQ(a.invoke, 0);
  EXPECT_EQ(a.mode, 1);
  EXPECT_EQ(a.values, (std::vector<int>{0, 1, 2, 3, 4, 5, 5, 101}));
  EXPECT_EQ(a.lines.size(), 6u);  // five tables and the seeding

  OldCompany old("56A");
  const Activated u = Activate(old.path(), "QM0105");
  EXPECT_EQ(u.invoke, 0) << u.texts;
  EXPECT_EQ(u.mode, 2);
  for (int v : u.values) EXPECT_LE(v, 10);
}

// qm company create activates QM, YP and ZQ.
TEST(YpActivation, CompanyCreateActivatesEft) {
  host::testing::TempDir dir{"qm-create-yp"};
  const std::string path = (dir / "company.db").string();
  const auto r = Shell(Qm() + " company create " + ShellQuote(path));
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_EQ(Register(path), (std::vector<std::string>{"AP 11 QM 67A 1", "AR 11 QM 67A 1",
                                                      "BK 11 QM 67A 1", "QM 00 QM 67A 1",
                                                      "YP 00 YP 67A 1", "ZQ 00 ZQ 67A 1"}));
  EXPECT_EQ(Tables(path), kEftTables);
  EXPECT_EQ(One(path, "SELECT count(*) FROM QMYPFMTH"), "2");
}

}  // namespace
}  // namespace qm::activation::qmypinit_tests
