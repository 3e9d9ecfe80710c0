// The texts the Transaction Enquiry screen builds without touching a view:
// what its object key asks for, the search's filter, and the selection it
// hands back to the statement matching editor through the user preference
// "QMENQZQ". Every typed value reaches the filter through FilterQuote.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace screens::reconciliation {

// What the object key asks for.
enum class EnquiryKeyKind {
  kSelection,     // "QMPLIN" + bank (any letter case): the editor's selection mode
  kBank,          // "P_BANKZQ_" + bank
  kDefaultBank,   // empty: the user's default bank
  kNone,          // anything else: no bank
};
struct EnquiryKey {
  EnquiryKeyKind kind = EnquiryKeyKind::kNone;
  // The key without every occurrence of its prefix (kSelection, kBank).
  std::string bank;
};
// The key is data: nothing in it is run or looked up here.
EnquiryKey ParseEnquiryKey(std::string_view key);

// The search's filter: the bank (its 12-character form, quoted), then the
// field's condition by the operator (0 "=", 1 ">=", 2 "<=", 3 "Contains"),
// and the key the rows are browsed in (-1: as the data source had it, for
// an empty reference). Nothing when the value searches nothing: a date or
// an amount that does not parse, "Contains" on a date or an amount.
struct EnquiryFilter {
  std::string text;
  std::int32_t order = -1;
};
std::optional<EnquiryFilter> BuildEnquiryFilter(std::string_view bank_code, int field, int op,
                                                std::string_view value);

// The grids of the matching editor a chosen transaction is located in.
enum EnquiryGrid : int { kGridNone = 0, kGridTop = 1, kGridBottom = 2 };

// The program and key the enquiry's selection is kept under, shared with
// the matching editor that reads it once the enquiry has closed.
inline constexpr char kEnquirySelectionProgram[] = "QM6500";
inline constexpr char kEnquirySelectionKey[] = "QMENQZQ";

// The preference's value: the reference, a blank and the grid's digit.
std::string EnquirySelectionValue(std::string_view reference, EnquiryGrid grid);
// What the editor reads back: the last character the grid, every character
// but the last two the reference. Nothing to locate (grid kGridNone) for a
// text too short, an empty reference or a digit other than 1 or 2.
struct EnquirySelection {
  std::string reference;
  EnquiryGrid grid = kGridNone;
};
EnquirySelection ParseEnquirySelection(std::string_view value);

}  // namespace screens::reconciliation
