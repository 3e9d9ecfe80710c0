// The Transaction Enquiry screen QM6500 through the UI model with the
// scripted user, on the sample company with banks of open and cleared
// transactions: the object keys, choosing a bank (password, posting wait),
// the search and both lists, Details and Print, and Select handing a
// transaction back to the statement matching editor.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "screens/reconciliation/enquiry_screen.h"
#include "screens/reconciliation/details_screen.h"
#include "host/db/stored_company_data.h"
#include "host/desktop/desktop_host.h"
#include "host/desktop/desktop_meter.h"
#include "host/testing/company.h"
#include "host/testing/language_libraries.h"
#include "host/ui/field_edit.h"
#include "host/ui/script.h"
#include "reconciliation_company.h"
#include "screens/framework/resource_locks.h"
#include "modules/sample/testing/company_copies.h"
#include "modules/sample/sample_company.h"
#include "screen_user.h"

namespace screens::reconciliation {
namespace {

namespace ui = host::ui;
namespace desk = host::desktop;
using testing::Entry;

// SAVINGS: open transactions of March 2024 (A1 matched to a statement line
// STMT-A1) and two cleared ones in its history; CHEQUE one transaction;
// PROTECT asks the clerk a password.
const std::vector<Entry>& OpenEntries() {
  static const std::vector<Entry> entries = {
      {"SAVINGS", "A1", 1, "2024-03-01", "50.00", 0, "0", {{"PLINREF", "STMT-A1"}, {"TEXTDESC", "Deposit"}}},
      {"SAVINGS", "         123", 2, "2024-03-10", "100.00", 1, "100.00", {{"TEXTDESC", "Cheque 123"}}},
      {"SAVINGS", "C1", 3, "2024-03-05", "-75.25", 2, "-70.00", {{"TEXTDESC", "Rent"}}},
      {"SAVINGS", "C3", 4, "2024-03-12", "15.00", 0, "0", {{"TEXTDESC", "say \"hi\""}}},
      {"SAVINGS", "D1", 5, "2024-03-10", "20.00", 0, "0", {{"TEXTDESC", "Fees"}}},
      {"SAVINGS", "E1", 6, "2024-03-20", "30.00", 3, "0", {{"TEXTDESC", "Reversed"}}},
      {"CHEQUE", "K1", 1, "2024-03-02", "9.00", 0},
  };
  return entries;
}
const std::vector<Entry>& HistoryEntries() {
  static const std::vector<Entry> entries = {
      {"SAVINGS", "H1", 1, "2023-06-01", "5.00", 1, "5.00", {{"BT2GLCURSR", "CAD"}}},
      {"SAVINGS", "H2", 2, "2023-07-01", "-6.00", 1, "-6.00", {{"BT2GLCURSR", "CAD"}}},
      {"CHEQUE", "HC", 1, "2023-05-01", "4.50", 1, "4.50", {{"BT2GLCURSR", "CAD"}}},
  };
  return entries;
}

class Enquiry : public testing::ScreenUser {
 protected:
  static void SetUpTestSuite() {
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_VIEW_REGISTRY");
  }

  void SetUp() override {
    std::string why;
    {
      auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
      ASSERT_TRUE(testing::AddSourcesAndTdBank(on->client, &why)) << why;
      auto& db = on->on->database();
      ASSERT_TRUE(testing::CopyRecord(db, "QMBANK", testing::MarchBank("SAVINGS"), &why)) << why;
      // CHEQUE keeps its amounts without decimals.
      ASSERT_TRUE(testing::CopyRecord(db, "QMBANK", testing::MarchBank("CHEQUE", {{"BANKNODEC", "0"}}), &why)) << why;
      ASSERT_TRUE(testing::CopyRecord(db, "QMBANK", testing::MarchBank("PROTECT", {{"SWPWACTIVE", "1"}}), &why)) << why;
      ASSERT_TRUE(testing::WriteEntries(*on, OpenEntries(), &why)) << why;
      ASSERT_TRUE(testing::WriteEntries(*on, HistoryEntries(), &why, "QM0023")) << why;
      // History lines: one of H1, two of H2.
      host::client::View lines;
      ASSERT_TRUE(on->client.Open("QM0024", &lines).ok() && lines.Put("999999997", "10").ok());
      struct Line {
        const char *reference, *uniquifier, *detail, *text;
      };
      for (const Line& l : {Line{"H1", "1", "0000000001", "H1 line"},
                            Line{"H2", "2", "0000000001", "H2 first"},
                            Line{"H2", "2", "0000000002", "H2 second"}}) {
        ASSERT_TRUE(lines.Run(QM_OP_INIT).ok());
        ASSERT_TRUE(lines.Put("BANKCODE", "SAVINGS").ok() &&
                    lines.Put("REFERENCE", l.reference).ok() &&
                    lines.Put("UNIQUIFIER", l.uniquifier).ok() &&
                    lines.Put("DETAILNO", l.detail).ok() && lines.Put("TEXTDESC", l.text).ok())
            << l.text;
        ASSERT_TRUE(lines.Run(QM_OP_INSERT).ok()) << l.text;
      }
      ASSERT_TRUE(lines.Run(QM_OP_POST).ok());
      host::client::View k;
      ASSERT_TRUE(on->client.Open("QM0031", &k).ok());
      for (const char* bank : {"PROTECT", "SAVINGS"}) {
        const bool protect = std::string(bank) == "PROTECT";
        ASSERT_TRUE(k.Run(QM_OP_INIT).ok());
        ASSERT_TRUE(k.Put("BANKCODE", bank).ok() && k.Put("USERID", "CLERK").ok() &&
                    k.Put("USEPW", protect ? "1" : "0").ok());
        if (protect) ASSERT_TRUE(k.Put("BANKPW", testing::kClerkPasswordHex).ok());
        ASSERT_TRUE(k.Run(QM_OP_INSERT).ok()) << bank;
      }
      ASSERT_TRUE(k.Run(QM_OP_POST).ok());
    }
    std::unique_ptr<host::db::StoredCompanyData> data;
    ASSERT_EQ(host::db::StoredCompanyData::Open(company_.path(), &data), 0);
    ASSERT_EQ(data->SetRight("CLERK", "QM6500", true), 0);
  }

  std::unique_ptr<EnquiryScreen> Open(const std::string& key = "P_BANKZQ_SAVINGS",
                                      const std::string& user = "ADMIN",
                                      const std::string& desk = {}) {
    desk::DesktopSettings settings;
    settings.company = company_.path();
    settings.user = user;
    settings.meters = host::meter::DesktopMeters(desktop_);
    desk::DesktopSignOn& sign_on = SignOn(settings, desk);
    auto screen = std::make_unique<EnquiryScreen>(*framework::FindScreen("AccpacQM6500"),
                                                  desktop_, libraries_);
    screen->SetSessionID(sign_on.id());
    screen->SetObjectHandle(sign_on.NewObjectHandle("QM6500", key));
    screen->SetObjectKey(key);
    screen->wait_pause = [] {};
    screen->Show();
    desktop_.DoEvents();
    EXPECT_TRUE(screen->UIAppIsOpen());
    return screen;
  }

  void Search(EnquiryScreen& s, int field, int op, const std::string& value) {
    user_.Cell("lSearchField", ui::CellAction::kClick, field, 0, {}, s.control().window());
    user_.Cell("lOperator", ui::CellAction::kClick, op, 0, {}, s.control().window());
    user_.Type("fecQMTRHD_SEARCH", value, ui::kNoIndex, s.control().window());
    user_.Click("cmdGo", ui::kNoIndex, s.control().window());
    desktop_.DoEvents();
  }
  static bool Visible(EnquiryScreen& s, const char* name) {
    return s.control().Item(name).EffectiveVisible();
  }
  // A column of a list as it shows, row by row, references trimmed.
  static std::vector<std::string> Column(ui::ViewGrid& list, const char* field) {
    std::vector<std::string> out;
    for (int r = 1; r <= list.RowCount(); ++r) {
      std::string text = list.CellText(r, list.ColumnOf(field));
      text.erase(0, text.find_first_not_of(' '));
      out.push_back(text);
    }
    return out;
  }
  static int RowOf(ui::ViewGrid& list, const std::string& reference) {
    const auto refs = Column(list, "REFERENCE");
    for (std::size_t i = 0; i < refs.size(); ++i)
      if (refs[i] == reference) return static_cast<int>(i) + 1;
    return 0;
  }
  // The preference the matching editor reads once the enquiry has closed.
  std::string Handed(const std::string& user = "ADMIN") {
    std::string value;
    const auto status = sign_ons_[user + "/"]->preferences().Read(
        user, kEnquirySelectionProgram, kEnquirySelectionKey, &value);
    return status == 0 ? value : std::string("(none)");
  }

  host::testing::TestCompany company_{SampleCompanyCopy};
  host::services::LanguageLibraries libraries_ = host::testing::StrictLanguageLibraries();
};

constexpr int kRef = kSearchReference, kDate = kSearchDate, kDesc = kSearchDescription,
              kAmount = kSearchAmount;

TEST_F(Enquiry, TheScreenTablesRowMakesTheScreen) {
  const framework::ScreenRow* row = framework::FindScreen("AccpacQM6500");
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->make, nullptr);
  auto made = row->make(*row, desktop_, libraries_);
  const auto* screen = dynamic_cast<const EnquiryScreen*>(made.get());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(&screen->row(), row);
}

TEST_F(Enquiry, ObjectKeys) {
  // The bank the bank view gives the user by default.
  std::string default_bank;
  {
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    host::client::View b;
    ASSERT_TRUE(on->client.Open("QM0003", &b).ok());
    ASSERT_TRUE(b.Put("PROCESSCMD", "1").ok() && b.Run(QM_OP_PROCESS).ok());
    b.Get("BANKCODE", &default_bank);
    default_bank = host::core::TrimmedBlanksBothEnds(default_bank);
    ASSERT_FALSE(default_bank.empty());
  }
  struct Case {
    const char* key;
    std::string bank, selection;
    bool history_frame, bank_reference_column;
    const char* title;
    // The bank's transactions listed as it opens (SAVINGS has some).
    bool listed;
  };
  const Case cases[] = {
      {"qmplinSAVINGS", "SAVINGS", "SAVINGS", false, true, "Q/M Pairline Enquiry", true},
      {"P_BANKZQ_SAVINGS", "SAVINGS", "SAVINGS", true, true, "Q/M Transaction Enquiry", true},
      {"", default_bank, "", true, false, "Q/M Transaction Enquiry", false},
      {"XYZ", "", "", true, true, "Q/M Transaction Enquiry", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    auto s = Open(c.key);
    EXPECT_EQ(s->last_bank(), c.bank);
    // No bank looked up for a key that names none.
    EXPECT_EQ(host::core::TrimmedBlanksBothEnds(s->ds("dsQMBANK").FieldValue("BANKCODE").Text()), c.bank);
    EXPECT_EQ(host::core::TrimmedBlanksBothEnds(s->selection_bank()), c.selection);
    EXPECT_EQ(s->UIName(), c.title);
    EXPECT_EQ(Visible(*s, "frameIncludeHistory"), c.history_frame);
    EXPECT_FALSE(Visible(*s, "frameHistory"));
    EXPECT_EQ(s->current_list().Column("PLINREF").visible, c.bank_reference_column);
    EXPECT_EQ(Usable(*s, "cmdGo"), !c.bank.empty());
    EXPECT_EQ(Usable(*s, "mnuFile_Print"), !c.bank.empty());
    for (const char* hidden : {"mnuFile_Import", "mnuFile_Export", "mnuFile_s3"})
      EXPECT_FALSE(Visible(*s, hidden)) << hidden;
    // The bank's transactions are listed at once, as a search of all of
    // them; Clear then empties the list.
    EXPECT_EQ(Usable(*s, "APP_Clear_Button"), c.listed);
    EXPECT_EQ(!s->current_list().Empty(), c.listed);
    EXPECT_EQ(Visible(*s, "APP_Select_Button"), !c.selection.empty());
    if (!Visible(*s, "APP_Select_Button")) {
      EXPECT_EQ(s->control().Item("App_Details_Button").Left(),
                s->control().Item("frameCurrent").Left());
    } else {
      const ui::Control& select = s->control().Item("APP_Select_Button");
      EXPECT_EQ(s->control().Item("App_Details_Button").Left(), select.Left() + select.Width() + 75);
    }
    s->CloseUIApp();
  }
  // A key naming a bank that is not there: the refresh's message, empty
  // lists, and a search that finds nothing.
  auto s = Open("P_BANKZQ_NOSUCH");
  EXPECT_EQ(Shown().back(), "Error while refreshing bank. .");
  Click(*s, "cmdGo");
  EXPECT_TRUE(s->current_list().Empty());
  EXPECT_FALSE(Usable(*s, "App_Details_Button"));
}

TEST_F(Enquiry, PasswordsAndThePostingWait) {
  struct Case {
    const char* typed;
    bool cancel;
    bool searchable;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {testing::kClerkPassword, false, true, {}},
      {"Secret8", false, false, {"Invalid Password."}},
      {testing::kClerkPassword, true, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed + std::string(c.cancel ? " cancelled" : ""));
    auto s = Open("XYZ", "CLERK");
    const auto before = Shown().size();
    user_.Type("fecQMBANK_BANKCODE", "PROTECT", ui::kNoIndex, s->control().window());
    user_.Type("txtPassword", c.typed);
    user_.Click(c.cancel ? "APP_Close_Button" : "APP_Save_Button");
    desktop_.DoEvents();
    // Refused, the bank stays shown with the search row off.
    EXPECT_EQ(s->last_bank(), "PROTECT");
    EXPECT_EQ(Usable(*s, "cmdGo"), c.searchable);
    EXPECT_EQ(Usable(*s, "fecQMTRHD_SEARCH"), c.searchable);
    const auto all = Shown();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()), c.shown);
    // Another bank loads normally.
    Type(*s, "fecQMBANK_BANKCODE", "SAVINGS");
    EXPECT_EQ(s->last_bank(), "SAVINGS");
    EXPECT_TRUE(Usable(*s, "cmdGo"));
    s->CloseUIApp();
  }
  // Opened by a key naming the bank: still asked (answered when the form
  // waits).
  {
    std::unique_ptr<EnquiryScreen> s;
    EXPECT_TRUE(AnsweringPassword(testing::kClerkPassword, [&] { s = Open("P_BANKZQ_PROTECT", "CLERK"); }));
    EXPECT_TRUE(Usable(*s, "cmdGo"));
  }
  EXPECT_EQ(user_.unused_answers(), 0u);

  // A posting run holds the bank: the waiting form; its Close leaves no bank.
  auto poster = Open("XYZ", "ADMIN", "poster");
  framework::ResourceLocks locks(poster->services());
  ASSERT_TRUE(locks.LockResource(PostingLockName("SAVINGS")));
  ASSERT_TRUE(locks.LockResource(framework::kPostingResource));
  auto s = Open("XYZ");
  int passes = 0;
  s->wait_pause = [&] {
    if (++passes == 1) user_.Click("APP_Close_Button");  // on the waiting form
  };
  Type(*s, "fecQMBANK_BANKCODE", "SAVINGS");
  EXPECT_GE(passes, 1);
  EXPECT_EQ(s->last_bank(), "");
  EXPECT_EQ(host::core::TrimmedBlanksBothEnds(s->control().Item("fecQMBANK_BANKCODE").Get("Text").Text()),
            "");
  EXPECT_FALSE(Usable(*s, "cmdGo"));
  EXPECT_FALSE(Usable(*s, "mnuFile_Print"));
  locks.UnlockResource(PostingLockName("SAVINGS"));
  locks.UnlockResource(framework::kPostingResource);
  Type(*s, "fecQMBANK_BANKCODE", "SAVINGS");
  EXPECT_EQ(s->last_bank(), "SAVINGS");
}

TEST_F(Enquiry, RetypedBlankedAndPrinted) {
  desk::DesktopHost host(desktop_, *[&]() -> desk::DesktopSignOn* {
    Open("XYZ")->CloseUIApp();  // signs ADMIN on
    return sign_ons_["ADMIN/"].get();
  }());
  std::vector<std::string> log;
  host.Register("QM7100", [&log](ui::Desktop&) {
    return std::make_unique<desk::StubScreen>("QM7100", &log);
  });
  auto s = Open("P_BANKZQ_SAVINGS");
  ASSERT_EQ(s->banks_loaded(), 1);
  Search(*s, kRef, kEquals, "");
  ASSERT_FALSE(s->current_list().Empty());
  // The same bank again reloads nothing: the rows stay.
  Type(*s, "fecQMBANK_BANKCODE", "SAVINGS");
  EXPECT_EQ(s->banks_loaded(), 1);
  EXPECT_FALSE(s->current_list().Empty());
  s->PrintCommand();
  // Blanked: the lists empty, no Print.
  Type(*s, "fecQMBANK_BANKCODE", "");
  EXPECT_TRUE(s->current_list().Empty());
  EXPECT_FALSE(Usable(*s, "mnuFile_Print"));
  EXPECT_FALSE(Usable(*s, "App_Details_Button"));
  EXPECT_EQ(log, (std::vector<std::string>{"QM7100 P_BANKZQ_SAVINGS"}));
}

TEST_F(Enquiry, SearchNarrowsTheLists) {
  auto s = Open("P_BANKZQ_SAVINGS");
  ui::ViewGrid& list = s->current_list();
  struct Case {
    int field, op;
    const char* value;
    std::vector<std::string> references;  // in the order shown
  };
  const Case cases[] = {
      {kRef, kEquals, "", {"A1", "C1", "C3", "D1", "E1", "123"}},
      {kRef, kEquals, "123", {"123"}},
      {kRef, kContains, "1", {"123", "A1", "C1", "D1", "E1"}},
      // "<=" includes the date and starts nearest.
      {kDate, kAtMost, "2024-03-10", {"D1", "123", "C1", "A1"}},
      {kDate, kAtLeast, "2024-03-12", {"C3", "E1"}},
      {kDesc, kEquals, "say \"hi\"", {"C3"}},
      {kDesc, kContains, "e", {"123", "A1", "C1", "D1", "E1"}},
      {kAmount, kAtMost, "-75.25", {"C1"}},
      {kAmount, kEquals, "abc", {}},
      {kDate, kEquals, "someday", {}},
      {kDesc, kEquals, "\" OR BANKCODE != \"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.field) + " " + std::to_string(c.op) + " " + c.value);
    Search(*s, c.field, c.op, c.value);
    auto shown = Column(list, "REFERENCE");
    if (c.field == kRef && c.op == kEquals && std::string(c.value).empty()) {
      std::sort(shown.begin(), shown.end());
      auto want = c.references;
      std::sort(want.begin(), want.end());
      EXPECT_EQ(shown, want);
    } else if (c.field == kDesc && c.op == kContains) {
      std::sort(shown.begin(), shown.end());
      auto want = c.references;
      std::sort(want.begin(), want.end());
      EXPECT_EQ(shown, want);
    } else {
      EXPECT_EQ(shown, c.references);
    }
    // Found: Details and Clear; nothing found: neither (nor Select).
    const bool found = !c.references.empty();
    EXPECT_EQ(Usable(*s, "App_Details_Button"), found);
    EXPECT_EQ(Usable(*s, "APP_Clear_Button"), found);
    EXPECT_EQ(s->control().Item("APP_Select_Button").EffectiveEnabled(), found);
    if (found) EXPECT_EQ(list.current_row(), 1);
  }
  // "Contains" is the fourth operator of the text fields only.
  user_.Cell("lSearchField", ui::CellAction::kClick, kDate, 0, {}, s->control().window());
  desktop_.DoEvents();
  EXPECT_EQ(s->control().Item("lOperator").items().size(), 3u);
  user_.Cell("lSearchField", ui::CellAction::kClick, kDesc, 0, {}, s->control().window());
  desktop_.DoEvents();
  EXPECT_EQ(s->control().Item("lOperator").items().back(), "Contains");
  // The Delete key deletes nothing: the list only looks.
  Search(*s, kRef, kEquals, "");
  const int rows = list.RowCount();
  user_.Cell("avlcQMTRHD", ui::CellAction::kClick, 1, 2, {}, s->control().window());
  user_.Key(ui::kKeyDelete, 0, "avlcQMTRHD", s->control().window());
  desktop_.DoEvents();
  Search(*s, kRef, kEquals, "");
  EXPECT_EQ(list.RowCount(), rows);
  // Clear empties the list and takes Details and Clear away.
  Search(*s, kRef, kEquals, "");
  Click(*s, "APP_Clear_Button");
  EXPECT_TRUE(list.Empty());
  EXPECT_FALSE(Usable(*s, "App_Details_Button"));
  EXPECT_FALSE(Usable(*s, "APP_Clear_Button"));
}

// The value's finder lists the bank's transactions by the search field's
// key; a history header picked in the history finder becomes the value.
TEST_F(Enquiry, FindersListTheBanksRowsAndAHistoryPickFillsTheValue) {
  auto s = Open("P_BANKZQ_SAVINGS");
  auto& value = static_cast<ui::FieldEditControl&>(s->control().Item("fecQMTRHD_SEARCH"));
  user_.Button("fecQMTRHD_SEARCH", ui::kButtonFinder, ui::kNoIndex, s->control().window());
  user_.Cell("lstRows", ui::CellAction::kClick, 0);
  user_.Click("cmdSelect");
  desktop_.DoEvents();
  EXPECT_EQ(value.finder().Filter, "BANKCODE = \"SAVINGS\"");
  EXPECT_EQ(value.finder().rows().size(), 6u);
  EXPECT_EQ(value.finder().Order, 0);
  EXPECT_EQ(host::core::TrimmedBlanksBothEnds(value.Get("Text").Text()), "123");
  user_.Cell("lSearchField", ui::CellAction::kClick, kDate, 0, {}, s->control().window());
  user_.Button("fecQMTRHD_SEARCH", ui::kButtonFinder, ui::kNoIndex, s->control().window());
  user_.Click("cmdCancel");
  desktop_.DoEvents();
  EXPECT_EQ(value.finder().Order, 2);
  EXPECT_EQ(value.field(), "DATE");

  user_.Cell("lSearchField", ui::CellAction::kClick, kRef, 0, {}, s->control().window());
  Click(*s, "chkIncludeHistory");
  user_.Button("fecQMHSHD_SEARCH", ui::kButtonFinder, ui::kNoIndex, s->control().window());
  user_.Cell("lstRows", ui::CellAction::kClick, 1);
  user_.Click("cmdSelect");
  desktop_.DoEvents();
  auto& history = static_cast<ui::FieldEditControl&>(s->control().Item("fecQMHSHD_SEARCH"));
  EXPECT_EQ(history.finder().rows().size(), 2u);
  EXPECT_EQ(host::core::TrimmedBlanksBothEnds(value.Get("Text").Text()), "H2");
  EXPECT_EQ(user_.unused_answers(), 0u);
}

// The sort marker read per bank labels its column; a text that is no
// marker leaves the one before, a bank without one has none but the first.
TEST_F(Enquiry, TheSortMarkerLabelsItsColumn) {
  auto s = Open("XYZ");
  ASSERT_EQ(s->UISession()->WriteUserPreference("QM6500", "SAVINGS", "4"), 0);
  ASSERT_EQ(s->UISession()->WriteUserPreference("QM6500", "CHEQUE", "9"), 0);
  struct Case {
    const char* bank;
    std::int16_t marker;
    const char* amount_caption;
  };
  const Case cases[] = {{"SAVINGS", 4, "* Amount"}, {"CHEQUE", 4, "* Amount"}, {"PROTECT", 0, "Amount"}};
  for (const Case& c : cases) {
    Type(*s, "fecQMBANK_BANKCODE", c.bank);
    EXPECT_EQ(s->sort_marker(), c.marker) << c.bank;
    EXPECT_EQ(s->current_list().Column("BANKAMOUNT").caption, c.amount_caption) << c.bank;
    // The marked column is the current one.
    EXPECT_EQ(s->current_list().Get("Col").Int(),
              s->current_list().ColumnOf(c.marker == 4 ? "BANKAMOUNT" : "REFERENCE"))
        << c.bank;
  }
  EXPECT_EQ(s->current_list().Column("REFERENCE").caption, "* Ref/Chq Number");
}

// A larger window: the lists grow with it, Close and Clear keep to the
// bottom right, Select and Details to the bottom left; with history the
// two frames share the height.
TEST_F(Enquiry, TheListsFollowTheWindowsSize) {
  auto s = Open("QMPLINSAVINGS");
  constexpr double kWidth = 15000, kHeight = 9000;
  s->control().Move(0, 0, kWidth, kHeight);
  s->Resize();
  const ui::Form& f = s->control();
  const ui::Control& close = f.Item("APP_Close_Button");
  const ui::Control& clear = f.Item("APP_Clear_Button");
  const ui::Control& current = f.Item("frameCurrent");
  EXPECT_DOUBLE_EQ(current.Width(), kWidth - 230);
  EXPECT_DOUBLE_EQ(close.Top(), kHeight - close.Height() - 105);
  EXPECT_DOUBLE_EQ(close.Left() + close.Width(), f.Item("frameHistory").Left() + kWidth - 325 + 80);
  EXPECT_DOUBLE_EQ(clear.Left() + clear.Width(), close.Left() - 50);
  EXPECT_DOUBLE_EQ(current.Height(), close.Top() - 1450);
  EXPECT_DOUBLE_EQ(f.Item("APP_Select_Button").Top(), close.Top());
  EXPECT_DOUBLE_EQ(f.Item("App_Details_Button").Top(), close.Top());
  s->SetIncludeHistory(true);
  EXPECT_DOUBLE_EQ(current.Height(), (kHeight - 2100) / 2);
  EXPECT_DOUBLE_EQ(f.Item("frameHistory").Top(), current.Top() + current.Height() + 200);
  EXPECT_DOUBLE_EQ(f.Item("frameHistory").Height(), current.Height());
}

TEST_F(Enquiry, CellsShowStatusAmountsAndVariance) {
  auto s = Open("P_BANKZQ_SAVINGS");
  ui::ViewGrid& list = s->current_list();
  Search(*s, kRef, kEquals, "");
  struct Case {
    const char* reference;
    const char* status;
    const char* amount;
    const char* variance;
    std::int32_t amount_colour, variance_colour;
  };
  const Case cases[] = {
      {"A1", "", "50.00", "0.00", kBlack, kBlack},    // reconciled 0: variance 0
      {"123", "X", "100.00", "0.00", kBlack, kBlack},
      {"C1", "E", "-75.25", "5.25", kRed, kBlack},
      {"E1", "R", "30.00", "0.00", kBlack, kBlack},
  };
  const int status_col = list.ColumnOf("RECONCILED");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    const int row = RowOf(list, c.reference);
    ASSERT_GT(row, 0);
    EXPECT_EQ(list.CellText(row, status_col), c.status);
    EXPECT_EQ(list.CellText(row, list.ColumnOf("BANKAMOUNT")), c.amount);
    EXPECT_EQ(list.CellText(row, list.ColumnOf("VARIANCE")), c.variance);
    EXPECT_EQ(list.Format(row, list.ColumnOf("BANKAMOUNT")).fore, c.amount_colour);
    EXPECT_EQ(list.Format(row, list.ColumnOf("VARIANCE")).fore, c.variance_colour);
    EXPECT_TRUE(list.Format(row, status_col).bold);
  }
  EXPECT_EQ(list.Format(RowOf(list, "C1"), status_col).fore, kRed);
  EXPECT_EQ(list.Format(RowOf(list, "E1"), status_col).fore, kBlue);
  // References and amounts to the right, the status centred, texts and
  // dates to the left, in both lists and in what the page is sent.
  const std::pair<const char*, int> aligned[] = {
      {"REFERENCE", ui::kAlignRight}, {"DATE", ui::kAlignLeft},      {"TEXTDESC", ui::kAlignLeft},
      {"BANKAMOUNT", ui::kAlignRight}, {"RECONCILED", ui::kAlignCenter}, {"RECONAMNT", ui::kAlignRight},
      {"VARIANCE", ui::kAlignRight},  {"PLINREF", ui::kAlignLeft}};
  desktop_.Publish();
  const auto snapshot = desktop_.snapshot();
  const auto shown = std::find_if(snapshot->controls.begin(), snapshot->controls.end(),
                                  [](const ui::ControlSnapshot& c) { return c.name == "avlcQMTRHD"; });
  ASSERT_NE(shown, snapshot->controls.end());
  for (const auto& [field, alignment] : aligned) {
    EXPECT_EQ(list.Column(field).alignment, alignment) << field;
    const int col = list.ColumnOf(field);
    ASSERT_GT(col, 0) << field;
    EXPECT_EQ(shown->alignments.at(static_cast<std::size_t>(col - 1)), alignment) << field;
    if (s->history_list().ColumnOf(field) != 0)
      EXPECT_EQ(s->history_list().Column(field).alignment, alignment) << field;
  }
  // The current amounts take the bank's decimals, the history amounts
  // their row's currency's.
  Type(*s, "fecQMBANK_BANKCODE", "CHEQUE");
  Click(*s, "chkIncludeHistory");
  Search(*s, kRef, kEquals, "");
  EXPECT_EQ(list.CellText(1, list.ColumnOf("BANKAMOUNT")), "9");
  ui::ViewGrid& past = s->history_list();
  ASSERT_EQ(past.RowCount(), 1);
  EXPECT_EQ(past.CellText(1, past.ColumnOf("BANKAMOUNT")), "4.50");
}

// The amount cells' control, made as the user clicks into a cell: the
// row's amount with the decimals of the bank's currency in the current list
// (DINAR keeps Bahraini dinars, 3 decimals, though its amounts show 2) and
// of the row's own currency in the history list; the variance, which no
// field holds, as the row's value. Other cells, and an amount whose
// currency the company lacks, keep the cell's text and carry no control.
TEST_F(Enquiry, TheAmountCellsControlTakesTheCurrency) {
  {
    std::unique_ptr<host::db::StoredCompanyData> data;
    ASSERT_EQ(host::db::StoredCompanyData::Open(company_.path(), &data), 0);
    ASSERT_EQ(data->AddCurrency({"JPY", "Yen", 0}), 0);
    ASSERT_EQ(data->AddCurrency({"BHD", "Bahraini Dinar", 3}), 0);
    std::string why;
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    ASSERT_TRUE(testing::CopyRecord(on->on->database(), "QMBANK",
                                    testing::MarchBank("DINAR", {{"CODECURN", "BHD"}, {"BANKNODEC", "2"}}), &why))
        << why;
    ASSERT_TRUE(testing::WriteEntries(*on, {{"DINAR", "D1", 1, "2024-03-01", "-75.25", 2, "-70.00"},
                                            {"DINAR", "D2", 2, "2024-03-02", "12.5", 0, "0"}},
                                      &why))
        << why;
    ASSERT_TRUE(testing::WriteEntries(
        *on,
        {{"DINAR", "Y1", 1, "2023-06-01", "1234.50", 1, "1234.50", {{"BT2GLCURSR", "JPY"}}},
         {"DINAR", "Z1", 2, "2023-06-02", "8.25", 1, "8.25", {{"BT2GLCURSR", "ZZZ"}}}},
        &why, "QM0023"))
        << why;
  }
  auto s = Open("P_BANKZQ_DINAR");
  Click(*s, "chkIncludeHistory");
  Search(*s, kRef, kEquals, "");
  struct Case {
    bool history;
    const char* reference;
    const char* field;
    const char* shown;    // the cell's text
    const char* control;  // what its control shows; "" none
  };
  const Case cases[] = {
      {false, "D1", "BANKAMOUNT", "-75.25", "-75.250"},
      {false, "D1", "RECONAMNT", "-70.00", "-70.000"},
      {false, "D1", "VARIANCE", "5.25", "5.250"},
      {false, "D2", "VARIANCE", "0.00", "0.000"},  // nothing reconciled
      {false, "D2", "BANKAMOUNT", "12.50", "12.500"},
      {false, "D1", "REFERENCE", "D1", ""},
      {false, "D1", "TEXTDESC", "", ""},
      {true, "Y1", "BANKAMOUNT", "1235", "1235"},
      {true, "Z1", "BANKAMOUNT", "8.25", ""},  // no such currency
      {true, "Y1", "DATE", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.reference) + " " + c.field);
    ui::ViewGrid& list = c.history ? s->history_list() : s->current_list();
    const int row = RowOf(list, c.reference);
    ASSERT_GT(row, 0);
    const int col = list.ColumnOf(c.field);
    user_.Cell(list.name(), ui::CellAction::kClick, row, col, {}, s->control().window());
    desktop_.DoEvents();
    desktop_.Publish();
    const auto snapshot = desktop_.snapshot();
    const auto shown = std::find_if(snapshot->controls.begin(), snapshot->controls.end(),
                                    [&](const ui::ControlSnapshot& x) { return x.name == list.name(); });
    ASSERT_NE(shown, snapshot->controls.end());
    if (*c.shown) EXPECT_EQ(host::core::TrimmedBlanksBothEnds(list.CellText(row, col)), c.shown);
    EXPECT_EQ(list.cell_control().row(), row);
    EXPECT_EQ(list.cell_control().col(), col);
    if (*c.control) {
      EXPECT_EQ(shown->control_row, row);
      EXPECT_EQ(shown->control_col, col);
      EXPECT_EQ(shown->control_text, c.control);
    } else {
      EXPECT_EQ(shown->control_row, 0);
      EXPECT_EQ(host::core::TrimmedBlanksBothEnds(list.cell_control().text()),
                host::core::TrimmedBlanksBothEnds(list.CellText(row, col)));
    }
  }
  // A refused currency leaves nothing on the screen's error list.
  EXPECT_TRUE(s->UISession()->session().errors().messages().empty());
}

TEST_F(Enquiry, HistoryAndDetails) {
  {
    auto probe = Open("XYZ");
    probe->CloseUIApp();
  }
  desk::DesktopHost host(desktop_, *sign_ons_["ADMIN/"]);
  std::vector<std::string> log;
  host.Register("QM6600", [&log](ui::Desktop&) {
    return std::make_unique<desk::StubScreen>("QM6600", &log);
  });
  auto s = Open("P_BANKZQ_SAVINGS");
  Click(*s, "chkIncludeHistory");
  EXPECT_TRUE(Visible(*s, "frameHistory"));
  EXPECT_TRUE(s->history_list().Empty());
  Search(*s, kRef, kEquals, "");
  EXPECT_EQ(Column(s->history_list(), "REFERENCE"), (std::vector<std::string>{"H1", "H2"}));
  EXPECT_EQ(s->history_list().CellText(2, s->history_list().ColumnOf("BANKAMOUNT")), "-6.00");
  EXPECT_EQ(s->history_list().Format(2, s->history_list().ColumnOf("BANKAMOUNT")).fore, kRed);
  // A history double click opens the details on the history row.
  user_.Cell("avlcQMHSHD", ui::CellAction::kClick, 2, 1, {}, s->control().window());
  user_.Cell("avlcQMHSHD", ui::CellAction::kDblClick, 2, 1, {}, s->control().window());
  desktop_.DoEvents();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].substr(0, 24), "QM6600 P_BANKZQ_SAVINGS ");
  EXPECT_EQ(log[0].substr(log[0].size() - 7), "H2_2_HS");
  // The history row made current brings its own lines in the details
  // composed under the history headers.
  ui::DataSource& lines = s->ds("dsQMHSDT");
  std::vector<std::string> texts;
  lines.Browse("", true);
  while (lines.Fetch())
    texts.push_back(host::core::TrimmedBlanksBothEnds(lines.FieldValue("TEXTDESC").Text()));
  EXPECT_EQ(texts, (std::vector<std::string>{"H2 first", "H2 second"}));
  // Details on the current list.
  user_.Cell("avlcQMTRHD", ui::CellAction::kClick, RowOf(s->current_list(), "C1"), 1, {},
             s->control().window());
  Click(*s, "App_Details_Button");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].substr(log[1].size() - 7), "C1_3_QM");
  // Unticked: emptied and hidden; ticked again: shown empty until a search.
  Click(*s, "chkIncludeHistory");
  EXPECT_FALSE(Visible(*s, "frameHistory"));
  EXPECT_TRUE(s->history_list().Empty());
  Click(*s, "chkIncludeHistory");
  EXPECT_TRUE(Visible(*s, "frameHistory"));
  EXPECT_TRUE(s->history_list().Empty());
  Search(*s, kDate, kAtMost, "2023-06-01");
  EXPECT_TRUE(s->current_list().Empty());
  EXPECT_EQ(Column(s->history_list(), "REFERENCE"), (std::vector<std::string>{"H1"}));
}

TEST_F(Enquiry, SelectHandsTheTransactionToTheMatchingEditor) {
  auto select = [&](const char* key, const char* reference, std::vector<std::pair<std::string, int>> clicks,
                    bool close_box = false) {
    auto s = Open(key);
    Search(*s, kRef, kEquals, "");
    const int row = RowOf(s->current_list(), reference);
    EXPECT_GT(row, 0) << reference;
    user_.Cell("avlcQMTRHD", ui::CellAction::kClick, row, 1, {}, s->control().window());
    desktop_.DoEvents();
    EXPECT_TRUE(Usable(*s, "APP_Select_Button"));
    user_.Click("APP_Select_Button", ui::kNoIndex, s->control().window());
    for (const auto& [name, index] : clicks) user_.Click(name, index);
    if (close_box) user_.Close();
    desktop_.DoEvents();
    EXPECT_FALSE(s->UIAppIsOpen());
    return s;
  };
  std::string a1_reference;
  {
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    host::client::View v;
    ASSERT_TRUE(on->client.Open("QM0018", &v).ok());
    ASSERT_TRUE(v.Put("BANKCODE", "SAVINGS").ok() && v.Put("REFERENCE", "A1").ok() &&
                v.Put("UNIQUIFIER", "1").ok() && v.Run(QM_OP_READ).ok());
    v.Get("REFERENCE", &a1_reference);
  }
  select("qmplinSAVINGS", "A1", {{"optGrid", 2}, {"APP_Close_Button", ui::kNoIndex}});
  EXPECT_EQ(Handed(), a1_reference + " 2");
  EXPECT_EQ(EnquiryScreen::grid_choice(), kGridBottom);
  // What the editor reads back.
  const EnquirySelection read = ParseEnquirySelection(Handed());
  EXPECT_EQ(read.reference, a1_reference);
  EXPECT_EQ(read.grid, kGridBottom);
  select("QMPLINSAVINGS", "A1", {{"optGrid", 1}, {"APP_Close_Button", ui::kNoIndex}});
  EXPECT_EQ(Handed(), "STMT-A1 1");
  // The close box repeats the previous choice.
  select("QMPLINSAVINGS", "A1", {}, true);
  EXPECT_EQ(Handed(), "STMT-A1 1");
  select("QMPLINSAVINGS", "C1", {{"optGrid", 0}, {"APP_Close_Button", ui::kNoIndex}});
  EXPECT_EQ(Handed(), "(none)");

  // A row without a bank reference offers only None and Bottom Grid.
  {
    auto s = Open("QMPLINSAVINGS");
    Search(*s, kRef, kEquals, "");
    user_.Cell("avlcQMTRHD", ui::CellAction::kClick, RowOf(s->current_list(), "C1"), 1, {},
               s->control().window());
    bool top_offered = true;
    user_.Click("APP_Select_Button", ui::kNoIndex, s->control().window());
    user_.Call([&] {
      ui::Form* f = desktop_.top_modal();
      ASSERT_NE(f, nullptr);
      top_offered = f->Item("optGrid", 1).EffectiveEnabled();
      EXPECT_TRUE(f->Item("optGrid", 2).EffectiveEnabled());
    });
    user_.Click("APP_Close_Button");
    desktop_.DoEvents();
    EXPECT_FALSE(top_offered);
  }
  // Another bank than the key's hides Select.
  auto s = Open("QMPLINSAVINGS");
  Type(*s, "fecQMBANK_BANKCODE", "CHEQUE");
  Search(*s, kRef, kEquals, "");
  EXPECT_FALSE(s->current_list().Empty());
  EXPECT_FALSE(Visible(*s, "APP_Select_Button"));
  EXPECT_EQ(s->control().Item("App_Details_Button").Left(), s->control().Item("frameCurrent").Left());
}

// A first record the view cannot give is nothing found: no Details or
// Select on no row.
TEST_F(Enquiry, AFailingFirstReadFindsNothing) {
  auto s = Open("QMPLINSAVINGS");
  // The view goes away under the first fetch.
  bool refused = false;
  ui::DataSource& rows = s->ds("dsQMTRHD");
  rows.On(ui::events::kOnRecordChanging, [&](ui::Event& e) {
    if (!refused && !e.args.empty() && e.args[0].Int() == ui::kReasonEnd) {
      refused = true;
      rows.Set(ui::props::kActive, false);
    }
  });
  Search(*s, kRef, kEquals, "");
  EXPECT_TRUE(refused);
  EXPECT_TRUE(s->current_list().Empty());
  EXPECT_FALSE(Usable(*s, "App_Details_Button"));
  EXPECT_FALSE(s->control().Item("APP_Select_Button").EffectiveEnabled());
  // Back, the next search finds the rows.
  rows.Set(ui::props::kActive, true);
  Search(*s, kRef, kEquals, "");
  EXPECT_FALSE(s->current_list().Empty());
  EXPECT_TRUE(Usable(*s, "App_Details_Button"));
}

// The transaction details opened by a key: a transaction shown, a key of
// none found named in the message, and no key at all (the screen opened
// from the desktop list) told where the details open from.
TEST_F(Enquiry, TheDetailsScreenTellsWhatItWasGiven) {
  struct Case {
    std::string key;
    bool found;
    std::string message;  // the start of the one shown; empty: none
  };
  const Case cases[] = {
      {"P_BANKZQ_SAVINGS_H2_2_HS", true, ""},
      {"P_BANKZQ_SAVINGS_NOPE_9_QM", false, "No posted transaction was found for SAVINGS NOPE."},
      {"", false, "No transaction to show: the details open on a transaction chosen in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    desk::DesktopSettings settings;
    settings.company = company_.path();
    settings.user = "ADMIN";
    settings.meters = host::meter::DesktopMeters(desktop_);
    desk::DesktopSignOn& sign_on = SignOn(settings, {});
    const std::size_t shown = user_.errors_shown().size();
    auto screen = std::make_unique<DetailsScreen>(*framework::FindScreen("AccpacQM6600"), desktop_,
                                                  libraries_);
    screen->SetSessionID(sign_on.id());
    screen->SetObjectHandle(sign_on.NewObjectHandle("QM6600", c.key));
    screen->SetObjectKey(c.key);
    screen->Show();
    desktop_.DoEvents();
    EXPECT_EQ(screen->found(), c.found);
    if (c.message.empty()) {
      EXPECT_EQ(user_.errors_shown().size(), shown);
    } else {
      ASSERT_EQ(user_.errors_shown().size(), shown + 1);
      ASSERT_FALSE(user_.errors_shown().back().empty());
      EXPECT_EQ(user_.errors_shown().back().front().text.substr(0, c.message.size()), c.message)
          << user_.errors_shown().back().front().text;
    }
    screen->CloseUIApp();
    desktop_.DoEvents();
  }
}

}  // namespace
}  // namespace screens::reconciliation
