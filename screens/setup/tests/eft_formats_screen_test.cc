// The Yarrowpay Formats screen YP5100 through the UI model on the sample
// company with the built-in catalogue's formats seeded (STDLESOTHO and
// NETBUSSEC): opened by the desktop host as qmdesk opens it, driven by the
// scripted user; the print screen it launches is a stub that records its key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "screens/setup/eft_formats_screen.h"
#include "host/db/database.h"
#include "host/db/sql_access.h"
#include "host/meter/scripted_meter.h"
#include "host/testing/temp_dir.h"
#include "host/ui/field_edit.h"
#include "setup_screen_fixture.h"

namespace screens::setup {
namespace {

namespace ui = host::ui;

constexpr char kFmtKey[] = "fecQMYPFMTH_BANKFORMAT";
constexpr char kFmtDesc[] = "fecQMYPFMTH_FORMATDESC";
constexpr char kFmtGrid[] = "avlcQMYPFMTD_DETAIL";
constexpr char kFmtSelector[] = "lFieldType";

class EftFormats : public testing::SetupScreenTest {
 protected:
  void SetUp() override {
    SetupScreenTest::SetUp();
    meters_ = host::meter::ScriptedMeterFactory(std::make_shared<host::meter::MeterScript>());
    auto on = host::testing::SignOnTo(on_->path(), "ADMIN", true, meters_);
    host::client::View h;
    ASSERT_TRUE(on->client.Open("QM0106", &h).ok());
    ASSERT_TRUE(h.Put("PROCESSCMD", "0").ok());
    ASSERT_TRUE(h.Run(QM_OP_PROCESS).ok());
    ASSERT_GT(Lines("STDLESOTHO", "D"), 0);
  }
  void TearDown() override { ::unsetenv("QM_EFT_CATALOGUE"); }

  EftFormatsScreen* Open(const std::string& key = {}, const std::string& user = "ADMIN") {
    return OpenScreen<EftFormatsScreen>("AccpacYP5100", {"YP4100"}, user, key);
  }
  // The stored lines of a format's type.
  std::int32_t Lines(const std::string& code, const std::string& type) {
    return host::testing::FilterCount(on_->path(), "QM0107",
                                      "BANKFORMAT = \"" + code + "\" AND FIELDTYPE = \"" + type + "\"");
  }
  std::int32_t Formats() { return host::testing::FilterCount(on_->path(), "QM0106"); }
  std::string SaveCaption(EftFormatsScreen& s) {
    return s.control().Item(framework::kSaveButton).Get(ui::props::kCaption).Text();
  }
  bool MenuEnabled(EftFormatsScreen& s, const char* item) {
    return s.control().Item(item).Get(ui::props::kEnabled).Bool();
  }
  int Col(EftFormatsScreen& s, const char* field) { return s.lines_grid().ColumnOf(field); }
  std::string Cell(EftFormatsScreen& s, int row, const char* field) {
    return Trimmed(s.lines_grid().FieldText(row, Col(s, field)));
  }
  void TypeCell(EftFormatsScreen& s, int row, const char* field, const std::string& text) {
    user_.Cell(kFmtGrid, ui::CellAction::kType, row, Col(s, field), text, s.control().window());
    desktop_.DoEvents();
  }
  // Whether a double click on the cell puts it into editing.
  bool Enters(EftFormatsScreen& s, int row, const char* field) {
    const int before = s.lines_grid().edit_count();
    user_.Cell(kFmtGrid, ui::CellAction::kDblClick, row, Col(s, field), {}, s.control().window());
    desktop_.DoEvents();
    return s.lines_grid().edit_count() > before;
  }
  void PickType(EftFormatsScreen& s, int index) {
    user_.Cell(kFmtSelector, ui::CellAction::kClick, index, 0, {}, s.control().window());
    desktop_.DoEvents();
  }
  // The format MYFMT (date mask "YYYY/MM/DD") with header lines numbered
  // 10, 20, ... of the items given (item, own description, date mask,
  // length, appended), one detail and one trailer line.
  struct Line {
    const char* item;
    const char* own;
    const char* mask;
    const char* length;
    const char* append;
  };
  void StoreMyFormat(const std::vector<Line>& lines) {
    std::vector<std::vector<std::string>> steps = {
        {"open", "QM0106"}, {"open", "QM0107"}, {"init", "QM0106"},
        {"put", "QM0106", "BANKFORMAT", "MYFMT"}, {"put", "QM0106", "FORMATDESC", "Mine"},
        {"put", "QM0106", "FMTDATE", "YYYY/MM/DD"}, {"insert", "QM0106"}};
    int count = 0;
    auto line = [&](const char* type, const Line& l) {
      count += 10;
      steps.push_back({"init", "QM0107"});
      steps.push_back({"put", "QM0107", "BANKFORMAT", "MYFMT"});
      steps.push_back({"put", "QM0107", "FIELDTYPE", type});
      steps.push_back({"put", "QM0107", "FIELDCNT", std::to_string(count)});
      steps.push_back({"put", "QM0107", "FIELDDATA", l.item});
      steps.push_back({"put", "QM0107", "FIELDLEN", l.length});
      if (*l.own != '\0') steps.push_back({"put", "QM0107", "OPTFIELD1", l.own});
      if (*l.mask != '\0') steps.push_back({"put", "QM0107", "FMTDATE", l.mask});
      steps.push_back({"put", "QM0107", "SWAPPEND", l.append});
      steps.push_back({"insert", "QM0107"});
    };
    for (const Line& l : lines) line("H", l);
    count = 0;
    line("D", {"1", "", "", "8", "0"});
    count = 0;
    line("T", {"2", "", "", "8", "0"});
    steps.push_back({"post", "QM0107"});
    steps.push_back({"post", "QM0106"});
    Script(steps);
  }
};

// A key beginning "P_" in any letter case opens read-only on the format of
// its 12 characters from the ninth; any other key is ignored.
TEST_F(EftFormats, APKeyOpensReadOnlyOnItsFormat) {
  struct Case {
    std::string key;
    const char* code;
    bool read_only;
  };
  const Case cases[] = {{"p_ypbankSTDLESOTHO", "STDLESOTHO", true},
                        {"P_YPBANK", "", true},
                        {"P_YPBANKSTD", "STD", true},
                        {"YPBANKSTDLESOTHO", "", false},
                        {"", "", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EftFormatsScreen* s = Open(c.key);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->read_only(), c.read_only);
    EXPECT_EQ(Trimmed(Text(*s, kFmtKey)), c.code);
    EXPECT_EQ(s->current_code(), c.code);
    EXPECT_EQ(Usable(*s, kNewButton), !c.read_only);
    EXPECT_FALSE(Usable(*s, framework::kSaveButton));
    EXPECT_EQ(Usable(*s, kDeleteButton), !c.read_only);
    EXPECT_EQ(MenuEnabled(*s, "mnuFile_Import"), !c.read_only);
    EXPECT_EQ(MenuEnabled(*s, "mnuFile_Export"), !c.read_only);
    EXPECT_EQ(MenuEnabled(*s, "mnuFile_Process"), !c.read_only);
    EXPECT_EQ(Usable(*s, kFmtKey), !c.read_only);
    EXPECT_EQ(Usable(*s, kFmtDesc), !c.read_only);
    if (std::string(c.code) == "STDLESOTHO") {
      EXPECT_EQ(s->line_type(), "H");
      EXPECT_EQ(s->lines_grid().RowCount(), Lines("STDLESOTHO", "H"));
      EXPECT_TRUE(s->lines_grid().Get(ui::props::kReadOnly).Bool());
      EXPECT_FALSE(Usable(*s, kFmtSelector));
    }
    s->CloseUIApp();
  }
}

// A read-only launch writes nothing whatever is clicked or typed.
TEST_F(EftFormats, AReadOnlyLaunchWritesNothing) {
  EftFormatsScreen* s = Open("P_YPBANKSTDLESOTHO");
  ASSERT_NE(s, nullptr);
  const std::string desc = Stored("QM0106", {{"BANKFORMAT", "STDLESOTHO"}}, "FORMATDESC");
  const std::int32_t lines = Lines("STDLESOTHO", "D");
  user_.AnswerBox(ui::kAnswerYes);
  for (const char* c : {kDeleteButton, framework::kSaveButton, kNewButton, "mnuFile_Process"}) {
    Click(*s, c);
  }
  EXPECT_FALSE(Usable(*s, framework::kSaveButton));
  s->CloseUIApp();
  EXPECT_EQ(Stored("QM0106", {{"BANKFORMAT", "STDLESOTHO"}}, "FORMATDESC"), desc);
  EXPECT_EQ(Lines("STDLESOTHO", "D"), lines);
  EXPECT_EQ(Formats(), 2);
}

// The pending question on another code: Cancel puts the code left back with
// Save enabled and its Add caption; No drops the changes; Yes saves.
TEST_F(EftFormats, AnotherCodeOverChangesAsksTheQuestion) {
  EftFormatsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Type(*s, kFmtKey, "NEWFMT");
  EXPECT_EQ(s->state(), RecordScreen::RecordState::kNew);
  EXPECT_EQ(SaveCaption(*s), "&Add");
  EXPECT_FALSE(Usable(*s, kDeleteButton));
  Type(*s, kFmtDesc, "New format");
  user_.AnswerBox(ui::kAnswerCancel);
  Type(*s, kFmtKey, "STDLESOTHO");
  EXPECT_EQ(user_.boxes_asked().back().prompt, "Do you want to add bank account NEWFMT?");
  EXPECT_EQ(user_.boxes_asked().back().style,
            ui::kBoxYesNoCancel | ui::kBoxQuestion | ui::kBoxDefaultButton2);
  EXPECT_EQ(Trimmed(Text(*s, kFmtKey)), "NEWFMT");
  EXPECT_TRUE(Usable(*s, framework::kSaveButton));
  EXPECT_EQ(SaveCaption(*s), "&Add");

  user_.AnswerBox(ui::kAnswerNo);
  Type(*s, kFmtKey, "STDLESOTHO");
  EXPECT_EQ(Stored("QM0106", {{"BANKFORMAT", "NEWFMT"}}, "BANKFORMAT"), "<none>");
  EXPECT_EQ(s->current_code(), "STDLESOTHO");
  EXPECT_EQ(s->state(), RecordScreen::RecordState::kStored);
  EXPECT_EQ(SaveCaption(*s), "&Save");
  EXPECT_FALSE(Usable(*s, framework::kSaveButton));

  const std::string desc = Stored("QM0106", {{"BANKFORMAT", "STDLESOTHO"}}, "FORMATDESC");
  Type(*s, kFmtDesc, "Changed");
  user_.AnswerBox(ui::kAnswerNo);
  Type(*s, kFmtKey, "NETBUSSEC");
  EXPECT_EQ(user_.boxes_asked().back().prompt,
            "Do you want to save changes to bank account STDLESOTHO?");
  EXPECT_EQ(Stored("QM0106", {{"BANKFORMAT", "STDLESOTHO"}}, "FORMATDESC"), desc);

  Type(*s, kFmtDesc, "Saved");
  user_.AnswerBox(ui::kAnswerYes);
  Type(*s, kFmtKey, "STDLESOTHO");
  EXPECT_EQ(Stored("QM0106", {{"BANKFORMAT", "NETBUSSEC"}}, "FORMATDESC"), "Saved");
  EXPECT_EQ(s->current_code(), "STDLESOTHO");
}

// A save the view refuses: 20308 with the code, the format kept with Save
// enabled. A new format is added with its lines.
TEST_F(EftFormats, ARefusedSaveKeepsTheFormatAndANewOneIsAdded) {
  EftFormatsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Type(*s, kFmtKey, "STDLESOTHO");
  Type(*s, kFmtDesc, "Changed");
  s->before_write = [] { ui::Raise(5, "Save", "Refused by the test."); };
  const std::size_t errors = user_.errors_shown().size();
  Click(*s, framework::kSaveButton);
  const std::vector<std::string> shown = Shown(user_.boxes_asked().size(), errors);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().rfind("Unable to update bank account STDLESOTHO.  ", 0), 0u) << shown.back();
  EXPECT_TRUE(Usable(*s, framework::kSaveButton));
  EXPECT_NE(Stored("QM0106", {{"BANKFORMAT", "STDLESOTHO"}}, "FORMATDESC"), "Changed");
  s->before_write = nullptr;
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(Stored("QM0106", {{"BANKFORMAT", "STDLESOTHO"}}, "FORMATDESC"), "Changed");
  EXPECT_FALSE(Usable(*s, framework::kSaveButton));

  Type(*s, kFmtKey, "NEWFMT");
  TypeCell(*s, s->lines_grid().blank_row(), "FIELDDATA", "1");
  TypeCell(*s, 1, "FIELDLEN", "8");
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(Stored("QM0106", {{"BANKFORMAT", "NEWFMT"}}, "BANKFORMAT"), "NEWFMT")
      << ::testing::PrintToString(Shown());
  EXPECT_EQ(Lines("NEWFMT", "H"), 1);
  EXPECT_EQ(s->state(), RecordScreen::RecordState::kStored);
}

// Delete asks even when the format is not stored (any more): then nothing
// is deleted and New does not run. A stored format goes with its lines.
TEST_F(EftFormats, DeleteAsksAndRemovesOnlyAStoredFormat) {
  EftFormatsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Type(*s, kFmtKey, "NETBUSSEC");
  Script({{"open", "QM0106"}, {"put", "QM0106", "BANKFORMAT", "NETBUSSEC"}, {"read", "QM0106"},
          {"delete", "QM0106"}, {"post", "QM0106"}});
  ASSERT_EQ(Formats(), 1);
  user_.AnswerBox(ui::kAnswerYes);
  Click(*s, kDeleteButton);
  EXPECT_EQ(user_.boxes_asked().back().prompt,
            "Are you sure you want to delete the EFT Bank Setup for Bank Code NETBUSSEC?");
  EXPECT_EQ(Trimmed(Text(*s, kFmtKey)), "NETBUSSEC");
  EXPECT_EQ(s->current_code(), "NETBUSSEC");
  EXPECT_EQ(Formats(), 1);

  Type(*s, kFmtKey, "STDLESOTHO");
  user_.AnswerBox(ui::kAnswerNo);
  Click(*s, kDeleteButton);
  EXPECT_EQ(Formats(), 1);
  user_.AnswerBox(ui::kAnswerYes);
  Click(*s, kDeleteButton);
  EXPECT_EQ(Formats(), 0) << ::testing::PrintToString(Shown());
  EXPECT_EQ(Lines("STDLESOTHO", "D"), 0);
  EXPECT_EQ(s->state(), RecordScreen::RecordState::kNone);
  EXPECT_EQ(Trimmed(Text(*s, kFmtKey)), "");
}

// Add New Formats: No changes nothing; Yes adds the catalogue's missing
// formats with their lines and leaves every stored format as it was; a run
// that fails says so and changes nothing.
TEST_F(EftFormats, AddNewFormatsAddsOnlyWhatIsMissing) {
  StoreMyFormat({{"1", "", "", "8", "0"}});
  // STDLESOTHO deleted with its lines, NETBUSSEC edited.
  std::vector<std::vector<std::string>> steps = {
      {"open", "QM0106"}, {"put", "QM0106", "BANKFORMAT", "STDLESOTHO"}, {"read", "QM0106"},
      {"delete", "QM0106"}, {"post", "QM0106"}, {"open", "QM0107"}};
  for (const char* count : {"10", "20", "30", "40", "50"}) {
    steps.push_back({"put", "QM0107", "BANKFORMAT", "STDLESOTHO"});
    steps.push_back({"put", "QM0107", "FIELDTYPE", "D"});
    steps.push_back({"put", "QM0107", "FIELDCNT", count});
    steps.push_back({"read", "QM0107"});
    steps.push_back({"delete", "QM0107"});
  }
  for (std::vector<std::string> step : std::vector<std::vector<std::string>>{
           {"post", "QM0107"}, {"put", "QM0106", "BANKFORMAT", "NETBUSSEC"}, {"read", "QM0106"},
           {"put", "QM0106", "FORMATDESC", "Edited"}, {"update", "QM0106"}, {"post", "QM0106"}}) {
    steps.push_back(step);
  }
  Script(steps);
  ASSERT_EQ(Lines("STDLESOTHO", "D"), 0);
  ASSERT_EQ(Formats(), 2);
  EftFormatsScreen* s = Open();
  ASSERT_NE(s, nullptr);

  host::testing::TempDir dir("qm-eft-bad");
  const std::string bad = (dir.path() / "bad.tsv").string();
  std::ofstream(bad) << "F\tGOODBANK\n?\tbroken row\n";
  ::setenv("QM_EFT_CATALOGUE", bad.c_str(), 1);
  const std::size_t errors = user_.errors_shown().size();
  user_.AnswerBox(ui::kAnswerYes);
  Click(*s, "mnuFile_Process");
  EXPECT_EQ(user_.boxes_asked().back().prompt, "Do you want to run the process to add bank formats? ");
  const std::vector<std::string> failed = Shown(user_.boxes_asked().size(), errors);
  EXPECT_NE(std::find(failed.begin(), failed.end(), "Bank formats were not added successfully."),
            failed.end())
      << ::testing::PrintToString(failed);
  EXPECT_EQ(Formats(), 2);
  ::unsetenv("QM_EFT_CATALOGUE");

  user_.AnswerBox(ui::kAnswerNo);
  Click(*s, "mnuFile_Process");
  EXPECT_EQ(Formats(), 2);

  user_.AnswerBox(ui::kAnswerYes);
  user_.AnswerBox(ui::kAnswerOk);
  Click(*s, "mnuFile_Process");
  EXPECT_EQ(Formats(), 3) << ::testing::PrintToString(Shown());
  EXPECT_EQ(Stored("QM0106", {{"BANKFORMAT", "STDLESOTHO"}}, "FORMATDESC"), "Standard Lesotho Bank");
  EXPECT_EQ(Lines("STDLESOTHO", "D"), 5);
  EXPECT_EQ(Stored("QM0106", {{"BANKFORMAT", "NETBUSSEC"}}, "FORMATDESC"), "Edited");
  EXPECT_EQ(Stored("QM0106", {{"BANKFORMAT", "MYFMT"}}, "FORMATDESC"), "Mine");
  EXPECT_EQ(Lines("MYFMT", "H"), 1);
}

// Which cells of a line take typing, by item; an empty date mask takes the
// header's mask and length when its cell is entered.
TEST_F(EftFormats, TheCellsOfALineFollowItsItem) {
  StoreMyFormat({{"23", "", "", "5", "0"},
                 {"23", "", "DDMMYY", "6", "0"},
                 {"34", "Kept", "", "4", "0"},
                 {"35", "Mine", "", "4", "0"},
                 {"55", "", "", "8", "0"},
                 {"61", "", "", "4", "0"},
                 {"1", "", "", "8", "1"},
                 {"2", "", "", "8", "0"}});
  // A line numbered 0 (no view numbers one so) is never shown.
  {
    std::unique_ptr<host::db::Database> db;
    ASSERT_EQ(host::db::Database::Open(on_->path(), &db), 0);
    std::int64_t changed = 0;
    ASSERT_EQ(host::db::ExecuteSql(*db, "UPDATE QMYPFMTD SET FIELDCNT = ? WHERE FIELDCNT = ?",
                                   {std::int64_t{0}, std::int64_t{80}}, &changed),
              0)
        << db->last_error();
    ASSERT_EQ(changed, 1);
  }
  EftFormatsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Type(*s, kFmtKey, "MYFMT");
  ASSERT_EQ(s->line_type(), "H") << ::testing::PrintToString(Shown());
  ASSERT_EQ(s->lines_grid().RowCount() - 1, 7);
  struct Case {
    int row;
    bool own, divider, increment, mask, append;
  };
  const Case cases[] = {{1, false, false, false, true, false}, {2, false, false, false, true, false},
                        {3, false, false, true, false, false}, {4, true, false, false, false, false},
                        {5, false, false, false, true, false}, {6, false, false, true, false, false},
                        {7, false, true, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(Enters(*s, c.row, "OPTFIELD1"), c.own);
    EXPECT_EQ(Enters(*s, c.row, "FLDDIVIDER"), c.divider);
    EXPECT_EQ(Enters(*s, c.row, "TOTHDRFTRS"), c.increment);
    EXPECT_EQ(Enters(*s, c.row, "FMTDATE"), c.mask);
    EXPECT_EQ(Enters(*s, c.row, "SWAPPEND"), c.append);
    EXPECT_TRUE(Enters(*s, c.row, "FIELDLEN"));
  }
  // Rows 1 and 5 had no mask: the header's and its length; row 2 kept its.
  EXPECT_EQ(Cell(*s, 1, "FMTDATE"), "YYYY/MM/DD");
  EXPECT_EQ(Cell(*s, 1, "FIELDLEN"), "10");
  EXPECT_EQ(Cell(*s, 5, "FMTDATE"), "YYYY/MM/DD");
  EXPECT_EQ(Cell(*s, 2, "FMTDATE"), "DDMMYY");
  EXPECT_EQ(Cell(*s, 2, "FIELDLEN"), "6");
  EXPECT_TRUE(Usable(*s, framework::kSaveButton));

  // The item's caption shows; 34 to 35 keeps the description, 35 to 34
  // blanks it; a caption typed puts its code.
  const std::string own_caption = s->ds("dsQMYPFMTD").Presentation("FIELDDATA").list[35].second;
  EXPECT_EQ(s->lines_grid().CellText(4, Col(*s, "FIELDDATA")), own_caption);
  TypeCell(*s, 3, "FIELDDATA", own_caption);
  EXPECT_EQ(Cell(*s, 3, "FIELDDATA"), "35");
  EXPECT_EQ(Cell(*s, 3, "OPTFIELD1"), "Kept");
  TypeCell(*s, 4, "FIELDDATA", "34");
  EXPECT_EQ(Cell(*s, 4, "OPTFIELD1"), "");
  // The append column toggles on a click.
  EXPECT_EQ(s->lines_grid().CellText(7, Col(*s, "SWAPPEND")), "Yes");
  user_.Cell(kFmtGrid, ui::CellAction::kClick, 7, Col(*s, "SWAPPEND"), {}, s->control().window());
  desktop_.DoEvents();
  EXPECT_EQ(s->lines_grid().CellText(7, Col(*s, "SWAPPEND")), "No");

  // An item the view refuses: its message, the cell back to the line's.
  const std::size_t errors = user_.errors_shown().size();
  TypeCell(*s, 6, "FIELDDATA", "999");
  EXPECT_FALSE(Shown(user_.boxes_asked().size(), errors).empty());
  EXPECT_EQ(Cell(*s, 6, "FIELDDATA"), "61");

  Click(*s, framework::kSaveButton);
  auto stored = [&](const char* count, const char* field) {
    return Stored("QM0107", {{"BANKFORMAT", "MYFMT"}, {"FIELDTYPE", "H"}, {"FIELDCNT", count}}, field);
  };
  EXPECT_EQ(stored("10", "FMTDATE"), "YYYY/MM/DD");
  EXPECT_EQ(stored("10", "FIELDLEN"), "10");
  EXPECT_EQ(stored("30", "FIELDDATA"), "35");
  EXPECT_EQ(stored("30", "OPTFIELD1"), "Kept");
  EXPECT_EQ(stored("40", "OPTFIELD1"), "");
  EXPECT_EQ(stored("70", "SWAPPEND"), "0");
}

// The selector shows one line type at a time; leaving a type with unsaved
// lines asks, and Cancel still shows the type chosen.
TEST_F(EftFormats, TheLineTypeSelectorAsksOverUnsavedLines) {
  StoreMyFormat({{"1", "", "", "8", "0"}, {"2", "", "", "8", "0"}});
  EftFormatsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Type(*s, kFmtKey, "MYFMT");
  EXPECT_EQ(s->lines_grid().RowCount() - 1, 2);
  PickType(*s, 1);
  EXPECT_EQ(s->line_type(), "D");
  ASSERT_EQ(s->lines_grid().RowCount() - 1, 1);
  const std::size_t boxes = user_.boxes_asked().size();
  TypeCell(*s, 1, "FIELDLEN", "12");
  user_.AnswerBox(ui::kAnswerCancel);
  PickType(*s, 2);
  ASSERT_EQ(user_.boxes_asked().size(), boxes + 1);
  EXPECT_EQ(user_.boxes_asked().back().prompt, "Do you want to save changes to bank account MYFMT?");
  EXPECT_EQ(s->line_type(), "T");
  EXPECT_EQ(Cell(*s, 1, "FIELDDATA"), "2");
  EXPECT_TRUE(Usable(*s, framework::kSaveButton));
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(Stored("QM0107", {{"BANKFORMAT", "MYFMT"}, {"FIELDTYPE", "D"}, {"FIELDCNT", "10"}},
                   "FIELDLEN"),
            "12");
}

// The delimiter follows the format's type: shown on load for every type
// but fixed width, shown when chosen only for the delimited type.
TEST_F(EftFormats, TheDelimiterFollowsTheFormatType) {
  Script({{"open", "QM0106"}, {"init", "QM0106"}, {"put", "QM0106", "BANKFORMAT", "CSVFMT"},
          {"put", "QM0106", "FORMATTYPE", "2"}, {"insert", "QM0106"}, {"post", "QM0106"}});
  EftFormatsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  const auto types = s->ds("dsQMYPFMTH").Presentation("FORMATTYPE").list;
  Type(*s, kFmtKey, "CSVFMT");
  EXPECT_TRUE(Usable(*s, "fecQMYPFMTH_FORMATDELM"));
  struct Case {
    int type;
    bool shown;
  };
  for (const Case& c : {Case{1, true}, Case{2, false}, Case{0, false}}) {
    SCOPED_TRACE(c.type);
    Type(*s, "fecQMYPFMTH_FORMATTYPE", types[c.type].second);
    EXPECT_EQ(s->control().Item("fecQMYPFMTH_FORMATDELM").EffectiveVisible(), c.shown);
  }
}

// Print opens YP4100 with the bank list key holding the code shown (empty
// when none).
TEST_F(EftFormats, PrintOpensThePrintBanksScreenWithTheKey) {
  EftFormatsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Click(*s, "mnuFile_Print");
  Type(*s, kFmtKey, "STDLESOTHO");
  Click(*s, "mnuFile_Print");
  const std::vector<std::string> opened = Launched();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0],
            "YP4100 P_85;ypprbank;{YPBankAccounts.BankCode};Yarrowpay Formats;Yarrowpay Formats;"
            ";12;true;QMBANK;YP5100");
  EXPECT_EQ(opened[1],
            "YP4100 P_85;ypprbank;{YPBankAccounts.BankCode};Yarrowpay Formats;Yarrowpay Formats;"
            "STDLESOTHO;12;true;QMBANK;YP5100");
}

// The program's right opens the screen; import and export each take their
// own right.
TEST_F(EftFormats, RightsOpenTheScreenAndEnableImportAndExport) {
  const std::size_t errors = user_.errors_shown().size();
  user_.AnswerBox(ui::kAnswerOk);
  EXPECT_EQ(Open({}, "CLERK"), nullptr);
  EXPECT_EQ(Shown(user_.boxes_asked().size(), errors),
            std::vector<std::string>{"You do not have sufficient rights to use this program."});
  SetRight("CLERK", "YP5100", true);
  EftFormatsScreen* s = Open({}, "CLERK");
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(MenuEnabled(*s, "mnuFile_Import"));
  EXPECT_FALSE(MenuEnabled(*s, "mnuFile_Export"));
  s->CloseUIApp();
  SetRight("CLERK", "QMEXPORT", true);
  s = Open({}, "CLERK");
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(MenuEnabled(*s, "mnuFile_Import"));
  EXPECT_TRUE(MenuEnabled(*s, "mnuFile_Export"));
}

// A format exported and imported into a second sample company is the same
// format, lines included; a code holding a quote matches only itself.
TEST_F(EftFormats, AFormatExportedAndImportedElsewhereIsEqual) {
  StoreMyFormat({{"23", "", "DDMMYY", "6", "0"}, {"35", "Own \"quoted\"", "", "4", "1"}});
  host::testing::TempDir dir("qm-eft-export");
  desktop_.set_file_folders({dir.path().string()});
  const std::string file = (dir.path() / "formats.csv").string();
  EftFormatsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Type(*s, kFmtKey, "MYFMT");
  const std::string text = ExportTo(*s, file);
  ASSERT_NE(text.find("MYFMT"), std::string::npos) << text;
  s->CloseUIApp();
  host_.reset();
  sign_on_.reset();

  const std::vector<const char*> fields = {"FIELDDATA", "FIELDLEN", "OPTFIELD1", "FMTDATE",
                                           "SWAPPEND"};
  auto lines = [&] {
    std::vector<std::vector<std::string>> all;
    for (const auto& [type, count] : std::vector<std::pair<const char*, const char*>>{
             {"H", "10"}, {"H", "20"}, {"D", "10"}, {"T", "10"}}) {
      all.push_back(StoredFields("QM0107", {{"BANKFORMAT", "MYFMT"}, {"FIELDTYPE", type},
                                            {"FIELDCNT", count}},
                                 fields));
    }
    all.push_back(StoredFields("QM0106", {{"BANKFORMAT", "MYFMT"}}, {"FORMATDESC", "FMTDATE"}));
    return all;
  };
  const auto first = lines();
  host::testing::TestCompany second{SampleCompanyCopy};
  on_ = &second;
  {
    auto on = on_->SignOn();
    std::string why;
    ASSERT_TRUE(testing::PrepareOptionsCompany(on->client, &why)) << why;
  }
  ASSERT_EQ(Stored("QM0106", {{"BANKFORMAT", "MYFMT"}}, "BANKFORMAT"), "<none>");
  s = Open();
  ASSERT_NE(s, nullptr);
  ImportFrom(*s, file);
  EXPECT_EQ(lines(), first) << ::testing::PrintToString(Shown());
  s->CloseUIApp();
  host_.reset();
  sign_on_.reset();
  on_ = &company_;

  // A quoted code's lines are its own.
  Script({{"open", "QM0106"}, {"init", "QM0106"}, {"put", "QM0106", "BANKFORMAT", "MY\"FMT"},
          {"insert", "QM0106"}, {"post", "QM0106"}});
  s = Open();
  ASSERT_NE(s, nullptr);
  Type(*s, kFmtKey, "MY\"FMT");
  EXPECT_EQ(s->state(), RecordScreen::RecordState::kStored);
  EXPECT_TRUE(s->lines_grid().Empty());
}

}  // namespace
}  // namespace screens::setup
