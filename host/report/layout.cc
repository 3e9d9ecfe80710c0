/*
 * Turns a report definition in JSON into printed pages. ParseLayout builds a Layout, CheckLayout
 * holds its tables and fields against the company's dictionary, and PrintLayout draws the rows
 * into a PDF document through a Printer. The printer makes one query of the layout, the selection
 * formula, the filters and the user's banks, then walks the rows once, opening and closing groups
 * as values change. Drawing reads shared state (the current row, the group level, the height used
 * on the page), which has to be set before a band is drawn.
 */
#include "layout.h"

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "host/core/date_time.h"
#include "host/core/text.h"
#include "host/db/database.h"
#include "host/db/dictionary.h"
#include "host/db/query.h"
#include "host/ui/control.h"

namespace host::report {

namespace {

using json = nlohmann::json;
using core::FieldType;

using ui::Upper;

// A structural fault of the definition: which member, and why.
struct Bad {
  // Completes the message that ParseLayout begins with the file's name and a colon.
  std::string where;
};

// Str passes its texts through here, so what it returns is Windows-1252 and no longer UTF-8. A
// failed conversion stops the parse.
std::string Cp1252(const std::string& utf8) {
  std::string out;
  if (core::Utf8ToCp1252(utf8, &out) != 0) throw Bad{"a text that is not UTF-8"};
  return out;
}

// An absent member gives the fallback as it stands, a member of another type stops the parse. Num
// follows the same rule.
std::string Str(const json& j, const char* key, std::string fallback = {}) {
  if (!j.contains(key)) return fallback;
  if (!j[key].is_string()) throw Bad{std::string("\"") + key + "\" is not a text"};
  return Cp1252(j[key].get<std::string>());
}

double Num(const json& j, const char* key, double fallback) {
  if (!j.contains(key)) return fallback;
  if (!j[key].is_number()) throw Bad{std::string("\"") + key + "\" is not a number"};
  return j[key].get<double>();
}

// An absent member means an empty list. The names are put in capitals because later comparisons
// with them are exact.
std::vector<std::string> Names(const json& j, const char* key) {
  std::vector<std::string> out;
  if (!j.contains(key)) return out;
  if (!j[key].is_array()) throw Bad{std::string("\"") + key + "\" is not a list"};
  for (const json& v : j[key]) {
    if (!v.is_string()) throw Bad{std::string("\"") + key + "\" holds something but texts"};
    out.push_back(Upper(v.get<std::string>()));
  }
  return out;
}

// Reads one item and checks its combinations as it goes. An item shows exactly one thing, so just
// one of the members that say what it shows may occur.
LayoutItem Item(const json& j) {
  if (!j.is_object()) throw Bad{"an item that is not an object"};
  LayoutItem it;
  const std::pair<const char*, LayoutItem::Kind> kinds[] = {
      {"field", LayoutItem::kField}, {"parameter", LayoutItem::kParameter},
      {"text", LayoutItem::kText},   {"total", LayoutItem::kTotal},
      {"running", LayoutItem::kRunning}, {"page", LayoutItem::kPage},
      {"group", LayoutItem::kGroup},     {"sum", LayoutItem::kSum},
      {"company", LayoutItem::kCompany}};
  // Counted instead of stopping at the first match, so that an item with both "field" and "text"
  // is refused for showing two things, and an empty one for showing none.
  int found = 0;
  for (const auto& [key, kind] : kinds) {
    if (!j.contains(key)) continue;
    ++found;
    it.kind = kind;
    it.value = Str(j, key);
    // Names that are looked up later go to capitals. The values of texts, pages and groups are
    // printed as written and keep their case.
    if (kind == LayoutItem::kField || kind == LayoutItem::kParameter || kind == LayoutItem::kTotal ||
        kind == LayoutItem::kSum || kind == LayoutItem::kCompany)
      it.value = Upper(it.value);
  }
  if (found != 1) throw Bad{"an item showing other than one thing"};
  // Checked here because the printer would show an unknown company value as nothing at all,
  // without an error.
  if (it.kind == LayoutItem::kCompany &&
      std::find_if(std::begin(kCompanyValues), std::end(kCompanyValues),
                   [&](const char* v) { return it.value == v; }) == std::end(kCompanyValues))
    throw Bad{"a company item showing \"" + it.value + "\", which the company has not"};
  it.label = Str(j, "label");
  if (!it.label.empty() && it.kind != LayoutItem::kCompany) throw Bad{"a label on an item that is not the company's"};
  it.x = Num(j, "x", 0);
  it.width = Num(j, "width", 0);
  it.y = Num(j, "y", 0);
  const std::string align = Str(j, "align", "left");
  if (align == "left") it.align = Align::kLeft;
  else if (align == "right") it.align = Align::kRight;
  else if (align == "center") it.align = Align::kCenter;
  else throw Bad{"an alignment other than left, right or center"};
  it.font = Str(j, "font", "Helvetica");
  it.size = Num(j, "size", 9);
  // These switches are lenient, unlike Str and Num: anything but a JSON true counts as false.
  it.wrap = j.contains("wrap") && j["wrap"].is_boolean() && j["wrap"].get<bool>();
  it.underline = j.contains("underline") && j["underline"].is_boolean() && j["underline"].get<bool>();
  it.money = j.contains("money") && j["money"].is_boolean() && j["money"].get<bool>();
  it.negate = j.contains("negate") && j["negate"].is_boolean() && j["negate"].get<bool>();
  // With "positive" or "negative" ItemText prints the field only for values above or below zero,
  // so two items can split one amount over two columns.
  const std::string sign = Str(j, "sign", "all");
  if (sign == "positive") it.sign = 1;
  else if (sign == "negative") it.sign = -1;
  else if (sign != "all") throw Bad{"an item's sign other than all, positive or negative"};
  // The list is indexed by the field's value, starting at 0: with "Open" and "Paid" in it, a value
  // of 1 prints Paid (see Named).
  if (j.contains("names")) {
    if (it.kind != LayoutItem::kField || !j["names"].is_array()) throw Bad{"names that are not a field's list"};
    for (const json& n : j["names"]) {
      if (!n.is_string()) throw Bad{"a name that is not a text"};
      it.names.push_back(n.get<std::string>());
    }
  }
  // 0, the default, means that the item belongs to no counted column. A fraction is caught by the
  // comparison after the cast: 2.5 becomes 2, which differs.
  it.column = static_cast<int>(Num(j, "column", 0));
  if (it.column < 0 || it.column != Num(j, "column", 0)) throw Bad{"a column that is not a whole number from 1"};
  return it;
}

// A missing band gives a default LayoutBand, whereas a band that is present without a height gets
// 12. "when" names the parameter that switches the band on.
LayoutBand Band(const json& root, const char* key) {
  LayoutBand b;
  if (!root.contains(key)) return b;
  const json& j = root[key];
  if (!j.is_object()) throw Bad{std::string("\"") + key + "\" is not an object"};
  b.height = Num(j, "height", 12);
  b.when = Upper(Str(j, "when"));
  if (j.contains("items")) {
    if (!j["items"].is_array()) throw Bad{std::string("\"") + key + "\" items are not a list"};
    for (const json& i : j["items"]) b.items.push_back(Item(i));
  }
  return b;
}

// Each entry of "on" pairs a field of the joined table with a qualified field of another: table B
// with "ID": "A.REF" later becomes "B"."ID" = "A"."REF". At least one pair is required, or the
// join would have no condition.
LayoutJoin Join(const json& j) {
  LayoutJoin join;
  join.table = Upper(Str(j, "table"));
  if (join.table.empty() || !j.contains("on") || !j["on"].is_object() || j["on"].empty())
    throw Bad{"a joined table without its table or key fields"};
  for (const auto& [own, other] : j["on"].items()) {
    if (!other.is_string()) throw Bad{"a key field joined to other than a field"};
    join.on.emplace_back(Upper(own), Upper(other.get<std::string>()));
  }
  return join;
}

// "TABLE.FIELD" split in two.
bool Split(std::string_view name, std::string* table, std::string* field) {
  // Splits at the first point, so A.B.C gives the field "B.C", which PlainName refuses afterwards.
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 >= name.size()) return false;
  *table = std::string(name.substr(0, dot));
  *field = std::string(name.substr(dot + 1));
  return true;
}

// Names may stand in SQL only once the dictionary knows them; this checks
// the form besides.
bool PlainName(std::string_view s) {
  // Letters, digits and underscores only, so a name that passes cannot close the double quotes it
  // is put into.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
  });
}

// Expects a name that Split accepts, as the result of the split is not looked at here.
std::string Column(std::string_view qualified) {
  std::string t, f;
  Split(qualified, &t, &f);
  return "\"" + t + "\".\"" + f + "\"";
}

// A group's field, or its parameter and choices.
void GroupOf(const json& g, std::string* field, std::string* parameter,
             std::map<std::string, std::string>* choices) {
  *field = Upper(Str(g, "field"));
  *parameter = Upper(Str(g, "parameter"));
  // The captions are the keys by which AddLevel looks up the parameter's text at print time, so
  // the two have to match exactly.
  if (!g.contains("choices")) return;
  if (!g["choices"].is_object()) throw Bad{"group \"choices\" is not an object"};
  for (const auto& [caption, f] : g["choices"].items()) {
    if (!f.is_string()) throw Bad{"a group choice that is not a field"};
    (*choices)[Cp1252(caption)] = Upper(f.get<std::string>());
  }
}

// Every "TABLE.FIELD" the layout reads, in a fixed order.
std::vector<std::string> FieldsRead(const Layout& l) {
  // The position in this list is also the column in the printer's SELECT and the index into its
  // row, so each name is entered once. CheckLayout tests the fields from the same list.
  std::vector<std::string> out;
  auto add = [&](const std::string& f) {
    if (!f.empty() && std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
  };
  std::vector<const LayoutBand*> bands = {&l.page_header, &l.group_header, &l.detail,
                                          &l.group_footer, &l.report_footer};
  for (const LayoutGroup& g : l.inner_groups) {
    bands.push_back(&g.header);
    bands.push_back(&g.footer);
  }
  // A total's item reads the total's field.
  const auto total_field = [&](const std::string& name) {
    for (const LayoutTotal& t : l.totals)
      if (t.name == name) return t.field;
    // A name that no total has is passed on as if it were a field, so that CheckLayout gets to see
    // it.
    return name;
  };
  for (const LayoutBand* b : bands)
    for (const LayoutItem& i : b->items) {
      if (i.kind == LayoutItem::kField) add(i.value);
      if (i.kind == LayoutItem::kTotal) add(total_field(i.value));
    }
  for (const std::string& s : l.sort) add(s);
  for (const LayoutTotal& t : l.totals) add(t.field);
  add(l.group_field);
  // Which choice applies depends on a parameter the layout does not hold, so the fields of all
  // choices are read.
  for (const auto& [caption, field] : l.group_choices) add(field);
  for (const LayoutGroup& g : l.inner_groups) {
    add(g.field);
    for (const auto& [caption, field] : g.choices) add(field);
  }
  add(l.running_field);
  add(l.bank_field);
  for (const LayoutBand* b : {&l.no_rows})
    for (const LayoutItem& i : b->items)
      if (i.kind == LayoutItem::kField) add(i.value);
  // Only the parent's side of the link belongs to the main query; LoadChild reads the child's own
  // fields in a separate one.
  for (const ChildSection& c : l.children)
    for (const auto& [own, other] : c.table.on) add(other);
  return out;
}

}  // namespace

// Builds the layout in a local and moves it out as the last step, so a refused definition leaves
// `out` as it was. `file` serves only to name the definition in messages.
bool ParseLayout(std::string_view text, std::string_view file, Layout* out, std::string* error) {
  json root;
  try {
    root = json::parse(text);
  } catch (const json::parse_error& e) {
    const std::size_t upto = std::min<std::size_t>(e.byte, text.size());
    const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(upto), '\n');
    if (error != nullptr)
      *error = std::string(file) + ", line " + std::to_string(line) + ": not a report definition";
    return false;
  }
  try {
    if (!root.is_object()) throw Bad{"the definition is not an object"};
    Layout l;
    l.title = Str(root, "title");
    l.parameters = Names(root, "parameters");
    // No table: a page of fixed texts, its detail band drawn once.
    l.table = Upper(Str(root, "table"));
    if (root.contains("joins")) {
      if (!root["joins"].is_array()) throw Bad{"\"joins\" is not a list"};
      for (const json& j : root["joins"]) l.joins.push_back(Join(j));
    }
    l.bank_field = Upper(Str(root, "bank_field"));
    if (root.contains("filters")) {
      if (!root["filters"].is_array()) throw Bad{"\"filters\" is not a list"};
      for (const json& f : root["filters"]) {
        // A filter applies when its parameter holds exactly "value". A missing value reads as the
        // empty text, so such a filter applies while the parameter is not set.
        if (!f.is_object() || Str(f, "parameter").empty() || Str(f, "formula").empty())
          throw Bad{"a filter without its parameter or formula"};
        l.filters.push_back({Upper(Str(f, "parameter")), Str(f, "value"), Str(f, "formula")});
      }
    }
    l.sort = Names(root, "sort");
    if (root.contains("group")) {
      const json& g = root["group"];
      if (!g.is_object()) throw Bad{"\"group\" is not an object"};
      GroupOf(g, &l.group_field, &l.group_parameter, &l.group_choices);
    }
    if (root.contains("inner_groups")) {
      if (!root["inner_groups"].is_array()) throw Bad{"\"inner_groups\" is not a list"};
      for (const json& g : root["inner_groups"]) {
        if (!g.is_object()) throw Bad{"an inner group that is not an object"};
        LayoutGroup inner;
        GroupOf(g, &inner.field, &inner.parameter, &inner.choices);
        inner.header = Band(g, "header");
        inner.footer = Band(g, "footer");
        l.inner_groups.push_back(std::move(inner));
      }
    }
    if (root.contains("totals")) {
      if (!root["totals"].is_array()) throw Bad{"\"totals\" is not a list"};
      for (const json& t : root["totals"]) {
        LayoutTotal total;
        // A plain text stands for a total of that field under the field's own name. An object may
        // give another name, so one field can have several totals, say one for each sign. Anything
        // else leaves the field empty and is refused below.
        if (t.is_string()) {
          total.field = total.name = Upper(t.get<std::string>());
        } else if (t.is_object()) {
          total.field = Upper(Str(t, "field"));
          total.name = Upper(Str(t, "name", total.field));
          const std::string sign = Str(t, "sign", "all");
          if (sign == "positive") total.sign = 1;
          else if (sign == "negative") total.sign = -1;
          else if (sign != "all") throw Bad{"a total's sign other than all, positive or negative"};
        }
        if (total.field.empty()) throw Bad{"a total without its field"};
        l.totals.push_back(std::move(total));
      }
    }
    if (root.contains("running")) {
      l.running_field = Upper(Str(root["running"], "field"));
      l.running_start = Upper(Str(root["running"], "start"));
    }
    l.columns = Upper(Str(root, "columns"));
    if (root.contains("page")) {
      l.page_width = Num(root["page"], "width", l.page_width);
      l.page_height = Num(root["page"], "height", l.page_height);
      l.margin = Num(root["page"], "margin", l.margin);
    }
    l.page_header = Band(root, "page_header");
    l.group_header = Band(root, "group_header");
    l.detail = Band(root, "detail");
    l.group_footer = Band(root, "group_footer");
    l.report_footer = Band(root, "report_footer");
    l.no_rows = Band(root, "no_rows");
    if (root.contains("children")) {
      if (!root["children"].is_array()) throw Bad{"\"children\" is not a list"};
      for (const json& c : root["children"]) {
        ChildSection child;
        child.table = Join(c);
        child.sort = Names(c, "sort");
        // Band looks its object up by key, so the child is wrapped in an object under "band";
        // height, "when" and items are then read from the child itself.
        child.band = Band(json{{"band", c}}, "band");
        child.omit_zero = Upper(Str(c, "omit_zero"));
        l.children.push_back(std::move(child));
      }
    }
    // Without a table no query is run, so there would be no row to take fields from and no parent
    // for joins or children.
    if (l.table.empty() && (!l.joins.empty() || !l.children.empty() || !FieldsRead(l).empty()))
      throw Bad{"fields, joins or children without a \"table\""};
    // The margins must leave something between them: on a page 600 wide and 800 high a margin of
    // 299 passes and 300 is refused.
    if (l.page_width < 72 || l.page_height < 72 || l.margin < 0 ||
        2 * l.margin >= std::min(l.page_width, l.page_height))
      throw Bad{"a page too small for its margins"};
    *out = std::move(l);
    return true;
  } catch (const Bad& b) {
    if (error != nullptr) *error = std::string(file) + ": " + b.where;
  } catch (const json::exception&) {
    if (error != nullptr) *error = std::string(file) + ": a member of the wrong kind";
  }
  return false;
}

// Stops at the first table or field that the dictionary lacks. PrintLayout does not call this
// itself, yet it writes the layout's names into its SQL, so the check has to come first.
bool CheckLayout(const Layout& l, db::Database& db, std::string* error) {
  std::vector<std::string> tables;
  if (!l.table.empty()) tables.push_back(l.table);
  for (const LayoutJoin& j : l.joins) tables.push_back(j.table);
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  for (const std::string& t : tables) {
    db::TableDef def;
    if (!PlainName(t) || db::ReadLayout(db, t, &def) != 0)
      return fail("The company has no table " + t + ".");
  }
  for (const std::string& f : FieldsRead(l)) {
    std::string t, name;
    db::FieldDef def;
    if (!Split(f, &t, &name) || !PlainName(t) || !PlainName(name))
      return fail("The field " + f + " is not of the form TABLE.FIELD.");
    // Child tables are not in `tables`: the main query does not join them, so a field of the
    // report's own bands may not name one.
    if (std::find(tables.begin(), tables.end(), t) == tables.end())
      return fail("The field " + f + " is of a table the report does not read.");
    if (db::ReadFieldLayout(db, t, name, &def) != 0)
      return fail("The company's table " + t + " has no field " + name + ".");
  }
  // Joins and children go through the same test: the table must exist, and so must each key field
  // on its own side of the link.
  for (const LayoutJoin* j : [&] {
         std::vector<const LayoutJoin*> all;
         for (const LayoutJoin& x : l.joins) all.push_back(&x);
         for (const ChildSection& c : l.children) all.push_back(&c.table);
         return all;
       }()) {
    db::TableDef def;
    if (!PlainName(j->table) || db::ReadLayout(db, j->table, &def) != 0)
      return fail("The company has no table " + j->table + ".");
    for (const auto& [own, other] : j->on) {
      db::FieldDef fd;
      if (!PlainName(own) || db::ReadFieldLayout(db, j->table, own, &fd) != 0)
        return fail("The company's table " + j->table + " has no field " + own + ".");
    }
  }
  return true;
}

FieldLookup LayoutLookup(const Layout& l, db::Database& db) {
  std::vector<std::string> tables = {l.table};
  for (const LayoutJoin& j : l.joins) tables.push_back(j.table);
  // The table names are copied into the lookup but the database is held by reference, so it must
  // outlive the lookup. Names are compared exactly; the formula compiler hands them over in
  // capitals.
  return [tables, &db](std::string_view table, std::string_view field, FormulaField* out) {
    if (std::find(tables.begin(), tables.end(), table) == tables.end()) return false;
    db::FieldDef def;
    if (db::ReadFieldLayout(db, table, field, &def) != 0) return false;
    *out = {def.type, def.size, def.decimals};
    return true;
  };
}

namespace {

// A value read, as text and (for numbers) unscaled at its decimals.
struct Cell {
  std::string text;
  // Also filled for dates, whose stored value LoadChild binds when a date is a key field.
  std::int64_t unscaled = 0;
  int decimals = 0;
  bool number = false;
};

// Amounts are stored at three decimals whatever their currency's.
constexpr int kAmountDecimals = 3;

// A decimal with another number of decimals is a plain number: it gets no currency rounding and no
// thousands separators.
bool IsAmount(const db::FieldDef& f) {
  return f.type == FieldType::kDecimal && f.decimals == kAmountDecimals;
}

// A number at `decimals`; an amount (`shown` not negative) is rounded half
// away from zero to the `shown` decimals of its currency and its whole part
// grouped by thousands.
std::string Amount(std::int64_t unscaled, int decimals, int shown = -1) {
  const bool negative = unscaled < 0;
  // Worked on the unsigned magnitude, because the most negative 64-bit number has no positive
  // counterpart.
  unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(unscaled)
                                          : static_cast<unsigned long long>(unscaled);
  const bool money = shown >= 0;
  if (money && shown < decimals) {
    unsigned long long unit = 1;
    for (int i = shown; i < decimals; ++i) unit *= 10;
    // Adding half a unit before the division does the rounding: 1234567 at 3 decimals shown with 2
    // has unit 10 and gives 123457, printed as 1,234.57.
    magnitude = (magnitude + unit / 2) / unit;
    decimals = shown;
  }
  std::string digits = std::to_string(magnitude);
  // Zeros go in front so that a digit stands before the point: 5 at 3 decimals becomes 0005 and
  // then 0.005.
  if (decimals > 0 && digits.size() <= static_cast<std::size_t>(decimals))
    digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
  std::size_t whole = digits.size() - static_cast<std::size_t>(std::max(decimals, 0));
  if (decimals > 0) digits.insert(whole, ".");
  // Goes from the point leftwards, so the commas put in do not shift the positions still to come:
  // 1234567.00 gets its first comma at 4 and the next at 1.
  if (money)
    for (std::size_t at = whole; at > 3; at -= 3) digits.insert(at - 3, ",");
  // An amount rounded to nothing loses its minus: -4 at 3 decimals shown with 2 prints 0.00.
  return negative && magnitude != 0 ? "-" + digits : digits;
}

// The company's name and address as company items show them (by the
// names of kCompanyValues); nothing when the profile cannot be read.
std::map<std::string, std::string> CompanyValues(db::Database& db) {
  std::map<std::string, std::string> out;
  std::unique_ptr<db::Query> q;
  if (db::Query::Open(db,
                      "SELECT name, address1, address2, address3, address4, city, state, "
                      "postal_code, country, phone, fax, contact FROM host_company",
                      {}, &q) != 0 ||
      q->Next() != 0)
    return out;
  // Columns and names are paired by position, so the SELECT and the first twelve kCompanyValues
  // have to keep the same order. A column that holds no text counts as blank.
  for (int i = 0; i < 12; ++i) {
    const db::QueryValue v = q->Value(i);
    const auto* t = std::get_if<std::string>(&v);
    out[kCompanyValues[i]] = t != nullptr ? core::Trimmed(*t) : std::string();
  }
  // The address on one line: its lines, then city, state and postal code,
  // then the country; blank parts left out.
  std::string place;
  for (const char* part : {"CITY", "STATE", "POSTAL"})
    if (!out[part].empty()) place += (place.empty() ? "" : " ") + out[part];
  std::string line;
  // A blank part leaves no separator behind: the line "1 Main St" with the city Rome, the country
  // Italy and nothing else gives "1 Main St, Rome, Italy".
  for (const std::string& part : {out["ADDRESS1"], out["ADDRESS2"], out["ADDRESS3"], out["ADDRESS4"],
                                  place, out["COUNTRY"]})
    if (!part.empty()) line += (line.empty() ? "" : ", ") + part;
  out["ADDRESS"] = line;
  return out;
}

// The decimals of the company's functional currency; -1 when the company
// names none the report can read (amounts then show all their decimals).
int CurrencyDecimals(db::Database& db) {
  std::unique_ptr<db::Query> q;
  // The join yields no row when the home currency is not in the currency table, which ends as -1
  // just like a failed query.
  if (db::Query::Open(db,
                      "SELECT c.decimals FROM host_company h JOIN host_currencies c "
                      "ON c.code = h.home_currency",
                      {}, &q) != 0 ||
      q->Next() != 0)
    return -1;
  const db::QueryValue v = q->Value(0);
  const auto* d = std::get_if<std::int64_t>(&v);
  // Amounts are stored at three decimals, so a currency with more could not be shown in full and
  // counts as unknown.
  return d != nullptr && *d >= 0 && *d <= kAmountDecimals ? static_cast<int>(*d) : -1;
}

// Turns a database value into its printed text as the row is read. Texts that arrive as bytes lose
// the blanks and zero bytes that fill up the field; a value of none of the types below leaves the
// cell blank.
Cell Read(const db::QueryValue& v, const db::FieldDef& f, int currency_decimals) {
  Cell c;
  if (const auto* blob = std::get_if<std::vector<std::uint8_t>>(&v)) {
    c.text.assign(blob->begin(), blob->end());
    while (!c.text.empty() && (c.text.back() == ' ' || c.text.back() == '\0')) c.text.pop_back();
  } else if (const auto* i = std::get_if<std::int64_t>(&v)) {
    c.number = true;
    c.unscaled = *i;
    if (f.type == FieldType::kDate) {
      c.number = false;
      // A stored 0 is an empty date and prints as nothing.
      c.text = *i == 0 ? std::string() : core::DateDisplay(core::Date{static_cast<std::int32_t>(*i)});
    } else {
      c.decimals = f.type == FieldType::kDecimal ? f.decimals : 0;
      // With an unknown currency an amount is shown at its own three decimals but still grouped by
      // thousands.
      c.text = IsAmount(f) ? Amount(*i, c.decimals, currency_decimals < 0 ? c.decimals : currency_decimals)
                           : Amount(*i, c.decimals);
    }
  } else if (const auto* d = std::get_if<double>(&v)) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", *d);
    c.text = buf;
  } else if (const auto* s = std::get_if<std::string>(&v)) {
    c.text = *s;
  }
  return c;
}

// Reads the number a parameter holds ("-12.5") at `decimals`; 0 when it
// holds none.
std::int64_t ParameterAmount(std::string_view text, int decimals) {
  std::int64_t v = 0;
  // -1 until a point is met, then the number of decimals read. "-12.5" at 3 decimals gathers 125
  // with scale 1, is multiplied by 10 twice and comes out as -12500.
  int scale = -1;
  bool negative = false;
  for (char c : text) {
    if (c == '-' && v == 0 && scale < 0) negative = true;
    else if (c == '.' && scale < 0) scale = 0;
    else if (c >= '0' && c <= '9') {
      // Digits past the wanted decimals are dropped, not rounded: 1.2349 at 3 decimals gives 1234.
      if (scale >= decimals) continue;
      v = v * 10 + (c - '0');
      if (scale >= 0) ++scale;
    }
  }
  for (int s = std::max(scale, 0); s < decimals; ++s) v *= 10;
  return negative ? -v : v;
}

// Prints one layout once. It keeps references to the layout and the input, and its levels point at
// the layout's bands, so both must outlive it. fields_, defs_ and row_ run in parallel: index i
// means the same field in all three.
class Printer {
 public:
  Printer(const Layout& l, const LayoutInput& in, PdfDocument& pdf) : l_(l), in_(in), pdf_(pdf) {}

  bool Run(std::string* error, bool* selection_error) {
    // Read before anything is drawn, because amounts and company items may stand in the first page
    // header already.
    currency_decimals_ = CurrencyDecimals(*in_.db);
    company_ = CompanyValues(*in_.db);
    if (l_.table.empty()) {
      // A page of texts and parameters: no rows to read.
      StartPage();
      if (!Draw(l_.detail) || !Draw(l_.report_footer)) return Fail(error, stop_);
      if (in_.on_page && !in_.on_page(pdf_.pages())) return Fail(error, "The print was cancelled.");
      return true;
    }
    db::Database& db = *in_.db;
    // The groups, outermost first: those whose parameter names no field are
    // left out.
    AddLevel(l_.group_field, l_.group_parameter, l_.group_choices, l_.group_header, l_.group_footer);
    for (const LayoutGroup& g : l_.inner_groups)
      AddLevel(g.field, g.parameter, g.choices, g.header, g.footer);
    // From here on a field's index is fixed: the SELECT, defs_ and the rows read all follow this
    // order.
    fields_ = FieldsRead(l_);
    for (const std::string& f : fields_) {
      std::string t, n;
      Split(f, &t, &n);
      db::FieldDef def;
      if (db::ReadFieldLayout(db, t, n, &def) != 0) return Fail(error, "The report's field " + f + " is gone.");
      defs_.push_back(def);
    }
    db::SqlClause where;
    std::string why;
    // A fault in the selection formula is also flagged through selection_error, so the caller can
    // tell it from the layout's own faults. The filters below do not set the flag.
    if (!CompileFormula(in_.formula, LayoutLookup(l_, db), &where, &why)) {
      if (selection_error != nullptr) *selection_error = true;
      return Fail(error, why);
    }
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < fields_.size(); ++i) sql += (i ? ", " : "") + Column(fields_[i]);
    if (fields_.empty()) sql += "1";
    sql += " FROM \"" + l_.table + "\"";
    // LEFT JOIN keeps a row of the main table whose partner is missing. The partner's fields are
    // then NULL, which is what ISNULL in a formula tests.
    for (const LayoutJoin& j : l_.joins) {
      sql += " LEFT JOIN \"" + j.table + "\" ON ";
      for (std::size_t k = 0; k < j.on.size(); ++k) {
        const std::string own = "\"" + j.table + "\".\"" + j.on[k].first + "\"";
        const std::string other = Column(j.on[k].second);
        // Texts of different sizes are blank-padded to their own size: they
        // match without their trailing blanks (a bank code of 8 against one
        // of 12).
        std::string t, n;
        db::FieldDef a, b;
        const bool texts =
            db::ReadFieldLayout(db, j.table, j.on[k].first, &a) == 0 && Split(j.on[k].second, &t, &n) &&
            db::ReadFieldLayout(db, t, n, &b) == 0 &&
            (a.type == FieldType::kText || a.type == FieldType::kBytes) && a.type == b.type && a.size != b.size;
        sql += k ? " AND " : "";
        sql += texts ? "rtrim(CAST(" + own + " AS TEXT), ' ') = rtrim(CAST(" + other + " AS TEXT), ' ')"
                     : own + " = " + other;
      }
    }
    // Values are added in the order their marks appear in the condition: formula, filters, banks.
    // The joins bind nothing, so this is also the order of the whole statement.
    std::vector<db::SqlValue> params = where.params;
    // Put in parentheses, or an OR inside the formula would reach past the AND that joins the
    // filters and the bank condition.
    std::string cond = where.text.empty() ? std::string() : "(" + where.text + ")";
    for (const LayoutFilter& f : l_.filters) {
      if (Param(f.parameter) != f.value) continue;
      db::SqlClause more;
      if (!CompileFormula(f.formula, LayoutLookup(l_, db), &more, &why))
        return Fail(error, "The report's filter on " + f.parameter + " is refused: " + why);
      cond += (cond.empty() ? "(" : " AND (") + more.text + ")";
      params.insert(params.end(), more.params.begin(), more.params.end());
    }
    if (in_.bank_restricted && !l_.bank_field.empty()) {
      // Only the banks the user may see, whatever the formula; none: no rows
      // (FALSE, a condition every engine takes; a bare 0 is not one on a
      // server).
      db::FieldDef bank = Def(l_.bank_field);
      std::string list;
      for (const std::string& b : in_.banks) {
        list += list.empty() ? "?" : ", ?";
        std::string bytes = b;
        while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
        // Texts are stored blank-padded to the field's size, so each bank code is trimmed and
        // padded the same way before it is compared.
        if (bytes.size() < static_cast<std::size_t>(bank.size)) bytes.resize(static_cast<std::size_t>(bank.size), ' ');
        params.emplace_back(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
      }
      cond += (cond.empty() ? "" : " AND ") +
              (list.empty() ? std::string("FALSE") : Column(l_.bank_field) + " IN (" + list + ")");
    }
    if (!cond.empty()) sql += " WHERE " + cond;
    std::vector<std::string> order;
    // The groups must lead the sorting: a group is closed as soon as its value changes, so
    // unsorted rows would open the same group several times. The row id comes last and settles the
    // order of otherwise equal rows.
    for (const Level& v : levels_) order.push_back(Column(v.field));
    for (const std::string& s : l_.sort) order.push_back(Column(s));
    order.push_back("\"" + l_.table + "\".\"host_row_id\"");
    sql += " ORDER BY ";
    for (std::size_t i = 0; i < order.size(); ++i) sql += (i ? ", " : "") + order[i];

    std::unique_ptr<db::Query> q;
    if (db::Query::Open(db, sql, params, &q) != 0) return Fail(error, "The report's query failed: " + db.last_error());
    // Starts from the parameter's amount at the field's own decimals, so that the rows' unscaled
    // values can be added to it directly.
    running_ = l_.running_field.empty() ? 0
                                        : ParameterAmount(Param(l_.running_start), Dec(l_.running_field));
    // Sized before StartPage, because the first page header may already show a total and reads
    // grand_ by that total's index.
    grand_.assign(l_.totals.size(), 0);
    for (Level& v : levels_) v.sums.assign(l_.totals.size(), 0);
    StartPage();
    bool first = true;
    std::vector<Cell> previous;
    // Lives across the rows so that LoadChild looks up the fields of a section only once.
    std::vector<ChildRows> kids(l_.children.size());
    while (q->Next() == 0) {
      row_.clear();
      for (std::size_t i = 0; i < fields_.size(); ++i)
        row_.push_back(Read(q->Value(static_cast<int>(i)), defs_[i], currency_decimals_));
      // The row's lines, read before it is drawn: the row goes to a new
      // page with them where they do not fit under it but fit on a page.
      double together = BandHeight(l_.detail);
      for (std::size_t c = 0; c < l_.children.size(); ++c) {
        if (!LoadChild(l_.children[c], &kids[c], error)) return false;
        together += ChildHeight(kids[c]);
      }
      // Capped at what a page holds, so that a taller row counts as fitting directly under a page
      // header and starts there. Draw then moves on to further pages band by band.
      together = std::min(together, Usable());
      // The outermost group whose value changed: its footer and those of
      // the groups inside it close (innermost first, on the last row they
      // summed), then its header and theirs open.
      std::size_t changed = levels_.size();
      // The first row opens all levels. Values are compared by their printed text, and a change
      // closes the inner levels too, even where their values stay the same: with groups by bank
      // and month, a new bank also ends the month.
      for (std::size_t i = 0; i < levels_.size(); ++i)
        if (first || Get(levels_[i].field).text != levels_[i].current) {
          changed = i;
          break;
        }
      if (changed < levels_.size()) {
        if (!first) {
          // Footers describe the group that ends, so its last row takes the place of the new one
          // while they are drawn. The rows are swapped back before the result is looked at.
          std::swap(row_, previous);
          const bool closed = Footers(changed);
          std::swap(row_, previous);
          if (!closed) return Fail(error, stop_);
        }
        // A group heading never stands alone at the page's foot.
        double h = together;
        // The headings are counted together with the first row and its child rows, so that a page
        // break falls before the headings and not after them.
        for (std::size_t i = changed; i < levels_.size(); ++i) h += BandHeight(*levels_[i].header);
        if (!Fits(std::min(h, Usable())) && !NewPage()) return Fail(error, stop_);
        for (std::size_t i = changed; i < levels_.size(); ++i) {
          Level& v = levels_[i];
          level_ = static_cast<int>(i);
          if (!Draw(*v.header)) return Fail(error, stop_);
          std::fill(v.sums.begin(), v.sums.end(), 0);
          v.current = Get(v.field).text;
        }
      } else if (!Fits(together) && !NewPage()) {
        return Fail(error, stop_);
      }
      first = false;
      for (std::size_t t = 0; t < l_.totals.size(); ++t) {
        const std::int64_t amount = Get(l_.totals[t].field).unscaled;
        // A total with a sign takes only the amounts on its side: 100, -30 and 20 give 120 for
        // positive, -30 for negative and 90 for all.
        if ((l_.totals[t].sign > 0 && amount <= 0) || (l_.totals[t].sign < 0 && amount >= 0)) continue;
        // Each level sums for itself, so no footer has to add up the groups inside it.
        for (Level& v : levels_) v.sums[t] += amount;
        grand_[t] += amount;
      }
      // Added before the detail band is drawn, so a running item there shows the balance with its
      // own row included.
      if (!l_.running_field.empty()) running_ += Get(l_.running_field).unscaled;
      // The detail band sees the innermost group's sums (the report's
      // without a group).
      level_ = static_cast<int>(levels_.size()) - 1;
      if (!Draw(l_.detail)) return Fail(error, stop_);
      for (const ChildRows& k : kids)
        if (!DrawChild(k)) return Fail(error, stop_);
      // Kept for the footers, which are drawn only when the next row or the end of the rows shows
      // that the group is over.
      previous = row_;
    }
    // No further row comes to close the last groups, so all open levels are closed here.
    if (!first) {
      row_ = previous;
      if (!Footers(0)) return Fail(error, stop_);
    } else {
      level_ = -1;
      if (!Draw(l_.no_rows)) return Fail(error, stop_);
    }
    level_ = -1;
    if (!Draw(l_.report_footer)) return Fail(error, stop_);
    // NewPage reports a page when the next one begins, so the last page is reported here.
    if (in_.on_page && !in_.on_page(pdf_.pages())) return Fail(error, "The print was cancelled.");
    return true;
  }

 private:
  bool Fail(std::string* error, const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  }
  // The name is looked up in capitals. A parameter that was not given reads as an empty text, the
  // same as one left blank.
  std::string Param(const std::string& name) const {
    const auto it = in_.parameters.find(Upper(name));
    return it == in_.parameters.end() ? std::string() : it->second;
  }
  // Answers fields_.size() for a name that is not in the list. Get tests for that; Def does not,
  // so Def may be asked only for a field in the list.
  std::size_t Index(const std::string& f) const {
    return static_cast<std::size_t>(std::find(fields_.begin(), fields_.end(), f) - fields_.begin());
  }
  const db::FieldDef& Def(const std::string& f) const { return defs_[Index(f)]; }
  int Dec(const std::string& f) const {
    const db::FieldDef& d = Def(f);
    return d.type == FieldType::kDecimal ? d.decimals : 0;
  }
  // The row's value of `f`; blank before the first row is read (a field in
  // the first page's header) and for a field the row does not read.
  const Cell& Get(const std::string& f) const {
    // Static, because the function returns a reference and the blank cell has to outlive the call.
    static const Cell kBlank{};
    const std::size_t i = Index(f);
    return i < row_.size() ? row_[i] : kBlank;
  }

  // One group level: its field as chosen, its bands, its sums and the value
  // its rows hold now.
  struct Level {
    std::string field;
    // Points into the layout, which owns the bands.
    const LayoutBand* header;
    const LayoutBand* footer;
    std::vector<std::int64_t> sums;
    std::string current;
  };
  void AddLevel(const std::string& field, const std::string& parameter,
                const std::map<std::string, std::string>& choices, const LayoutBand& header,
                const LayoutBand& footer) {
    // With a parameter the choice alone decides: if its text matches no caption the level is left
    // out, even when a fixed field is given. Levels must be added from the outermost inwards, as
    // their index is the nesting depth.
    std::string chosen = field;
    if (!parameter.empty()) {
      const auto it = choices.find(Param(parameter));
      chosen = it != choices.end() ? it->second : std::string();
    }
    if (!chosen.empty()) levels_.push_back({chosen, &header, &footer, {}, {}});
  }
  // The footers of the groups from `outer` inwards, innermost first.
  bool Footers(std::size_t outer) {
    // Compares first and then steps down, so the unsigned index is not used below `outer`, not
    // even when that is 0. level_ is set for each level so that totals in a footer are those of
    // its group.
    for (std::size_t i = levels_.size(); i-- > outer;) {
      level_ = static_cast<int>(i);
      if (!Draw(*levels_[i].footer)) return false;
    }
    return true;
  }

  // An amount at three decimals as the item shows it.
  std::string Money(const LayoutItem& it, std::int64_t unscaled) const {
    // "negate" turns the sign for display alone; the sums themselves are not touched.
    return Amount(it.negate ? -unscaled : unscaled, kAmountDecimals,
                  currency_decimals_ < 0 ? kAmountDecimals : currency_decimals_);
  }
  // A total's sum at the band's group (the report's outside the groups), by
  // its name; false for a name no total has.
  bool TotalOf(const std::string& name, std::int64_t* sum) const {
    for (std::size_t t = 0; t < l_.totals.size(); ++t)
      if (l_.totals[t].name == name) {
        *sum = level_ >= 0 ? levels_[static_cast<std::size_t>(level_)].sums[t] : grand_[t];
        return true;
      }
    return false;
  }
  // Terms joined by "+" and "-": totals by name, else parameters holding
  // amounts.
  std::int64_t SumOf(const std::string& terms) const {
    std::int64_t sum = 0;
    int sign = 1;
    std::string name;
    const auto add = [&] {
      // Blanks round a name are removed, so "NET - PAID" and "NET-PAID" mean the same. An empty
      // name, as before a leading minus, adds nothing.
      const std::size_t from = name.find_first_not_of(' ');
      const std::string n = from == std::string::npos ? std::string() : core::Trimmed(name.substr(from));
      name.clear();
      if (n.empty()) return;
      std::int64_t v = 0;
      // A total takes precedence over a parameter of the same name. A parameter that is missing or
      // holds no number adds 0.
      if (!TotalOf(n, &v)) v = ParameterAmount(Param(n), kAmountDecimals);
      sum += sign * v;
    };
    for (char c : terms) {
      if (c == '+' || c == '-') {
        // The operator ends the term before it, which is added under the old sign, and then sets
        // the sign of the next. With NET at 500.000 and PAID at 120.000, "NET-PAID" gives 500000 -
        // 120000 = 380000 unscaled.
        add();
        sign = c == '-' ? -1 : 1;
      } else {
        name += c;
      }
    }
    add();
    return sum;
  }

  std::string ItemText(const LayoutItem& it) const {
    switch (it.kind) {
      case LayoutItem::kField: {
        const Cell& c = Get(it.value);
        const std::size_t i = Index(it.value);
        // A switch prints as a word unless the item names its values. The row's size is tested
        // because a blank cell, as before the first row, would otherwise read as No.
        if (i < defs_.size() && it.names.empty() && defs_[i].type == FieldType::kBool && i < row_.size())
          return c.unscaled != 0 ? "Yes" : "No";
        // Zero fits neither sign, so an item with a sign leaves it blank.
        if ((it.sign > 0 && c.unscaled <= 0) || (it.sign < 0 && c.unscaled >= 0)) return {};
        // The cell's text was made with the stored sign when the row was read, so a negated amount
        // is formatted again from its number.
        if (it.negate && i < defs_.size() && IsAmount(defs_[i])) return Money(it, c.unscaled);
        // A text shows without the blanks that align it in its field (a
        // reference is kept right-aligned).
        if (!c.number && !c.text.empty() && c.text[0] == ' ') {
          const std::size_t from = c.text.find_first_not_of(' ');
          return from == std::string::npos ? std::string() : c.text.substr(from);
        }
        return Named(it, c.text);
      }
      case LayoutItem::kParameter: {
        const std::string v = Param(it.value);
        // A money parameter that is no number is printed as given, not as a zero amount.
        return it.money && Numeric(v) ? Money(it, ParameterAmount(v, kAmountDecimals)) : v;
      }
      case LayoutItem::kSum: return Money(it, SumOf(it.value));
      case LayoutItem::kText: return it.value;
      case LayoutItem::kCompany: {
        const auto c = company_.find(it.value);
        // A blank value hides its label too, so no label is left standing alone.
        return c == company_.end() || c->second.empty() ? std::string() : it.label + c->second;
      }
      case LayoutItem::kPage: return it.value + std::to_string(pdf_.pages());
      // The value of the band's group (the outermost one outside the group
      // bands); the group field chosen at run time included.
      case LayoutItem::kGroup:
        return levels_.empty() ? std::string()
                               : it.value + Get(levels_[static_cast<std::size_t>(std::max(level_, 0))].field).text;
      case LayoutItem::kRunning: return SumText(it, running_, l_.running_field);
      case LayoutItem::kTotal: {
        std::int64_t sum = 0;
        if (!TotalOf(it.value, &sum)) return {};
        for (const LayoutTotal& t : l_.totals)
          if (t.name == it.value) return SumText(it, sum, t.field);
        return {};
      }
    }
    return {};
  }

  // A sum of a field: an amount as money, any other number as it is.
  std::string SumText(const LayoutItem& it, std::int64_t sum, const std::string& field) const {
    const std::size_t i = Index(field);
    if (i < defs_.size() && IsAmount(defs_[i])) return Money(it, sum);
    return Amount(it.negate ? -sum : sum, Dec(field));
  }
  // A parameter's text that is a number ("-12.5").
  static bool Numeric(const std::string& v) {
    // Accepts a leading minus, digits and one point, the form ParameterAmount reads. "1,200" and a
    // lone "-" are not numbers here.
    const std::string t = core::Trimmed(v);
    std::size_t i = !t.empty() && t[0] == '-' ? 1 : 0;
    bool digit = false, dot = false;
    for (; i < t.size(); ++i) {
      if (t[i] >= '0' && t[i] <= '9') digit = true;
      else if (t[i] == '.' && !dot) dot = true;
      else return false;
    }
    return digit;
  }

  // A field's value by its name in the item's list, where it has one.
  static std::string Named(const LayoutItem& it, const std::string& value) {
    // Only values of one to three digits are looked up, so stoi cannot overflow. A value past the
    // end of the list prints as it is: with three names "2" gives the third and "3" stays 3.
    if (it.names.empty() || value.empty() || value.size() > 3 ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return value;
    const std::size_t n = static_cast<std::size_t>(std::stoi(value));
    return n < it.names.size() ? it.names[n] : value;
  }

  // Fills `lines` and answers their height at 1.2 times the font size a line: three lines at size
  // 10 take 36. Without wrapping there is exactly one line, even for an empty text, which Draw
  // relies on when it takes the first.
  double Lines(const LayoutItem& it, std::vector<std::string>* lines) {
    const std::string text = ItemText(it);
    *lines = it.wrap ? pdf_.Wrap(it.font, it.size, it.width, text) : std::vector<std::string>{text};
    return static_cast<double>(lines->size()) * it.size * 1.2;
  }

  // A band that is switched off takes no room. Wrapped items can make it taller than its own
  // height, and as they are measured by their current text, the row and the level must be set
  // first.
  double BandHeight(const LayoutBand& b) {
    if (!On(b)) return 0;
    double h = b.height;
    std::vector<std::string> lines;
    for (const LayoutItem& it : b.items)
      if (it.wrap) h = std::max(h, Lines(it, &lines));
    return h;
  }

  // The comparison is exact, so "true" or "Yes" leaves the band off. A band without a switch is
  // always on.
  bool On(const LayoutBand& b) const {
    return b.when.empty() || Param(b.when) == "1" || Param(b.when) == "True";
  }
  // An item of a counted column shows while the count reaches it; a count
  // that is no whole number shows none of them.
  bool Shown(const LayoutItem& it) const {
    if (it.column == 0) return true;
    const std::string count = Param(l_.columns);
    if (count.empty() || count.size() > 3 ||
        !std::all_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return false;
    // With a count of 3 the items of columns 1 to 3 show and one of column 4 does not.
    return it.column <= std::stoi(count);
  }
  bool Fits(double h) const { return y_ + h <= l_.page_height - l_.margin; }

  bool Draw(const LayoutBand& b) {
    if (!On(b) || (b.items.empty() && b.height <= 0)) return true;
    const double h = BandHeight(b);
    // The page is broken before the band, not inside it. A false result means that the print was
    // cancelled.
    if (!Fits(h) && !NewPage()) return false;
    std::vector<std::string> lines;
    for (const LayoutItem& it : b.items) {
      if (!Shown(it)) continue;
      Lines(it, &lines);
      // Only an item with a width has a column to keep to, and wrapped text was already broken to
      // that width by Wrap.
      if (!it.wrap && it.width > 0 && Clips(it)) Clip(it, &lines.front());
      double y = y_ + it.y;
      for (const std::string& line : lines) {
        pdf_.Text(l_.margin + it.x, y, it.width, it.align, it.font, it.size, line);
        if (it.underline && !line.empty()) Underline(it, y, line);
        y += it.size * 1.2;
      }
    }
    // Items are placed by their own offsets inside the band; the page position moves once, by the
    // height of the whole band.
    y_ += h;
    return true;
  }

  // Texts keep to their column; numbers are never cut (a cut amount would
  // read as another).
  bool Clips(const LayoutItem& it) const {
    switch (it.kind) {
      case LayoutItem::kField: return !Get(it.value).number;
      // A money parameter counts as an amount and so is not cut.
      case LayoutItem::kParameter: return !it.money;
      case LayoutItem::kGroup: return true;
      case LayoutItem::kCompany: return true;
      default: return false;
    }
  }
  void Clip(const LayoutItem& it, std::string* text) {
    if (pdf_.Width(it.font, it.size, *text) <= it.width) return;
    // The longest head that fits, found by halving.
    std::size_t lo = 0, hi = text->size();
    while (lo < hi) {
      // Rounded up, so that lo moves even when hi is only one above it. Rounded down, mid would
      // equal lo there and the loop would not end.
      const std::size_t mid = (lo + hi + 1) / 2;
      if (pdf_.Width(it.font, it.size, std::string_view(*text).substr(0, mid)) <= it.width) lo = mid;
      else hi = mid - 1;
    }
    text->resize(lo);
    while (!text->empty() && text->back() == ' ') text->pop_back();
  }

  // A line just under the baseline of a drawn line of text, as wide as it.
  void Underline(const LayoutItem& it, double y, const std::string& line) {
    const double w = pdf_.Width(it.font, it.size, line);
    double left = l_.margin + it.x;
    if (it.width > 0 && it.align == Align::kRight) left += it.width - w;
    if (it.width > 0 && it.align == Align::kCenter) left += (it.width - w) / 2;
    const double under = y + it.size * 1.05;
    pdf_.Line(left, under, left + w, under);
  }

  void StartPage() {
    pdf_.NewPage();
    y_ = l_.margin;
    // Remembered for Usable, which tells how much room a page has left under its header.
    header_height_ = BandHeight(l_.page_header);
    // The page header sees the report's totals.
    const int was = level_;
    level_ = -1;
    Draw(l_.page_header);
    // A page can break while a group's bands are being drawn, so the group's level is put back for
    // the rest of them.
    level_ = was;
  }
  bool NewPage() {
    // Reports the number of pages so far before a new one is begun; a false answer cancels the
    // print. The reason goes to stop_ because Draw and its callers pass on only a bool.
    if (in_.on_page && !in_.on_page(pdf_.pages())) {
      stop_ = "The print was cancelled.";
      return false;
    }
    StartPage();
    return true;
  }

  // A child section's rows of the current row, read whole.
  struct ChildRows {
    const ChildSection* section = nullptr;
    std::vector<std::string> names;
    std::vector<db::FieldDef> defs;
    std::vector<std::vector<Cell>> rows;
    LayoutBand band;  // the section's, switched on already
    bool prepared = false;
  };
  // Reads the child rows that belong to the current parent row, so row_ must hold the parent's row
  // when this is called. A section that is switched off ends up with no rows and runs no query.
  bool LoadChild(const ChildSection& c, ChildRows* out, std::string* error) {
    out->section = &c;
    out->rows.clear();
    if (!On(c.band)) return true;
    // Done for the first parent row that needs it and reused for the later ones: the field names,
    // their definitions and the band.
    if (!out->prepared) {
      out->prepared = true;
      out->band = c.band;
      // The switch was tested above and does not depend on the row, so the copy goes without it.
      out->band.when.clear();
      db::TableDef def;
      if (db::ReadLayout(*in_.db, c.table.table, &def) != 0)
        return Fail(error, "The company has no table " + c.table.table + ".");
      for (const LayoutItem& it : c.band.items)
        if (it.kind == LayoutItem::kField) out->names.push_back(it.value);
      // The field that decides about zero rows has to be read even when no item shows it.
      if (!c.omit_zero.empty() &&
          std::find(out->names.begin(), out->names.end(), c.omit_zero) == out->names.end())
        out->names.push_back(c.omit_zero);
      for (const std::string& name : out->names) {
        std::string t, n;
        db::FieldDef fd;
        // A child's fields must be written with its own table, since its query reads no other.
        if (!Split(name, &t, &n) || t != c.table.table || db::ReadFieldLayout(*in_.db, t, n, &fd) != 0)
          return Fail(error, "The child section shows a field " + name + " it does not read.");
        out->defs.push_back(fd);
      }
    }
    const std::vector<std::string>& names = out->names;
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < names.size(); ++i) sql += (i ? ", " : "") + Column(names[i]);
    if (names.empty()) sql += "1";
    sql += " FROM \"" + c.table.table + "\" WHERE ";
    std::vector<db::SqlValue> params;
    for (std::size_t k = 0; k < c.table.on.size(); ++k) {
      // One mark for each key field, bound to the parent's value. FieldsRead has put these parent
      // fields into the main query, so Get finds them in the current row.
      sql += (k ? " AND " : "") + ("\"" + c.table.table + "\".\"" + c.table.on[k].first + "\" = ?");
      const Cell& v = Get(c.table.on[k].second);
      const db::FieldDef& parent = Def(c.table.on[k].second);
      if (parent.type == FieldType::kText || parent.type == FieldType::kBytes) {
        // Padded to the child's own field (its size may differ from the
        // parent's).
        db::FieldDef own;
        const int size = db::ReadFieldLayout(*in_.db, c.table.table, c.table.on[k].first, &own) == 0
                             ? own.size
                             : parent.size;
        std::string bytes = v.text;
        while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
        // Padded or cut to the child's size: AB from a parent field of 8 bytes is bound as AB and
        // ten blanks for a child field of 12.
        bytes.resize(static_cast<std::size_t>(size), ' ');
        params.emplace_back(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
      } else {
        params.emplace_back(v.unscaled);
      }
    }
    sql += " ORDER BY ";
    for (const std::string& s : c.sort) sql += "\"" + c.table.table + "\".\"" + s + "\", ";
    sql += "\"" + c.table.table + "\".\"host_row_id\"";
    std::unique_ptr<db::Query> q;
    if (db::Query::Open(*in_.db, sql, params, &q) != 0)
      return Fail(error, "The report's query failed: " + in_.db->last_error());
    // One past the end when no field is named, so the test below does not hold and no row is
    // dropped.
    const std::size_t zero =
        c.omit_zero.empty() ? names.size()
                            : static_cast<std::size_t>(std::find(names.begin(), names.end(), c.omit_zero) -
                                                       names.begin());
    while (q->Next() == 0) {
      std::vector<Cell> row;
      for (std::size_t i = 0; i < names.size(); ++i)
        row.push_back(Read(q->Value(static_cast<int>(i)), out->defs[i], currency_decimals_));
      if (zero < row.size() && row[zero].unscaled == 0) continue;
      out->rows.push_back(std::move(row));
    }
    return true;
  }
  // Runs `each` on every row of the section as the current row.
  template <typename Each>
  bool EachChildRow(const ChildRows& k, Each each) {
    if (k.rows.empty()) return true;
    // The child's names, definitions and row take the parent's place, so the item code works on
    // child rows unchanged. The parent's are put back even when `each` stops the loop early.
    std::vector<Cell> parent_row = std::move(row_);
    std::vector<std::string> parent_fields = std::move(fields_);
    std::vector<db::FieldDef> parent_defs = std::move(defs_);
    fields_ = k.names;
    defs_ = k.defs;
    bool ok = true;
    for (std::size_t i = 0; ok && i < k.rows.size(); ++i) {
      row_ = k.rows[i];
      ok = each();
    }
    row_ = std::move(parent_row);
    fields_ = std::move(parent_fields);
    defs_ = std::move(parent_defs);
    return ok;
  }
  // Measured with each child row as the current one, because wrapped items get their height from
  // that row's texts.
  double ChildHeight(const ChildRows& k) {
    double h = 0;
    EachChildRow(k, [&] {
      h += BandHeight(k.band);
      return true;
    });
    return h;
  }
  bool DrawChild(const ChildRows& k) {
    return EachChildRow(k, [&] { return Draw(k.band); });
  }
  // The height a page holds under its header.
  double Usable() const { return l_.page_height - 2 * l_.margin - header_height_; }

  const Layout& l_;
  const LayoutInput& in_;
  PdfDocument& pdf_;
  std::vector<Level> levels_;
  std::vector<std::string> fields_;
  std::vector<db::FieldDef> defs_;
  std::vector<Cell> row_;
  std::vector<std::int64_t> grand_;
  // Unscaled, at the decimals of the running field.
  std::int64_t running_ = 0;
  int level_ = -1;  // the group whose band is drawn; -1: the report's
  // Where the next band goes, measured from the top of the page.
  double y_ = 0;
  double header_height_ = 0;    // the page header's
  int currency_decimals_ = -1;  // the functional currency's; -1: none known
  std::map<std::string, std::string> company_;  // CompanyValues
  // Why drawing stopped, set by NewPage and handed out by Run.
  std::string stop_;
};

}  // namespace

bool PrintLayout(const Layout& layout, const LayoutInput& input, PdfDocument& pdf,
                 std::string* error, bool* selection_error) {
  // The printer follows this pointer without a test of its own.
  if (input.db == nullptr) {
    if (error != nullptr) *error = "The report has no company to read.";
    return false;
  }
  // Pages go into `pdf` as they are drawn, so a print that fails or is cancelled midway leaves the
  // pages already begun in it.
  Printer p(layout, input, pdf);
  return p.Run(error, selection_error);
}

}  // namespace host::report
