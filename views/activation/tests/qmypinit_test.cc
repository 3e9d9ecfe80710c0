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
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "activation_test_support.h"
#include "host/client/client.h"
#include "host/db/table_def.h"
#include "host/testing/company.h"
#include "host/testing/company_template.h"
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
                                 "\"offset\" || ' ' || size FROM host_fields ORDER BY table_name, "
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
// audit and the format tables (but at 61A and 56A). Made once per
// build and copied (OlderCompany).
struct OldCompany : OlderCompany {
  explicit OldCompany(const std::string& version)
      : OlderCompany("qm-yp-upgrade", host::testing::QmCreated(Qm(), true), version, Derive,
                     {Qm(), SampleDir()}) {}

 private:
  // The sample company's files of the build, which the created company is
  // made of.
  static std::string SampleDir() {
    const char* build = std::getenv("QM_BINARY_DIR");
    return build != nullptr ? std::string(build) + "/sample" : "";
  }

  static host::Status Derive(const std::string& version, const std::string& path,
                             std::string* error) {
    {
      auto on = host::testing::SignOnTo(path, "ADMIN");
      for (const std::string& table : kEftTables)
        if (on->on->database().DropTable(table) != 0) {
          *error = table + ": " + on->on->database().last_error();
          return host::status::kHostFailure;
        }
    }
    std::vector<std::string> views{"QM0101", "QM0904", "QM0104"};
    if (version >= "62A") views.insert(views.end(), {"QM0106", "QM0107"});
    CreateViews(path, views);
    if (version == "61A") WithoutFields(path, "QMYPBANK", "SECUREFMT", "SWPROOFPAY");
    if (version < "61A") {
      WithoutFields(path, "QMYPBANK", "OPTFORMAT", "SWPROOFPAY");
      WithoutFields(path, "QMYPMISC", "SWAPPROVED", "BENNOLISTS");
    }
    SetEntry(path, "YP", version, 1);
    if (::testing::Test::HasFailure()) {
      *error = "the " + version + " company could not be made";
      return host::status::kHostFailure;
    }
    return 0;
  }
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

std::string HexOf(std::string text, std::size_t size) {
  text.resize(size, ' ');
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) out += {digits[c >> 4], digits[c & 15]};
  return out;
}

// The rows of an EFT table as they are, read once, by their BANKCODE
// without its trailing blanks (the first row of a code), with each
// field's value by name.
class ByBank {
 public:
  explicit ByBank(const std::string& path, const std::string& table = "QMYPBANK") {
    std::vector<std::string> names;
    std::string columns;
    for (const auto& field : Found(path, "SELECT name FROM host_fields WHERE table_name = '" +
                                             table + "' ORDER BY position")) {
      names.push_back(field[0]);
      columns += (columns.empty() ? "\"" : ", \"") + field[0] + "\"";
    }
    for (const auto& row : Found(path, "SELECT " + columns + " FROM \"" + table + "\"")) {
      std::map<std::string, std::string> values;
      for (std::size_t i = 0; i < names.size() && i < row.size(); ++i) values[names[i]] = row[i];
      const std::string& code = values["BANKCODE"];
      rows_.emplace(code.substr(0, code.find_last_not_of(' ') + 1), values);
    }
  }

  // The values of `fields` (blank-separated names) of the row of `code`,
  // one after the other, each in hex with `hex`: "<none>" when there is no
  // such row or field.
  std::string Of(const std::string& code, const std::string& fields, bool hex = false) const {
    const auto row = rows_.find(code);
    if (row == rows_.end()) return "<none>";
    std::istringstream names(fields);
    std::string out;
    for (std::string name; names >> name;) {
      const auto value = row->second.find(name);
      if (value == row->second.end()) return "<none>";
      out += hex ? HexOf(value->second, value->second.size()) : value->second;
    }
    return out;
  }

 private:
  std::map<std::string, std::map<std::string, std::string>> rows_;
};

std::string Hex(const ByBank& banks, const std::string& field, const std::string& code) {
  return banks.Of(code, field, true);
}

// A text field's bytes without trailing blanks and zero bytes.
std::string Text(const ByBank& banks, const std::string& field, const std::string& code) {
  std::string text = banks.Of(code, field);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

// The named settings of a converted bank, "|"-separated.
std::string Named(const ByBank& banks, const std::string& code) {
  std::string out = Text(banks, "BANKFORMAT", code);
  for (const char* f : {"ACCOUNTNO", "BRANCHCODE", "SORTCODE", "TEXTDESC", "REMITNAME",
                        "REFERENCE"})
    out += "|" + Text(banks, f, code);
  return out + "|" + banks.Of(code, "SWPROOFPAY");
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
  // One company, put back before each case as it is new or with the EFT
  // tables and a bank of an earlier activation.
  host::testing::TestCompany company;
  const std::string& path = company.path();
  const host::testing::CompanySnapshot fresh(path);
  ASSERT_TRUE(fresh.clean());
  CreateViews(path, {"QM0003", "QM0101", "QM0102", "QM0104", "QM0106", "QM0107"});
  AddBanks(path, {{"B1", 3, {"", "", "Pay"}}});
  const host::testing::CompanySnapshot earlier(path);
  ASSERT_TRUE(earlier.clean());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.version == nullptr) {
      fresh.Restore();
    } else {
      earlier.Restore();
      SetEntry(path, "YP", c.version, c.active);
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
      EXPECT_EQ(One(path, "SELECT count(*) FROM \"QMYPFMTH\""), "2");
      EXPECT_GT(std::stoi(One(path, "SELECT count(*) FROM \"QMYPFMTD\"")), 0);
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
    if (file == broken) {
      EXPECT_NE(r.output.find("line 2"), std::string::npos) << r.output;
    }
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
  EXPECT_EQ(a.values, (std::vector<int>{0, 1, 2, 3, 4, 5, 101}));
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
  const std::string path = host::testing::CompanyNameFor((dir / "company.db").string());
  const auto r = Shell(Qm() + " company create " + ShellQuote(path));
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_EQ(Register(path), (std::vector<std::string>{"AP 11 QM 67A 1", "AR 11 QM 67A 1",
                                                      "BK 11 QM 67A 1", "QM 00 QM 67A 1",
                                                      "YP 00 YP 67A 1", "ZQ 00 ZQ 67A 1"}));
  EXPECT_EQ(Tables(path), kEftTables);
  EXPECT_EQ(One(path, "SELECT count(*) FROM \"QMYPFMTH\""), "2");
}

// ---- Upgrades ----

// A 6.2 payee row (MISCCODE, BANKCODE, EFTDESC, BOPREF, BENSTMTDSC,
// OWNSTMTDSC) where the layout has them.
void AddPayee(const std::string& path, const std::string& misc, const std::string& bank,
              const std::string& description, const std::string& bopref = "") {
  InsertRow(path, "QMYPMISC", {{"MISCCODE", misc}, {"BANKCODE", bank}, {"EFTDESC", description},
                               {"BOPREF", bopref}, {"BENSTMTDSC", "2"},
                               {"OWNSTMTDSC", "kept"}, {"BANKNAME", "Name " + misc},
                               {"MYNOLISTS", "1"}, {"BENNOLISTS", "1"}});
}

// Each payee as "MISCCODE BANKCODE uUNIQUIFIER dSWDEFAULT [BOPREF] BANKNAME
// bBENSTMTDSC [OWNSTMTDSC]", the texts but the last without their
// trailing blanks.
std::vector<std::string> Payees(const std::string& path) {
  const auto trimmed = [](const std::string& text) {
    return text.substr(0, text.find_last_not_of(' ') + 1);
  };
  std::vector<std::string> payees;
  for (const auto& p : Found(path, "SELECT \"MISCCODE\", \"BANKCODE\", \"UNIQUIFIER\", "
                                   "\"SWDEFAULT\", \"BOPREF\", \"BANKNAME\", \"BENSTMTDSC\", "
                                   "\"OWNSTMTDSC\" FROM \"QMYPMISC\" ORDER BY \"MISCCODE\", "
                                   "\"BANKCODE\""))
    payees.push_back(trimmed(p[0]) + " " + trimmed(p[1]) + " u" + p[2] + " d" + p[3] + " [" +
                     trimmed(p[4]) + "] " + trimmed(p[5]) + " b" + p[6] + " [" + p[7] + "]");
  return payees;
}

// The UNIQUIFIER QM0102 gives a payee it inserts.
std::string InsertedUniquifier() {
  host::testing::TestCompany company;
  CreateViews(company.path(), {"QM0101", "QM0102", "QM0104"});
  AddBanks(company.path(), {{"B", 999, {}}});
  {
    auto on = host::testing::SignOnTo(company.path(), "ADMIN");
    host::client::View v;
    EXPECT_TRUE(on->client.Open("QM0102", &v).ok());
    EXPECT_TRUE(v.Run(QM_OP_INIT).ok());
    for (const auto& [field, value] : {std::pair{"MISCCODE", "M"}, {"BANKCODE", "B"},
                                       {"BANKNAME", "n"}, {"ACCOUNT", "a"}})
      EXPECT_TRUE(v.Put(field, value).ok()) << field;
    EXPECT_TRUE(v.Run(QM_OP_INSERT).ok());
    EXPECT_TRUE(v.Run(QM_OP_POST).ok());
  }
  return One(company.path(), "SELECT \"UNIQUIFIER\" FROM \"QMYPMISC\"");
}

// 62A: no field lists and no bank conversion; the payees rebuilt (each
// with SWDEFAULT 1, the uniquifier of an insert and its BOPREF), the
// descriptions as statement texts, the formats seeded.
TEST(YpUpgrade, From62ARebuildsThePayees) {
  OldCompany old("62A");
  const std::string& path = old.path();
  AddBanks(path, {{"B1", 3, {"", "", "Pay"}}});
  AddPayee(path, "M1", "B1", "Thirteen char", "REF-1");
  AddPayee(path, "M1", "B2", "");
  AddPayee(path, "M2", "B1", "x", "REF-3");
  const auto banks = Content(path, "QMYPBANK");
  const auto bank_fields = Rows(path, "SELECT name FROM host_fields WHERE table_name = "
                                      "'QMYPBANK' ORDER BY position");
  const auto r = ActivateYp(path);
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_NE(r.output.find("upgraded (ACTIVE 1, VERSION 67A, LEVEL 1)"), std::string::npos);
  EXPECT_EQ(Content(path, "QMYPBANK"), banks);
  EXPECT_EQ(Rows(path, "SELECT name FROM host_fields WHERE table_name = 'QMYPBANK' ORDER BY "
                       "position"),
            bank_fields);
  const std::string u = InsertedUniquifier();
  const std::string blank47(47, ' ');
  EXPECT_EQ(Payees(path),
            (std::vector<std::string>{
                "M1 B1 u" + u + " d1 [REF-1] Name M1 b4 [Thirteen char" + blank47 + "]",
                "M1 B2 u" + u + " d1 [] Name M1 b2 [kept" + std::string(56, ' ') + "]",
                "M2 B1 u" + u + " d1 [REF-3] Name M2 b4 [x" + std::string(59, ' ') + "]"}));
  EXPECT_EQ(One(path, "SELECT record_length FROM host_tables WHERE name = 'QMYPMISC'"), "977");
  EXPECT_EQ(One(path, "SELECT count(*) FROM host_tables WHERE name = 'QMYPMS63'"), "0");
  EXPECT_EQ(One(path, "SELECT count(*) FROM \"QMYPFMTH\""), "2");
  EXPECT_EQ(One(path, "SELECT count(*) FROM \"QMYPAUDT\""), "0");
  EXPECT_EQ(One(path, "SELECT version || active FROM host_register WHERE app_id = 'YP'"), "67A1");
}

// 56A: the lists Y2 and Y3 (with their defaults), the option fields and the
// conversion as well.
TEST(YpUpgrade, From56AAddsTheFieldsAndConvertsTheBanks) {
  OldCompany old("56A");
  const std::string& path = old.path();
  AddBanks(path, {{"B1", 129, {"Text one", "Ref two", "Acct three"}}});
  AddPayee(path, "M1", "B1", "");
  const auto r = ActivateYp(path);
  ASSERT_EQ(r.exit, 0) << r.output;
  host::testing::TestCompany current;
  CreateViews(current.path(), {"QM0101", "QM0102"});
  for (const char* table : {"QMYPBANK", "QMYPMISC"}) {
    SCOPED_TRACE(table);
    const std::string sql = std::string("SELECT name || ' ' || \"offset\" || ' ' || size FROM "
                                        "host_fields WHERE table_name = '") + table +
                            "' ORDER BY position";
    EXPECT_EQ(Rows(path, sql), Rows(current.path(), sql));
  }
  EXPECT_EQ(Named(ByBank(path), "B1"), "ABNAMBRO|Acct three|||Text one||Ref two|0");
  // Y3's defaults on the bank, Y2's on the payee.
  EXPECT_EQ(ByBank(path).Of("B1", "MYSTMTDSC2 BENSTMTDS2 MYSTMTDSC3 MYNOLISTS BENNOLISTS"),
            "11111");
  EXPECT_EQ(ByBank(path, "QMYPMISC").Of("B1", "MYNOLISTS BENNOLISTS MYSTMTDSC2"), "110");
}

// From 56A to 60A the option fields of some formats move into the fields
// made for them and are cleared with zero bytes; the conversion by format
// then blanks the option fields but the one a format keeps.
TEST(YpUpgrade, OptionFieldsMoveIntoTheirNamedFields) {
  OldCompany old("58A");
  const std::string& path = old.path();
  AddBanks(path, {{"F3P", 3, {"", "", "Prefix", "four"}},
                  {"F3X", 3, {"", "", "Xprefix", "four"}},
                  {"F89D", 89, {"DFT..."}},
                  {"F89E", 89, {"EFT"}},
                  {"F116R", 116, {"RCH"}},
                  {"F116O", 116, {"ZZZ"}},
                  {"F152", 152, {"one", "Own text"}},
                  {"F124", 124, {}},
                  {"F85P", 85, {"one", "two", "three", "four", "Pfive"}}});
  ASSERT_EQ(ActivateYp(path).exit, 0);
  struct Case {
    const char* code;
    const char* fields;  // their values one after the other
    std::string is;
    bool hex = false;    // each value in hex
  };
  const Case cases[] = {
      {"F3P", "OPTFORMAT", "1"},
      {"F3X", "OPTFORMAT", "0"},
      {"F3P", "OPTFIELD3 OPTFIELD4", kBlanks50 + kBlanks50, true},
      {"F89D", "OPTCITTYPE", "0"},
      {"F89E", "OPTCITTYPE", "1"},
      {"F116R", "OPTCITTYPE", "2"},
      {"F116O", "OPTCITTYPE", "3"},
      {"F152", "BENSTMTDSC MYSTMTDESC", "40"},
      {"F152", "OWNSTMTDSC", "Own text" + std::string(52, ' ')},
      {"F124", "BENSTMTDSC MYSTMTDESC", "10"},
      // Cleared with 50 zero bytes: the conversion by format that follows
      // blanks OPTFIELD4 and keeps OPTFIELD5 of format 85 as it is.
      {"F85P", "OPTFORMAT", "1"},
      {"F85P", "OPTFIELD5", std::string(100, '0'), true},
      {"F85P", "OPTFIELD4", kBlanks50, true},
      {"F85P", "BANKFORMAT", "STDSSVSPRE  "},
      {"F85P", "TEXTDESC", "one" + std::string(117, ' ')},
  };
  const ByBank banks(path);
  for (const Case& c : cases)
    EXPECT_EQ(banks.Of(c.code, c.fields, c.hex), c.is) << c.code << " " << c.fields;
}

// The conversion by format number, one bank a format of the table with the
// option texts "V1" to "V5": each gets the code and the moves of its row.
TEST(YpUpgrade, EveryFormatOfTheTableConverts) {
  // format: code, then ACCOUNTNO, BRANCHCODE, SORTCODE, TEXTDESC, REMITNAME,
  // REFERENCE as the option field moved ("-" none, "DFT" a literal), and the
  // option field kept.
  const std::vector<std::string> table = {
      "2 NABAU - 4 2 3 1 5 -", "4 STDBEST - - 3 1 - 2 -", "6 STDBEST - - 3 1 - 2 -",
      "45 STDBEST - - 3 1 - 2 -", "5 FNBCAMS - 1 - - - - -", "39 FNBCAMS - 1 - - - - -",
      "7 WESTBUSS - 4 2 3 1 - -", "15 WESTBUSS - 4 2 3 1 - -", "26 WESTBUSS - 4 2 3 1 - -",
      "8 BANKSCOT - - - - 2 1 -", "10 COMMDCM - 4 2 1 5 3 -", "17 - - - - 2 1 - -",
      "19 ABSACASHF - 1 - - - - -", "55 NABNZ - - - - - - -", "56 HSBCC - - - 2 1 3 -",
      "57 HSBCA - 4 2 3 1 5 -", "67 COMMDCM - - - - - - -", "68 FNBBANKIT - 1 - - - - -",
      "81 ABSABUREAU - - - 2 1 - -", "83 NETSWAZI - - - - - - -",
      "85 STDSSVSFREE - 3 2 1 - - 5", "88 BARCLGAB - - - - - 1 -",
      "89 CITIKENYA - - - 2 - DFT -", "94 STDBANKSWAZI - - - - - - -",
      "100 FNBSWAZI - 1 - - - - -", "101 NABAU - - - - - - -", "105 FNBPACS - 1 3 4 5 2 -",
      "106 NETBUSSCSV - - - 1 - - -", "110 BARCLZAM 1 2 - 4 - 3 -",
      "111 FNBBIS - 1 - - - - -", "113 STDSSVSNFREE - 3 2 1 - - 5",
      "114 SWAZIBANK - - - - - 1 -", "116 CITIUGANDA - - - - - DFT -",
      "120 SCHARTLOCAL - - - - - - -", "147 SCHARTLOCAL - - - - - - -",
      "121 SCHARTTT - - - - - - -", "122 SCHARTCHQ - - - - - - -",
      "124 CFCKENYA - - - - - - -", "126 STANBICNIGER - - - - - - -",
      "127 BANKWEST - 4 2 1 5 3 -", "128 BARCLBOTBULK 1 2 - 3 - - -",
      "129 ABNAMBRO 3 - - 1 - 2 -", "130 NETBUSSEC - - - - - - -",
      "133 BARCLBIB - - 1 2 - - -", "135 BARCLSIF - - 1 2 - - -",
      "136 FNBSWAZI - - 3 4 5 1 1", "137 SCHARTERSA - - - - - - -",
      "141 ABSANAMIB - - - 1 3 2 -", "142 BARCLMUL - 1 - 2 - - -",
      "143 ABSABUSSI 3 2 - - - 1 -", "144 FNBOBEACB - 1 - - - - -",
      "145 STDSSVSHOST - 5 2 3 1 4 -", "146 STDNBOL - - - - - 1 -",
      "149 STDSSVSVFREE - 3 2 1 - - 5", "150 ABSABIUN - - - - - - -",
      "151 CITIJERSEY - - 2 3 - 4 -", "152 STDBEFT - 1 2 3 - 4 -",
      "153 INDEBANK - - - - - - -", "154 STANBICBOTS - - - - - - -",
      "155 ABSABIONL - 1 - - - - -", "156 STDNBOLV12 - - - - - 1 -",
      "157 BOTSWCAPITAL - - - - - - -", "158 HSBCSA - - 4 2 1 3 5",
      "999 - - - - - - - -"};
  OldCompany old("61A");
  const std::string& path = old.path();
  std::vector<Bank> banks;
  for (const std::string& row : table) {
    const int format = std::stoi(row);
    banks.push_back({"F" + std::to_string(format), format, {"V1", "V2", "V3", "V4", "V5"}});
  }
  AddBanks(path, banks);
  const auto r = ActivateYp(path);
  ASSERT_EQ(r.exit, 0) << r.output;
  const ByBank converted(path);
  for (const std::string& row : table) {
    SCOPED_TRACE(row);
    std::istringstream words(row);
    std::string format, code, keep;
    std::string moved[6];
    words >> format >> code;
    for (std::string& m : moved) words >> m;
    words >> keep;
    std::string expected = code == "-" ? "" : code;
    for (const std::string& m : moved)
      expected += "|" + (m == "-" ? "" : m == "DFT" ? m : "V" + m);
    expected += "|0";
    EXPECT_EQ(Named(converted, "F" + format), expected);
    // The option fields blank but the one kept.
    for (int i = 1; i <= 5; ++i) {
      const std::string kept = keep == std::to_string(i) ? HexOf("V" + keep, 50) : kBlanks50;
      EXPECT_EQ(Hex(converted, "OPTFIELD" + std::to_string(i), "F" + format), kept) << i;
    }
  }
}

// The cases around the table: OPTFORMAT's two codes, the proof flag, the
// bank account's number, a format without a code.
TEST(YpUpgrade, ConversionCases) {
  OldCompany old("61A");
  const std::string& path = old.path();
  InsertRow(path, "QMBANK", {{"BANKCODE", "A129"}, {"BANKACCTNO", "from the bank"}});
  InsertRow(path, "QMBANK", {{"BANKCODE", "A17"}, {"BANKACCTNO", "bank 17"}});
  AddBanks(path, {{"A129", 129, {"T", "R", "own account"}},
                  {"A17", 17, {"one", "two"}},
                  {"F85P", 85, {"", "", "", "", "keep me"}, 1},
                  {"F130T", 130, {"TRUE", "seed"}},
                  {"F130F", 130, {"FALSE", "seed"}},
                  {"BYTES", 88, {"a'b\"c %s \\ \xE9"}},
                  {"NOACCT", 999, {"x"}}});
  const auto r = ActivateYp(path);
  ASSERT_EQ(r.exit, 0) << r.output;
  const ByBank banks(path);
  // A bank without a bank account record is no error of the run.
  EXPECT_EQ(r.output.find("error"), std::string::npos) << r.output;
  EXPECT_EQ(Named(banks, "A129"), "ABNAMBRO|own account|||T||R|0");
  EXPECT_EQ(Named(banks, "A17"), "|bank 17|||two|one||0");
  EXPECT_EQ(Named(banks, "F85P"), "STDSSVSPRE|||||||0");
  EXPECT_EQ(Hex(banks, "OPTFIELD5", "F85P"), HexOf("keep me", 50));
  EXPECT_EQ(Named(banks, "F130T"), "NETBUSSEC|||||||1");
  EXPECT_EQ(Named(banks, "F130F"), "NETBUSSEC|||||||0");
  // Option texts move as bytes, never interpreted.
  EXPECT_EQ(Hex(banks, "REFERENCE", "BYTES"), HexOf("a'b\"c %s \\ \xE9", 60));
  // No bank account record and a format that sets none: the zero bytes of
  // the field list.
  EXPECT_EQ(Hex(banks, "ACCOUNTNO", "NOACCT"), kZeros50);
  EXPECT_EQ(Hex(banks, "OPTFIELD1", "NOACCT"), kBlanks50);
}

// An update refused at the third bank record: nothing converted, nothing
// changed at all.
TEST(YpUpgrade, ARefusedUpdateLeavesEveryBankUnconverted) {
  OldCompany old("61A");
  const std::string& path = old.path();
  AddBanks(path, {{"C1", 129, {"a"}}, {"C2", 129, {"b"}}, {"C3", 129, {"c"}},
                  {"C4", 129, {"d"}}});
  const std::string c3 = host::testing::BytesLiteral(
      "C3" + std::string(std::stoul(One(path, "SELECT size FROM host_fields WHERE table_name = "
                                              "'QMYPBANK' AND name = 'BANKCODE'")) - 2, ' '));
  ASSERT_EQ(host::testing::RefuseWrites(path, "refuse_c3", "QMYPBANK", "BEFORE UPDATE",
                                        "OLD.\"BANKCODE\" = " + c3),
            "");
  const auto dictionary = Dictionary(path);
  const auto banks = Content(path, "QMYPBANK");
  const auto r = ActivateYp(path);
  EXPECT_EQ(r.exit, 1) << r.output;
  EXPECT_EQ(Dictionary(path), dictionary);
  EXPECT_EQ(Content(path, "QMYPBANK"), banks);
  EXPECT_EQ(One(path, "SELECT version FROM host_register WHERE app_id = 'YP'"), "61A");
}

// ---- The rebuild under failures and kills ----

// The payee table as it is: its dictionary and rows, and whether the
// staging table is there.
std::vector<std::string> PayeeState(const std::string& path) {
  auto state = Rows(path, "SELECT name || ' ' || \"offset\" || ' ' || size FROM host_fields WHERE "
                          "table_name = 'QMYPMISC' ORDER BY position");
  const auto rows = Content(path, "QMYPMISC");
  state.insert(state.end(), rows.begin(), rows.end());
  state.push_back("staging " + One(path, "SELECT count(*) FROM host_tables WHERE name = "
                                         "'QMYPMS63'"));
  return state;
}

OldCompany* OldWithPayees(int payees, const char* version = "56A") {
  auto* old = new OldCompany(version);
  AddBanks(old->path(), {{"B1", 129, {"t", "r", "a"}}});
  for (int i = 0; i < payees; ++i)
    AddPayee(old->path(), "M" + std::to_string(i), "B1", i % 2 ? "" : "desc", "R");
  return old;
}

// A rebuild that fails on purpose after the payee table was dropped (its
// new table refused): every payee as it was, no staging table, 37278; the
// next run completes.
TEST(YpUpgrade, AFailedRebuildLosesNoPayee) {
  std::unique_ptr<OldCompany> old(OldWithPayees(3, "62A"));
  const std::string& path = old->path();
  ASSERT_EQ(host::testing::RefuseWrites(path, "refuse_payees", "host_tables", "BEFORE INSERT",
                                        "NEW.name = 'QMYPMISC'"),
            "");
  const auto before = PayeeState(path);
  const auto dictionary = Dictionary(path);
  const auto r = ActivateYp(path);
  EXPECT_EQ(r.exit, 1) << r.output;
  EXPECT_NE(r.output.find("EFT Miscellaneous Key"), std::string::npos) << r.output;
  EXPECT_EQ(PayeeState(path), before);
  EXPECT_EQ(Dictionary(path), dictionary);
  ASSERT_EQ(host::testing::RemoveRefusal(path, "refuse_payees", "host_tables"), "");
  ASSERT_EQ(ActivateYp(path).exit, 0);
  EXPECT_EQ(One(path, "SELECT count(*), sum(\"SWDEFAULT\") FROM \"QMYPMISC\""), "3 3");
}

// Killed at writes spread over a 56A upgrade (its schema changes, the
// staging rows, the rows of the payee table made again, the commit): the
// company holds all of it or none of it, and the next run completes.
TEST(YpUpgrade, KilledAtItsWritesLeavesAllOrNothing) {
  constexpr int kPayees = 4;
  std::vector<int> at;
  {
    std::unique_ptr<OldCompany> counted(OldWithPayees(kPayees));
    const auto log = host::testing::WriteLog(
        [&] { return Activate(counted->path(), "QM0105").invoke == 0; });
    ASSERT_FALSE(log.empty());
    bool dropped = false;
    for (std::size_t i = 0; i < log.size(); ++i) {
      const auto& w = log[i];
      const bool payee_row = w.kind == host::db::WriteKind::kInsert &&
                             (w.table == "QMYPMISC" || w.table == "QMYPMS63");
      if (w.kind == host::db::WriteKind::kSchema) dropped = dropped || w.table == "QMYPMISC";
      if (w.kind == host::db::WriteKind::kSchema || (payee_row && (dropped || i % 2 == 0)))
        at.push_back(static_cast<int>(i) + 1);
    }
    // At most a dozen of them, spread evenly, and the commit.
    std::vector<int> spread;
    for (std::size_t i = 0; i < at.size(); i += std::max<std::size_t>(1, at.size() / 12))
      spread.push_back(at[i]);
    spread.push_back(static_cast<int>(log.size()));
    at = spread;
  }
  ASSERT_GT(at.size(), 6u);
  // On a server a sample of them, the first and the commit among them.
  for (int n : host::testing::SampledOnServer(at, 3)) {
    SCOPED_TRACE(n);
    std::unique_ptr<OldCompany> fresh(OldWithPayees(kPayees));
    const std::string& path = fresh->path();
    const auto before = PayeeState(path);
    const auto outcome = host::testing::RunKilledAtWrite(
        n, [&] { return Activate(path, "QM0105").invoke == 0; });
    EXPECT_EQ(outcome, host::testing::KilledOutcome::kKilled);
    const std::string version = One(path, "SELECT version FROM host_register WHERE app_id = 'YP'");
    if (version == "56A") {
      EXPECT_EQ(PayeeState(path), before);
    } else {
      EXPECT_EQ(version, "67A");
      EXPECT_EQ(One(path, "SELECT count(*) FROM \"QMYPMISC\""), std::to_string(kPayees));
    }
    EXPECT_EQ(Activate(path, "QM0105").invoke, 0);
    EXPECT_EQ(One(path, "SELECT count(*), sum(\"SWDEFAULT\") FROM \"QMYPMISC\""),
              std::to_string(kPayees) + " " + std::to_string(kPayees));
    EXPECT_EQ(One(path, "SELECT count(*) FROM host_tables WHERE name = 'QMYPMS63'"), "0");
  }
}

// ---- QM0904 and QM0914 ----

host::client::Outcome PutMode(host::client::View& v, std::int16_t mode) {
  QmRequest r{};
  r.operation = QM_OP_PUT;
  r.word2 = QM_FIELD_MODE;
  r.word3 = sizeof mode;
  r.ptr[0] = &mode;
  return v.Send(r);
}

// QM0904 reads a 6.2 row in instance mode 6 with no check and no audit
// row; outside it the current view's checks hold, by the old layout's
// numbers. QM0914 starts a new record at UNIQUIFIER 10.
TEST(YpOldLayoutViews, TheOldPayeeViewsReadChecksAndNumber) {
  host::testing::TestCompany company;
  const std::string& path = company.path();
  CreateViews(path, {"QM0101", "QM0104", "QM0904", "QM0914"});
  AddPayee(path, "M1", "NOBANK", "A description", "REF");
  auto on = host::testing::SignOnTo(path, "ADMIN");
  {
    host::client::View v;
    ASSERT_TRUE(on->client.Open("QM0904", &v).ok());
    ASSERT_TRUE(PutMode(v, 6).ok());
    ASSERT_TRUE(v.Run(QM_OP_INIT).ok());
    ASSERT_TRUE(v.Browse("", true).ok());
    ASSERT_TRUE(v.Run(QM_OP_FETCH).ok());
    std::string got;
    for (const char* f : {"MISCCODE", "BANKCODE", "EFTDESC", "BOPREF", "BANKNAME", "BENNOLISTS"}) {
      std::string value;
      ASSERT_TRUE(v.Get(f, &value).ok()) << f;
      got += value + "|";
    }
    EXPECT_EQ(got, "M1|NOBANK|A description|REF|Name M1|1|");
    EXPECT_EQ(v.Fields().size(), 39u);
    ASSERT_TRUE(v.Run(QM_OP_INIT).ok());
    std::string code;
    ASSERT_TRUE(v.Get("BANKCODE", &code).ok());
    EXPECT_EQ(code, "000000001000");
    // Outside mode 6: the bank must be an EFT bank, the bank name is required.
    ASSERT_TRUE(PutMode(v, 0).ok());
    ASSERT_TRUE(v.Put("MISCCODE", "M2").ok());
    auto posted = [](const host::client::Outcome& o) {
      return o.messages.empty() ? 0 : o.messages.front().number;
    };
    EXPECT_EQ(posted(v.Put("BANKCODE", "NOBANK")), 37350);
    EXPECT_EQ(posted(v.Put("BANKNAME", "")), 37359);
  }
  EXPECT_EQ(One(path, "SELECT count(*) FROM \"QMYPAUDT\""), "0");
  host::client::View staged;
  ASSERT_TRUE(on->client.Open("QM0914", &staged).ok());
  ASSERT_TRUE(staged.Run(QM_OP_INIT).ok());
  std::string uniquifier;
  ASSERT_TRUE(staged.Get("UNIQUIFIER", &uniquifier).ok());
  EXPECT_EQ(uniquifier, "10");
  EXPECT_EQ(staged.Fields().size(), 41u);
}

}  // namespace
}  // namespace qm::activation::qmypinit_tests
