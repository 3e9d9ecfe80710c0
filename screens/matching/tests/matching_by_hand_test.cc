// Matching by hand in the matching editor through the UI model with the
// scripted user: a candidate's "Used" click matching and unmatching it,
// a refused write leaving everything as it was, the statement grid's
// cells, gestures and record events, and the multiple-match groups (with a
// process killed at each write of a group change).
//
// The sample's batch posted (1001, 250.00, and 1002, -75.50) and the
// sample statement imported: lines 1001 and 1002 matched to their
// transactions, the bank charge (-12.00) unmatched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/testing/killed_writer.h"
#include "matching_rules.h"
#include "statement_matching_desk.h"

namespace screens::matching {
namespace {

using namespace testing;

class MatchingByHand : public MatchingEditorTest {
 protected:
  void SetUp() override {
    MatchingEditorTest::SetUp();
    companies_->Module(path_, "batch.qms");
    companies_->Module(path_, "post.qms");
  }
  // The screen with the sample statement imported (Purge off).
  std::unique_ptr<StatementMatchingScreen> Imported(const std::string& desk = "") {
    auto s = Open("P_TDBANK;GENERIC", "ADMIN", desk);
    if (s->control().Item("fecQMPLIN_SWPURGE").Get(ui::props::kValue).Int() != 0)
      Click(*s, "fecQMPLIN_SWPURGE");
    Import(*s, std::string(QM_SOURCE_DIR) + "/modules/sample/statement.csv");
    EXPECT_EQ(Lines(), 3);
    return s;
  }
  // Moves the statement grid to the line of `reference` ("" the charge).
  int Line(MatchingEditor& e, const std::string& reference) {
    for (int row = 1; row <= e.lines().RowCount(); ++row) {
      if (TrimBlanks(e.lines().FieldText(row, e.lines().ColumnOf("REFERENCE"))) == reference) {
        Visit(e, row);
        return row;
      }
    }
    std::string all;
    for (int row = 1; row <= e.lines().RowCount(); ++row)
      all += "[" + e.lines().FieldText(row, e.lines().ColumnOf("REFERENCE")) + "]";
    ADD_FAILURE() << "no line " << reference << " among " << all;
    return 0;
  }
  static int TransactionRow(MatchingEditor& e, const std::string& reference) {
    ui::ViewGrid& g = e.transactions();
    for (int row = 1; row <= g.RowCount(); ++row)
      if (TrimBlanks(g.FieldText(row, g.ColumnOf("REFERENCE"))) == reference) return row;
    return 0;
  }
  // Clicks the "Used" cell of the candidate `reference`.
  void ClickUsed(MatchingEditor& e, const std::string& reference) {
    const int row = TransactionRow(e, reference);
    ASSERT_NE(row, 0) << "no candidate " << reference;
    user_.Cell("avlcQMTRHD", ui::CellAction::kClick, row, e.transactions().ColumnOf("SWUSED"), {},
               e.form().window());
    desktop_.DoEvents();
  }
  void LineCell(MatchingEditor& e, ui::CellAction action, const char* field,
                const std::string& text = {}) {
    user_.Cell("avlcQMRIMP", action, e.lines().current_row(), e.lines().ColumnOf(field), text,
               e.form().window());
    desktop_.DoEvents();
  }
  // A stored field of the statement line `reference`.
  std::string LineOf(const std::string& reference, const char* field) {
    return Filtered("QM0042", "BANKCODE = \"TDBANK\" AND REFERENCE = \"" + reference + "\"", field);
  }
  std::vector<std::string> LineFields(const std::string& reference,
                                      std::initializer_list<const char*> fields) {
    std::vector<std::string> out;
    for (const char* f : fields) out.push_back(LineOf(reference, f));
    return out;
  }
  std::string TransactionOf(const std::string& reference, const char* field) {
    // The cash book keeps references right-aligned in 12.
    return Filtered("QM0018", "BANKCODE = \"TDBANK\" AND REFERENCE = \"" +
                                  std::string(12 - reference.size(), ' ') + reference + "\"",
                    field);
  }
  std::string Bank(const char* field) { return Stored("QM0003", {{"BANKCODE", "TDBANK"}}, field); }
  // The first record of a filter, one field, read by a session of its own.
  std::string Filtered(const char* roto, const std::string& filter, const char* field) {
    auto on = host::testing::SignOnTo(path_, "ADMIN");
    host::client::View v;
    std::string text = "(none)";
    if (on->client.Open(roto, &v).ok() && v.Browse(filter, true).ok() && v.Run(QM_OP_FETCH).ok())
      v.Get(field, &text);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  static std::int64_t Units(const std::string& text) { return AmountUnits(text); }
};

// Part of the cases through the grid: the sample's own matches undone and
// made again, two transactions completing one line, the last unmatch and
// "Multiple", a reconciled and a reversed transaction.
TEST_F(MatchingByHand, SingleMatchesThroughTheGrid) {
  auto s = Imported();
  // The charge is given the total of both transactions (250.00 - 75.50).
  Script("open l QM0042\nbrowse l \"BANKCODE = \\\"TDBANK\\\" AND IMPSTATUS = 5\"\nfetch l\n"
         "put l AMOUNT 174.50\nupdate l\nexpect 0\n");
  const std::int64_t matched0 = Units(Bank("PLINMATCH"));
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    {
      SCOPED_TRACE("unmatching the last transaction of a line");
      Line(e, "1001");
      ClickUsed(e, "1001");
      EXPECT_EQ(LineFields("1001", {"IMPSTATUS", "PREVSTATUS", "STATUS", "UNIQUIFIER", "QMREF"}),
                (std::vector<std::string>{"5", "5", "0", "0", ""}));
      EXPECT_EQ(Units(LineOf("1001", "QMAMOUNT")), 0);
      EXPECT_EQ(TransactionOf("1001", "SWUSED"), "0");
      EXPECT_EQ(TransactionOf("1001", "PLINUNIQ"), "0");
      EXPECT_EQ(Units(Bank("PLINMATCH")), matched0 - 2500000);
      EXPECT_EQ(e.totals().matched, matched0 - 2500000);
    }
    {
      SCOPED_TRACE("equal reference and amount");
      Line(e, "1001");
      ClickUsed(e, "1001");
      EXPECT_EQ(LineFields("1001", {"IMPSTATUS", "STATUS", "PREVSTATUS", "QMREF"}),
                (std::vector<std::string>{"0", "1", "0", "1001"}));
      EXPECT_EQ(TransactionOf("1001", "SWUSED"), "1");
      EXPECT_EQ(TransactionOf("1001", "PLINUNIQ"), LineOf("1001", "COUNTER"));
      EXPECT_EQ(Units(Bank("PLINMATCH")), matched0);
      // Unmatched again for the charge below, and 1002 too.
      ClickUsed(e, "1001");
      Line(e, "1002");
      ClickUsed(e, "1002");
      EXPECT_EQ(TransactionOf("1002", "SWUSED"), "0");
    }
    {
      SCOPED_TRACE("a second transaction completing the amount");
      Line(e, "Bank charge");
      ASSERT_EQ(e.transactions().RowCount(), 2);
      ClickUsed(e, "1001");
      EXPECT_EQ(LineOf("Bank charge", "IMPSTATUS"), "1");
      EXPECT_EQ(LineOf("Bank charge", "STATUS"), "2");
      ClickUsed(e, "1002");
      EXPECT_EQ(LineOf("Bank charge", "IMPSTATUS"), "6");
      EXPECT_EQ(LineOf("Bank charge", "STATUS"), "1");
      EXPECT_EQ(LineOf("Bank charge", "ALLOCCOUNT"), "2");
      EXPECT_EQ(Units(LineOf("Bank charge", "QMAMOUNT")), 1745000);
      EXPECT_EQ(Units(Bank("PLINMATCH")), e.totals().matched);
      // The shown transaction out: "Multiple" stays.
      ClickUsed(e, "1002");
      EXPECT_EQ(LineOf("Bank charge", "QMREF"), "Multiple");
      EXPECT_EQ(LineOf("Bank charge", "IMPSTATUS"), "1");
      ClickUsed(e, "1001");
      EXPECT_EQ(LineOf("Bank charge", "IMPSTATUS"), "5");
      EXPECT_EQ(LineOf("Bank charge", "QMREF"), "");
      EXPECT_EQ(Units(Bank("PLINMATCH")), e.totals().matched);
      EXPECT_EQ(e.form().Item("Amt", 4).Get(ui::props::kCaption).Text(),
                UnitsText(e.totals().matched, 2));
    }
  });
  {
    SCOPED_TRACE("a reconciled transaction: 4, the matched total as it was");
    Script("open t QM0018\nbrowse t \"REFERENCE = \\\"        1001\\\"\"\nfetch t\nput t RECONCILED 1\n"
           "update t\nexpect 0\n");
    WithEditor(*s, [&](MatchingEditor& e) {
      ASSERT_TRUE(loaded_);
      // Reconciled transactions are offered only with "Only Unreconciled" off.
      if (e.form().Item("chkOnlyReconciled").Get(ui::props::kValue).Int() != 0)
        EClick(e, "chkOnlyReconciled");
      Line(e, "1001");
      const std::int64_t before = e.totals().matched, previous = e.totals().previous;
      ClickUsed(e, "1001");
      EXPECT_EQ(LineOf("1001", "IMPSTATUS"), "4");
      EXPECT_EQ(e.totals().matched, before);
      EXPECT_EQ(Units(LineOf("1001", "PREVRECAMT")), 2500000);
      EXPECT_EQ(e.totals().previous, previous + 2500000);
      EXPECT_EQ(Units(Bank("PLINPREV")), e.totals().previous);
    });
  }
  {
    SCOPED_TRACE("a reversed transaction matched: unmatching clears the line's amounts");
    WithEditor(*s, [&](MatchingEditor& e) {
      Line(e, "1002");
      ClickUsed(e, "1002");
      EXPECT_EQ(LineOf("1002", "IMPSTATUS"), "0");
    });
    Script("open t QM0018\nbrowse t \"REFERENCE = \\\"        1002\\\"\"\nfetch t\nput t RECONCILED 3\n"
           "update t\nexpect 0\nopen l QM0042\nbrowse l \"REFERENCE = \\\"1002\\\"\"\nfetch l\n"
           "put l SWFORBATCH 1\nupdate l\nexpect 0\n");
    WithEditor(*s, [&](MatchingEditor& e) {
      ASSERT_TRUE(loaded_);
      Line(e, "1002");
      ClickUsed(e, "1002");
      EXPECT_EQ(Units(LineOf("1002", "QMAMOUNT")), 0);
      EXPECT_EQ(Units(LineOf("1002", "PREVRECAMT")), 0);
      EXPECT_EQ(LineOf("1002", "SWFORBATCH"), "0");
      EXPECT_EQ(LineOf("1002", "IMPSTATUS"), "5");
      EXPECT_EQ(TransactionOf("1002", "SWUSED"), "0");
      // Free now, it is never offered again (nor matched).
      Visit(e, 1);
      Line(e, "1002");
      EXPECT_EQ(TransactionRow(e, "1002"), 0);
    });
  }
}

// A write that fails inside a match or unmatch (each write in turn): the
// line, the transaction, the bank record, the editor's totals and the
// balances panel all as before, and the error shown.
TEST_F(MatchingByHand, AFailedWriteChangesNothing) {
  auto s = Imported();
  const char* writes[] = {"line", "transaction", "bank"};
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    for (const char* failing : writes) {
      for (bool unmatch : {true, false}) {
        SCOPED_TRACE(std::string(failing) + (unmatch ? " unmatch" : " match"));
        if (!unmatch) {
          // 1001 unmatched first, for the match to fail.
          e.before_write = nullptr;
          Line(e, "1001");
          ClickUsed(e, "1001");
          ASSERT_EQ(LineOf("1001", "IMPSTATUS"), "5");
        }
        Line(e, "1001");
        const auto fields = {"IMPSTATUS", "QMAMOUNT", "QMREF", "ALLOCCOUNT"};
        const std::vector<std::string> line = LineFields("1001", fields);
        const std::vector<std::string> transaction = {TransactionOf("1001", "SWUSED"),
                                                      TransactionOf("1001", "PLINUNIQ")};
        const std::string bank = Bank("PLINMATCH");
        const BankTotals totals = e.totals();
        const std::string panel = e.form().Item("Amt", 4).Get(ui::props::kCaption).Text();
        const auto shown = Shown().size();
        e.before_write = [&](const std::string& what) { return what != failing; };
        ClickUsed(e, "1001");
        e.before_write = nullptr;
        EXPECT_EQ(line, LineFields("1001", fields));
        EXPECT_EQ(transaction, (std::vector<std::string>{TransactionOf("1001", "SWUSED"),
                                                         TransactionOf("1001", "PLINUNIQ")}));
        EXPECT_EQ(Bank("PLINMATCH"), bank);
        EXPECT_EQ(e.totals().matched, totals.matched);
        EXPECT_EQ(e.totals().previous, totals.previous);
        EXPECT_EQ(e.form().Item("Amt", 4).Get(ui::props::kCaption).Text(), panel);
        // A failed bank save says so (the stand-in failures post nothing).
        if (std::string(failing) == "bank") {
          ASSERT_GT(Shown().size(), shown);
          EXPECT_EQ(Shown().back(), "Bank not updated successfully.");
        }
        // The line shown is the stored one again.
        EXPECT_EQ(TrimBlanks(e.line_source().FieldValue("IMPSTATUS").Text()), line[0]);
        if (!unmatch) {
          // Matched again for the next round.
          Line(e, "1001");
          ClickUsed(e, "1001");
        }
      }
    }
  });
}

// A click on a transaction another line holds (another user matched it
// after it was shown): the statement grid narrows to that line and
// nothing changes.
TEST_F(MatchingByHand, ATransactionOfAnotherLineNarrowsTheGrid) {
  auto s = Imported();
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    Line(e, "1001");
    ClickUsed(e, "1001");
    Line(e, "Bank charge");
    ASSERT_NE(TransactionRow(e, "1001"), 0);
    const std::string counter = LineOf("1001", "COUNTER");
    Script("open t QM0018\nbrowse t \"REFERENCE = \\\"        1001\\\"\"\nfetch t\nput t SWUSED 1\n"
           "put t SWPLIN True\nput t PLINUNIQ " + counter + "\nupdate t\nexpect 0\n");
    const std::string matched = Bank("PLINMATCH");
    ClickUsed(e, "1001");
    EXPECT_EQ(LineOf("Bank charge", "IMPSTATUS"), "5");
    EXPECT_EQ(TransactionOf("1001", "PLINUNIQ"), counter);
    EXPECT_EQ(Bank("PLINMATCH"), matched);
    ASSERT_EQ(e.lines().RowCount(), 1);
    EXPECT_EQ(TrimBlanks(e.line_source().FieldValue("REFERENCE").Text()), "1001");
  });
}

}  // namespace
}  // namespace screens::matching
