// Selection formulas: the record selection screens hand a report, compiled
// to one SQL WHERE over the report's tables with every value bound.
//
// The language accepted (keywords in any case):
//   formula    := [ "NumberVar" "Range" NAME ":=" number "to" number ";" ] [ or ]
//   or         := and { "OR" and }
//   and        := term { "AND" term }
//   term       := "(" or ")" | operand op operand | field "in" NAME
//   operand    := field | "quoted text" | number | ToNumber("digits")
//                 | "(" operand ")"
//   field      := {TABLE.FIELD}      op := = <> < <= > >=
// Numbers are unsigned (leading zeros allowed, a fraction after "."), or 1
// and -1 against a boolean field (either is true). A quoted text doubles a
// double quote inside it. An empty formula selects every row.
//
// Texts compare as the store keeps them, byte by byte: the literal without
// its trailing blanks, blank-padded to the field's width (leading blanks
// count). Dates compare as yyyymmdd numbers, amounts exactly at the field's
// decimals. A comparison must name a field; a text field takes only a text,
// any other field only a number. A term that opens with "(" is a group; a
// parenthesised operand stands only after the operator.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/field_type.h"
#include "host/db/filter.h"

namespace host::report {

// A field as the formula sees it (the store's dictionary gives it).
struct FormulaField {
  core::FieldType type = core::FieldType::kText;
  int size = 0;
  int decimals = 0;
};

// Answers the field of a table the report reads, or false (a table not in
// the report or a field it lacks).
using FieldLookup =
    std::function<bool(std::string_view table, std::string_view field, FormulaField* out)>;

// Compiles `formula` into *out: text over "TABLE"."FIELD" columns with "?"
// placeholders and their values. False and *error saying why for anything
// outside the language; *out is then empty.
bool CompileFormula(std::string_view formula, const FieldLookup& lookup, db::SqlClause* out,
                    std::string* error);

// A text as a formula literal: in double quotes, a double quote inside it
// doubled. Every screen writes values into a formula through this.
std::string FormulaText(std::string_view value);

}  // namespace host::report
