// The Source Codes screen QM4300 through the UI model on the sample company
// (source codes AP, AR, PR, BK and VD; tax group ONT of the authorities GST
// and PST): opened by the desktop host as qmdesk opens it, driven by the
// scripted user; the screens it launches are stubs that record their keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/testing/temp_dir.h"
#include "host/ui/field_edit.h"
#include "setup_screen_fixture.h"
#include "screens/setup/source_codes_screen.h"

namespace screens::setup {
namespace {

namespace ui = host::ui;

constexpr char kSrceKey[] = "fecQMSRCE_SRCECODE";
constexpr char kSrceTabs[] = "tabTaxDefaults";

class SourceCodes : public testing::SetupScreenTest {
 protected:
  SourceCodesScreen* Open(const std::string& key = {}, const std::string& user = "ADMIN") {
    return OpenScreen<SourceCodesScreen>("AccpacQM4300", {"QM4920", "QM4930"}, user, key);
  }
  // The options' default tax group (stored in the options record the
  // activation made).
  void SetTaxGroup(const std::string& group) {
    Script({{"open", "QM0001"}, {"read", "QM0001"}, {"put", "QM0001", "DEFBANK", "TDBANK"},
            {"put", "QM0001", "DFTAXGROUP", group}, {"update", "QM0001"}, {"post", "QM0001"}});
  }
  std::string SaveCaption(SourceCodesScreen& s) {
    return s.control().Item(framework::kSaveButton).Get(ui::props::kCaption).Text();
  }
};

// A code not stored yet: the add caption, Save inserts it and the caption
// turns to Save.
TEST_F(SourceCodes, ANewCodeIsAddedOnSaveAndThenShowsTheSaveCaption) {
  SetTaxGroup("ONT");
  SourceCodesScreen* s = Open();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->state(), RecordScreen::RecordState::kNone);
  EXPECT_FALSE(Usable(*s, "fecQMSRCE_SRCEDESC"));
  Type(*s, kSrceKey, "CK");
  ASSERT_EQ(s->state(), RecordScreen::RecordState::kNew);
  EXPECT_EQ(SaveCaption(*s), "&Add");
  EXPECT_TRUE(Usable(*s, framework::kSaveButton));
  EXPECT_FALSE(Usable(*s, kDeleteButton));
  Type(*s, "fecQMSRCE_SRCEDESC", "Cheques");
  Type(*s, "fecQMSRCE_DFLTDESC", "Cheque payment");
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(Stored("QM0004", {{"SRCECODE", "CK"}}, "SRCEDESC"), "Cheques");
  EXPECT_EQ(Stored("QM0004", {{"SRCECODE", "CK"}}, "DFLTDESC"), "Cheque payment");
  EXPECT_EQ(s->state(), RecordScreen::RecordState::kStored);
  EXPECT_EQ(SaveCaption(*s), "&Save");
  EXPECT_FALSE(Usable(*s, framework::kSaveButton));
  EXPECT_TRUE(Usable(*s, kDeleteButton));
}

// Another session adds the code first: the insert is refused, 21008 names
// the code and the typed record stays to be saved.
TEST_F(SourceCodes, ARefusedInsertKeepsTheRecordWithSaveEnabled) {
  SetTaxGroup("ONT");
  SourceCodesScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Type(*s, kSrceKey, "CK");
  Type(*s, "fecQMSRCE_SRCEDESC", "Cheques");
  Script({{"open", "QM0004"}, {"init", "QM0004"}, {"put", "QM0004", "SRCECODE", "CK"},
          {"put", "QM0004", "SRCEDESC", "Added elsewhere"}, {"insert", "QM0004"},
          {"post", "QM0004"}});
  const std::size_t errors = user_.errors_shown().size();
  Click(*s, framework::kSaveButton);
  const std::vector<std::string> shown = Shown(user_.boxes_asked().size(), errors);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "Unable to update source code CK.");
  EXPECT_EQ(Stored("QM0004", {{"SRCECODE", "CK"}}, "SRCEDESC"), "Added elsewhere");
  EXPECT_TRUE(Usable(*s, framework::kSaveButton));
  EXPECT_EQ(Trimmed(Text(*s, "fecQMSRCE_SRCEDESC")), "Cheques");
}

// Cancel at the question after another code was typed: the code left is
// back in the key field, still to be added.
TEST_F(SourceCodes, CancelAtTheQuestionPutsTheCodeBackStillToBeAdded) {
  SetTaxGroup("ONT");
  SourceCodesScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Type(*s, kSrceKey, "CK");
  Type(*s, "fecQMSRCE_SRCEDESC", "Cheques");
  user_.AnswerBox(ui::kAnswerCancel);
  const std::size_t asked = user_.boxes_asked().size();
  Type(*s, kSrceKey, "AP");
  ASSERT_EQ(user_.boxes_asked().size(), asked + 1);
  EXPECT_EQ(user_.boxes_asked()[asked].prompt, "Do you want to add source code CK?");
  EXPECT_EQ(user_.boxes_asked()[asked].style,
            ui::kBoxYesNoCancel | ui::kBoxQuestion | ui::kBoxDefaultButton2);
  EXPECT_EQ(Trimmed(Text(*s, kSrceKey)), "CK");
  EXPECT_EQ(SaveCaption(*s), "&Add");
  EXPECT_TRUE(Usable(*s, framework::kSaveButton));
  EXPECT_EQ(Trimmed(Text(*s, "fecQMSRCE_SRCEDESC")), "Cheques");
  EXPECT_EQ(Stored("QM0004", {{"SRCECODE", "CK"}}, "SRCECODE"), "<none>");
}

// Two authorities give two rows on each tab; the second row's switch changes
// only its own side's field.
TEST_F(SourceCodes, EachTabShowsTheGroupsAuthoritiesAndTogglesItsOwnField) {
  SetTaxGroup("ONT");
  struct Case {
    int tab;
    const char* suffix;
    const char* toggled;
    const char* other;
  };
  const Case cases[] = {{0, "_PU", "PUTXINCL2", "SATXINCL2"}, {1, "_SA", "SATXINCL2", "PUTXINCL2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toggled);
    SourceCodesScreen* s = Open();
    ASSERT_NE(s, nullptr);
    Type(*s, kSrceKey, "AP");
    ASSERT_EQ(s->state(), RecordScreen::RecordState::kStored);
    Type(*s, "fecQMSRCE_DFTAXCLASS", s->ds("dsQMSRCE").Presentation("DFTAXTYPE").list.back().second);
    ASSERT_TRUE(Usable(*s, kSrceTabs));
    Tab(*s, c.tab, kSrceTabs);
    ASSERT_EQ(s->tax_grid(c.tab).RowCount(), 2);
    EXPECT_EQ(s->control().Item(std::string("lblTaxAuth") + c.suffix, 2).Get(ui::props::kCaption).Text(),
              "Provincial Sales Tax");
    EXPECT_FALSE(Usable(*s, std::string("lblTaxAuth") + c.suffix, 3));
    Click(*s, std::string("chkTaxIncl") + c.suffix, 2);
    EXPECT_EQ(s->ds("dsQMSRCE").FieldValue(c.toggled).Int(), 1);
    EXPECT_EQ(s->ds("dsQMSRCE").FieldValue(c.other).Int(), 0);
    for (const char* f : {"PUTXINCL1", "SATXINCL1"}) EXPECT_EQ(s->ds("dsQMSRCE").FieldValue(f).Int(), 0) << f;
    Click(*s, framework::kSaveButton);
    EXPECT_EQ(Stored("QM0004", {{"SRCECODE", "AP"}}, c.toggled), "1");
    EXPECT_EQ(Stored("QM0004", {{"SRCECODE", "AP"}}, c.other), "0");
    // Back for the next case.
    Script({{"open", "QM0004"}, {"put", "QM0004", "SRCECODE", "AP"}, {"read", "QM0004"},
            {"put", "QM0004", c.toggled, "0"}, {"update", "QM0004"}, {"post", "QM0004"}});
    s->CloseUIApp();
  }
}

// The tabs follow the tax type: every type but the first (0) enables them.
TEST_F(SourceCodes, TheTaxTypeEnablesTheTabs) {
  SetTaxGroup("ONT");
  SourceCodesScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Type(*s, kSrceKey, "AP");
  const auto list = s->ds("dsQMSRCE").Presentation("DFTAXTYPE").list;
  ASSERT_GE(list.size(), 2u);
  for (const auto& [value, caption] : list) {
    SCOPED_TRACE(caption);
    Type(*s, "fecQMSRCE_DFTAXCLASS", caption);
    EXPECT_EQ(s->ds("dsQMSRCE").FieldValue("DFTAXTYPE").Int(), value);
    EXPECT_EQ(Usable(*s, kSrceTabs), value != 0);
  }
}

TEST_F(SourceCodes, ABlankDefaultTaxGroupIsToldAtStartAndLeavesTheGridsEmpty) {
  const std::size_t errors = user_.errors_shown().size();
  SourceCodesScreen* s = Open();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Shown(user_.boxes_asked().size(), errors),
            std::vector<std::string>{"Default Tax Group from Quillmark Options cannot be blank. Tax "
                                     "Defaults will not function correctly. "});
  Type(*s, kSrceKey, "AP");
  EXPECT_EQ(s->tax_grid(0).RowCount(), 0);
  EXPECT_EQ(s->tax_grid(1).RowCount(), 0);
}

// The object key's first four characters are the code, loaded as if typed:
// six characters, and a code padded to 65 as statement matching sends it.
TEST_F(SourceCodes, TheObjectKeysFirstFourCharactersAreLoaded) {
  SetTaxGroup("ONT");
  Script({{"open", "QM0004"}, {"init", "QM0004"}, {"put", "QM0004", "SRCECODE", "ABCD"},
          {"put", "QM0004", "SRCEDESC", "Four"}, {"insert", "QM0004"}, {"post", "QM0004"}});
  struct Case {
    std::string key;
    const char* code;
    const char* description;
  };
  const Case cases[] = {{"ABCDEF", "ABCD", "Four"}, {"AP" + std::string(63, ' '), "AP", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    SourceCodesScreen* s = Open(c.key);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Trimmed(Text(*s, kSrceKey)), c.code);
    EXPECT_EQ(s->state(), RecordScreen::RecordState::kStored);
    EXPECT_EQ(Trimmed(Text(*s, "fecQMSRCE_SRCEDESC")), c.description);
    s->CloseUIApp();
  }
}

TEST_F(SourceCodes, PrintOpensTheSetupListPrintScreenWithTheSourceCodeListKey) {
  SetTaxGroup("ONT");
  SourceCodesScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Click(*s, "mnuFile_Print");
  ASSERT_EQ(launched_.size(), 1u);
  EXPECT_EQ(launched_[0],
            "QM4920 P_2441;qmsrce;{QMSRCE.SRCECODE};Q/M Source Codes;Q/M Source Codes;1600;4;true;"
            "QMSRCE;QM4300");
}

// The account's New opens the account screen of the ledger in use; its
// description follows the same ledger.
TEST_F(SourceCodes, TheAccountFollowsGeneralLedger) {
  SetTaxGroup("ONT");
  Script({{"open", "QM0046"}, {"init", "QM0046"}, {"put", "QM0046", "ACCTID", "2300"},
          {"put", "QM0046", "TEXTDESC", "Own tax account"}, {"insert", "QM0046"},
          {"post", "QM0046"}});
  struct Case {
    bool gl;
    const char* opened;
    const char* description;
  };
  // (A source code's account takes every currency: 2300 does in the ledger.)
  for (const Case& c : {Case{false, "QM4930", "Own tax account"}, Case{true, "GL1100", "GST payable"}}) {
    SCOPED_TRACE(c.opened);
    SetApps({{"GL", c.gl}});
    SourceCodesScreen* s = Open();
    ASSERT_NE(s, nullptr);
    Type(*s, kSrceKey, "AP");
    Type(*s, "fecQMSRCE_ACCTDFLT", "2300");
    EXPECT_EQ(s->control().Item("lblACCTDFLT_DESC").Get(ui::props::kCaption).Text(), c.description)
        << ::testing::PrintToString(Shown());
    launched_.clear();
    const std::size_t before = Launched().size();
    Press(*s, "fecQMSRCE_ACCTDFLT", ui::kButtonNew);
    const std::vector<std::string> opened = Launched();
    ASSERT_EQ(opened.size(), before + 1);
    EXPECT_EQ(opened.back().substr(0, 6), c.opened);
    EXPECT_EQ(Trimmed(Text(*s, "fecQMSRCE_ACCTDFLT")), "2300");
    s->CloseUIApp();
  }
}

// Values the view refuses: its messages, the control back to the record's
// value, nothing saved.
TEST_F(SourceCodes, RefusedValuesAreShownAndTakenBack) {
  SetTaxGroup("ONT");
  SetApps({{"GL", true}});
  SourceCodesScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Type(*s, kSrceKey, "AP");
  Type(*s, "fecQMSRCE_DFTAXCLASS", s->ds("dsQMSRCE").Presentation("DFTAXTYPE").list.back().second);
  struct Case {
    const char* control;
    int index;
    const char* typed;
    const char* field;
  };
  const Case cases[] = {{"fecQMSRCE_ACCTDFLT", ui::kNoIndex, "9999", "ACCTDFLT"},
                        {"fecTaxClass_PU", 1, "7", "PUTXCLASS1"},
                        {"fecTaxClass_PU", 1, "x", "PUTXCLASS1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string before = Trimmed(s->ds("dsQMSRCE").FieldValue(c.field).Text());
    const std::size_t errors = user_.errors_shown().size();
    Type(*s, c.control, c.typed, c.index);
    Click(*s, "fecQMSRCE_DFLTDESC");
    EXPECT_GT(user_.errors_shown().size(), errors);
    EXPECT_EQ(Trimmed(s->ds("dsQMSRCE").FieldValue(c.field).Text()), before);
    EXPECT_EQ(Trimmed(Text(*s, c.control, c.index)), before);
  }
  EXPECT_EQ(Stored("QM0004", {{"SRCECODE", "AP"}}, "ACCTDFLT"), "");
}

// The program's right opens the screen; import and export each take their
// own right.
TEST_F(SourceCodes, RightsOpenTheScreenAndEnableImportAndExport) {
  SetTaxGroup("ONT");
  const std::size_t errors = user_.errors_shown().size();
  user_.AnswerBox(ui::kAnswerOk);  // the shell's box of a screen that did not open
  EXPECT_EQ(Open({}, "CLERK"), nullptr);
  EXPECT_EQ(Shown(user_.boxes_asked().size(), errors),
            std::vector<std::string>{"You do not have sufficient rights to use this program."});
  struct Case {
    const char* granted;  // beside QM4300
    bool import, export_;
  };
  const Case cases[] = {{nullptr, false, false}, {"QMIMPORT", true, false}, {"QMEXPORT", true, true}};
  SetRight("CLERK", "QM4300", true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.granted == nullptr ? "program only" : c.granted);
    if (c.granted != nullptr) SetRight("CLERK", c.granted, true);
    SourceCodesScreen* s = Open({}, "CLERK");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->control().Item("mnuFile_Import").Get(ui::props::kEnabled).Bool(), c.import);
    EXPECT_EQ(s->control().Item("mnuFile_Export").Get(ui::props::kEnabled).Bool(), c.export_);
    s->CloseUIApp();
  }
}

TEST_F(SourceCodes, SourceCodesExportedDeletedAndImportedBackAreEqual) {
  SetTaxGroup("ONT");
  host::testing::TempDir dir("qm-source-export");
  desktop_.set_file_folders({dir.path().string()});
  const std::string file = (dir.path() / "sources.csv").string();
  SourceCodesScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Type(*s, kSrceKey, "CK");
  Type(*s, "fecQMSRCE_SRCEDESC", "Cheques");
  Type(*s, "fecQMSRCE_DFCOMMENTS", "Paid by cheque");
  Type(*s, "fecQMSRCE_DFTAXCLASS", s->ds("dsQMSRCE").Presentation("DFTAXTYPE").list.back().second);
  Click(*s, "chkTaxIncl_PU", 2);
  Click(*s, framework::kSaveButton);
  const std::vector<const char*> fields = {"SRCEDESC", "DFCOMMENTS", "DFTAXTYPE", "PUTXINCL2"};
  const std::vector<std::string> saved = StoredFields("QM0004", {{"SRCECODE", "CK"}}, fields);
  ASSERT_EQ(saved[3], "1");
  const std::string text = ExportTo(*s, file);
  ASSERT_NE(text.find("Paid by cheque"), std::string::npos) << text;
  user_.AnswerBox(ui::kAnswerYes);
  Click(*s, kDeleteButton);
  EXPECT_EQ(user_.boxes_asked().back().prompt, "Are you sure you want to delete source code CK?");
  ASSERT_EQ(Stored("QM0004", {{"SRCECODE", "CK"}}, "SRCECODE"), "<none>");
  ImportFrom(*s, file);
  EXPECT_EQ(StoredFields("QM0004", {{"SRCECODE", "CK"}}, fields), saved);
}

}  // namespace
}  // namespace screens::setup
