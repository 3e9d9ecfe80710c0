// The Batch List and Print Batch Status through the UI model on the sample
// company with batches on TDBANK and USBANK in every status the sample can
// reach. The desktop host opens each screen as qmdesk does; the scripted
// user clicks, types and answers the boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "screens/batch-entry/tests/batch_entry_desk.h"
#include "screens/batch-processing/batch_list_screen.h"
#include "screens/batch-processing/batch_listing_screen.h"
#include "views/posting/tests/eft_scripts.h"
#include "host/client/client.h"
#include "host/db/database.h"
#include "host/db/sql_access.h"
#include "host/db/filter.h"
#include "host/report/report.h"
#include "host/runtime/request.h"
#include "host/services/session.h"
#include "host/testing/answer_after.h"
#include "host/testing/company.h"
#include "screens/framework/tests/signed_on.h"

namespace screens::batch_processing {
namespace {

namespace ui = host::ui;

// Drives the batch screens with scripted clicks, typing and queued box answers, then checks what
// the list shows and what the company stores, the latter usually through a second sign-on. The
// fixture registers real screens for the programs under test and stubs that log the keys handed to
// them. A test opens a desktop, opens the list, marks the boxes seen so far, queues its answers,
// clicks, and compares the messages raised since the mark. Answers go in before the click that
// raises the box, and preferences or rights before the screen that reads them opens. Expected
// values lean on the fixture's batch numbers.
class BatchList : public batch_entry::test_desk::BatchEntryDesk<BatchList> {
 public:
  // 000001 open with two entries, 000002 posted, 000003 Ready To Post,
  // 000004 retrieved, 000005 a transfer batch (all TDBANK); 000006 an empty
  // USBANK batch; 000007 deleted.
  static void MakeCompany(const std::string& company) {
    // MakeBatches supplies the earlier batches and the script adds the last two. Initialising with
    // batch number 000000 makes a new batch on the bank in NEWBANK, so "US dollars" becomes 000006
    // on USBANK and "Gone" becomes 000007 on TDBANK, which PROCESSCMD 1 then deletes. A batch
    // added here would shift the 000008 that later tests expect for the next new one.
    MakeBatches(company);
    ASSERT_EQ(RunText(company, "open c QM0009\nput c NEWBANK USBANK\nput c BATCHID 000000\ninit c\n"
                               "put c TEXTDESC \"US dollars\"\nupdate c\n"
                               "put c NEWBANK TDBANK\nput c BATCHID 000000\ninit c\n"
                               "put c TEXTDESC Gone\nupdate c\nput c PROCESSCMD 1\nprocess c\n"),
              "");
  }

 protected:
  // A desktop signed on as `user` with the Batch List, Print Batch Status
  // and Post Batches as qmdesk registers them; the other targets log the
  // keys they were opened with.
  Desk Desktop(const std::string& user = "ADMIN") {
    Desk d = SignOn(user);
    for (const char* program : {"QM1100", "QM2100", "QM1500"}) {
      const framework::ScreenRow* row = framework::FindScreen(std::string("Accpac") + program);
      // The wait hook has to be in place before the screen is handed back, because the list may
      // already wait for another posting while it opens. The hook reads pause_ when it runs, so a
      // test may set pause_ after Desktop() but must do so before OpenList(). The cast skips the
      // other two screens.
      d.host->Register(program, [this, row](ui::Desktop& desktop) {
        auto made = row->make(*row, desktop, libraries_);
        if (auto* l = dynamic_cast<BatchListScreen*>(made.get())) l->wait_pause = [this] {
          if (pause_) pause_();
        };
        return made;
      });
    }
    for (const char* program : {"QM1200", "QM2200", "QM5100"}) {
      // These stubs all append to the fixture's launched_, so its order is the order of launches
      // across the three programs.
      d.host->Register(program, [this, p = std::string(program)](ui::Desktop&) {
        return std::make_unique<host::desktop::StubScreen>(p, &launched_);
      });
    }
    return d;
  }
  // Null means that Open gave something other than a Batch List. A screen that was closed while it
  // waited for posting still comes back non-null with UIAppIsOpen() false, so callers check both
  // where it matters.
  BatchListScreen* OpenList(Desk& d, const std::string& key = {}) {
    return dynamic_cast<BatchListScreen*>(d.host->Open("QM1100", key));
  }
  // The events left over from the click are run before returning, so that the next assertion sees
  // the finished state. Cell() does the same.
  void ClickOn(framework::ScreenShell& s, const char* control, int index = ui::kNoIndex) {
    user_.Click(control, index, s.control().window());
    desktop_.DoEvents();
  }
  // The row is looked up by batch number at the time of the call, since filters and deletions move
  // rows. A batch that is not listed gives row 0, so a test expecting no effect should first make
  // sure that the row exists.
  void Cell(BatchListScreen& s, ui::CellAction action, const std::string& batch, const char* field) {
    user_.Cell(s.list().name(), action, RowOf(s, batch), s.list().ColumnOf(field), {},
               s.control().window());
    desktop_.DoEvents();
  }
  // List rows count from 1, which leaves 0 free to mean that the batch is not listed. Tests use
  // this both to find a row and to assert that a batch has left the list.
  static int RowOf(BatchListScreen& s, const std::string& batch) {
    for (int r = 1; r <= s.list().RowCount(); ++r)
      if (s.list().FieldText(r, s.list().ColumnOf("BATCHID")) == batch) return r;
    return 0;
  }
  static std::vector<std::string> Rows(BatchListScreen& s) {
    std::vector<std::string> rows;
    for (int r = 1; r <= s.list().RowCount(); ++r)
      rows.push_back(s.list().FieldText(r, s.list().ColumnOf("BATCHID")));
    return rows;
  }
  // Reads the text as displayed, such as "Yes" or "Ready To Post", where Stored() gives the
  // record's raw value, such as "1". The "(no row)" text makes a missing batch fail visibly
  // instead of reading row 0.
  static std::string CellShown(BatchListScreen& s, const std::string& batch, const char* field) {
    const int row = RowOf(s, batch);
    return row == 0 ? "(no row)" : s.list().CellText(row, s.list().ColumnOf(field));
  }
  std::string Stored(const std::string& batch, const char* field) {
    auto on = host::testing::SignOnTo(company_, "ADMIN");
    host::client::View v;
    std::string text = "<none>";
    if (on->client.Open("QM0009", &v).ok() && v.Put("BATCHID", batch).ok() &&
        v.Run(QM_OP_READ).ok()) {
      v.Get(field, &text);
    }
    v.Close();
    return text;
  }
  std::size_t boxes_ = 0, errors_ = 0;
  // The scripted user's records of boxes and errors keep growing, so the counts are taken here and
  // Since() returns what came after. Call it right before the action under test; messages from
  // opening the screen would otherwise be counted too.
  void Mark() {
    boxes_ = user_.boxes_asked().size();
    errors_ = user_.errors_shown().size();
  }
  std::vector<std::string> Since() const { return Shown(boxes_, errors_); }
  // False means disabled or hidden without telling which, so tests use it where either is an
  // acceptable way to withhold a button.
  static bool Usable(framework::ScreenShell& s, const char* name) {
    const ui::Control& c = s.control().Item(name);
    return c.EffectiveEnabled() && c.EffectiveVisible();
  }

  // New made batch 000008, opened it in Batch Entry and made it current.
  void ExpectNewBatchOpened(BatchListScreen& s) {
    // The fixture's company ends at 000007, so the first batch that New creates is 000008. The
    // helper can be used once per test on an empty launch log, because it demands exactly one
    // launch.
    EXPECT_EQ(Stored("000008", "BATCHID"), "000008");
    // A failed ASSERT leaves this helper but not the calling test; here it protects the index into
    // launched_ below.
    ASSERT_EQ(launched_.size(), 1u);
    EXPECT_NE(launched_[0].find("P_QMBCTL_NEW000008"), std::string::npos) << launched_[0];
    EXPECT_EQ(s.batches().FieldValue("BATCHID").Text(), "000008") << "the list selects it";
  }
  // Batch 000003's entries get references of their own, so that it posts:
  // its twins in 000002 posted the sample's already. The qm output, "" when
  // it ran.
  std::string GiveTheReadyBatchReferencesOfItsOwn() {
    // The browse limits the view to the batch's entries and each fetch moves to the next, so two
    // entries are changed, to R3001 and R3002. Run it before the batch is posted.
    return RunText(company_, "open h QM0010\nbrowse h \"BATCHID = \\\"000003\\\"\"\nfetch h\n"
                             "put h REFERENCE R3001\nupdate h\nfetch h\nput h REFERENCE R3002\n"
                             "update h\n");
  }
  // This is compared with the whole message and also serves as the text that AnswerAfter waits
  // for, so it has to match the screen's wording exactly.
  static constexpr char kAdjustmentBusy[] =
      "An adjustment batch is being generated. Please wait until it is complete.";

  std::vector<std::string> launched_;
  // Run on each pause while the list waits for another process's posting; left empty, the pause
  // does nothing.
  std::function<void()> pause_;
};

TEST(BatchListRules, FiltersQuoteTheBankAndChooseTheKey) {
  // The number beside each filter is the key the list is browsed by, and it changes with both
  // check boxes: 0 for every batch, 2 for active ones, 6 for one bank, 5 for one bank's active
  // ones. The last row has a quote inside the bank code, which must be quoted for the filter
  // language or it would end the literal early.
  const struct {
    bool all, bank_only;
    const char* bank;
    ListFilter want;
  } kCases[] = {
      {true, true, "TDBANK", {"BATCHID > \"\" AND BANKCODE = \"TDBANK\"", 6}},
      {true, false, "TDBANK", {"BATCHID > \"\"", 0}},
      {false, true, "TDBANK", {"ACTIVESW = \"A\" AND BATCHID > \"\" AND BANKCODE = \"TDBANK\"", 5}},
      {false, false, "TDBANK", {"ACTIVESW = \"A\" AND BATCHID > \"\"", 2}},
      {true, true, "O\"NEIL", {"BATCHID > \"\" AND BANKCODE = " + host::db::FilterQuote("O\"NEIL"), 6}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.bank) + (c.all ? " all" : " active") + (c.bank_only ? " bank" : ""));
    EXPECT_EQ(BatchListFilter(c.all, c.bank_only, c.bank), c.want);
  }
  // A single batch is written as a range with both ends equal. The journal key does the same with
  // a posting sequence, and its flag puts E_ after the P_: sequence 12 gives P_12;12;1, or
  // P_E_12;12;1 when set.
  EXPECT_EQ(BatchRangeKey("000004"), "P_000004;000004;1");
  EXPECT_EQ(PostingJournalKey(12, false), "P_12;12;1");
  EXPECT_EQ(PostingJournalKey(12, true), "P_E_12;12;1");
}

TEST_F(BatchList, TheFourFiltersShowTheirBatchesWithTheNewestCurrent) {
  // Posted 000002 and deleted 000007 appear only when all batches are shown, and 000006 drops out
  // under the bank filter because it is on USBANK. The newest is therefore the highest number
  // among the rows that remain, not a fixed batch.
  const struct {
    bool all, bank_only;
    std::vector<std::string> rows;
    const char* newest;
  } kCases[] = {
      {false, false, {"000001", "000003", "000004", "000005", "000006"}, "000006"},
      {true, false, {"000001", "000002", "000003", "000004", "000005", "000006", "000007"}, "000007"},
      {false, true, {"000001", "000003", "000004", "000005"}, "000005"},
      {true, true, {"000001", "000002", "000003", "000004", "000005", "000007"}, "000007"},
  };
  Desk d = Desktop();
  BatchListScreen* s = OpenList(d);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->UIAppIsOpen());
  // Only the first six characters are compared, so blanks that pad the field's text do not matter.
  EXPECT_EQ(s->control().Item("fecQMBCTL_BANK").Get(ui::props::kText).Text().substr(0, 6), "TDBANK");
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.all ? "all" : "active") + (c.bank_only ? ", TDBANK only" : ""));
    // A click flips the box, so it is clicked only when its state differs from the case. The
    // second case clicks "all" alone, the third clicks both, and the fourth clicks "all" again,
    // which also covers moving straight from one filter to another.
    if ((s->control().Item("chkShowFilter").Get(ui::props::kValue).Int() != 0) != c.all)
      ClickOn(*s, "chkShowFilter");
    if ((s->control().Item("chkBankOnly").Get(ui::props::kValue).Int() != 0) != c.bank_only)
      ClickOn(*s, "chkBankOnly");
    EXPECT_EQ(Rows(*s), c.rows);
    // The view's record and the list's highlighted row are checked separately, since the buttons
    // work on the record while the user sees the row. The two must agree after every change of
    // filter.
    EXPECT_EQ(s->batches().FieldValue("BATCHID").Text(), c.newest);
    EXPECT_EQ(s->list().current_row(), RowOf(*s, c.newest));
  }
  s->CloseUIApp();
}

// Refresh keeps the batch the user chose current (its row and its record),
// as the toggles keep it where it is still listed; one the list no longer
// shows (of another bank under "this bank only", or deleted meanwhile by
// another user) leaves the newest current.
TEST_F(BatchList, RefreshKeepsTheChosenBatchWhereTheListStillShowsIt) {
  Desk d = Desktop();
  BatchListScreen* s = OpenList(d);
  ASSERT_TRUE(s->UIAppIsOpen());
  // Start from all banks whatever the box was restored to, since the test needs the USBANK batch
  // 000006 listed.
  if (s->control().Item("chkBankOnly").Get(ui::props::kValue).Int() != 0) ClickOn(*s, "chkBankOnly");
  ASSERT_EQ(s->batches().FieldValue("BATCHID").Text(), "000006");
  Cell(*s, ui::CellAction::kClick, "000003", "BATCHID");
  ClickOn(*s, "APP_Refresh_Button");
  EXPECT_EQ(s->batches().FieldValue("BATCHID").Text(), "000003");
  EXPECT_EQ(s->list().current_row(), RowOf(*s, "000003"));

  // 000006 is on USBANK, so ticking "this bank only" removes it and the newest TDBANK batch,
  // 000005, takes over. Unticking brings 000006 back into the list but must not move the choice:
  // 000005 is still listed, so it stays current.
  Cell(*s, ui::CellAction::kClick, "000006", "BATCHID");
  ClickOn(*s, "chkBankOnly");
  EXPECT_EQ(s->batches().FieldValue("BATCHID").Text(), "000005");
  EXPECT_EQ(s->list().current_row(), RowOf(*s, "000005"));
  ClickOn(*s, "chkBankOnly");
  EXPECT_EQ(s->batches().FieldValue("BATCHID").Text(), "000005");
  EXPECT_EQ(s->list().current_row(), RowOf(*s, "000005"));

  // The batch is current here when a separate script run deletes it. The list learns of this only
  // at Refresh, which finds no 000004 among the active batches and falls back to the newest,
  // 000006.
  Cell(*s, ui::CellAction::kClick, "000004", "BATCHID");
  ASSERT_EQ(RunText(company_, "open c QM0009\nput c BATCHID 000004\nread c\nput c PROCESSCMD 1\n"
                              "process c\n"),
            "");
  ClickOn(*s, "APP_Refresh_Button");
  EXPECT_EQ(RowOf(*s, "000004"), 0);
  EXPECT_EQ(s->batches().FieldValue("BATCHID").Text(), "000006");
  EXPECT_EQ(s->list().current_row(), RowOf(*s, "000006"));
  s->CloseUIApp();
}

TEST_F(BatchList, ABankCodeHoldingAQuoteSelectsOnlyItsOwnBatches) {
  // Bank Services' O"NEIL, a copy of its TDBANK (no screen here makes
  // one), then the cash book bank and a batch on it.
  {
    // The copy is written straight to the database. The enclosing block closes the handle before
    // the script below opens the company again.
    std::unique_ptr<host::db::Database> db;
    ASSERT_EQ(host::db::Database::Open(company_, &db), 0);
    for (const char* table : {"BKACCT", "BKCUR"}) {
      // Bank codes in these tables are eight bytes padded with blanks, so both literals are
      // spelled out to that width as blobs. Clearing host_row_id keeps the copy from being
      // inserted under the row id of the row it came from.
      const std::string copy =
          std::string("CREATE TEMP TABLE t AS SELECT * FROM ") + table +
          " WHERE BANK = CAST('TDBANK  ' AS BLOB);"
          "UPDATE t SET BANK = CAST('O\"NEIL  ' AS BLOB), host_row_id = NULL;"
          "INSERT INTO " + table + " SELECT * FROM t; DROP TABLE t;";
      ASSERT_EQ(host::db::ExecuteSql(*db, copy), 0) << table << ": " << db->last_error();
    }
  }
  // The quote is escaped once for the script and once for C++. The batch made at the end follows
  // the fixture's seven and so gets number 000008, the one row expected for this bank.
  ASSERT_EQ(RunText(company_, "open b QM0003\nput b PROCESSCMD 2\nprocess b\ninit b\n"
                              "put b BANKCODE \"O\\\"NEIL\"\nput b GLSOURCE BK\nput b VDSOURCE VD\n"
                              "insert b\npost b\nopen c QM0009\nput c NEWBANK \"O\\\"NEIL\"\n"
                              "put c BATCHID 000000\ninit c\nput c TEXTDESC Quoted\nupdate c\n"),
            "");
  Desk d = Desktop();
  BatchListScreen* s = OpenList(d);
  ASSERT_TRUE(s->UIAppIsOpen());
  if (s->control().Item("chkBankOnly").Get(ui::props::kValue).Int() == 0) ClickOn(*s, "chkBankOnly");
  // The quoted bank goes first and TDBANK second, so the test also shows that typing another bank
  // replaces the earlier filter. Only active batches are listed, which is why 000002 and 000007
  // are missing from the TDBANK row.
  const struct {
    const char* bank;
    std::vector<std::string> rows;
  } kCases[] = {
      {"O\"NEIL", {"000008"}},
      {"TDBANK", {"000001", "000003", "000004", "000005"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.bank);
    user_.Type("fecQMBCTL_BANK", c.bank, ui::kNoIndex, s->control().window());
    desktop_.DoEvents();
    EXPECT_EQ(host::core::Trimmed(s->control().Item("fecQMBCTL_BANK").Get(ui::props::kText).Text()),
              c.bank);
    EXPECT_EQ(Rows(*s), c.rows);
    EXPECT_EQ(s->batches().FieldValue("BATCHID").Text(), c.rows.back()) << "the newest current";
  }
  s->CloseUIApp();
}

TEST_F(BatchList, PreferencesAreWrittenAtCloseAndRestoredAtReopen) {
  {
    Desk d = Desktop();
    BatchListScreen* s = OpenList(d);
    ASSERT_TRUE(s->UIAppIsOpen());
    EXPECT_EQ(s->reconcile_option(), 0) << "no RECONOPT: nothing reconciled";
    // Both boxes start clear here, so one click each sets them, and the reopened screen must show
    // 1 for both. The screen writes its preferences when it closes, so the stored value is read
    // only after CloseUIApp().
    ClickOn(*s, "chkShowFilter");
    ClickOn(*s, "chkBankOnly");
    s->CloseUIApp();
    std::string value;
    ASSERT_EQ(d.sign_on->preferences().Read("ADMIN", "QM1100", "THISBANK", &value), 0);
    // The bank is stored at the field's full width: six letters and six blanks.
    EXPECT_EQ(value, "TDBANK      ");
  }
  // A new sign-on and desktop, so that the restored boxes can only come from the stored
  // preferences. With both ticked the list has six rows: the seven batches less 000006, which is
  // on USBANK.
  Desk d = Desktop();
  BatchListScreen* s = OpenList(d);
  ASSERT_TRUE(s->UIAppIsOpen());
  EXPECT_EQ(s->control().Item("chkShowFilter").Get(ui::props::kValue).Int(), 1);
  EXPECT_EQ(s->control().Item("chkBankOnly").Get(ui::props::kValue).Int(), 1);
  EXPECT_EQ(Rows(*s).size(), 6u);
  s->CloseUIApp();
  // The stored text and the option number are not the same scale: "1" means option 2 and "2" means
  // option 1. Text that is no known choice, such as "x", also ends as option 1, whereas a missing
  // preference gives 0. The preference is read as the screen opens, so each case writes it first
  // and opens the list again.
  const struct {
    const char* stored;
    int option;
  } kOptions[] = {{"0", 0}, {"1", 2}, {"2", 1}, {"x", 1}};
  for (const auto& o : kOptions) {
    SCOPED_TRACE(o.stored);
    ASSERT_EQ(d.sign_on->preferences().Write(d.sign_on->settings().user, "QM1100", "RECONOPT", o.stored), 0);
    BatchListScreen* again = OpenList(d);
    ASSERT_TRUE(again->UIAppIsOpen());
    EXPECT_EQ(again->reconcile_option(), o.option);
    again->CloseUIApp();
  }
}

TEST_F(BatchList, ReadyToPostIsStoredOrRefusedAsShown) {
  Desk d = Desktop();
  BatchListScreen* s = OpenList(d);
  ASSERT_TRUE(s->UIAppIsOpen());
  EXPECT_EQ(CellShown(*s, "000001", "SWTOPOST"), "No");
  EXPECT_EQ(CellShown(*s, "000003", "SWTOPOST"), "Yes");
  EXPECT_EQ(CellShown(*s, "000003", "STATUS"), "Ready To Post");
  Mark();
  // A click on this cell flips the flag and stores it at once, with no Save. The second click
  // below takes it back, and neither may raise a box.
  Cell(*s, ui::CellAction::kClick, "000001", "SWTOPOST");
  EXPECT_EQ(Stored("000001", "SWTOPOST"), "1");
  EXPECT_EQ(CellShown(*s, "000001", "SWTOPOST"), "Yes");
  EXPECT_FALSE(Usable(*s, "APP_Delete_Button")) << "a batch Ready To Post is not deleted";
  Cell(*s, ui::CellAction::kClick, "000001", "SWTOPOST");
  EXPECT_EQ(Stored("000001", "SWTOPOST"), "0");
  EXPECT_EQ(Since(), std::vector<std::string>{});
  // An empty batch may not be posted: the view's refusal, shown as stored.
  Mark();
  // The flag has to read "No" in the list as well as in the record; a cell left at "Yes" after the
  // refusal would tell the user that the empty batch is going to be posted.
  Cell(*s, ui::CellAction::kClick, "000006", "SWTOPOST");
  EXPECT_EQ(Stored("000006", "SWTOPOST"), "0");
  EXPECT_EQ(CellShown(*s, "000006", "SWTOPOST"), "No");
  EXPECT_FALSE(Since().empty()) << "the view's message (35555) is shown";
  s->CloseUIApp();
}

TEST_F(BatchList, DepositAndSingleReferenceAreStoredAsShown) {
  // Steps on the empty USBANK batch, each stored at once.
  const struct {
    const char* field;
    const char* deposit;
    const char* single;
    const char* shown_deposit;
  } kSteps[] = {
      {"SINGLEREF", "1", "1", "No"},   // both clear: both set (Single Reference shows No deposit)
      {"SINGLEREF", "0", "0", "No"},   // both set: both clear
      {"SWPRINTDEP", "1", "0", "Yes"},  // a deposit batch
      {"SINGLEREF", "1", "0", "Yes"},  // they differ: nothing changes
      {"SWPRINTDEP", "0", "0", "No"},
  };
  Desk d = Desktop();
  BatchListScreen* s = OpenList(d);
  ASSERT_TRUE(s->UIAppIsOpen());
  for (const auto& step : kSteps) {
    SCOPED_TRACE(std::string(step.field) + " to " + step.deposit + "/" + step.single);
    Cell(*s, ui::CellAction::kClick, "000006", step.field);
    EXPECT_EQ(Stored("000006", "SWPRINTDEP"), step.deposit);
    EXPECT_EQ(Stored("000006", "SINGLEREF"), step.single);
    EXPECT_EQ(CellShown(*s, "000006", "SWPRINTDEP"), step.shown_deposit);
  }
  s->CloseUIApp();
}

TEST_F(BatchList, TheButtonsFollowTheCurrentBatchsStatus) {
  // The last row returns to the first batch, to show that buttons turned off for a posted or
  // deleted batch come back on. The open column stands for APP_Save_Button, which is this screen's
  // Open.
  const struct {
    const char* batch;
    bool open, print, del, post;
  } kCases[] = {
      {"000001", true, true, true, true},      // open
      {"000003", true, true, false, true},     // Ready To Post: not deleted
      {"000002", true, true, false, false},    // posted
      {"000007", false, false, false, false},  // deleted
      {"000001", true, true, true, true},      // and back
  };
  Desk d = Desktop();
  BatchListScreen* s = OpenList(d);
  ASSERT_TRUE(s->UIAppIsOpen());
  ClickOn(*s, "chkShowFilter");
  EXPECT_FALSE(Usable(*s, "APP_EFT_Button")) << "no EFT application";
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.batch);
    // The bank column is clicked because a click there just makes the row current; a click on the
    // Ready To Post or Single Reference column would change the batch.
    Cell(*s, ui::CellAction::kClick, c.batch, "BANKCODE");
    ASSERT_EQ(s->batches().FieldValue("BATCHID").Text(), c.batch);
    EXPECT_EQ(Usable(*s, "APP_Save_Button"), c.open);
    EXPECT_EQ(Usable(*s, "APP_Print_Button"), c.print);
    EXPECT_EQ(Usable(*s, "APP_Delete_Button"), c.del);
    EXPECT_EQ(Usable(*s, "APP_Post_Button"), c.post);
    EXPECT_FALSE(Usable(*s, "APP_EFT_Button"));
  }
  s->CloseUIApp();
}

TEST_F(BatchList, ADeletedRowDoesNothing) {
  Desk d = Desktop();
  BatchListScreen* s = OpenList(d);
  ClickOn(*s, "chkShowFilter");
  // Without this check the test could pass for nothing, since clicks on a batch that is not listed
  // go to row 0.
  ASSERT_NE(RowOf(*s, "000007"), 0);
  Mark();
  // On other batches these cells do something: a click flips the first two, and a double click on
  // the error count opens a journal or shows a message. Both kinds of click are tried on each.
  for (const char* field : {"SWTOPOST", "SINGLEREF", "BATCHID", "CNTERROR"}) {
    Cell(*s, ui::CellAction::kClick, "000007", field);
    Cell(*s, ui::CellAction::kDblClick, "000007", field);
  }
  EXPECT_EQ(Since(), std::vector<std::string>{});
  EXPECT_TRUE(launched_.empty());
  EXPECT_EQ(Stored("000007", "SWTOPOST"), "0");
  EXPECT_EQ(Stored("000007", "SINGLEREF"), "0");
  for (const char* b : {"APP_Save_Button", "APP_Delete_Button", "APP_Post_Button", "APP_Print_Button"})
    EXPECT_FALSE(Usable(*s, b)) << b;
  s->CloseUIApp();
}

TEST_F(BatchList, OpenPrintAndTheJournalCellsLaunchWithTheirKeys) {
  Desk d = Desktop();
  BatchListScreen* s = OpenList(d);
  ASSERT_TRUE(s->UIAppIsOpen());
  // The order of these actions fixes the indexes checked at the end: the double click opens batch
  // 000004 in entry, then Print hands over its range.
  Cell(*s, ui::CellAction::kDblClick, "000004", "BANKCODE");
  Cell(*s, ui::CellAction::kClick, "000004", "BANKCODE");
  ClickOn(*s, "APP_Print_Button");
  Mark();
  // With no posting errors this cell shows a message and launches nothing, so the next entry in
  // launched_ is the journal of batch 000002.
  Cell(*s, ui::CellAction::kDblClick, "000004", "CNTERROR");
  EXPECT_EQ(Since(), std::vector<std::string>{"There are no posting errors for this batch."});
  ClickOn(*s, "chkShowFilter");
  // The key carries the posting sequence and not the batch number: batch 000002 was posted in
  // sequence 1, hence P_1;1;1. The status cell beside it opens the batch itself.
  Cell(*s, ui::CellAction::kDblClick, "000002", "POSTSEQ");
  Cell(*s, ui::CellAction::kDblClick, "000002", "STATUS");
  ASSERT_GE(launched_.size(), 4u);
  EXPECT_NE(launched_[0].find("P_QMBCTL000004"), std::string::npos) << launched_[0];
  EXPECT_NE(launched_[1].find("P_000004;000004;1"), std::string::npos) << launched_[1];
  EXPECT_NE(launched_[2].find("P_1;1;1"), std::string::npos) << launched_[2];
  EXPECT_NE(launched_[3].find("P_QMBCTL000002"), std::string::npos) << launched_[3];
  s->CloseUIApp();
}

TEST_F(BatchList, NewWaitsForTheAdjustmentGeneratorThenOpensTheNewBatch) {
  Desk d = Desktop();
  BatchListScreen* s = OpenList(d);
  ASSERT_TRUE(s->UIAppIsOpen());
  {
    // A second session holding this lock stands for an adjustment batch being generated. New has
    // to obtain the lock before it creates anything, so holding it blocks the whole step.
    auto generating = host::testing::SignOnTo(company_, "ADMIN");
    ASSERT_EQ(generating->on->session().locks()->Lock("SAMLTDQMADJBTCHGEN"), 0);
    Mark();
    // The answers are used in the order they are queued. Retry finds the lock still held and
    // brings the same box up again, and Cancel then ends the attempt, so two boxes are expected.
    user_.AnswerBox(ui::kAnswerRetry);
    user_.AnswerBox(ui::kAnswerCancel);
    ClickOn(*s, "APP_New_Button");
    EXPECT_EQ(Since(), (std::vector<std::string>{kAdjustmentBusy, kAdjustmentBusy})) << "Retry asks again while held";
    EXPECT_EQ(Stored("000008", "BATCHID"), "<none>") << "Cancel creates nothing";
    EXPECT_TRUE(launched_.empty());
    ASSERT_EQ(generating->on->session().locks()->Unlock("SAMLTDQMADJBTCHGEN"), 0);
  }
  // The same screen is used after the cancelled attempt, which shows that Cancel left nothing
  // behind that stops a later New.
  ClickOn(*s, "APP_New_Button");
  ExpectNewBatchOpened(*s);
  s->CloseUIApp();
}

TEST_F(BatchList, RetryAfterTheGeneratorsReleaseCreatesTheBatchInOneNew) {
  Desk d = Desktop();
  BatchListScreen* s = OpenList(d);
  ASSERT_TRUE(s->UIAppIsOpen());
  auto generating = host::testing::SignOnTo(company_, "ADMIN");
  ASSERT_EQ(generating->on->session().locks()->Lock("SAMLTDQMADJBTCHGEN"), 0);
  // The generator finishes while the box is up; Retry then generates.
  host::testing::AnswerAfter release(desktop_, user_, kAdjustmentBusy, [&] {
    EXPECT_EQ(generating->on->session().locks()->Unlock("SAMLTDQMADJBTCHGEN"), 0);
  });
  Mark();
  user_.AnswerBox(ui::kAnswerRetry);
  ClickOn(*s, "APP_New_Button");
  EXPECT_EQ(Since(), std::vector<std::string>{kAdjustmentBusy}) << "asked once";
  ExpectNewBatchOpened(*s);
  EXPECT_TRUE(Usable(*s, "APP_New_Button"));
  s->CloseUIApp();
}

TEST_F(BatchList, OpenDoesNothingForNoBatchAndRefusesAClearedPostedBatch) {
  // Batch 000002's entries gone while its control stays, as a clearing
  // of the entries alone would leave it: written to the store itself, as
  // no view removes a posted batch's entries.
  {
    // The block ends before the desktop opens the company, so this direct handle is closed by
    // then.
    std::unique_ptr<host::db::Database> db;
    ASSERT_EQ(host::db::Database::Open(company_, &db), 0);
    std::int64_t deleted = 0;
    // The batch number is bound as bytes, as that is how the table keeps it. The count checked
    // below catches a condition that matched nothing, which would leave the batch displayable and
    // the test pointless.
    ASSERT_EQ(host::db::ExecuteSql(*db, "DELETE FROM QMBTHD WHERE BATCHID = ?",
                                   {host::db::SqlBytes("000002")}, &deleted),
              0)
        << db->last_error();
    ASSERT_GT(deleted, 0);
  }
  Desk d = Desktop();
  BatchListScreen* s = OpenList(d);
  ASSERT_TRUE(s->UIAppIsOpen());
  {
    SCOPED_TRACE("000000 in the batch field: Open does nothing");
    // 000000 stands for a batch not yet made, so there is no record for Open to hand over. It must
    // neither launch nor complain.
    user_.Type("fecQMBCTL_BATCH", "000000", ui::kNoIndex, s->control().window());
    desktop_.DoEvents();
    ASSERT_EQ(s->batches().FieldValue("BATCHID").Text(), "000000");
    Mark();
    ClickOn(*s, "APP_Save_Button");
    EXPECT_EQ(Since(), std::vector<std::string>{});
    EXPECT_TRUE(launched_.empty());
  }
  ClickOn(*s, "chkShowFilter");
  Mark();
  Cell(*s, ui::CellAction::kDblClick, "000002", "BANKCODE");
  EXPECT_EQ(Since(), std::vector<std::string>{
                         "Batch 000002 has already been cleared and therefore cannot be displayed."});
  EXPECT_TRUE(launched_.empty());
  s->CloseUIApp();
}

TEST_F(BatchList, DeleteOfAPartlyPostedBatchIsRefusedAndUnlocked) {
  // Status 4 is a partly posted batch. It is set before the list opens, so that the list reads it
  // from the start.
  ASSERT_EQ(RunText(company_, "open c QM0009\nput c BATCHID 000001\nread c\nput c STATUS 4\n"
                              "update c\n"),
            "");
  Desk d = Desktop();
  BatchListScreen* s = OpenList(d);
  ASSERT_TRUE(s->UIAppIsOpen());
  Cell(*s, ui::CellAction::kClick, "000001", "BANKCODE");
  // The button stays available for such a batch; the refusal comes on the click, in place of the
  // confirmation. No answer is queued, as no question is expected.
  ASSERT_TRUE(Usable(*s, "APP_Delete_Button"));
  Mark();
  ClickOn(*s, "APP_Delete_Button");
  EXPECT_EQ(Since(), std::vector<std::string>{
                         "Batch cannot be deleted as it has been partially posted. The batch must be "
                         "posted."});
  EXPECT_EQ(Stored("000001", "STATUS"), "4");
  EXPECT_GT(host::testing::FilterCount(company_, "QM0010", "BATCHID = \"000001\""), 0);
  // PROCESSCMD 2 takes the batch lock and 3 gives it back. Another session can take it only if the
  // list let go after refusing, so a lock left behind would show up here.
  auto other = host::testing::SignOnTo(company_, "ADMIN");
  host::client::View v;
  ASSERT_TRUE(other->client.Open("QM0009", &v).ok());
  EXPECT_TRUE(v.Put("BATCHID", "000001").ok() && v.Run(QM_OP_READ).ok() &&
              v.Put("PROCESSCMD", "2").ok() && v.Run(QM_OP_PROCESS).ok())
      << "the list gave the batch lock back";
  EXPECT_TRUE(v.Put("PROCESSCMD", "3").ok() && v.Run(QM_OP_PROCESS).ok());
  v.Close();
  s->CloseUIApp();
}

TEST_F(BatchList, DeleteGivesTheBatchLockBackOnEveryPath) {
  Desk d = Desktop();
  BatchListScreen* s = OpenList(d);
  ASSERT_TRUE(s->UIAppIsOpen());
  auto other = host::testing::SignOnTo(company_, "ADMIN");
  host::client::View held;
  // The batch is read before the command is given because the command acts on the current record.
  // The result is true only if all four steps succeed, so a refused lock comes back as false.
  const auto command = [](host::client::View& v, const char* batch, const char* c) {
    return v.Put("BATCHID", batch).ok() && v.Run(QM_OP_READ).ok() && v.Put("PROCESSCMD", c).ok() &&
           v.Run(QM_OP_PROCESS).ok();
  };
  ASSERT_TRUE(other->client.Open("QM0009", &held).ok());
  // With the lock held by another session, Delete must stop at the message, without asking for
  // confirmation, and the status must stay at 0.
  ASSERT_TRUE(command(held, "000001", "2"));
  Cell(*s, ui::CellAction::kClick, "000001", "BANKCODE");
  Mark();
  ClickOn(*s, "APP_Delete_Button");
  EXPECT_EQ(Since(), std::vector<std::string>{"Batch is currently being edited by another user."});
  EXPECT_EQ(Stored("000001", "STATUS"), "0");
  ASSERT_TRUE(command(held, "000001", "3"));
  {
    SCOPED_TRACE("the list holds no lock after");
    // A third sign-on tries the lock, independent of both the list and the session that held it
    // before. It gives the lock back at once so that the real deletion below can take it.
    auto third = host::testing::SignOnTo(company_, "ADMIN");
    host::client::View v;
    ASSERT_TRUE(third->client.Open("QM0009", &v).ok());
    EXPECT_TRUE(command(v, "000001", "2"));
    EXPECT_TRUE(command(v, "000001", "3"));
    v.Close();
  }
  held.Close();
  Mark();
  // The lock is free now, so the confirmation is asked. Yes sets status 2, removes the entries and
  // keeps the control record, which is why Stored() can still read the batch while the active list
  // no longer shows it.
  user_.AnswerBox(ui::kAnswerYes);
  ClickOn(*s, "APP_Delete_Button");
  EXPECT_EQ(Since(), std::vector<std::string>{"Are you sure you want to delete batch 000001?"});
  EXPECT_EQ(Stored("000001", "STATUS"), "2");
  EXPECT_EQ(host::testing::FilterCount(company_, "QM0010", "BATCHID = \"000001\""), 0);
  EXPECT_EQ(RowOf(*s, "000001"), 0) << "a deleted batch leaves the active list";
  s->CloseUIApp();
}

TEST_F(BatchList, PostAsksFirstAndChecksThePostRightBeforeMarkingTheBatch) {
  {
    Desk d = Desktop();
    BatchListScreen* s = OpenList(d);
    Cell(*s, ui::CellAction::kClick, "000001", "BANKCODE");
    Mark();
    // No must leave both the flag and the status alone: the batch may be marked Ready To Post only
    // after the user agrees.
    user_.AnswerBox(ui::kAnswerNo);
    ClickOn(*s, "APP_Post_Button");
    EXPECT_EQ(Since(), std::vector<std::string>{
                           "Batch 000001 is not set to Ready To Post. Do you want to post this batch?"});
    EXPECT_EQ(Stored("000001", "SWTOPOST"), "0");
    EXPECT_EQ(Stored("000001", "STATUS"), "0");
    s->CloseUIApp();
  }
  // A clerk who may use the list but not Post Batches, with Show Post Form.
  SetRight("CLERK", "QM1100", true);
  // The clerk gets the list and two further rights, but none for QM1500, the posting screen. The
  // rights are set before signing on as the clerk.
  SetRight("CLERK", "QMPSTBL", true);
  SetRight("CLERK", "QMBTCHES", true);
  Desk d = Desktop("CLERK");
  ASSERT_EQ(d.sign_on->preferences().Write(d.sign_on->settings().user, "QM1100", "SHOWPOSTFORM", "1"), 0);
  BatchListScreen* s = OpenList(d);
  ASSERT_TRUE(s->UIAppIsOpen());
  ASSERT_TRUE(s->show_post_form());
  Cell(*s, ui::CellAction::kClick, "000001", "BANKCODE");
  Mark();
  ClickOn(*s, "APP_Post_Button");
  // Exactly one message is expected, so the question about posting is not asked at all. The flag
  // checked next shows that the right is tested first: a batch marked before the refusal would be
  // left Ready To Post by someone who may not post.
  EXPECT_EQ(Since(), std::vector<std::string>{"You do not have sufficient rights to use this program."});
  EXPECT_EQ(Stored("000001", "SWTOPOST"), "0");
  s->CloseUIApp();
}

TEST_F(BatchList, DirectPostReconcilesAsTheOptionSays) {
  meters_ = true;
  // Done before the list opens. Without new references the entries would clash with those already
  // posted from 000002, and the error count checked below would not be 0.
  ASSERT_EQ(GiveTheReadyBatchReferencesOfItsOwn(), "");
  Desk d = Desktop();
  // Stored "1" becomes option 2, the one that reconciles everything posted.
  ASSERT_EQ(d.sign_on->preferences().Write(d.sign_on->settings().user, "QM1100", "RECONOPT", "1"), 0);
  BatchListScreen* s = OpenList(d);
  ASSERT_TRUE(s->UIAppIsOpen());
  ASSERT_EQ(s->reconcile_option(), 2);
  Cell(*s, ui::CellAction::kClick, "000003", "BANKCODE");
  ClickOn(*s, "APP_Post_Button");
  EXPECT_EQ(Stored("000003", "STATUS"), "3");
  EXPECT_EQ(Stored("000003", "CNTERROR"), "0") << Stored("000003", "POSTSEQ");
  // Some transactions must exist before the next check means anything, since a batch that posted
  // none would also have no unreconciled ones.
  EXPECT_GT(host::testing::FilterCount(company_, "QM0018", "BATCHID = \"000003\""), 0);
  EXPECT_EQ(host::testing::FilterCount(company_, "QM0018", "BATCHID = \"000003\" AND RECONCILED = 0"),
            0)
      << "RECONOPT 1 reconciles every transaction posted";
  EXPECT_EQ(RowOf(*s, "000003"), 0) << "a posted batch leaves the active list";
  s->CloseUIApp();
}

TEST_F(BatchList, DirectPostReconcilesNothingUnlessTheOptionSaysAll) {
  // The other stored values (the case "1" is the test above); each on a
  // fresh copy of the company. Batch 000003 holds no entry of zero amount,
  // so the option 1 ("x") reconciles nothing either.
  const struct {
    const char* stored;  // null: no preference
    int option;
  } kCases[] = {{nullptr, 0}, {"0", 0}, {"x", 1}};
  meters_ = true;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.stored != nullptr ? c.stored : "none stored");
    // Each case posts the batch, which takes it off the active list, so the company has to be made
    // afresh. The new references are lost with the old copy and are given again.
    SetUp();
    ASSERT_EQ(GiveTheReadyBatchReferencesOfItsOwn(), "");
    Desk d = Desktop();
    if (c.stored != nullptr)
      ASSERT_EQ(d.sign_on->preferences().Write(d.sign_on->settings().user, "QM1100", "RECONOPT",
                                               c.stored),
                0);
    BatchListScreen* s = OpenList(d);
    ASSERT_TRUE(s->UIAppIsOpen());
    ASSERT_EQ(s->reconcile_option(), c.option);
    Cell(*s, ui::CellAction::kClick, "000003", "BANKCODE");
    ClickOn(*s, "APP_Post_Button");
    EXPECT_EQ(Stored("000003", "STATUS"), "3");
    // The unreconciled count is compared with this total and not with a fixed number, so a single
    // transaction reconciled by mistake makes the two differ.
    const std::int32_t posted =
        host::testing::FilterCount(company_, "QM0018", "BATCHID = \"000003\"");
    EXPECT_GT(posted, 0);
    EXPECT_EQ(host::testing::FilterCount(company_, "QM0018",
                                         "BATCHID = \"000003\" AND RECONCILED = 0"),
              posted);
    s->CloseUIApp();
  }
}

TEST_F(BatchList, AnotherProcessPostingShowsTheWaitingFormAndCloseClosesTheList) {
  // Posting is held for as long as this object lives, so the list cannot get past its waiting form
  // while it opens.
  batch_entry::test_desk::PostingHeldElsewhere posting(company_);
  ASSERT_TRUE(posting.held());
  Desk d = Desktop();
  int passes = 0;
  // Close is clicked on the second pause, so the first one shows that the list really goes round
  // and waits again. Set before OpenList(), because the waiting happens inside that call.
  pause_ = [&] {
    if (++passes == 2) user_.Click("APP_Close_Button");
  };
  BatchListScreen* s = OpenList(d);
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->UIAppIsOpen()) << "Close on the waiting form closes the list";
  EXPECT_GE(passes, 2);
}

TEST_F(BatchList, BadInputChangesNothing) {
  Desk d = Desktop();
  BatchListScreen* s = OpenList(d, "QMPLIN");
  ASSERT_TRUE(s->UIAppIsOpen()) << "a key not beginning P_ is ignored";
  EXPECT_EQ(s->batches().FieldValue("BATCHID").Text(), "000006");
  {
    SCOPED_TRACE("a bank that does not exist: its message, the field cleared");
    Mark();
    user_.Type("fecQMBCTL_BANK", "NOSUCHBANK", ui::kNoIndex, s->control().window());
    desktop_.DoEvents();
    EXPECT_FALSE(Since().empty());
    EXPECT_EQ(host::core::Trimmed(s->control().Item("fecQMBCTL_BANK").Get(ui::props::kText).Text()),
              "");
  }
  {
    SCOPED_TRACE("a batch number that does not exist moves nothing");
    Cell(*s, ui::CellAction::kClick, "000003", "BANKCODE");
    // The row is noted before the unknown number is typed. 000003 is chosen first because it is
    // not the newest batch, so a fallback to the newest would be noticed.
    const int row = s->list().current_row();
    user_.Type("fecQMBCTL_BATCH", "000099", ui::kNoIndex, s->control().window());
    desktop_.DoEvents();
    EXPECT_EQ(s->list().current_row(), row);
    EXPECT_TRUE(launched_.empty());
  }
  {
    SCOPED_TRACE("a batch number typed positions the list");
    user_.Type("fecQMBCTL_BATCH", "000004", ui::kNoIndex, s->control().window());
    desktop_.DoEvents();
    EXPECT_EQ(s->list().current_row(), RowOf(*s, "000004"));
  }
  s->CloseUIApp();
  // This key has the expected prefix but names no batch, so the list starts on the newest one,
  // just as with no key.
  BatchListScreen* keyed = OpenList(d, "P_QMPLIN");
  ASSERT_TRUE(keyed->UIAppIsOpen()) << "statement matching's key opens the list";
  EXPECT_EQ(keyed->batches().FieldValue("BATCHID").Text(), "000006") << "on the newest batch";
  keyed->CloseUIApp();
}

// ---- EFT re-creation

// The sample company set up with the EFT application, an EFT format of
// its own for TDBANK and EFT batch 000001 of two payments, posted; the
// payment file it wrote is taken away again.
class BatchListEft : public BatchList {
 public:
  // Replaces the base suite's company with one that has an EFT batch. The environment variables
  // are cleared first so that a developer's own settings cannot redirect the commands run here.
  static void SetUpTestSuite() {
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_VIEW_REGISTRY");
    dir_ = new host::testing::TempDir("qm-batch-list-eft");
    MakeEftCompany((*dir_ / "made.db").string());
  }
  static std::string PaymentFile() { return (*dir_ / "bank" / "YPTDBANK1.TXT").string(); }
  // Read in binary so that line endings count in the comparison of two payment files. A file that
  // is missing reads as empty.
  static std::string Content(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static inline std::string posted_file_;

 private:
  static void MakeEftCompany(const std::string& company) {
    const std::string path = host::testing::ShellQuote(company);
    ASSERT_EQ(Qm("company create " + path + " --sample"), "");
    ASSERT_EQ(Run(company, Sample("setup.qms")), "");
    ASSERT_EQ(Qm("company activate " + path + " --app YP"), "");
    // The folder has to exist before the batch is posted, as posting writes the payment file into
    // it, and the setup script names it.
    std::filesystem::create_directory(*dir_ / "bank");
    qm::posting::testing::EftSetup eft;
    eft.folder = (*dir_ / "bank").string();
    ASSERT_EQ(RunText(company, qm::posting::testing::EftSetupScript(eft) +
                                   qm::posting::testing::EftBatchScript({"-20", "-7.25"}) +
                                   "open r QM0095\nput r BATCHIDFR 000001\nput r BATCHIDTO 000001\n"
                                   "process r\nexpect 0\n"),
              "");
    // The file from the original posting is kept as the reference and then deleted, so that a file
    // found later must have been written by a re-creation. It is read after the script because the
    // posting at its end writes it.
    posted_file_ = Content(PaymentFile());
    std::filesystem::remove(PaymentFile());
  }
};

TEST_F(BatchListEft, ReCreationWritesThePaymentFileAgainWhenConfirmed) {
  ASSERT_FALSE(posted_file_.empty());
  const std::string confirm = "Are you sure you want to generate an EFT file for batch 000001 ?";
  const std::string details =
      "Do you want to update the batch with the latest EFT Miscellaneous Code details?";
  // The payee's account changed since the batch was posted: only Yes to
  // the details question brings it into the file.
  ASSERT_EQ(RunText(company_, "open y QM0102\nput y MISCCODE 1000\nput y BANKCODE TDBANK\n"
                              "put y UNIQUIFIER 1\nread y\nput y ACCOUNT 333\nupdate y\npost y\n"),
            "");
  // The expected file after a refresh is the posted one with account 222 changed to 333. Searching
  // with the bars on both sides leaves other digits alone, and the loop ends because the
  // replacement no longer contains the text sought.
  std::string refreshed = posted_file_;
  for (std::size_t at; (at = refreshed.find("|222|")) != std::string::npos;)
    refreshed.replace(at, 5, "|333|");
  // The second question follows only a Yes to the first, so the No case has a single answer. Yes
  // then No must reproduce the posted file exactly even though the payee's account has changed.
  const struct {
    std::vector<int> answers;  // to the confirmation, then to the details question
    const std::string* file;   // null: none written
  } kCases[] = {
      {{ui::kAnswerNo}, nullptr},
      {{ui::kAnswerYes, ui::kAnswerNo}, &posted_file_},
      {{ui::kAnswerYes, ui::kAnswerYes}, &refreshed},
  };
  Desk d = Desktop();
  BatchListScreen* s = OpenList(d);
  ASSERT_TRUE(s->UIAppIsOpen());
  // The EFT batch is posted, so it is listed only when all batches are shown.
  ClickOn(*s, "chkShowFilter");
  Cell(*s, ui::CellAction::kClick, "000001", "BANKCODE");
  ASSERT_EQ(CellShown(*s, "000001", "STATUS"), "Posted");
  ASSERT_TRUE(Usable(*s, "APP_EFT_Button"));
  const int option = s->reconcile_option();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.answers.size() == 1 ? "No" : c.answers[1] == ui::kAnswerYes ? "Yes, Yes" : "Yes, No");
    // Each case starts with no file, so one found afterwards comes from this run and not from the
    // case before.
    std::filesystem::remove(PaymentFile());
    Mark();
    for (int a : c.answers) user_.AnswerBox(a);
    ClickOn(*s, "APP_EFT_Button");
    const std::vector<std::string> shown = Since();
    EXPECT_TRUE(Has(shown, confirm));
    EXPECT_EQ(Has(shown, details), c.file != nullptr);
    EXPECT_EQ(std::filesystem::exists(PaymentFile()), c.file != nullptr);
    if (c.file != nullptr) EXPECT_EQ(Content(PaymentFile()), *c.file);
    EXPECT_EQ(s->reconcile_option(), option) << "the details answer is for that run only";
    EXPECT_EQ(Stored("000001", "STATUS"), "3");
    // An answer left over would mean that a question was skipped, and it would go to the wrong box
    // in the next case.
    EXPECT_EQ(user_.unused_answers(), 0u);
  }
  s->CloseUIApp();
}

// ---- Print Batch Status

TEST(BatchStatusRules, ListTextsAndTheSelection) {
  // Chosen names are joined with commas and closed with a full stop and a blank. With nothing
  // chosen the text is " None." after a prefix that already ends in a blank, hence the two blanks.
  const std::vector<std::string> types = {"Normal Entries", "Transfers", "EFT Batch"};
  const bool two[] = {true, true, false}, none[] = {false, false, false};
  EXPECT_EQ(GroupText("Entry Types: ", types, two, 3), "Entry Types: Normal Entries, Transfers. ");
  EXPECT_EQ(GroupText("Batch Status: ", types, none, 3), "Batch Status:  None.");
  // Fresh choices select batch types 0 and 1, entry types 0 to 8 and statuses 0 to 4; each group
  // becomes one bracketed list joined by "or".
  StatusChoices c;
  EXPECT_EQ(StatusSelection("B", "000001", "999999", c),
            "B AND {QMBCTL.BATCHID} >= \"000001\" AND {QMBCTL.BATCHID} <= \"999999\""
            " and ({QMBCTL.BATCHTYPE} = 0 or {QMBCTL.BATCHTYPE} = 1)"
            " and ({QMBCTL.ENTRYTYPE} = 0 or {QMBCTL.ENTRYTYPE} = 1 or {QMBCTL.ENTRYTYPE} = 2 or"
            " {QMBCTL.ENTRYTYPE} = 3 or {QMBCTL.ENTRYTYPE} = 4 or {QMBCTL.ENTRYTYPE} = 5 or"
            " {QMBCTL.ENTRYTYPE} = 6 or {QMBCTL.ENTRYTYPE} = 7 or {QMBCTL.ENTRYTYPE} = 8)"
            " and ({QMBCTL.STATUS} = 0 or {QMBCTL.STATUS} = 1 or {QMBCTL.STATUS} = 2 or"
            " {QMBCTL.STATUS} = 3 or {QMBCTL.STATUS} = 4)");
  // With a group cleared the condition changes form: the batch type part disappears, while the
  // status part turns into a chain of "not equal" tests joined by AND.
  for (bool& b : c.batch_types) b = false;
  for (bool& b : c.statuses) b = false;
  // A quote inside a bound is doubled, so 0"1 is written "0""1" and cannot end the literal. The
  // first 60 characters are exactly the prefix and the range, which keeps the later clauses out of
  // this comparison.
  EXPECT_EQ(StatusSelection("B", "0\"1", "9", c).substr(0, 60),
            "B AND {QMBCTL.BATCHID} >= \"0\"\"1\" AND {QMBCTL.BATCHID} <= \"9\"");
  const std::string s = StatusSelection("B", "1", "9", c);
  EXPECT_EQ(s.find("BATCHTYPE"), std::string::npos);
  EXPECT_NE(s.find(" and ({QMBCTL.STATUS} <> 0 AND {QMBCTL.STATUS} <> 1 AND {QMBCTL.STATUS} <> 4 "
                   "AND {QMBCTL.STATUS} <> 5 )"),
            std::string::npos)
      << s;
}

TEST_F(BatchList, PrintBatchStatusPrintsItsParametersForTheBanksTheUserMaySee) {
  host::report::SetReportFolder(QM_TEST_REPORTS);
  // The sample's EFT application turned off: no EFT batch type is printed.
  ASSERT_EQ(host::testing::SetApplicationActive(company_, "YP", false), 0);
  std::string page;  // the last print's text, its blanks run together
  bool pictured = false;
  // Opens the screen afresh, lets the caller alter the choices, prints to a file and returns the
  // parameters, as name=value pairs each ended by a bar, with the selection. The printed text goes
  // to page, so check that before the next print overwrites it.
  const auto print = [&](Desk& d, const std::function<void(BatchStatusScreen&)>& choose) {
    auto* s = dynamic_cast<BatchStatusScreen*>(d.host->Open("QM2100", ""));
    EXPECT_TRUE(s != nullptr && s->UIAppIsOpen());
    if (s == nullptr) return std::pair<std::string, std::string>{};
    if (choose) choose(*s);
    s->printer()->SetPrintDestination(host::report::kToFile);
    user_.Click("cmdOK");
    s->PrintCommand();
    desktop_.DoEvents();
    std::string params;
    for (const auto& [name, value] : s->parameters_set()) params += name + "=" + value + "|";
    const std::string selection = s->printer()->selection_criteria();
    page = framework::test_support::PdfWords(s->printer()->ReportOutputText());
    if (!pictured) framework::test_support::KeepPdfPicture(s->printer()->ReportOutputText(), "batch-status");
    pictured = true;
    s->CloseUIApp();
    return std::pair{params, selection};
  };
  {
    Desk d = Desktop();
    const auto [params, selection] = print(d, {});
    EXPECT_NE(params.find("RANGEFROMTO=Banks  From [TDBANK] To [USBANK]|"),
              std::string::npos)
        << params;
    EXPECT_NE(params.find("RANGEFROMTOBANK=Batch  From [000001] To [999999]|"), std::string::npos)
        << params;
    EXPECT_NE(params.find("RANGEENTRYTYPES=Entry Types: Normal Entries, Transfers. |"),
              std::string::npos)
        << params;
    EXPECT_NE(params.find("RANGESTATUS=Batch Status: Open, Printed, Deleted, Posted, Partially Posted. |"),
              std::string::npos)
        << params;
    // Finding the text at position 0 makes this a check of how the selection begins: the bank
    // range must lead. ADMIN may see both banks, so a plain range is enough.
    EXPECT_EQ(selection.rfind("{QMBCTL.BANKCODE} >= \"TDBANK\" AND {QMBCTL.BANKCODE} <= \"USBANK\" AND ", 0),
              0u)
        << selection;
    EXPECT_EQ(selection.find("BATCHTYPE} = 2"), std::string::npos) << "EFT not active";
    // Each batch with its types, status, entries and totals, by bank.
    for (const char* shown :
         {"Batch Status", "Bank Code TDBANK", "000001 Deposits and cheques Normal Entries Entered Open",
          "000002 Deposits and cheques Normal Entries Entered Posted 2026-03-02 1 2 250.00 75.50 000003",
          "000004 Retrieved Normal Entries Retrieved Open", "000005 Batch 000005 Transfers Entered Open",
          "000007 Gone Normal Entries Entered Deleted", "Total for Bank Code TDBANK 750.00 226.50",
          "Bank Code USBANK", "000006 US dollars Normal Entries Entered Open",
          "Total for Bank Code USBANK 0.00 0.00", "Report Total 750.00 226.50"})
      EXPECT_NE(page.find(shown), std::string::npos) << shown << "\n" << page;
    // Clearing all five statuses is reported to the reader as "None."
    const auto [p2, s2] = print(d, [](BatchStatusScreen& s) {
      for (int i = 0; i < 5; ++i) s.control().Item("chkStatus", i).Set(ui::props::kValue, 0);
    });
    EXPECT_NE(p2.find("RANGESTATUS=Batch Status:  None.|"), std::string::npos) << p2;
  }
  {
    SCOPED_TRACE("a clerk who may see TDBANK only");
    SetRight("CLERK", "QM2100", true);
    // USBANK asks a password, and the clerk has no row for it.
    ASSERT_EQ(RunText(company_, "open b QM0003\nput b BANKCODE USBANK\nread b\n"
                                "put b SWPWACTIVE 1\nupdate b\npost b\n"),
              "");
    // Signed on after the right and the bank password are set. The range is now replaced by a list
    // of the banks the clerk may see, since a range from TDBANK to USBANK would take in the
    // forbidden one.
    Desk d = Desktop("CLERK");
    const auto [params, selection] = print(d, {});
    EXPECT_EQ(selection.rfind("({QMBCTL.BANKCODE} = \"TDBANK\") AND {QMBCTL.BATCHID}", 0), 0u)
        << selection;
  }
  {
    SCOPED_TRACE("a clerk who may see no bank");
    // Removing the clerk's row for TDBANK and putting a password on that bank leaves no bank open
    // to the clerk.
    ASSERT_EQ(RunText(company_, "open k QM0031\nput k BANKCODE TDBANK\nput k USERID CLERK\nread k\n"
                                "delete k\npost k\nopen b QM0003\nput b BANKCODE TDBANK\nread b\n"
                                "put b SWPWACTIVE 1\nupdate b\npost b\n"),
              "");
    Desk d = Desktop("CLERK");
    const auto [params, selection] = print(d, {});
    // A value cannot both equal and differ from the same text, so this condition matches no
    // record. The print comes out without batches instead of falling back to all of them.
    EXPECT_EQ(selection.substr(0, 60),
              "({QMBCTL.BANKCODE} = \"\" AND {QMBCTL.BANKCODE} <> \"\") AND {QM")
        << selection;
  }
}

// ---- Print Batches

TEST(BatchListingRules, KeysAndBatchNumbers) {
  std::string from, to;
  // A key needs both the P_ and the two batch numbers: the first bad key has the prefix without a
  // range, the second a range without the prefix.
  ASSERT_TRUE(BatchRangeOfKey("P_000012;000012;1", &from, &to));
  EXPECT_EQ(from + "-" + to, "000012-000012");
  EXPECT_FALSE(BatchRangeOfKey("P_574qmprbtch", &from, &to));
  EXPECT_FALSE(BatchRangeOfKey("000001;000002;1", &from, &to));
  // Blanks around the number are dropped and it is filled with zeros to six digits, so 12 becomes
  // 000012. Nothing typed, a seventh digit, a letter, a sign or a quote is refused, which also
  // keeps such text out of the selection.
  const std::pair<const char*, const char*> numbers[] = {
      {"12", "000012"}, {" 000007 ", "000007"}, {"999999", "999999"}};
  for (const auto& [bound, number] : numbers) {
    std::string n;
    EXPECT_TRUE(BatchNumber(bound, &n)) << bound;
    EXPECT_EQ(n, number);
  }
  for (const char* bad : {"", "1234567", "12a", "-1", "\"1"}) {
    std::string n;
    EXPECT_FALSE(BatchNumber(bad, &n)) << bad;
  }
}

// The batch listing printed on the batch the Batch List hands over: each
// entry with its payee, its lines and the batch's deposits, withdrawals and
// net; the company's name and address head the page.
TEST_F(BatchList, PrintBatchesListsTheEntriesWithTheirLinesAndTotals) {
  host::report::SetReportFolder(QM_TEST_REPORTS);
  Desk d = Desktop();
  const framework::ScreenRow* row = framework::FindScreen("AccpacQM2200");
  ASSERT_NE(row, nullptr);
  // Desktop() registered a stub for this program, so the real screen has to be registered after
  // it. The same is done in the next test.
  d.host->Register("QM2200", [this, row](ui::Desktop& desktop) { return row->make(*row, desktop, libraries_); });
  const auto print = [&](const std::string& key, const std::string& from, const std::string& to) {
    auto* s = dynamic_cast<reports::ReportScreen*>(d.host->Open("QM2200", key));
    EXPECT_TRUE(s != nullptr && s->UIAppIsOpen());
    if (s == nullptr) return std::string("(no screen)");
    // The range is checked before printing, which separates a key misread on opening from a fault
    // in the report.
    EXPECT_EQ(s->From() + "-" + s->To(), from + "-" + to) << "the range the key names";
    s->printer()->SetPrintDestination(host::report::kToFile);
    user_.Click("cmdOK");
    s->PrintCommand();
    desktop_.DoEvents();
    std::string page;
    const std::string file = s->printer()->ReportOutputText();
    if (!file.empty()) {
      page = framework::test_support::PdfWords(file);
      framework::test_support::KeepPdfPicture(file, "batch-listing");
    }
    s->CloseUIApp();
    return page;
  };
  // The listing shows one deposit of 250.00 and one withdrawal of 75.50, so the net is 174.50. The
  // withdrawal's line carries a minus sign, while the total column counts it as a positive amount.
  const std::string page = print("P_000001;000001;1", "000001", "000001");
  for (const char* shown :
       {"Batch Listing", "Sample Company Ltd.", "User: ADMIN",
        "100 Harbour Street, Suite 400, Vancouver BC V6C 1A1, Canada",
        "Phone (604) 555-0100 Fax (604) 555-0199 Contact Jane Baker",
        "Batch From [000001] To [000001]",
        "Batch 000001 Deposits and cheques Bank TDBANK Normal Entries Entered Open",
        "00001 1001 2026-03-02 Refund of overpayment Acme Supplies 1000 250.00 "
        "0000000200 RC 4000 Customer receipt 250.00",
        "00002 1002 2026-03-02 Office rent Acme Supplies 1000 75.50 0000000200 PY 6100 -75.50",
        "Total for Batch 000001 250.00 75.50 Net 174.50",
        "Report Total 250.00 75.50 Net 174.50"})
    EXPECT_NE(page.find(shown), std::string::npos) << shown << "\n" << page;
  EXPECT_EQ(page.find("Batch 000002"), std::string::npos) << "one batch only\n" << page;
  // Every batch: the posted 000002 and 000003 too, and the sums of the three.
  const std::string all = print("", "000001", "999999");
  for (const char* shown : {"Batch 000001", "Batch 000002", "Report Total 750.00 226.50"})
    EXPECT_NE(all.find(shown), std::string::npos) << shown << "\n" << all;
}

// A range of other than batch numbers is refused, named, before a print;
// a table the report cannot read prints nothing and says which.
TEST_F(BatchList, PrintBatchesRefusesWhatItCannotPrint) {
  host::report::SetReportFolder(QM_TEST_REPORTS);
  Desk d = Desktop();
  const framework::ScreenRow* row = framework::FindScreen("AccpacQM2200");
  ASSERT_NE(row, nullptr);
  d.host->Register("QM2200", [this, row](ui::Desktop& desktop) { return row->make(*row, desktop, libraries_); });
  const auto attempt = [&](const char* from, const char* to) {
    auto* s = dynamic_cast<reports::ReportScreen*>(d.host->Open("QM2200", ""));
    EXPECT_NE(s, nullptr);
    if (s == nullptr) return std::pair<std::vector<std::string>, std::string>{};
    // The bounds are set directly in the two range fields. Mark() comes after that, so that only
    // what the print itself says is collected.
    s->control().Item("fecQMPRBTCH_BATCH", 0).Set(ui::props::kText, std::string(from));
    s->control().Item("fecQMPRBTCH_BATCH", 1).Set(ui::props::kText, std::string(to));
    s->printer()->SetPrintDestination(host::report::kToFile);
    Mark();
    user_.Click("cmdOK");
    s->PrintCommand();
    desktop_.DoEvents();
    // The output is fetched before the screen closes, as the printer is reached through the
    // screen. Empty text means that nothing was printed.
    const std::string file = s->printer()->ReportOutputText();
    s->CloseUIApp();
    return std::pair{Since(), file};
  };
  {
    // Both bounds are good batch numbers here; it is their order that makes the range invalid.
    const auto [said, file] = attempt("000009", "000002");
    EXPECT_TRUE(Has(said, "The batch range From [000009] To [000002] is not a range of batch numbers."))
        << ::testing::PrintToString(said);
    EXPECT_EQ(file, "");
  }
  {
    // One bad bound is enough. The message quotes the bounds as typed, so 1 is not shown as
    // 000001.
    const auto [said, file] = attempt("1", "x7");
    EXPECT_TRUE(Has(said, "The batch range From [1] To [x7] is not a range of batch numbers."));
    EXPECT_EQ(file, "");
  }
  // The lines' table gone from the company: the print fails naming it.
  {
    // Kept for last, because the company cannot print a listing once this table is gone.
    ASSERT_EQ(host::testing::ExecuteOn(company_, "DROP TABLE QMBTDT"), "");
    const auto [said, file] = attempt("000001", "000001");
    EXPECT_EQ(file, "");
    std::string all;
    for (const std::string& t : said) all += t + "|";
    EXPECT_NE(all.find("QMBTDT"), std::string::npos) << all;
  }
}

}  // namespace
}  // namespace screens::batch_processing
