// The Distribution Sets screen QM4400 and its tax dialog frmTax through the
// UI model on the sample company (source code RN "Rent" on account 6000;
// tax group ONT of GST and PST, and the groups THREE and FIVE of this file's
// authorities): opened by the desktop host as qmdesk opens it, driven by the
// scripted user; the screens it launches are stubs that record their keys.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "screens/setup/distribution_sets_screen.h"
#include "screens/setup/distribution_tax_form.h"
#include "host/testing/temp_dir.h"
#include "host/ui/field_edit.h"
#include "setup_screen_fixture.h"
#include "screens/framework/system_manager.h"

namespace screens::setup {
namespace {

namespace ui = host::ui;

constexpr char kKey[] = "fecQMDISTH_DISTCODE";
constexpr char kGrid[] = "avlcQMDISTD";
constexpr char kMethod[] = "fecQMDISTH_CODEMETH";
constexpr char kCalc[] = "APP_CalcDist_Button";

class DistributionSets : public testing::SetupScreenTest {
 protected:
  void SetUp() override {
    SetupScreenTest::SetUp();
    Script({{"open", "QM0004"}, {"init", "QM0004"}, {"put", "QM0004", "SRCECODE", "RN"},
            {"put", "QM0004", "SRCEDESC", "Rent"}, {"put", "QM0004", "ACCTDFLT", "6000"},
            {"insert", "QM0004"}, {"init", "QM0004"}, {"put", "QM0004", "SRCECODE", "PU"},
            {"put", "QM0004", "SRCEDESC", "Purchases"}, {"put", "QM0004", "ACCTDFLT", "6000"},
            {"put", "QM0004", "DFTAXTYPE", "2"}, {"insert", "QM0004"}, {"post", "QM0004"}});
  }
  DistributionSetsScreen* Open(const std::string& key = {}, const std::string& user = "ADMIN") {
    return OpenScreen<DistributionSetsScreen>("AccpacQM4400", {"QM4920"}, user, key);
  }
  // The options' default tax group (stored in the options record the
  // activation made).
  void SetTaxGroup(const std::string& group, const char* class_type = "1") {
    Script({{"open", "QM0001"}, {"read", "QM0001"}, {"put", "QM0001", "DEFBANK", "TDBANK"},
            {"put", "QM0001", "DFTAXGROUP", group}, {"put", "QM0001", "DFCLASSTYP", class_type},
            {"update", "QM0001"}, {"post", "QM0001"}});
  }
  // The screen on the stored set `code`.
  DistributionSetsScreen* OpenSet(const std::string& code) {
    DistributionSetsScreen* s = Open();
    if (s == nullptr) return nullptr;
    Type(*s, kKey, code);
    EXPECT_EQ(s->state(), RecordScreen::RecordState::kStored);
    return s;
  }
  // The tax dialog opened from the class column `field` of row 1, `inside`
  // run while it is shown (then it is closed).
  void InTaxForm(DistributionSetsScreen& s, const char* field, const std::function<void()>& inside) {
    user_.Cell(kGrid, ui::CellAction::kButton, 1, Col(s, field), {}, s.control().window());
    const int looks = looks_;
    inside();
    user_.Click("APP_Close_Button");
    desktop_.DoEvents();
    EXPECT_GT(looks_, looks);
    EXPECT_EQ(s.tax_form(), nullptr);
  }
  // Runs `look` on the dialog when its turn in the queue comes.
  void Look(DistributionSetsScreen& s, const std::function<void(DistributionTaxForm&)>& look) {
    user_.Call([this, &s, look] {
      ++looks_;
      ASSERT_NE(s.tax_form(), nullptr);
      look(*s.tax_form());
    });
  }
  int looks_ = 0;
  // Three more authorities, A3 and A5 allowing included taxes and A4 not,
  // each with the item classes 1 and 2 on both sides; the groups THREE
  // (GST, PST, A3) and FIVE (all five).
  void AddGroups() {
    std::vector<std::vector<std::string>> steps = {{"open", "TX0002"}, {"open", "TX0001"},
                                                   {"open", "TX0003"}};
    for (const char* a : {"A3", "A4", "A5"}) {
      steps.push_back({"init", "TX0002"});
      steps.push_back({"put", "TX0002", "AUTHORITY", a});
      steps.push_back({"put", "TX0002", "DESC", std::string("Authority ") + a});
      steps.push_back({"put", "TX0002", "SRCECURN", "CAD"});
      steps.push_back({"put", "TX0002", "INCLUDABLE", std::string(a) == "A4" ? "0" : "1"});
      steps.push_back({"insert", "TX0002"});
      for (const char* type : {"1", "2"}) {
        for (const char* cls : {"1", "2"}) {
          steps.push_back({"init", "TX0001"});
          steps.push_back({"put", "TX0001", "AUTHORITY", a});
          steps.push_back({"put", "TX0001", "CLASSTYPE", type});
          steps.push_back({"put", "TX0001", "CLASSAXIS", "2"});
          steps.push_back({"put", "TX0001", "CLASS", cls});
          steps.push_back({"put", "TX0001", "DESC", std::string(cls) == "1" ? "Taxable" : "Exempt"});
          steps.push_back({"insert", "TX0001"});
        }
      }
    }
    const std::vector<std::string> five = {"GST", "PST", "A3", "A4", "A5"};
    for (const auto& [group, count] : {std::pair<const char*, int>{"THREE", 3}, {"FIVE", 5}}) {
      for (const char* type : {"1", "2"}) {
        steps.push_back({"init", "TX0003"});
        steps.push_back({"put", "TX0003", "GROUPID", group});
        steps.push_back({"put", "TX0003", "TTYPE", type});
        steps.push_back({"put", "TX0003", "DESC", group});
        steps.push_back({"put", "TX0003", "SRCECURN", "CAD"});
        for (int i = 0; i < count; ++i) {
          steps.push_back({"put", "TX0003", "AUTHORITY" + std::to_string(i + 1), five[i]});
        }
        steps.push_back({"insert", "TX0003"});
      }
    }
    Script(steps);
  }
  ui::ViewGrid& Grid(DistributionSetsScreen& s) { return s.lines_grid(); }
  int Col(DistributionSetsScreen& s, const char* field) { return Grid(s).ColumnOf(field); }
  void TypeCell(DistributionSetsScreen& s, int row, const char* field, const std::string& text) {
    user_.Cell(kGrid, ui::CellAction::kType, row, Col(s, field), text, s.control().window());
    desktop_.DoEvents();
  }
  void ClickCell(DistributionSetsScreen& s, int row, const char* field,
                 ui::CellAction action = ui::CellAction::kClick) {
    user_.Cell(kGrid, action, row, Col(s, field), {}, s.control().window());
    desktop_.DoEvents();
  }
  // A line typed into the blank row: the source code RN, then each field.
  void AddLine(DistributionSetsScreen& s,
               const std::vector<std::pair<const char*, std::string>>& fields = {},
               const char* source = "RN") {
    const int row = Grid(s).blank_row();
    ASSERT_GT(row, 0);
    TypeCell(s, row, "SRCECODE", source);
    for (const auto& [field, text] : fields) TypeCell(s, row, field, text);
  }
  void Method(DistributionSetsScreen& s, int method) {
    Type(s, kMethod, s.ds("dsQMDISTH").Presentation("CODEMETH").list[method - 1].second);
  }
  std::string SaveCaption(DistributionSetsScreen& s) {
    return s.control().Item(framework::kSaveButton).Get(ui::props::kCaption).Text();
  }
  // The stored amounts (or another field) of a set's lines 1..n.
  std::vector<std::string> StoredLines(const std::string& code, int count,
                                       const char* field = "DFAMOUNT") {
    std::vector<std::string> values;
    for (int line = 1; line <= count; ++line) {
      values.push_back(Stored("QM0068", {{"DISTCODE", code}, {"CNTLINE", std::to_string(line)}}, field));
    }
    return values;
  }
  // A set of method 1 with the lines 10.00 and -4.00, stored through the
  // screen.
  void StoreSet(const std::string& code, const char* source = "RN") {
    DistributionSetsScreen* s = Open();
    ASSERT_NE(s, nullptr);
    Type(*s, kKey, code);
    Type(*s, "fecQMDISTH_DISTDESC", "Old set");
    Method(*s, 1);
    AddLine(*s, {{"DFAMOUNT", "10"}}, source);
    AddLine(*s, {{"DFAMOUNT", "-4"}}, source);
    Click(*s, framework::kSaveButton);
    ASSERT_EQ(Stored("QM0067", {{"DISTCODE", code}}, "CNTENTR"), "2") << ::testing::PrintToString(Shown());
    s->CloseUIApp();
  }
};

// The method decides what the set offers: the total, Calc Dist., the
// percentage column and total, and whether amounts are typed.
TEST_F(DistributionSets, TheMethodSetsTheControlStates) {
  SetTaxGroup("ONT");
  DistributionSetsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(Usable(*s, "fecQMDISTH_DISTDESC"));
  Type(*s, kKey, "NEW");
  ASSERT_EQ(s->state(), RecordScreen::RecordState::kNew);
  EXPECT_EQ(SaveCaption(*s), "&Add");
  EXPECT_TRUE(Usable(*s, framework::kSaveButton));
  EXPECT_FALSE(Usable(*s, kDeleteButton));
  // A line takes its source code's defaults as the code is typed.
  AddLine(*s);
  EXPECT_EQ(Grid(*s).CellText(1, Col(*s, "ACCTDFLT")), "6000");
  EXPECT_EQ(Grid(*s).CellText(1, Col(*s, "customSRCEDESC")), "Rent");
  struct Case {
    int method;
    bool total, calc, percent, amount_typed;
  };
  const Case cases[] = {{1, false, false, false, true}, {2, true, true, true, false},
                        {3, true, true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    Method(*s, c.method);
    EXPECT_EQ(s->ds("dsQMDISTH").FieldValue("CODEMETH").Int(), c.method);
    EXPECT_EQ(Usable(*s, "fecQMDISTH_TOTDIST"), c.total);
    EXPECT_EQ(Usable(*s, kCalc), c.calc);
    EXPECT_EQ(s->control().Item("fecQMDISTH_TOTPCT").EffectiveVisible(), c.percent);
    EXPECT_EQ(Grid(*s).Column("DISTPCT").visible, c.percent);
    EXPECT_EQ(Grid(*s).Column("DFAMOUNT").editable, c.amount_typed);
  }
}

// Calc Dist.: equal parts give the last line the remainder, percentages
// their share; a new set's header is stored first.
TEST_F(DistributionSets, CalcDistSpreadsTheTotalAndStoresANewHeaderFirst) {
  SetTaxGroup("ONT");
  struct Case {
    int method;
    const char* total;
    std::vector<std::string> percents;
    std::vector<std::string> amounts;
  };
  const Case cases[] = {{3, "100", {"", "", ""}, {"33.330", "33.330", "33.340"}},
                        {2, "250", {"60", "40"}, {"150.000", "100.000"}}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    const std::string code = "CALC" + std::to_string(++n);
    DistributionSetsScreen* s = Open();
    ASSERT_NE(s, nullptr);
    Type(*s, kKey, code);
    Method(*s, c.method);
    Type(*s, "fecQMDISTH_TOTDIST", c.total);
    for (const std::string& p : c.percents) {
      if (p.empty()) {
        AddLine(*s);
      } else {
        AddLine(*s, {{"DISTPCT", p}});
      }
    }
    ASSERT_EQ(Stored("QM0067", {{"DISTCODE", code}}, "DISTCODE"), "<none>");
    Click(*s, kCalc);
    EXPECT_EQ(Stored("QM0067", {{"DISTCODE", code}}, "DISTCODE"), code)
        << ::testing::PrintToString(Shown());
    EXPECT_EQ(StoredLines(code, static_cast<int>(c.amounts.size())), c.amounts);
    if (!c.percents.front().empty()) {
      EXPECT_EQ(Grid(*s).CellText(1, Col(*s, "DISTPCT")), "60.000");
    }
    for (int row = 1; row <= static_cast<int>(c.amounts.size()); ++row) {
      EXPECT_EQ(Grid(*s).CellText(row, Col(*s, "DFAMOUNT")), c.amounts[row - 1].substr(0, c.amounts[row - 1].size() - 1));
    }
    s->CloseUIApp();
  }
}


// A stored set shows its lines; a negative amount is drawn red, others
// black, on white.
TEST_F(DistributionSets, AStoredSetShowsItsLinesWithNegativeAmountsInRed) {
  SetTaxGroup("ONT");
  StoreSet("OLD");
  DistributionSetsScreen* s = OpenSet("OLD");
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->state(), RecordScreen::RecordState::kStored);
  EXPECT_EQ(SaveCaption(*s), "&Save");
  EXPECT_FALSE(Usable(*s, framework::kSaveButton));
  EXPECT_TRUE(Usable(*s, kDeleteButton));
  EXPECT_EQ(Trimmed(Text(*s, "fecQMDISTH_DISTDESC")), "Old set");
  ASSERT_EQ(Grid(*s).Empty(), false);
  EXPECT_EQ(Grid(*s).RowCount() - 1, 2);
  EXPECT_EQ(Grid(*s).CellText(1, Col(*s, "customSRCEDESC")), "Rent");
  EXPECT_EQ(Grid(*s).CellText(2, Col(*s, "DFAMOUNT")), "-4.00");
  EXPECT_EQ(Grid(*s).Format(1, Col(*s, "DFAMOUNT")), (ui::CellFormat{false, 0, 0xFFFFFF}));
  EXPECT_EQ(Grid(*s).Format(2, Col(*s, "DFAMOUNT")), (ui::CellFormat{false, 0x0000FF, 0xFFFFFF}));
  EXPECT_EQ(Trimmed(Text(*s, "fecQMDISTH_TOTDIST")), "6.00");
}

// One line of a set takes the rounding: a second is refused until the first
// gives it up.
TEST_F(DistributionSets, ASecondAdjustmentLineIsRefusedUntilTheFirstIsCleared) {
  SetTaxGroup("ONT");
  StoreSet("OLD");
  DistributionSetsScreen* s = OpenSet("OLD");
  ASSERT_NE(s, nullptr);
  auto flags = [&] { return StoredLines("OLD", 2, "SWFORADJ"); };
  ClickCell(*s, 1, "SWFORADJ");
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(flags(), (std::vector<std::string>{"1", "0"})) << ::testing::PrintToString(Shown());
  EXPECT_EQ(Stored("QM0067", {{"DISTCODE", "OLD"}}, "ADJLINE"), "1");
  ClickCell(*s, 2, "SWFORADJ");
  user_.Key(ui::kKeySpace, 0, kGrid, s->control().window());
  desktop_.DoEvents();
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(flags(), (std::vector<std::string>{"1", "0"}));
  ClickCell(*s, 1, "SWFORADJ");
  ClickCell(*s, 2, "SWFORADJ");
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(flags(), (std::vector<std::string>{"0", "1"})) << ::testing::PrintToString(Shown());
  EXPECT_EQ(Stored("QM0067", {{"DISTCODE", "OLD"}}, "ADJLINE"), "2");
  EXPECT_EQ(Grid(*s).CellText(2, Col(*s, "SWFORADJ")), "Yes");
}

// Delete asks 20800: No keeps the set, Yes removes it with its lines.
TEST_F(DistributionSets, DeleteAsksAndNoKeepsTheSet) {
  SetTaxGroup("ONT");
  StoreSet("OLD");
  DistributionSetsScreen* s = OpenSet("OLD");
  ASSERT_NE(s, nullptr);
  user_.AnswerBox(ui::kAnswerNo);
  Click(*s, kDeleteButton);
  EXPECT_EQ(user_.boxes_asked().back().prompt, "Are you sure you want to delete distribution set OLD?");
  EXPECT_EQ(Stored("QM0067", {{"DISTCODE", "OLD"}}, "CNTENTR"), "2");
  EXPECT_EQ(StoredLines("OLD", 2), (std::vector<std::string>{"10.000", "-4.000"}));
  user_.AnswerBox(ui::kAnswerYes);
  Click(*s, kDeleteButton);
  EXPECT_EQ(Stored("QM0067", {{"DISTCODE", "OLD"}}, "CNTENTR"), "<none>");
  EXPECT_EQ(StoredLines("OLD", 2), (std::vector<std::string>{"<none>", "<none>"}));
  EXPECT_EQ(s->state(), RecordScreen::RecordState::kNone);
  EXPECT_EQ(s->current_code(), "");
}

// No to "add" after another code was typed removes what is stored under the
// new set's code, never under the code typed; a header alone goes too.
TEST_F(DistributionSets, NoForANewSetRemovesItsStoredPartsNeverTheTypedCodes) {
  SetTaxGroup("ONT");
  StoreSet("OLD");
  DistributionSetsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Type(*s, kKey, "NEW");
  Method(*s, 3);
  Type(*s, "fecQMDISTH_TOTDIST", "50");
  AddLine(*s);
  Click(*s, kCalc);
  ASSERT_EQ(Stored("QM0067", {{"DISTCODE", "NEW"}}, "DISTCODE"), "NEW");
  ASSERT_EQ(StoredLines("NEW", 1), std::vector<std::string>{"50.000"});
  user_.AnswerBox(ui::kAnswerNo);
  Type(*s, kKey, "OLD");
  EXPECT_EQ(user_.boxes_asked().back().prompt, "Do you want to add distribution set NEW ?");
  EXPECT_EQ(user_.boxes_asked().back().style,
            ui::kBoxYesNoCancel | ui::kBoxQuestion | ui::kBoxDefaultButton2);
  EXPECT_EQ(Stored("QM0067", {{"DISTCODE", "NEW"}}, "DISTCODE"), "<none>");
  EXPECT_EQ(StoredLines("NEW", 1), std::vector<std::string>{"<none>"});
  EXPECT_EQ(StoredLines("OLD", 2), (std::vector<std::string>{"10.000", "-4.000"}));
  EXPECT_EQ(s->current_code(), "OLD");
  EXPECT_EQ(s->state(), RecordScreen::RecordState::kStored);

  // A new set whose header alone is stored: Calc Dist. stored it with its
  // line, then the line was deleted.
  Type(*s, kKey, "BARE");
  Method(*s, 3);
  Type(*s, "fecQMDISTH_TOTDIST", "50");
  AddLine(*s);
  Click(*s, kCalc);
  ClickCell(*s, 1, "DFLTDESC");
  user_.Key(ui::kKeyDelete, 0, kGrid, s->control().window());
  desktop_.DoEvents();
  ASSERT_TRUE(Grid(*s).Empty());
  ASSERT_EQ(Stored("QM0067", {{"DISTCODE", "BARE"}}, "DISTCODE"), "BARE");
  user_.AnswerBox(ui::kAnswerNo);
  Click(*s, kNewButton);
  EXPECT_EQ(user_.boxes_asked().back().prompt, "Do you want to add distribution set BARE ?");
  EXPECT_EQ(Stored("QM0067", {{"DISTCODE", "BARE"}}, "DISTCODE"), "<none>");
}

// Cancel at the question keeps the set on screen with its code in the key
// field and Save enabled; a stored set keeps its Save caption.
TEST_F(DistributionSets, CancelAtTheQuestionKeepsTheSet) {
  SetTaxGroup("ONT");
  StoreSet("OLD");
  DistributionSetsScreen* s = OpenSet("OLD");
  ASSERT_NE(s, nullptr);
  Type(*s, "fecQMDISTH_DISTDESC", "Changed");
  user_.AnswerBox(ui::kAnswerCancel);
  Type(*s, kKey, "NEW");
  EXPECT_EQ(user_.boxes_asked().back().prompt, "Do you want to save changes to distribution set OLD?");
  EXPECT_EQ(Trimmed(Text(*s, kKey)), "OLD");
  EXPECT_EQ(s->current_code(), "OLD");
  EXPECT_EQ(SaveCaption(*s), "&Save");
  EXPECT_TRUE(Usable(*s, framework::kSaveButton));
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(Stored("QM0067", {{"DISTCODE", "OLD"}}, "DISTDESC"), "Changed");
}

// No at the question of File > Print drops the changes and shows the set
// as stored; the print goes on.
TEST_F(DistributionSets, NoAtPrintShowsTheStoredSetAgain) {
  SetTaxGroup("ONT");
  StoreSet("OLD");
  DistributionSetsScreen* s = OpenSet("OLD");
  ASSERT_NE(s, nullptr);
  Type(*s, "fecQMDISTH_DISTDESC", "Changed");
  TypeCell(*s, 1, "DFAMOUNT", "11");
  user_.AnswerBox(ui::kAnswerNo);
  Click(*s, "mnuFile_Print");
  EXPECT_EQ(user_.boxes_asked().back().prompt, "Do you want to save changes to distribution set OLD?");
  EXPECT_EQ(Launched().size(), 1u);
  EXPECT_EQ(s->state(), RecordScreen::RecordState::kStored);
  EXPECT_EQ(Trimmed(Text(*s, "fecQMDISTH_DISTDESC")), "Old set");
  EXPECT_EQ(Grid(*s).CellText(1, Col(*s, "DFAMOUNT")), "10.00");
  EXPECT_TRUE(Usable(*s, "fecQMDISTH_DISTDESC"));
  EXPECT_FALSE(Usable(*s, framework::kSaveButton));
  EXPECT_EQ(StoredLines("OLD", 1), std::vector<std::string>{"10.000"});
}

// The object key names the set by its first six characters (a statement
// line pads it to 65); batch entry's modal New sends an empty name/value
// pair, which starts empty.
TEST_F(DistributionSets, TheObjectKeysFirstSixCharactersAreLoaded) {
  SetTaxGroup("ONT");
  StoreSet("OFFICE");
  StoreSet("OLD");
  struct Case {
    std::string key;
    const char* code;
    RecordScreen::RecordState state;
  };
  const Case cases[] = {{"OFFICEX", "OFFICE", RecordScreen::RecordState::kStored},
                        {"OLD" + std::string(62, ' '), "OLD", RecordScreen::RecordState::kStored},
                        {framework::KVPair("", ""), "", RecordScreen::RecordState::kNone}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    DistributionSetsScreen* s = Open(c.key);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Trimmed(Text(*s, kKey)), c.code);
    EXPECT_EQ(s->current_code(), c.code);
    EXPECT_EQ(s->state(), c.state);
    EXPECT_EQ(Grid(*s).Empty(), c.state == RecordScreen::RecordState::kNone);
    s->CloseUIApp();
  }
}

// A blank default tax group: 21012 at start, empty authority tables, and the
// tax-included switches refuse naming no authority.
TEST_F(DistributionSets, ABlankDefaultTaxGroupIsToldAndTheSwitchesRefuse) {
  const std::size_t errors = user_.errors_shown().size();
  DistributionSetsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Shown(user_.boxes_asked().size(), errors),
            std::vector<std::string>{"Default Tax Group from Quillmark Options cannot be blank. Tax "
                                     "Defaults will not function correctly. "});
  EXPECT_TRUE(s->authorities(0).empty());
  EXPECT_TRUE(s->authorities(1).empty());
  Type(*s, kKey, "NEW");
  AddLine(*s);
  const std::size_t before = user_.errors_shown().size();
  ClickCell(*s, 1, "PUTXINCL1");
  EXPECT_EQ(Shown(user_.boxes_asked().size(), before),
            std::vector<std::string>{"Invalid input. Tax Authority  does not allow included taxes."});
  EXPECT_EQ(s->ds("dsQMDISTD").FieldValue("PUTXINCL1").Int(), 0);
}

// A class typed into the first authority's column: one the view refuses
// (1140) is shown and taken back; another is kept with the line.
TEST_F(DistributionSets, AClassTypedIntoTheGridIsCheckedByTheView) {
  SetTaxGroup("ONT");
  StoreSet("OLD");
  DistributionSetsScreen* s = OpenSet("OLD");
  ASSERT_NE(s, nullptr);
  const std::size_t errors = user_.errors_shown().size();
  TypeCell(*s, 1, "SATXCLASS1", "7");
  EXPECT_GT(user_.errors_shown().size(), errors);
  EXPECT_EQ(Grid(*s).CellText(1, Col(*s, "SATXCLASS1")), "1");
  TypeCell(*s, 1, "SATXCLASS1", "2");
  EXPECT_EQ(Grid(*s).CellText(1, Col(*s, "SATXCLASS1")), "2");
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(StoredLines("OLD", 2, "SATXCLASS1"), (std::vector<std::string>{"2", "1"}));
}

// The tax-included switch of the first authority toggles by click and by
// the space bar, only its own side's field.
TEST_F(DistributionSets, TheFirstAuthoritysSwitchesToggle) {
  SetTaxGroup("ONT");
  StoreSet("OLD");
  DistributionSetsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->authorities(0).size(), 2u);
  Type(*s, kKey, "OLD");
  ClickCell(*s, 1, "SATXINCL1");
  EXPECT_EQ(Grid(*s).CellText(1, Col(*s, "SATXINCL1")), "Yes");
  ClickCell(*s, 1, "PUTXINCL1");
  user_.Key(ui::kKeySpace, 0, kGrid, s->control().window());
  desktop_.DoEvents();
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(StoredLines("OLD", 1, "SATXINCL1"), std::vector<std::string>{"1"});
  EXPECT_EQ(StoredLines("OLD", 1, "PUTXINCL1"), std::vector<std::string>{"0"});
}

TEST_F(DistributionSets, PrintOpensTheSetupListPrintScreenWithTheSetListKey) {
  SetTaxGroup("ONT");
  DistributionSetsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Click(*s, "mnuFile_Print");
  const std::vector<std::string> opened = Launched();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0],
            "QM4920 P_2442;qmdist;{QMDISTH.DISTCODE};Q/M Distribution Sets;Q/M Distribution Sets;"
            "2000;6;true;QMDIST;QM4400");
}


// The dialog shows a row per authority of the default group on each tab,
// opens on the tab of the column that opened it, and its label follows the
// class type whatever the tab.
TEST_F(DistributionSets, TheTaxDialogShowsTheGroupsAuthoritiesOnTheColumnsTab) {
  AddGroups();
  struct Case {
    const char* group;
    const char* class_type;  // of the options
    const char* source;      // of the lines: PU's tax type is purchases
    const char* column;
    int rows;
    int tab;
    const char* label;
  };
  const Case cases[] = {{"THREE", "1", "RN", "PUTXCLASS1", 3, 0, "Sales"},
                        {"THREE", "2", "RN", "SATXCLASS1", 3, 1, "Purchases"},
                        {"THREE", "1", "PU", "SATXCLASS1", 3, 1, "Purchases"},
                        {"", "1", "RN", "SATXCLASS1", 0, 1, "Sales"}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.group) + " " + c.column + " " + c.source);
    SetTaxGroup(c.group, c.class_type);
    const std::string code = "SET" + std::to_string(++n);
    StoreSet(code, c.source);
    DistributionSetsScreen* s = OpenSet(code);
    ASSERT_NE(s, nullptr);
    InTaxForm(*s, c.column, [&] {
      Look(*s, [&](DistributionTaxForm& t) {
        ui::Form& f = t.form();
        EXPECT_EQ(f.Get(ui::props::kCaption).Text(), "Tax");
        for (int side = 0; side < 2; ++side) EXPECT_EQ(t.grid(side).RowCount(), c.rows);
        EXPECT_EQ(f.Item("tabTaxDefaults").Get(ui::props::kTab).Int(), c.tab);
        EXPECT_EQ(f.Item("lblTaxClassType").Get(ui::props::kCaption).Text(), c.label);
        const char* suffix = c.tab == 0 ? "_PU" : "_SA";
        for (int row = 1; row <= 5; ++row) {
          const ui::Control& label = f.Item(std::string("lblTaxAuth") + suffix, row);
          EXPECT_EQ(label.EffectiveVisible(), row <= c.rows) << row;
        }
        if (c.rows == 3) {
          EXPECT_EQ(f.Item(std::string("lblTaxAuth") + suffix, 3).Get(ui::props::kCaption).Text(),
                    "Authority A3");
          // The line's classes (a new line's are 1) and switches.
          EXPECT_EQ(Trimmed(f.Item(std::string("fecTaxClass") + suffix, 3).Get(ui::props::kText).Text()), "1");
          EXPECT_EQ(f.Item(std::string("chkTaxIncl") + suffix, 3).Get(ui::props::kCaption).Text(), "No");
        }
      });
    });
    s->CloseUIApp();
  }
}

// Row 5 of the sales tab changes SATXCLASS5 and SATXINCL5 of the line and
// nothing else; an authority that refuses included tax (row 4) changes
// nothing and says so.
TEST_F(DistributionSets, TheTaxDialogsRowsChangeOnlyTheirAuthoritysFields) {
  AddGroups();
  SetTaxGroup("FIVE");
  StoreSet("OLD");
  DistributionSetsScreen* s = OpenSet("OLD");
  ASSERT_NE(s, nullptr);
  const std::size_t errors = user_.errors_shown().size();
  InTaxForm(*s, "SATXCLASS1", [&] {
    Look(*s, [](DistributionTaxForm& t) { ASSERT_EQ(t.grid(1).RowCount(), 5); });
    user_.Type("fecTaxClass_SA", "2", 5);
    user_.Click("chkTaxIncl_SA", 5);
    user_.Click("chkTaxIncl_SA", 4);
    Look(*s, [](DistributionTaxForm& t) {
      EXPECT_EQ(t.form().Item("chkTaxIncl_SA", 5).Get(ui::props::kCaption).Text(), "Yes");
      EXPECT_EQ(t.form().Item("chkTaxIncl_SA", 4).Get(ui::props::kCaption).Text(), "No");
    });
  });
  EXPECT_EQ(Shown(user_.boxes_asked().size(), errors),
            std::vector<std::string>{"Invalid input. Tax Authority A4 does not allow included taxes."});
  EXPECT_TRUE(Usable(*s, framework::kSaveButton));
  Click(*s, framework::kSaveButton);
  for (const char* side : {"PU", "SA"}) {
    for (int n = 1; n <= 5; ++n) {
      const std::string cls = std::string(side) + "TXCLASS" + std::to_string(n);
      const std::string incl = std::string(side) + "TXINCL" + std::to_string(n);
      const bool changed = std::string(side) == "SA" && n == 5;
      EXPECT_EQ(StoredLines("OLD", 1, cls.c_str()), std::vector<std::string>{changed ? "2" : "1"}) << cls;
      EXPECT_EQ(StoredLines("OLD", 1, incl.c_str()), std::vector<std::string>{changed ? "1" : "0"}) << incl;
    }
  }
  EXPECT_EQ(StoredLines("OLD", 2, "SATXCLASS5"), (std::vector<std::string>{"2", "1"}));
}

// A class picked in the finder fills the cell and the line at once; a class
// the view refuses is shown and taken back.
TEST_F(DistributionSets, TheTaxDialogsFinderFillsTheCellAndTheLine) {
  SetTaxGroup("ONT");
  StoreSet("OLD");
  DistributionSetsScreen* s = OpenSet("OLD");
  ASSERT_NE(s, nullptr);
  const std::size_t errors = user_.errors_shown().size();
  InTaxForm(*s, "PUTXCLASS1", [&] {
    user_.Button("fecTaxClass_PU", ui::kButtonFinder, 2);
    user_.Cell("lstRows", ui::CellAction::kClick, 1);
    user_.Click("cmdSelect");
    Look(*s, [s](DistributionTaxForm& t) {
      auto& cell = static_cast<ui::FieldEditControl&>(t.form().Item("fecTaxClass_PU", 2));
      EXPECT_EQ(cell.finder().Filter, "AUTHORITY = \"PST\" AND CLASSTYPE = 2 AND CLASSAXIS = 2");
      EXPECT_EQ(Trimmed(cell.Get(ui::props::kText).Text()), "2");
      EXPECT_EQ(s->ds("dsQMDISTD").FieldValue("PUTXCLASS2").Int(), 2);
    });
    user_.Type("fecTaxClass_PU", "7", 1);
    user_.Click("fecTaxClass_PU", 2);
    Look(*s, [s](DistributionTaxForm& t) {
      EXPECT_EQ(Trimmed(t.form().Item("fecTaxClass_PU", 1).Get(ui::props::kText).Text()), "1");
      EXPECT_EQ(s->ds("dsQMDISTD").FieldValue("PUTXCLASS1").Int(), 1);
    });
  });
  EXPECT_GT(user_.errors_shown().size(), errors);
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(StoredLines("OLD", 1, "PUTXCLASS2"), std::vector<std::string>{"2"});
  EXPECT_EQ(StoredLines("OLD", 1, "PUTXCLASS1"), std::vector<std::string>{"1"});
}

// Batch entry's modal New opens the screen empty; closing it returns to the
// caller.
TEST_F(DistributionSets, TheModalNewOfBatchEntryStartsEmptyAndCloseReturns) {
  SetTaxGroup("ONT");
  DistributionSetsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  std::string handle, code_base, target;
  bool looked = false;
  // Once the launched screen waits in its modal loop: look at it, then
  // close it.
  bool queued = false;
  const auto look = [&] {
    looked = true;
    host::ui::Form* top = desktop_.top_modal();
    ASSERT_NE(top, nullptr);
    EXPECT_NE(top, &s->control());
    for (host::desktop::HostedScreen* h : host_->screens()) {
      auto* d = dynamic_cast<DistributionSetsScreen*>(h);
      if (d == nullptr || d == s) continue;
      EXPECT_EQ(d->state(), RecordScreen::RecordState::kNone);
      EXPECT_EQ(d->current_code(), "");
      EXPECT_EQ(d->ObjectKey, framework::KVPair("", ""));
    }
  };
  desktop_.set_idle([&] {
    if (queued) return false;
    queued = true;
    user_.Call(look);
    user_.Click(framework::kCloseButton);
    return true;
  });
  s->main().LaunchUI("QM4400", framework::KVPair("", ""), s->control().window(), &handle,
                     &code_base, &target);
  desktop_.set_idle([] { return false; });
  EXPECT_TRUE(looked);
  EXPECT_EQ(desktop_.top_modal(), nullptr);
  EXPECT_TRUE(s->UIAppIsOpen());
}


// The program's right opens the screen; import and export each take their
// own right.
TEST_F(DistributionSets, RightsOpenTheScreenAndEnableImportAndExport) {
  SetTaxGroup("ONT");
  const std::size_t errors = user_.errors_shown().size();
  user_.AnswerBox(ui::kAnswerOk);  // the shell's box of a screen that did not open
  EXPECT_EQ(Open({}, "CLERK"), nullptr);
  EXPECT_EQ(Shown(user_.boxes_asked().size(), errors),
            std::vector<std::string>{"You do not have sufficient rights to use this program."});
  SetRight("CLERK", "QM4400", true);
  struct Case {
    const char* granted;  // beside QM4400
    bool import, export_;
  };
  const Case cases[] = {{nullptr, false, false}, {"QMEXPORT", false, true}, {"QMIMPORT", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.granted == nullptr ? "program only" : c.granted);
    if (c.granted != nullptr) SetRight("CLERK", c.granted, true);
    DistributionSetsScreen* s = Open({}, "CLERK");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->control().Item("mnuFile_Import").Get(ui::props::kEnabled).Bool(), c.import);
    EXPECT_EQ(s->control().Item("mnuFile_Export").Get(ui::props::kEnabled).Bool(), c.export_);
    s->CloseUIApp();
  }
}

// A set exported with its lines, deleted and imported back is the same set.
TEST_F(DistributionSets, ASetExportedDeletedAndImportedBackIsEqual) {
  SetTaxGroup("ONT");
  StoreSet("OLD");
  host::testing::TempDir dir("qm-dist-export");
  desktop_.set_file_folders({dir.path().string()});
  const std::string file = (dir.path() / "sets.csv").string();
  DistributionSetsScreen* s = OpenSet("OLD");
  ASSERT_NE(s, nullptr);
  const std::string text = ExportTo(*s, file);
  ASSERT_NE(text.find("Old set"), std::string::npos) << text;
  user_.AnswerBox(ui::kAnswerYes);
  Click(*s, kDeleteButton);
  ASSERT_EQ(Stored("QM0067", {{"DISTCODE", "OLD"}}, "DISTCODE"), "<none>");
  ImportFrom(*s, file);
  EXPECT_EQ(Stored("QM0067", {{"DISTCODE", "OLD"}}, "DISTDESC"), "Old set")
      << ::testing::PrintToString(Shown());
  EXPECT_EQ(StoredLines("OLD", 2), (std::vector<std::string>{"10.000", "-4.000"}));
  EXPECT_EQ(Stored("QM0067", {{"DISTCODE", "OLD"}}, "TOTDIST"), "6.000");
}

// Values the view refuses: its reasons shown, the set left unsaved with
// Save enabled. A code holding a quote touches only its own rows.
TEST_F(DistributionSets, RefusalsKeepTheSetAndAQuotedCodeTouchesOnlyItsRows) {
  SetTaxGroup("ONT");
  StoreSet("OLD");
  DistributionSetsScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Type(*s, kKey, "SHARE");
  Method(*s, 2);
  Type(*s, "fecQMDISTH_TOTDIST", "100");
  AddLine(*s, {{"DISTPCT", "150"}});
  const std::size_t errors = user_.errors_shown().size();
  Click(*s, framework::kSaveButton);
  const std::vector<std::string> shown = Shown(user_.boxes_asked().size(), errors);
  EXPECT_FALSE(shown.empty());
  EXPECT_EQ(Stored("QM0067", {{"DISTCODE", "SHARE"}}, "DISTCODE"), "<none>") << ::testing::PrintToString(shown);
  EXPECT_TRUE(Usable(*s, framework::kSaveButton));
  // Yes to the question, the save refused: the set stays on screen.
  user_.AnswerBox(ui::kAnswerYes);
  Type(*s, kKey, "OLD");
  EXPECT_EQ(user_.boxes_asked().back().prompt, "Do you want to add distribution set SHARE ?");
  EXPECT_EQ(Trimmed(Text(*s, kKey)), "SHARE");
  EXPECT_EQ(s->current_code(), "SHARE");
  EXPECT_TRUE(Usable(*s, framework::kSaveButton));
  EXPECT_EQ(Stored("QM0067", {{"DISTCODE", "SHARE"}}, "DISTCODE"), "<none>");
  s->CloseUIApp();

  StoreSet("O\"D");
  ASSERT_EQ(Stored("QM0067", {{"DISTCODE", "O\"D"}}, "CNTENTR"), "2");
  s = OpenSet("O\"D");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Grid(*s).RowCount() - 1, 2);
  user_.AnswerBox(ui::kAnswerYes);
  Click(*s, kDeleteButton);
  EXPECT_EQ(Stored("QM0067", {{"DISTCODE", "O\"D"}}, "DISTCODE"), "<none>") << ::testing::PrintToString(Shown());
  EXPECT_EQ(StoredLines("O\"D", 1), std::vector<std::string>{"<none>"});
  EXPECT_EQ(StoredLines("OLD", 2), (std::vector<std::string>{"10.000", "-4.000"}));
}

}  // namespace
}  // namespace screens::setup
