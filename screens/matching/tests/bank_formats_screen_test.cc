// The bank formats list QM6201 and the transaction codes screen QM6202
// through the UI model on the sample company: the first-run loads, regions,
// the codes popup, the import formats screen opened on a format, the
// prints' ranges and selections, the codes' save question, and reloads that
// fail.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "screens/matching/bank_formats_screen.h"
#include "catalogue_desk.h"
#include "host/report/report.h"
#include "host/testing/chosen_file.h"
#include "screens/matching/import_formats_screen.h"
#include "screens/matching/transaction_codes_screen.h"

namespace screens::matching {
namespace {

using namespace testing;

// Drives both screens through a scripted user and compares what they show, print and store with
// the tables QM0049 (formats) and QM0050 (codes). Most tests run Load first, so the first-run
// messages and the initial load are over before the screen under test opens. Input given to user_
// is queued and takes effect in DoEvents, so a step that opens a modal form needs the input for
// that form queued beforehand or posted while the desktop is idle. The last test resizes three
// screens and checks how their anchored controls follow.
class FormatLists : public CatalogueDesk {
 protected:
  std::unique_ptr<BankFormatsScreen> Banks() {
    return Open<BankFormatsScreen>("Accpacqm6201");
  }
  std::unique_ptr<TransactionCodesScreen> Codes() {
    return Open<TransactionCodesScreen>("AccpacQM6202");
  }
  // The catalogue loaded once through the list (its first-run notice seen).
  void Load() { Banks()->CloseUIApp(); }
  // Prints go to a file of the test's own folder, without the viewer: the
  // destination form's choice follows the command that opens it.
  void ChooseFile() {
    // No window is named here, because the destination form does not exist yet when these clicks
    // are queued behind the command.
    user_.Click("optDestination", 1);
    user_.Click("cmdOK");
  }
  // Queues the command, then the destination choices behind it, and lets DoEvents work through
  // them in that order. The screen's last_print() can be checked once this returns.
  void Print(framework::ScreenShell& s, const std::string& command) {
    user_.Click(command, ui::kNoIndex, s.control().window());
    ChooseFile();
    desktop_.DoEvents();
  }
  void SetUp() override {
    // These settings are made through free functions, not on an object of the fixture, so TearDown
    // has to reset them or a later test would inherit this test's folder.
    host::report::SetDefaultDirectory(prints_.path().string());
    host::report::SetReportFolder(QM_TEST_REPORTS);
  }
  void TearDown() override {
    host::report::SetDefaultDirectory("");
    host::report::SetReportFolder("");
  }

  // Also holds the exported files. As a member it outlives TearDown, so the report directory is
  // reset before the folder object is destroyed.
  host::testing::TempDir prints_;
};

TEST_F(FormatLists, TheListLoadsTheCatalogueOnceAndNeverShowsFormatZero) {
  auto s = Banks();
  EXPECT_EQ(Shown(), (std::vector<std::string>{kFirstRun, kLoaded}));
  ui::ViewGrid& g = s->list();
  ASSERT_FALSE(g.Empty());
  EXPECT_EQ(g.FieldText(1, g.ColumnOf("BANKNO")), "1");
  // Format 0 has a record in QM0049 but no row in the list, so the row count is compared with the
  // records above 0.
  EXPECT_EQ(g.RowCount(), Count("QM0049", "BANKNO > 0"));
  EXPECT_EQ(Count("QM0049", "BANKNO = 0"), 1);
  // The list, QM6201, runs under the codes screen's program ID, and its formats view is given the
  // same ID.
  EXPECT_EQ(s->row().program_id, std::string("QM6202"));
  EXPECT_EQ(s->formats().Get("ProgramName").Text(), "QM6202");
  s->CloseUIApp();
  // The messages accumulate over both openings: still two means that the second opening neither
  // gave the notice nor loaded again.
  auto again = Banks();
  EXPECT_EQ(Shown().size(), 2u);
}

TEST_F(FormatLists, ARegionNarrowsTheListAndItsPrint) {
  Load();
  // Puts two formats into region 5 before the list opens. The expected two rows below rely on no
  // other listed format having that region.
  for (const char* global : {"17", "30"}) Store("QM0049", {{"BANKNO", global}}, "GROUP", "5");
  auto s = Banks();
  ui::ViewGrid& g = s->list();
  Print(*s, "cmdPrint");
  EXPECT_EQ(s->last_print().range, "All Banks");
  EXPECT_EQ(s->last_print().selection, "");
  EXPECT_TRUE(s->last_print().printed);

  // Row 5 of the region list stands for region 5. The print's range then uses the region's name,
  // while its selection uses the number.
  Cell(*s, "lGroup", ui::CellAction::kClick, 5, 0);
  ASSERT_EQ(s->region(), std::optional<std::int16_t>(5));
  ASSERT_EQ(g.RowCount(), 2);
  EXPECT_EQ(g.FieldText(1, g.ColumnOf("BANKNO")), "17");
  EXPECT_EQ(g.FieldText(2, g.ColumnOf("BANKNO")), "30");
  Print(*s, "cmdPrint");
  EXPECT_EQ(s->last_print().report, "QMZQBK");
  EXPECT_EQ(s->last_print().setup_id, "QM6201");
  EXPECT_EQ(s->last_print().range, "Banks for Region: Global");
  EXPECT_EQ(s->last_print().selection, "{QMZQBK.GROUP} = 5");
  EXPECT_TRUE(s->last_print().printed);
}

TEST_F(FormatLists, AFormatsButtonOpensItsImportFormatAndARowClickItsCodes) {
  Load();
  auto s = Banks();
  desk::DesktopHost host(desktop_, *sign_on_);
  std::vector<std::string> log;
  // A stub stands in for the import formats screen and logs its ID with the object key it was
  // opened with. The key ends in the format number: row 17's button gives P_ZQBKDT17.
  host.Register("QM6205", [&](ui::Desktop&) {
    return std::make_unique<desk::StubScreen>("QM6205", &log);
  });
  ui::ViewGrid& g = s->list();
  // Grid rows count from 1, so 0 can mean "not found"; the loop stops at the first match.
  int row17 = 0;
  for (int r = 1; r <= g.RowCount() && row17 == 0; ++r)
    if (g.FieldText(r, g.ColumnOf("BANKNO")) == "17") row17 = r;
  ASSERT_GT(row17, 0);
  Cell(*s, "avlcQMZQBK", ui::CellAction::kButton, row17, g.ColumnOf("FMTNAME"));
  EXPECT_EQ(log, (std::vector<std::string>{"QM6205 P_ZQBKDT17"}));

  // The row's codes in the popup.
  const std::string name = g.FieldText(row17, g.ColumnOf("DISPNAME"));
  std::vector<std::string> codes;
  std::string shown;
  // The popup is modal: what it shows is looked at inside it.
  user_.Cell("avlcQMZQBK", ui::CellAction::kClick, row17, g.ColumnOf("COUNTRY"), "",
             s->control().window());
  // Runs between the click that opens the popup and the one that closes it. The values are copied
  // out because codes_popup() is null afterwards. The ASSERT leaves just this lambda, so after a
  // failure the comparisons below still run, on empty values.
  user_.Call([&] {
    ui::Form* p = s->codes_popup();
    ASSERT_NE(p, nullptr);
    shown = p->Item("lblDISPNAME").Get("Caption").Text();
    auto& list = static_cast<ui::ViewGrid&>(p->Item("avlcQMZQTC"));
    for (int r = 1; r <= list.RowCount(); ++r) codes.push_back(list.FieldText(r, 1));
  });
  // Queued before DoEvents is called: the popup is modal, and without this click nothing in the
  // script would end it.
  user_.Click("cmdClose");
  desktop_.DoEvents();
  EXPECT_EQ(shown, name);
  EXPECT_EQ(static_cast<std::int32_t>(codes.size()), Count("QM0050", "BANKNO = 17"));
  EXPECT_EQ(s->codes_popup(), nullptr);
}

// The popup's Print: the codes report of the row's format, under the
// list's print-setup ID.
TEST_F(FormatLists, ThePopupPrintsTheCodesOfItsFormat) {
  Load();
  auto s = Banks();
  ui::ViewGrid& g = s->list();
  const std::string name = g.FieldText(1, g.ColumnOf("DISPNAME"));
  const std::string number = g.FieldText(1, g.ColumnOf("BANKNO"));
  user_.Cell("avlcQMZQBK", ui::CellAction::kClick, 1, g.ColumnOf("COUNTRY"), "",
             s->control().window());
  user_.Click("cmdPrint");
  ChooseFile();
  // The report prints under a progress form that takes what is queued, so
  // the popup is closed once it waits for input again.
  bool closed = false;
  desktop_.set_idle([&] {
    // The null test matters: with no modal form open and no popup, both pointers are null and
    // would compare equal, and the click would be queued for a form that is gone. The flag keeps
    // cmdClose from being queued twice.
    if (closed || desktop_.top_modal() == nullptr || desktop_.top_modal() != s->codes_popup())
      return false;
    closed = true;
    user_.Click("cmdClose");
    return true;
  });
  desktop_.DoEvents();
  // The handler above refers to locals of this test, so it is replaced before they go out of
  // scope.
  desktop_.set_idle([] { return false; });
  EXPECT_TRUE(closed);
  EXPECT_EQ(s->codes_popup(), nullptr);
  EXPECT_EQ(s->last_print().report, "QMZQTC");
  EXPECT_EQ(s->last_print().setup_id, "QM6201");
  EXPECT_EQ(s->last_print().range, "Transaction Codes for Bank: " + name);
  // The popup selects on the codes table's BANKNO; the codes screen's own print selects on
  // QMZQBK.BANKNO.
  EXPECT_EQ(s->last_print().selection, "{QMZQTC.BANKNO} = " + number);
  EXPECT_TRUE(s->last_print().printed);
}

// A reload from the list (no question) whose catalogue cannot be read.
TEST_F(FormatLists, AFailedUpdateFromTheListLeavesEverythingAsItWas) {
  Load();
  FindMarks();
  Mark();
  auto s = Banks();
  // The marks are set before the screen opens, so ExpectMarked shows that neither opening it nor
  // the failed reload replaced the marked records.
  WithoutCatalogue([&] { Click(*s, "mnuFile_Process"); });
  EXPECT_EQ(Shown().back(), kNotLoaded);
  ExpectMarked();
  EXPECT_TRUE(user_.boxes_asked().empty());
}

TEST_F(FormatLists, TheCodesScreenLoadsTheCatalogueWhenTheCompanyHasNoCode) {
  // Load is left out on purpose: the company must have no codes yet. Opening the screen then gives
  // the catalogue's two messages followed by its own.
  auto s = Codes();
  EXPECT_EQ(Shown(), (std::vector<std::string>{kFirstRun, kLoaded,
                                               "Successfully retrieved transaction codes."}));
  EXPECT_GT(Count("QM0050"), 0);
  EXPECT_FALSE(Usable(s->control(), "avlcQMZQTC"));
  // Format 0 does nothing.
  Type(*s, "fecQMZQTC_BANKNO", "0");
  EXPECT_EQ(s->format(), 0);
  EXPECT_FALSE(Usable(s->control(), "avlcQMZQTC"));
  Type(*s, "fecQMZQTC_BANKNO", "1");
  EXPECT_EQ(s->format(), 1);
  EXPECT_TRUE(Usable(s->control(), "avlcQMZQTC"));
  EXPECT_EQ(s->list().RowCount() - 1, Count("QM0050", "BANKNO = 1"));  // and the blank row
}

TEST_F(FormatLists, AChangedCategoryIsAskedAboutAndCancelKeepsIt) {
  Load();
  FindMarks();
  auto s = Codes();
  Type(*s, "fecQMZQTC_BANKNO", "1");
  const std::string name = s->control().Item("lblFMTNAME").Get("Caption").Text();
  ASSERT_FALSE(name.empty());
  ui::ViewGrid& g = s->list();
  const int col = g.ColumnOf("CATEGORY");
  const std::string was = g.FieldText(1, col);
  // Picks a value that differs from the stored one, or the edit would change nothing: a stored 3
  // becomes 4, anything else becomes 3.
  const std::string category = was == "3" ? "4" : "3";
  Cell(*s, "avlcQMZQTC", ui::CellAction::kType, 1, col, category);
  ASSERT_TRUE(Usable(s->control(), framework::kSaveButton));
  // The key names the record behind grid row 1, so the edited row has to be first_code_ of format
  // 1.
  const Key key = {{"BANKNO", "1"}, {"TRANSCODE", first_code_}};
  EXPECT_EQ(Stored("QM0050", key, "CATEGORY"), was);  // held until Save

  // The answer is set before the click, because the question comes up while Close is being
  // handled.
  user_.AnswerBox(ui::kAnswerCancel);
  Click(*s, framework::kCloseButton);
  EXPECT_TRUE(s->UIAppIsOpen());
  ASSERT_EQ(user_.boxes_asked().size(), 1u);
  EXPECT_EQ(user_.boxes_asked()[0].prompt,
            "Do you want to save your changes to Transaction codes for bank format " + name + "?");
  // After Cancel the edit is still in the view and not in the table, so the Save below writes it
  // without typing it again.
  EXPECT_EQ(s->codes().FieldValue("CATEGORY").Text(), category);
  EXPECT_TRUE(Usable(s->control(), framework::kSaveButton));

  Click(*s, framework::kSaveButton);
  EXPECT_EQ(Stored("QM0050", key, "CATEGORY"), category);
  EXPECT_FALSE(Usable(s->control(), framework::kSaveButton));
}

TEST_F(FormatLists, TheCodesPrintSelectsItsFormatUnlessItIsZero) {
  Load();
  auto s = Codes();
  // No format chosen: a code of format 0, no selection.
  s->codes().Init();
  Print(*s, "mnuFile_Print");
  EXPECT_EQ(s->last_print().selection, "");
  EXPECT_TRUE(s->last_print().printed);
  Type(*s, "fecQMZQTC_BANKNO", "1");
  const std::string name = s->control().Item("lblFMTNAME").Get("Caption").Text();
  Print(*s, "mnuFile_Print");
  EXPECT_EQ(s->last_print().report, "QMZQTC");
  EXPECT_EQ(s->last_print().setup_id, "QM6202");
  EXPECT_EQ(s->last_print().range, "Transaction Codes for Bank: " + name);
  EXPECT_EQ(s->last_print().selection, "{QMZQBK.BANKNO} = 1");
  EXPECT_TRUE(s->last_print().printed);
}

TEST_F(FormatLists, AFailedImportOfTheCodesLeavesEverythingAsItWas) {
  Load();
  FindMarks();
  Mark();
  auto s = Codes();
  WithoutCatalogue([&] { Click(*s, "mnuFile_Process"); });
  const std::vector<std::string> shown = Shown();
  // Guards the index below: with fewer than two messages, size() - 2 would wrap around. The
  // catalogue's failure is reported first, then the screen's own.
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[shown.size() - 2], kNotLoaded);
  EXPECT_EQ(shown.back(), "Error retrieving transaction codes.");
  ExpectMarked();
}

// The codes screen exports the codes and imports them back over edited
// ones; the list exports the formats and offers no import.
TEST_F(FormatLists, ExportAndImportCarryTheCodesAndTheListExportsTheFormats) {
  Load();
  FindMarks();
  desktop_.set_file_folders({prints_.path().string()});
  const std::string codes_file = (prints_.path() / "codes.txt").string();
  const std::string formats_file = (prints_.path() / "formats.txt").string();
  const Key code = {{"BANKNO", "1"}, {"TRANSCODE", first_code_}};
  const std::string description = Stored("QM0050", code, "DESC");

  auto c = Codes();
  user_.AnswerDialog(host::testing::ChosenFile(codes_file));
  Click(*c, "mnuFile_Export");
  EXPECT_NE(host::testing::FileText(codes_file).find(description), std::string::npos);
  // Overwrites the description after the export, so finding the old text again proves that the
  // import wrote the record back.
  Store("QM0050", code, "DESC", "Ours");
  user_.AnswerDialog(host::testing::ChosenFile(codes_file));
  Click(*c, "mnuFile_Import");
  EXPECT_EQ(Stored("QM0050", code, "DESC"), description);
  c->CloseUIApp();

  auto b = Banks();
  EXPECT_FALSE(b->control().Item("mnuFile_Import").EffectiveVisible());
  user_.AnswerDialog(host::testing::ChosenFile(formats_file));
  Click(*b, "mnuFile_Export");
  const std::string formats = host::testing::FileText(formats_file);
  EXPECT_NE(formats.find(Stored("QM0049", {{"BANKNO", "225"}}, "FMTNAME")), std::string::npos);
}

// A larger window: Close keeps to the bottom-right corner (15), the bottom
// buttons to the bottom edge (12), the lists and frames grow (10); the
// format number stays where it was.
TEST_F(FormatLists, TheAnchoredControlsFollowALargerWindow) {
  Load();
  struct Case {
    // Returns the common base class, so one loop can handle three different screen types.
    std::function<std::unique_ptr<framework::ScreenShell>()> open;
    std::vector<std::pair<const char*, int>> anchored;
    const char* fixed;
  };
  const Case cases[] = {
      {[&] { return Banks(); },
       {{framework::kCloseButton, 15}, {"cmdPrint", 12}, {"avlcQMZQBK", 10}},
       "lGroup"},
      {[&] { return Codes(); },
       {{framework::kCloseButton, 15}, {framework::kSaveButton, 12}, {"avlcQMZQTC", 10}},
       "fecQMZQTC_BANKNO"},
      {[&] { return Open<ImportFormatsScreen>("AccpacQM6205"); },
       {{framework::kCloseButton, 15}, {framework::kSaveButton, 12}, {"avlcQMZQBKDT", 10},
        {"frameDetail", 10}, {"frameHeader", 10}, {"cmdOpen", 12}},
       "fecQMZQBK_BANKNO"},
  };
  // The two amounts differ, so a control that followed the wrong edge would show up in the
  // comparison.
  constexpr double kWider = 1200, kTaller = 600;
  for (const Case& c : cases) {
    auto s = c.open();
    ui::Form& f = s->control();
    SCOPED_TRACE(f.name());
    struct Place {
      double left, top, width, height;
    };
    auto place = [&](const char* name) {
      const ui::Control& x = f.Item(name);
      return Place{x.Left(), x.Top(), x.Width(), x.Height()};
    };
    // Positions are taken before the resize is posted; each index matches the same index in
    // c.anchored.
    std::vector<Place> before;
    for (const auto& [name, flags] : c.anchored) before.push_back(place(name));
    const Place fixed = place(c.fixed);
    // The resize is posted as window input, as if the user had dragged the frame. The window state
    // travels in the key field.
    ui::Input in;
    in.kind = ui::Input::Kind::kWindow;
    in.form = f.window();
    in.width = f.Width() + kWider;
    in.height = f.Height() + kTaller;
    in.key = ui::kWindowNormal;
    desktop_.Post(std::move(in));
    desktop_.DoEvents();
    for (std::size_t i = 0; i < c.anchored.size(); ++i) {
      const auto& [name, flags] = c.anchored[i];
      const Place now = place(name), was = before[i];
      // With 1200 more width and 600 more height, a 15 control shifts by both and keeps its size,
      // a 12 control shifts down by 600 only, and a 10 control keeps its corner and grows by both.
      const bool moves = flags == 15, grows = flags == 10;
      EXPECT_EQ(now.left, was.left + (moves ? kWider : 0)) << name;
      EXPECT_EQ(now.top, was.top + (grows ? 0 : kTaller)) << name;
      EXPECT_EQ(now.width, was.width + (grows ? kWider : 0)) << name;
      EXPECT_EQ(now.height, was.height + (grows ? kTaller : 0)) << name;
    }
    const Place still = place(c.fixed);
    EXPECT_EQ(still.left, fixed.left);
    EXPECT_EQ(still.top, fixed.top);
    EXPECT_EQ(still.width, fixed.width);
    s->CloseUIApp();
  }
}

}  // namespace
}  // namespace screens::matching
