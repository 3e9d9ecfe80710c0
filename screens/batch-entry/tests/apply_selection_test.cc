// The Apply Amounts form's selections as data: the document list's filter
// and key by ledger, order, Show, mode and refund; the stored Order; the
// posted type codes; the document number's finder by mode and ledger.
#include <gtest/gtest.h>

#include <string>

#include "screens/batch-entry/apply_form.h"

namespace screens::batch_entry {
namespace {

// The filter is compared as one exact string, so clause order and spacing matter as much as
// content. The expected order is payer, first customer of a national account, SWPAID, the clause
// for the chosen order's start value, the refund's customer clause, and last the document type
// clause.
TEST(ApplySelection, FilterAndKeyByLedgerOrderShowAndRefund) {
  struct Case {
    SelectionFacts facts;
    std::string filter;
    std::int32_t key;
  };
  // These two prefixes fit only payers 1400 and V1. Rows with a national account or a payer that
  // needs escaping spell out the whole filter instead.
  const std::string ar = "IDCUST = \"1400\" AND SWPAID = 0";
  const std::string ap = "IDVEND = \"V1\" AND SWPAID = 0";
  // Start values are converted by order: " A-1 " is trimmed, 2026-03-01 becomes 20260301, and a
  // blank or unreadable date such as "x" falls back to 19800101. A blank text start still yields a
  // >= "" clause, but a blank balance yields none. The key depends on ledger as well as order:
  // order 4 gives 7 for payables and 8 for receivables. Show outranks mode, so show 1 with mode 3
  // leaves only type 1.
  const Case cases[] = {
      {{.payer = "1400", .start = " A-1 "}, ar + " AND IDINVC >= \"A-1\"", 10},
      {{.payables = true, .payer = "V1", .order = 1}, ap + " AND PONUMBER >= \"\"", 3},
      {{.payer = "1400", .order = 1}, ar + " AND IDCUSTPO >= \"\"", 3},
      {{.payer = "1400", .start = "2026-03-01", .order = 2}, ar + " AND DATEDUE >= 20260301", 4},
      {{.payer = "1400", .order = 3}, ar + " AND IDORDRNBR >= \"\"", 2},
      {{.payables = true, .payer = "V1", .start = "x", .order = 4},
       ap + " AND DATEINVC >= 19800101", 7},
      {{.payer = "1400", .order = 4}, ar + " AND DATEINVC >= 19800101", 8},
      {{.payables = true, .payer = "V1", .start = "-5.5", .order = 5},
       ap + " AND AMTPYMRMTC >= -5.5", 5},
      {{.payer = "1400", .order = 5}, ar, 6},
      {{.payer = "1400", .order = 6}, ar + " AND IDSHIPNBR >= \"\"", 10},
      {{.national = true, .payer = "1100", .order = 6},
       "IDNATACCT = \"1100\" AND SWPAID = 0 AND IDSHIPNBR >= \"\"", 11},
      {{.national = true, .payer = "1100", .start_customer = "1300"},
       "IDNATACCT = \"1100\" AND IDCUST >= \"1300\" AND SWPAID = 0 AND IDINVC >= \"\"", 11},
      // An A/P entry has no seventh order: it lists by document.
      {{.payables = true, .payer = "V1", .order = 6}, ap + " AND IDINVC >= \"\"", 9},
      {{.payer = "1400", .show = 3}, ar + " AND IDINVC >= \"\" AND TXTTRXTYPE = 3", 10},
      {{.payer = "1400", .mode = 3},
       ar + " AND IDINVC >= \"\" AND (TXTTRXTYPE = 1 OR TXTTRXTYPE = 2 OR TXTTRXTYPE = 4)", 10},
      {{.payer = "1400", .show = 1, .mode = 3}, ar + " AND IDINVC >= \"\" AND TXTTRXTYPE = 1", 10},
      {{.national = true, .refund = true, .payer = "1100"},
       "IDNATACCT = \"1100\" AND SWPAID = 0 AND IDINVC >= \"\" AND IDCUST = \"1100\" AND "
       "(TXTTRXTYPE != 1 AND TXTTRXTYPE != 2)",
       11},
      {{.payer = "A\"B", .start = "C\\D"},
       "IDCUST = \"A\\\"B\" AND SWPAID = 0 AND IDINVC >= \"C\\\\D\"", 10},
  };
  for (const Case& c : cases) {
    // The rows have no names, so the expected filter identifies the failing one.
    SCOPED_TRACE(c.filter);
    const auto s = SelectDocuments(c.facts);
    // This must be an ASSERT because the next lines dereference the result; a row with no
    // selection ends the test here, and later rows do not run.
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->filter, c.filter);
    EXPECT_EQ(s->key, c.key);
  }
  // A starting balance that is no number builds no filter at all.
  EXPECT_FALSE(SelectDocuments({.payer = "1400", .start = "1 OR 1", .order = 5}).has_value());
}

// The number of orders differs by ledger, so the same stored text can be valid for one and not for
// the other.
TEST(ApplySelection, StoredOrderAndPostedCodes) {
  struct Case {
    const char* stored;
    bool payables;
    std::int32_t index;
  };
  // An index past the ledger's last order, a negative, an empty string or trailing text all fall
  // back to 0. "6" therefore stays 6 for receivables but becomes 0 for payables, and "2x" is not
  // read as 2.
  for (const Case& c : {Case{"7", true, 0}, Case{"6", true, 0}, Case{"5", true, 5},
                        Case{"6", false, 6}, Case{"7", false, 0}, Case{"", false, 0},
                        Case{"-1", false, 0}, Case{"2x", false, 0}}) {
    EXPECT_EQ(StoredOrderIndex(c.stored, c.payables), c.index) << c.stored << c.payables;
  }
  // Indexes start at 0, so these counts put the last valid index at 5 for payables and 6 for
  // receivables, matching the cases above.
  EXPECT_EQ(OrderCount(true), 6);
  EXPECT_EQ(OrderCount(false), 7);
  // Types 0, 1 and 4 share one code, so a code cannot be turned back into a single type.
  const std::pair<std::int32_t, const char*> codes[] = {{0, "IN"}, {1, "IN"}, {4, "IN"},
                                                        {2, "DN"}, {3, "CN"}, {5, "UC"},
                                                        {10, "PP"}, {11, "RC"}};
  for (const auto& [type, code] : codes) EXPECT_EQ(PostedTypeCode(type), code) << type;
}

TEST(ApplySelection, DocumentNumberFinderByModeAndLedger) {
  struct Case {
    PrepayFacts facts;
    PrepayFinderSetup setup;
  };
  // The leading space belongs to the clause. Payables rows in mode 1 already end in a space, so
  // their expected filter has two in a row.
  const std::string unpaid = " AND SWPAID = 0";
  // The receivables finder filters on TRXTYPETXT, while the payables finder and the document list
  // above use TXTTRXTYPE; the two names are not interchangeable.
  const std::string ar_tail =
      unpaid + " AND (TRXTYPETXT = 3 OR TRXTYPETXT = 5 OR TRXTYPETXT = 10 OR TRXTYPETXT = 11)";
  // For payables in mode 1, PO0620 is expected with document type 1, po_active set and select_from
  // 0; changing select_from to 1 gives AP0025 again. The last number usually repeats the first of
  // the list, but AP0025 rows keep 2 even when the list starts with 9 or 5. Modes 0 and 2 expect
  // an empty setup.
  const Case cases[] = {
      {{.mode = 1, .payables = true, .payer = "V\"1"},
       {"AP0025", {9, 2, 3, 4, 5, 6, 24, 30},
        "IDVEND = \"V\\\"1\" AND (TXTTRXTYPE = 1 OR TXTTRXTYPE = 2) " + unpaid, 2}},
      {{.mode = 1, .payables = true, .doc_type = 1, .po_active = true, .select_from = 0,
        .payer = "V1"},
       {"PO0620", {16, 35, 15, 41, 42, 12, 37},
        "VDCODE = \"V1\" AND (PORTYPE = 1 AND ONHOLD = 0) ", 16}},
      {{.mode = 1, .payables = true, .doc_type = 1, .po_active = true, .select_from = 1,
        .payer = "V1"},
       {"AP0025", {5, 2, 3, 4, 5, 6, 24, 30},
        "IDVEND = \"V1\" AND (TXTTRXTYPE = 1 OR TXTTRXTYPE = 2) " + unpaid, 2}},
      {{.mode = 1, .doc_type = 2, .line_code = "1400"},
       {"AR0036", {4, 2, 3, 5, 6, 10, 45},
        "IDCUST = \"1400\" AND (TRXTYPETXT = 1 OR TRXTYPETXT = 2)" + unpaid, 4}},
      {{.mode = 1, .national = true, .doc_type = 1, .line_code = "1100", .start_customer = "1300"},
       {"AR0036", {5, 2, 1, 3, 4, 6, 10, 45},
        "IDCUST = \"1100\" AND IDNATACCT = \"1300\" AND (TRXTYPETXT = 1 OR TRXTYPETXT = 2)" +
            unpaid,
        5}},
      {{.mode = 3, .payables = true, .payer = "V1"},
       {"AP0025", {2, 3, 4, 5, 6, 9, 24, 30},
        "IDVEND = \"V1\" AND (TXTTRXTYPE = 3 OR TXTTRXTYPE = 10) AND (SWPAID = 0)", 2}},
      {{.mode = 3, .national = true, .payer = "1300", .line_code = "1100"},
       {"AR0036", {2, 1, 3, 4, 5, 6, 10, 45},
        "IDNATACCT = \"1100\" AND IDCUST = \"1300\"" + ar_tail, 2}},
      {{.mode = 3, .payer = "1400"},
       {"AR0036", {2, 3, 4, 5, 6, 10, 45}, "IDCUST = \"1400\"" + ar_tail, 2}},
      {{.mode = 2, .payer = "1400"}, {}},
      {{.mode = 0, .payer = "1400"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup.filter);
    // The whole setup is compared at once, so a change in the order of the number list fails just
    // as a wrong filter does.
    EXPECT_EQ(PrepayFinderFor(c.facts), c.setup);
  }
}

}  // namespace
}  // namespace screens::batch_entry
