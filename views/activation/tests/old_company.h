// Cash book companies at older data versions, derived from an activated
// one by taking out the tables, fields and keys that each version lacks:
// what the upgrade tests and the upgrade benchmark start from. Written
// from the layouts of each version, not from the upgrade's own lists.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/db/database.h"
#include "host/db/table_def.h"

namespace qm::activation::testing {

// Fields taken out of a table, from `first` to `last` in its stored order.
struct Cut {
  const char* first;
  const char* last;
};
// A table as an older version had it: fields taken out, only its first
// `keys` keys (all: -1), some of them with other segments.
struct OldTable {
  const char* table;
  std::vector<Cut> cuts;
  int keys = -1;
  std::map<int, std::vector<std::string>> segments = {};
};

// What each version lacks of a new company: the tables made since, and
// the tables in their older layouts.
struct Version {
  std::vector<std::string> missing;
  std::vector<OldTable> tables;
};

inline const std::vector<std::string> k63ATables{"QMRIMPHH", "QMRIMPHD", "QMDISTH", "QMDISTD",
                                          "QMZQOPTI", "QMRIMPMM", "QMRIMPHM"};

// The keys of the transaction headers, history headers and statement lines
// before "63A".
inline OldTable OldHeaders(std::vector<Cut> cuts) {
  return {"QMTRHD", std::move(cuts), 15,
          {{13, {"BANKCODE", "SWUSED"}}, {14, {"BANKCODE", "ZQUNIQORIG", "REFERENCE"}}}};
}
inline OldTable OldHistory(std::vector<Cut> cuts) {
  return {"QMHSHD", std::move(cuts), 11, {{10, {"BANKCODE", "ZQUNIQORIG", "REFERENCE"}}}};
}
inline OldTable OldLines() { return {"QMRIMP", {{"ENTRYDATE", "SWMTMERROR"}}, 10}; }

inline Version Of(const std::string& version) {
  Version v;
  v.missing = {"QMTRANRW"};
  if (version == "63A") return v;
  v.missing.insert(v.missing.end(), k63ATables.begin(), k63ATables.end());
  const OldTable common[] = {
      {"QMMISC", {{"BRN", "IDN"}}},      {"QMINTCHK", {{"CHKBALS", "FIXBALS"}}},
      {"QMPJHD", {{"ENTEREDBY", "ENTEREDBY"}}}, {"QMTRDT", {}, 6},
      {"QMSRCE", {{"DEFTAXMETH", "DEFTAXMETH"}}}, OldLines(),
  };
  v.tables.assign(std::begin(common), std::end(common));
  if (version == "62A") {
    v.tables.insert(v.tables.end(),
                    {{"QMBANK", {{"SWDUPRCPT", "ZQMTMUNIQ"}}},
                     {"QMZQMUL", {{"MATCHFLD", "SWMATCHERR"}}},
                     {"QMOPTIO", {{"SWEFTLOCK", "SWEFTLOCK"}}},
                     OldHeaders({{"ZQMTMUNIQ", "ENTEREDBY"}}),
                     OldHistory({{"ZQMTMUNIQ", "ENTEREDBY"}}),
                     {"QMBTMS", {{"BRN", "IDN"}}},
                     {"QMBCTL", {{"EFTPRODATE", "EFTPRODATE"}}},
                     {"QMBTHD", {{"ENTEREDBY", "ENTEREDBY"}}}});
    return v;
  }
  v.missing.push_back("QMZQBKDT");
  v.tables[3].cuts = {{"REVUNIQ", "RVDETAILNO"}};  // QMTRDT
  const std::vector<OldTable> both = {
      {"QMHSDT", {{"REVUNIQ", "SERIAL"}}},
      {"QMZQDF", {{"HTAXCLASS1", "ZQCATEGORY"}}},
      {"QMZQTC", {{"ZQMTCHSEQ", "ZQMTCHSEQ"}}},
      {"QMZQBK", {{"CHKFMTSKIP", "LENTRIMREF"}}},
      {"QMBTDT", {{"REVUNIQ", "RVDETAILNO"}}},
  };
  v.tables.insert(v.tables.end(), both.begin(), both.end());
  if (version == "61A") {
    v.tables.insert(v.tables.end(),
                    {{"QMOPTIO", {{"LSTRTVDATE", "SWEFTLOCK"}}},
                     {"QMBCTL", {{"EFTPRODATE", "EFTPRODATE"}}},
                     {"QMBTHD", {{"ZQMTCHSEQ", "ENTEREDBY"}}},
                     OldHeaders({{"ZQMTCHSEQ", "ENTEREDBY"}}),
                     OldHistory({{"ZQMTCHSEQ", "ENTEREDBY"}}),
                     {"QMTRZQ", {{"ZQMTCHSEQ", "ZQCATEGORY"}}},
                     {"QMBANK", {{"PLINDATEFR", "ZQMTMUNIQ"}}},
                     {"QMZQMUL", {{"SWEARLSTDT", "SWMATCHERR"}}},
                     {"QMBTMS", {{"BRN", "IDN"}}}});
    return v;
  }
  // From "56A" to "60A".
  v.missing.insert(v.missing.end(), {"QMTRZQ", "QMHSZQ", "QMZQMUL", "QMADJ", "QMADJDO",
                                     "QMADJHO", "QMTRAU", "QMHSAU"});
  v.tables.insert(v.tables.end(),
                  {{"QMOPTIO", {{"AUTOPOSTPM", "SWEFTLOCK"}}},
                   {"QMBANK", {{"SWCLRACCT", "ZQMTMUNIQ"}}},
                   {"QMBCTL", {{"NOEFTENTRY", "EFTPRODATE"}}},
                   {"QMBTHD", {{"SWCHEQUE", "ENTEREDBY"}}},
                   {"QMBTMS", {{"SWAPPROVED", "IDN"}}},
                   {"QMBNKSEC", {{"MINAMTFC", "MAXAMTFC"}}},
                   {"QMGLDT", {{"SOURCEAPP", "SOURCETYPE"}}, 2},
                   {"QMTRHD",
                    {{"ZQDATE", "ENTEREDBY"}},
                    14,
                    {{8, {"BANKCODE", "REFERENCE", "UNIQUIFIER"}}, {13, {"BANKCODE", "SWUSED"}}}},
                   {"QMHSHD", {{"ZQMTONEBAL", "ENTEREDBY"}}, 10},
                   {"QMBTPJSD", {{"REMAINAMT", "REMAINAMT"}}}});
  return v;
}

// Makes `old.table` again, empty, in its older layout: "" or what failed.
inline std::string MakeOld(host::db::Database& db, const OldTable& old) {
  const std::string table = old.table;
  host::db::TableDef def;
  if (db.DescribeTable(table, &def) != 0) return table + ": not there";
  std::vector<std::string> names;
  for (const auto& f : def.fields) names.push_back(f.name);
  // Keys by field name, then the fields taken out.
  std::vector<std::vector<std::string>> keys;
  for (const auto& key : def.keys) {
    std::vector<std::string> segments;
    for (int p : key.segments) segments.push_back(names[static_cast<std::size_t>(p)]);
    keys.push_back(segments);
  }
  if (old.keys >= 0) {
    def.keys.resize(static_cast<std::size_t>(old.keys));
    keys.resize(static_cast<std::size_t>(old.keys));
  }
  for (const auto& [k, segments] : old.segments) keys[static_cast<std::size_t>(k)] = segments;
  for (const Cut& cut : old.cuts) {
    const int from = def.FieldIndex(cut.first), to = def.FieldIndex(cut.last);
    if (from <= 0 || to < from) return table + ": no fields " + cut.first + " to " + cut.last;
    int size = 0;
    for (int i = from; i <= to; ++i) size += def.fields[static_cast<std::size_t>(i)].size;
    def.fields.erase(def.fields.begin() + from, def.fields.begin() + to + 1);
    for (std::size_t i = static_cast<std::size_t>(from); i < def.fields.size(); ++i)
      def.fields[i].offset -= size;
    def.record_length -= size;
  }
  for (std::size_t k = 0; k < keys.size(); ++k) {
    def.keys[k].segments.clear();
    for (const std::string& name : keys[k]) {
      const int p = def.FieldIndex(name);
      if (p < 0) return table + ": key " + std::to_string(k) + " names " + name + ", taken out";
      def.keys[k].segments.push_back(p);
    }
  }
  if (db.DropTable(table) != 0 || db.CreateTable(def) != 0) return table + ": " + db.last_error();
  return "";
}

// Brings the cash book tables of an activated company to the layouts of
// `version`: "" or what failed. The old distribution codes' table and the
// register entries are the caller's.
inline std::string MakeOldVersion(host::db::Database& db, const std::string& version) {
  const Version v = Of(version);
  for (const std::string& table : v.missing)
    if (db.DropTable(table) != 0) return table + ": " + db.last_error();
  for (const OldTable& old : v.tables)
    if (std::string why = MakeOld(db, old); !why.empty()) return why;
  return "";
}

}  // namespace qm::activation::testing
