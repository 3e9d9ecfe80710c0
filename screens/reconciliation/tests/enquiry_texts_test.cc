// The Transaction Enquiry's texts as tables: what an object key asks for,
// the search filter, and the selection handed to the matching editor.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "screens/reconciliation/enquiry_texts.h"

namespace screens::reconciliation {
namespace {

// QMPLIN is dropped in any letter case and the rest is the bank, while P_BANKZQ_ counts in upper
// case alone and passes on what follows with its trailing blanks. A key that fits neither, such as
// QMPLI with its last letter missing, gives kNone and an empty bank.
TEST(EnquiryTexts, ObjectKeys) {
  struct Case {
    const char* key;
    EnquiryKeyKind kind;
    const char* bank;
  };
  const Case cases[] = {
      {"QMPLINSAVINGS", EnquiryKeyKind::kSelection, "SAVINGS"},
      {"qmplinSAVINGS", EnquiryKeyKind::kSelection, "SAVINGS"},
      // Every occurrence goes, in any letter case.
      {"QMPLINSAVqmplinINGS", EnquiryKeyKind::kSelection, "SAVINGS"},
      {"P_BANKZQ_SAVINGS", EnquiryKeyKind::kBank, "SAVINGS"},
      {"P_BANKZQ_SAVINGS     ", EnquiryKeyKind::kBank, "SAVINGS     "},
      {"", EnquiryKeyKind::kDefaultBank, ""},
      {"XYZ", EnquiryKeyKind::kNone, ""},
      {"p_bankzq_SAVINGS", EnquiryKeyKind::kNone, ""},
      {"QMPLI", EnquiryKeyKind::kNone, ""},
      // Data, never syntax.
      {"P_BANKZQ_\" OR 1=1", EnquiryKeyKind::kBank, "\" OR 1=1"},
  };
  for (const Case& c : cases) {
    const EnquiryKey k = ParseEnquiryKey(c.key);
    EXPECT_EQ(k.kind, c.kind) << c.key;
    EXPECT_EQ(k.bank, c.bank) << c.key;
  }
}

TEST(EnquiryTexts, SearchFilters) {
  // The sort order that comes back is numbered differently from these fields: field 1 gives order
  // 2, field 2 gives 3 and field 3 gives 4.
  constexpr int kRef = 0, kDate = 1, kDesc = 2, kAmount = 3;
  constexpr int kEq = 0, kGe = 1, kLe = 2, kContains = 3;
  const std::string bank = "BANKCODE = \"SAVINGS     \"";
  struct Case {
    int field, op;
    const char* value;
    std::optional<std::string> text;
    int order;
  };
  // Outside kContains a reference is right-aligned in twelve characters: 123 gets nine blanks in
  // front, and fourteen letters lose their last two. kContains trims instead, so 12 between blanks
  // becomes %12%. An empty reference is accepted, an empty date is not.
  const Case cases[] = {
      // An empty reference: every row of the bank, the key as it was.
      {kRef, kEq, "   ", bank, -1},
      {kRef, kContains, "", bank, -1},
      {kRef, kEq, "123", bank + " AND REFERENCE = \"         123\"", 0},
      {kRef, kGe, "A1", bank + " AND REFERENCE >= \"          A1\"", 0},
      {kRef, kEq, "ABCDEFGHIJKLMN", bank + " AND REFERENCE = \"ABCDEFGHIJKL\"", 0},
      {kRef, kContains, " 12 ", bank + " AND REFERENCE LIKE \"%12%\"", 0},
      {kDate, kLe, "2024-03-10", bank + " AND (DATE <= 20240310)", 2},
      {kDate, kEq, "yesterday", std::nullopt, 0},
      {kDate, kEq, "", std::nullopt, 0},
      {kDesc, kEq, "Rent", bank + " AND (TEXTDESC = \"Rent\")", 3},
      {kDesc, kContains, "en", bank + " AND (TEXTDESC LIKE \"%en%\")", 3},
      // A quote or backslash is part of the value.
      {kDesc, kEq, "say \"hi\" OR 1", bank + " AND (TEXTDESC = \"say \\\"hi\\\" OR 1\")", 3},
      {kDesc, kEq, "a\\b", bank + " AND (TEXTDESC = \"a\\\\b\")", 3},
      {kAmount, kGe, "-75.25", bank + " AND (BANKAMOUNT >= -75.25)", 4},
      {kAmount, kEq, "12,50", std::nullopt, 0},
      {kAmount, kEq, "1 OR 1=1", std::nullopt, 0},
      {kAmount, kContains, "5", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const auto f = BuildEnquiryFilter("SAVINGS", c.field, c.op, c.value);
    // ASSERT leaves the test on a mismatch, so below it *c.text has a value whenever f has one.
    // Rows expecting nullopt stop at the continue, and their order is not compared.
    ASSERT_EQ(f.has_value(), c.text.has_value()) << c.field << " " << c.value;
    if (!f) continue;
    EXPECT_EQ(f->text, *c.text) << c.value;
    EXPECT_EQ(f->order, c.order) << c.value;
  }
}

// The stored text is the reference, one blank and the grid's digit. A reference may itself begin
// with blanks, so splitting at the first blank would lose it.
TEST(EnquiryTexts, SelectionWrittenAndReadBack) {
  EXPECT_EQ(EnquirySelectionValue("          A1", kGridBottom), "          A1 2");
  EXPECT_EQ(EnquirySelectionValue("STMT-7", kGridTop), "STMT-7 1");
  struct Case {
    const char* value;
    const char* reference;
    EnquiryGrid grid;
  };
  const Case cases[] = {
      {"          A1 2", "          A1", kGridBottom},
      {"STMT-7 1", "STMT-7", kGridTop},
      {"STMT-7 0", "", kGridNone},
      {"   2", "", kGridNone},
      {"2", "", kGridNone},
      {"", "", kGridNone},
      {"A 9", "", kGridNone},
  };
  for (const Case& c : cases) {
    // An unusable text clears both parts: STMT-7 0 yields an empty reference as well as kGridNone.
    const EnquirySelection s = ParseEnquirySelection(c.value);
    EXPECT_EQ(s.reference, c.reference) << c.value;
    EXPECT_EQ(s.grid, c.grid) << c.value;
  }
}

}  // namespace
}  // namespace screens::reconciliation
