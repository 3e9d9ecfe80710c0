/*
 * Turns tab-separated catalogue text into formats, record-type rows and transaction codes, and
 * turns one format's cells into the structures the statement readers work with. Loading resolves a
 * path, reads the file and hands the text to the parser, which checks names, kinds and sizes
 * against two static field tables and keeps the values as text. Numbers, flags and positions are
 * derived from that text only later, when a format is requested by its number. The parser keeps no
 * state between calls; it fills a local catalogue and hands it over only once the whole text has
 * passed.
 */
#include "statement_catalogue.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "host/core/catalogue_file.h"
#include "host/core/text.h"

namespace qm::matching::statements {
namespace {

using K = CellKind;

// Empty cells are kept, because meaning depends on position: n tabs give n + 1 cells, so even a
// line without tabs gives one. A trailing tab therefore adds an empty last cell, which an F or R
// row refuses for having no "=".
std::vector<std::string> SplitTabs(std::string_view line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    cells.emplace_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) return cells;
    start = tab + 1;
  }
}

// The whole text must be the number: "12x", " 12", "+12" and an empty text are refused, "-12" is
// read. Both bounds are inclusive, a value too large for a long fails through ec, and *out is
// unchanged on failure.
bool ParseInt(std::string_view s, long min, long max, long* out) {
  long v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v < min || v > max)
    return false;
  *out = v;
  return true;
}

// The match is case-sensitive. The pointer leads into the caller's table, so it lives as long as
// that table does; the tables used here are static.
const CellField* Find(const std::vector<CellField>& fields, std::string_view name) {
  const auto it = std::find_if(fields.begin(), fields.end(),
                               [&](const CellField& f) { return name == f.name; });
  return it == fields.end() ? nullptr : &*it;
}

// Expects a value already in Windows-1252, so that text sizes count one byte a character. An empty
// text passes, but an empty number or flag does not: a field without a value has to be left out of
// the row.
bool CheckValue(const CellField& f, const std::string& value, std::string* error) {
  long v = 0;
  switch (f.kind) {
    case K::kText:
      if (static_cast<int>(value.size()) > f.size) {
        *error = std::string(f.name) + " is longer than " + std::to_string(f.size);
        return false;
      }
      return true;
    case K::kNumber:
      // These are the limits of int16_t, which is what lets CellNumber narrow the value later
      // without loss.
      if (!ParseInt(value, -32768, 32767, &v)) {
        *error = std::string(f.name) + " is not a number from -32768 to 32767";
        return false;
      }
      return true;
    case K::kFlag:
      if (value != "TRUE" && value != "FALSE") {
        *error = std::string(f.name) + " is not TRUE or FALSE";
        return false;
      }
      return true;
  }
  // Reached only for a kind outside the enumeration, which is refused.
  return false;
}

// Adds to `out` as it goes, so after a failure it holds the cells read so far; the caller drops it
// then.
bool ParseNamedCells(const std::vector<std::string>& cells, const std::vector<CellField>& fields,
                     CatalogueCells* out, std::string* error) {
  // Cells 0 and 1 are the row kind and the format number, already read by the caller. A row with
  // nothing after them is accepted with no named cells.
  for (std::size_t i = 2; i < cells.size(); ++i) {
    // Only the first "=" separates, so a value may contain more of them: "URL=a?b=c" gives the
    // name URL and the value "a?b=c".
    const std::size_t eq = cells[i].find('=');
    if (eq == std::string::npos) {
      *error = "cell \"" + cells[i] + "\" is not NAME=value";
      return false;
    }
    const std::string name = cells[i].substr(0, eq);
    const CellField* f = Find(fields, name);
    if (f == nullptr) {
      *error = "unknown field " + name;
      return false;
    }
    std::string value;
    // Conversion comes before the size check: 50 accented letters can take 100 bytes in UTF-8, yet
    // fit a field of 50 once converted.
    if (host::core::Utf8ToCp1252(std::string_view(cells[i]).substr(eq + 1), &value) != 0) {
      *error = name + " is not UTF-8";
      return false;
    }
    if (!CheckValue(*f, value, error)) return false;
    // emplace leaves an existing entry alone and reports it, so a repeated name is an error and
    // not a silent overwrite.
    if (!out->emplace(name, value).second) {
      *error = name + " is given twice";
      return false;
    }
  }
  return true;
}

// An absent cell counts as 0. An item given only its offset gets length 0 and is not Present(),
// while one given only its length is present at offset 0.
Position Pos(const CatalogueCells& c, const char* off, const char* len) {
  return {CellNumber(c, off), CellNumber(c, len)};
}

}  // namespace

// The names an F row may use. The size matters for texts only; numbers and flags carry 0 and are
// checked by range or spelling. Built on the first call and shared afterwards, which keeps the
// pointers from Find valid.
const std::vector<CellField>& FormatCellFields() {
  static const std::vector<CellField> kFields = {
      {"BANKNAME", K::kText, 50}, {"ACTLBNKNME", K::kText, 50}, {"FMTNAME", K::kText, 50},
      {"DISPNAME", K::kText, 50}, {"COUNTRY", K::kText, 60}, {"FORMAT", K::kNumber, 0},
      {"GROUP", K::kNumber, 0}, {"URL", K::kText, 120}, {"EMAIL", K::kText, 50},
      {"CONTACT", K::kText, 120}, {"VERSION", K::kText, 10}, {"BNKVERSION", K::kText, 10},
      {"COMMENTS", K::kText, 120}, {"LOGOPATH", K::kText, 120},
      {"CHKFMTSKIP", K::kNumber, 0}, {"CHKFMTOFST", K::kNumber, 0}, {"CHKFMTLEN", K::kNumber, 0},
      {"CHKFMTTYPE", K::kNumber, 0}, {"CHKFMTVALD", K::kText, 30}, {"HDRSTOSKIP", K::kNumber, 0},
      {"SWRECTYPES", K::kNumber, 0}, {"OFFIMPRECS", K::kNumber, 0}, {"SWDRCRAMTS", K::kFlag, 0},
      {"SWAMTSIGN", K::kFlag, 0}, {"OFFDATE", K::kNumber, 0}, {"FMTDATE", K::kText, 12},
      {"OFFAMOUNTD", K::kNumber, 0}, {"OFFAMOUNTC", K::kNumber, 0}, {"FMTAMOUNT", K::kNumber, 0},
      {"OFFREF", K::kNumber, 0}, {"OFFDESC", K::kNumber, 0}, {"OFFDESC1", K::kNumber, 0},
      {"OFFDESC2", K::kNumber, 0}, {"OFFTRANS", K::kNumber, 0}, {"OFFSTMTNO", K::kNumber, 0},
      {"OFFSIGN", K::kNumber, 0}, {"OFFBANKNO", K::kNumber, 0}, {"LENDATE", K::kNumber, 0},
      {"LENAMOUNTD", K::kNumber, 0}, {"LENAMOUNTC", K::kNumber, 0}, {"LENREF", K::kNumber, 0},
      {"LENDESC", K::kNumber, 0}, {"LENDESC1", K::kNumber, 0}, {"LENDESC2", K::kNumber, 0},
      {"LENTRANS", K::kNumber, 0}, {"LENSTMTNO", K::kNumber, 0}, {"LENSIGN", K::kNumber, 0},
      {"LENBANKNO", K::kNumber, 0}, {"BANKACCT", K::kText, 30}, {"TRNRECTYPE", K::kText, 20},
      {"CLIENTID", K::kText, 6}, {"FORMATREF", K::kNumber, 0}, {"FORMATTRAN", K::kNumber, 0},
      {"SWCHKDATE", K::kFlag, 0}, {"LENSTMYEAR", K::kNumber, 0}, {"OFFSTMYEAR", K::kNumber, 0},
      {"CREDITSIGN", K::kText, 2}, {"STARTTRAN1", K::kText, 30}, {"ENDTRAN1", K::kText, 30},
      {"STARTTRAN2", K::kText, 30}, {"ENDTRAN2", K::kText, 30}, {"STARTTRAN3", K::kText, 30},
      {"ENDTRAN3", K::kText, 30}, {"LENTRIMTRN", K::kNumber, 0}, {"LENTRIMREF", K::kNumber, 0},
  };
  return kFields;
}

// The names an R row may use, checked separately from those of F rows. OFFREF is accepted in both,
// whereas SKIPVALUE is refused in an F row and FMTDATE in an R row.
const std::vector<CellField>& RowCellFields() {
  static const std::vector<CellField> kFields = {
      {"TRANSCODE", K::kText, 30}, {"RECORDTYPE", K::kText, 20}, {"SWSKIPREC", K::kFlag, 0},
      {"SKIPOFFSET", K::kNumber, 0}, {"SKIPLENGTH", K::kNumber, 0}, {"SKIPVALUE", K::kText, 30},
      {"IMPRULES", K::kNumber, 0}, {"TRANRULE", K::kText, 60}, {"OFFREF", K::kNumber, 0},
      {"OFFDESC", K::kNumber, 0}, {"OFFDESC1", K::kNumber, 0}, {"OFFDESC2", K::kNumber, 0},
      {"OFFTRANS", K::kNumber, 0}, {"LENREF", K::kNumber, 0}, {"LENDESC", K::kNumber, 0},
      {"LENDESC1", K::kNumber, 0}, {"LENDESC2", K::kNumber, 0}, {"LENTRANS", K::kNumber, 0},
      {"MIDREFFROM", K::kText, 1}, {"MIDREFTO", K::kText, 1}, {"MIDREFOFF", K::kNumber, 0},
      {"MIDREFLEN", K::kNumber, 0}, {"MIDDESCOFF", K::kNumber, 0}, {"MIDDESCLEN", K::kNumber, 0},
      {"MIDDSC1OFF", K::kNumber, 0}, {"MIDDSC1LEN", K::kNumber, 0}, {"MIDDSC2OFF", K::kNumber, 0},
      {"MIDDSC2LEN", K::kNumber, 0}, {"OFFDATE", K::kNumber, 0}, {"OFFAMOUNTD", K::kNumber, 0},
      {"OFFAMOUNTC", K::kNumber, 0}, {"OFFSTMTNO", K::kNumber, 0}, {"OFFSIGN", K::kNumber, 0},
      {"OFFBANKNO", K::kNumber, 0}, {"LENSTMTNO", K::kNumber, 0}, {"LENSIGN", K::kNumber, 0},
      {"LENBANKNO", K::kNumber, 0}, {"LENDATE", K::kNumber, 0}, {"LENAMOUNTD", K::kNumber, 0},
      {"LENAMOUNTC", K::kNumber, 0}, {"FORMATREF", K::kNumber, 0}, {"FORMATTRAN", K::kNumber, 0},
      {"SWNEGAMT", K::kFlag, 0}, {"LENTRIMTRN", K::kNumber, 0}, {"LENTRIMREF", K::kNumber, 0},
  };
  return kFields;
}

// An absent field and an empty one look the same here; callers that need another default test
// count() first. The map's transparent comparison finds a string_view without building a string.
std::string CellText(const CatalogueCells& cells, std::string_view name) {
  const auto it = cells.find(name);
  return it == cells.end() ? std::string() : it->second;
}

// Parsed cells have passed the same range check, so the fallback to 0 for unreadable text matters
// only for cells filled in some other way.
std::int16_t CellNumber(const CatalogueCells& cells, std::string_view name) {
  long v = 0;
  const auto it = cells.find(name);
  if (it == cells.end() || !ParseInt(it->second, -32768, 32767, &v)) return 0;
  return static_cast<std::int16_t>(v);
}

bool CellFlag(const CatalogueCells& cells, std::string_view name) {
  return CellText(cells, name) == "TRUE";
}

// `defined` holds the format numbers so far. As they must ascend, its largest element is also the
// format defined last, and the order checks below rely on that. Empty text is valid and gives an
// empty catalogue.
bool StatementCatalogueParse(std::string_view text, StatementCatalogue* out, std::string* error) {
  StatementCatalogue c;
  std::set<std::int16_t> defined;
  std::size_t number = 0;
  std::size_t start = 0;
  // "<=" allows one last pass with start at the end of the text, which handles a final line
  // without a newline; after a closing newline that pass sees an empty line and skips it. start
  // then becomes size + 1 and the loop ends.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    // Files with CRLF line ends would otherwise keep the "\r" in their last cell, and a blank line
    // would not count as empty.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Skipped lines are still counted, so error messages give the line number an editor shows. "#"
    // counts only as the very first character.
    if (line.empty() || line[0] == '#') continue;
    // Clears `out` as well, so a caller never keeps contents from an earlier parse after a
    // failure.
    const auto fail = [&](const std::string& why) {
      *error = "line " + std::to_string(number) + ": " + why;
      *out = StatementCatalogue{};
      return false;
    };
    const std::vector<std::string> cells = SplitTabs(line);
    long bankno = 0;
    // Runs before the row kind is looked at. The size test must come first, since a line without a
    // tab has no cells[1], and the upper limit makes the cast to int16_t below lossless.
    if (cells.size() < 2 || !ParseInt(cells[1], 0, 32767, &bankno))
      return fail("the format number is not a number from 0 to 32767");
    const auto n = static_cast<std::int16_t>(bankno);
    std::string why;
    if (cells[0] == "F") {
      // Numbers must rise strictly: after format 5, both another 5 and a 3 are refused. One
      // comparison thus catches duplicates and disorder.
      if (!defined.empty() && n <= *defined.rbegin())
        return fail("format " + cells[1] + " is given twice or out of order");
      CatalogueFormat f{n, {}};
      if (!ParseNamedCells(cells, FormatCellFields(), &f.cells, &why)) return fail(why);
      defined.insert(n);
      c.formats.push_back(std::move(f));
    } else if (cells[0] == "R") {
      // A row must belong to the latest F row: with F 5, F 7, R 5 the last line is refused. This
      // keeps `rows` in ascending format order without sorting. count() is tested first because
      // rbegin() of an empty set must not be dereferenced.
      if (!defined.count(n) || n != *defined.rbegin())
        return fail("record-type row of format " + cells[1] +
                    ", which is not the format defined last");
      CatalogueRow r{n, {}};
      if (!ParseNamedCells(cells, RowCellFields(), &r.cells, &why)) return fail(why);
      c.rows.push_back(std::move(r));
    } else if (cells[0] == "C") {
      if (!defined.count(n) || n != *defined.rbegin())
        return fail("code of format " + cells[1] + ", which is not the format defined last");
      // Description and category may be left out: a row with only a code gets an empty description
      // and category 0.
      if (cells.size() < 3 || cells.size() > 5)
        return fail("a code row has a code, a description and a category");
      CatalogueCode code{n, {}, {}, 0};
      // Code cells are positional, so they bypass CheckValue and have their limits here, again
      // measured after conversion.
      if (host::core::Utf8ToCp1252(cells[2], &code.code) != 0 || code.code.empty() ||
          code.code.size() > 30)
        return fail("the code is empty, longer than 30 or not UTF-8");
      if (cells.size() > 3 && (host::core::Utf8ToCp1252(cells[3], &code.description) != 0 ||
                               code.description.size() > 120))
        return fail("the description is longer than 120 or not UTF-8");
      long category = 0;
      // An empty category cell is allowed and leaves 0, unlike an empty number in a named cell.
      if (cells.size() > 4 && !cells[4].empty() && !ParseInt(cells[4], 0, 99, &category))
        return fail("the category is not a number from 0 to 99");
      code.category = static_cast<std::int16_t>(category);
      c.codes.push_back(std::move(code));
    } else {
      return fail("unknown row kind \"" + cells[0] + "\"");
    }
  }
  *out = std::move(c);
  return true;
}

std::string StatementCataloguePath() {
  return host::core::CatalogueFilePath("QM_STATEMENT_CATALOGUE",
                                       reinterpret_cast<void*>(&StatementCataloguePath),
                                       "statements", QM_STATEMENT_CATALOGUE_SOURCE);
}

// A file that cannot be read leaves `out` as it was, while one that fails to parse leaves it
// empty.
bool StatementCatalogueLoad(StatementCatalogue* out, std::string* error) {
  const std::string path = StatementCataloguePath();
  std::string text;
  if (!host::core::ReadCatalogueFile(path, &text)) {
    *error = "cannot read " + path;
    return false;
  }
  // The parser knows only line numbers, so the path is put in front, giving "path, line N:
  // reason".
  if (!StatementCatalogueParse(text, out, error)) {
    *error = path + ", " + *error;
    return false;
  }
  return true;
}

// Checks nothing itself: absent cells become blank, 0 or false, with FORMATTRAN as the exception.
StatementFormat FormatFromCells(std::int16_t bankno, const CatalogueCells& c) {
  StatementFormat f;
  f.bankno = bankno;
  f.format = CellNumber(c, "FORMAT");
  f.hdrstoskip = CellNumber(c, "HDRSTOSKIP");
  f.swrectypes = CellNumber(c, "SWRECTYPES");
  f.offimprecs = CellNumber(c, "OFFIMPRECS");
  f.swamtsign = CellFlag(c, "SWAMTSIGN");
  f.fmtdate = CellText(c, "FMTDATE");
  f.fmtamount = CellNumber(c, "FMTAMOUNT");
  f.date = Pos(c, "OFFDATE", "LENDATE");
  f.amountd = Pos(c, "OFFAMOUNTD", "LENAMOUNTD");
  f.amountc = Pos(c, "OFFAMOUNTC", "LENAMOUNTC");
  f.ref = Pos(c, "OFFREF", "LENREF");
  f.desc = Pos(c, "OFFDESC", "LENDESC");
  f.desc1 = Pos(c, "OFFDESC1", "LENDESC1");
  f.desc2 = Pos(c, "OFFDESC2", "LENDESC2");
  f.trans = Pos(c, "OFFTRANS", "LENTRANS");
  f.stmtno = Pos(c, "OFFSTMTNO", "LENSTMTNO");
  f.sign = Pos(c, "OFFSIGN", "LENSIGN");
  f.bankacctpos = Pos(c, "OFFBANKNO", "LENBANKNO");
  f.stmyear = Pos(c, "OFFSTMYEAR", "LENSTMYEAR");
  f.bankacct = CellText(c, "BANKACCT");
  f.trnrectype = CellText(c, "TRNRECTYPE");
  f.formatref = CellNumber(c, "FORMATREF");
  // Absent means 1 here, not the usual 0; a row that wants 0 has to say FORMATTRAN=0.
  f.formattran = c.count("FORMATTRAN") ? CellNumber(c, "FORMATTRAN") : 1;
  f.swchkdate = CellFlag(c, "SWCHKDATE");
  f.creditsign = CellText(c, "CREDITSIGN");
  const char* starts[] = {"STARTTRAN1", "STARTTRAN2", "STARTTRAN3"};
  const char* ends[] = {"ENDTRAN1", "ENDTRAN2", "ENDTRAN3"};
  // Start and end texts are paired by index, so both arrays must keep the same order.
  for (int i = 0; i < 3; ++i) {
    f.starttran[i] = CellText(c, starts[i]);
    f.endtran[i] = CellText(c, ends[i]);
  }
  f.lentrimtrn = CellNumber(c, "LENTRIMTRN");
  f.lentrimref = CellNumber(c, "LENTRIMREF");
  f.chkfmtskip = CellNumber(c, "CHKFMTSKIP");
  f.chkfmtofst = CellNumber(c, "CHKFMTOFST");
  f.chkfmtlen = CellNumber(c, "CHKFMTLEN");
  f.chkfmttype = CellNumber(c, "CHKFMTTYPE");
  f.chkfmtvald = CellText(c, "CHKFMTVALD");
  return f;
}

RecordTypeRow RowFromCells(std::int16_t bankno, std::int32_t cntbank, const CatalogueCells& c) {
  RecordTypeRow r;
  r.bankno = bankno;
  r.cntbank = cntbank;
  // Without the cell the row applies to any code ("N/A"). A cell that is given but empty stays
  // empty, and RECORDTYPE gets no such default.
  r.transcode = c.count("TRANSCODE") ? CellText(c, "TRANSCODE") : "N/A";
  r.recordtype = CellText(c, "RECORDTYPE");
  r.skip = Pos(c, "SKIPOFFSET", "SKIPLENGTH");
  r.skipvalue = CellText(c, "SKIPVALUE");
  r.imprules = CellNumber(c, "IMPRULES");
  r.ref = Pos(c, "OFFREF", "LENREF");
  r.desc = Pos(c, "OFFDESC", "LENDESC");
  r.desc1 = Pos(c, "OFFDESC1", "LENDESC1");
  r.desc2 = Pos(c, "OFFDESC2", "LENDESC2");
  r.trans = Pos(c, "OFFTRANS", "LENTRANS");
  // The field table limits both texts to one character, so taking the first loses nothing. A blank
  // stands in for an empty text, where [0] would give a NUL.
  const std::string from = CellText(c, "MIDREFFROM"), to = CellText(c, "MIDREFTO");
  r.midreffrom = from.empty() ? ' ' : from[0];
  r.midrefto = to.empty() ? ' ' : to[0];
  r.midref = Pos(c, "MIDREFOFF", "MIDREFLEN");
  r.middesc = Pos(c, "MIDDESCOFF", "MIDDESCLEN");
  r.middsc1 = Pos(c, "MIDDSC1OFF", "MIDDSC1LEN");
  r.middsc2 = Pos(c, "MIDDSC2OFF", "MIDDSC2LEN");
  r.date = Pos(c, "OFFDATE", "LENDATE");
  r.amountd = Pos(c, "OFFAMOUNTD", "LENAMOUNTD");
  r.amountc = Pos(c, "OFFAMOUNTC", "LENAMOUNTC");
  r.stmtno = Pos(c, "OFFSTMTNO", "LENSTMTNO");
  r.sign = Pos(c, "OFFSIGN", "LENSIGN");
  r.bankacctpos = Pos(c, "OFFBANKNO", "LENBANKNO");
  r.formatref = CellNumber(c, "FORMATREF");
  r.swnegamt = CellFlag(c, "SWNEGAMT");
  return r;
}

// When the format is unknown, `format` and `rows` are left untouched.
bool CatalogueFormatRows(const StatementCatalogue& catalogue, std::int16_t bankno,
                         StatementFormat* format, std::vector<RecordTypeRow>* rows) {
  const auto f = std::find_if(catalogue.formats.begin(), catalogue.formats.end(),
                              [&](const CatalogueFormat& x) { return x.bankno == bankno; });
  if (f == catalogue.formats.end()) return false;
  *format = FormatFromCells(bankno, f->cells);
  // Needed for the numbering as well as the contents, because each row's number comes from the
  // current size of `rows`.
  rows->clear();
  // Only matching rows are counted, so other formats leave no gaps: the first match gets 10 * (0 +
  // 1) = 10 and the third 30.
  for (const CatalogueRow& r : catalogue.rows)
    if (r.bankno == bankno)
      rows->push_back(RowFromCells(bankno, static_cast<std::int32_t>(10 * (rows->size() + 1)), r.cells));
  return true;
}

}  // namespace qm::matching::statements
