// Any text as a selection formula: the compiler never crashes, and what it
// accepts is SQL made only of the report's column names, operators, IS NULL, "?"
// placeholders (one value each) and scale factors; no byte of the formula's
// literals reaches the SQL text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/report/formula.h"

namespace {

bool Lookup(std::string_view table, std::string_view field, host::report::FormulaField* out) {
  using host::core::FieldType;
  if (table != "QMTRHD") return false;
  if (field == "BANKCODE") *out = {FieldType::kText, 12, 0};
  else if (field == "DATE") *out = {FieldType::kDate, 5, 0};
  else if (field == "BANKAMOUNT") *out = {FieldType::kDecimal, 10, 3};
  else if (field == "SWTRLOCKED") *out = {FieldType::kBool, 2, 0};
  else if (field == "RATE") *out = {FieldType::kReal, 8, 0};
  else return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  host::db::SqlClause out;
  std::string error;
  if (!host::report::CompileFormula(text, Lookup, &out, &error)) {
    if (error.empty() || !out.text.empty() || !out.params.empty()) std::abort();
    return 0;
  }
  // Column names and IS NULL out, the rest must be the compiler's own.
  std::string rest = out.text;
  for (const char* word : {"\"QMTRHD\".\"BANKCODE\"", "\"QMTRHD\".\"DATE\"",
                           "\"QMTRHD\".\"BANKAMOUNT\"", "\"QMTRHD\".\"SWTRLOCKED\"",
                           "\"QMTRHD\".\"RATE\"", " IS NULL"})
    for (std::size_t at; (at = rest.find(word)) != std::string::npos;)
      rest.erase(at, std::string_view(word).size());
  std::size_t marks = 0;
  for (char c : rest) {
    if (c == '?') ++marks;
    if (std::string_view(" ()?<>=*0123456789ANDOR").find(c) == std::string_view::npos) std::abort();
  }
  if (marks != out.params.size()) std::abort();
  return 0;
}
