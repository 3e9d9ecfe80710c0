// The Optional Fields screen QM4912 through the UI model on the sample
// company (location 0 with APPROVED, DUEDATE and REGION, location 1 with
// CUTOFF, PROJAMT, RATE and VISITS), opened by the desktop host as qmdesk
// opens it and driven by the scripted user. Refusals come from builds of
// the views that refuse their writes, served under the real roto IDs while
// a test runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/report/report.h"
#include "host/services/session.h"
#include "host/testing/temp_dir.h"
#include "screens/setup/optional_fields_screen.h"
#include "setup_screen_fixture.h"
#include "screens/framework/tests/signed_on.h"

namespace screens::setup {
namespace {

namespace ui = host::ui;

constexpr int kColDefault = 3;

class OptionalFields : public testing::SetupScreenTest {
 protected:
  void SetUp() override {
    SetupScreenTest::SetUp();
    host::report::SetReportFolder(std::string(QM_BINARY_DIR) + "/resources/reports");
    host::report::SetDefaultDirectory(prints_.path().string());
  }
  OptionalFieldsScreen* Open(const std::string& user = "ADMIN") {
    return OpenScreen<OptionalFieldsScreen>("AccpacQM4912", {}, user);
  }
  void TypeCell(OptionalFieldsScreen& s, int row, int col, const std::string& text) {
    user_.Cell(kOptionalFieldGrid, ui::CellAction::kType, row, col, text, s.control().window());
    desktop_.DoEvents();
  }
  void PickRow(OptionalFieldsScreen& s, int row) {
    user_.Cell(kOptionalFieldGrid, ui::CellAction::kClick, row, 1, {}, s.control().window());
    desktop_.DoEvents();
  }
  // The optional fields shown, in order.
  static std::vector<std::string> FieldsShown(OptionalFieldsScreen& s) {
    std::vector<std::string> fields;
    for (int r = 1; r <= s.grid().RowCount(); ++r) {
      if (r == s.grid().blank_row()) continue;
      fields.push_back(Trimmed(s.grid().FieldText(r, 1)));
    }
    return fields;
  }
  // The stored rows of a location in `path`'s company: field, default and
  // switches, one text a row.
  static std::vector<std::string> StoredRows(const std::string& path, int location) {
    auto on = host::testing::SignOnTo(path, "ADMIN");
    host::client::View v;
    std::vector<std::string> rows;
    if (!on->client.Open("QM0500", &v).ok()) return {"<no view>"};
    v.Browse("LOCATION = " + std::to_string(location), true);
    while (v.Run(QM_OP_FETCH).ok()) {
      std::string row;
      for (const char* f : {"OPTFIELD", "DEFVAL", "INITFLAG", "SWREQUIRED", "SWBANK", "SWAP",
                            "SWAR", "SWSET"}) {
        std::string text;
        v.Get(f, &text);
        row += Trimmed(text) + "|";
      }
      rows.push_back(row);
    }
    v.Close();
    return rows;
  }
  // Inside the Settings dialog of the grid's current field: `look`, then
  // Close.
  void InSettings(OptionalFieldsScreen& s, const std::function<void(ui::Form&)>& look,
                  const std::function<void()>& inside = {}) {
    bool looked = false;
    user_.Click(kSettingsButton, ui::kNoIndex, s.control().window());
    user_.Call([&] {
      looked = true;
      ASSERT_NE(s.settings_form(), nullptr);
      look(*s.settings_form());
    });
    if (inside) inside();
    user_.Click(framework::kCloseButton);
    desktop_.DoEvents();
    EXPECT_TRUE(looked);
    EXPECT_EQ(s.settings_form(), nullptr);
  }
  // Whether the refusal of a refusing build was shown: as the build posted
  // it, or as the error the view's answer raised.
  static ::testing::AssertionResult Told(const std::vector<std::string>& shown,
                                         const std::string& posted, const std::string& view) {
    for (const std::string& t : shown) {
      if (t == posted || t.find(view + " answered 1000") != std::string::npos)
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << ::testing::PrintToString(shown);
  }
  std::string Registry(const char* name) const {
    return (prints_.path() / (std::string(name) + ".registry")).string();
  }

  host::testing::TempDir prints_{"qm-optfields"};
};

TEST_F(OptionalFields, OpensOnTheHeaderLocationWithItsFields) {
  OptionalFieldsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->location(), 0);
  EXPECT_EQ(FieldsShown(*s), (std::vector<std::string>{"APPROVED", "DUEDATE", "REGION"}));
  EXPECT_FALSE(Usable(*s, framework::kSaveButton));
  EXPECT_TRUE(Usable(*s, kDeleteButton));
  EXPECT_EQ(s->control().Item(kSettingsButton).Get(ui::props::kCaption).Text(), "&Settings");
  Type(*s, kLocationList, Text(*s, kLocationList) == "Header level" ? "Detail level" : "?");
  EXPECT_EQ(s->location(), 1);
  EXPECT_EQ(FieldsShown(*s), (std::vector<std::string>{"CUTOFF", "PROJAMT", "RATE", "VISITS"}));
}

TEST_F(OptionalFields, WithoutTheProgramsRightTheScreenStaysClosed) {
  const std::size_t errors = user_.errors_shown().size();
  user_.AnswerBox(ui::kAnswerOk);  // the shell's box of a screen that did not open
  EXPECT_EQ(Open("CLERK"), nullptr);
  EXPECT_EQ(Shown(user_.boxes_asked().size(), errors),
            std::vector<std::string>{"You do not have sufficient rights to use this program."});
}

// A changed location left for another: each answer does its part.
TEST_F(OptionalFields, AnotherLocationOverChangesAsksAndEachAnswerDoesItsPart) {
  struct Case {
    const char* name;
    int answer;
    int location_after;
    const char* stored_default;  // REGION's, after
  };
  const Case cases[] = {{"cancel", ui::kAnswerCancel, 0, "EAST"},
                        {"no", ui::kAnswerNo, 1, "EAST"},
                        {"yes", ui::kAnswerYes, 1, "WEST"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OptionalFieldsScreen* s = Open();
    ASSERT_NE(s, nullptr);
    TypeCell(*s, 3, kColDefault, "WEST");
    ASSERT_TRUE(Usable(*s, framework::kSaveButton));
    const std::size_t boxes = user_.boxes_asked().size();
    user_.AnswerBox(c.answer);
    Type(*s, kLocationList, "Detail level");
    ASSERT_EQ(user_.boxes_asked().size(), boxes + 1);
    EXPECT_EQ(user_.boxes_asked()[boxes].prompt,
              "Do you want to save changes to Optional Fields for Batch Header?");
    EXPECT_EQ(s->location(), c.location_after);
    if (c.location_after == 0) {
      EXPECT_EQ(Text(*s, kLocationList), "Header level");
      EXPECT_TRUE(Usable(*s, framework::kSaveButton));
      EXPECT_EQ(Trimmed(s->grid().FieldText(3, kColDefault)), "WEST");
    } else {
      EXPECT_FALSE(Usable(*s, framework::kSaveButton));
    }
    EXPECT_EQ(Stored("QM0500", {{"LOCATION", "0"}, {"OPTFIELD", "REGION"}}, "DEFVAL"),
              c.stored_default) << ::testing::PrintToString(Shown());
    if (c.answer == ui::kAnswerYes) break;
  }
}

// Deleting a location asks with its text; one without a record asks too and
// deletes nothing.
TEST_F(OptionalFields, DeletingALocationWithoutARecordAsksAndDeletesNothing) {
  OptionalFieldsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Type(*s, kLocationList, "Detail level");
  const std::size_t boxes = user_.boxes_asked().size();
  user_.AnswerBox(ui::kAnswerYes);
  const std::size_t errors0 = user_.errors_shown().size();
  Click(*s, kDeleteButton);
  EXPECT_EQ(user_.errors_shown().size(), errors0) << ::testing::PrintToString(Shown(0, errors0));
  ASSERT_EQ(user_.boxes_asked().size(), boxes + 1);
  EXPECT_EQ(user_.boxes_asked()[boxes].prompt,
            "Are you sure you want to delete all Optional Fields for Detail level?");
  EXPECT_EQ(Stored("QM0501", {{"LOCATION", "1"}}, "LOCATION"), "<none>");
  EXPECT_TRUE(StoredRows(company_.path(), 1).empty());
  EXPECT_TRUE(FieldsShown(*s).empty());
  EXPECT_FALSE(Usable(*s, kDeleteButton));
  // Again, on the location that has no record now.
  const std::size_t errors = user_.errors_shown().size();
  user_.AnswerBox(ui::kAnswerYes);
  s->control().Item(kDeleteButton).Set(ui::props::kEnabled, true);
  Click(*s, kDeleteButton);
  EXPECT_EQ(user_.boxes_asked().size(), boxes + 2);
  EXPECT_EQ(user_.errors_shown().size(), errors);
  EXPECT_EQ(StoredRows(company_.path(), 0).size(), 3u);
  EXPECT_EQ(Stored("QM0501", {{"LOCATION", "0"}}, "VALUES"), "3");
}

// The dialog of a detail field shows the four G/L switches and no
// sub-ledger frame and is shorter; that of a header field the bank, A/P and
// A/R switches; job cost never.
TEST_F(OptionalFields, TheSettingsDialogShowsTheSwitchesOfTheFieldsLocation) {
  struct Case {
    const char* location;
    std::vector<const char*> shown, hidden;
    bool external;
  };
  const Case cases[] = {
      {"Header level", {"SWBANK", "SWAP", "SWAR"},
       {"SWCB", "SWCLEARING", "SWTAXRECOV", "SWTAXEXP", "SWJC"}, true},
      {"Detail level", {"SWCB", "SWCLEARING", "SWTAXRECOV", "SWTAXEXP"},
       {"SWBANK", "SWAP", "SWAR", "SWJC"}, false}};
  OptionalFieldsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  double heights[2] = {0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    Type(*s, kLocationList, c.location);
    PickRow(*s, 1);
    const int n = c.external ? 0 : 1;
    InSettings(*s, [&](ui::Form& f) {
      EXPECT_EQ(f.Get(ui::props::kCaption).Text(), "Settings");
      for (const char* sw : c.shown) EXPECT_TRUE(f.Item(sw).EffectiveVisible()) << sw;
      for (const char* sw : c.hidden) EXPECT_FALSE(f.Item(sw).EffectiveVisible()) << sw;
      EXPECT_EQ(f.Item("frameExternal").Get(ui::props::kVisible).Bool(), c.external);
      EXPECT_EQ(f.Item("frameGLTrans").Get(ui::props::kCaption).Text(), "G/L Transactions");
      heights[n] = f.Height();
      const ui::Control& close = f.Item(framework::kCloseButton);
      EXPECT_LE(close.Top() + close.Height(), f.Height());
    });
  }
  EXPECT_LT(heights[1], heights[0]);
}

// Closed unchanged the dialog writes nothing (the refusing build of QM0500
// would have told any update); a changed switch is updated, and its
// refusal shows the view's message and keeps Save enabled.
TEST_F(OptionalFields, SettingsWritesOnlyAChangedSwitchAndARefusalKeepsSave) {
  ServedAs refusing(Registry("QM0500"), "QM0500", "QMOFDRF", QMOFDRF_PATH);
  OptionalFieldsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  PickRow(*s, 3);
  const std::size_t errors = user_.errors_shown().size();
  InSettings(*s, [](ui::Form& f) { EXPECT_EQ(f.Item("SWBANK").Get(ui::props::kValue).Int(), 1); });
  EXPECT_EQ(user_.errors_shown().size(), errors);
  EXPECT_FALSE(Usable(*s, framework::kSaveButton));
  InSettings(*s, [](ui::Form&) {}, [&] { user_.Click("SWAP"); });
  EXPECT_TRUE(Told(Shown(user_.boxes_asked().size(), errors),
                   "This build of the optional-field setup refuses every update.", "QM0500"));
  EXPECT_TRUE(Usable(*s, framework::kSaveButton));
  EXPECT_EQ(Stored("QM0500", {{"LOCATION", "0"}, {"OPTFIELD", "REGION"}}, "SWAP"), "1");
}

// A switch changed in the dialog is stored by Save.
TEST_F(OptionalFields, AChangedSwitchIsStoredBySave) {
  OptionalFieldsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  PickRow(*s, 3);
  InSettings(*s, [](ui::Form&) {}, [&] { user_.Click("SWAR"); });
  EXPECT_TRUE(Usable(*s, framework::kSaveButton));
  Click(*s, framework::kSaveButton);
  EXPECT_FALSE(Usable(*s, framework::kSaveButton));
  EXPECT_EQ(Stored("QM0500", {{"LOCATION", "0"}, {"OPTFIELD", "REGION"}}, "SWAR"), "0");
}

// A save the location view refuses: its message, Save enabled, the typing
// kept.
TEST_F(OptionalFields, ARefusedSaveKeepsSaveEnabledWithTheViewsMessage) {
  ServedAs refusing(Registry("QM0501"), "QM0501", "QMOFHRF", QMOFHRF_PATH);
  OptionalFieldsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  TypeCell(*s, 3, kColDefault, "WEST");
  const std::size_t errors = user_.errors_shown().size();
  Click(*s, framework::kSaveButton);
  EXPECT_TRUE(Told(Shown(user_.boxes_asked().size(), errors),
                   "This build of the optional-field locations refuses every update.", "QM0501"));
  EXPECT_TRUE(Usable(*s, framework::kSaveButton));
  EXPECT_EQ(Trimmed(s->grid().FieldText(3, kColDefault)), "WEST");
  EXPECT_EQ(Stored("QM0500", {{"LOCATION", "0"}, {"OPTFIELD", "REGION"}}, "DEFVAL"), "EAST");
}

// Bad input: an optional field Common Services does not have is refused
// and shown; nothing stored is lost.
TEST_F(OptionalFields, AnUnknownOptionalFieldIsShownAndNothingIsLost) {
  OptionalFieldsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  const std::size_t errors = user_.errors_shown().size();
  TypeCell(*s, s->grid().blank_row(), 1, "NOSUCH");
  EXPECT_GT(user_.errors_shown().size(), errors);
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(StoredRows(company_.path(), 0).size(), 3u);
  EXPECT_EQ(Stored("QM0500", {{"LOCATION", "0"}, {"OPTFIELD", "REGION"}}, "DEFVAL"), "EAST");
}

// File > Print: "QMOPTFLDS" lists the fields of both locations.
TEST_F(OptionalFields, TheReportListsTheFieldsOfBothLocations) {
  OptionalFieldsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  user_.Click("mnuFile_Print", ui::kNoIndex, s->control().window());
  user_.Click("optDestination", 1);
  user_.Click("cmdOK");
  desktop_.DoEvents();
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(prints_.path())) {
    if (e.path().extension() == ".pdf") files.push_back(e.path().string());
  }
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(files[0].find("QMOPTFLDS"), std::string::npos) << files[0];
  const std::string text = framework::test_support::PdfText(files[0]);
  for (const char* field : {"APPROVED", "DUEDATE", "REGION", "CUTOFF", "PROJAMT", "RATE", "VISITS",
                            "Batch Header", "Batch Detail", "EAST", "User: ADMIN"}) {
    EXPECT_NE(text.find(field), std::string::npos) << field << "\n" << text;
  }
}

// A location with three optional fields exported and imported into a
// second company is equal there.
TEST_F(OptionalFields, ALocationExportedAndImportedIntoASecondCompanyIsEqual) {
  host::testing::TestCompany second{SampleCompanyCopy};
  {
    // The second company's header location differs: REGION defaults WEST,
    // and it has no DUEDATE.
    auto on = host::testing::SignOnTo(second.path(), "ADMIN");
    host::client::View h, d;
    ASSERT_TRUE(on->client.Open("QM0501", &h).ok());
    ASSERT_TRUE(on->client.Open("QM0500", &d).ok());
    const QmViewHandle hd[] = {d.handle()}, dh[] = {h.handle()};
    ASSERT_TRUE(h.Compose(hd).ok());
    ASSERT_TRUE(d.Compose(dh).ok());
    ASSERT_TRUE(h.Put("LOCATION", "0", true).ok());
    ASSERT_TRUE(h.Run(QM_OP_READ).ok());
    ASSERT_TRUE(d.Put("LOCATION", "0", true).ok());
    ASSERT_TRUE(d.Put("OPTFIELD", "DUEDATE", true).ok());
    ASSERT_TRUE(d.Run(QM_OP_READ).ok());
    ASSERT_TRUE(d.Run(QM_OP_DELETE).ok());
    ASSERT_TRUE(d.Put("OPTFIELD", "REGION", true).ok());
    ASSERT_TRUE(d.Run(QM_OP_READ).ok());
    ASSERT_TRUE(d.Put("DEFVAL", "WEST", true).ok());
    ASSERT_TRUE(d.Run(QM_OP_UPDATE).ok());
    ASSERT_TRUE(h.Run(QM_OP_UPDATE).ok());
    ASSERT_TRUE(d.Run(QM_OP_POST).ok());
    d.Close();
    h.Close();
  }
  ASSERT_NE(StoredRows(second.path(), 0), StoredRows(company_.path(), 0));
  desktop_.set_file_folders({prints_.path().string()});
  const std::string file = (prints_.path() / "locations.csv").string();
  OptionalFieldsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  const std::string text = ExportTo(*s, file);
  ASSERT_NE(text.find("DUEDATE"), std::string::npos) << text;
  s->CloseUIApp();
  on_ = &second;
  s = Open();
  ASSERT_NE(s, nullptr);
  ImportFrom(*s, file);
  EXPECT_EQ(StoredRows(second.path(), 0), StoredRows(company_.path(), 0))
      << ::testing::PrintToString(Shown());
  EXPECT_EQ(StoredRows(second.path(), 0).size(), 3u);
  EXPECT_EQ(FieldsShown(*s), (std::vector<std::string>{"APPROVED", "DUEDATE", "REGION"}));
  s->CloseUIApp();
  on_ = &company_;
}

}  // namespace
}  // namespace screens::setup
