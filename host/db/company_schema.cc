/*
 * Keeps the host's tables as SQL text in SQLite's wording and turns that text into the words of
 * the engine in use. New companies start from kSchema, while a company of an older layout gets
 * there through the upgrade steps, so both lists have to end in the same tables.
 * UpgradeCompanySchema drives the rest: it reads the stored version, fetches the steps for it,
 * translates each with SchemaStatement and stores the raised number. No state is kept here beyond
 * constant text; the version lives in the database.
 */
#include "company_schema.h"

#include <memory>
#include <string>

namespace host::db {

namespace {

// Names are longer than eight characters, so no view table (at most eight)
// can take one of them. Codes are kept without trailing blanks.
constexpr std::string_view kSchema[] = {
    // Dictionary: the stored layout of every view table. Fields are listed
    // in stored order with their offsets; key segments by field name, so
    // that fields inserted in the middle of a record move no key.
    R"(CREATE TABLE host_tables (
         name TEXT NOT NULL PRIMARY KEY COLLATE NOCASE,
         record_length INTEGER NOT NULL) STRICT)",
    R"(CREATE TABLE host_fields (
         table_name TEXT NOT NULL COLLATE NOCASE,
         position INTEGER NOT NULL,
         name TEXT NOT NULL,
         "offset" INTEGER NOT NULL,
         size INTEGER NOT NULL,
         type INTEGER NOT NULL,
         decimals INTEGER NOT NULL,
         PRIMARY KEY (table_name, position)) STRICT)",
    R"(CREATE TABLE host_keys (
         table_name TEXT NOT NULL COLLATE NOCASE,
         key_no INTEGER NOT NULL,
         flags INTEGER NOT NULL,
         PRIMARY KEY (table_name, key_no)) STRICT)",
    R"(CREATE TABLE host_key_segments (
         table_name TEXT NOT NULL COLLATE NOCASE,
         key_no INTEGER NOT NULL,
         position INTEGER NOT NULL,
         field_name TEXT NOT NULL,
         PRIMARY KEY (table_name, key_no, position)) STRICT)",
    // Application register: one entry per activated application (selector
    // "00") or sub-application (selector "11").
    R"(CREATE TABLE host_register (
         app_id TEXT NOT NULL,
         selector TEXT NOT NULL,
         program_id TEXT NOT NULL,
         version TEXT NOT NULL,
         active INTEGER NOT NULL,
         PRIMARY KEY (app_id, selector, program_id)) STRICT)",
    // Sessions signed on, and who holds which named lock (the locks
    // themselves live in the company's lock file; this is for showing them).
    R"(CREATE TABLE host_sessions (
         session_id INTEGER PRIMARY KEY,
         user_id TEXT NOT NULL,
         language TEXT NOT NULL,
         session_date INTEGER NOT NULL,
         process_id INTEGER NOT NULL,
         started TEXT NOT NULL) STRICT)",
    R"(CREATE TABLE host_lock_holders (
         name BLOB NOT NULL PRIMARY KEY,
         session_id INTEGER NOT NULL,
         process_id INTEGER NOT NULL,
         taken TEXT NOT NULL) STRICT)",
    // Process log of long runs: message text (199), key (6), program (8).
    R"(CREATE TABLE host_process_log (
         entry INTEGER PRIMARY KEY,
         logged TEXT NOT NULL,
         program TEXT NOT NULL,
         log_key TEXT NOT NULL,
         message TEXT NOT NULL,
         value1 INTEGER NOT NULL,
         value2 INTEGER NOT NULL) STRICT)",
    // Company data that the session services read.
    R"(CREATE TABLE host_company (
         one INTEGER PRIMARY KEY CHECK (one = 1),
         company_id TEXT NOT NULL,
         name TEXT NOT NULL,
         home_currency TEXT NOT NULL,
         multicurrency INTEGER NOT NULL,
         default_rate_type TEXT NOT NULL,
         fiscal_periods INTEGER NOT NULL,
         locked_period_action INTEGER NOT NULL,
         application_security INTEGER NOT NULL,
         address1 TEXT NOT NULL DEFAULT '',
         address2 TEXT NOT NULL DEFAULT '',
         address3 TEXT NOT NULL DEFAULT '',
         address4 TEXT NOT NULL DEFAULT '',
         city TEXT NOT NULL DEFAULT '',
         state TEXT NOT NULL DEFAULT '',
         postal_code TEXT NOT NULL DEFAULT '',
         country TEXT NOT NULL DEFAULT '',
         phone TEXT NOT NULL DEFAULT '',
         fax TEXT NOT NULL DEFAULT '',
         contact TEXT NOT NULL DEFAULT '') STRICT)",
    R"(CREATE TABLE host_users (
         user_id TEXT NOT NULL PRIMARY KEY,
         name TEXT NOT NULL) STRICT)",
    R"(CREATE TABLE host_user_rights (
         user_id TEXT NOT NULL,
         resource TEXT NOT NULL,
         PRIMARY KEY (user_id, resource)) STRICT)",
    R"(CREATE TABLE host_fiscal_periods (
         year INTEGER NOT NULL,
         period INTEGER NOT NULL,
         start_date INTEGER NOT NULL,
         end_date INTEGER NOT NULL,
         PRIMARY KEY (year, period)) STRICT)",
    R"(CREATE TABLE host_period_locks (
         year INTEGER NOT NULL,
         period INTEGER NOT NULL,
         application TEXT NOT NULL,
         PRIMARY KEY (year, period, application)) STRICT)",
    R"(CREATE TABLE host_currencies (
         code TEXT NOT NULL PRIMARY KEY,
         description TEXT NOT NULL,
         decimals INTEGER NOT NULL) STRICT)",
    R"(CREATE TABLE host_rate_types (
         code TEXT NOT NULL PRIMARY KEY,
         description TEXT NOT NULL) STRICT)",
    R"(CREATE TABLE host_rate_tables (
         home_currency TEXT NOT NULL,
         rate_type TEXT NOT NULL,
         source_currency TEXT NOT NULL,
         operation INTEGER NOT NULL,
         matching INTEGER NOT NULL,
         PRIMARY KEY (home_currency, rate_type, source_currency)) STRICT)",
    // Rates and spreads as unscaled integers with 7 decimals.
    R"(CREATE TABLE host_rates (
         home_currency TEXT NOT NULL,
         rate_type TEXT NOT NULL,
         source_currency TEXT NOT NULL,
         rate_date INTEGER NOT NULL,
         rate INTEGER NOT NULL,
         spread INTEGER NOT NULL,
         PRIMARY KEY (home_currency, rate_type, source_currency, rate_date)) STRICT)",
};

}  // namespace

// Layout 1 to 2: the company's address, telephone, fax and contact.
constexpr std::string_view kUpgrade1[] = {
    "ALTER TABLE host_company ADD COLUMN address1 TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE host_company ADD COLUMN address2 TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE host_company ADD COLUMN address3 TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE host_company ADD COLUMN address4 TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE host_company ADD COLUMN city TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE host_company ADD COLUMN state TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE host_company ADD COLUMN postal_code TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE host_company ADD COLUMN country TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE host_company ADD COLUMN phone TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE host_company ADD COLUMN fax TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE host_company ADD COLUMN contact TEXT NOT NULL DEFAULT ''"};

// CopyCompany takes each table's name from this text, so a statement has to begin with CREATE
// TABLE, one blank and the name, followed by a blank or a parenthesis. The span views constant
// storage and stays valid for the whole run.
std::span<const std::string_view> CompanySchema() { return kSchema; }

// Goes through the text once from left to right, replacing the words found in kWords and copying
// every other character as it is. Upgrade steps pass through here too; they hold no STRICT, so
// they get no table suffix.
std::string SchemaStatement(std::string_view ddl, const engine::Dialect& dialect) {
  // The position in this list is the case number in the switch below, and the search loop counts
  // to 5 by hand. A new word needs all three changed, or it is never found or comes out as the
  // text type.
  static constexpr std::string_view kWords[] = {") STRICT", " COLLATE NOCASE", "INTEGER", "BLOB",
                                                "TEXT"};
  std::string out;
  out.reserve(ddl.size() + 16);
  for (std::size_t i = 0; i < ddl.size();) {
    int word = -1;
    // The match is by exact upper-case characters, not by whole words: TEXT inside a longer
    // upper-case name or a quoted default would be replaced too. Lower-case column names stay
    // clear of it. Near the end substr gives a shorter piece, which equals no word.
    for (int w = 0; w < 5 && word < 0; ++w)
      if (ddl.substr(i, kWords[w].size()) == kWords[w]) word = w;
    if (word < 0) {
      out += ddl[i++];
      continue;
    }
    switch (word) {
      // The word starts at the closing parenthesis, which therefore has to be written back. In
      // "position)) STRICT" the first parenthesis matches nothing and is copied; the second begins
      // the word and is followed by the dialect's suffix.
      case 0: out += ")"; out += dialect.table_suffix; break;
      // The matched word includes its leading blank, so a dialect with a collation of its own must
      // bring that blank along.
      case 1: out += dialect.nocase; break;
      case 2: out += dialect.integer; break;
      case 3: out += dialect.blob; break;
      default: out += dialect.text; break;
    }
    // Skips the SQLite word in the source; what was put into out is not searched again, so a
    // dialect's word may itself contain one of kWords.
    i += kWords[word].size();
  }
  return out;
}

engine::Result ReadSchemaVersion(engine::Connection& c, int* version) {
  std::unique_ptr<engine::Statement> st;
  engine::Result r = c.Prepare(c.dialect().read_schema_version, &st);
  if (r == engine::kOk) r = st->Step();
  // A query that ends without a row would answer kDone, which is no failure code, so it becomes
  // kError. *version is set only when kOk is returned.
  if (r != engine::kRow) return r == engine::kDone ? engine::kError : r;
  *version = static_cast<int>(st->Int64(0));
  return engine::kOk;
}

// A new layout needs a branch here, a higher kCompanySchemaVersion and the same change in kSchema.
// Without the branch the upgrade would raise the number and alter nothing. Added columns belong at
// the end of the table in kSchema, in the same order, because CopyRows pairs columns by position.
std::span<const std::string_view> SchemaUpgrade(std::uint32_t from) {
  if (from == 1) return kUpgrade1;
  return {};
}

engine::Result UpgradeCompanySchema(engine::Connection& c) {
  engine::Result r = c.BeginWrite();
  // No transaction was opened, so there is nothing to roll back.
  if (r != engine::kOk) return r;
  // Read again inside the transaction: another connection may have done it.
  int version = 0;
  r = ReadSchemaVersion(c, &version);
  // With version 1 stored and 2 wanted, one round adds the eleven columns and writes 2. A version
  // already at 2, above it or below 1 skips the loop, and the empty transaction is committed with
  // kOk.
  while (r == engine::kOk && version >= 1 && version < static_cast<int>(kCompanySchemaVersion)) {
    for (std::string_view step : SchemaUpgrade(static_cast<std::uint32_t>(version))) {
      r = c.Execute(SchemaStatement(step, c.dialect()));
      // Leaves only the inner loop; the outer one stops because r is no longer kOk.
      if (r != engine::kOk) break;
    }
    // Also counts up after a failed step, which does no harm: the number is then not written.
    ++version;
    if (r == engine::kOk)
      r = c.Execute(c.dialect().write_schema_version + std::to_string(version));
  }
  if (r == engine::kOk) r = c.Commit();
  // A failed commit ends here as well. The caller gets the first failure, not the result of the
  // rollback.
  if (r != engine::kOk) c.Rollback();
  return r;
}

}  // namespace host::db
