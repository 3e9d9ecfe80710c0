// The roads a bookkeeper walks on the set-up sample company, each typed and
// clicked in headless chromium as a person would, each counting its actions:
// a batch entered, posted and found again, a statement matched, batched and
// its reconciliation posted, the reconciliation read, a transaction
// reconciled by hand, and the reports printed and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "screens/batch-entry/batch_entry_screen.h"
#include "host/client/client.h"
#include "host/core/text.h"
#include "host/desktop/desktop_host.h"
#include "host/runtime/request.h"
#include "host/testing/company.h"
#include "road_driver.h"

namespace qmdesk::road {
namespace {

// A session date inside the sample's open fiscal periods, on the day of the
// sample batch and statement.
constexpr std::int32_t kSessionDate = 20260302;

std::string In(const char* program, const std::string& control) {
  return std::string("[data-form=\"Accpac") + program + "UICtrl\"] [data-control=\"" + control +
         "\"]";
}
std::string InForm(const std::string& form, const std::string& control) {
  return "[data-form=\"" + form + "\"] [data-control=\"" + control + "\"]";
}

// The values of `fields` in the first row of `roto` the filter finds,
// trimmed; empty when none.
std::vector<std::string> FirstRow(const std::string& company, const char* roto,
                                  const std::string& filter,
                                  std::initializer_list<const char*> fields) {
  auto on = host::testing::SignOnTo(company, "ADMIN");
  host::client::View v;
  std::vector<std::string> out;
  if (!on->client.Open(roto, &v).ok() || !v.Browse(filter, true).ok() || !v.Run(QM_OP_FETCH).ok())
    return out;
  for (const char* f : fields) {
    std::string text;
    v.Get(f, &text);
    out.push_back(host::core::Trimmed(text));
  }
  return out;
}

// A desk on a fresh company made by `scripts`, and the browser on its page.
struct Walk {
  explicit Walk(std::vector<std::string> scripts) : env(std::move(scripts)) {
    env.options.settings.date = {kSessionDate};
  }
  // Starts the desk and the browser; false (with the test failed) when
  // either did not come.
  bool Start() {
    if (!env.made) {
      ADD_FAILURE() << env.made.message();
      return false;
    }
    const ::testing::AssertionResult started = desk.Start(env.options, env.profile.path());
    if (!started) {
      ADD_FAILURE() << started.message();
      return false;
    }
    browser = &desk.browser();
    return true;
  }
  void Stop() { desk.Stop(); }
  DemoCompany env;
  DeskInBrowser desk;
  Browser* browser = nullptr;
};

// ---- Batch Entry

const char kEntry[] = "QM1200";

std::string EntryInput(const char* field) { return In(kEntry, field) + " input"; }

// The column of a detail grid field (from 1).
std::string DetailColumn(const char* field) {
  const std::vector<std::string> fields = screens::batch_entry::DetailGridFields();
  return std::to_string(std::find(fields.begin(), fields.end(), field) - fields.begin() + 1);
}

// An entry typed as the bookkeeper types it: the payee's miscellaneous
// code, the reference when given, one line typed into the grid's blank row
// (source code, account, and the amount in the debit or credit column),
// then saved.
void TypeEntry(Road& road, Browser& b, const std::string& reference, const char* source,
               const char* account, const char* amount_field, const char* amount) {
  ASSERT_TRUE(road.Type(EntryInput("fecQMBTHD_MISCCODE"), "1000"));
  // The code's payee comes in as the description before the bookkeeper
  // goes on to the lines: the page has the code's answer by then.
  ASSERT_TRUE(road.See(Until([&] {
                         return b.Value(EntryInput("fecQMBTHD_TEXTDESC")).rfind("Office Supplies", 0) == 0;
                       }),
                       "the payee's name as the description"))
      << b.Value(EntryInput("fecQMBTHD_TEXTDESC"));
  if (!reference.empty()) {
    ASSERT_TRUE(road.Type(EntryInput("fecQMBTHD_REFERENCE"), reference));
  }
  const std::string grid = In(kEntry, "avlcQMBTDT");
  auto cell = [&](const char* field) {
    return grid + " td[data-row=\"1\"][data-col=\"" + DetailColumn(field) + "\"]";
  };
  for (const auto& [field, text] : {std::pair<const char*, const char*>{"SRCECODE", source},
                                    {"ACCTID", account}, {amount_field, amount}}) {
    const std::string target = field == std::string("SRCECODE")
                                   ? grid + " tr.qm-blank-row td[data-col=\"" +
                                         DetailColumn(field) + "\"]"
                                   : cell(field);
    ASSERT_TRUE(road.DoubleClick(target)) << field;
    ASSERT_TRUE(road.Keys(grid + " input.qm-cell-edit",
                          std::string(kCtrl) + "a" + kCtrl + text + kEnter))
        << field;
    ASSERT_TRUE(road.See(Until([&] { return b.Text(cell(field)).rfind(text, 0) == 0; }),
                         std::string(field) + " shows " + text))
        << b.Text(cell(field));
  }
  const std::string save = In(kEntry, "APP_Save_Button");
  ASSERT_TRUE(road.See(Until([&] { return !b.Property(save, "disabled"); }), "Save enabled"));
  ASSERT_TRUE(road.Click(save));
  ASSERT_TRUE(road.See(Until([&] { return b.Property(save, "disabled"); }), "the entry saved"));
}

// The batch's control as stored: its entries' count, its debits and
// credits.
std::vector<std::string> ReadBatch(const std::string& company, const std::string& batch) {
  return FirstRow(company, "QM0009", "BATCHID = \"" + batch + "\"",
                  {"CNTENTRY", "TOTDEBIT", "TOTCREDIT", "STATUS"});
}

// Road (a): a new batch at TDBANK, a receipt of 250.00 (reference R1001,
// source code RC, account 4000) and a payment of 75.50 (PY, 6100), each
// typed into the grid and saved. Stored: the batch's two entries with
// their amounts.
TEST(Road, ABatchOfAReceiptAndAPaymentIsEntered) {
  QM_ROAD_SKIP_WITHOUT_BROWSER();
  Walk w({"setup.qms"});
  ASSERT_TRUE(w.Start());
  Browser& b = *w.browser;
  std::string batch;
  {
    Road road(b, "a_batch_entry");
    ASSERT_TRUE(road.Click(ScreenButton(kEntry)));
    ASSERT_TRUE(road.Click(In(kEntry, "fecQMBCTL_BATCHID") + " .qm-new"));
    ASSERT_TRUE(road.See(Until([&] { return b.Value(EntryInput("fecQMBCTL_BATCHID")) == "000001"; }),
                         "the new batch 000001"));
    batch = b.Value(EntryInput("fecQMBCTL_BATCHID"));
    ASSERT_TRUE(road.Type(EntryInput("fecQMBCTL_BANKCODE"), "TDBANK"));
    ASSERT_NO_FATAL_FAILURE(TypeEntry(road, b, "R1001", "RC", "4000", "DEBITAMT", "250.00"));
    // A new entry from the entry number's New button.
    ASSERT_TRUE(road.Click(In(kEntry, "fecQMBTHD_ENTRYNO") + " .qm-new"));
    ASSERT_TRUE(road.See(Until([&] { return b.Value(EntryInput("fecQMBTHD_ENTRYNO")) == "00002"; }),
                         "the next entry"))
        << b.Value(EntryInput("fecQMBTHD_ENTRYNO"));
    ASSERT_NO_FATAL_FAILURE(TypeEntry(road, b, "", "PY", "6100", "CREDITAMT", "75.50"));
    road.LastStep();
  }
  w.Stop();
  const auto stored = ReadBatch(w.env.options.settings.company, batch);
  ASSERT_EQ(stored.size(), 4u);
  EXPECT_EQ(std::stoi(stored[0]), 2);
  EXPECT_DOUBLE_EQ(std::stod(stored[1]), 250.0);
  EXPECT_DOUBLE_EQ(std::stod(stored[2]), 75.5);
}

// ---- Posting and finding again

const char kEnquiry[] = "QM6500";
const char kDetails[] = "QM6600";

// The question whether to make the batch Ready To Post answered Yes, and
// the posting's report seen saying the batch was posted.
void AnswerReadyAndSeePosted(Road& road, Browser& b) {
  ASSERT_TRUE(road.See(!b.Find("[data-question=\"box\"]").empty(), "the ready question"));
  EXPECT_NE(b.Text("[data-question=\"box\"] .qm-prompt").find("Ready To Post"), std::string::npos)
      << b.Text("[data-question=\"box\"] .qm-prompt");
  ASSERT_TRUE(road.Click("[data-question=\"box\"] [data-answer=\"6\"]"));
  ASSERT_TRUE(road.See(!b.Find("[data-question=\"errors\"]").empty(), "the posting's report"));
  EXPECT_NE(b.Text("[data-question=\"errors\"]").find("1 batch was posted"), std::string::npos)
      << b.Text("[data-question=\"errors\"]");
}

// Batch Entry on the sample batch 000001, Post, the batch set ready when
// asked, the posting's report closed: the batch shows as posted.
void PostTheSampleBatch(Road& road, Browser& b) {
  ASSERT_TRUE(road.Click(ScreenButton(kEntry)));
  ASSERT_TRUE(road.Type(EntryInput("fecQMBCTL_BATCHID"), "000001", kEnter));
  ASSERT_TRUE(road.See(Until([&] { return b.Value(EntryInput("fecQMBCTL_CNTENTRY")) == "2"; }),
                       "the batch's two entries"))
      << b.Value(EntryInput("fecQMBCTL_CNTENTRY"));
  // The batch opens on a new entry, where Post waits for one that is
  // stored: the first.
  ASSERT_TRUE(road.Type(EntryInput("fecQMBTHD_ENTRYNO"), "00001"));
  const std::string post = In(kEntry, "APP_Post_Button");
  ASSERT_TRUE(road.See(Until([&] { return !b.Property(post, "disabled"); }), "Post enabled"));
  ASSERT_TRUE(road.Click(post));
  ASSERT_NO_FATAL_FAILURE(AnswerReadyAndSeePosted(road, b));
  ASSERT_TRUE(road.Click("[data-question=\"errors\"] [data-answer=\"close\"]"));
  ASSERT_TRUE(road.See(Until([&] {
                         return b.Text(In(kEntry, "lblBatchStatus")).find("Posted") !=
                                std::string::npos;
                       }),
                       "the batch shown posted"))
      << b.Text(In(kEntry, "lblBatchStatus"));
}

// Post Batches from the desktop list on the sample batch, not yet Ready To
// Post: the screen lists it as not ready, Post offers to make it ready, and
// Yes posts it.
TEST(Road, PostBatchesOffersAWaitingBatchAndPostsIt) {
  QM_ROAD_SKIP_WITHOUT_BROWSER();
  Walk w({"setup.qms", "batch.qms"});
  ASSERT_TRUE(w.Start());
  Browser& b = *w.browser;
  {
    Road road(b, "post_batches");
    const char kPost[] = "QM1500";
    ASSERT_TRUE(road.Click(ScreenButton(kPost)));
    const std::string list = In(kPost, "avlcQMBCTL");
    ASSERT_TRUE(road.See(Until([&] { return b.Text(list).find("000001") != std::string::npos; }),
                         "the waiting batch listed"))
        << b.Text(list);
    EXPECT_EQ(b.Value(In(kPost, "fecQMPOST_BATCHRANGE") + "[data-index=\"0\"] input"), "000001");
    b.Script("window.scrollTo(0, 0); return true;");
    b.Screenshot("road_post_batches_offered");
    ASSERT_TRUE(road.Click(In(kPost, "APP_Post_Button")));
    ASSERT_NO_FATAL_FAILURE(AnswerReadyAndSeePosted(road, b));
    road.LastStep();
  }
  w.Stop();
  EXPECT_EQ(FirstRow(w.env.options.settings.company, "QM0009", "BATCHID = \"000001\"", {"STATUS"}),
            std::vector<std::string>{"3"});
}

// The enquiry's row `row` opened by a double click: the details show the
// reference and the line's account and amount, and are closed.
void ShowDetails(Road& road, Browser& b, int row, const std::string& reference,
                 const std::string& account, const std::string& amount) {
  const std::string list = In(kEnquiry, "avlcQMTRHD");
  ASSERT_TRUE(road.DoubleClick(list + " td[data-row=\"" + std::to_string(row) + "\"][data-col=\"2\"]"));
  ASSERT_TRUE(road.See(Until([&] { return b.Value(In(kDetails, "txtReference")) == reference; }),
                       "the details of " + reference))
      << b.Value(In(kDetails, "txtReference"));
  const std::string lines = In(kDetails, "avlcQMTRDT");
  ASSERT_TRUE(road.See(Until([&] {
                         const std::string shown = b.Text(lines);
                         return shown.find(account) != std::string::npos &&
                                shown.find(amount) != std::string::npos;
                       }),
                       "the line of " + reference))
      << b.Text(lines);
  // The line numbered as a number, its amount with the header's decimals.
  const auto cell = [&](int col) {
    return b.Text(lines + " td[data-row=\"1\"][data-col=\"" + std::to_string(col) + "\"]");
  };
  EXPECT_EQ(cell(1), "1");
  EXPECT_EQ(cell(6), amount);
}

// Road (b): the sample batch (a receipt of 250.00, a payment of 75.50)
// posted from Batch Entry, then both transactions found in Transaction
// Enquiry, which lists the bank's transactions as it opens, and their
// details opened from the list.
TEST(Road, BThePostedBatchIsFoundInTheEnquiryWithItsDetails) {
  QM_ROAD_SKIP_WITHOUT_BROWSER();
  Walk w({"setup.qms", "batch.qms"});
  ASSERT_TRUE(w.Start());
  Browser& b = *w.browser;
  {
    Road road(b, "b_post_and_enquiry");
    ASSERT_NO_FATAL_FAILURE(PostTheSampleBatch(road, b));
    ASSERT_TRUE(road.Click(In(kEntry, "APP_Close_Button")));
    ASSERT_TRUE(road.Click(ScreenButton(kEnquiry)));
    const std::string list = In(kEnquiry, "avlcQMTRHD");
    ASSERT_TRUE(road.See(Until([&] { return !b.FindNow(list + " td[data-row=\"2\"]").empty(); }),
                         "both transactions listed"));
    const std::string shown = b.Text(list);
    EXPECT_NE(shown.find("250.00"), std::string::npos) << shown;
    EXPECT_NE(shown.find("75.50"), std::string::npos) << shown;
    ASSERT_NO_FATAL_FAILURE(ShowDetails(road, b, 1, "1001", "4000", "250.00"));
    ASSERT_TRUE(road.Click(In(kDetails, "APP_Close_Button")));
    // The next row is opened once the details' window has gone, as the
    // bookkeeper sees it go.
    ASSERT_TRUE(road.See(Until([&] { return b.FindNow(In(kDetails, "txtReference")).empty(); }),
                         "the details closed"));
    ASSERT_NO_FATAL_FAILURE(ShowDetails(road, b, 2, "1002", "6100", "-75.50"));
    road.LastStep();
  }
  w.Stop();
  const auto stored = ReadBatch(w.env.options.settings.company, "000001");
  ASSERT_EQ(stored.size(), 4u);
  EXPECT_EQ(stored[3], "3");
}

// ---- Bank Reconciliation

const char kReconcile[] = "QM6100";

std::string ReconCell(int row, int col) {
  return In(kReconcile, "avlcQMTRHD") + " td[data-row=\"" + std::to_string(row) +
         "\"][data-col=\"" + std::to_string(col) + "\"]";
}
// The grid's columns: reference 1, amount 4, status 5, the mark 9.
constexpr int kStatusColumn = 5, kMarkColumn = 9;

// Bank Reconciliation from the desktop list on TDBANK, its transactions
// listed.
void OpenReconciliation(Road& road, Browser& b) {
  ASSERT_TRUE(road.Click(ScreenButton(kReconcile)));
  ASSERT_TRUE(road.Type(In(kReconcile, "fecQMBANK_BANKCODE") + " input", "TDBANK"));
  ASSERT_TRUE(road.See(!b.Find(ReconCell(2, kStatusColumn)).empty(), "TDBANK's transactions"));
}

// Road (e): on the posted sample batch, the receipt of 250.00 ticked off
// against the statement (its mark) and reconciled by hand (its status):
// the marked total moves by its amount, the bank balance with it.
TEST(Road, ETransactionIsReconciledByHandAndTheMarkedTotalMoves) {
  QM_ROAD_SKIP_WITHOUT_BROWSER();
  Walk w({"setup.qms", "batch.qms", "post.qms"});
  ASSERT_TRUE(w.Start());
  Browser& b = *w.browser;
  {
    Road road(b, "e_reconcile_by_hand");
    ASSERT_NO_FATAL_FAILURE(OpenReconciliation(road, b));
    const std::string marked = In(kReconcile, "lblMarkedAmt");
    const std::string bank = In(kReconcile, "lblBKAmt");
    ASSERT_TRUE(road.See(Until([&] { return b.Text(marked) == "0.00"; }), "no marked total yet"))
        << b.Text(marked);
    const std::string bank_before = b.Text(bank);
    // The abbreviated balances carry their words as the labels' tips.
    EXPECT_EQ(b.Script("return document.querySelector('" + In(kReconcile, "lblBF") + "').title;"),
              "Balance brought forward");
    int receipt = 1;
    if (b.Text(ReconCell(1, 4)).find("250.00") == std::string::npos) receipt = 2;
    ASSERT_TRUE(road.DoubleClick(ReconCell(receipt, kMarkColumn)));
    ASSERT_TRUE(road.See(Until([&] { return b.Text(marked) == "250.00"; }), "the marked total"))
        << b.Text(marked);
    ASSERT_TRUE(road.DoubleClick(ReconCell(receipt, kStatusColumn)));
    ASSERT_TRUE(road.See(Until([&] { return b.Text(ReconCell(receipt, kStatusColumn)) == "X"; }),
                         "the receipt reconciled"));
    EXPECT_TRUE(Until([&] { return b.Text(bank) != bank_before; })) << bank_before;
    road.LastStep();
  }
  w.Stop();
  const auto row = FirstRow(w.env.options.settings.company, "QM0018",
                            "BANKCODE = \"TDBANK\" AND BANKAMOUNT = 250", {"RECONCILED", "SWMARKED"});
  EXPECT_EQ(row, (std::vector<std::string>{"1", "1"}));
}

// ---- Reports

// The first and last dates of TDBANK's transactions, as the page shows
// dates (the sample's posting dates them on the day it ran).
std::pair<std::string, std::string> TransactionDates(const std::string& company) {
  auto on = host::testing::SignOnTo(company, "ADMIN");
  host::client::View rows;
  std::string first = "99999999", last;
  if (!on->client.Open("QM0018", &rows).ok() || !rows.Browse("BANKCODE = \"TDBANK\"", true).ok())
    return {};
  while (rows.Run(QM_OP_FETCH).ok()) {
    std::string date;
    rows.Get("DATE", &date);
    first = std::min(first, date);
    last = std::max(last, date);
  }
  return {first, last};
}

// Road (f): the cash book of TDBANK over its transactions' dates printed
// from Q/M Print Quillmark, then the posting journal of the posting from Q/M Print Batch
// Posting Journal, each to a file and read back.
TEST(Road, FTheCashBookAndThePostingJournalArePrintedAndReadBack) {
  QM_ROAD_SKIP_WITHOUT_BROWSER();
  Walk w({"setup.qms", "batch.qms", "post.qms"});
  const auto [first, last] = TransactionDates(w.env.options.settings.company);
  ASSERT_FALSE(last.empty());
  ASSERT_TRUE(w.Start());
  Browser& b = *w.browser;
  host::testing::TempDir book, journal;
  std::string book_text, journal_text;
  {
    Road road(b, "f_reports");
    ASSERT_TRUE(road.Click(ScreenButton("QM7100")));
    ASSERT_TRUE(road.Type(In("QM7100", "fecQMPRBOOK_BANKCODE") + " input", "TDBANK"));
    const std::string date = "[data-form=\"AccpacQM7100UICtrl\"] [data-control=\"lDate\"]";
    ASSERT_TRUE(road.Type(date + "[data-index=\"0\"]", first));
    ASSERT_TRUE(road.Type(date + "[data-index=\"1\"]", last));
    ASSERT_TRUE(road.Click(In("QM7100", "APP_Print_Button")));
    ASSERT_TRUE(PrintToFolder(road, book.path()));
    book_text = PrintedText(book.path(), "road_f_cash_book_pdf");
    ASSERT_TRUE(road.Click(In("QM7100", "APP_Close_Button")));
    ASSERT_TRUE(road.Click(ScreenButton("QM5100")));
    ASSERT_TRUE(road.Click(In("QM5100", "APP_Print_Button")));
    ASSERT_TRUE(PrintToFolder(road, journal.path()));
    journal_text = PrintedText(journal.path(), "road_f_posting_journal_pdf");
    // The last step as it stands once the printing's progress is gone.
    Until([&] {
      return b.Script("return !document.body.innerText.includes('qmpjnl.rpt');") == true;
    });
    road.LastStep();
  }
  std::size_t at = 0;
  for (const char* s : {"Opening Balance", "250.00", "-75.50", "Closing Balance"}) {
    at = book_text.find(s, at);
    ASSERT_NE(at, std::string::npos) << s << "\n" << book_text;
  }
  for (const char* s : {"1001", "250.00", "1002", "75.50"})
    EXPECT_NE(journal_text.find(s), std::string::npos) << s << "\n" << journal_text;
}

// ---- Statement matching

const char kMatching[] = "QM6200";
const std::string kEditor = "[data-form=\"frmImpRecAdd\"] ";

// The message or question the page shows now ("" when none).
std::string Shown(Browser& b) {
  return b.FindNow("[data-question]").empty() ? std::string() : b.Text("[data-question]");
}

// Waits for a message or question other than `before` and answers it with
// the answer `answer` finds in it; what it said.
std::string Answer(Road& road, Browser& b, const std::string& answer,
                   const std::string& before = "") {
  std::string told;
  if (!road.See(Until([&] {
                  told = Shown(b);
                  return !told.empty() && told != before;
                }),
                "a message after \"" + before + "\""))
    return {};
  road.Click("[data-question] " + answer);
  return told;
}

// The statement file picked in the file dialog Browse opens, as a person
// does where the dialog opens in another folder: the file's folder taken by
// a click on its entry, its name typed after it, OK.
void PickStatement(Road& road, Browser& b, const std::string& folder,
                   const std::string& file_name) {
  const std::string dialog = "[data-question=\"dialog\"] ";
  ASSERT_TRUE(road.Click(In(kMatching, "App_ImpBrowse_Button")));
  ASSERT_TRUE(road.See(!b.Find(dialog + "li").empty(), "the folder's entries"));
  const json entry = folder + "/";
  ASSERT_TRUE(road.See(b.Script("const f = [...document.querySelectorAll('[data-question=\"dialog\"]"
                                " li.qm-file-folder')].find((l) => l.textContent === " +
                                entry.dump() + "); if (!f) return false; f.scrollIntoView();"
                                " f.click(); return true;") == true,
                       folder + " among the folders"));
  ASSERT_TRUE(road.Keys(dialog + "input.qm-text", file_name));
  ASSERT_TRUE(road.Click(dialog + "[data-answer=\"ok\"]"));
  ASSERT_TRUE(road.See(Until([&] {
                         return b.Value(In(kMatching, "fecQMPLIN_IMPORTFILE")).ends_with(file_name);
                       }),
                       "the file chosen"));
}

// A walk on the sample's posted batch with the sample statement in the
// desktop's file folder.
struct StatementWalk : Walk {
  StatementWalk() : Walk({"setup.qms", "batch.qms", "post.qms"}), own(env.dir.path() / "files") {
    fs::copy_file(fs::path(QM_SOURCE_DIR) / "modules/sample/statement.csv",
                  env.dir.path() / "files" / "statement.csv");
  }
  OwnFileFolder own;
};

// The statement road on the sample's posted batch: TDBANK with its rules
// template TDBANK, the statement imported, the editor showing the two
// posted amounts matched and the bank charge unmatched; the charge's batch
// made, posted from the Batch List, then the reconciliation posted.
void PostTheNewBatch(Road& road, Browser& b);
void PostPlin(Road& road, Browser& b);

void WalkTheStatementRoad(Road& road, Browser& b, bool post_the_batch = true) {
  ASSERT_TRUE(road.Click(ScreenButton(kMatching)));
  // On the company's first run the screen loads the bank formats, saying
  // so before and after; the bank is typed while the first notice is up
  // and stays when both are closed.
  std::string notice;
  ASSERT_TRUE(road.See(Until([&] { return !(notice = Shown(b)).empty(); }), "the first notice"));
  EXPECT_NE(notice.find("first time"), std::string::npos) << notice;
  const std::string bank = In(kMatching, "fecQMPLIN_BANKCODE") + " input";
  ASSERT_TRUE(road.Type(bank, "TDBANK"));
  ASSERT_TRUE(road.Click("[data-question] .qm-answer"));
  const std::string loaded = Answer(road, b, ".qm-answer", notice);
  EXPECT_NE(loaded.find("added"), std::string::npos) << loaded;
  ASSERT_TRUE(road.See(b.Gone("[data-question]"), "the notices closed"));
  ASSERT_TRUE(road.See(Until([&] { return host::core::Trimmed(b.Value(bank)) == "TDBANK"; }),
                       "the bank typed kept"))
      << b.Value(bank);
  ASSERT_TRUE(road.Type(In(kMatching, "fecQMPLIN_DFAULTCODE") + " input", "TDBANK"));
  ASSERT_NO_FATAL_FAILURE(PickStatement(road, b, "files", "statement.csv"));
  ASSERT_TRUE(road.Click(In(kMatching, "APP_Save_Button")));
  const std::string imported = Answer(road, b, ".qm-answer");
  ASSERT_FALSE(imported.empty());
  ASSERT_TRUE(road.See(b.Gone("[data-question]"), "the import's message closed"));
  ASSERT_TRUE(road.Click(In(kMatching, "APP_Plin_Button")));
  const std::string lines = kEditor + "[data-control=\"avlcQMRIMP\"]";
  ASSERT_TRUE(road.See(!b.Find(lines + " td[data-row=\"3\"]").empty(), "the statement's three lines"));
  const std::string shown = b.Text(lines);
  std::size_t marks = 0;
  for (std::size_t at = shown.find("X"); at != std::string::npos; at = shown.find("X", at + 1)) ++marks;
  EXPECT_GE(marks, 2u) << shown;
  EXPECT_NE(shown.find("Bank charge"), std::string::npos) << shown;
  // Batch from the view that lists every line: the unmatched charge,
  // selected by the import, is batched; Yes.
  ASSERT_TRUE(road.Click(kEditor + "[data-control=\"App_Batch_Button\"]"));
  const std::string asked = Answer(road, b, "[data-answer=\"6\"]");
  ASSERT_FALSE(asked.empty());
  const std::string batched = Answer(road, b, ".qm-answer", asked);
  ASSERT_FALSE(batched.empty());
  ASSERT_TRUE(road.See(b.Gone("[data-question]"), "the batch's message closed"));
  if (!post_the_batch) return;
  ASSERT_NO_FATAL_FAILURE(PostTheNewBatch(road, b));
  ASSERT_NO_FATAL_FAILURE(PostPlin(road, b));
}

// The batch just made posted from the editor's Batch List: its Ready To
// Post cell, Post, the report closed, the list closed.
void PostTheNewBatch(Road& road, Browser& b) {
  ASSERT_TRUE(road.Click(kEditor + "[data-control=\"APP_BatchList_Button\"]"));
  const std::string list = In("QM1100", "avlcQMBCTL");
  // The generated batch is the newest: the list's last row.
  const std::string ready = list + " tr:last-child td[data-col=\"4\"]";
  ASSERT_TRUE(road.See(Until([&] { return b.Text(ready) == "No"; }), "the new batch not ready"))
      << b.Text(list);
  ASSERT_TRUE(road.Click(ready));
  ASSERT_TRUE(road.See(Until([&] { return b.Text(ready) == "Yes"; }), "the new batch ready"));
  ASSERT_TRUE(road.Click(In("QM1100", "APP_Post_Button")));
  const std::string posted = Answer(road, b, "[data-answer=\"close\"]");
  EXPECT_NE(posted.find("1 batch was posted"), std::string::npos) << posted;
  ASSERT_TRUE(road.See(b.Gone("[data-question]"), "the posting's report closed"));
  ASSERT_TRUE(road.Click(In("QM1100", "APP_Close_Button")));
}

// Post Plin in the editor, its question answered Yes; the editor lists the
// statement's three lines again.
void PostPlin(Road& road, Browser& b) {
  const std::string lines = kEditor + "[data-control=\"avlcQMRIMP\"]";
  ASSERT_TRUE(road.Click(kEditor + "[data-control=\"APP_Post_Button\"]"));
  ASSERT_TRUE(road.ClickCaptioned("Yes"));
  // What the run says, if anything, closed.
  for (int i = 0; i < 50 && Shown(b).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (!Shown(b).empty()) Answer(road, b, ".qm-answer");
  ASSERT_TRUE(road.See(b.Gone("[data-question]"), "the posting's message closed"));
  // The editor lists every line again, each posted to the reconciliation.
  ASSERT_TRUE(road.See(!b.Find(lines + " td[data-row=\"3\"]").empty(), "the three lines again"));
}

// Road (c): the statement road, then read through the runtime: the three
// statement lines posted to the reconciliation, the charge's batch posted
// and TDBANK's three transactions reconciled.
TEST(Road, CTheStatementIsMatchedBatchedAndItsReconciliationPosted) {
  QM_ROAD_SKIP_WITHOUT_BROWSER();
  StatementWalk w;
  ASSERT_TRUE(w.Start());
  Browser& b = *w.browser;
  {
    Road road(b, "c_statement");
    ASSERT_NO_FATAL_FAILURE(WalkTheStatementRoad(road, b));
    road.LastStep();
  }
  w.Stop();
  const std::string company = w.env.options.settings.company;
  EXPECT_EQ(host::testing::FilterCount(company, "QM0042", "BANKCODE = \"TDBANK\" AND SWPOSTTOQM = 1"), 3);
  EXPECT_EQ(host::testing::FilterCount(company, "QM0018", "BANKCODE = \"TDBANK\" AND RECONCILED = 1"), 3);
  EXPECT_EQ(host::testing::FilterCount(company, "QM0009", "STATUS = 3"), 2);
}

// The statement road taken out of order: Post Plin before the charge's
// batch is posted warns that the batch comes first; taken anyway, the
// charge stays unreconciled; its batch posted, a later Post Plin
// reconciles it.
TEST(Road, CPostPlinBeforeTheBatchWarnsAndALaterPostReconciles) {
  QM_ROAD_SKIP_WITHOUT_BROWSER();
  StatementWalk w;
  ASSERT_TRUE(w.Start());
  Browser& b = *w.browser;
  const std::string company = w.env.options.settings.company;
  const char* reconciled = "BANKCODE = \"TDBANK\" AND RECONCILED = 1";
  {
    Road road(b, "c_out_of_order");
    ASSERT_NO_FATAL_FAILURE(WalkTheStatementRoad(road, b, false));
    ASSERT_TRUE(road.Click(kEditor + "[data-control=\"APP_Post_Button\"]"));
    const std::string warned = Answer(road, b, "[data-answer=\"6\"]");
    EXPECT_NE(warned.find("1 line is in a Pairline batch that is not posted yet. Post the batch first"),
              std::string::npos)
        << warned;
    ASSERT_TRUE(road.See(Until([&] { return !b.FindNow("[data-form=\"frmDialog\"]").empty(); }),
                         "the posting's question"));
    ASSERT_TRUE(road.Click("[data-form=\"frmDialog\"] [data-control=\"APP_Yes_Button\"]"));
    for (int i = 0; i < 50 && Shown(b).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!Shown(b).empty()) Answer(road, b, ".qm-answer");
    ASSERT_TRUE(road.See(b.Gone("[data-question]"), "the posting's message closed"));
    EXPECT_EQ(host::testing::FilterCount(company, "QM0018", reconciled), 2);
    ASSERT_NO_FATAL_FAILURE(PostTheNewBatch(road, b));
    ASSERT_NO_FATAL_FAILURE(PostPlin(road, b));
    road.LastStep();
  }
  w.Stop();
  EXPECT_EQ(host::testing::FilterCount(company, "QM0018", reconciled), 3);
}

// Road (d): after the statement road (walked first, counted on its own),
// Bank Reconciliation on TDBANK lists the three transactions reconciled,
// and its balances show the book (CF) and the bank (BK) agreeing: no
// difference left.
TEST(Road, DTheReconciliationShowsAllThreeReconciledAndNoDifference) {
  QM_ROAD_SKIP_WITHOUT_BROWSER();
  StatementWalk w;
  ASSERT_TRUE(w.Start());
  Browser& b = *w.browser;
  {
    Road before(b, "d_statement_first");
    ASSERT_NO_FATAL_FAILURE(WalkTheStatementRoad(before, b));
    ASSERT_TRUE(before.Click(kEditor + "[data-control=\"APP_Close_Button\"]"));
    ASSERT_TRUE(before.Click(In(kMatching, "APP_Close_Button")));
  }
  {
    Road road(b, "d_reconciliation");
    ASSERT_TRUE(road.Click(ScreenButton(kReconcile)));
    ASSERT_TRUE(road.Type(In(kReconcile, "fecQMBANK_BANKCODE") + " input", "TDBANK"));
    ASSERT_TRUE(road.See(!b.Find(ReconCell(2, kStatusColumn)).empty(), "TDBANK's transactions"));
    // The screen opens on the month of the posted batch; the charge's
    // batch took the statement's date, in March: the display range is
    // widened to start there.
    ASSERT_TRUE(road.ClickCaptioned("Display Range"));
    ASSERT_TRUE(road.Type(InForm("frmDateRange", "lDate") + "[data-index=\"0\"]", "2026-03-01"));
    ASSERT_TRUE(road.Click(InForm("frmDateRange", "APP_OK_Button")));
    ASSERT_TRUE(road.See(!b.Find(ReconCell(3, kStatusColumn)).empty(), "TDBANK's three transactions"))
        << b.Text(In(kReconcile, "avlcQMTRHD"));
    for (int row : {1, 2, 3})
      EXPECT_TRUE(road.See(b.Text(ReconCell(row, kStatusColumn)) == "X", "row reconciled")) << row;
    const std::string book = b.Text(In(kReconcile, "lblCFAmt"));
    const std::string bank = b.Text(In(kReconcile, "lblBKAmt"));
    EXPECT_EQ(book, "162.50");
    EXPECT_EQ(bank, book);
    road.LastStep();
  }
}

}  // namespace
}  // namespace qmdesk::road
