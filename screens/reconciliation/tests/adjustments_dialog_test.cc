// The Adjustments dialog of the Bank Reconciliation screen through the UI
// model with the scripted user, on the sample company with the banks of
// reconciliation_fixture.h: what each kind of current transaction loads,
// choosing rows, Batch Create with its questions and refusals, the batch
// it makes, Post Batch, the batch's rows and closing.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/db/stored_company_data.h"
#include "host/desktop/desktop_host.h"
#include "host/services/lock_table.h"
#include "host/testing/company.h"
#include "reconciliation_fixture.h"

namespace screens::reconciliation {
namespace {

namespace ui = host::ui;
namespace desk = host::desktop;
using testing::AnswerAfter;
using testing::OnCell;
using testing::Step;
using testing::Tap;
using testing::Then;

constexpr char kList[] = "avlcQMADJ";
// The list's columns by number, in the dialog's order.
constexpr int kColChosen = 1, kColReference = 3, kColTotal = 9, kColSource = 15, kColAccount = 16,
              kColComments = 18;
constexpr char kReversalMarker[] = "SAMLTDQMREVBTCHGEN";

class Adjustments : public testing::ReconciliationDialogs {
 protected:
  void SetUp() override {
    ReconciliationDialogs::SetUp();
    // The batch views read the options record the activation made.
    // The banks' period lies in 2024: the batches made need its fiscal year.
    std::unique_ptr<host::db::StoredCompanyData> data;
    ASSERT_EQ(host::db::StoredCompanyData::Open(company_.path(), &data), 0);
    host::services::FiscalYear year{2024, {}};
    const int ends[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 1; m <= 12; ++m)
      year.periods.push_back({host::core::Date{20240000 + m * 100 + 1},
                              host::core::Date{20240000 + m * 100 + ends[m - 1]}, {}});
    ASSERT_EQ(data->AddFiscalYear(year), 0);
  }
  // Adjust on the row of `reference`, then the steps in the dialog.
  void Adjust(ReconciliationScreen& s, const std::string& reference, const std::vector<Step>& steps) {
    Cell(s, ui::CellAction::kClick, RowOf(s, reference), 1);
    Dialog(s, "GE_Adjust", steps);
  }
  // The open dialog's list and one of its cells as shown or stored.
  ui::ViewGrid& List() {
    return dynamic_cast<ui::ViewGrid&>(desktop_.top_modal()->Item(kList));
  }
  std::string Shows(int row, const char* field) { return List().CellText(row, List().ColumnOf(field)); }
  std::string Holds(int row, const char* field) { return List().FieldText(row, List().ColumnOf(field)); }
  bool Enabled(const char* control) {
    return desktop_.top_modal()->Item(control).Get(ui::props::kEnabled).Bool();
  }
  std::string OpenForm() {
    return desktop_.top_modal() != nullptr ? desktop_.top_modal()->name() : std::string();
  }
  // How many records of `view` the filter selects.
  int Count(const char* view, const std::string& filter) {
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    host::client::View v;
    EXPECT_TRUE(on->client.Open(view, &v).ok());
    EXPECT_TRUE(v.Browse(filter, true).ok());
    int n = 0;
    while (v.Run(QM_OP_FETCH).ok()) ++n;
    return n;
  }
  std::string BatchField(const std::string& batch, const char* field) {
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    host::client::View v;
    std::string text;
    EXPECT_TRUE(on->client.Open("QM0009", &v).ok());
    if (!v.Put("BATCHID", batch).ok() || !v.Run(QM_OP_READ).ok()) return "-";
    v.Get(field, &text);
    return text;
  }
};

// What the current transaction loads: nothing in error (26241), an entry
// outside the period (26244), the marked entries with Reverse Amount
// ticked and their amounts reversed and kept, the entries in error.
TEST_F(Adjustments, TheCurrentTransactionDecidesTheRows) {
  struct Case {
    const char* bank;
    const char* mode;  // the toolbar button of the grid's mode
    const char* current;
    std::vector<std::string> shown;  // messages; then the dialog closed
    std::vector<std::string> rows;
    bool ticked;
    std::vector<std::string> totals, variances;
  };
  const Case cases[] = {
      {"RANGES", "QM6_QUILLMARK", "R05",
       {"No transactions have been reconciled in error, therefore you cannot do any adjustments."}},
      {"SAVINGS", "QM7_BANKSTAT", "A1", {"Transaction not found, therefore you cannot do an adjustment."}},
      {"RANGES", "QM6_QUILLMARK", "R07", {}, {"R07", "R08"}, true, {"-7.00", "-8.00"}},
      {"RANGES", "QM6_QUILLMARK", "R09", {}, {"R09"}, false, {"0.00"}},
      {"SAVINGS", "QM6_QUILLMARK", "123", {}, {"C1"}, false, {}, {"5.25"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    auto s = OpenBankNamed(c.bank);
    Click(*s, c.mode);
    const auto shown = Shown().size();
    std::string open;
    std::vector<std::string> rows, totals, stored, variances;
    int ticked = -1;
    Adjust(*s, c.current,
           {Then([&] {
             open = OpenForm();
             if (open != "frmQMAdj") return;
             ticked = desktop_.top_modal()->Item("chkAutoAmount").Get(ui::props::kValue).Int();
             for (int r = 1; r <= List().RowCount(); ++r) {
               std::string reference = Shows(r, "REFERENCE");
               rows.push_back(host::core::TrimmedBlanksBothEnds(reference));
               if (List().Column("TOTIMP").visible) {
                 totals.push_back(Shows(r, "TOTIMP"));
                 stored.push_back(AmountText(Holds(r, "TOTIMP"), 2));
               }
               if (List().Column("fldVariance").visible) variances.push_back(Shows(r, "fldVariance"));
             }
             user_.Click("APP_Close_Button");
           })});
    EXPECT_EQ(ShownSince(shown), c.shown);
    EXPECT_EQ(open, c.rows.empty() ? "" : "frmQMAdj");
    EXPECT_EQ(rows, c.rows);
    if (!c.rows.empty()) {
      EXPECT_EQ(ticked, c.ticked ? 1 : 0);
      EXPECT_EQ(totals, c.totals);
      EXPECT_EQ(stored, c.totals);  // the reversed amounts are the rows' own
      EXPECT_EQ(variances, c.variances);
    }
    // Closing gave the bank's rows back.
    EXPECT_EQ(Count("QM0059", std::string("BANKCODE = \"") + c.bank + "\""), 0);
    EXPECT_FALSE(OpenForm() == "frmQMAdj");
    s->CloseUIApp();
  }
}

// Batch Create with nothing to generate; All Off and All On, then with the row
// while a reversal batch is generated (Retry asks again), the batch made,
// the row in it refusing edits and opening Batch Entry, Post Batch on the
// batch made, and closing: No keeps the dialog, Yes deletes the batch.
TEST_F(Adjustments, BatchCreateMakesOneBatchThatPostBatchOpens) {
  auto s = OpenBankNamed("SAVINGS");
  desk::DesktopHost host(desktop_, *sign_ons_["ADMIN/"]);
  std::vector<std::string> log;
  for (const char* program : {"QM1500", "QM1200", "QM1100", "QM6600"}) {
    host.Register(program, [&log, program](ui::Desktop&) {
      return std::make_unique<desk::StubScreen>(program, &log);
    });
  }
  const std::string none = "No entries found to generate Adjustment Batch.";
  const std::string create = "Are you sure you want to create a batch for the selected entries?";
  const std::string busy = "A reversal batch is being generated. Please wait until it is complete.";
  const std::string unposted =
      "Adjustment batches have been created but not posted. Are you sure you want to exit and "
      "cancel these batches? ";
  auto reversing = host::testing::SignOnTo(company_.path(), "ADMIN");
  AnswerAfter release(desktop_, user_, busy,
                      [&] { reversing->on->session().locks()->Unlock(kReversalMarker); });
  const auto shown = Shown().size();
  const auto asked = user_.boxes_asked().size();
  // An unreconciled entry without an adjustment amount generates nothing.
  bool post_off_after_none = false;
  user_.AnswerBox(ui::kAnswerYes);
  Adjust(*s, "C3", {Tap("App_Batch_Button"),
                    Then([&] { post_off_after_none = !Enabled("APP_Post_Button"); }),
                    Tap("APP_Close_Button")});
  for (int answer : {ui::kAnswerYes, ui::kAnswerRetry, ui::kAnswerYes, ui::kAnswerNo,
                     ui::kAnswerYes})
    user_.AnswerBox(answer);
  std::vector<std::string> chosen;
  bool batch_button_off = false, post_on = false;
  std::string batch, entry, comments_before, comments_after, open_after_no;
  Adjust(*s, "123",
         {Tap("optToggleAdj", 1),
          Then([&] {
            chosen.push_back(host::core::TrimmedBlanksBothEnds(Holds(1, "SWFORBATCH")));
            batch_button_off = !Enabled("App_Batch_Button");
          }),
          Tap("optToggleAdj", 0),
          Then([&] { chosen.push_back(host::core::TrimmedBlanksBothEnds(Holds(1, "SWFORBATCH"))); }),
          OnCell(kList, ui::CellAction::kType, 1, kColSource, "BK"),
          OnCell(kList, ui::CellAction::kType, 1, kColAccount, "6100"),
          // Another session generates a reversal batch meanwhile.
          Then([&] { EXPECT_EQ(reversing->on->session().locks()->Lock(kReversalMarker), 0); }),
          Tap("App_Batch_Button"),
          Then([&] {
            post_on = Enabled("APP_Post_Button");
            chosen.push_back(host::core::TrimmedBlanksBothEnds(Holds(1, "SWFORBATCH")));
            batch = host::core::TrimmedBlanksBothEnds(Holds(1, "BATCHID"));
            entry = host::core::TrimmedBlanksBothEnds(Holds(1, "ENTRYNO"));
            comments_before = Holds(1, "COMMENTS");
          }),
          // All Off leaves the row in the batch where it is.
          Tap("optToggleAdj", 1),
          Then([&] { chosen.push_back(host::core::TrimmedBlanksBothEnds(Holds(1, "SWFORBATCH"))); }),
          // The row in the batch takes no typing; its choice opens its entry.
          OnCell(kList, ui::CellAction::kType, 1, kColComments, "Changed"),
          Then([&] { comments_after = Holds(1, "COMMENTS"); }),
          OnCell(kList, ui::CellAction::kDblClick, 1, kColChosen),
          Tap("APP_Post_Button"),
          Tap("APP_Close_Button"),
          Then([&] { open_after_no = OpenForm(); }),
          Tap("APP_Close_Button")});
  EXPECT_EQ(chosen, (std::vector<std::string>{"0", "1", "2", "2"}));
  EXPECT_TRUE(batch_button_off);
  EXPECT_TRUE(post_off_after_none);
  EXPECT_TRUE(post_on);
  ASSERT_FALSE(batch.empty());
  EXPECT_EQ(ShownSince(shown),
            (std::vector<std::string>{none, "Successfully generated Adjustment Batch " + batch + "."}));
  EXPECT_EQ(AskedSince(asked), (std::vector<std::string>{create, create, busy, create, unposted,
                                                         unposted}));
  EXPECT_EQ(comments_after, comments_before);
  EXPECT_EQ(log, (std::vector<std::string>{"QM1200 P_QMPLIN" + batch + entry,
                                           "QM1500 P_QMADJ_" + batch + "_SAVINGS"}));
  EXPECT_EQ(open_after_no, "frmQMAdj");
  // Yes: the batch made is deleted and the bank's rows are gone.
  EXPECT_EQ(BatchField(batch, "STATUS"), "2");
  EXPECT_EQ(Count("QM0059", "BANKCODE = \"SAVINGS\""), 0);
  EXPECT_EQ(user_.unused_answers(), 0u);
  s->CloseUIApp();
}

// The batch a Batch Create made is the batch views' own: readable through
// the batch control and entry views while the dialog is open.
TEST_F(Adjustments, TheBatchMadeIsReadThroughTheBatchViews) {
  auto s = OpenBankNamed("SAVINGS");
  for (int answer : {ui::kAnswerYes, ui::kAnswerYes}) user_.AnswerBox(answer);
  std::string batch, description, entries, reference;
  Adjust(*s, "123",
         {OnCell(kList, ui::CellAction::kType, 1, kColSource, "BK"),
          OnCell(kList, ui::CellAction::kType, 1, kColAccount, "6100"),
          Tap("App_Batch_Button"),
          Then([&] {
            batch = host::core::TrimmedBlanksBothEnds(Holds(1, "BATCHID"));
            description = BatchField(batch, "TEXTDESC");
            entries = BatchField(batch, "CNTENTRY");
            auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
            host::client::View h;
            EXPECT_TRUE(on->client.Open("QM0010", &h).ok());
            EXPECT_TRUE(h.Put("BATCHID", batch).ok() && h.Put("ENTRYNO", "00001").ok() &&
                        h.Run(QM_OP_READ).ok());
            h.Get("REFERENCE", &reference);
          }),
          Tap("APP_Close_Button")});
  EXPECT_EQ(description, "Adjustment Batch");
  EXPECT_EQ(entries, "1");
  EXPECT_EQ(host::core::TrimmedBlanksBothEnds(reference), "C1");
  EXPECT_EQ(user_.unused_answers(), 0u);
  s->CloseUIApp();
}

// A row's optional fields: the view gives the row the setup's automatic
// fields, the header level shows first and the detail level on its
// choice; closing without a change leaves the row as it was and keeps the
// form's size.
TEST_F(Adjustments, TheOptionalFieldsShowEachLevel) {
  auto s = OpenBankNamed("SAVINGS");
  constexpr int kColOptional = 19;
  auto row_record = [&] {
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    host::client::View r;
    std::string all;
    EXPECT_TRUE(on->client.Open("QM0059", &r).ok());
    EXPECT_TRUE(r.Browse("BANKCODE = \"SAVINGS\"", true).ok());
    EXPECT_EQ(r.Run(QM_OP_FETCH).status, 0);
    for (const auto& [name, number] : r.Fields()) {
      std::string text;
      r.Get(name, &text);
      all += name + "=" + text + ";";
    }
    return all;
  };
  auto fields_shown = [&] {
    std::vector<std::string> out;
    auto& g = dynamic_cast<ui::ViewGrid&>(desktop_.top_modal()->Item("ofcGrid"));
    for (int r = 1; r <= g.RowCount(); ++r)  // the blank row for a new field left out
      if (!host::core::TrimmedBlanksBothEnds(g.FieldText(r, 1)).empty())
        out.push_back(host::core::TrimmedBlanksBothEnds(g.FieldText(r, 1)) + " " +
                      host::core::TrimmedBlanksBothEnds(g.FieldText(r, 2)));
    return out;
  };
  std::string before, after, form;
  std::vector<std::string> header, detail;
  Adjust(*s, "123",
         {Then([&] { before = row_record(); }),
          OnCell(kList, ui::CellAction::kButton, 1, kColOptional),
          Then([&] {
            form = OpenForm();
            header = fields_shown();
          }),
          testing::Pick("lLocation", 1),
          Then([&] { detail = fields_shown(); }),
          Tap("APP_Close_Button"),
          Then([&] { after = row_record(); }),
          Tap("APP_Close_Button")});
  EXPECT_EQ(form, "frmOptAdj");
  EXPECT_EQ(header, (std::vector<std::string>{"APPROVED 0", "REGION EAST"}));
  EXPECT_EQ(detail, std::vector<std::string>{"RATE 1.50"});
  EXPECT_EQ(after, before);
  std::string height;
  EXPECT_EQ(s->UISession()->ReadUserPreference("QM6100", "FORM_HEIGHT", &height), 0);
  EXPECT_FALSE(height.empty());
  s->CloseUIApp();
}

// A source code the view refuses: its message, the row as it was; a
// launch that fails (nothing serves the batch list here) leaves the
// dialog as it was.
TEST_F(Adjustments, ARefusedValueOrLaunchLeavesTheRowAndTheDialog) {
  auto s = OpenBankNamed("SAVINGS");
  const auto shown = Shown().size();
  std::string stored = "-", open_after_launch;
  Adjust(*s, "123",
         {OnCell(kList, ui::CellAction::kType, 1, kColSource, "ZZ"),
          Then([&] {
            auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
            host::client::View r;
            EXPECT_TRUE(on->client.Open("QM0059", &r).ok());
            EXPECT_TRUE(r.Browse("BANKCODE = \"SAVINGS\"", true).ok());
            if (r.Run(QM_OP_FETCH).status == 0) r.Get("SRCECODE", &stored);
          }),
          Tap("APP_BatchList_Button"),
          Then([&] { open_after_launch = OpenForm(); }),
          Tap("APP_Close_Button")});
  EXPECT_EQ(ShownSince(shown), std::vector<std::string>{"Source code ZZ does not exist."});
  EXPECT_EQ(stored, "");
  EXPECT_EQ(open_after_launch, "frmQMAdj");
  s->CloseUIApp();
}

// A user without the adjust right "QMBKZQAJ" gets no batch from the
// view, whatever rows are chosen.
TEST_F(Adjustments, TheViewMakesNoBatchWithoutTheAdjustRight) {
  auto on = host::testing::SignOnTo(company_.path(), "CLERK", true,
                                    host::meter::ScriptedMeterFactory(meter_script_));
  host::client::View a, o;
  ASSERT_TRUE(on->client.Open("QM0059", &a).ok());
  ASSERT_TRUE(on->client.Open("QM0001", &o).ok());
  std::string before, after, messages;
  ASSERT_TRUE(o.Run(QM_OP_READ).ok());
  o.Get("NBTCHNUM", &before);
  ASSERT_TRUE(a.Put("BANKCODE", "SAVINGS").ok());
  ASSERT_TRUE(a.Put("PROCESSCMD", "1").ok() && a.Run(QM_OP_PROCESS).ok());
  std::string loaded;
  a.Get("IMPRECCNT", &loaded);
  EXPECT_EQ(host::core::TrimmedBlanksBothEnds(loaded), "1");
  ASSERT_TRUE(a.Put("BATCHID", "000000").ok() && a.Put("PROCESSCMD", "5").ok());
  const host::client::Outcome made = a.Run(QM_OP_PROCESS);
  EXPECT_FALSE(made.ok());
  bool refused = false;
  for (const auto& m : made.messages)
    refused = refused || m.text == "You do not have sufficient rights to use this program.";
  EXPECT_TRUE(refused);
  ASSERT_TRUE(o.Run(QM_OP_READ).ok());
  o.Get("NBTCHNUM", &after);
  EXPECT_EQ(after, before);
  EXPECT_EQ(Count("QM0059", "BANKCODE = \"SAVINGS\" AND SWFORBATCH = 2"), 0);
}

}  // namespace
}  // namespace screens::reconciliation

namespace screens::reconciliation {
namespace {

// The tax display on a bank that tracks tax: T1 with two authorities and a
// reporting currency of its own, T2 reported in its own currency.
class TransactionTax : public testing::ReconciliationDialogs {
 protected:
  void MakeCompanyData() override {
    ReconciliationDialogs::MakeCompanyData();
    std::string why;
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    ASSERT_TRUE(testing::CopyRecord(on->on->database(), "QMBANK",
                                    testing::MarchBank("TAXBANK", {{"SWTAXTRACK", "1"}}), &why))
        << why;
    const testing::Fields two = {
        {"BK2GLCURSR", "CAD"}, {"CODECURNRC", "USD"},      {"RATERC", "0.74"},
        {"TAXAUTH1", "GST"},   {"TXAU1DESC", "Goods tax"}, {"BASETAX1", "100"},
        {"AMTTAX1", "5"},      {"TXAMT1RC", "3.7"},        {"TAXAUTH2", "PST"},
        {"TXAU2DESC", "Sales tax"}, {"BASETAX2", "100"},   {"AMTTAX2", "7"},
        {"TXAMT2RC", "5.18"}};
    const testing::Fields one = {{"BK2GLCURSR", "CAD"}, {"CODECURNRC", "CAD"}, {"TAXAUTH1", "GST"},
                                 {"TXAU1DESC", "Goods tax"}, {"BASETAX1", "40"}, {"AMTTAX1", "2"}};
    ASSERT_TRUE(testing::WriteEntries(*on, {{"TAXBANK", "T1", 1, "2024-03-04", "112.00", 0, "0", two},
                                            {"TAXBANK", "T2", 2, "2024-03-05", "42.00", 0, "0", one}},
                                      &why))
        << why;
  }
  struct Seen {
    std::vector<std::string> tabs, authorities, amounts;
    std::string total;
    bool reporting_column = false;
  };
  Seen TaxOf(ReconciliationScreen& s, const std::string& reference) {
    Cell(s, ui::CellAction::kClick, RowOf(s, reference), 1);
    Seen seen;
    user_.Call([&] { s.RunTaxDialog(); });
    user_.Call([&] {
      ui::Form& f = *desktop_.top_modal();
      seen.tabs = f.Item("tabDetail").items();
      const std::string grid = "lblgridQMBTDT_Tax_Header";
      for (int r = 1; r <= 5; ++r) {
        if (!f.Item(grid + "Authority", r).Get(ui::props::kVisible).Bool()) continue;
        seen.authorities.push_back(f.Item(grid + "Authority", r).Get(ui::props::kCaption).Text());
        seen.amounts.push_back(f.Item(grid + "Tax", r).Get(ui::props::kCaption).Text());
      }
      seen.reporting_column = f.Item(grid + "Reporting", 0).Get(ui::props::kVisible).Bool();
      seen.total = f.Item("fecQMTRHD_TOTTAX").Get(ui::props::kText).Text();
    });
    user_.Click("APP_Close_Button");
    desktop_.DoEvents();
    return seen;
  }
};

TEST_F(TransactionTax, TheTabsAndRowsFollowTheBankAndTheCurrencies) {
  auto s = OpenBankNamed("TAXBANK");
  const Seen two = TaxOf(*s, "T1");
  EXPECT_EQ(two.tabs, (std::vector<std::string>{"Detail Tax", "Tax Summary", "Tax Reporting Amount"}));
  EXPECT_EQ(two.authorities, (std::vector<std::string>{"Goods tax", "Sales tax"}));
  EXPECT_EQ(two.amounts, (std::vector<std::string>{"5.00", "7.00"}));
  EXPECT_TRUE(two.reporting_column);
  EXPECT_EQ(two.total, "12.00");
  const Seen same = TaxOf(*s, "T2");
  EXPECT_EQ(same.tabs, (std::vector<std::string>{"Detail Tax", "Tax Summary"}));
  EXPECT_EQ(same.authorities, std::vector<std::string>{"Goods tax"});
  EXPECT_FALSE(same.reporting_column);
  s->CloseUIApp();
  // A bank without tax tracking: the detail tab alone, nothing in it.
  auto plain = OpenBankNamed("SAVINGS");
  const Seen none = TaxOf(*plain, "C1");
  EXPECT_EQ(none.tabs, std::vector<std::string>{"Detail Tax"});
  EXPECT_TRUE(none.authorities.empty());
  plain->CloseUIApp();
}

}  // namespace
}  // namespace screens::reconciliation
