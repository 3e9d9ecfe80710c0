// The statement matching screen QM6200 through the UI model with the
// scripted user, on the sample company set up by modules/sample/setup.qms
// with the statement catalogue loaded and rules templates for its banks:
// object keys, the formats' options, the totals, imports by format, the
// bank password and a bank held by another user, the editor's commands and
// the confirmation dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/client/client.h"
#include "host/db/stored_company_data.h"
#include "host/desktop/desktop_host.h"
#include "host/desktop/desktop_meter.h"
#include "host/meter/scripted_meter.h"
#include "host/runtime/request.h"
#include "host/testing/chosen_file.h"
#include "host/testing/company.h"
#include "host/testing/language_libraries.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"
#include "host/ui/script.h"
#include "statement_matching_desk.h"
#include "catalogue_desk.h"
#include "screens/matching/matching_editor.h"
#include "screens/matching/matching_texts.h"
#include "screens/framework/resource_locks.h"
#include "screens/framework/screen_table.h"
#include "screens/matching/statement_matching_screen.h"

namespace screens::matching {
namespace {

using namespace testing;

// A key is cut at its semicolons: bank behind P_, then template, then import file, and whatever
// follows the third field is dropped. P_ with nothing behind it gives a blank bank, while a key
// without P_, such as X or an empty one, leaves the screen on TDBANK.
TEST_F(StatementMatching, AnObjectKeyOnlyFillsTheFields) {
  struct Case {
    const char* key;
    const char* bank;
    const char* rules;
    const char* file;
  };
  const Case cases[] = {
      {"P_USBANK", "USBANK", "", ""},
      {"P_USBANK;GENERIC;/d/s.csv", "USBANK", "GENERIC", "/d/s.csv"},
      {"P_USBANK;GENERIC;/d/s.csv;more;fields", "USBANK", "GENERIC", "/d/s.csv"},
      {"P_;GENERIC", "", "GENERIC", ""},
      {"", "TDBANK", "", ""},
      {"X", "TDBANK", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    auto s = Open(c.key);
    EXPECT_EQ(Field(*s, "BANKCODE"), c.bank);
    // Without a template in the key no particular one is expected; the check is just that GENERIC
    // is not filled in. With GENERIC in the key, the template also has to bring its format, number
    // 301, into the screen's state.
    if (std::string(c.rules).empty()) {
      EXPECT_NE(Field(*s, "DFAULTCODE"), "GENERIC");
    } else {
      EXPECT_EQ(Field(*s, "DFAULTCODE"), c.rules);
      EXPECT_EQ(s->state().StatementFormatNo, 301);
    }
    // A case without a file leaves the field unchecked; it does not demand a blank one.
    if (*c.file != '\0') {
      EXPECT_EQ(Field(*s, "IMPORTFILE"), c.file);
    }
    // Nothing ran: no line was imported.
    EXPECT_EQ(Lines(c.bank), 0);
    s->CloseUIApp();
  }
  // An unknown bank: the view's message, no bank chosen.
  const auto before = Shown().size();
  auto s = Open("P_NOSUCHBANK");
  EXPECT_EQ(Field(*s, "BANKCODE"), "");
  // Shown() keeps the messages of the whole test, so its size is noted before an action and
  // ShownSince returns just what that action added. The later tests use the same pattern, and
  // BoxesSince does it for the questions asked.
  EXPECT_FALSE(ShownSince(before).empty());
}

// The message log is not emptied between the two openings. A count of 1 after the first shows that
// the catalogue was loaded with its message, and a count that is still 1 after the second shows
// that nothing was loaded again.
TEST_F(StatementMatching, ACompanyWithoutTheCatalogueLoadsItOnce) {
  UseCompany("bare.db");
  auto s = Open();
  const auto first = Shown();
  EXPECT_EQ(std::count(first.begin(), first.end(), kFirstRunText), 1);
  // The message alone would not prove the load, so the format records are counted in the company's
  // data as well.
  EXPECT_GT(host::testing::FilterCount(path_, "QM0049", "BANKNO = 1"), 0);
  s->CloseUIApp();
  auto again = Open();
  const auto second = Shown();
  EXPECT_EQ(std::count(second.begin(), second.end(), kFirstRunText), 1);
}

// One screen stays open while the template changes, so each row also checks that the previous
// format's settings are undone. F222 hides the frame and changes the button to E-Statement, and F5
// right after it has to bring back the frame, its captions and &Import.
TEST_F(StatementMatching, EachFormatShowsItsOwnOptions) {
  struct Case {
    const char* rules;
    const char* frame_caption;  // "" for a hidden frame
    const char* file_caption;
    const char* import_caption;
    bool reverse, bank_in_file;
  };
  const Case cases[] = {
      {"F1", "Script File Path", "Script File Name", "&Import", false, false},
      {"F222", "", "", "E-Statement", false, false},
      {"F5", "Import File Path", "Import File Name", "&Import", true, false},
      {"F39", "Import File Path", "Import File Name", "&Import", true, false},
      {"F2", "Import File Path", "Import File Name", "&Import", false, true},
      {"F3", "Import File Path", "Import File Name", "&Import", false, false},
  };
  auto s = Open("P_TDBANK");
  ui::Form& f = s->control();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rules);
    // Both fields are filled anew in the record before every change of template, so that a blank
    // afterwards can only come from the change itself. Under F222 the file name has to go, and IN
    // FILE survives under F2 alone, the one format here that shows the field.
    s->plin().Put("BANKINFILE", ui::Value("IN FILE"));
    s->plin().Put("IMPORTFILE", ui::Value("/tmp/statement.csv"));
    Type(*s, "fecQMPLIN_DFAULTCODE", c.rules);
    EXPECT_EQ(f.Item(framework::kSaveButton).Get(ui::props::kCaption).Text(), c.import_caption);
    const bool frame = *c.frame_caption != '\0';
    // The second argument is the index in a control array: frameZQ 1 is the frame around the
    // import file, and other tests also look at frameZQ 0.
    EXPECT_EQ(Visible(f, "frameZQ", 1), frame);
    if (frame) {
      EXPECT_EQ(f.Item("frameZQ", 1).Get(ui::props::kCaption).Text(), c.frame_caption);
      EXPECT_EQ(f.Item("fecQMPLIN_IMPORTFILE").Get(ui::props::kCaption).Text(), c.file_caption);
    } else {
      EXPECT_EQ(Field(*s, "IMPORTFILE"), "");
    }
    EXPECT_EQ(Visible(f, "fecQMPLIN_SWREVERSE"), c.reverse);
    EXPECT_EQ(Visible(f, "fecQMPLIN_BANKINFILE"), c.bank_in_file);
    EXPECT_EQ(Field(*s, "BANKINFILE"), c.bank_in_file ? "IN FILE" : "");
  }
  // Match Amounts off hides the later-date switch and clears it.
  if (f.Item("fecQMPLIN_SWAMOUNTS").Get(ui::props::kValue).Int() == 0)
    Click(*s, "fecQMPLIN_SWAMOUNTS");
  EXPECT_TRUE(Visible(f, "fecQMPLIN_SWLATRSTDT"));
  // A click toggles the check box, so its value is read first; a blind click would turn off a
  // switch that is already on. The same guard stands before the other switches in these tests.
  if (f.Item("fecQMPLIN_SWLATRSTDT").Get(ui::props::kValue).Int() == 0)
    Click(*s, "fecQMPLIN_SWLATRSTDT");
  // The 1 is confirmed before Match Amounts goes off, otherwise the 0 expected below could be a
  // value that was there all along.
  EXPECT_EQ(Field(*s, "SWLATRSTDT"), "1");
  Click(*s, "fecQMPLIN_SWAMOUNTS");
  EXPECT_FALSE(Visible(f, "fecQMPLIN_SWLATRSTDT"));
  EXPECT_EQ(Field(*s, "SWLATRSTDT"), "0");

  // Clear Existing off forces Clear Only Posted off.
  if (f.Item("fecQMPLIN_SWPURGE").Get(ui::props::kValue).Int() == 0)
    Click(*s, "fecQMPLIN_SWPURGE");
  // The value goes straight into the record, whatever state its check box is in. The 0 after the
  // click on SWPURGE is then known to come from that click.
  s->plin().Put("SWCLEAR", ui::Value(1));
  Click(*s, "fecQMPLIN_SWPURGE");
  EXPECT_EQ(Field(*s, "SWCLEAR"), "0");
  EXPECT_FALSE(Usable(f, "fecQMPLIN_SWCLEAR"));

  // An unknown template: the view's message, the template and its format
  // stay.
  const auto before = Shown().size();
  Type(*s, "fecQMPLIN_DFAULTCODE", "NOSUCH");
  EXPECT_FALSE(ShownSince(before).empty());
  // F3 is the last row of the table above, so it is the template in force when NOSUCH is typed.
  // Changing the order of the rows changes what is expected here and in the format number below.
  EXPECT_EQ(Field(*s, "DFAULTCODE"), "F3");
  EXPECT_EQ(s->state().StatementFormatNo, 3);
}

TEST_F(StatementMatching, TotalsAndTheStatementDate) {
  // The totals are stored before the screen opens, because the screen shows what it reads from the
  // bank's record. Each expect 0 stops a refused update or post from passing unnoticed and leaving
  // the texts below to fail for another reason.
  Script(
      "open b QM0003\nput b BANKCODE TDBANK\nread b\nput b 999999997 10\n"
      "put b PLINIMP 500.00\nput b PLINMATCH 300.00\nput b WRKBANKBAL 50.00\n"
      "put b BALRUNBANK 1000.00\nput b PLINPREV 200.00\nput b CURSTMTDTE 20260301\n"
      "update b\nexpect 0\npost b\nexpect 0\n");
  auto s = Open("P_TDBANK");
  EXPECT_EQ(s->UnmatchedText(), "150.00");
  EXPECT_EQ(s->BankBalanceText(), "1,300.00");

  const auto before = Shown().size();
  // The stored statement date is 2026-03-01. The 27th of February lies before it, so it is refused
  // and the field returns to the 1st of March; the 4th of March is later and is taken.
  Type(*s, "fecQMBANK_CURSTMTDTE", "2026-02-27");
  EXPECT_EQ(ShownSince(before),
            (std::vector<std::string>{"The date entered must be greater than or equal to the "
                                      "statement date or last statement date."}));
  EXPECT_EQ(s->bank().FieldValue("CURSTMTDTE").Text(), "2026-03-01");
  Type(*s, "fecQMBANK_CURSTMTDTE", "2026-03-04");
  EXPECT_EQ(s->bank().FieldValue("CURSTMTDTE").Text(), "2026-03-04");
  // The mark was not renewed after the refused date, so a size of 1 means that the accepted date
  // added no message.
  EXPECT_EQ(ShownSince(before).size(), 1u);
}

// One screen passes through a first import, imports over existing lines, two refused paths and a
// file that fails its check. Each stage counts on the four lines left by the one before, so a
// stage that is moved or added has to leave four again.
TEST_F(StatementMatching, ImportingAStatementFile) {
  auto s = Open("P_TDBANK");
  std::size_t before = Shown().size();
  Import(*s, Sample("generic.csv"));
  ASSERT_EQ(Lines(), 4);
  const auto shown = ShownSince(before);
  ASSERT_FALSE(shown.empty());
  // A find result of 0 means that the message begins with this text, not just that it contains it.
  // The bank's name comes later in the same message and is looked for separately.
  EXPECT_EQ(shown.back().find("Successfully imported 4 record(s) into "), 0u) << shown.back();
  EXPECT_NE(shown.back().find(Field(*s, "BANKNAME")), std::string::npos);
  const std::string date = Field(*s, "STMTDATE");
  EXPECT_FALSE(date.empty());
  // The import carries the statement's date to the bank, both in the record the screen holds and
  // in the stored one. Checking the stored value as well shows that the change was written and not
  // just displayed.
  EXPECT_EQ(s->bank().FieldValue("CURSTMTDTE").Text(), date);
  EXPECT_EQ(Stored("QM0003", {{"BANKCODE", "TDBANK"}}, "CURSTMTDTE"), date);
  std::string digits = date;
  // Field texts show a date with dashes, but the filter takes it as eight digits, so 2026-03-04
  // would become 20260304. Exactly one record has to exist for this user, bank and date.
  std::erase(digits, '-');
  EXPECT_EQ(host::testing::FilterCount(path_, "QM0090",
                                       "USERID = \"ADMIN\" AND BANKCODE = \"TDBANK\" AND "
                                       "STMTDATE = " + digits),
            1);
  EXPECT_TRUE(Usable(s->control(), "APP_Plin_Button"));
  EXPECT_TRUE(Usable(s->control(), "App_Clear_Button"));

  // Lines there and Clear Existing on: Cancel imports nothing, No adds,
  // Yes clears first.
  if (s->control().Item("fecQMPLIN_SWPURGE").Get(ui::props::kValue).Int() == 0)
    Click(*s, "fecQMPLIN_SWPURGE");
  // The order of the answers matters. Cancel leaves the 4 lines, No adds the file's 4 to make 8,
  // and Yes clears those 8 before importing 4. Yes straight after Cancel would go from 4 to 4 and
  // could not be told from an import that did nothing.
  const std::pair<int, std::int32_t> answers[] = {
      {ui::kAnswerCancel, 4}, {ui::kAnswerNo, 8}, {ui::kAnswerYes, 4}};
  for (const auto& [answer, lines] : answers) {
    SCOPED_TRACE(answer);
    const auto boxes = user_.boxes_asked().size();
    // The answer is queued before the click, because the click runs the whole import, question
    // included, before it returns to the test.
    user_.AnswerBox(answer);
    Click(*s, framework::kSaveButton);
    EXPECT_EQ(BoxesSince(boxes),
              (std::vector<std::string>{
                  "Are you sure that you want to clear existing reconciliation data?"}));
    EXPECT_EQ(Lines(), lines);
  }

  // A missing file or a folder: the view refuses the record, nothing runs.
  for (const std::string& bad : {Sample("missing.csv"), std::string(QM_STATEMENT_FILES)}) {
    SCOPED_TRACE(bad);
    // Clear Existing is still on, so the question may come. No is the answer that keeps the old
    // lines, and a count that stays at 4 then shows that nothing was added either.
    user_.AnswerBox(ui::kAnswerNo);
    before = Shown().size();
    Import(*s, bad);
    EXPECT_EQ(Lines(), 4);
    EXPECT_FALSE(ShownSince(before).empty());
  }
  // A file that fails the format's check (command 14, made to look for a
  // text no file holds): nothing imported, 24730 naming the file.
  Script("open sf QM0049\nput sf BANKNO 301\nread sf\nput sf CHKFMTTYPE 2\n"
         "put sf CHKFMTLEN 7\nput sf CHKFMTVALD NOWHERE\nupdate sf\nexpect 0\n");
  Type(*s, "fecQMPLIN_DFAULTCODE", "F2");
  const std::string generic = Sample("generic.csv");
  user_.AnswerBox(ui::kAnswerNo);
  before = Shown().size();
  Import(*s, generic);
  EXPECT_EQ(Lines(), 4);
  // The count alone would not tell a failed import from one that was never started, so the
  // screen's own flag is checked too.
  EXPECT_TRUE(s->import_failed());
  const auto refused = ShownSince(before);
  // The whole text is compared, with the full path and the blank after the full stop. It may stand
  // anywhere among the new messages, since the view can add its own before or after it.
  EXPECT_NE(std::find(refused.begin(), refused.end(),
                      "Error while importing file [" + generic + "]. "),
            refused.end());
}

// The first import runs to its end to give the test lines and a statement date that a cancelled
// second import could damage. The same file is then imported again and stopped on its way.
TEST_F(StatementMatching, CancelAtTheMeterKeepsLinesAndDate) {
  meters_ = std::make_shared<host::meter::MeterScript>();
  auto s = Open("P_TDBANK");
  Import(*s, Sample("generic.csv"));
  ASSERT_EQ(Lines(), 4);
  const std::string date = Stored("QM0003", {{"BANKCODE", "TDBANK"}}, "CURSTMTDTE");
  // With Clear Existing off, lines that are already there raise no question, so the second import
  // goes straight to its meter. It also makes the count below telling: a completed run would add
  // four lines and leave 8.
  if (s->control().Item("fecQMPLIN_SWPURGE").Get(ui::props::kValue).Int() == 1)
    Click(*s, "fecQMPLIN_SWPURGE");
  const auto before = Shown().size();
  Type(*s, "fecQMPLIN_IMPORTFILE", Sample("generic.csv"));
  // This click is just queued and runs in DoEvents below, which leaves room to set the cancel
  // first. The refresh counter already holds those of the first import, so the target is relative:
  // after 3 refreshes it would be the 4th.
  user_.Click(framework::kSaveButton, ui::kNoIndex, s->control().window());
  // The user cancels at the meter's first refresh.
  meters_->cancel_on_refresh = meters_->refreshes + 1;
  desktop_.DoEvents();
  EXPECT_TRUE(s->import_cancelled());
  EXPECT_EQ(Lines(), 4);
  EXPECT_EQ(Stored("QM0003", {{"BANKCODE", "TDBANK"}}, "CURSTMTDTE"), date);
  const auto shown = ShownSince(before);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Import cancelled by user."), shown.end());
  // The cancelled path has to end the progress display just as a completed import does.
  EXPECT_FALSE(s->progress_running());
}

// Two kinds of import that read no statement file themselves. F222 takes the bank entries stored
// in the company, so the single entry inserted here gives one line; F1 hands its file name to a
// script runner and goes by the number that comes back.
TEST_F(StatementMatching, BankServicesAndScriptImports) {
  Script(
      "open e BK0870\ninit e\nput e BANK TDBANK\nput e ENTRYNO 1\nput e ENTRYDATE 20260305\n"
      "put e REFERENCE 601\nput e AMOUNT 20.00\ninsert e\nexpect 0\n");
  auto s = Open("P_TDBANK;F222");
  std::size_t before = Shown().size();
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(Lines(), 1);
  EXPECT_EQ(ShownSince(before).back().find("Successfully imported 1 record(s)"), 0u);

  // Format 1: the script's result decides (the old lines stay).
  if (s->control().Item("fecQMPLIN_SWPURGE").Get(ui::props::kValue).Int() != 0)
    Click(*s, "fecQMPLIN_SWPURGE");
  Type(*s, "fecQMPLIN_DFAULTCODE", "F1");
  Type(*s, "fecQMPLIN_IMPORTFILE", "/scripts/lines.qmx");
  std::vector<std::string> scripts;
  std::int32_t answer = 0;
  // The hook stands in for the script runner. It holds answer by reference, so each case sets its
  // result just by assigning to that variable, and it records each call so that the calls can be
  // counted at the end.
  s->run_script = [&](const std::string& script) {
    scripts.push_back(script);
    return answer;
  };
  struct Case {
    std::int32_t result;
    int box;  // the answer to the match question (0: none asked)
    bool matched;
    const char* error;
  };
  // Result 0 goes on to the success message without a question. Result 5 asks, and goes on only
  // after Yes. The other two stop with an error: 161 names the script's path, while 42 is reported
  // by its number.
  const Case cases[] = {
      {0, 0, true, ""},
      {161, 0, false,
       "Script file has failed. Please check your script file exists and is valid. "
       "/scripts/lines.qmx"},
      {5, ui::kAnswerYes, true, ""},
      {5, ui::kAnswerNo, false, ""},
      {42, 0, false,
       "Script file has failed. Please check your script file exists and is valid. Import "
       "Error: 42"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    answer = c.result;
    // An answer is queued only where a question is due, so none is left over for a later case. The
    // box count below proves that a case asks exactly once or not at all.
    if (c.box != 0) user_.AnswerBox(c.box);
    before = Shown().size();
    const auto boxes = user_.boxes_asked().size();
    Click(*s, framework::kSaveButton);
    EXPECT_EQ(BoxesSince(boxes).size(), c.box != 0 ? 1u : 0u);
    const auto shown = ShownSince(before);
    bool matched = false;
    for (const std::string& m : shown) matched = matched || m.find("Successfully imported") == 0;
    EXPECT_EQ(matched, c.matched);
    if (*c.error != '\0') {
      EXPECT_NE(std::find(shown.begin(), shown.end(), c.error), shown.end());
    }
    EXPECT_FALSE(s->progress_running());
  }
  // Five cases make five calls: each click ran the script once, also where the result was an error
  // or the user said No.
  EXPECT_EQ(scripts.size(), 5u);

  // A script that is not there: the object answers 161.
  s->run_script = nullptr;
  // The path lies in the test's own folder, where no such file was made. As that folder differs
  // from run to run, the message is compared only up to the slash that begins the path.
  Type(*s, "fecQMPLIN_IMPORTFILE", (fs::path(dir_.path()) / "no-script.qmx").string());
  before = Shown().size();
  Click(*s, framework::kSaveButton);
  const auto shown = ShownSince(before);
  bool refused = false;
  for (const std::string& m : shown)
    refused = refused || m.find("Script file has failed. Please check your script file exists "
                                "and is valid. /") == 0;
  EXPECT_TRUE(refused);
}

TEST_F(StatementMatching, APasswordBankAndABankHeldByAnotherUser) {
  SetPassword(true);
  {
    // CLERK is given the right to the screen first, so that the read-only state seen later comes
    // from the held bank and not from a missing right. The block closes this direct access to the
    // company's data before a screen opens on it.
    std::unique_ptr<host::db::StoredCompanyData> data;
    ASSERT_EQ(host::db::StoredCompanyData::Open(path_, &data), 0);
    ASSERT_EQ(data->SetRight("CLERK", "QM6200", true), 0);
  }
  struct Case {
    const char* typed;  // null: Cancel
    bool taken;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {nullptr, false, {}},
      {"wrong", false, {"Invalid Password."}},
      {"SECRET", true, {}},
  };
  // The screen starts on USBANK, so typing TDBANK is a real change. A refused password then leaves
  // the bank field blank; it does not fall back to USBANK.
  auto s = Open("P_USBANK");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed == nullptr ? "cancel" : c.typed);
    const auto before = Shown().size();
    // The bank field opens a password dialog that waits for its user, so the test cannot act
    // between the steps. Bank, password and button are queued together and DoEvents plays them in
    // that order.
    user_.Type("fecQMPLIN_BANKCODE", "TDBANK", ui::kNoIndex, s->control().window());
    if (c.typed != nullptr) user_.Type("txtPassword", c.typed);
    user_.Click(c.typed != nullptr ? "APP_Save_Button" : "APP_Close_Button");
    desktop_.DoEvents();
    EXPECT_EQ(ShownSince(before), c.shown);
    EXPECT_EQ(Field(*s, "BANKCODE"), c.taken ? "TDBANK" : "");
    // With no bank taken, nothing of the previous one may remain: the totals go to zero, and the
    // buttons that work on a bank's lines are disabled.
    if (!c.taken) {
      EXPECT_EQ(s->UnmatchedText(), "0.00");
      EXPECT_EQ(s->BankBalanceText(), "0.00");
      EXPECT_FALSE(Usable(s->control(), "App_Clear_Button"));
      EXPECT_FALSE(Usable(s->control(), "APP_Plin_Button"));
    }
  }
  // The right password lets the import write.
  Import(*s, Sample("generic.csv"));
  EXPECT_EQ(Lines(), 4);

  // A second user on the held bank sees it read only.
  auto other = Open("P_TDBANK", "CLERK");
  // The first screen has to stay open here, as it is what holds the bank. The second user still
  // gets a screen, but with both frames and the import button disabled.
  EXPECT_TRUE(other->state().ReadOnly);
  EXPECT_FALSE(Usable(other->control(), "frameZQ", 0));
  EXPECT_FALSE(Usable(other->control(), "frameZQ", 1));
  EXPECT_FALSE(Usable(other->control(), framework::kSaveButton));
}

// The editor's choices reach the batch run through the screen's state, so the test sets that state
// itself and needs no editor. After each run the fields of the record show what the view was
// given.
TEST_F(StatementMatching, BatchesFromTheEditorsChoices) {
  auto s = Open("P_TDBANK;GENERIC");
  Import(*s, Sample("generic.csv"));
  // The sort position becomes CREATEKEY, the selection BATCHTYPE.
  const std::pair<int, const char*> keys[] = {{0, "0"}, {1, "6"}, {5, "7"}, {6, "8"}, {7, "0"}};
  // A sort position is not its key: 1 becomes 6, 5 becomes 7 and 6 becomes 8, while 0 and 7 both
  // become 0. The editor's own grid differs at the last one, where position 7 sorts by key 9.
  for (const auto& [sort, key] : keys) {
    SCOPED_TRACE(sort);
    // The first three values are the category, the chosen view and the sort position. View 6 holds
    // the unmatched lines and gives batch type 1; view 1 gives type 2.
    s->state().editor = {"", sort == 6 ? 6 : 1, sort, 0};
    const auto before = Shown().size();
    s->GenerateBatches();
    EXPECT_EQ(Field(*s, "CREATEKEY"), key);
    EXPECT_EQ(Field(*s, "CREATEORD"), "1");
    EXPECT_EQ(Field(*s, "BATCHTYPE"), sort == 6 ? "1" : "2");
    const std::vector<std::string> shown = ShownSince(before);
    if (sort == 6) {
      // The unmatched lines are generated, but the sample rules give them no
      // source code: the view refuses the run and its messages are shown,
      // nothing is posted and no success is claimed.
      ASSERT_FALSE(shown.empty());
      EXPECT_NE(shown.back().find("Batch Detail Error"), std::string::npos) << shown.back();
      for (const std::string& text : shown) EXPECT_EQ(text.find("Successfully generated"), std::string::npos);
    } else {
      // Nothing selected: 24802, nothing posted.
      EXPECT_EQ(shown, (std::vector<std::string>{"No entries found for Pairline batch."}));
    }
    // The flag has to be off again after a refused run as well, because the editor declines to
    // close while it is set.
    EXPECT_FALSE(s->state().BatchRunBusy);
  }

  // Another generation holds its marker: its text, Retry runs again, Cancel
  // ends with the run no longer busy.
  auto other = Open("P_USBANK", "ADMIN", "other");
  // The markers are taken through the services of a second screen, so the first screen meets them
  // as held by somebody else, although both are signed on as ADMIN.
  framework::ResourceLocks locks(other->services());
  // Each name is filled with blanks to 14 characters, and the blanks are part of what is locked. A
  // marker without them would not be the same name.
  const std::pair<const char*, const char*> markers[] = {
      {"QMPLINBTCHGEN ", "A batch is being generated by Pairline. Please wait until it is complete."},
      {"QMREVBTCHGEN  ", "A reversal batch is being generated. Please wait until it is complete."},
      {"QMADJBTCHGEN  ", "An adjustment batch is being generated. Please wait until it is complete."},
  };
  for (const auto& [marker, text] : markers) {
    SCOPED_TRACE(marker);
    ASSERT_TRUE(locks.LockResource(marker));
    const auto boxes = user_.boxes_asked().size();
    // Retry finds the marker still held and asks the same question again, which Cancel then ends.
    // That is why the same text is expected exactly twice.
    user_.AnswerBox(ui::kAnswerRetry);
    user_.AnswerBox(ui::kAnswerCancel);
    s->GenerateBatches();
    EXPECT_EQ(BoxesSince(boxes), (std::vector<std::string>{text, text}));
    EXPECT_FALSE(s->state().BatchRunBusy);
    EXPECT_FALSE(s->progress_running());
    // Each marker is released before the next is taken, so that every round meets one marker and
    // its own text.
    locks.UnlockResource(marker);
  }
}

// The unmatched lines of TDBANK given an expense entry (source code PY,
// account 6100) and their batch marks by the screen: a batch is made and
// named (24803); the options' automatic posting posts that batch alone
// through the posting view, without it the batch waits. A ready batch of
// the same bank (batch.qms) is left unposted either way.
TEST_F(StatementMatching, AGeneratedBatchIsPostedOnlyWithAutomaticPosting) {
  for (bool automatic : {false, true}) {
    SCOPED_TRACE(automatic);
    UseCompany("ready.db");
    // The options record the activation made.
    Script(std::string("open o QM0069\ninit o\nput o OPTIONID ZQ01\nread o\nexpect 0\n"
                       "put o AUTOPOSTQM ") +
           (automatic ? "1" : "0") + "\nupdate o\nexpect 0\npost o\nexpect 0\n");
    // The module brings in batch 000001, which is then marked ready to post. A posting run not
    // limited to the new batch would pick it up and turn its status from 0 to 3.
    companies_->Module(path_, "batch.qms");
    Script("open c QM0009\nput c BATCHID 000001\nread c\nexpect 0\nput c SWTOPOST 1\n"
           "update c\nexpect 0\n");
    auto s = Open("P_TDBANK;GENERIC");
    Import(*s, Sample("generic.csv"));
    ASSERT_EQ(Lines(), 4);
    {
      // The lines are changed through a second sign-on and not through the screen. The block ends
      // both before the generation starts; the view is declared after the sign-on, so it is
      // destroyed first, while its client still exists.
      auto on = host::testing::SignOnTo(path_, "ADMIN");
      host::client::View lines;
      ASSERT_TRUE(on->client.Open("QM0042", &lines).ok());
      ASSERT_TRUE(lines.Browse("BANKCODE = \"TDBANK\" AND IMPSTATUS = 5", true).ok());
      int unmatched = 0;
      // The loop updates the records it is browsing. That works because it leaves the bank and the
      // status alone, so no line drops out of the filter on the way.
      while (lines.Run(QM_OP_FETCH).ok()) {
        ASSERT_TRUE(lines.Put("IENTRYTYPE", "0").ok());
        ASSERT_TRUE(lines.Put("SRCECODE", "PY").ok());
        ASSERT_TRUE(lines.Put("ACCTID", "6100").ok());
        ASSERT_TRUE(lines.Run(QM_OP_UPDATE).ok());
        ++unmatched;
      }
      // Without this check a statement with no unmatched lines would leave nothing to batch, and
      // the failures further down would not say why.
      ASSERT_GT(unmatched, 0);
    }
    // The view has to be chosen before the marking, since ToggleBatchSelection marks the lines of
    // the view held in the editor's state.
    s->state().editor = {"", 6, 0, 0};
    s->ToggleBatchSelection(true);
    const auto before = Shown().size();
    s->GenerateBatches();
    // InvalidRec stays 0 when no line stopped the run. The next test covers the other outcome,
    // where it is not 0.
    EXPECT_EQ(s->state().InvalidRec, 0);
    const std::string batch = Field(*s, "BATCHID");
    // 000000 is the number carried by lines that are in no batch, so any other value means that a
    // batch was really opened.
    EXPECT_NE(batch, "000000");
    const auto shown = ShownSince(before);
    EXPECT_NE(std::find(shown.begin(), shown.end(),
                        "Successfully generated Pairline batch [" + batch + "]."),
              shown.end())
        << ::testing::PrintToString(shown);
    // Posted is status 3; open 0.
    EXPECT_EQ(Stored("QM0009", {{"BATCHID", batch}}, "STATUS"), automatic ? "3" : "0")
        << ::testing::PrintToString(shown);
    EXPECT_EQ(Stored("QM0009", {{"BATCHID", "000001"}}, "STATUS"), "0");
    EXPECT_FALSE(s->state().BatchRunBusy);
    EXPECT_FALSE(s->progress_running());
    s->CloseUIApp();
  }
}

// A line that stops the generation (already in a batch) is handed to the
// editor with no success claimed.
TEST_F(StatementMatching, ARefusedBatchLineReachesTheEditor) {
  auto s = Open("P_TDBANK;GENERIC");
  Import(*s, Sample("generic.csv"));
  s->state().editor = {"", 6, 0, 0};
  s->ToggleBatchSelection(true);
  // This filter finds the lines that are in no batch. It is counted before and after the run, and
  // equal counts show that the refused generation left no line assigned to a batch.
  const std::string unbatched = "BANKCODE = \"TDBANK\" AND BATCHID = \"000000\"";
  const std::int32_t waiting = host::testing::FilterCount(path_, "QM0042", unbatched);
  const auto before = Shown().size();
  s->GenerateBatches();
  EXPECT_NE(s->state().InvalidRec, 0);
  for (const std::string& text : ShownSince(before))
    EXPECT_EQ(text.find("Successfully generated"), std::string::npos) << text;
  EXPECT_EQ(host::testing::FilterCount(path_, "QM0042", unbatched), waiting);
  // Without a filter all batches of the company are counted, so 0 also rules out an empty batch
  // left behind by the refused run.
  EXPECT_EQ(host::testing::FilterCount(path_, "QM0009"), 0);
}

TEST_F(StatementMatching, RefreshAndTheBatchMarks) {
  meters_ = std::make_shared<host::meter::MeterScript>();
  auto s = Open("P_TDBANK;GENERIC");
  Import(*s, Sample("generic.csv"));
  // Each command the view runs opens its meter: command 13 alone, then 13
  // and 3 with Match Amounts.
  const auto opens = [&] {
    // The import has opened meters already, so the count is compared before and after each refresh
    // and never taken by itself.
    return std::count_if(meters_->events.begin(), meters_->events.end(), [](const auto& e) {
      return e.kind == host::meter::MeterEvent::Kind::kOpen;
    });
  };
  for (const auto& [amounts, runs] : {std::pair{false, 1}, std::pair{true, 2}}) {
    SCOPED_TRACE(amounts);
    // The box is clicked only if its state differs from the wanted one, which makes the loop
    // independent of how the template sets the switch.
    if ((s->control().Item("fecQMPLIN_SWAMOUNTS").Get(ui::props::kValue).Int() != 0) != amounts)
      Click(*s, "fecQMPLIN_SWAMOUNTS");
    const auto before = Shown().size();
    const auto opened = opens();
    s->RefreshMatches("");
    EXPECT_EQ(opens() - opened, runs);
    EXPECT_EQ(ShownSince(before), (std::vector<std::string>{"Successfully refreshed Pairline data."}));
    EXPECT_EQ(Lines(), 4);
  }
  s->state().editor = {"", 6, 0, 0};
  s->ToggleBatchSelection(true);
  // Marking lines from the editor also fills in the fields of the run: view 6 becomes batch type 1
  // and line status 5, the status of unmatched lines.
  EXPECT_EQ(Field(*s, "BATCHTYPE"), "1");
  EXPECT_EQ(Field(*s, "IMPSTATUS"), "5");
}

// Renumbering puts the editor's category and line selection; posting
// locks the reconciled transactions only for a user with the lock right
// who ticked the box. The lines found nothing to reconcile: the view says
// so and the lines stay.
TEST_F(StatementMatching, PostingAndRenumberingPutTheEditorsChoices) {
  Script("create QM0057\ncreate QM0065\ncreate QM0066\ncreate QM0071\n");
  auto s = Open("P_TDBANK;GENERIC");
  Import(*s, Sample("generic.csv"));
  s->state().editor = {" OTHER ", 6, 0, 0};
  auto before = Shown().size();
  s->RenumberLines();
  // The category sits in the state with blanks around it and has to reach the view without them,
  // since a padded code would not be the same category.
  EXPECT_EQ(Field(*s, "CATEGORY"), "OTHER");
  EXPECT_EQ(Field(*s, "IMPSTATUS"), "5");
  // RenumberLines shows nothing when it succeeds. The message that renumbering was completed comes
  // from the editor's button, which is tested further down.
  EXPECT_EQ(ShownSince(before), std::vector<std::string>{});
  EXPECT_FALSE(s->progress_running());

  struct Case {
    bool right, ticked;
    const char* lock;
  };
  const Case cases[] = {{true, true, "1"}, {true, false, "0"}, {false, true, "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.right << c.ticked);
    // The right and the tick are set in the state directly, so that a tick without the right can
    // be tried as well. The dialog hides its box in that case and could never produce it.
    s->state().LockRight = c.right;
    s->state().LockTransactionsOnPost = c.ticked;
    before = Shown().size();
    s->PostMatchedLines("");
    EXPECT_EQ(Field(*s, "SWLCKTRNS"), c.lock);
    // The editor's state still holds OTHER at this point. Posting goes by the category passed in
    // its argument, and an empty one clears the field left by the renumbering.
    EXPECT_EQ(Field(*s, "CATEGORY"), "");
    EXPECT_EQ(ShownSince(before), std::vector<std::string>{"There was nothing to post."});
    EXPECT_EQ(Lines(), 4);
    EXPECT_FALSE(s->progress_running());
  }
}

// On the desktop: Print opens the statement matching print with the bank
// and template in its key; the template's New opens the rules screen.
TEST_F(StatementMatching, PrintAndTheTemplatesNewOpenTheirScreens) {
  StatementMatchingScreen* s = nullptr;
  // The desktop creates the screen here and hands back a pointer to it, so d has to live as long
  // as s is used. The list of launched screens belongs to d as well and is held by reference.
  auto d = OpenHosted(&s, {"QM6400", "QM6203"});
  std::vector<std::string>& launched = d->launched;
  ASSERT_NE(s, nullptr);
  Import(*s, Sample("generic.csv"));
  Click(*s, "mnuFile_Print");
  ASSERT_EQ(launched.size(), 1u);
  // The key is P_QMPLIN_ followed by the bank, an underscore and the template, all taken from what
  // the screen shows at that moment.
  EXPECT_EQ(launched[0], "QM6400 P_QMPLIN_TDBANK_GENERIC");
  user_.Button("fecQMPLIN_DFAULTCODE", ui::kButtonNew, ui::kNoIndex, s->control().window());
  desktop_.DoEvents();
  ASSERT_EQ(launched.size(), 2u);
  EXPECT_EQ(launched[1].rfind("QM6203", 0), 0u) << launched[1];
}

// Browse puts the chosen path as it is spelt (a cancel keeps the file);
// Export writes the chosen bank's lines only; Clear asks 24716 and No
// keeps the lines, Yes clears them with the totals and buttons following.
TEST_F(StatementMatching, BrowseExportAndClear) {
  desktop_.set_file_folders({dir_.path().string()});
  // The name has capitals, a blank and an extension in upper case, so that a path cut at the blank
  // or changed in its case would be noticed.
  const std::string chosen = (fs::path(dir_.path()) / "March Statement.CSV").string();
  fs::copy_file(Sample("generic.csv"), chosen);
  auto other = Open("P_USBANK;GENERIC");
  // USBANK gets lines of its own first. Without them, an export or a clear that ran over all banks
  // would look the same as one that keeps to TDBANK.
  Import(*other, Sample("generic.csv"));
  ASSERT_EQ(Lines("USBANK"), 4);
  other->CloseUIApp();

  auto s = Open("P_TDBANK;GENERIC");
  user_.AnswerDialog(host::testing::ChosenFile(chosen));
  Click(*s, "App_ImpBrowse_Button");
  EXPECT_EQ(Field(*s, "IMPORTFILE"), chosen);
  // An answer without a file is the dialog's Cancel.
  user_.AnswerDialog(ui::DialogAnswer{});
  Click(*s, "App_ImpBrowse_Button");
  EXPECT_EQ(Field(*s, "IMPORTFILE"), chosen);
  Click(*s, framework::kSaveButton);
  ASSERT_EQ(Lines(), 4);

  const std::string file = (fs::path(dir_.path()) / "lines.csv").string();
  user_.AnswerDialog(host::testing::ChosenFile(file));
  Click(*s, "mnuFile_Export");
  const std::string text = host::testing::FileText(file);
  EXPECT_NE(text.find("TDBANK"), std::string::npos) << text;
  EXPECT_EQ(text.find("USBANK"), std::string::npos) << text;

  // No comes before Yes because it must leave something for Yes to clear. The two buttons follow
  // the lines: usable while there are 4, disabled at 0.
  for (const auto& [answer, lines] : {std::pair{ui::kAnswerNo, 4}, std::pair{ui::kAnswerYes, 0}}) {
    SCOPED_TRACE(answer);
    const auto boxes = user_.boxes_asked().size();
    user_.AnswerBox(answer);
    Click(*s, "App_Clear_Button");
    EXPECT_EQ(BoxesSince(boxes),
              (std::vector<std::string>{"Do you wish to clear the imported reconciliation?"}));
    EXPECT_EQ(Lines(), lines);
    EXPECT_EQ(Usable(s->control(), "App_Clear_Button"), lines != 0);
    EXPECT_EQ(Usable(s->control(), "APP_Plin_Button"), lines != 0);
  }
  EXPECT_EQ(Lines("USBANK"), 4);
  EXPECT_EQ(s->UnmatchedText(), "0.00");
}

// AskDialog does not return until the dialog is closed, so everything the user does is queued
// before the call. The queue plays in order: look at the box, perhaps tick it, then press the
// button.
TEST_F(StatementMatching, TheConfirmationDialogAnswers) {
  struct Case {
    DialogQuestion question;
    bool lock_right;
    bool tick;  // click the box before answering
    const char* button;
    std::int16_t answer;
  };
  const Case cases[] = {
      {DialogQuestion::kPost, true, false, "APP_Yes_Button", kDialogPost},
      {DialogQuestion::kPost, true, true, "APP_Yes_Button", kDialogPostAndLock},
      {DialogQuestion::kPost, true, true, "APP_No_Button", kDialogNo},
      {DialogQuestion::kPost, false, false, "APP_Yes_Button", kDialogPost},
      {DialogQuestion::kMultipleMatch, true, false, "APP_Yes_Button", kDialogNewGroup},
      {DialogQuestion::kMultipleMatch, true, false, "APP_No_Button", kDialogNo},
  };
  auto s = Open("P_TDBANK");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    s->state().LockRight = c.lock_right;
    bool box_shown = false;
    // This runs while the dialog is up, the only time its controls can be looked at. The ASSERT
    // inside leaves just this function and not the test, so box_shown simply stays false if no
    // dialog appeared.
    user_.Call([&] {
      ui::Form* dialog = desktop_.top_modal();
      ASSERT_NE(dialog, nullptr);
      box_shown = dialog->Item("chkLocktransactions").EffectiveVisible();
    });
    if (c.tick) user_.Click("chkLocktransactions");
    user_.Click(c.button);
    EXPECT_EQ(s->AskDialog(c.question, "Post?"), c.answer);
    // The group question has its box whatever the user's rights are, while the post question
    // offers one only to a user with the lock right.
    EXPECT_EQ(box_shown, c.question == DialogQuestion::kMultipleMatch || c.lock_right);
    // The same check box serves both questions with different meanings. Ticking it for a post must
    // not touch the setting for the group message.
    EXPECT_TRUE(s->state().ShowMultipleMatchMessage);
  }

  // The group question with its box cleared turns the message off, and the
  // screen stores "0" when the editor closes.
  s->show_editor = [&](StatementMatchingScreen& screen) {
    // The third argument of AskDialog is the box's first state, here on, so a single click clears
    // it.
    user_.Click("chkLocktransactions");
    user_.Click("APP_No_Button");
    EXPECT_EQ(screen.AskDialog(DialogQuestion::kMultipleMatch,
                               screen.messages().GetMsg(kNewGroupQuestion),
                               screen.state().ShowMultipleMatchMessage),
              kDialogNo);
    EXPECT_EQ(screen.state().MainScreen, &screen);
  };
  // The button that opens the editor is disabled for a bank without lines, so a statement is
  // imported first.
  Import(*s, Sample("generic.csv"));
  Click(*s, "APP_Plin_Button");
  EXPECT_FALSE(s->state().ShowMultipleMatchMessage);
  EXPECT_EQ(s->state().MainScreen, nullptr);
  EXPECT_FALSE(s->control().Item("mnuSettings_ShowMMMessage").Get("Checked").Bool());
  std::string stored;
  ASSERT_EQ(s->UISession()->ReadUserPreference("QM6200", "SHOWMMMSG", &stored), 0);
  EXPECT_EQ(stored, "0");
  s->CloseUIApp();
  // A newly opened screen has to start with the message off, which shows that the stored
  // preference is read and not just written.
  auto again = Open("P_TDBANK");
  EXPECT_FALSE(again->state().ShowMultipleMatchMessage);
}

TEST_F(MatchingEditorTest, OpensOnTheBanksLinesWithItsListsAndBalances) {
  // A history count of 2 makes the History button appear. The opening cases below use a count of
  // 1, which hides it.
  Script(
      "open b QM0003\nput b BANKCODE TDBANK\nread b\nput b 999999997 10\n"
      "put b ZQNHISTSEQ 2\nupdate b\nexpect 0\npost b\nexpect 0\n");
  auto s = Open("P_TDBANK;GENERIC");
  Import(*s, Sample("generic.csv"));
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    ui::Form& f = e.form();
    EXPECT_EQ(e.lines().RowCount(), 4);
    EXPECT_EQ(f.Item("lOptions").items().size(), 11u);
    EXPECT_EQ(f.Item("lOptions").items()[8], "Many QM To One Bank Entry");
    EXPECT_EQ(f.Item("lSort").items().size(), 8u);
    EXPECT_EQ(f.Item("lSort_QMTRHD").items(),
              (std::vector<std::string>{"Reference", "Date", "Amount", "Description"}));
    // The filter ends in a blank. A view adds its own condition with another blank before AND,
    // which is why the longer filters in the next tests have two blanks there.
    EXPECT_EQ(e.line_filter(), "BANKCODE = \"TDBANK\" AND COUNTER < 2000000 ");
    EXPECT_EQ(e.lines().Column("REFERENCE").caption, "Reference");
    EXPECT_EQ(e.transactions().Column("BANKAMOUNT").caption, "Bank Amount");
    EXPECT_TRUE(Visible(f, "APP_History_Button"));
    EXPECT_FALSE(Visible(f, "APP_Filter_Button"));
    EXPECT_FALSE(Shows(e, "STMTAMOUNT"));
    EXPECT_EQ(Shows(e, "TAXGROUP"), s->state().TaxTracking);
    EXPECT_FALSE(Usable(f, "APP_Renumber_Button"));
    EXPECT_EQ(f.Item("APP_Post_Button").Get(ui::props::kCaption).Text(), "P&ost Plin");
    EXPECT_NE(f.Get(ui::props::kCaption).Text().find(" - "), std::string::npos);
    EXPECT_EQ(e.help_context(), 2789);
    // The balances panel from the bank's totals.
    const BankTotals& t = e.totals();
    const auto amounts = BalanceAmounts(t);
    // Seven labels, with indexes 0 to 6, show the amounts in the order BalanceAmounts returns
    // them, at two decimals. The expected texts are worked out from the same totals, so this
    // checks the display and not the sums.
    for (int i = 0; i < 7; ++i)
      EXPECT_EQ(f.Item("Amt", i).Get(ui::props::kCaption).Text(),
                UnitsText(amounts[static_cast<std::size_t>(i)], 2)) << i;
    // The matched amount takes the colour 0xFF0000 once it equals everything imported, and stays
    // at 0 until then.
    EXPECT_EQ(f.Item("lblMatched").Get(ui::props::kForeColor).Int(),
              t.matched == t.imported ? 0xFF0000 : 0);
  });
  EXPECT_EQ(s->state().MainScreen, nullptr);
}

TEST_F(MatchingEditorTest, OpeningCases) {
  auto s = Open("P_TDBANK;GENERIC");
  Import(*s, Sample("generic.csv"));
  {
    SCOPED_TRACE("a missing bank: 24013 and the editor closes");
    const auto before = Shown().size();
    // The last argument of WithEditor changes the state with which the editor opens. A bank that
    // does not exist is put in there, because the screen itself would have refused it in its
    // field.
    WithEditor(*s, [&](MatchingEditor& e) {
      EXPECT_FALSE(loaded_);
      EXPECT_FALSE(e.line_source().active());
    }, [](MatchingState& st) { st.BankCode = "NOSUCHBANK"; });
    EXPECT_EQ(ShownSince(before),
              (std::vector<std::string>{"Bank account NOSUCHBANK does not exist. Use the Bank "
                                        "Account Maintenance function to add the necessary bank "
                                        "accounts."}));
  }
  {
    SCOPED_TRACE("saved sizes");
    // Each pair gives the saved height and width, then the size the editor opens with. The saved
    // 4999 by 2499 is not used and opens as 8000 by 10000; text that is no number gives 7485 by
    // 13890.
    const std::pair<std::pair<const char*, const char*>, std::pair<double, double>> sizes[] = {
        {{"4999", "2499"}, {8000, 10000}}, {{"abc", "abc"}, {7485, 13890}}};
    for (const auto& [kept, want] : sizes) {
      s->UISession()->WriteUserPreference("QM6200", "FM_HEIGHT", kept.first);
      s->UISession()->WriteUserPreference("QM6200", "FM_WIDTH", kept.second);
      WithEditor(*s, [&](MatchingEditor& e) {
        EXPECT_EQ(e.form().Get(ui::props::kHeight).Number(), want.first);
        EXPECT_EQ(e.form().Get(ui::props::kWidth).Number(), want.second);
      });
    }
    // Closing writes the size back as text.
    std::string height;
    ASSERT_EQ(s->UISession()->ReadUserPreference("QM6200", "FM_HEIGHT", &height), 0);
    // The last editor opened from abc at a height of 7485. Reading 7485 here shows that closing
    // replaced the unusable text.
    EXPECT_EQ(height, "7485");
  }
  {
    SCOPED_TRACE("a history count of 1 hides History; a foreign bank shows the rate");
    Script("open b QM0003\nput b BANKCODE TDBANK\nread b\nput b 999999997 10\n"
           "put b ZQNHISTSEQ 1\nupdate b\nexpect 0\npost b\nexpect 0\n");
    WithEditor(*s, [&](MatchingEditor& e) {
      EXPECT_FALSE(Visible(e.form(), "APP_History_Button"));
      const std::string functional = s->main().company().functional_currency;
      const std::string currency = Field(*s, "CODECURN");
      // The rate column needs a currency that is filled in and differs from the company's own. A
      // bank without a currency counts as one in the company's currency.
      EXPECT_EQ(Shows(e, "BT2GLRATE"), !currency.empty() && currency != functional);
    });
  }
  {
    SCOPED_TRACE("a format without statement numbers hides the column");
    for (const char* length : {"0", "6"}) {
      Script(std::string("open sf QM0049\nput sf BANKNO 301\nread sf\nput sf LENSTMTNO ") +
             length + "\nupdate sf\nexpect 0\n");
      // The editor is opened again for each length; 0 means that the format has no statement
      // number, and 6 that it has one.
      WithEditor(*s, [&](MatchingEditor& e) { EXPECT_EQ(Shows(e, "STMTNO"), *length != '0'); });
    }
  }
  {
    SCOPED_TRACE("read-only: the data-changing buttons disabled, close refused while busy");
    WithEditor(*s, [&](MatchingEditor& e) {
      ui::Form& f = e.form();
      for (const char* b : {"APP_Renumber_Button", "App_Batch_Button", "APP_BatchList_Button",
                            "APP_Post_Button", "APP_Refresh_Button"})
        EXPECT_FALSE(Usable(f, b)) << b;
      EXPECT_TRUE(Usable(f, "APP_Close_Button"));
      EXPECT_TRUE(e.lines().Get(ui::props::kReadOnly).Bool());
      // The flag blocks closing by the method and by the button alike. It has to be cleared before
      // this function ends, or the editor could not be closed afterwards.
      s->state().BatchRunBusy = true;
      EXPECT_FALSE(e.Close());
      EClick(e, "APP_Close_Button");
      EXPECT_TRUE(e.loaded());
      s->state().BatchRunBusy = false;
    }, [](MatchingState& st) { st.ReadOnly = true; });
    s->state().ReadOnly = false;
  }
}

TEST_F(MatchingEditorTest, OptionsSortsAndTheCategory) {
  auto s = Open("P_TDBANK;GENERIC");
  Import(*s, Sample("generic.csv"));
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    ui::Form& f = e.form();
    // The expected number of rows is counted in the company's data, so the test does not depend on
    // how many lines of the sample happen to stay unmatched.
    const std::int32_t unmatched = host::testing::FilterCount(
        path_, "QM0042", "BANKCODE = \"TDBANK\" AND IMPSTATUS = 5");
    Pick(e, "lOptions", kOptionNoMatch);
    EXPECT_EQ(e.line_filter(), "BANKCODE = \"TDBANK\" AND COUNTER < 2000000  AND IMPSTATUS = 5");
    EXPECT_EQ(e.lines().RowCount(), unmatched);
    EXPECT_TRUE(Shows(e, "SWFORBATCH"));
    EXPECT_TRUE(Visible(f, "frameToggleBtch"));
    EXPECT_TRUE(Usable(f, "APP_Renumber_Button"));
    EXPECT_TRUE(Usable(f, "App_Batch_Button"));

    Pick(e, "lOptions", kOptionMatchedError);
    for (const char* field : {"AUTONUMBER", "PREFIX", "NEXTNUMBER"}) EXPECT_FALSE(Shows(e, field));
    EXPECT_TRUE(Shows(e, "fldVariance"));
    EXPECT_FALSE(Usable(f, "APP_Renumber_Button"));
    // Which columns are visible depends on the views visited before. Going from matched in error
    // to correct brings back the three number columns but leaves the variance column on, so the
    // order of these picks is part of the test.
    Pick(e, "lOptions", kOptionCorrect);
    for (const char* field : {"AUTONUMBER", "PREFIX", "NEXTNUMBER"}) EXPECT_TRUE(Shows(e, field));
    EXPECT_TRUE(Shows(e, "fldVariance"));  // left as it was
    EXPECT_FALSE(Shows(e, "SWFORBATCH"));
    EXPECT_FALSE(Visible(f, "frameToggleBtch"));
    Pick(e, "lOptions", kOptionBatches);
    EXPECT_TRUE(Shows(e, "fldBatchidEntryno"));

    // Option 3 in multiple mode goes back to single mode.
    // Without groups and without the question, the prompt to create one.
    s->state().ShowMultipleMatchMessage = false;
    EClick(e, "OptMode", 1);
    EXPECT_TRUE(e.multiple());
    // The help topic follows the mode: 2789 at opening in single mode, 2903 in multiple mode.
    EXPECT_EQ(e.help_context(), 2903);
    Pick(e, "lOptions", kOptionMatchedAmount);
    EXPECT_FALSE(e.multiple());
    EXPECT_EQ(e.line_filter(), "BANKCODE = \"TDBANK\" AND COUNTER < 2000000  AND IMPSTATUS = 2");

    const std::pair<int, std::int16_t> sorts[] = {{5, 7}, {7, 9}, {1, 6}};
    // The key differs from the position in the list: 5 gives key 7, 7 gives 9 and 1 gives 6. Key 7
    // is expected again below when the entry is chosen by its text.
    for (const auto& [sort, key] : sorts) {
      Pick(e, "lSort", sort);
      EXPECT_EQ(e.line_key(), key) << sort;
    }
    // An entry chosen by its text (the browser's drop-down) is picked.
    user_.Type("lOptions", "No Match", ui::kNoIndex, f.window());
    user_.Type("lSort", "Trans.Code", ui::kNoIndex, f.window());
    desktop_.DoEvents();
    EXPECT_EQ(e.option(), kOptionNoMatch);
    EXPECT_EQ(e.line_key(), 7);
    EXPECT_EQ(e.line_filter(), "BANKCODE = \"TDBANK\" AND COUNTER < 2000000  AND IMPSTATUS = 5");

    // A category narrows the lines to its own; one holding a quote
    // reaches the filter as one value; one that does not exist leaves the
    // lines as they were, with a message.
    Pick(e, "lOptions", kOptionAll);
    user_.Type("fecQMZQDF_CATEGORY", "OTHER", ui::kNoIndex, f.window());
    desktop_.DoEvents();
    EXPECT_EQ(e.category(), "OTHER");
    EXPECT_EQ(e.line_filter(),
              "BANKCODE = \"TDBANK\" AND COUNTER < 2000000  AND CATEGORY = \"OTHER\"");
    EXPECT_EQ(e.lines().RowCount(),
              host::testing::FilterCount(path_, "QM0042",
                                         "BANKCODE = \"TDBANK\" AND CATEGORY = \"OTHER\""));
    // Neither value is a category on file, so both are refused with a message, and the category
    // accepted before stays in force together with its lines.
    for (const char* bad : {"NOSUCH", "A\" OR \"1"}) {
      const auto before = Shown().size();
      user_.Type("fecQMZQDF_CATEGORY", bad, ui::kNoIndex, f.window());
      desktop_.DoEvents();
      EXPECT_FALSE(ShownSince(before).empty()) << bad;
      EXPECT_EQ(e.category(), "OTHER");
    }
    // Go in multiple mode with no group.
    EClick(e, "OptMode", 1);
    const auto info = Shown().size();
    EClick(e, "cmdGo");
    EXPECT_EQ(ShownSince(info), (std::vector<std::string>{
                                    "First create a Multiple Match ID before displaying the "
                                    "Bank Statement"}));
  });
}

// The sample's batch posted (references 1001, 250.00, and 1002, -75.50)
// and the sample statement imported: 1001 and 1002 matched with their own
// transactions, the bank charge not; with generic.csv imported beside it,
// its unmatched lines have no transaction of their amounts and list the
// free ones, unless their amount is a transaction's and Match Amounts is on.
TEST_F(MatchingEditorTest, EachLinesCashBookCandidates) {
  UseCompany("posted.db");
  ASSERT_EQ(host::testing::FilterCount(path_, "QM0018", "BANKCODE = \"TDBANK\""), 2);
  auto s = Open("P_TDBANK;GENERIC");
  // With Clear Existing off the second import adds to the first, so the sample's 3 lines and the 4
  // of generic.csv make the 7 expected below.
  if (s->control().Item("fecQMPLIN_SWPURGE").Get(ui::props::kValue).Int() != 0)
    Click(*s, "fecQMPLIN_SWPURGE");
  Import(*s, std::string(QM_SOURCE_DIR) + "/modules/sample/statement.csv");
  ASSERT_EQ(Lines(), 3);
  // Finds the line by its reference, without the blanks around it, and moves the grid there so
  // that the transactions shown are those of that line. Rows count from 1, which leaves 0 free to
  // mean not found.
  const auto row_of = [&](MatchingEditor& e, const std::string& reference) {
    for (int row = 1; row <= e.lines().RowCount(); ++row) {
      if (TrimBlanks(e.lines().FieldText(row, e.lines().ColumnOf("REFERENCE"))) == reference) {
        Visit(e, row);
        return row;
      }
    }
    return 0;
  };
  // The references are sorted so that comparisons do not depend on the order in which the
  // transactions are listed.
  const auto references = [](MatchingEditor& e) {
    std::vector<std::string> out;
    for (int row = 1; row <= e.transactions().RowCount(); ++row)
      out.push_back(TrimBlanks(e.transactions().FieldText(row, e.transactions().ColumnOf("REFERENCE"))));
    std::sort(out.begin(), out.end());
    return out;
  };
  const auto caption = [](MatchingEditor& e) {
    return e.form().Item("frameQuillmark").Get(ui::props::kCaption).Text();
  };
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    ASSERT_NE(row_of(e, "1001"), 0);
    EXPECT_EQ(e.line_source().FieldValue("IMPSTATUS").Int(), 0);
    EXPECT_EQ(references(e), (std::vector<std::string>{"1001"}));
    EXPECT_EQ(e.transaction_key(), 10);
    EXPECT_EQ(caption(e), "Quillmark Transactions (1)");
    // Yes marks a transaction matched to the line being looked at. The same transaction listed for
    // another line is marked Used, as the case with Match Amounts shows further down.
    EXPECT_EQ(Column(e.transactions(), "SWUSED"), (std::vector<std::string>{"Yes"}));
  });
  // Lines of their own, none matched: the free transactions are none (both
  // are matched to the sample's lines), so the grid stays empty.
  Import(*s, Sample("generic.csv"));
  ASSERT_EQ(Lines(), 7);
  // The generic line CHQ 123 released from nothing but given 250.00: with
  // Match Amounts the unreconciled transaction of that amount.
  Script("open l QM0042\nbrowse l \"BANKCODE = \\\"TDBANK\\\" AND IMPSTATUS = 5\"\nfetch l\n"
         "put l AMOUNT 250\nupdate l\nexpect 0\n");
  for (bool amounts : {true, false}) {
    SCOPED_TRACE(amounts);
    // The switch belongs to the main screen, so it is set before the editor opens. Both rounds use
    // the same lines, and only the switch makes their results differ.
    if ((s->control().Item("fecQMPLIN_SWAMOUNTS").Get(ui::props::kValue).Int() != 0) != amounts)
      Click(*s, "fecQMPLIN_SWAMOUNTS");
    WithEditor(*s, [&](MatchingEditor& e) {
      ASSERT_TRUE(loaded_);
      int changed = 0;
      for (int row = 1; row <= e.lines().RowCount(); ++row) {
        Visit(e, row);
        if (e.line_source().FieldValue("IMPSTATUS").Int() != 5) continue;
        // Amounts are compared as whole units of a ten-thousandth, so 250.00 is 2500000. This
        // picks out the one line that was given the amount of transaction 1001.
        const bool big = AmountUnits(e.line_source().FieldValue("AMOUNT").Text()) == 2500000;
        if (!big) {
          // No transaction of its amount, none free.
          EXPECT_TRUE(e.transactions().Empty()) << row;
          EXPECT_EQ(caption(e), "Quillmark Transactions       ");
          continue;
        }
        ++changed;
        if (amounts) {
          EXPECT_EQ(references(e), (std::vector<std::string>{"1001"}));
          EXPECT_EQ(e.transaction_key(), 12);
          // The list counts from 0 and holds Reference, Date, Amount and Description, so 2 is
          // Amount. Finding candidates by amount moves the sort there as well.
          EXPECT_EQ(e.form().Item("lSort_QMTRHD").Get(ui::props::kListIndex).Int(), 2);
          EXPECT_EQ(Column(e.transactions(), "SWUSED"), (std::vector<std::string>{"Used"}));
        } else {
          EXPECT_TRUE(e.transactions().Empty());
        }
      }
      // Exactly one line may have the changed amount. Without this count the checks above could
      // pass by never being reached.
      EXPECT_EQ(changed, 1);
      // Unticking Show Quillmark empties the cash book grid.
      EClick(e, "chkFillQM");
      EXPECT_TRUE(e.transactions().Empty());
      EXPECT_FALSE(Visible(e.form(), "frameQuillmark"));
    });
  }
}

// Post while another session holds the posting lock: the waiting form,
// whose Close leaves everything as it was (nothing asked, nothing posted).
// Batch works in every view of the single mode: on the selected unmatched
// lines when there are any (asked as the No Match view asks, run as a
// batch of selected lines), else on the selected lines matched in error;
// with none selected it says what to do and asks nothing.
TEST_F(MatchingEditorTest, BatchFindsTheSelectedLinesInEveryView) {
  auto s = Open("P_TDBANK;GENERIC");
  Import(*s, Sample("generic.csv"));
  // The unmatched lines unselected (All Off of the No Match view).
  s->state().editor = {"", kOptionNoMatch, 0, 0};
  // Passing false takes the batch mark off the lines of the chosen view, and the count below
  // confirms that no marked line of this bank is left.
  s->ToggleBatchSelection(false);
  ASSERT_EQ(host::testing::FilterCount(path_, "QM0042", "BANKCODE = \"TDBANK\" AND SWFORBATCH = 1"), 0);
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    for (int opt : {kOptionAll, kOptionCorrect, kOptionNotPrevReconciled}) {
      SCOPED_TRACE(opt);
      Pick(e, "lOptions", opt);
      EXPECT_TRUE(Usable(e.form(), "App_Batch_Button"));
      const auto boxes = user_.boxes_asked().size();
      const auto shown = Shown().size();
      EClick(e, "App_Batch_Button");
      // The hint may come as a question box or as a message, so both logs are joined, and together
      // they must hold exactly one text.
      std::vector<std::string> said = BoxesSince(boxes);
      for (const std::string& t : ShownSince(shown)) said.push_back(t);
      ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
      EXPECT_NE(said.front().find("Choose the view \"No Match\""), std::string::npos) << said.front();
    }
    EXPECT_EQ(host::testing::FilterCount(path_, "QM0009"), 0);
    // The unmatched lines selected: the All view batches them.
    Pick(e, "lOptions", kOptionNoMatch);
    // Index 0 of this pair of buttons marks all lines of the view, the opposite of the unmarking
    // done at the start.
    user_.Click("optToggleBtch", 0, e.form().window());
    desktop_.DoEvents();
    ASSERT_GT(host::testing::FilterCount(path_, "QM0042",
                                         "BANKCODE = \"TDBANK\" AND SWFORBATCH = 1 AND IMPSTATUS = 5"),
              0);
    Pick(e, "lOptions", kOptionAll);
    auto boxes = user_.boxes_asked().size();
    user_.AnswerBox(ui::kAnswerNo);
    EClick(e, "App_Batch_Button");
    EXPECT_EQ(BoxesSince(boxes), (std::vector<std::string>{
                                     "Are you sure you want to create a Quillmark batch with the "
                                     "selected entries."}));
    boxes = user_.boxes_asked().size();
    user_.AnswerBox(ui::kAnswerYes);
    EClick(e, "App_Batch_Button");
    // Type 1 is what the No Match view gives, although the editor is in the view of all lines. The
    // run takes the type of the lines it found, and the editor still shows all lines afterwards.
    EXPECT_EQ(Field(*s, "BATCHTYPE"), "1");
    EXPECT_EQ(e.option(), kOptionAll);
  });
}

// Post Plin while a line waits in an unposted Pairline batch: the user is
// told to post the batch first; No posts nothing and opens no dialog.
TEST_F(MatchingEditorTest, PostWarnsOfALineInAnUnpostedBatch) {
  auto s = Open("P_TDBANK;GENERIC");
  Import(*s, Sample("generic.csv"));
  // The mark 2 means that the line is in a batch not yet posted, while 1 means only that it is
  // selected for one. A single line is enough to bring the warning.
  Script("open l QM0042\nbrowse l \"BANKCODE = \\\"TDBANK\\\" AND IMPSTATUS = 5\"\nfetch l\n"
         "expect 0\nput l SWFORBATCH 2\nupdate l\nexpect 0\n");
  ASSERT_EQ(host::testing::FilterCount(path_, "QM0042", "BANKCODE = \"TDBANK\" AND SWFORBATCH = 2"), 1);
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    const auto boxes = user_.boxes_asked().size();
    user_.AnswerBox(ui::kAnswerNo);
    EClick(e, "APP_Post_Button");
    const auto asked = BoxesSince(boxes);
    ASSERT_EQ(asked.size(), 1u) << ::testing::PrintToString(asked);
    EXPECT_NE(asked.front().find("1 line is in a Pairline batch that is not posted yet. Post the "
                                 "batch first"),
              std::string::npos)
        << asked.front();
    // Besides keeping its lines, a declined post must not leave any of them marked for posting.
    EXPECT_EQ(host::testing::FilterCount(path_, "QM0042", "BANKCODE = \"TDBANK\" AND SWPOSTTOQM = 1"), 0);
    EXPECT_EQ(Lines(), 4);
  });
}

TEST_F(MatchingEditorTest, PostWaitsForAPostingRun) {
  auto s = Open("P_TDBANK;GENERIC");
  Import(*s, Sample("generic.csv"));
  auto other = Open("P_USBANK", "ADMIN", "other");
  framework::ResourceLocks locks(other->services());
  // The posting lock is taken by the second screen and held until the end of the test, so the wait
  // in the editor cannot end by itself.
  ASSERT_TRUE(locks.PostLockExclViaView(true));
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    int passes = 0;
    bool waited = false;
    // The hook is called on each round of the waiting loop. On the second round the form has to be
    // on top, and its Close is queued there; without that click the loop would go on, since the
    // lock is never released meanwhile.
    e.wait_pause = [&] {
      if (++passes == 2) {
        waited = desktop_.top_modal() != nullptr &&
                 desktop_.top_modal()->name() == "frmWaiting";
        user_.Click("APP_Close_Button");
      }
    };
    const auto boxes = user_.boxes_asked().size();
    const std::string before = Field(*s, "SWLCKTRNS");
    EClick(e, "APP_Post_Button");
    EXPECT_GE(passes, 2);
    EXPECT_TRUE(waited);
    EXPECT_EQ(user_.boxes_asked().size(), boxes);
    EXPECT_EQ(desktop_.top_modal(), nullptr);
    // Posting fills in this field when it runs, so an unchanged value shows that closing the
    // waiting form stopped it before the view was touched.
    EXPECT_EQ(Field(*s, "SWLCKTRNS"), before);
    EXPECT_EQ(Lines(), 4);
    EXPECT_TRUE(e.loaded());
  });
  locks.PostLockExclViaView(false);
}

TEST_F(MatchingEditorTest, TheCommandButtons) {
  Script("open b QM0003\nput b BANKCODE TDBANK\nread b\nput b 999999997 10\n"
         "put b ZQNHISTSEQ 2\nupdate b\nexpect 0\npost b\nexpect 0\n");
  StatementMatchingScreen* s = nullptr;
  auto d = OpenHosted(&s, {"QM1100", "QM1200", "QM6206", "QM6400", "QM6500", "QM6600"});
  std::vector<std::string>& launched = d->launched;
  ASSERT_NE(s, nullptr);
  Import(*s, Sample("generic.csv"));
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    // The screens it opens, with their keys.
    EClick(e, "APP_BatchList_Button");
    EClick(e, "APP_History_Button");
    EClick(e, "APP_Print_Button");
    EClick(e, "APP_Enquiry_Button");
    // The launches are compared in the order of the clicks. The enquiry's key differs from the
    // others: QMPLIN and the bank run together, without P_ and without underscores.
    EXPECT_EQ(launched, (std::vector<std::string>{"QM1100 P_QMPLIN", "QM6206 P_QMPLIN_TDBANK",
                                                  "QM6400 P_QMPLIN_TDBANK_GENERIC",
                                                  "QM6500 QMPLINTDBANK"}));
    // What the enquiry leaves: a line's reference moves the statement grid
    // to it; an empty reference or kind 0 changes nothing.
    const std::string second = TrimBlanks(
        e.lines().FieldText(2, e.lines().ColumnOf("REFERENCE")));
    // An empty reference here would turn the first value below into the case of no reference, so
    // the sample has to provide one on row 2.
    ASSERT_FALSE(second.empty());
    // Each value is a reference, a blank and a kind. Only the first has both a reference and a
    // kind other than 0, so it alone moves the grid to row 2.
    const std::pair<std::string, int> values[] = {
        {second + " 1", 2}, {" 1", 1}, {second + " 0", 1}};
    for (const auto& [value, row_after] : values) {
      SCOPED_TRACE(value);
      // Every round starts on row 1, so that a row left by the round before cannot pass for a move
      // or hide one.
      e.lines().SelectRow(1);
      // The desktop only records the launch, so the test itself writes what the enquiry would have
      // left. It has to be there before the click, because the editor reads it as part of that
      // command.
      s->UISession()->WriteUserPreference("QM6500", "QMENQZQ", value);
      EClick(e, "APP_Enquiry_Button");
      EXPECT_EQ(e.lines().current_row(), row_after);
    }

    // Batch asks 24031 on No Match in single mode, else 24030; No does nothing.
    const std::pair<int, const char*> batches[] = {
        {kOptionNoMatch, "Are you sure you want to create a Quillmark batch with the selected entries."},
        {kOptionMatchedError, "Are you sure you want to create a Quillmark batch with the variance "
                              "amounts of the selected entries matched in error?"}};
    for (const auto& [opt, question] : batches) {
      Pick(e, "lOptions", opt);
      const auto boxes = user_.boxes_asked().size();
      user_.AnswerBox(ui::kAnswerNo);
      EClick(e, "App_Batch_Button");
      EXPECT_EQ(BoxesSince(boxes), (std::vector<std::string>{question}));
    }
    // Renumber asks 24003 without a category and reports 24000.
    Pick(e, "lOptions", kOptionNoMatch);
    auto boxes = user_.boxes_asked().size();
    user_.AnswerBox(ui::kAnswerYes);
    const auto shown = Shown().size();
    EClick(e, "APP_Renumber_Button");
    EXPECT_EQ(BoxesSince(boxes).front(), "Are you sure you want to renumber all the selected entries?");
    const auto after = BoxesSince(boxes);
    const auto texts = ShownSince(shown);
    // The report may arrive as a box or as a message, so both logs are searched for it.
    const bool reported =
        std::find(after.begin(), after.end(), "Renumbering was completed successfully.") != after.end() ||
        std::find(texts.begin(), texts.end(), "Renumbering was completed successfully.") != texts.end();
    EXPECT_TRUE(reported) << ::testing::PrintToString(after) << ::testing::PrintToString(texts);
    // Post with a category asks 24702 naming it; the ticked box reaches
    // the view as SWLCKTRNS 1; No leaves the lines.
    user_.Type("fecQMZQDF_CATEGORY", "OTHER", ui::kNoIndex, e.form().window());
    desktop_.DoEvents();
    // The right has to be set before Post is clicked, because without it the dialog would not show
    // the box ticked further down.
    s->state().LockRight = true;
    std::string asked;
    user_.Click("APP_Post_Button", ui::kNoIndex, e.form().window());
    // This step is queued between opening the dialog and pressing No, the one moment at which its
    // text can be read.
    user_.Call([&] {
      ui::Form* dialog = desktop_.top_modal();
      ASSERT_NE(dialog, nullptr);
      asked = dialog->Item("lblMsg").Get(ui::props::kCaption).Text();
    });
    user_.Click("APP_No_Button");
    desktop_.DoEvents();
    EXPECT_EQ(asked, "Are you sure that you want to update the Quillmark with the imported "
                     "reconciliation for Category OTHER?");
    EXPECT_EQ(Lines(), 4);
    user_.Click("APP_Post_Button", ui::kNoIndex, e.form().window());
    user_.Click("chkLocktransactions");
    user_.Click("APP_Yes_Button");
    desktop_.DoEvents();
    EXPECT_EQ(Field(*s, "SWLCKTRNS"), "1");
    // The No Match view was picked before the renumbering; once the post has run, the editor is
    // back in the view of all lines.
    EXPECT_EQ(e.option(), kOptionAll);
    // Inert while a run is under way: nothing asked.
    s->state().BatchRunBusy = true;
    boxes = user_.boxes_asked().size();
    for (const char* b : {"App_Batch_Button", "APP_Refresh_Button", "APP_Renumber_Button"})
      EClick(e, b);
    // No answers are queued for these clicks, and the unchanged count shows that the buttons
    // return before asking anything while the flag is set.
    EXPECT_EQ(user_.boxes_asked().size(), boxes);
    s->state().BatchRunBusy = false;
  });
}

}  // namespace
}  // namespace screens::matching
