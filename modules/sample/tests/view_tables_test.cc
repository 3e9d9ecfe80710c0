// The build's list of the view tables (views.tables): a company made from it
// holds what the views' own Create makes, and a list that no longer matches
// the registry or its files is not used.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/db/dictionary.h"
#include "host/db/sql_access.h"
#include "host/runtime/registry.h"
#include "host/testing/company.h"
#include "host/testing/temp_dir.h"
#include "modules/sample/sample_company.h"
#include "modules/sample/view_tables.h"

namespace {

namespace fs = std::filesystem;
using host::testing::SignedOn;
using host::testing::TestCompany;

ViewTables BuildList() {
  ViewTables list;
  std::string error;
  EXPECT_TRUE(ReadViewTables(ViewTablesPath(), &list, &error)) << error;
  return list;
}

// The schema's SQL, name by name, and every table's stored layout.
std::string SchemaAndDictionary(host::db::Database& db) {
  std::string out;
  std::vector<host::db::SchemaEntry> schema;
  EXPECT_EQ(host::db::ReadSchema(db, &schema), 0);
  for (const host::db::SchemaEntry& e : schema) {
    out += e.name + "\n";
    if (!e.definition.empty()) out += e.definition + "\n";
  }
  std::vector<std::string> names;
  EXPECT_EQ(host::db::ListLayouts(db, &names), 0);
  for (const std::string& name : names) {
    host::db::TableDef def;
    EXPECT_EQ(db.DescribeTable(name, &def), 0) << name;
    out += def.name + " " + std::to_string(def.record_length) + "\n";
    for (const host::db::FieldDef& f : def.fields)
      out += " " + f.name + " " + std::to_string(f.offset) + " " + std::to_string(f.size) + " " +
             std::to_string(static_cast<int>(f.type)) + " " + std::to_string(f.decimals) + "\n";
    for (const host::db::KeyDef& k : def.keys) {
      out += " key " + std::to_string(k.flags);
      for (int s : k.segments) out += " " + std::to_string(s);
      out += "\n";
    }
  }
  return out;
}

TEST(ViewTables, TheBuildsListMakesWhatTheViewsMake) {
  const std::vector<std::string> ids = RegisteredRotoIds();
  const ViewTables list = BuildList();
  ASSERT_TRUE(ViewTablesCurrent(list, host::runtime::RegistryList(), ids))
      << "the build did not list the view tables again after linking a library";

  const TestCompany through_views, from_list;
  const std::unique_ptr<SignedOn> a = through_views.SignOn();
  const std::unique_ptr<SignedOn> b = from_list.SignOn();
  std::string error;
  ASSERT_TRUE(CreateViewTables(a->client, ids, {}, &error)) << error;
  std::vector<std::string> ticks;
  ASSERT_EQ(CreateListedViewTables(b->on->database(), ids,
                                   [&](const std::string& id) { ticks.push_back(id); }, &error),
            ListedTables::kMade)
      << error;
  EXPECT_EQ(ticks, ids);
  const std::string made = SchemaAndDictionary(a->on->database());
  EXPECT_NE(made.find("QMBTHD"), std::string::npos);
  EXPECT_EQ(SchemaAndDictionary(b->on->database()), made);
}

// Each view's tables by its maker lines, as an activation's creation loop
// takes them: the table its own Create makes, none for a process view; the
// list read back from the build matches the registry.
TEST(ViewTables, EachViewsTablesAreListedUnderIt) {
  const std::shared_ptr<const ViewTables> current = CurrentViewTables();
  ASSERT_NE(current, nullptr);
  ViewTables list = *current;
  ASSERT_EQ(list.makers.size(), list.tables.size());
  std::vector<host::db::TableDef> tables;
  ASSERT_TRUE(TablesMadeBy(list, "QM0003", &tables));
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0].name, "QMBANK");
  ASSERT_TRUE(TablesMadeBy(list, "QM0101", &tables));
  EXPECT_EQ(tables[0].name, "QMYPBANK");
  EXPECT_FALSE(TablesMadeBy(list, "QM0100", &tables));
  EXPECT_FALSE(TablesMadeBy(list, "QM0904", &tables)) << "an upgrade-only view is not listed";
  // A list with a library linked again is not current.
  const std::vector<host::runtime::RegistryEntry> registry = host::runtime::RegistryList();
  ASSERT_TRUE(ViewTablesMatchRegistry(list, registry));
  list.entries.front().mtime_ns += 1;
  EXPECT_FALSE(ViewTablesMatchRegistry(list, registry));
}

TEST(ViewTables, AListThatNoLongerMatchesIsNotUsed) {
  const std::vector<std::string> ids = RegisteredRotoIds();
  const std::vector<host::runtime::RegistryEntry> registry = host::runtime::RegistryList();
  struct Case {
    const char* what;
    void (*change)(ViewTables&, std::vector<host::runtime::RegistryEntry>&,
                   std::vector<std::string>&);
  } cases[] = {
      {"a library of another size", [](ViewTables& l, auto&, auto&) { l.entries[3].size += 1; }},
      {"a library linked again",
       [](ViewTables& l, auto&, auto&) { l.entries.back().mtime_ns -= 1; }},
      {"a registry entry more",
       [](ViewTables&, auto& r, auto&) {
         r.push_back(r.front());
         r.back().layer = true;
       }},
      {"a registry entry less", [](ViewTables&, auto& r, auto&) { r.pop_back(); }},
      {"another library file",
       [](ViewTables&, auto& r, auto&) { r[5].path = r[6].path; }},
      {"a view fewer asked for", [](ViewTables&, auto&, auto& i) { i.erase(i.begin()); }},
      {"a file gone",
       [](ViewTables&, auto& r, auto&) { r[2].path += ".gone"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ViewTables list = BuildList();
    std::vector<host::runtime::RegistryEntry> now = registry;
    std::vector<std::string> asked = ids;
    ASSERT_TRUE(ViewTablesCurrent(list, now, asked));
    c.change(list, now, asked);
    EXPECT_FALSE(ViewTablesCurrent(list, now, asked));
  }
}

TEST(ViewTables, WrittenListsReadBackAndMalformedOnesAreRefused) {
  const host::testing::TempDir dir("qm-view-tables");
  const std::string path = (fs::path(dir.path()) / "views.tables").string();
  ViewTables list = BuildList();
  list.entries.front().path = "/elsewhere/libX.so";  // outside the list's directory
  list.entries.back().path = (fs::path(dir.path()) / "sub" / "libY.so").string();
  std::string error;
  ASSERT_TRUE(WriteViewTables(path, list, &error)) << error;
  ViewTables back;
  ASSERT_TRUE(ReadViewTables(path, &back, &error)) << error;
  EXPECT_EQ(back.entries, list.entries);
  ASSERT_EQ(back.tables.size(), list.tables.size());
  std::ifstream written(path);
  std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find(" sub/libY.so "), std::string::npos);

  const struct {
    const char* text;
    int line;  // the file starts with a comment line
  } malformed[] = {
      {"field A 0 1 1 0\n", 2},                 // a field before any table
      {"table T\n", 2},                         // no record length
      {"table T 10\nkey 0\n", 3},               // a key without segments
      {"table T 10\nfield A 0 x 1 0\n", 3},     // not a number
      {"entry QM0001 maybe libA.so 1 2\n", 2},  // neither plain nor layer
      {"entry QM0001 plain libA.so -1 2\n", 2}, // a negative size
      {"view QM0001\n", 2},                     // no such line
  };
  for (const auto& m : malformed) {
    SCOPED_TRACE(m.text);
    std::ofstream(path, std::ios::trunc) << "# comment\n" << m.text;
    EXPECT_FALSE(ReadViewTables(path, &back, &error));
    EXPECT_NE(error.find(path + " line " + std::to_string(m.line) + ": "), std::string::npos)
        << error;
  }
}

}  // namespace
