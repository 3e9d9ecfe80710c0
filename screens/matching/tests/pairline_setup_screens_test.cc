// The Pairline options screen QM6208 and the rules template report screen
// QM6410 through the UI model with the scripted user, on the sample company
// with the statement matching tables: the options by the active ledgers,
// Save, the question before closing and printing, the print through the
// setup list print screen QM4920; the report's template, range, options,
// selection and printed page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "host/client/client.h"
#include "host/core/text.h"
#include "host/db/stored_company_data.h"
#include "host/desktop/desktop_host.h"
#include "host/report/report.h"
#include "host/runtime/request.h"
#include "host/testing/company.h"
#include "host/testing/language_libraries.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"
#include "host/ui/field_edit.h"
#include "host/ui/script.h"
#include "pairline_company.h"
#include "screens/matching/pairline_options_screen.h"
#include "screens/matching/rules_report_screen.h"
#include "modules/sample/sample_company.h"
#include "screens/framework/screen_table.h"
#include "screens/reports/setup_list_print_screen.h"
#include "screens/framework/tests/signed_on.h"

namespace screens::matching {
namespace {

namespace ui = host::ui;
namespace desk = host::desktop;
using framework::kCloseButton;
using framework::kSaveButton;

constexpr char kNeitherLedger[] = "You must be running A/R or A/P to access these options.";
constexpr char kSaveQuestion[] = "Do you want to save changes to Pairline Options?";
constexpr char kUnableToUpdate[] = "Unable to update Pairline  Options.";
constexpr char kNoRights[] = "You do not have sufficient rights to use this program.";
constexpr char kPayment[] = "fecQMZQOPTI_APPAYMALLO";
constexpr char kReceipt[] = "fecQMZQOPTI_ARRCPTALLO";
constexpr char kRefund[] = "fecQMZQOPTI_ARRFNDALLO";
// The control and the field differ in name: the box ends in AUTOPOSTCB, but the field read back
// after a save is AUTOPOSTQM.
constexpr char kAutoPost[] = "fecQMZQOPTI_AUTOPOSTCB";
// A control array: index 0 is the From box, index 1 the To box.
constexpr char kCategories[] = "fecQMZQDF_CATEGORY_FROM";

using Row = std::vector<std::pair<const char*, std::string>>;

// The company every test copies: the sample company with the statement
// format catalogue, the rules and options tables, the stored options and
// the rules templates.
class PreparedCompany {
 public:
  // Building a company runs the program and signs on, so it is done once and the tests copy the
  // file. The false leaves the transaction codes out.
  PreparedCompany() {
    testing::MakePairlineCompany(path(), dir_.path(), false);
    auto on = host::testing::SignOnTo(path(), "ADMIN");
    // Rules templates: NETBANK with two categories and their rules, A, B,
    // and a template holding a quote beside one named as its first letter.
    const std::vector<std::vector<std::string>> rules = {
        {"NETBANK", "OTHER", "DEFAULTCODE", "10", "Net bank rules"},
        {"NETBANK", "CHEQUES", "DEFAULTCODE", "10", "Cheques"},
        {"NETBANK", "CHEQUES", "CHQ001", "20", "Cheque rule"},
        {"NETBANK", "DEPOSITS", "DEFAULTCODE", "10", "Deposits"},
        {"NETBANK", "DEPOSITS", "DEP001", "20", "Deposit rule"},
        {"A", "OTHER", "DEFAULTCODE", "10", "Template A"},
        {"B", "OTHER", "DEFAULTCODE", "10", "Template B"},
        {"B", "CHEQUES", "BRULE", "20", "B cheque rule"},
        {"Q\"T", "OTHER", "DEFAULTCODE", "10", "Quoted"},
        {"Q\"T", "CHEQUES", "QUOTED1", "20", "Quoted rule"},
        {"Q", "CHEQUES", "PLAINQ1", "20", "Plain rule"},
    };
    // Stored as a system writer would store them (instance mode 10, the
    // format's name given with its number): some rules have no default rule
    // of their category, which the view's own category check would refuse.
    for (const auto& r : rules) {
      // InsertRecord puts the fields in the order written, so the instance mode is set ahead of
      // the rule it has to cover. Each row becomes one posted record, and its last column serves
      // as both descriptions.
      Insert(on->client, "QM0051",
             {{"999999997", "10"}, {"DFAULTCODE", r[0]}, {"BANKNO", "301"},
              {"FORMATDESC", "Generic CSV"}, {"CATEGORY", r[1]}, {"TRANSCODE", r[2]},
              {"UNIQUIFIER", r[3]}, {"DFAULTDESC", r[4]}, {"ENTRYDESC", r[4]}});
    }
  }
  std::string path() const { return (dir_.path() / "ready.db").string(); }

  static void Insert(host::client::Client& client, const char* roto, const Row& row) {
    testing::InsertRecord(client, roto, row);
  }

 private:
  host::testing::TempDir dir_{"qm-pairline-setup"};
};

class PairlineSetup : public ::testing::Test {
 protected:
  // Has to run before the first fixture is made, as GoogleTest does: company_ copies the file of
  // prepared_ in its own initializer. The two variables are cleared so that settings from the
  // surrounding shell do not reach the tests.
  static void SetUpTestSuite() {
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_VIEW_REGISTRY");
    if (prepared_ == nullptr) prepared_ = std::make_unique<PreparedCompany>();
  }

  void SetUp() override {
    // Both settings hold for the whole process and not just for this test, which is why TearDown
    // undoes them. The printed files go to the test's own folder, where Files counts them.
    host::report::SetDefaultDirectory(prints_.path().string());
    host::report::SetReportFolder(QM_TEST_REPORTS);
  }
  void TearDown() override {
    host::report::SetDefaultDirectory("");
    host::report::SetReportFolder("");
  }

  // A field of the stored options.
  std::string Stored(const char* field) {
    // Uses a sign-on of its own, so the answer is the posted record and not an edit pending on a
    // screen. "(none)" means there was no record to read.
    auto on = company_.SignOn();
    host::client::View v;
    std::string text = "(none)";
    if (on->client.Open("QM0069", &v).ok() && v.Run(QM_OP_INIT).ok() &&
        v.Put("OPTIONID", "ZQ01").ok() && v.Run(QM_OP_READ).ok())
      v.Get(field, &text);
    return text;
  }
  // An inactive ledger is not removed but stored at version 68A, which the options screen treats
  // as not running; 67A counts as active. Call this before opening the screen, which decides what
  // to show as it opens.
  void SetApps(bool ap, bool ar) {
    std::unique_ptr<host::db::StoredCompanyData> data;
    ASSERT_EQ(host::db::StoredCompanyData::Open(company_.path(), &data), 0);
    for (const auto& [app, active] : std::map<std::string, bool>{{"AP", ap}, {"AR", ar}})
      ASSERT_EQ(data->SetApplication({app, active ? "67A" : "68A"}), 0) << app;
  }
  // Written straight into the company's data, past any screen. It has to come before Open, which
  // signs the user on.
  void SetRight(const char* user, const char* resource) {
    std::unique_ptr<host::db::StoredCompanyData> data;
    ASSERT_EQ(host::db::StoredCompanyData::Open(company_.path(), &data), 0);
    ASSERT_EQ(data->SetRight(user, resource, true), 0);
  }

  // The screen of `deliverable` opened by a desktop host signed on as
  // `user` with `key`, QM4920 hosted as itself; null when it did not open.
  template <class Screen>
  Screen* Open(const char* deliverable, const std::string& key = {},
               const std::string& user = "ADMIN") {
    desk::DesktopSettings settings;
    settings.company = company_.path();
    settings.user = user;
    std::string error;
    // The host was built on a reference to the sign-on, so it goes first. This also ends the
    // screens of a former Open: a pointer it returned must not be used after the next call.
    host_.reset();
    sign_on_.reset();
    EXPECT_EQ(desk::DesktopSignOn::Open(settings, &sign_on_, &error), 0) << error;
    host_ = std::make_unique<desk::DesktopHost>(desktop_, *sign_on_);
    // The print screen is registered beside the one under test, so that Print opens the real one.
    // Both are made from their rows of the screen table.
    for (const char* d : {deliverable, "AccpacQM4920"}) {
      const framework::ScreenRow* row = framework::FindScreen(d);
      host_->Register(row->program_id,
                      [this, row](ui::Desktop& ui) { return row->make(*row, ui, libraries_); });
    }
    // Null has three causes here: the host opened nothing, the screen is of another type than
    // asked for, or it had closed again by the time Open returned.
    auto* s = dynamic_cast<Screen*>(host_->Open(framework::FindScreen(deliverable)->program_id, key));
    if (s == nullptr || !s->UIAppIsOpen()) return nullptr;
    return s;
  }
  PairlineOptionsScreen* Options(const std::string& user = "ADMIN") {
    return Open<PairlineOptionsScreen>("AccpacQM6208", {}, user);
  }
  RulesReportScreen* Rules(const std::string& key = {}, const std::string& user = "ADMIN") {
    return Open<RulesReportScreen>("AccpacQM6410", key, user);
  }
  // The setup list print screen the options screen opened, or null.
  reports::SetupListPrintScreen* PrintScreen() {
    // Found by type among the host's screens, as the options screen opens it without handing it to
    // the test. A null answer also serves to show that a cancelled print opened nothing.
    for (desk::HostedScreen* h : host_->screens())
      if (auto* p = dynamic_cast<reports::SetupListPrintScreen*>(h)) return p;
    return nullptr;
  }

  // Input as the page sends it, dispatched (the cases of a table call them).
 public:
  // Public because a table's functions call it on a PairlineSetup&: C++ denies a derived test the
  // protected members of its base through such a reference.
  void Click(framework::ScreenShell& s, const std::string& control, int index = ui::kNoIndex) {
    user_.Click(control, index, s.control().window());
    desktop_.DoEvents();
  }
  void Type(framework::ScreenShell& s, const std::string& control, const std::string& text,
            int index = ui::kNoIndex) {
    user_.Type(control, text, index, s.control().window());
    desktop_.DoEvents();
  }
  // Picks the item of a combo box whose caption is `caption`.
  void Pick(framework::ScreenShell& s, const char* combo, const std::string& caption) {
    // Going by caption keeps the tests apart from the items' positions. If a caption came twice
    // the last would be taken; a missing one fails and ends only this helper, leaving the combo
    // box as it was.
    const auto& items = s.control().Item(combo).items();
    int at = -1;
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i] == caption) at = static_cast<int>(i);
    ASSERT_GE(at, 0) << caption;
    user_.Cell(combo, ui::CellAction::kClick, at, 0, {}, s.control().window());
    desktop_.DoEvents();
  }
 protected:
  // A print to a file of the test's folder: the destination dialog's file
  // choice confirmed.
  void PrintTo(framework::ScreenShell& s, const std::string& command) {
    // All three inputs are queued before the events run, because the dialog is modal and takes the
    // last two while the command is still being handled.
    user_.Click(command, ui::kNoIndex, s.control().window());
    user_.Click("optDestination", 1);
    user_.Click("cmdOK");
    desktop_.DoEvents();
  }
  static bool Usable(framework::ScreenShell& s, const std::string& name) {
    const ui::Control& c = s.control().Item(name);
    return c.EffectiveEnabled() && c.EffectiveVisible();
  }
  static std::string Caption(framework::ScreenShell& s, const std::string& name,
                             int index = ui::kNoIndex) {
    const ui::Control& c =
        index == ui::kNoIndex ? s.control().Item(name) : s.control().Item(name, index);
    return c.Get(ui::props::kText).Text();
  }
  // Box prompts come first and error messages after, whatever order they appeared in. The driver
  // keeps them for the whole test, so a loop that expects nothing shown covers its earlier rounds
  // too; the two offsets skip what was there before.
  std::vector<std::string> Shown(std::size_t boxes_from = 0, std::size_t errors_from = 0) const {
    std::vector<std::string> texts;
    for (std::size_t i = boxes_from; i < user_.boxes_asked().size(); ++i)
      texts.push_back(user_.boxes_asked()[i].prompt);
    for (std::size_t i = errors_from; i < user_.errors_shown().size(); ++i)
      for (const auto& m : user_.errors_shown()[i]) texts.push_back(m.text);
    return texts;
  }
  std::size_t Files() const {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(prints_.path())) ++n;
    return n;
  }

  // Kept for the process, its folder removed at exit.
  static std::unique_ptr<PreparedCompany> prepared_;
  // Each test works on its own copy, so edits, deletions and rights do not reach the next one.
  // copy_file throws when it fails, so 0 is returned only for a finished copy.
  host::testing::TestCompany company_{[](const std::string& path, std::string*) -> host::Status {
    std::filesystem::copy_file(prepared_->path(), path,
                               std::filesystem::copy_options::overwrite_existing);
    return 0;
  }};
  host::testing::TempDir prints_;
  host::services::LanguageLibraries libraries_ = host::testing::StrictLanguageLibraries();
  ui::Desktop desktop_;
  // A scripted step that cannot be carried out reports here and fails the test, where it might
  // otherwise go unnoticed.
  ui::ScriptedDriver user_{desktop_, [](const std::string& why) { ADD_FAILURE() << why; }};
  // Declared ahead of host_, and so destroyed after it: the host refers to the sign-on for as long
  // as it lives.
  std::unique_ptr<desk::DesktopSignOn> sign_on_;
  std::unique_ptr<desk::DesktopHost> host_;
};

std::unique_ptr<PreparedCompany> PairlineSetup::prepared_;

// ---- QM6208

TEST_F(PairlineSetup, TheActiveLedgersChooseTheAllocationDefaultsShown) {
  struct Case {
    const char* what;
    bool ap, ar;
    // Keep `shown` in the order of the frame's rows: its first name is the one expected at the
    // top, and the one whose label is checked.
    std::vector<const char*> shown, hidden;
  };
  const Case cases[] = {
      {"A/P and A/R", true, true, {kPayment, kReceipt, kRefund}, {}},
      {"A/R alone", false, true, {kReceipt, kRefund}, {kPayment}},
      {"A/P alone", true, false, {kPayment}, {kReceipt, kRefund}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetApps(c.ap, c.ar);
    PairlineOptionsScreen* s = Options();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->UISession(), nullptr);
    EXPECT_EQ(s->UISession()->windows(),
              (std::vector<std::pair<std::int32_t, std::string>>{{s->control().window(), "QMZQBK"}}));
    EXPECT_TRUE(s->record_read());
    for (const char* name : c.shown) EXPECT_TRUE(Usable(*s, name)) << name;
    for (const char* name : c.hidden) {
      EXPECT_FALSE(s->control().Item(name).Get(ui::props::kVisible).Bool()) << name;
      EXPECT_FALSE(s->control().Item(std::string("lbl") + name).Get(ui::props::kVisible).Bool());
    }
    // The defaults that stay fill the frame's rows from the top.
    EXPECT_EQ(s->control().Item(c.shown[0]).Top(),
              s->control().Item("frameAutoAlloc").Top() + 360);
    // The stored values, by the view's captions.
    const std::map<std::string, std::string> stored = {
        {kPayment, "Allocate by Amount"}, {kReceipt, "Allocate on Account"},
        {kRefund, "Allocate by Due Date"}};
    for (const char* name : c.shown) EXPECT_EQ(Caption(*s, name), stored.at(name)) << name;
    // With A/P active the payment default heads the frame; without it the A/R receipts move up
    // into its place.
    EXPECT_EQ(s->control().Item(std::string("lbl") + c.shown[0]).Get(ui::props::kCaption).Text(),
              c.ap ? "A/P Allocations" : "A/R Receipt Allocations");
    EXPECT_FALSE(Usable(*s, kSaveButton));
    // File holds Print, Print Setup and Close.
    for (const char* item : {"mnuFile_Print", "mnuFile_PrintSetup", "mnuFile_Close"})
      EXPECT_TRUE(s->control().Item(item).Get(ui::props::kVisible).Bool()) << item;
    for (const char* item : {"mnuFile_Import", "mnuFile_Export", "mnuFile_Customize"})
      EXPECT_FALSE(s->control().Item(item).Get(ui::props::kVisible).Bool()) << item;
    EXPECT_TRUE(Shown().empty()) << ::testing::PrintToString(Shown());
    s->CloseUIApp();
  }
}

TEST_F(PairlineSetup, SaveWritesTheChangesAndLeavesHiddenDefaultsAsStored) {
  // With A/P inactive the payment default is hidden, which makes it the value that has to survive
  // the save.
  SetApps(false, true);
  PairlineOptionsScreen* s = Options();
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(Usable(*s, kSaveButton));
  Pick(*s, kReceipt, "Allocate Later");
  ASSERT_TRUE(Usable(*s, kSaveButton));
  Click(*s, kAutoPost);
  Click(*s, kSaveButton);
  EXPECT_FALSE(Usable(*s, kSaveButton));
  EXPECT_EQ(Stored("ARRCPTALLO"), "4");
  EXPECT_EQ(Stored("AUTOPOSTQM"), "1");
  // Refunds were shown but not touched, payments not shown at all; both keep what
  // MakePairlineCompany stored, 3 and 5.
  EXPECT_EQ(Stored("ARRFNDALLO"), "3");
  EXPECT_EQ(Stored("APPAYMALLO"), "5");
  EXPECT_TRUE(Shown().empty()) << ::testing::PrintToString(Shown());
}

TEST_F(PairlineSetup, AFirstSaveAddsTheOptionsRecord) {
  {
    // In a block of its own, so that this client is signed off before the screen opens.
    auto on = company_.SignOn();
    host::client::View v;
    ASSERT_TRUE(on->client.Open("QM0069", &v).ok());
    // Delete works on the record the view holds, so the record is read by its key first.
    ASSERT_TRUE(v.Put("OPTIONID", "ZQ01").ok() && v.Run(QM_OP_READ).ok());
    ASSERT_TRUE(v.Run(QM_OP_DELETE).ok() && v.Run(QM_OP_POST).ok());
  }
  SetApps(true, true);
  PairlineOptionsScreen* s = Options();
  ASSERT_NE(s, nullptr);
  // No record was found, yet the screen opens and can be edited. Save then has to insert a record
  // where it otherwise updates one.
  EXPECT_FALSE(s->record_read());
  Pick(*s, kPayment, "Allocate Oldest First");
  Click(*s, kSaveButton);
  EXPECT_FALSE(Usable(*s, kSaveButton));
  EXPECT_EQ(Stored("APPAYMALLO"), "2");
}

TEST_F(PairlineSetup, CloseWithEditsAsksAndNoWritesNothing) {
  SetApps(true, true);
  PairlineOptionsScreen* s = Options();
  ASSERT_NE(s, nullptr);
  Pick(*s, kPayment, "No Allocation");
  ASSERT_TRUE(Usable(*s, kSaveButton));
  // Given ahead of the click, since the box comes up while the click is being handled.
  user_.AnswerBox(ui::kAnswerCancel);
  Click(*s, kCloseButton);
  EXPECT_TRUE(s->UIAppIsOpen());
  ASSERT_EQ(user_.boxes_asked().size(), 1u);
  EXPECT_EQ(user_.boxes_asked()[0].prompt, kSaveQuestion);
  // The default is the second button, No, so a bare Enter drops the edits and does not save them.
  EXPECT_EQ(user_.boxes_asked()[0].style,
            ui::kBoxYesNoCancel | ui::kBoxQuestion | ui::kBoxDefaultButton2);
  // Cancel left the edit in place, so the second close asks again and needs its own answer.
  user_.AnswerBox(ui::kAnswerNo);
  Click(*s, kCloseButton);
  EXPECT_FALSE(s->UIAppIsOpen());
  EXPECT_EQ(Stored("APPAYMALLO"), "5");
}

// Print with edits asks first: Cancel prints nothing; No opens the setup
// list print screen with the options' key, which prints what is stored.
TEST_F(PairlineSetup, PrintAsksFirstAndPrintsTheStoredOptions) {
  SetApps(true, true);
  PairlineOptionsScreen* s = Options();
  ASSERT_NE(s, nullptr);
  Pick(*s, kPayment, "Allocate Oldest First");
  user_.AnswerBox(ui::kAnswerCancel);
  Click(*s, "mnuFile_Print");
  EXPECT_EQ(Shown(), (std::vector<std::string>{kSaveQuestion}));
  EXPECT_EQ(PrintScreen(), nullptr);

  user_.AnswerBox(ui::kAnswerNo);
  Click(*s, "mnuFile_Print");
  reports::SetupListPrintScreen* p = PrintScreen();
  ASSERT_NE(p, nullptr);
  const std::string key = PairlineOptionsPrintKey(s->UIName());
  // Semicolons divide the key. Its second part is the report's name, and the false further on is
  // the range flag; the checks below read both back from the screen that was opened with it.
  EXPECT_EQ(key, "P_2438;QMZQOPTS;{};Q/M Pairline Options;Q/M Pairline Options;0;0;false; ;QM6208");
  EXPECT_EQ(p->UISession()->ObjectKey(), key);
  EXPECT_EQ(p->key().report, "QMZQOPTS");
  EXPECT_FALSE(p->key().range);
  // The edit stays on the options screen, unsaved; the list prints the
  // stored payment default (5), not the edited one (2).
  EXPECT_EQ(Caption(*s, kPayment), "Allocate Oldest First");
  PrintTo(*p, "mnuFile_Print");
  ASSERT_NE(p->printer(), nullptr);
  const std::string text = framework::test_support::PdfText(p->printer()->ReportOutputText());
  // The printed row reads key, receipts 6, refunds 3, payments 5.
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(ZQ01\s+6\s+3\s+5\s)"))) << text;
  EXPECT_EQ(Stored("APPAYMALLO"), "5");
}

TEST_F(PairlineSetup, ARefusedVerifyShowsTheViewsMessagesAndKeepsTheEdits) {
  SetApps(true, true);
  PairlineOptionsScreen* s = Options();
  ASSERT_NE(s, nullptr);
  Pick(*s, kPayment, "No Allocation");
  // A value the view refuses, put past its check as a script could.
  ASSERT_TRUE(s->options().Put("ARRFNDALLO", ui::Value(0), false));
  Click(*s, kSaveButton);
  const std::vector<std::string> shown = Shown();
  // First comes the view's own message, which names the refused field, then the screen's.
  ASSERT_EQ(shown.size(), 2u) << ::testing::PrintToString(shown);
  EXPECT_NE(shown[0].find("A/R Refund Allocations"), std::string::npos) << shown[0];
  EXPECT_EQ(shown[1], kUnableToUpdate);
  // A refused save is refused as a whole: the payment edit was valid but is not stored either.
  // Save stays enabled, so the user can correct the value and try again.
  EXPECT_TRUE(Usable(*s, kSaveButton));
  EXPECT_EQ(Stored("APPAYMALLO"), "5");
  EXPECT_EQ(Stored("ARRFNDALLO"), "3");
}

TEST_F(PairlineSetup, NeitherLedgerShowsTheMessageAndNothingCanBeSaved) {
  SetApps(false, false);
  // The message comes up while the screen opens, so its answer has to be waiting before Options is
  // called.
  user_.AnswerBox(ui::kAnswerOk);
  PairlineOptionsScreen* s = Options();
  // The screen still opens after the message, but the record is not read and its fields cannot be
  // used.
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Shown(), (std::vector<std::string>{kNeitherLedger}));
  EXPECT_EQ(user_.boxes_asked()[0].style, ui::kBoxOk);
  EXPECT_FALSE(s->record_read());
  EXPECT_FALSE(Usable(*s, kAutoPost));
  EXPECT_FALSE(Usable(*s, kPayment));
  EXPECT_FALSE(Usable(*s, kSaveButton));
  Click(*s, kCloseButton);
  EXPECT_FALSE(s->UIAppIsOpen());
  EXPECT_EQ(Stored("APPAYMALLO"), "5");
}

// ---- QM6410

TEST_F(PairlineSetup, TheKeyNamesTheTemplateAndTheRangeStartsWhole) {
  struct Case {
    // The template code is what follows the first comma; a key without a comma, such as NETBANK,
    // is the code itself. NOSUCH has no stored rules, so the code is kept but no format is found
    // for it.
    std::string key, code, format;
  };
  const Case cases[] = {
      {"NETBANK", "NETBANK", "Generic CSV"},
      {"", "NETBANK", "Generic CSV"},
      {"A,B", "B", "Generic CSV"},
      {"NONE,NOSUCH", "NOSUCH", ""},
      {"X,Q\"T", "Q\"T", "Generic CSV"},
      // Any key is data: a second comma is part of the code, a key longer
      // than a code is read as one.
      {"A,B,C", "B,C", ""},
      {std::string(70, 'K') + ",B", "B", "Generic CSV"},
      {"A," + std::string(20, 'K'), "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    RulesReportScreen* s = Rules(c.key);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->TemplateCode(), c.code);
    EXPECT_EQ(host::core::Trimmed(Caption(*s, "fecQMZQDF_FORMATDESC")), c.format);
    EXPECT_EQ(Caption(*s, kCategories, 0), "");
    // Twelve Zs sort above the categories stored here, so an untouched range takes them all in.
    EXPECT_EQ(Caption(*s, kCategories, 1), "ZZZZZZZZZZZZ");
    EXPECT_TRUE(Shown().empty()) << ::testing::PrintToString(Shown());
    s->CloseUIApp();
  }
}

TEST_F(PairlineSetup, TheOptionsBoxesAndRangeReachTheReport) {
  struct Case {
    const char* what;
    std::string key;
    std::function<void(PairlineSetup&, RulesReportScreen&)> choose;
    // Only the parameters listed are compared; others the screen sets are not looked at, and a
    // case may list none.
    std::map<std::string, std::string> params;
    std::string selection;
    std::vector<std::string> printed, not_printed;
  };
  const Case cases[] = {
      {"only Include Header Tax", "NETBANK",
       [](PairlineSetup& t, RulesReportScreen& s) { t.Click(s, "chkIncludeTax"); },
       {{"TAXOPT", "1"}, {"HEADEROPT", "0"}, {"DETAILOPT", "0"},
        {"RANGEDEFAULTCODE", "Rules Template:NETBANK"},
        {"RANGEFROMTOCATEGORIES", "Category From [] To [ZZZZZZZZZZZZ]"}},
       "{QMZQDF.DFAULTCODE} = (\"NETBANK\") AND {QMZQDF.CATEGORY} >= (\"\") AND "
       "{QMZQDF.CATEGORY} <= (\"ZZZZZZZZZZZZ\")",
       {"Rules Template:NETBANK", "Category From [] To [ZZZZZZZZZZZZ]", "CHQ001", "DEP001",
        "Tax group"},
       {"BRULE"}},
      {"a greyed box and one category", "NETBANK",
       [](PairlineSetup& t, RulesReportScreen& s) {
         // The greyed state, 2, is set directly and not clicked. It reaches the report as 2 and
         // does not count as chosen: the tax line stays off the page.
         s.control().Item("chkIncludeHeaderOptFields").Set(ui::props::kValue, 2);
         s.control().Item("chkIncludeTax").Set(ui::props::kValue, 2);
         t.Type(s, kCategories, "DEPOSITS", 0);
         t.Type(s, kCategories, "DEPOSITS", 1);
       },
       {{"HEADEROPT", "2"}, {"TAXOPT", "2"}, {"DETAILOPT", "0"},
        {"RANGEFROMTOCATEGORIES", "Category From [DEPOSITS] To [DEPOSITS]"}},
       "{QMZQDF.DFAULTCODE} = (\"NETBANK\") AND {QMZQDF.CATEGORY} >= (\"DEPOSITS\") AND "
       "{QMZQDF.CATEGORY} <= (\"DEPOSITS\")",
       {"DEP001"},
       {"CHQ001", "Tax group"}},
      {"From above To prints an empty report", "NETBANK",
       [](PairlineSetup& t, RulesReportScreen& s) { t.Type(s, kCategories, "Z", 0); },
       {},
       "{QMZQDF.DFAULTCODE} = (\"NETBANK\") AND {QMZQDF.CATEGORY} >= (\"Z\") AND "
       "{QMZQDF.CATEGORY} <= (\"ZZZZZZZZZZZZ\")",
       {"Rules Template:NETBANK"},
       {"CHQ001", "DEP001"}},
      {"a quote selects only its own template", "Q\"T", [](PairlineSetup&, RulesReportScreen&) {},
       {{"RANGEDEFAULTCODE", "Rules Template:Q\"T"}},
       "{QMZQDF.DFAULTCODE} = (\"Q\"\"T\") AND {QMZQDF.CATEGORY} >= (\"\") AND "
       "{QMZQDF.CATEGORY} <= (\"ZZZZZZZZZZZZ\")",
       {"QUOTED1"},
       {"PLAINQ1"}},
      {"a template that does not exist prints with its code", "NOSUCH",
       [](PairlineSetup&, RulesReportScreen&) {},
       {{"RANGEDEFAULTCODE", "Rules Template:NOSUCH"}},
       "{QMZQDF.DFAULTCODE} = (\"NOSUCH\") AND {QMZQDF.CATEGORY} >= (\"\") AND "
       "{QMZQDF.CATEGORY} <= (\"ZZZZZZZZZZZZ\")",
       {"Rules Template:NOSUCH"},
       {"CHQ001"}},
      {"another template typed", "NETBANK",
       [](PairlineSetup& t, RulesReportScreen& s) { t.Type(s, "fecQMZQDF_DFAULTCODE", "B"); },
       {{"RANGEDEFAULTCODE", "Rules Template:B"}},
       "{QMZQDF.DFAULTCODE} = (\"B\") AND {QMZQDF.CATEGORY} >= (\"\") AND "
       "{QMZQDF.CATEGORY} <= (\"ZZZZZZZZZZZZ\")",
       {"BRULE"},
       {"CHQ001"}},
  };
  // What is printed follows from the range. DEPOSITS to DEPOSITS leaves DEP001 in and CHQ001 out;
  // a range starting at Z lies past CHEQUES, DEPOSITS and OTHER, so no rule is left and only the
  // template's heading is looked for.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RulesReportScreen* s = Rules(c.key);
    ASSERT_NE(s, nullptr);
    c.choose(*this, *s);
    // Counted anew in each round, since the files of the earlier cases stay in the folder.
    const std::size_t before = Files();
    PrintTo(*s, "mnuFile_Print");
    ASSERT_EQ(Files(), before + 1);
    // Copied into a map to look values up by name. A parameter the screen did not set reads as
    // blank text here, and so fails against the value expected.
    std::map<std::string, std::string> set(s->parameters_set().begin(),
                                           s->parameters_set().end());
    for (const auto& [name, value] : c.params) EXPECT_EQ(set[name], value) << name;
    // The whole criteria text is compared, so quoting counts: a quote inside a code is doubled,
    // and Q"T appears as "Q""T". Left single, it would end the text after Q, which is the code of
    // another stored template.
    EXPECT_EQ(s->printer()->selection_criteria(), c.selection);
    const std::string text = framework::test_support::PdfText(s->printer()->ReportOutputText());
    for (const std::string& t : c.printed) EXPECT_NE(text.find(t), std::string::npos) << t << "\n" << text;
    for (const std::string& t : c.not_printed) EXPECT_EQ(text.find(t), std::string::npos) << t << "\n" << text;
    EXPECT_TRUE(Shown().empty()) << ::testing::PrintToString(Shown());
    s->CloseUIApp();
  }
}

TEST_F(PairlineSetup, TheCategoryFinderListsTheTemplatesCategoryRows) {
  RulesReportScreen* s = Rules("NETBANK");
  ASSERT_NE(s, nullptr);
  std::vector<std::string> rows;
  // The finder of the To box opens modally, so the look at its rows and the Cancel are queued
  // behind the button before the events run. The rows are copied out while it is open, for the
  // checks that follow.
  user_.Button(kCategories, ui::kButtonFinder, 1, s->control().window());
  user_.Call([&] {
    auto& box = static_cast<ui::FieldEditControl&>(s->control().Item(kCategories, 1));
    rows = box.finder().rows();
  });
  user_.Click("cmdCancel");
  desktop_.DoEvents();
  // NETBANK has five rules in three categories; the finder gives one row for each category and not
  // one for each rule.
  ASSERT_EQ(rows.size(), 3u) << ::testing::PrintToString(rows);
  // rfind at position 0 tests how the row begins, so the text after the category is left open.
  EXPECT_EQ(rows[0].rfind("CHEQUES", 0), 0u) << rows[0];
  EXPECT_EQ(rows[1].rfind("DEPOSITS", 0), 0u) << rows[1];
  EXPECT_EQ(rows[2].rfind("OTHER", 0), 0u) << rows[2];
}

TEST_F(PairlineSetup, EachScreenNeedsItsRight) {
  for (const char* d : {"AccpacQM6208", "AccpacQM6410"}) {
    SCOPED_TRACE(d);
    // Messages of the earlier round stay recorded, so only those past this count belong to the
    // present screen.
    const std::size_t before = Shown().size();
    user_.AnswerBox(ui::kAnswerOk);  // the shell's closed-screen box
    EXPECT_EQ(Open<framework::ScreenShell>(d, {}, "CLERK"), nullptr);
    const std::vector<std::string> shown = Shown();
    ASSERT_GT(shown.size(), before);
    EXPECT_NE(std::find(shown.begin() + static_cast<std::ptrdiff_t>(before), shown.end(),
                        kNoRights),
              shown.end())
        << ::testing::PrintToString(shown);
  }
  // Both ledgers are made active so that the options screen opens for CLERK without the message it
  // shows when neither is.
  SetApps(true, true);
  SetRight("CLERK", "QM6208");
  SetRight("CLERK", "QM6410");
  EXPECT_NE(Options("CLERK"), nullptr);
  // This call drops the host of the one before, so the two screens are opened in turn and not
  // together.
  EXPECT_NE(Rules("NETBANK", "CLERK"), nullptr);
}

TEST_F(PairlineSetup, TheScreenTableRowsMakeTheScreens) {
  for (const char* d : {"AccpacQM6208", "AccpacQM6410"}) {
    const framework::ScreenRow* row = framework::FindScreen(d);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->make, nullptr) << d;
    // The maker only builds the screen: nobody is signed on and nothing is opened, so no host is
    // needed.
    auto made = row->make(*row, desktop_, libraries_);
    EXPECT_NE(dynamic_cast<const framework::ScreenShell*>(made.get()), nullptr) << d;
  }
}

}  // namespace
}  // namespace screens::matching
