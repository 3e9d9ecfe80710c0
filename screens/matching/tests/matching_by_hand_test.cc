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

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/db/database.h"
#include "host/db/write_observer.h"
#include "host/runtime/links.h"
#include "host/testing/company.h"
#include "host/testing/killed_writer.h"
#include "screens/matching/matching_rules.h"
#include "screens/matching/line_details_form.h"
#include "screens/framework/shell.h"
#include "statement_matching_desk.h"

namespace screens::matching {
namespace {

using namespace testing;

class MatchingByHand : public MatchingEditorTest {
 protected:
  void SetUp() override {
    MatchingEditorTest::SetUp();
    UseCompany("posted.db");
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
  // The line 1001 as a cash book entry (entry type 0), before the editor opens.
  void MiscellaneousLine1001() {
    Script("open l QM0042\nbrowse l \"REFERENCE = \\\"1001\\\"\"\nfetch l\nput l IENTRYTYPE 0\n"
           "update l\nexpect 0\n");
  }
  // The tax group typed on the line 1001; false when the line does not take it.
  bool TypeTaxGroupOn1001(MatchingEditor& e, const std::string& group) {
    Line(e, "1001");
    LineCell(e, ui::CellAction::kType, "TAXGROUP", group);
    EXPECT_EQ(LineOf("1001", "TAXGROUP"), group) << ::testing::PrintToString(Shown());
    return LineOf("1001", "TAXGROUP") == group;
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

// The transaction's update refused by its view (another session holds
// the transaction locked: 30010): the line, the transaction, the bank record, the
// editor's totals and the balances panel as before.
TEST_F(MatchingByHand, ATransactionTheViewRefusesChangesNothing) {
  auto s = Imported();
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    Line(e, "1001");
    const auto fields = {"IMPSTATUS", "QMAMOUNT", "QMREF", "ALLOCCOUNT"};
    const std::vector<std::string> line = LineFields("1001", fields);
    const std::string bank = Bank("PLINMATCH");
    const BankTotals totals = e.totals();
    const std::string panel = e.form().Item("Amt", 4).Get(ui::props::kCaption).Text();
    auto other = host::testing::SignOnTo(path_, "ADMIN");
    host::client::View held;
    ASSERT_TRUE(other->client.Open("QM0018", &held).ok());
    ASSERT_TRUE(held.Browse("REFERENCE = \"        1001\"", true).ok());
    ASSERT_TRUE(held.Run(QM_OP_FETCH_LOCK).ok());
    const auto shown = Shown().size();
    ClickUsed(e, "1001");
    EXPECT_EQ(LineFields("1001", fields), line);
    EXPECT_EQ(TransactionOf("1001", "SWUSED"), "1");
    EXPECT_EQ(Bank("PLINMATCH"), bank);
    EXPECT_EQ(e.totals().matched, totals.matched);
    EXPECT_EQ(e.form().Item("Amt", 4).Get(ui::props::kCaption).Text(), panel);
    const auto texts = ShownSince(shown);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "the record is locked by another session");
    held.Run(QM_OP_UNLOCK);
  });
}

// The Filter button (option 6) opens the cash book filter; an amount of
// 250.00 leaves the one candidate of that amount, and a Clear brings both
// back.
TEST_F(MatchingByHand, TheCashBookFilterNarrowsTheCandidates) {
  auto s = Imported();
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    for (const char* reference : {"1001", "1002"}) {
      Line(e, reference);
      ClickUsed(e, reference);
    }
    Pick(e, "lOptions", kOptionNoMatch);
    Line(e, "Bank charge");
    ASSERT_EQ(e.transactions().RowCount(), 2);
    ASSERT_TRUE(e.form().Item("APP_Filter_Button").EffectiveVisible());
    user_.Click("APP_Filter_Button", ui::kNoIndex, e.form().window());
    user_.Click("chkAmount");
    user_.Type("fecAmount", "250", 0);
    user_.Click("App_OK_Button");
    desktop_.DoEvents();
    EXPECT_TRUE(s->state().cash_filter.ExtraFilterActive);
    EXPECT_EQ(s->state().cash_filter.ExtraFilter, " AND (BANKAMOUNT = 250)");
    ASSERT_EQ(e.transactions().RowCount(), 1);
    EXPECT_NE(TransactionRow(e, "1001"), 0);
    EXPECT_EQ(e.form().Item("APP_Filter_Button").Get(ui::props::kCaption).Text(), "Filter Active");
    user_.Click("APP_Filter_Button", ui::kNoIndex, e.form().window());
    user_.Click("App_Clear_Button");
    user_.Click("APP_Close_Button");
    desktop_.DoEvents();
    EXPECT_FALSE(s->state().cash_filter.ExtraFilterActive);
    EXPECT_EQ(e.transactions().RowCount(), 2);
    // The cash book's Go clears the filter and selects the line's own
    // candidates again.
    user_.Click("APP_Filter_Button", ui::kNoIndex, e.form().window());
    user_.Click("chkAmount");
    user_.Type("fecAmount", "250", 0);
    user_.Click("App_OK_Button");
    desktop_.DoEvents();
    ASSERT_EQ(e.transactions().RowCount(), 1);
    user_.Click("cmdGo_QMTRHD", ui::kNoIndex, e.form().window());
    desktop_.DoEvents();
    EXPECT_FALSE(s->state().cash_filter.ExtraFilterActive);
    EXPECT_EQ(s->state().cash_filter.ExtraFilter, "");
    EXPECT_EQ(e.form().Item("APP_Filter_Button").Get(ui::props::kCaption).Text(), "Filter ");
    EXPECT_EQ(e.transactions().RowCount(), 2);
  });
  // The editor starts with the filter reset: nothing ticked, the range
  // from 1 January 1980 to the session date, the filter off.
  s->state().cash_filter.choices.amount = true;
  s->state().cash_filter.ExtraFilterActive = true;
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    const CashBookFilterState& kept = s->state().cash_filter;
    EXPECT_FALSE(kept.choices.amount);
    EXPECT_FALSE(kept.ExtraFilterActive);
    EXPECT_EQ(kept.choices.from.ymd, 19800101);
    EXPECT_EQ(kept.choices.to.ymd, 20260302);
    EXPECT_EQ(kept.bank, "TDBANK");
  });
}

// The posting period of a line: frmDate offers the ledger of the line's
// entry type; a period picked is stored, none picked writes nothing. The
// optional fields open on Batch Header.
TEST_F(MatchingByHand, ThePostingPeriodAndOptionalFieldsForms) {
  auto s = Imported();
  Script("open l QM0042\nbrowse l \"REFERENCE = \\\"1001\\\"\"\nfetch l\nput l IENTRYTYPE 2\n"
         "update l\nexpect 0\n");
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    const int row = Line(e, "Bank charge");
    const std::string period = LineOf("Bank charge", "PERIOD");
    std::string ledger, shown;
    auto open_period = [&] {
      user_.Cell("avlcQMRIMP", ui::CellAction::kClick, e.lines().current_row(),
                 e.lines().ColumnOf("FISCYR"), {}, e.form().window());
      user_.Call([&] {
        ui::Form* f = desktop_.top_modal();
        if (f == nullptr) return;
        shown = f->name();
        ledger = f->Item("fecQMRIMP_YEARPERIOD").Get("Ledger").Text();
      });
    };
    open_period();
    user_.Click("APP_Close_Button");
    desktop_.DoEvents();
    EXPECT_EQ(shown, "frmDate");
    EXPECT_EQ(ledger, "QM");
    EXPECT_FALSE(e.sub_dialog_changed());
    EXPECT_EQ(LineOf("Bank charge", "PERIOD"), period);
    const std::string other = period == "04" ? "2026-05" : "2026-04";
    open_period();
    user_.Type("fecQMRIMP_YEARPERIOD", other);
    user_.Click("APP_Close_Button");
    desktop_.DoEvents();
    EXPECT_EQ(LineOf("Bank charge", "FISCYR"), "2026");
    EXPECT_EQ(LineOf("Bank charge", "PERIOD"), other.substr(5));
    EXPECT_EQ(TrimBlanks(e.lines().CellText(row, e.lines().ColumnOf("FISCYR"))),
              "2026 - " + other.substr(5));
    // An A/R line offers the A/R periods.
    Line(e, "1001");
    ledger.clear();
    open_period();
    user_.Click("APP_Close_Button");
    desktop_.DoEvents();
    EXPECT_EQ(ledger, "AR");
    // The optional fields: Batch Header first.
    Line(e, "Bank charge");
    std::string location;
    user_.Cell("avlcQMRIMP", ui::CellAction::kButton, e.lines().current_row(),
               e.lines().ColumnOf("PROCESSCMD"), {}, e.form().window());
    user_.Call([&] {
      ui::Form* f = desktop_.top_modal();
      if (f == nullptr) return;
      location = f->name();
      if (f->Find("lLocation") != nullptr) {
        const ui::Control& list = f->Item("lLocation");
        const int at = list.Get(ui::props::kListIndex).Int();
        location += ":" + (at >= 0 && at < static_cast<int>(list.items().size())
                               ? list.items()[static_cast<std::size_t>(at)] : std::string("?"));
      }
    });
    user_.Click("APP_Close_Button");
    desktop_.DoEvents();
    EXPECT_EQ(location, "frmOpt:Batch Header") << ::testing::PrintToString(Shown());
  });
}

// The tax form of a line (tax tracking on): the group's authorities in
// both grids, tax included refused for an authority that does not allow
// it, an entry class kept on the line after Close.
TEST_F(MatchingByHand, TheTaxFormOfALine) {
  {
    auto on = host::testing::SignOnTo(path_, "ADMIN");
    host::client::View a;
    ASSERT_TRUE(on->client.Open("TX0002", &a).ok());
    ASSERT_TRUE(a.Put("AUTHORITY", "PST").ok() && a.Run(QM_OP_READ).ok());
    ASSERT_TRUE(a.Put("INCLUDABLE", "0").ok() && a.Run(QM_OP_UPDATE).ok());
  }
  auto s = Imported();
  MiscellaneousLine1001();
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    ASSERT_TRUE(TypeTaxGroupOn1001(e, "ONT"));
    std::vector<std::string> authorities;
    const auto boxes = user_.boxes_asked().size();
    const auto errors = Shown().size();
    user_.Cell("avlcQMRIMP", ui::CellAction::kButton, e.lines().current_row(),
               e.lines().ColumnOf("TAXGROUP"), {}, e.form().window());
    user_.Call([&] {
      ui::Form* f = desktop_.top_modal();
      if (f == nullptr || f->name() != "frmTax") return;
      for (int row = 1; row <= 5; ++row)
        if (f->Item("lblTaxAuth_TAX", row).Get(ui::props::kVisible).Bool())
          authorities.push_back(f->Item("lblTaxAuth_TAX", row).Get(ui::props::kCaption).Text());
    });
    user_.Click("chkTaxIncl_TAX", 2);
    user_.Cell("tabDetail", ui::CellAction::kClick, 1);
    user_.Type("fecTaxClass_Tax_Header", "2", 1);
    user_.Click("APP_Close_Button");
    desktop_.DoEvents();
    EXPECT_EQ(authorities, (std::vector<std::string>{"Goods and Services Tax", "Provincial Sales Tax"}));
    std::vector<std::string> said = BoxesSince(boxes);
    for (const auto& t : ShownSince(errors)) said.push_back(t);
    EXPECT_NE(std::find(said.begin(), said.end(),
                        "Invalid input. Tax Authority PST does not allow included taxes."),
              said.end())
        << ::testing::PrintToString(said);
    EXPECT_EQ(LineOf("1001", "SWTAXINCL2"), "0");
    EXPECT_EQ(LineOf("1001", "HTAXCLASS1"), "2");
  }, [](MatchingState& st) { st.TaxTracking = true; });
}

TEST(LineDetails, TheSelectionsFilter) {
  EXPECT_EQ(DetailsLineFilter("TDBANK", "", 0, ""), "BANKCODE = \"TDBANK\" AND COUNTER > 0");
  EXPECT_EQ(DetailsLineFilter("TDBANK", "A\"B", 6, "FEES"),
            "BANKCODE = \"TDBANK\" AND REFERENCE = \"A\\\"B\" AND COUNTER > 0 AND IMPSTATUS = 5"
            " AND CATEGORY = \"FEES\"");
  EXPECT_EQ(DetailsLineFilter("B", "", 9, ""), "BANKCODE = \"B\" AND COUNTER > 0 AND (IMPSTATUS = 7 OR IMPSTATUS = 5)");
  EXPECT_EQ(DetailsLineFilter("B", "", 10, ""), "BANKCODE = \"B\" AND COUNTER > 0 AND SWFORBATCH = 2");
}

// The details form (F9) on the sample's lines: a posted line's defaults
// and batch mark disabled, the variance of an unmatched line, the tax
// controls hidden without tax tracking, a reference outside the selection
// not found, an A/P line with a positive amount put back to type 0, and
// the batch mark never set above 1.
TEST_F(MatchingByHand, TheDetailsForm) {
  auto s = Imported();
  Script("open l QM0042\nbrowse l \"REFERENCE = \\\"1002\\\"\"\nfetch l\nput l SWPOSTTOQM 1\n"
         "put l IMPSTATUS 8 noverify\nupdate l\nexpect 0\n"
         "browse l \"REFERENCE = \\\"1001\\\"\"\nfetch l\nput l IENTRYTYPE 1\nupdate l\nexpect 0\n"
         "browse l \"REFERENCE = \\\"Bank charge\\\"\"\nfetch l\nput l SWFORBATCH 0\nupdate l\n"
         "expect 0\n");
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    struct Seen {
      bool shown = false, defaults = false, mark = false, tax = false;
      std::string variance;
    };
    // Opens the form with F9, looks at it, queues `then` (the user's input
    // on it) and closes it.
    auto details = [&](const std::function<void()>& then = {}) {
      Seen seen;
      user_.Key(120, 0, "avlcQMRIMP", e.form().window());
      user_.Call([&] {
        ui::Form* f = desktop_.top_modal();
        if (f == nullptr || f->name() != "frmImpDtl") return;
        seen.shown = true;
        seen.defaults = f->Item("frameDefaults").Get(ui::props::kEnabled).Bool();
        seen.mark = f->Item("fecQMRIMP_SWFORBATCH").Get(ui::props::kEnabled).Bool();
        seen.tax = f->Item("fecQMRIMP_TAXGROUP").Get(ui::props::kVisible).Bool();
        seen.variance = f->Item("lblVariance").Get(ui::props::kCaption).Text();
      });
      if (then) then();
      user_.Click("APP_Close_Button");
      desktop_.DoEvents();
      return seen;
    };
    Line(e, "1002");
    Seen posted = details();
    EXPECT_TRUE(posted.shown);
    EXPECT_FALSE(posted.defaults);
    EXPECT_FALSE(posted.mark);
    EXPECT_FALSE(posted.tax);
    Line(e, "Bank charge");
    const std::string mark = LineOf("Bank charge", "SWFORBATCH");
    Seen open = details([&] { user_.Type("fecQMRIMP_SWFORBATCH", "2"); });
    EXPECT_TRUE(open.defaults);
    EXPECT_EQ(open.variance, "0.00");
    EXPECT_EQ(mark, "0");
    EXPECT_EQ(LineOf("Bank charge", "SWFORBATCH"), "1");
    // 3 as well, from 0: the mark is put back to 1 (a refusal would keep 0).
    details([&] {
      user_.Type("fecQMRIMP_SWFORBATCH", "0");
      user_.Type("fecQMRIMP_SWFORBATCH", "3");
    });
    EXPECT_EQ(LineOf("Bank charge", "SWFORBATCH"), "1");
    {
      SCOPED_TRACE("an A/P line with a positive amount");
      Line(e, "1001");
      const auto shown = Shown().size();
      details();
      const auto texts = ShownSince(shown);
      EXPECT_NE(std::find(texts.begin(), texts.end(), "AP line must have a payment amount."), texts.end())
          << ::testing::PrintToString(texts);
      EXPECT_EQ(LineOf("1001", "IENTRYTYPE"), "0");
    }
    {
      SCOPED_TRACE("a reference outside the selection (option 6) is not found");
      Pick(e, "lOptions", kOptionNoMatch);
      Line(e, "Bank charge");
      const auto shown = Shown().size();
      details([&] { user_.Type("fecQMRIMP_REFERENCE", "1001"); });
      const auto texts = ShownSince(shown);
      EXPECT_NE(std::find(texts.begin(), texts.end(),
                          "Reference 1001 was not found for the selected range."),
                texts.end())
          << ::testing::PrintToString(texts);
      EXPECT_EQ(TrimBlanks(e.line_source().FieldValue("REFERENCE").Text()), "Bank charge");
    }
  });
}

// The details form's posting period: the ledger of the line's entry type
// (an A/R line the A/R periods); a period picked is a change, kept on
// closing.
TEST_F(MatchingByHand, TheDetailsFormPicksThePeriodFromTheLinesLedger) {
  auto s = Imported();
  Script("open l QM0042\nbrowse l \"REFERENCE = \\\"1001\\\"\"\nfetch l\nput l IENTRYTYPE 2\n"
         "update l\nexpect 0\nbrowse l \"REFERENCE = \\\"Bank charge\\\"\"\nfetch l\n"
         "put l IENTRYTYPE 0\nupdate l\nexpect 0\n");
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    const std::string period = LineOf("Bank charge", "PERIOD");
    const std::string other = period == "04" ? "2026-05" : "2026-04";
    struct Case {
      const char* line;
      const char* ledger;
      std::string typed;  // empty: nothing picked
    };
    const Case cases[] = {{"1001", "AR", ""}, {"Bank charge", "QM", ""}, {"Bank charge", "QM", other}};
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.line) + " " + c.typed);
      Line(e, c.line);
      const std::string stored = LineOf(c.line, "PERIOD");
      std::string ledger;
      bool save_enabled = false;
      user_.Key(120, 0, "avlcQMRIMP", e.form().window());
      if (!c.typed.empty()) user_.Type("fecQMRIMP_YEARPERIOD", c.typed);
      user_.Call([&] {
        ui::Form* f = desktop_.top_modal();
        if (f == nullptr || f->name() != "frmImpDtl") return;
        ledger = f->Item("fecQMRIMP_YEARPERIOD").Get("Ledger").Text();
        save_enabled = f->Item("APP_Save_Button").Get(ui::props::kEnabled).Bool();
      });
      user_.Click("APP_Close_Button");
      desktop_.DoEvents();
      EXPECT_EQ(ledger, c.ledger);
      EXPECT_EQ(save_enabled, !c.typed.empty());
      EXPECT_EQ(LineOf(c.line, "PERIOD"), c.typed.empty() ? stored : c.typed.substr(5));
    }
  });
}

// The details form by the company's ledgers: the miscellaneous code's
// caption, and the entry type and allocation mode only with A/R or A/P;
// read only, it takes nothing that would write.
TEST_F(MatchingByHand, TheDetailsFormFollowsTheLedgers) {
  auto s = Imported();
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    Line(e, "1001");
    struct Case {
      bool receivables, payables;
      const char* caption;
    };
    const Case cases[] = {{true, true, "Misc/Vend/Cust"},
                          {false, true, "Misc/Vendor"},
                          {true, false, "Misc/Customer"},
                          {false, false, "Misc.Code"}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.caption);
      DetailsContext context;
      context.line = &e.line_source();
      context.search = &static_cast<ui::DataSource&>(e.form().Item("dsQMRIMP_SEARCH"));
      context.receivables = c.receivables;
      context.payables = c.payables;
      LineDetailsForm details(*s, context);
      ui::Form& f = details.form();
      EXPECT_EQ(f.Item("fecQMRIMP_MISCCODE").Get(ui::props::kCaption).Text(), c.caption);
      const bool ledgers = c.receivables || c.payables;
      EXPECT_EQ(f.Item("fecQMRIMP_IENTRYTYPE").Get(ui::props::kVisible).Bool(), ledgers);
      EXPECT_EQ(f.Item("fecQMRIMP_AUTOALLOC").Get(ui::props::kVisible).Bool(), ledgers);
    }
    {
      SCOPED_TRACE("read only (a locked bank): no defaults, no batch mark, nothing saved");
      DetailsContext context;
      context.line = &e.line_source();
      context.search = &static_cast<ui::DataSource&>(e.form().Item("dsQMRIMP_SEARCH"));
      context.read_only = true;
      LineDetailsForm details(*s, context);
      EXPECT_FALSE(details.form().Item("frameDefaults").Get(ui::props::kEnabled).Bool());
      EXPECT_FALSE(details.form().Item("fecQMRIMP_SWFORBATCH").Get(ui::props::kEnabled).Bool());
      EXPECT_FALSE(details.Save());
    }
  });
}

// The details form's captions are the screen library's texts; its boxes
// show the line at once.
TEST_F(MatchingByHand, TheDetailsFormCaptionsComeFromTheLibrary) {
  auto s = Imported();
  const auto library = s->screen_resources();
  ASSERT_NE(library, nullptr);
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    Line(e, "1001");
    const std::pair<const char*, std::int32_t> captions[] = {
        {"fecQMRIMP_REFERENCE", 1280}, {"fecQMRIMP_SWPOSTTOQM", 1318}, {"fecQMRIMP_SWFORBATCH", 1279},
        {"frameImported", 1625},       {"frameDefaults", 1626},        {"lblStatus_Caption", 1627},
        {"lblVariance_Caption", 1286}, {"lblBatch", 1320},             {"fecQMRIMP_SRCECODE", 1228},
        {"fecQMRIMP_ACCTID", 1229},    {"fecQMRIMP_TAXCLASS1", 1343},  {"fecQMRIMP_AUTOALLOC", 1306},
        {"APP_Save_Button", 1221},     {"APP_Close_Button", 1026}};
    std::vector<std::string> seen;
    std::string shown;  // the line's QM reference as its box shows it
    user_.Key(120, 0, "avlcQMRIMP", e.form().window());
    user_.Call([&] {
      ui::Form* f = desktop_.top_modal();
      if (f == nullptr || f->name() != "frmImpDtl") return;
      for (const auto& [control, number] : captions)
        seen.push_back(f->Item(control).Get(ui::props::kCaption).Text());
      shown = TrimBlanks(f->Item("fecQMRIMP_QMREF").Get(ui::props::kText).Text());
    });
    user_.Click("APP_Close_Button");
    desktop_.DoEvents();
    EXPECT_EQ(shown, "1001");
    ASSERT_EQ(seen.size(), std::size(captions));
    for (std::size_t i = 0; i < seen.size(); ++i) {
      const std::string expected = library->GetResString(captions[i].second);
      EXPECT_FALSE(expected.empty()) << captions[i].second;
      EXPECT_EQ(seen[i], expected) << captions[i].first;
    }
  });
}

// The descriptions beside the codes: shown when the form opens and when
// a code is typed, cleared for an empty or unknown code.
TEST_F(MatchingByHand, TheDetailsFormDescribesTheCodes) {
  auto s = Imported();
  Script("open l QM0042\nbrowse l \"REFERENCE = \\\"Bank charge\\\"\"\nfetch l\nput l IENTRYTYPE 0\n"
         "put l SRCECODE RC\nupdate l\nexpect 0\n");
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    Line(e, "Bank charge");
    struct Case {
      const char* typed;  // nullptr: as the form opens
      std::string shown;
    };
    const Case cases[] = {{nullptr, "Receipts"}, {"PY", "Payments"}, {"", ""}, {"ZZ", ""}};
    std::vector<std::string> seen;
    user_.Key(120, 0, "avlcQMRIMP", e.form().window());
    for (const Case& c : cases) {
      if (c.typed != nullptr) user_.Type("fecQMRIMP_SRCECODE", c.typed);
      user_.Call([&] {
        ui::Form* f = desktop_.top_modal();
        if (f != nullptr && f->name() == "frmImpDtl")
          seen.push_back(f->Item("lblSourceCode_Desc").Get(ui::props::kCaption).Text());
      });
    }
    user_.Click("APP_Close_Button");
    desktop_.DoEvents();
    ASSERT_EQ(seen.size(), std::size(cases));
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], cases[i].shown) << i;
  });
}

// The defaults' finders on the details form: the miscellaneous code's by
// the line's entry type, the reference's over the editor's selection.
TEST_F(MatchingByHand, TheDetailsFormFindersFollowTheLine) {
  auto s = Imported();
  Script("open l QM0042\nbrowse l \"REFERENCE = \\\"1002\\\"\"\nfetch l\nput l IENTRYTYPE 1\n"
         "update l\nexpect 0\nbrowse l \"REFERENCE = \\\"Bank charge\\\"\"\nfetch l\n"
         "put l IENTRYTYPE 2\nupdate l\nexpect 0\nbrowse l \"REFERENCE = \\\"1001\\\"\"\nfetch l\n"
         "put l IENTRYTYPE 0\nupdate l\nexpect 0\n");
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    struct Case {
      const char* line;
      const char* field;
      std::string view, filter;
    };
    const Case cases[] = {
        {"1001", "fecQMRIMP_MISCCODE", "QM0005", ""},
        {"1002", "fecQMRIMP_MISCCODE", "AP0015", ""},
        {"Bank charge", "fecQMRIMP_MISCCODE", "AR0024", ""},
        {"1001", "fecQMRIMP_DISTCODE", "QM0067", ""},
        {"1001", "fecQMRIMP_REFERENCE", "QM0042", "BANKCODE = \"TDBANK\" AND COUNTER > 0"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.line) + " " + c.field);
      Line(e, c.line);
      std::string finder_shown, view, filter;
      user_.Key(120, 0, "avlcQMRIMP", e.form().window());
      user_.Button(c.field, ui::kButtonFinder);
      user_.Call([&] {
        if (desktop_.top_modal() != nullptr) finder_shown = desktop_.top_modal()->name();
      });
      user_.Click("cmdCancel");
      user_.Call([&] {
        ui::Form* f = desktop_.top_modal();
        if (f == nullptr || f->name() != "frmImpDtl") return;
        ui::Finder& finder = static_cast<ui::FieldEditControl&>(f->Item(c.field)).finder();
        view = finder.ViewID;
        filter = finder.Filter;
      });
      user_.Click("APP_Close_Button");
      desktop_.DoEvents();
      EXPECT_EQ(finder_shown, "frmFinder");
      EXPECT_EQ(view, c.view);
      EXPECT_EQ(filter, c.filter);
      // The finder's filter is one its view takes.
      std::string quoted;
      for (const char ch : filter) {
        if (ch == '"' || ch == '\\') quoted += '\\';
        quoted += ch;
      }
      Script("open v " + view + "\nbrowse v \"" + quoted + "\"\nexpect 0\n");
    }
  });
}

// The reference's buttons with an edit pending: Yes saves and moves, No
// moves and leaves the stored line as it was, Cancel stays on the line
// with the edit (closing then keeps it); without an edit a button moves
// without asking.
TEST_F(MatchingByHand, TheDetailsFormStepsThroughTheSelection) {
  auto s = Imported();
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    struct Case {
      const char* name;
      int answer;  // 0: no edit, no question
      bool saved, moved;
    };
    const Case cases[] = {{"yes", ui::kAnswerYes, true, true},
                          {"no", ui::kAnswerNo, false, true},
                          {"cancel", ui::kAnswerCancel, true, false},
                          {"nothing changed", 0, false, true}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      Visit(e, 1);
      const std::string edit = std::string("Seen ") + c.name;
      const auto boxes = user_.boxes_asked().size();
      std::string first, stored, at, comment;
      bool save_enabled = false;
      user_.Key(120, 0, "avlcQMRIMP", e.form().window());
      user_.Click("cmdFirstLine");
      user_.Call([&] {
        first = TrimBlanks(e.line_source().FieldValue("REFERENCE").Text());
        stored = LineOf(first, "COMMENTS");
      });
      if (c.answer != 0) {
        user_.Type("fecQMRIMP_COMMENTS", edit);
        user_.AnswerBox(c.answer);
      }
      user_.Click("cmdLastLine");
      user_.Call([&] {
        ui::Form* f = desktop_.top_modal();
        if (f == nullptr || f->name() != "frmImpDtl") return;
        at = TrimBlanks(e.line_source().FieldValue("REFERENCE").Text());
        comment = TrimBlanks(e.line_source().FieldValue("COMMENTS").Text());
        save_enabled = f->Item("APP_Save_Button").Get(ui::props::kEnabled).Bool();
      });
      user_.Click("APP_Close_Button");
      desktop_.DoEvents();
      ASSERT_EQ(user_.boxes_asked().size(), boxes + (c.answer != 0 ? 1u : 0u));
      if (c.answer != 0) {
        EXPECT_EQ(user_.boxes_asked().back().prompt, "Do you want to save changes?");
      }
      EXPECT_EQ(at != first, c.moved) << at;
      EXPECT_EQ(LineOf(first, "COMMENTS"), c.saved ? edit : stored);
      if (!c.moved) {
        EXPECT_EQ(comment, edit);
        EXPECT_TRUE(save_enabled);
      } else {
        EXPECT_FALSE(save_enabled);
      }
    }
  });
}

// The details form's tax zoom opens the tax form on the line.
TEST_F(MatchingByHand, TheDetailsTaxZoom) {
  auto s = Imported();
  Script("open l QM0042\nbrowse l \"REFERENCE = \\\"Bank charge\\\"\"\nfetch l\nput l IENTRYTYPE 0\n"
         "update l\nexpect 0\n");
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    Line(e, "Bank charge");
    std::string tax;
    user_.Key(120, 0, "avlcQMRIMP", e.form().window());
    user_.Button("fecQMTAX_ZOOM", ui::kButtonZoom);
    user_.Call([&] {
      if (desktop_.top_modal() != nullptr) tax = desktop_.top_modal()->name();
    });
    user_.Click("APP_Close_Button");
    user_.Click("APP_Close_Button");
    desktop_.DoEvents();
    EXPECT_EQ(tax, "frmTax");
  }, [](MatchingState& st) { st.TaxTracking = true; });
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

// The statement grid's gestures on generic.csv's four unmatched lines:
// the batch mark by click and by space (only with option 6 or 2), a line
// in an unposted batch opening its entry in Batch Entry, the tax type
// cycling, the allocation mode following the entry type, the code finder
// on "DEFAULTCODE", and the computed cells.
TEST_F(MatchingByHand, StatementGridGestures) {
  StatementMatchingScreen* s = nullptr;
  auto d = OpenHosted(&s, {});
  const framework::ScreenRow& entry = *framework::FindScreen("AccpacQM1200");
  d->host->Register(entry.program_id,
                    [this, r = &entry](ui::Desktop& dk) { return r->make(*r, dk, libraries_); });
  ASSERT_NE(s, nullptr);
  Import(*s, Sample("generic.csv"));
  // The options the activation made: receipts 6, refunds 3, payments 5.
  Script("open o QM0069\nread o\nexpect 0\nput o ARRCPTALLO 6\nput o ARRFNDALLO 3\n"
         "put o APPAYMALLO 5\nupdate o\nexpect 0\npost o\nexpect 0\n");
  // Lines by reference: CHQ 123 (-1,234.56), DEP-9 (2,500.00), "" the fee
  // (-12.50), 00042 (10.00).
  Script("open l QM0042\nbrowse l \"BANKCODE = \\\"TDBANK\\\" AND REFERENCE = \\\"00042\\\"\"\nfetch l\n"
         "put l SWFORBATCH 2\nput l BATCHID 000001\nput l ENTRYNO 1\nput l TRANSCODE DEFAULTCODE\n"
         "update l\nexpect 0\n");
  const auto tax = [](MatchingState& st) { st.TaxTracking = true; };
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    ui::ViewGrid& g = e.lines();
    auto field = [&](const char* f) { return TrimBlanks(e.line_source().FieldValue(f).Text()); };
    {
      SCOPED_TRACE("the batch mark (shown with option 6): a click and space toggle it");
      Pick(e, "lOptions", kOptionNoMatch);
      Line(e, "DEP-9");
      const std::string first = LineOf("DEP-9", "SWFORBATCH");
      const std::string other = first == "1" ? "0" : "1";
      LineCell(e, ui::CellAction::kClick, "SWFORBATCH");
      EXPECT_EQ(LineOf("DEP-9", "SWFORBATCH"), other);
      user_.Key(ui::kKeySpace, 0, "avlcQMRIMP", e.form().window());
      desktop_.DoEvents();
      EXPECT_EQ(LineOf("DEP-9", "SWFORBATCH"), first);
    }
    {
      SCOPED_TRACE("a line in an unposted batch: its mark opens its entry in Batch Entry");
      Line(e, "00042");
      std::string key;
      user_.Cell("avlcQMRIMP", ui::CellAction::kClick, e.lines().current_row(),
                 e.lines().ColumnOf("SWFORBATCH"), {}, e.form().window());
      user_.Call([&] {
        if (auto* shell = dynamic_cast<framework::ScreenShell*>(d->host->screens().back()))
          key = shell->ObjectKey;
      });
      user_.Close();
      desktop_.DoEvents();
      EXPECT_EQ(LineOf("00042", "SWFORBATCH"), "2");
      EXPECT_EQ(key, "P_QMPLIN0000011");
      // Locked: nothing may be typed.
      LineCell(e, ui::CellAction::kType, "COMMENTS", "typed");
      EXPECT_EQ(LineOf("00042", "COMMENTS"), "");
      Pick(e, "lOptions", kOptionAll);
    }
    {
      SCOPED_TRACE("the tax type of a miscellaneous line cycles 2, 1, 2");
      Script("open l QM0042\nbrowse l \"REFERENCE = \\\"DEP-9\\\"\"\nfetch l\nput l IENTRYTYPE 0\n"
             "update l\nexpect 0\n");
      Visit(e, 1);
      Line(e, "DEP-9");
      const std::string first = LineOf("DEP-9", "CLASSTYPE");
      std::vector<std::string> seen;
      for (int i = 0; i < 3; ++i) {
        LineCell(e, ui::CellAction::kClick, "CLASSTYPE");
        seen.push_back(LineOf("DEP-9", "CLASSTYPE"));
      }
      const std::string other = first == "1" ? "2" : "1";
      EXPECT_EQ(seen, (std::vector<std::string>{other, first, other}));
    }
    {
      SCOPED_TRACE("the entry type sets the allocation mode from the options");
      struct Case {
        const char* reference;
        const char* type;
        const char* mode;
      };
      for (const Case& c : {Case{"DEP-9", "2", "6"}, Case{"CHQ 123", "2", "3"},
                            Case{"CHQ 123", "1", "5"}}) {
        SCOPED_TRACE(std::string(c.reference) + " " + c.type);
        Line(e, c.reference);
        LineCell(e, ui::CellAction::kType, "IENTRYTYPE", c.type);
        ASSERT_EQ(LineOf(c.reference, "IENTRYTYPE"), c.type) << ::testing::PrintToString(Shown());
        EXPECT_EQ(LineOf(c.reference, "AUTOALLOC"), c.mode);
      }
    }
    {
      SCOPED_TRACE("the transaction-code finder stays shut on DEFAULTCODE");
      Line(e, "00042");
      EXPECT_EQ(field("TRANSCODE"), "DEFAULTCODE");
      EXPECT_FALSE(g.ShowFinder(g.ColumnOf("TRANSCODE")));
      EXPECT_EQ(desktop_.top_modal(), nullptr);
    }
    {
      SCOPED_TRACE("computed cells");
      const int row = Line(e, "CHQ 123");
      EXPECT_EQ(g.CellText(row, g.ColumnOf("fldVariance")), "0.00");
      EXPECT_EQ(g.CellText(row, g.ColumnOf("AMOUNT")), "-1,234.56");
      EXPECT_EQ(g.Format(row, g.ColumnOf("AMOUNT")).fore, kCellRed);
      EXPECT_EQ(g.CellText(row, g.ColumnOf("SHOWSTATUS")), "");
      EXPECT_TRUE(g.Format(row, g.ColumnOf("SHOWSTATUS")).bold);
      const int batched = Line(e, "00042");
      EXPECT_EQ(g.CellText(batched, g.ColumnOf("fldBatchidEntryno")), "000001 - 1");
    }
  }, tax);
}

// The statement lines' record events: deletes and the category offered to
// the rules template.
TEST_F(MatchingByHand, StatementLineRecordEvents) {
  auto s = Imported();
  Import(*s, Sample("generic.csv"));
  Script("open l QM0042\nbrowse l \"BANKCODE = \\\"TDBANK\\\" AND REFERENCE = \\\"00042\\\"\"\nfetch l\n"
         "put l SWFORBATCH 2\nput l BATCHID 000001\nput l ENTRYNO 3\nupdate l\nexpect 0\n"
         "browse l \"BANKCODE = \\\"TDBANK\\\" AND REFERENCE = \\\"DEP-9\\\"\"\nfetch l\n"
         "put l AMOUNT 250\nupdate l\nexpect 0\n"
         // A category of the template for the lines to move to.
         "open d QM0051\ninit d\nput d DFAULTCODE GENERIC\nput d BANKNO 301\n"
         "put d CATEGORY CHEQUES\nput d TRANSCODE DEFAULTCODE\ninsert d\nexpect 0\npost d\nexpect 0\n");
  const std::int32_t lines = Lines();
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    auto del = [&] {
      user_.Key(ui::kKeyDelete, 0, "avlcQMRIMP", e.form().window());
      desktop_.DoEvents();
    };
    {
      SCOPED_TRACE("a line in an unposted batch: 24095 naming batch and entry");
      Line(e, "00042");
      const auto shown = Shown().size();
      del();
      EXPECT_EQ(ShownSince(shown), (std::vector<std::string>{
                                       "Cannot delete this transaction as it exists in an "
                                       "unposted Quillmark batch 000001 3."}));
      EXPECT_EQ(Lines(), lines);
    }
    {
      SCOPED_TRACE("a matched line: refused without a message");
      Line(e, "1001");
      const auto shown = Shown().size();
      const auto boxes = user_.boxes_asked().size();
      del();
      EXPECT_EQ(Shown().size(), shown);
      EXPECT_EQ(user_.boxes_asked().size(), boxes);
      EXPECT_EQ(Lines(), lines);
    }
    {
      SCOPED_TRACE("an unmatched line of 250.00: the imported total lower by 250.00");
      Line(e, "DEP-9");
      const std::int64_t imported = e.totals().imported;
      const auto boxes = user_.boxes_asked().size();
      user_.AnswerBox(ui::kAnswerNo);
      del();
      EXPECT_EQ(BoxesSince(boxes), (std::vector<std::string>{"Are you sure you want to delete this line?"}));
      EXPECT_EQ(Lines(), lines);
      user_.AnswerBox(ui::kAnswerYes);
      del();
      EXPECT_EQ(Lines(), lines - 1);
      EXPECT_EQ(e.totals().imported, imported - 2500000);
      EXPECT_EQ(Units(Bank("PLINIMP")), imported - 2500000);
      EXPECT_EQ(e.form().Item("Amt", 1).Get(ui::props::kCaption).Text(),
                UnitsText(imported - 2500000, 2));
    }
    {
      SCOPED_TRACE("a category from OTHER: 24079, then the added category reported");
      Line(e, "CHQ 123");
      ASSERT_EQ(LineOf("CHQ 123", "CATEGORY"), "OTHER");
      const auto boxes = user_.boxes_asked().size();
      user_.AnswerBox(ui::kAnswerYes);
      user_.AnswerBox(ui::kAnswerNo);
      LineCell(e, ui::CellAction::kType, "CATEGORY", "CHEQUES");
      const auto asked = BoxesSince(boxes);
      ASSERT_EQ(asked.size(), 2u) << ::testing::PrintToString(asked) << ::testing::PrintToString(Shown());
      EXPECT_EQ(asked[0], "You have changed the Category from OTHER to CHEQUES. Do you want to add "
                          "this entry to Category CHEQUES in your rules template GENERIC?");
      EXPECT_EQ(asked[1].rfind("Successfully added Category CHEQUES", 0), 0u) << asked[1];
      EXPECT_EQ(LineOf("CHQ 123", "CATEGORY"), "CHEQUES");
      SCOPED_TRACE("back to OTHER: nothing asked");
      const auto again = user_.boxes_asked().size();
      LineCell(e, ui::CellAction::kType, "CATEGORY", "OTHER");
      EXPECT_EQ(user_.boxes_asked().size(), again);
      EXPECT_EQ(LineOf("CHQ 123", "CATEGORY"), "OTHER");
    }
  });
}

// The multiple mode on generic.csv's lines beside the sample's two free
// transactions (250.00 and -75.50): the line 00042 of 174.50 into new
// group 5, the transactions ticked until the totals agree, a transaction
// of group 5 while group 6 is current, the group deletes and a missing
// group's totals.
class MatchGroups : public MatchingByHand {
 protected:
  std::unique_ptr<StatementMatchingScreen> Prepared() { return GroupReadyBank(); }
  // Multiple mode, answering the new-group question with `answer`.
  void Multiple(MatchingEditor& e, bool create) {
    user_.Click("OptMode", 1, e.form().window());
    if (create) user_.Click("APP_Yes_Button");
    else user_.Click("APP_No_Button");
    desktop_.DoEvents();
  }
  std::string Group(int number, const char* field) {
    return Filtered("QM0070", "BANKCODE = \"TDBANK\" AND UNIQUIFIER = " + std::to_string(number),
                    field);
  }
  static bool Enabled(MatchingEditor& e, const char* name) {
    return e.form().Item(name).Get(ui::props::kEnabled).Bool();
  }
};

TEST_F(MatchGroups, LinesAndTransactionsJoinAGroup) {
  auto s = Prepared();
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    Multiple(e, true);
    ASSERT_EQ(e.current_group(), 5);
    EXPECT_EQ(Group(5, "DESC"), "5 - Multiple");
    EXPECT_EQ(Bank("ZQMTMUNIQ"), "6");
    ASSERT_EQ(e.groups().RowCount(), 1);
    {
      SCOPED_TRACE("the first line into the empty group");
      Line(e, "00042");
      LineCell(e, ui::CellAction::kClick, "SWUSED");
      EXPECT_EQ(Group(5, "DESC"), "5 - 00042");
      EXPECT_EQ(Units(Group(5, "BKAMOUNT")), 1745000);
      EXPECT_EQ(Group(5, "CNTBANK"), "1");
      EXPECT_EQ(Group(5, "STATUS"), "4");
      EXPECT_TRUE(Enabled(e, "App_Batch_Button"));
      EXPECT_EQ(LineFields("00042", {"MTMUNIQ", "IMPSTATUS", "SWMTMERROR", "SWFORBATCH"}),
                (std::vector<std::string>{"5", "8", "1", "1"}));
    }
    {
      SCOPED_TRACE("transactions ticked until the totals agree");
      ASSERT_EQ(e.transactions().RowCount(), 2);
      ClickUsed(e, "1001");
      EXPECT_EQ(Units(Group(5, "QMAMOUNT")), 2500000);
      EXPECT_EQ(Group(5, "STATUS"), "4");
      EXPECT_EQ(TransactionOf("1001", "ZQMTMUNIQ"), "5");
      EXPECT_EQ(TransactionOf("1001", "PLINREF"), "5 - 00042");
      ClickUsed(e, "1002");
      EXPECT_EQ(Units(Group(5, "QMAMOUNT")), 1745000);
      EXPECT_EQ(Group(5, "STATUS"), "0");
      EXPECT_EQ(Group(5, "CNTQM"), "2");
      EXPECT_FALSE(Enabled(e, "App_Batch_Button"));
      EXPECT_EQ(LineFields("00042", {"SWMTMERROR", "SWFORBATCH", "QMREF"}),
                (std::vector<std::string>{"0", "0", ""}));
      EXPECT_EQ(Units(Bank("PLINMATCH")), e.totals().matched);
      // One out again: the difference is back on the line.
      ClickUsed(e, "1002");
      EXPECT_EQ(Group(5, "STATUS"), "4");
      EXPECT_EQ(LineOf("00042", "SWMTMERROR"), "1");
      EXPECT_EQ(TransactionOf("1002", "ZQMTMUNIQ"), "0");
    }
    {
      SCOPED_TRACE("a transaction of group 5 while group 6 is current");
      user_.Cell("avlcQMRIMPMM", ui::CellAction::kZoom, 1, e.groups().ColumnOf("UNIQUIFIER"), {},
                 e.form().window());
      desktop_.DoEvents();
      ASSERT_EQ(e.current_group(), 6);
      ASSERT_NE(TransactionRow(e, "1002"), 0);
      // Another desktop puts it into group 5 meanwhile.
      Script("open t QM0018\nbrowse t \"REFERENCE = \\\"        1002\\\"\"\nfetch t\n"
             "put t ZQMTMUNIQ 5\nupdate t\nexpect 0\n");
      const auto shown = Shown().size();
      ClickUsed(e, "1002");
      EXPECT_EQ(ShownSince(shown), (std::vector<std::string>{
                                       "You are currently in Multiple Match ID 6 and therefore "
                                       "cannot edit Multiple Match ID 5."}));
      EXPECT_EQ(Group(6, "CNTQM"), "0");
      Script("open t QM0018\nbrowse t \"REFERENCE = \\\"        1002\\\"\"\nfetch t\n"
             "put t ZQMTMUNIQ 0\nupdate t\nexpect 0\n");
    }
    {
      SCOPED_TRACE("deleting groups");
      int row5 = 0;
      for (int row = 1; row <= e.groups().RowCount(); ++row)
        if (TrimBlanks(e.groups().FieldText(row, e.groups().ColumnOf("UNIQUIFIER"))) == "5") row5 = row;
      ASSERT_NE(row5, 0);
      user_.Cell("avlcQMRIMPMM", ui::CellAction::kClick, row5, e.groups().ColumnOf("DESC"), {},
                 e.form().window());
      desktop_.DoEvents();
      ASSERT_EQ(e.current_group(), 5);
      auto boxes = user_.boxes_asked().size();
      user_.AnswerBox(ui::kAnswerNo);
      user_.Key(ui::kKeyDelete, 0, "avlcQMRIMPMM", e.form().window());
      desktop_.DoEvents();
      EXPECT_EQ(BoxesSince(boxes), (std::vector<std::string>{
                                       "Are you sure you want to delete Multiple Match ID 5? All "
                                       "matches will be removed."}));
      EXPECT_EQ(Group(5, "CNTBANK"), "1");
      // Posted: refused.
      Script("open g QM0070\nput g BANKCODE TDBANK\nput g UNIQUIFIER 5\nread g\nput g STATUS 1\n"
             "update g\nexpect 0\npost g\nexpect 0\n");
      user_.Cell("avlcQMRIMPMM", ui::CellAction::kClick, row5 == 1 ? 2 : 1, 2, {}, e.form().window());
      user_.Cell("avlcQMRIMPMM", ui::CellAction::kClick, row5, 2, {}, e.form().window());
      desktop_.DoEvents();
      const auto shown = Shown().size();
      user_.Key(ui::kKeyDelete, 0, "avlcQMRIMPMM", e.form().window());
      desktop_.DoEvents();
      EXPECT_EQ(ShownSince(shown), (std::vector<std::string>{
                                       "Cannot delete this Multiple Match ID as it has already "
                                       "been posted."}));
      Script("open g QM0070\nput g BANKCODE TDBANK\nput g UNIQUIFIER 5\nread g\nput g STATUS 4\n"
             "update g\nexpect 0\npost g\nexpect 0\n");
      user_.Cell("avlcQMRIMPMM", ui::CellAction::kClick, row5 == 1 ? 2 : 1, 2, {}, e.form().window());
      user_.Cell("avlcQMRIMPMM", ui::CellAction::kClick, row5, 2, {}, e.form().window());
      desktop_.DoEvents();
      boxes = user_.boxes_asked().size();
      user_.AnswerBox(ui::kAnswerYes);
      user_.Key(ui::kKeyDelete, 0, "avlcQMRIMPMM", e.form().window());
      desktop_.DoEvents();
      EXPECT_EQ(BoxesSince(boxes).size(), 1u);
      EXPECT_EQ(Group(5, "DESC"), "(none)");
      EXPECT_EQ(LineOf("00042", "MTMUNIQ"), "0");
      EXPECT_EQ(TransactionOf("1001", "ZQMTMUNIQ"), "0");
      EXPECT_EQ(Units(Bank("PLINMATCH")), e.totals().matched);
    }
  });
}

// A line of a group that is gone, seen with option 2: zero totals, no
// message.
TEST_F(MatchGroups, AMissingGroupShowsZeroTotals) {
  auto s = Prepared();
  Script("open l QM0042\nbrowse l \"REFERENCE = \\\"00042\\\"\"\nfetch l\nput l MTMUNIQ 99\n"
         "put l IMPSTATUS 1\nupdate l\nexpect 0\n");
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    Pick(e, "lOptions", kOptionMatchedError);
    const auto shown = Shown().size();
    const int row = Line(e, "00042");
    ui::ViewGrid& g = e.lines();
    EXPECT_EQ(g.CellText(row, g.ColumnOf("AMOUNT")), "0.00");
    EXPECT_EQ(g.CellText(row, g.ColumnOf("QMAMOUNT")), "0.00");
    EXPECT_EQ(g.CellText(row, g.ColumnOf("SHOWSTATUS")), "X");
    EXPECT_EQ(Shown().size(), shown);
  });
}

// A line joining a group and a group created, each run in a process killed
// at each of its writes to the lines, groups and banks (and each commit):
// afterwards the group, the line and the bank's counter agree, all changed
// or none.
TEST_F(MatchGroups, AGroupChangeKilledAtEachWrite) {
  namespace fs = std::filesystem;
  struct State {
    std::string line_group, flag, group_lines, group_total, counter, group;
    bool operator==(const State&) const = default;
  };
  const auto read = [&] {
    return State{LineOf("00042", "MTMUNIQ"), LineOf("00042", "SWMTMERROR"), Group(5, "CNTBANK"),
                 Group(5, "BKAMOUNT"), Bank("ZQMTMUNIQ"), Group(5, "DESC")};
  };
  {
    auto s = Prepared();
    s->CloseUIApp();
  }
  sign_ons_.clear();
  const std::string image = [&] {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  const auto restore = [&] {
    fs::remove(path_ + "-wal");
    fs::remove(path_ + "-shm");
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << image;
  };
  // The child's work: the editor on the bank in a desktop of its own.
  const auto run = [&](bool join) {
    return [this, join] {
      auto s = Open("P_TDBANK;GENERIC", "ADMIN", "child");
      bool done = false;
      WithEditor(*s, [&](MatchingEditor& e) {
        if (!loaded_) return;
        Multiple(e, !join);
        if (join) {
          Line(e, "00042");
          LineCell(e, ui::CellAction::kClick, "SWUSED");
          done = TrimBlanks(e.line_source().FieldValue("MTMUNIQ").Text()) == "5";
        } else {
          done = e.current_group() == 5;
        }
      });
      return done;
    };
  };
  for (bool join : {false, true}) {
    SCOPED_TRACE(join ? "a line joins group 5" : "group 5 created");
    restore();
    if (join) {
      // Group 5 made (and kept) first.
      ASSERT_TRUE(run(false)());
      sign_ons_.clear();
    }
    const std::string start = [&] {
      std::ifstream in(path_, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    const State before = read();
    const auto work = run(join);
    const auto log = host::testing::WriteLog(work);
    ASSERT_FALSE(log.empty());
    fs::remove(path_ + "-wal");
    fs::remove(path_ + "-shm");
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << start;
    ASSERT_TRUE(work());
    sign_ons_.clear();
    const State after = read();
    ASSERT_NE(before, after);
    int killed = 0;
    for (std::size_t i = 0; i < log.size(); ++i) {
      const auto& w = log[i];
      const bool mine = w.kind == host::db::WriteKind::kCommit || w.table == "QMRIMP" ||
                        w.table == "QMRIMPMM" || w.table == "QMBANK";
      if (!mine) continue;
      fs::remove(path_ + "-wal");
      fs::remove(path_ + "-shm");
      std::ofstream(path_, std::ios::binary | std::ios::trunc) << start;
      const int n = static_cast<int>(i) + 1;
      const auto outcome = host::testing::RunKilledAtWrite(n, work);
      ASSERT_EQ(outcome, host::testing::KilledOutcome::kKilled) << n;
      ++killed;
      const State now = read();
      EXPECT_TRUE(now == before || now == after)
          << "killed at write " << n << " (" << w.table << "): line group " << now.line_group
          << ", group lines " << now.group_lines << ", counter " << now.counter;
    }
    EXPECT_GT(killed, 2);
  }
}

// Two desktops on one bank: the second holds it read only and creates no
// group while the first has it; afterwards it draws the next number.
TEST_F(MatchGroups, TwoDesktopsNeverDrawOneNumber) {
  auto a = Prepared();
  WithEditor(*a, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    Multiple(e, true);
    EXPECT_EQ(e.current_group(), 5);
    auto b = Open("P_TDBANK;GENERIC", "ADMIN", "other");
    EXPECT_TRUE(b->state().ReadOnly);
    WithEditor(*b, [&](MatchingEditor& other) {
            user_.Click("OptMode", 1, other.form().window());
      desktop_.DoEvents();
      other.CreateMultipleMatchGroup();
      EXPECT_EQ(other.current_group(), 5) << "the read-only editor only shows group 5";
    });
    b->CloseUIApp();
  });
  EXPECT_EQ(Bank("ZQMTMUNIQ"), "6");
  a->CloseUIApp();
  auto b = Open("P_TDBANK;GENERIC", "ADMIN", "other");
  ASSERT_FALSE(b->state().ReadOnly);
  WithEditor(*b, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    EClick(e, "OptMode", 1);  // group 5 stands: nothing asked
    e.CreateMultipleMatchGroup();
    EXPECT_EQ(e.current_group(), 6);
  });
  EXPECT_EQ(Bank("ZQMTMUNIQ"), "7");
  EXPECT_EQ(Group(6, "DESC"), "6 - Multiple");
}

// A group line's cash book reference, typed with option 2: only a
// transaction of its own group is taken.
TEST_F(MatchGroups, AGroupLinesReferenceComesFromItsGroup) {
  auto s = Prepared();
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    Multiple(e, true);
    Line(e, "00042");
    LineCell(e, ui::CellAction::kClick, "SWUSED");
    ClickUsed(e, "1001");
    ASSERT_EQ(LineOf("00042", "SWMTMERROR"), "1");
  });
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    Pick(e, "lOptions", kOptionMatchedError);
    Line(e, "00042");
    ASSERT_EQ(TrimBlanks(e.line_source().FieldValue("MTMUNIQ").Text()), "5");
    struct Case {
      const char* typed;
      const char* message;  // nullptr: taken
      const char* stored;
    };
    const Case cases[] = {
        {"1002", "Invalid Reference entered. ", ""},
        {"1001", nullptr, "1001"},
        {" ", "QM Reference cannot be blank for Multiple Match ID 5", "1001"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.typed);
      const auto shown = Shown().size();
      LineCell(e, ui::CellAction::kType, "QMREF", c.typed);
      const auto texts = ShownSince(shown);
      if (c.message == nullptr) {
        EXPECT_TRUE(texts.empty()) << ::testing::PrintToString(texts);
      } else {
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.front(), c.message);
      }
      EXPECT_EQ(LineOf("00042", "QMREF"), c.stored);
      EXPECT_EQ(TrimBlanks(e.lines().FieldText(e.lines().current_row(), e.lines().ColumnOf("QMREF"))),
                c.stored);
    }
  });
}

// The screens the grid's cell buttons open, with their keys: the rules
// screen on the line's rule (65 characters), the source codes and the
// distribution sets on the code left-aligned in 65.
TEST_F(MatchingByHand, TheCellButtonsOpenTheirScreens) {
  StatementMatchingScreen* s = nullptr;
  auto d = OpenHosted(&s, {});
  for (const char* deliverable : {"AccpacQM6203", "AccpacQM4300", "AccpacQM4400"}) {
    const framework::ScreenRow& row = *framework::FindScreen(deliverable);
    d->host->Register(row.program_id,
                      [this, r = &row](ui::Desktop& dk) { return r->make(*r, dk, libraries_); });
  }
  ASSERT_NE(s, nullptr);
  Import(*s, Sample("generic.csv"));
  Script("open l QM0042\nbrowse l \"REFERENCE = \\\"DEP-9\\\"\"\nfetch l\nput l IENTRYTYPE 0\n"
         "update l\nexpect 0\n");
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    Line(e, "DEP-9");
    auto field = [&](const char* f) { return TrimBlanks(e.line_source().FieldValue(f).Text()); };
    const auto pad = [](std::string text, std::size_t width) {
      text.resize(width, ' ');
      return text;
    };
    struct Case {
      const char* column;
      std::string key;
    };
    const Case cases[] = {
        {"CATEGORY", pad("GENERIC", 12) + pad(field("CATEGORY"), 12) + pad(field("TRANSCODE"), 30) +
                         " " + pad(field("DFAULTUNIQ"), 10)},
        {"SRCECODE", pad(field("SRCECODE"), 65)},
        {"DISTCODE", pad(field("DISTCODE"), 65)},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.column);
      std::string key;
      user_.Cell("avlcQMRIMP", ui::CellAction::kButton, e.lines().current_row(),
                 e.lines().ColumnOf(c.column), {}, e.form().window());
      user_.Call([&] {
        if (auto* shell = dynamic_cast<framework::ScreenShell*>(d->host->screens().back()))
          key = shell->ObjectKey;
      });
      user_.Close();
      desktop_.DoEvents();
      EXPECT_EQ(key, c.key);
    }
  });
}

// The description columns: each line's transaction code and account
// described from the line's lookups (the code's QM0050 row, the account of
// the ledger in use), an unknown code described by nothing.
TEST_F(MatchingByHand, TheLinesDescribeTheirCodesAndAccounts) {
  auto s = Imported();
  const bool gl = s->main().applications().gl;
  const char* accounts = gl ? "GL0001" : "QM0046";
  const std::string account = Filtered(accounts, "", "ACCTID");
  ASSERT_NE(account, "(none)");
  Script("open l QM0042\nbrowse l \"REFERENCE = \\\"1001\\\"\"\nfetch l\nput l IENTRYTYPE 0\n"
         "put l ACCTID \"" + account + "\"\nupdate l\nexpect 0\n"
         "open m QM0042\nbrowse m \"REFERENCE = \\\"1002\\\"\"\nfetch m\nput m TRANSCODE ZZZ\n"
         "update m\nexpect 0\n"
         "open c QM0050\ninit c\nput c BANKNO 301\nput c TRANSCODE DEP\n"
         "put c DESC \"Deposit at the bank\"\ninsert c\nexpect 0\n");
  const std::string described =
      Filtered(accounts, "ACCTID = \"" + account + "\"", gl ? "ACCTDESC" : "TEXTDESC");
  ASSERT_FALSE(described.empty());
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    ui::ViewGrid& g = e.lines();
    for (int row = 1; row <= g.RowCount(); ++row) {
      const std::string reference = TrimBlanks(g.FieldText(row, g.ColumnOf("REFERENCE")));
      SCOPED_TRACE(reference);
      const std::string code = TrimBlanks(g.FieldText(row, g.ColumnOf("TRANSCODE")));
      const std::string code_text = Filtered(
          "QM0050", "BANKNO = 301 AND TRANSCODE = \"" + code + "\"", "DESC");
      EXPECT_EQ(g.CellText(row, g.ColumnOf("TRANSDESC")), code_text == "(none)" ? "" : code_text);
      if (reference == "1001") EXPECT_EQ(g.CellText(row, g.ColumnOf("TRANSDESC")), "Deposit at the bank");
      if (reference == "1002") EXPECT_EQ(g.CellText(row, g.ColumnOf("TRANSDESC")), "");
      EXPECT_EQ(g.CellText(row, g.ColumnOf("ACCTDESC")), reference == "1001" ? described : "");
    }
  });
}

// A transaction's Bank Amount narrows the statement grid to the lines of
// that amount (key 7) and leaves the candidates as they were; a
// read-only editor takes the jump too.
TEST_F(MatchingByHand, ATransactionsAmountNarrowsTheLines) {
  auto s = Imported();
  for (bool read_only : {false, true}) {
    SCOPED_TRACE(read_only);
    WithEditor(*s, [&](MatchingEditor& e) {
      ASSERT_TRUE(loaded_);
      if (!read_only) {
        for (const char* reference : {"1001", "1002"}) {
          Line(e, reference);
          ClickUsed(e, reference);
        }
      }
      Line(e, "Bank charge");
      const int row = TransactionRow(e, "1002");
      ASSERT_NE(row, 0);
      user_.Cell("avlcQMTRHD", ui::CellAction::kClick, row, e.transactions().ColumnOf("BANKAMOUNT"),
                 {}, e.form().window());
      desktop_.DoEvents();
      EXPECT_EQ(e.line_filter(), "BANKCODE = \"TDBANK\" AND COUNTER < 2000000  AND AMOUNT = -75.5");
      ASSERT_EQ(e.lines().RowCount(), 1);
      EXPECT_EQ(TrimBlanks(e.lines().FieldText(1, e.lines().ColumnOf("REFERENCE"))), "1002");
      EXPECT_EQ(e.line_source().Get(ui::props::kOrder).Int(), 7);
      EXPECT_EQ(e.transactions().RowCount(), 2);
      EXPECT_EQ(LineOf("1002", "IMPSTATUS"), "5");
    }, [&](MatchingState& st) { st.ReadOnly = read_only; });
  }
}

// The line search: its finder lists the bank's lines; a pick moves the
// grid to the line, a line outside the selection narrows the grid to it,
// and a line of a group seen in single mode switches to multiple mode on
// its group.
TEST_F(MatchGroups, TheLineSearch) {
  auto s = Prepared();
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    std::string filter;
    const auto search = [&](const std::string& reference) {
      filter.clear();
      user_.Button("fecQMRIMP_SEARCH", ui::kButtonFinder, ui::kNoIndex, e.form().window());
      user_.Call([&, reference] {
        ui::Form* f = desktop_.top_modal();
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->name(), "frmFinder");
        const auto& rows = f->Item("lstRows").items();
        for (std::size_t i = 0; i < rows.size(); ++i) {
          if (TrimBlanks(rows[i].substr(0, rows[i].find(" | "))) == reference) {
            user_.Cell("lstRows", ui::CellAction::kClick, static_cast<int>(i));
            user_.Click("cmdSelect");
            return;
          }
        }
        ADD_FAILURE() << "no row " << reference;
        user_.Click("cmdCancel");
      });
      desktop_.DoEvents();
    };
    const auto current = [&] {
      return TrimBlanks(e.line_source().FieldValue("REFERENCE").Text());
    };
    search("DEP-9");
    EXPECT_EQ(current(), "DEP-9");
    EXPECT_EQ(e.lines().RowCount(), 4);
    // Outside the selection (No Match shows none of the matched lines):
    // the grid narrows to the line.
    Script("open l QM0042\nbrowse l \"REFERENCE = \\\"CHQ 123\\\"\"\nfetch l\nput l IMPSTATUS 0\n"
           "update l\nexpect 0\n");
    Pick(e, "lOptions", kOptionNoMatch);
    search("CHQ 123");
    EXPECT_EQ(current(), "CHQ 123");
    EXPECT_EQ(e.lines().RowCount(), 1);
    // A line of group 5 in single mode: multiple mode on group 5.
    Pick(e, "lOptions", kOptionAll);
    Multiple(e, true);
    ASSERT_EQ(e.current_group(), 5);
    Line(e, "00042");
    LineCell(e, ui::CellAction::kClick, "SWUSED");
    ASSERT_EQ(LineOf("00042", "MTMUNIQ"), "5");
    user_.Click("OptMode", 0, e.form().window());
    desktop_.DoEvents();
    ASSERT_FALSE(e.multiple());
    search("00042");
    EXPECT_TRUE(e.multiple());
    EXPECT_EQ(e.current_group(), 5);
    EXPECT_EQ(current(), "00042");
  });
}

// The layout: the form kept at its least size, the buttons on the bottom
// row with Close and Refresh at the right, the splitter scaled with the
// height and dragged only between its limits, both frames following it.
TEST_F(MatchingEditorTest, TheLayoutAndTheSplitter) {
  auto s = Open("P_TDBANK;GENERIC");
  Import(*s, Sample("generic.csv"));
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    ui::Form& f = e.form();
    const auto check = [&](const char* when) {
      SCOPED_TRACE(when);
      const ui::Control& bar = f.Item("pnlSplitter");
      const ui::Control& close = f.Item("APP_Close_Button");
      const ui::Control& cash = f.Item("frameQuillmark");
      const ui::Control& import = f.Item("frameImport");
      EXPECT_EQ(close.Top(), f.Height() - close.Height() - 90);
      EXPECT_EQ(close.Left(), f.Width() - 90 - close.Width());
      EXPECT_EQ(f.Item("APP_Refresh_Button").Left(), close.Left() - 90 - close.Width());
      EXPECT_EQ(f.Item("APP_Print_Button").Top(), close.Top());
      EXPECT_GE(bar.Top(), 2115);
      EXPECT_LE(bar.Top(), close.Top() - 1350);
      EXPECT_EQ(cash.Top(), bar.Top() + bar.Height());
      EXPECT_EQ(cash.Top() + cash.Height(), close.Top() - 100);
      EXPECT_EQ(import.Top() + import.Height(), bar.Top() - 90);
      EXPECT_EQ(e.lines().Top() + e.lines().Height(), import.Top() + import.Height() - 160);
      EXPECT_EQ(e.transactions().Top(), cash.Top() + 692);
      const ui::Control& panel = f.Item("pnlBalances");
      EXPECT_EQ(panel.Left() + panel.Width(), import.Left() + import.Width() - 127);
    };
    f.Set(ui::props::kHeight, 5000.0);
    EXPECT_EQ(f.Height(), 7875);
    EXPECT_EQ(f.Width(), 14010);
    check("the least size");
    const double before = f.Item("pnlSplitter").Top();
    f.Set(ui::props::kHeight, 7875.0 * 2);
    EXPECT_EQ(f.Item("pnlSplitter").Top(), before * 2);
    f.Set(ui::props::kWidth, 20000.0);
    check("grown");
    const double close_top = f.Item("APP_Close_Button").Top();
    const std::pair<double, double> drags[] = {{500, 2115}, {99999, close_top - 1350}, {6000, 6000}};
    for (const auto& [y, top] : drags) {
      ui::Input in;
      in.kind = ui::Input::Kind::kDrag;
      in.form = f.window();
      in.control = "pnlSplitter";
      in.x = 4500;
      in.y = y;
      desktop_.Post(in);
      desktop_.DoEvents();
      // The bar's middle follows the pointer: its top stands half its
      // height above.
      const double bar = f.Item("pnlSplitter").Height();
      EXPECT_NEAR(f.Item("pnlSplitter").Top(), y == 6000 ? top - bar / 2 : top, 15) << y;
      check("dragged");
    }
  });
}

// Moving to a line reads only its candidates: with 50,000 more
// transactions of the bank (reconciled, each matched to another line) the
// moves through the three lines read a few rows more, not the cash book.
TEST_F(MatchingByHand, MovingToALineReadsOnlyItsCandidates) {
  auto s = Imported();
  if (s->control().Item("fecQMPLIN_SWAMOUNTS").Get(ui::props::kValue).Int() == 0)
    Click(*s, "fecQMPLIN_SWAMOUNTS");
  const auto rows_read = [&](std::vector<std::int32_t>* counts) {
    std::int64_t read = -1;
    WithEditor(*s, [&](MatchingEditor& e) {
      ASSERT_TRUE(loaded_);
      host::runtime::Link link;
      ASSERT_EQ(host::runtime::LinkFind(s->company_link()->handle(), &link), 0);
      Line(e, "Bank charge");
      const std::int64_t before = link.database->rows_read();
      for (const char* reference : {"1001", "1002", "Bank charge"}) {
        Line(e, reference);
        counts->push_back(e.candidate_count());
      }
      read = link.database->rows_read() - before;
    });
    return read;
  };
  std::vector<std::int32_t> small_counts, large_counts;
  const std::int64_t small = rows_read(&small_counts);
  host::testing::CopyRows(path_, "QMTRHD", "CAST(REFERENCE AS TEXT) = '        1001'", 50000,
                          {{"REFERENCE", "CAST(printf('%12d', 100000 + n) AS BLOB)"},
                           {"UNIQUIFIER", "100000 + n"},
                           {"PLINUNIQ", "999999"},
                           {"RECONCILED", "1"}});
  ASSERT_EQ(host::testing::FilterCount(path_, "QM0018", "BANKCODE = \"TDBANK\""), 50002);
  const std::int64_t large = rows_read(&large_counts);
  EXPECT_EQ(large_counts, small_counts);
  // A key's seek reads a few rows past its last match (the store's read
  // ahead), whatever the number of rows beyond: a handful more, never the
  // bank's transactions.
  EXPECT_LT(large, small + 30);
}

// A line's tax group of three authorities (MUN added beside the sample's
// GST and PST): three rows in both grids for sales, two (GST and MUN) for
// purchases, a change of the tax type rebuilding both grids, and the class
// finders of MUN listing its entry classes (axis 1) and its item classes
// (axis 2) from the cell's class.
TEST_F(MatchingByHand, TheTaxFormOfAThreeAuthorityGroup) {
  std::string script =
      "open a TX0002\ninit a\nput a AUTHORITY MUN\nput a DESC \"Municipal Tax\"\n"
      "put a SRCECURN CAD\nput a INCLUDABLE 1\nput a LIABILITY 2310\ninsert a\nexpect 0\n"
      "open c TX0001\n";
  for (int type : {1, 2}) {
    for (int axis : {1, 2}) {
      for (int cls : {1, 2, 3}) {
        script += "init c\nput c AUTHORITY MUN\nput c CLASSTYPE " + std::to_string(type) +
                  "\nput c CLASSAXIS " + std::to_string(axis) + "\nput c CLASS " +
                  std::to_string(cls) + "\nput c DESC \"" + (axis == 1 ? "Entry " : "Item ") +
                  std::to_string(cls) + "\"\ninsert c\nexpect 0\n";
      }
    }
  }
  script +=
      "open g TX0003\ninit g\nput g GROUPID THREE\nput g TTYPE 1\nput g DESC \"Three sales\"\n"
      "put g SRCECURN CAD\nput g AUTHORITY1 GST\nput g AUTHORITY2 MUN\nput g AUTHORITY3 PST\n"
      "put g RATETYPE SP\ninsert g\nexpect 0\n"
      "init g\nput g GROUPID THREE\nput g TTYPE 2\nput g DESC \"Three purchases\"\n"
      "put g SRCECURN CAD\nput g AUTHORITY1 GST\nput g AUTHORITY2 MUN\n"
      "put g RATETYPE SP\ninsert g\nexpect 0\n";
  Script(script);
  auto s = Imported();
  MiscellaneousLine1001();
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    ASSERT_TRUE(TypeTaxGroupOn1001(e, "THREE"));
    // The type the line takes (sales 1, purchases 2) and the other one.
    const std::string type = LineOf("1001", "CLASSTYPE");
    ASSERT_TRUE(type == "1" || type == "2") << type;
    const std::string other = type == "1" ? "2" : "1";
    const auto authorities = [&](const char* label, std::vector<std::string>* shown) {
      user_.Call([this, label, shown] {
        ui::Form* f = desktop_.top_modal();
        ASSERT_NE(f, nullptr);
        for (int row = 1; row <= 5; ++row) {
          const std::string a = f->Item(label, row).Get(ui::props::kCaption).Text();
          if (!a.empty()) shown->push_back(a);
        }
      });
    };
    // The rows a class finder lists and the one it starts at.
    const auto finder = [&](const char* cell, int row, std::vector<std::string>* rows,
                            std::string* first) {
      user_.Button(cell, ui::kButtonFinder, row);
      user_.Call([this, rows, first] {
        ui::Form* f = desktop_.top_modal();
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->name(), "frmFinder");
        const ui::Control& list = f->Item("lstRows");
        *rows = list.items();
        const int at = list.Get(ui::props::kListIndex).Int();
        if (at >= 0 && at < static_cast<int>(rows->size())) *first = (*rows)[static_cast<std::size_t>(at)];
      });
      user_.Click("cmdCancel");
    };
    std::vector<std::string> detail, entry, detail_purchases, entry_purchases, item_rows, entry_rows;
    std::string item_first, entry_first;
    user_.Cell("avlcQMRIMP", ui::CellAction::kButton, e.lines().current_row(),
               e.lines().ColumnOf("TAXGROUP"), {}, e.form().window());
    authorities("lblTaxAuth_TAX", &detail);
    authorities("lblTaxAuth_Tax_Header", &entry);
    // MUN is the second authority for either type.
    user_.Type("fecTaxClass_TAX", "2", 2);
    finder("fecTaxClass_TAX", 2, &item_rows, &item_first);
    user_.Cell("tabDetail", ui::CellAction::kClick, 1);
    user_.Type("fecTaxClass_Tax_Header", "3", 2);
    finder("fecTaxClass_Tax_Header", 2, &entry_rows, &entry_first);
    user_.Type("fecQMRIMP_CLASSTYPE", other);
    authorities("lblTaxAuth_TAX", &detail_purchases);
    authorities("lblTaxAuth_Tax_Header", &entry_purchases);
    user_.Click("APP_Close_Button");
    desktop_.DoEvents();
    const std::vector<std::string> sales = {"Goods and Services Tax", "Municipal Tax",
                                            "Provincial Sales Tax"};
    const std::vector<std::string> purchases = {"Goods and Services Tax", "Municipal Tax"};
    EXPECT_EQ(detail, type == "1" ? sales : purchases);
    EXPECT_EQ(entry, detail);
    EXPECT_EQ(detail_purchases, type == "1" ? purchases : sales);
    EXPECT_EQ(entry_purchases, detail_purchases);
    const auto all_of = [](const std::vector<std::string>& rows, const std::string& word) {
      return !rows.empty() && std::all_of(rows.begin(), rows.end(), [&](const std::string& r) {
        return r.find(word) != std::string::npos;
      });
    };
    EXPECT_TRUE(all_of(item_rows, "Item ")) << ::testing::PrintToString(item_rows);
    EXPECT_EQ(item_rows.size(), 3u);
    EXPECT_TRUE(item_first.starts_with("2 ")) << item_first;
    EXPECT_TRUE(all_of(entry_rows, "Entry ")) << ::testing::PrintToString(entry_rows);
    EXPECT_TRUE(entry_first.starts_with("3 ")) << entry_first;
    EXPECT_EQ(LineOf("1001", "CLASSTYPE"), other);
  }, [](MatchingState& st) { st.TaxTracking = true; });
}

// The line's rewrites, counted by the store's write observer.
struct RewriteCount {
  int count = 0;
  static void Note(host::db::WriteKind kind, std::string_view table, void* context) {
    if (kind == host::db::WriteKind::kRewrite && table == "QMRIMP")
      ++static_cast<RewriteCount*>(context)->count;
  }
};

// A dialog closed without a change (posting period, tax, optional fields,
// details) leaves SubDialogChanged clear and rewrites no line; the same
// period picked again rewrites it once.
TEST_F(MatchingByHand, ADialogClosedUnchangedRewritesNoLine) {
  auto s = Imported();
  Script("open l QM0042\nbrowse l \"REFERENCE = \\\"1001\\\"\"\nfetch l\nput l IENTRYTYPE 0\n"
         "put l TAXGROUP ONT\nupdate l\nexpect 0\n");
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    Line(e, "1001");
    struct Case {
      const char* what;
      const char* column;
      ui::CellAction action;
    };
    const Case cases[] = {{"posting period", "FISCYR", ui::CellAction::kClick},
                          {"tax", "TAXGROUP", ui::CellAction::kButton},
                          {"optional fields", "PROCESSCMD", ui::CellAction::kButton}};
    // The details form closed unchanged (first: the optional fields
    // leave their command put on the line).
    RewriteCount rewrites;
    host::db::SetWriteObserver(&RewriteCount::Note, &rewrites);
    user_.Key(120, 0, "avlcQMRIMP", e.form().window());
    user_.Click("APP_Close_Button");
    desktop_.DoEvents();
    host::db::SetWriteObserver(nullptr);
    EXPECT_FALSE(e.sub_dialog_changed());
    EXPECT_EQ(rewrites.count, 0);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      rewrites.count = 0;
      std::string shown;
      host::db::SetWriteObserver(&RewriteCount::Note, &rewrites);
      user_.Cell("avlcQMRIMP", c.action, e.lines().current_row(), e.lines().ColumnOf(c.column), {},
                 e.form().window());
      user_.Call([&] {
        if (desktop_.top_modal() != nullptr) shown = desktop_.top_modal()->name();
      });
      user_.Click("APP_Close_Button");
      desktop_.DoEvents();
      host::db::SetWriteObserver(nullptr);
      EXPECT_NE(shown, "") << "no dialog";
      EXPECT_FALSE(e.sub_dialog_changed());
      EXPECT_EQ(rewrites.count, 0);
    }
  }, [](MatchingState& st) { st.TaxTracking = true; });
}

}  // namespace
}  // namespace screens::matching
