// The upgrade ladder of QM0100 (QMINIT): the field lists and key rules that
// bring an older company's cash book tables to the layout of "67A" in place,
// and the conversions of the data whose layout changed. The lists and rules
// are data (field_lists.cc, key_rules.cc); the paths that run them in order
// are in qminit.cc, the conversions in conversions.cc.
//
// Every step runs inside the activation's one transaction: a step that
// fails leaves its message and answers kFailed, and the activation then
// rolls the whole run back.
#pragma once

#include <cstdint>
#include <span>

#include "activation/activation.h"

namespace qm::activation::QMINIT {

// A step's failure as the ladder answers it.
inline constexpr Status kFailed = 1000;

// Messages of the ladder.
inline constexpr std::int32_t kMsgFieldsAdded = 37415;     // log line, the list's description
inline constexpr std::int32_t kMsgNotUpdated = 37277;      // a table (or its text) not updated
inline constexpr std::int32_t kMsgNotRebuilt = 37278;      // a key rule refused, its text
inline constexpr std::int32_t kMsgConverting = 37685;      // log line, what is converted
inline constexpr std::int32_t kMsgReferences = 37443;      // log line, transaction references
inline constexpr std::int32_t kMsgHistoryReferences = 37444;
inline constexpr std::int32_t kMsgFormatsReplaced = 37263;  // log line of the format rebuild

// ---- Field additions ----

// The field types of the lists: 16- and 32-bit integers, boolean, date,
// decimal of 10 bytes and 3 decimals, text of `size` characters.
enum class Kind : std::uint8_t { kI2, kI4, kBool, kDate, kDecimal, kText };

// One new field: its name, type, size (texts only) and the value existing
// rows receive (0: zero bytes and zero numbers).
struct AddedField {
  const char* name;
  Kind kind;
  std::int16_t size;
  std::int16_t initial;
};

// One field addition list: the table, its description for the log line,
// the stored field after which the new fields go, and the new fields in
// order.
struct FieldList {
  const char* id;  // "62A-1", "61A-13", "OLD-3": for the reader of a log
  const char* table;
  const char* description;
  const char* anchor;
  std::span<const AddedField> fields;
};

// The lists of each path, in the order they run.
std::span<const FieldList> Lists62A();
std::span<const FieldList> Lists61A();
std::span<const FieldList> ListsOldest();

// Applies one list: a table whose dictionary holds the list's first field
// already is left alone (0). Otherwise the log line 37415 with the
// description, one restructure of the table and two progress steps: 0, or
// kFailed with 37277 naming the table (the store's reason posted before it).
Status AddFields(Activation& a, const FieldList& list);

// ---- Key rules ----

enum class KeyRule : std::uint8_t { kT1, kT2, kH1, kH2, kD1, kR1, kG1, kZ1 };

// Applies the rule: the log line 37685 with its text, then each of its key
// changes whose condition holds (read from the stored keys first), a
// progress step after each. 0, or kFailed at the first change the store
// refuses (the caller posts 37278 with the table's text).
Status ApplyKeyRule(Activation& a, KeyRule rule);

// ---- Conversions ----

// C1: every imported statement line's DATE into its ENTRYDATE.
Status EntryDates(Activation& a);
// C2: every transaction's and history transaction's REFERENCE, without its
// leading blanks and zero bytes and blank-padded, into UNFMTREF.
Status UnformattedReferences(Activation& a);
// C3: every miscellaneous code's COMMENTS (its first 30 characters) into
// IDN and URLADDR into BRN.
Status MiscellaneousRegistration(Activation& a);
// C4: the same for the payees of every batch not deleted or posted.
Status PayeeRegistration(Activation& a);
// C5: the bank statement formats, when their table holds rows or does not
// open, made afresh and seeded with the built-in formats.
Status StatementFormats(Activation& a);
// C6 and C7: the tables of the imported statement lines and of the
// reversals made afresh (37277 with "Pairline Table" or "Reversals Table"
// when that fails).
Status RecreateStatementLines(Activation& a);
Status RecreateReversals(Activation& a);

}  // namespace qm::activation::QMINIT
