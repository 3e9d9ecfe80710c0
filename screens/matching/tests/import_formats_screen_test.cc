// The import formats screen QM6205 through the UI model on the sample
// company: the first-run load, the two modes by object key, the header's
// visibility rules, Save and its question, the record-type list's rules and
// the Details dialog, and a reload that fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "catalogue_desk.h"
#include "host/testing/chosen_file.h"
#include "host/ui/field_edit.h"
#include "screens/matching/import_formats_screen.h"
#include "screens/matching/record_types.h"

namespace screens::matching {
namespace {

using namespace testing;

class ImportFormats : public CatalogueDesk {
 protected:
  std::unique_ptr<ImportFormatsScreen> Open(const std::string& key = "") {
    return CatalogueDesk::Open<ImportFormatsScreen>("AccpacQM6205", key);
  }
  // A screen on a company whose catalogue is loaded (the first-run notice
  // seen and done with).
  std::unique_ptr<ImportFormatsScreen> Loaded(const std::string& key = "") {
    if (!loaded_) {
      Open()->CloseUIApp();
      loaded_ = true;
    }
    return Open(key);
  }
  static int Format(ImportFormatsScreen& s) { return s.formats().FieldValue("BANKNO").Int(); }
  // The first row of the list whose import rule is `rule`; 0 when none.
  static int RowWithRule(ImportFormatsScreen& s, int rule) {
    ui::ViewGrid& g = s.record_types();
    for (int r = 1; r <= g.RowCount(); ++r)
      if (std::atoi(g.FieldText(r, g.ColumnOf("IMPRULES")).c_str()) == rule) return r;
    return 0;
  }
  // A format of the catalogue with record types.
  int FormatWithRecordTypes(ImportFormatsScreen&) {
    FindMarks();
    return std::atoi(first_record_type_.first.c_str());
  }

  bool loaded_ = false;
};

TEST_F(ImportFormats, AFirstRunLoadsTheCatalogueAndShowsFormatOne) {
  auto s = Open();
  EXPECT_EQ(Shown(), (std::vector<std::string>{kFirstRun, kLoaded}));
  EXPECT_EQ(Format(*s), 1);
  EXPECT_FALSE(s->fixed_format().has_value());
  for (const char* frame : {"frameVerify", "frameGeneral", "frameFields", "frameDetail"})
    EXPECT_TRUE(Usable(s->control(), frame)) << frame;
  EXPECT_FALSE(Usable(s->control(), framework::kSaveButton));
  s->CloseUIApp();
  // Once loaded, no notice again.
  auto again = Open();
  EXPECT_EQ(Shown().size(), 2u);
}

TEST_F(ImportFormats, TheObjectKeyChoosesTheMode) {
  struct Case {
    const char* key;
    int format;           // shown
    bool fixed;           // single-format mode
    bool fields_frame;    // the Fields and Lengths frame usable
  };
  for (const Case& c : {Case{"p_zqbkdt17", 17, true, true}, Case{"P_ZQBKDT999", 999, true, true},
                        Case{"OTHER17", 1, false, false}, Case{"P_ZQBKDTx1", 1, false, false}}) {
    SCOPED_TRACE(c.key);
    auto s = Loaded(c.key);
    EXPECT_EQ(Format(*s), c.format);
    EXPECT_EQ(s->fixed_format().has_value(), c.fixed);
    EXPECT_FALSE(Usable(s->control(), "frameVerify"));
    EXPECT_FALSE(Usable(s->control(), "frameGeneral"));
    EXPECT_EQ(Usable(s->control(), "frameFields"), c.fields_frame);
    EXPECT_EQ(Usable(s->control(), "frameDetail"), c.fixed);
    EXPECT_EQ(Usable(s->control(), "fecQMZQBK_BANKNO"), !c.fixed);
    if (c.fixed) {
      EXPECT_TRUE(Usable(s->control(), "fecQMZQBK_FMTDATE"));
      for (const char* other : {"fecQMZQBK_OFFDATE", "fecQMZQBK_LENDATE", "fecQMZQBK_OFFREF"})
        EXPECT_FALSE(Usable(s->control(), other)) << other;
      EXPECT_TRUE(s->record_types().Get("ReadOnly").Bool());
      EXPECT_FALSE(Usable(s->control(), "mnuFile_ResetNumbers"));
    }
    s->CloseUIApp();
  }
}

TEST_F(ImportFormats, ANumberChoosesItsFormatAndAMissingOneTheLast) {
  auto s = Loaded();
  Type(*s, "fecQMZQBK_BANKNO", "17");
  EXPECT_EQ(Format(*s), 17);
  const std::string name17 = s->formats().FieldValue("FMTNAME").Text();
  EXPECT_EQ(s->control().Item("fecQMZQBK_FMTNAME").Get("Value").Text(), name17);
  Type(*s, "fecQMZQBK_BANKNO", "30000");
  const int last = Format(*s);  // the catalogue's last
  EXPECT_GT(last, 17);
  EXPECT_EQ(Count("QM0049", "BANKNO > " + std::to_string(last)), 0);
  // Format 0 and a number that does not parse leave the screen as it was.
  for (const char* typed : {"0", "abc"}) {
    Type(*s, "fecQMZQBK_BANKNO", typed);
    EXPECT_EQ(Format(*s), last) << typed;
  }
  EXPECT_FALSE(Usable(s->control(), framework::kSaveButton));
}

TEST_F(ImportFormats, TheTransactionCodeOptionShowsItsOwnField) {
  auto s = Loaded();
  struct Case {
    const char* value;
    bool end_range, trim;
  };
  for (const Case& c : {Case{"5", true, false}, Case{"4", false, true}, Case{"0", false, false},
                        Case{"2", false, false}}) {
    SCOPED_TRACE(c.value);
    Type(*s, "fecQMZQBK_FORMATTRAN", c.value);
    EXPECT_EQ(s->control().Item("fecQMZQBK_ENDTRAN3").EffectiveVisible(), c.end_range);
    EXPECT_EQ(s->control().Item("fecQMZQBK_LENTRIMTRN").EffectiveVisible(), c.trim);
  }
  EXPECT_TRUE(Usable(s->control(), framework::kSaveButton));
}

// The verify value takes any 30 characters, the negative ranges' codes at
// most four digits; what does not fit is refused with a message.
TEST_F(ImportFormats, TheMaskedFieldsTakeOnlyWhatFitsTheirMasks) {
  auto s = Loaded();
  struct Case {
    const char* control;
    const char* field;
    const char* typed;
    bool taken;
  };
  for (const Case& c : {Case{"fecQMZQBK_STARTTRAN1", "STARTTRAN1", "400", true},
                        Case{"fecQMZQBK_ENDTRAN1", "ENDTRAN1", "12345", false},
                        Case{"fecQMZQBK_STARTTRAN2", "STARTTRAN2", "4A", false},
                        Case{"fecQMZQBK_ENDTRAN2", "ENDTRAN2", "9999", true},
                        Case{"fecQMZQBK_CHKFMTVALID", "CHKFMTVALD", "Any text: 1-2", true}}) {
    SCOPED_TRACE(c.typed);
    const std::string was = s->formats().FieldValue(c.field).Text();
    const std::size_t shown = Shown().size();
    Type(*s, c.control, c.typed);
    const std::string now = s->formats().FieldValue(c.field).Text();
    EXPECT_EQ(now, c.taken ? std::string(c.typed) : was);
    EXPECT_EQ(Shown().size(), shown + (c.taken ? 0 : 1));
    if (!c.taken) EXPECT_NE(Shown().back().find("does not match its format."), std::string::npos);
  }
}

TEST_F(ImportFormats, CancelToTheSaveQuestionKeepsTheChangesAndYesSavesThem) {
  auto s = Loaded();
  Type(*s, "fecQMZQBK_FMTDATE", "DDMMYY");
  ASSERT_TRUE(Usable(s->control(), framework::kSaveButton));
  user_.AnswerBox(ui::kAnswerCancel);
  Click(*s, framework::kCloseButton);
  EXPECT_TRUE(s->UIAppIsOpen());
  ASSERT_EQ(user_.boxes_asked().size(), 1u);
  EXPECT_EQ(user_.boxes_asked()[0].prompt,
            "Do you want to save changes to Bank Format " +
                s->formats().FieldValue("FMTNAME").Text() + "?");
  EXPECT_EQ(s->formats().FieldValue("FMTDATE").Text(), "DDMMYY");
  EXPECT_TRUE(Usable(s->control(), framework::kSaveButton));
  user_.AnswerBox(ui::kAnswerYes);
  Click(*s, framework::kCloseButton);
  EXPECT_FALSE(s->UIAppIsOpen());
  EXPECT_EQ(Stored("QM0049", {{"BANKNO", "1"}}, "FMTDATE"), "DDMMYY");
}

// The format locked by another user: the view refuses the header's update,
// and the record types changed with it stay unwritten.
TEST_F(ImportFormats, ARefusedHeaderUpdatePostsNoRecordType) {
  auto s = Loaded();
  const int format = FormatWithRecordTypes(*s);
  ASSERT_GT(format, 0);
  Type(*s, "fecQMZQBK_BANKNO", std::to_string(format));
  ui::ViewGrid& g = s->record_types();
  ASSERT_FALSE(g.Empty());
  ASSERT_TRUE(g.SelectRow(1));
  const Key row = {{"BANKNO", std::to_string(format)},
                   {"CNTBANK", s->details().FieldValue("CNTBANK").Text()}};
  const std::string length = Stored("QM0062", row, "LENDATE");
  const std::string typed = length == "7" ? "8" : "7";
  Type(*s, "fecQMZQBK_FMTDATE", "YYMMDD");
  Cell(*s, "avlcQMZQBKDT", ui::CellAction::kType, 1, g.ColumnOf("LENDATE"), typed);
  // Another user holds the format locked while this one saves.
  auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
  host::client::View header;
  ASSERT_TRUE(on->client.Open("QM0049", &header).ok());
  ASSERT_TRUE(header.Put("BANKNO", std::to_string(format)).ok());
  ASSERT_TRUE(header.Run(QM_OP_READ_LOCK).ok());
  Click(*s, framework::kSaveButton);
  header.Close();
  EXPECT_FALSE(user_.errors_shown().empty());
  EXPECT_EQ(Stored("QM0062", row, "LENDATE"), length);
  EXPECT_TRUE(Usable(s->control(), framework::kSaveButton));
}

TEST(RecordTypeRules, TheListRefusesByImportRule) {
  struct Case {
    int rule;
    const char* field;
    bool refused;
  };
  for (const Case& c : {Case{0, "RECORDTYPE", true}, Case{0, "TRANSCODE", true},
                        Case{0, "OFFREF", true}, Case{0, "MIDDSC2LEN", true},
                        Case{0, "SWSKIPREC", true}, Case{0, "OFFDATE", false},
                        Case{0, "OFFAMOUNTD", false}, Case{0, "LENREF", false},
                        Case{1, "TRANSCODE", false}, Case{1, "LENDESC2", true},
                        Case{1, "LENDATE", false}, Case{3, "OFFREF", false},
                        Case{3, "OFFSIGN", true}, Case{4, "SWNEGAMT", false},
                        Case{5, "LENREF", false}, Case{5, "LENDESC", true},
                        Case{6, "RECORDTYPE", false}, Case{6, "TRANSCODE", true},
                        Case{7, "RECORDTYPE", false}, Case{-1, "TRANSCODE", false}}) {
    EXPECT_EQ(ListRefuses(c.rule, c.field), c.refused) << c.rule << " " << c.field;
  }
}

TEST_F(ImportFormats, TheListAndTheDetailsDialogFollowTheImportRule) {
  auto s = Loaded();
  const int format = FormatWithRecordTypes(*s);
  Type(*s, "fecQMZQBK_BANKNO", std::to_string(format));
  ui::ViewGrid& g = s->record_types();
  ASSERT_FALSE(g.Empty());

  // A rule 0 row: typing refused into the code, taken into the date.
  ASSERT_TRUE(g.SelectRow(1));
  s->details().Put("IMPRULES", ui::Value(0), true);
  s->details().Update();
  g.Refresh();
  for (const auto& [field, taken] :
       std::vector<std::pair<const char*, bool>>{{"TRANSCODE", false}, {"OFFREF", false},
                                                 {"LENDATE", true}, {"LENAMOUNTD", true}}) {
    const std::string was = g.FieldText(1, g.ColumnOf(field));
    Cell(*s, "avlcQMZQBKDT", ui::CellAction::kType, 1, g.ColumnOf(field), "9");
    EXPECT_EQ(g.FieldText(1, g.ColumnOf(field)), taken ? "9" : was) << field;
  }

  // The skip flag toggles 0, 1, 0.
  ASSERT_TRUE(g.SelectRow(1));
  s->details().Put("SWSKIPREC", ui::Value(0), true);
  s->details().Update();
  g.Refresh();
  for (const char* expected : {"1", "0"}) {
    Cell(*s, "avlcQMZQBKDT", ui::CellAction::kClick, 1, g.ColumnOf("SWSKIPREC"));
    EXPECT_EQ(g.FieldText(1, g.ColumnOf("SWSKIPREC")), expected);
  }

  // The dialog on a rule 6 row; 1 typed swaps the two type fields and
  // turns the reference and other frames off; the close box keeps it in
  // the data source only.
  ASSERT_TRUE(g.SelectRow(1));
  const std::string cnt = s->details().FieldValue("CNTBANK").Text();
  const Key key = {{"BANKNO", std::to_string(format)}, {"CNTBANK", cnt}};
  const std::string stored_rule = Stored("QM0062", key, "IMPRULES");
  s->details().Put("IMPRULES", ui::Value(6), true);
  s->details().Update();
  std::vector<std::vector<bool>> seen;
  auto look = [&] {
    ui::Form* d = s->details_dialog();
    ASSERT_NE(d, nullptr);
    seen.push_back({Usable(*d, "fecQMZQBKDT_RECORDTYPE"), Usable(*d, "fecQMZQBKDT_TRANSCODE"),
                    Usable(*d, "frameReference"), Usable(*d, "frameOther")});
  };
  user_.Click("cmdOpen", ui::kNoIndex, s->control().window());
  user_.Call(look);
  user_.Type("fecQMZQBKDT_IMPRULES", "1");
  user_.Call(look);
  user_.Close();
  desktop_.DoEvents();
  EXPECT_EQ(seen, (std::vector<std::vector<bool>>{{true, false, true, true},
                                                  {false, true, false, false}}));
  EXPECT_EQ(Stored("QM0062", key, "IMPRULES"), stored_rule);  // nothing posted yet
  // Close posts what the dialog holds.
  const std::string rule = stored_rule == "2" ? "3" : "2";
  ASSERT_TRUE(g.SelectRow(1));
  user_.Click("cmdOpen", ui::kNoIndex, s->control().window());
  user_.Type("fecQMZQBKDT_IMPRULES", rule);
  user_.Click("cmdClose");
  desktop_.DoEvents();
  EXPECT_EQ(Stored("QM0062", key, "IMPRULES"), rule);
}

TEST_F(ImportFormats, InSingleFormatModeTheDetailsDialogIsLookedAtOnly) {
  auto probe = Loaded();
  const int format = FormatWithRecordTypes(*probe);
  probe->CloseUIApp();
  auto s = Open("P_ZQBKDT" + std::to_string(format));
  ASSERT_FALSE(s->record_types().Empty());
  std::vector<bool> usable;
  user_.Click("cmdOpen", ui::kNoIndex, s->control().window());
  user_.Call([&] {
    ui::Form* d = s->details_dialog();
    ASSERT_NE(d, nullptr);
    for (const char* c : {"frameTypes", "frameSkip", "frameReference", "frameOther",
                          "fecQMZQBKDT_IMPRULES"})
      usable.push_back(Usable(*d, c));
  });
  user_.Click("cmdClose");
  desktop_.DoEvents();
  EXPECT_EQ(usable, std::vector<bool>(5, false));
}

// A reload whose catalogue cannot be read: the formats and record types
// the company has stay as they were.
TEST_F(ImportFormats, AFailedReloadLeavesTheFormatsAsTheyWere) {
  auto s = Loaded();
  FindMarks();
  Mark();
  WithoutCatalogue([&] {
    user_.AnswerBox(ui::kAnswerYes);
    Click(*s, "mnuFile_ResetNumbers");
  });
  ASSERT_FALSE(Shown().empty());
  EXPECT_EQ(Shown().back(), kNotLoaded);
  ExpectMarked();
  EXPECT_NE(Stored("QM0049", {{"BANKNO", "225"}}, "FMTNAME"), "(none)");
  EXPECT_EQ(user_.boxes_asked().back().prompt,
            "Do you want to run the process to add new bank formats? This function will not "
            "affect existing settings and defaults.");
  // No to the question reloads nothing.
  const std::size_t shown = Shown().size();
  user_.AnswerBox(ui::kAnswerNo);
  Click(*s, "mnuFile_ResetNumbers");
  EXPECT_EQ(Shown().size(), shown);
  ExpectMarked();
}

// File > Export writes the formats with their record types and File >
// Import puts them back over edited ones; a changed format is asked about
// first and Cancel transfers nothing; single-format mode offers neither.
TEST_F(ImportFormats, ExportAndImportCarryTheFormatsWithTheirRecordTypes) {
  auto s = Loaded();
  FindMarks();
  host::testing::TempDir dir;
  desktop_.set_file_folders({dir.path().string()});
  const std::string file = (dir.path() / "formats.txt").string();

  Type(*s, "fecQMZQBK_FMTDATE", "DDMMYY");
  user_.AnswerBox(ui::kAnswerCancel);
  Click(*s, "mnuFile_Export");
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(s->formats().FieldValue("FMTDATE").Text(), "DDMMYY");
  user_.AnswerBox(ui::kAnswerNo);
  user_.AnswerDialog(host::testing::ChosenFile(file));
  Click(*s, "mnuFile_Export");
  const std::string text = host::testing::FileText(file);
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.find(Stored("QM0049", {{"BANKNO", "225"}}, "FMTNAME")), std::string::npos);

  // Edited after the export: the import gives the exported settings back.
  const std::string account = Stored("QM0049", {{"BANKNO", "1"}}, "BANKACCT");
  const Key row = {{"BANKNO", first_record_type_.first}, {"CNTBANK", first_record_type_.second}};
  const std::string skip = Stored("QM0062", row, "SKIPVALUE");
  Mark();
  user_.AnswerDialog(host::testing::ChosenFile(file));
  Click(*s, "mnuFile_Import");
  EXPECT_EQ(Stored("QM0049", {{"BANKNO", "1"}}, "BANKACCT"), account);
  EXPECT_EQ(Stored("QM0062", row, "SKIPVALUE"), skip);
  s->CloseUIApp();

  auto fixed = Open("P_ZQBKDT1");
  for (const char* item : {"mnuFile_Import", "mnuFile_Export"})
    EXPECT_FALSE(Usable(fixed->control(), item)) << item;
}

}  // namespace
}  // namespace screens::matching
