// The Yarrowpay Bank Codes screen YP1100 through the scripted user on the
// sample company with the EFT application active and formats of its own:
// a bank's defaults, the bank password, saving and the required values,
// the format rules, the statement lists' columns, the zoom, printing and
// the seed through export and import.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "screens/setup/eft_bank_codes_screen.h"
#include "views/setup/QMYPBANK/eft_seed.h"
#include "host/db/database.h"
#include "host/testing/temp_dir.h"
#include <algorithm>

#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "setup_screen_fixture.h"

namespace screens::setup {
namespace {

namespace ui = host::ui;
using testing::SetupScreenTest;

// Tests choose a bank by typing into this field, and read it back to see which bank the screen
// ended up on.
constexpr char kYpCode[] = "fecQMBANK_BANKCODE";
constexpr char kYpFormatField[] = "fecQMYPBANK_BANKFORMAT";

// A line of a test format: group, order, item, label.
struct Line {
  // AddFormat writes these to a QM0107 record: group to FIELDTYPE, order to FIELDCNT, item to
  // FIELDDATA.
  const char* group;
  int order, item;
  // An empty label leaves OPTFIELD2 unset. Null is not allowed, because AddFormat reads the first
  // character.
  const char* label;
};

// Each test starts with four formats and no settings for TDBANK. Tests that need settings store
// them through the views before opening the screen, then compare what the screen shows with what
// the views hold.
class EftBankCodes : public SetupScreenTest {
 protected:
  void SetUp() override {
    SetupScreenTest::SetUp();
    SetApps({{"YP", true}});
    // The format test shows what these items ask for: 7 is ACCOUNTNO, 13 is SEEDNO and 10 is
    // TEXTDESC. The line in group T adds no required field.
    AddFormat("SIGNED", true, {{"D", 10, 7, ""}, {"D", 20, 13, "Signing key"}, {"H", 10, 10, "Remark"},
                               {"T", 10, 30, "Not asked"}});
    // Item 8 asks for BRANCHCODE, 15 for OPTFIELD1 and 64 for SWPROOFPAY, so a bank on PLAIN
    // cannot be saved from the screen with its payer ID empty.
    AddFormat("PLAIN", false, {{"D", 10, 8, ""}, {"D", 20, 15, "Payer ID"}, {"D", 30, 64, ""}});
    // Only item 16 makes a field required here, OPTFIELD2. The code of this format also brings out
    // the indicator lSSVSName, whose position is kept in OPTFIELD5.
    AddFormat("STDSSVSFREE", false, {{"D", 10, 19, "Name"}, {"D", 20, 16, "Second"}});
    // The single line asks for ACCOUNTNO, yet the screen also requires TEXTDESC under the caption
    // "ID/Platform". That rule hangs on the format code, so the code must stay spelled this way.
    AddFormat("xafricanbank", false, {{"D", 10, 7, ""}});
  }

  // Collects the whole format into one script: the header is inserted and posted in QM0106 first,
  // then the lines go into QM0107 under the same BANKFORMAT. The signs flag ends up in SWSEEDNO,
  // which decides whether the screen asks for a seed.
  void AddFormat(const std::string& code, bool signs, const std::vector<Line>& lines) {
    std::vector<std::vector<std::string>> steps = {
        {"open", "QM0106"},         {"init", "QM0106"},
        {"put", "QM0106", "BANKFORMAT", code}, {"put", "QM0106", "FMTNAME", code + " format"},
        {"put", "QM0106", "FORMATTYPE", "0"},  {"put", "QM0106", "SWSEEDNO", signs ? "1" : "0"},
        {"insert", "QM0106"},       {"post", "QM0106"},  {"open", "QM0107"}};
    for (const Line& l : lines) {
      // Every line starts from its own init, so a label put for one line is not carried into the
      // next line without one.
      for (std::vector<std::string> s :
           std::vector<std::vector<std::string>>{{"init", "QM0107"},
                                                 {"put", "QM0107", "BANKFORMAT", code},
                                                 {"put", "QM0107", "FIELDTYPE", l.group},
                                                 {"put", "QM0107", "FIELDCNT", std::to_string(l.order)},
                                                 {"put", "QM0107", "FIELDDATA", std::to_string(l.item)},
                                                 {"put", "QM0107", "FIELDLEN", "10"}}) {
        steps.push_back(s);
      }
      if (*l.label != '\0') steps.push_back({"put", "QM0107", "OPTFIELD2", l.label});
      steps.push_back({"insert", "QM0107"});
    }
    // One post after the last insert commits all the lines together.
    steps.push_back({"post", "QM0107"});
    Script(steps);
  }

  // TDBANK's settings stored with `format` and more puts.
  void StoreSettings(const std::string& format,
                     const std::vector<std::pair<std::string, std::string>>& puts = {}) {
    // Writes through the view and not the screen, so the screen's required values are not
    // enforced: StoreSettings("SIGNED") stores a bank with no seed. It inserts, so a test that
    // calls it again for TDBANK must call RemoveSettings first.
    std::vector<std::vector<std::string>> steps = {
        {"open", "QM0101"},
        {"init", "QM0101"},
        {"put", "QM0101", "BANKCODE", "TDBANK"},
        {"put", "QM0101", "XPRTPATH", "/srv/eft/"},
        {"put", "QM0101", "FILEEXT", "TXT"},
        {"put", "QM0101", "BANKFORMAT", format}};
    // These follow the fixed puts, so a pair naming one of the same fields, such as FILEEXT,
    // replaces the value above.
    for (const auto& [f, v] : puts) steps.push_back({"put", "QM0101", f, v});
    steps.push_back({"insert", "QM0101"});
    steps.push_back({"post", "QM0101"});
    Script(steps);
  }

  // TDBANK's settings removed, when stored.
  void RemoveSettings() {
    auto on = company_.SignOn();
    host::client::View v;
    ASSERT_TRUE(on->client.Open("QM0101", &v).ok());
    v.Put("BANKCODE", "TDBANK");
    // A failed read means that nothing is stored, which is fine: table tests call this before
    // their first case too.
    if (v.Run(QM_OP_READ).ok()) {
      ASSERT_TRUE(v.Run(QM_OP_DELETE).ok());
      ASSERT_TRUE(v.Run(QM_OP_POST).ok());
    }
  }

  // The two extra programs are the ones the screen launches: YP5100 from the zoom on the format
  // and YP4100 from Print. The result is null when the screen does not open, as for a user without
  // the right.
  EftBankCodesScreen* Open(const std::string& user = "ADMIN") {
    return OpenScreen<EftBankCodesScreen>("AccpacYP1100", {"YP5100", "YP4100"}, user);
  }
  void Choose(EftBankCodesScreen& s, const std::string& bank) { Type(s, kYpCode, bank); }

  static std::string Caption(EftBankCodesScreen& s, const std::string& name) {
    // For a required field the caption carries a leading asterisk, so expected values read like
    // "*Signing key".
    return s.control().Item(name).Get(ui::props::kCaption).Text();
  }
  static bool Visible(EftBankCodesScreen& s, const std::string& name) {
    return s.control().Item(name).EffectiveVisible();
  }
  std::string StoredSetting(const char* field) {
    return Stored("QM0101", {{"BANKCODE", "TDBANK"}}, field);
  }
};

TEST_F(EftBankCodes, ABankWithoutSettingsShowsDefaultsUnderAddAndStoresNothingUnsaved) {
  EftBankCodesScreen* s = Open();
  ASSERT_NE(s, nullptr);
  // Until a bank is chosen, there is no record for a format to belong to.
  EXPECT_FALSE(Usable(*s, kYpFormatField));
  Choose(*s, "TDBANK");
  EXPECT_EQ(s->remembered_bank(), "TDBANK");
  EXPECT_EQ(s->state(), RecordScreen::RecordState::kNew);
  EXPECT_EQ(Caption(*s, framework::kSaveButton), "&Add");
  // Filling in defaults does not count as a change, so there is nothing to add yet, and nothing
  // stored that could be deleted.
  EXPECT_FALSE(Usable(*s, framework::kSaveButton));
  EXPECT_FALSE(Usable(*s, kDeleteButton));
  // With no shared data folder set, the default path is built beside the company's folder: a
  // company in /data/SAM would give /data/QM67A/.
  const std::string folder = std::filesystem::path(company_.path()).parent_path().string();
  EXPECT_EQ(Trimmed(Text(*s, "fecYPBANK_XPRTPATH")), folder + "/QM67A/");
  EXPECT_EQ(Trimmed(Text(*s, "fecYPBANK_FILEEXT")), "IMP");
  // Read from the data source, since this default is checked as a record value and not through a
  // control.
  EXPECT_EQ(s->ds("dsYPBANK").FieldValue("EFTARRAY").Int(), 630);
  EXPECT_TRUE(Usable(*s, kYpFormatField));
  s->CloseUIApp();
  EXPECT_EQ(StoredSetting("BANKCODE"), "<none>");
}

TEST_F(EftBankCodes, TheDefaultFolderHasOneSeparatorAndKeepsItsLetterCase) {
  for (const char* shared : {"/srv/Shared", "/srv/Shared/"}) {
    SCOPED_TRACE(shared);
    // Set before Open, so that the newly opened screen works out its default from this folder.
    // Both spellings must give the same path, with the capital S kept.
    shared_data_ = shared;
    EftBankCodesScreen* s = Open();
    ASSERT_NE(s, nullptr);
    Choose(*s, "TDBANK");
    EXPECT_EQ(Trimmed(Text(*s, "fecYPBANK_XPRTPATH")), "/srv/Shared/QM67A/");
    s->CloseUIApp();
  }
}

TEST_F(EftBankCodes, AddsTheSettingsOnlyWithEveryRequiredValue) {
  EftBankCodesScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Choose(*s, "TDBANK");
  Type(*s, kYpFormatField, "SIGNED");
  // Unlike the defaults, a typed format is a change, so the button becomes usable even while
  // required values are still missing.
  EXPECT_TRUE(Usable(*s, framework::kSaveButton));
  EXPECT_TRUE(s->required("SEEDNO"));
  EXPECT_EQ(Caption(*s, "fecYPBANK_SEEDNO"), "*Signing key");
  // The seed is required and empty: nothing is written.
  const std::size_t errors = user_.errors_shown().size();
  // The box count is taken after the click and the error count before it, so only errors raised by
  // this click are compared.
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(Shown(user_.boxes_asked().size(), errors),
            (std::vector<std::string>{"All the Required fields for this bank must have values."}));
  EXPECT_EQ(StoredSetting("BANKCODE"), "<none>");
  // The refused save leaves the typed values pending, so the user can fill the gap and try again.
  EXPECT_TRUE(Usable(*s, framework::kSaveButton));
  // ACCOUNTNO is required by SIGNED as well but never typed here, so the save below also relies on
  // the screen having filled it from the bank.
  Type(*s, "fecYPBANK_SEEDNO", "S33d-value");
  Type(*s, "fecYPBANK_TEXTDESC", "Payroll");
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(StoredSetting("BANKFORMAT"), "SIGNED");
  EXPECT_EQ(StoredSetting("SEEDNO"), "********");
  // The record now exists, so the button turns from Add to Save and is unusable again until the
  // next change.
  EXPECT_EQ(Caption(*s, framework::kSaveButton), "&Save");
  EXPECT_FALSE(Usable(*s, framework::kSaveButton));
  EXPECT_TRUE(Usable(*s, kDeleteButton));
  // The field shows the mask, never the seed.
  EXPECT_EQ(Trimmed(Text(*s, "fecYPBANK_SEEDNO")), "********");
}

TEST_F(EftBankCodes, TheLeaveQuestionOverAnotherBank) {
  StoreSettings("PLAIN", {{"BRANCHCODE", "001"}, {"OPTFIELD1", "P1"}});
  // USBANK: a Bank Services bank made a cash book bank.
  Script({{"open", "QM0003"}, {"put", "QM0003", "PROCESSCMD", "2"}, {"process", "QM0003"},
          {"init", "QM0003"}, {"put", "QM0003", "BANKCODE", "USBANK"},
          {"put", "QM0003", "GLSOURCE", "BK"}, {"put", "QM0003", "VDSOURCE", "VD"},
          {"insert", "QM0003"}, {"post", "QM0003"}});
  EftBankCodesScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Choose(*s, "TDBANK");
  ASSERT_EQ(s->state(), RecordScreen::RecordState::kStored);
  struct Case {
    int answer;
    const char* branch;     // typed before leaving
    const char* payer;      // OPTFIELD1 typed (required by the format)
    const char* shown_bank; // the bank on screen afterwards
    const char* stored;     // TDBANK's stored BRANCHCODE afterwards
  };
  // The order matters, as the cases share one screen. After Cancel and after the failed Yes,
  // TDBANK stays up with its unsaved values, and the next case types over them. The last case puts
  // P1 back, so its save goes through and 004 is the first branch to replace 001.
  const Case cases[] = {
      {ui::kAnswerCancel, "002", "P1", "TDBANK", "001"},
      {ui::kAnswerNo, "003", "P1", "USBANK", "001"},
      // Yes with a required value empty: the save fails, the user stays.
      {ui::kAnswerYes, "005", "", "TDBANK", "001"},
      {ui::kAnswerYes, "004", "P1", "USBANK", "004"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.branch);
    // Only needed after a case that moved on to USBANK. Nothing was typed there, so going back
    // raises no question and shows TDBANK as stored.
    if (s->remembered_bank() != "TDBANK") Choose(*s, "TDBANK");
    Type(*s, "fecYPBANK_BRANCHCODE", c.branch);
    Type(*s, "fecYPBANK_OPTFIELD1", c.payer);
    const std::size_t boxes = user_.boxes_asked().size();
    // The answer must be waiting before the other bank is typed, because the question comes up
    // while that entry is being handled.
    user_.AnswerBox(c.answer);
    Choose(*s, "USBANK");
    ASSERT_EQ(user_.boxes_asked().size(), boxes + 1) << ::testing::PrintToString(Shown());
    EXPECT_EQ(user_.boxes_asked()[boxes].prompt, "Do you want to save changes to bank account TDBANK?");
    EXPECT_EQ(s->remembered_bank(), c.shown_bank) << ::testing::PrintToString(Shown(boxes));
    // When the user stays, the code field has to go back from USBANK to TDBANK, or it would name a
    // bank other than the one shown.
    EXPECT_EQ(Trimmed(Text(*s, kYpCode)), c.shown_bank);
    EXPECT_EQ(StoredSetting("BRANCHCODE"), c.stored);
  }
}

TEST_F(EftBankCodes, ABankUnderPasswordSecurity) {
  // Two things are set up: password security switched on for the bank itself, and a QM0031 record
  // giving ADMIN a password for that bank.
  Script({{"open", "QM0003"}, {"put", "QM0003", "BANKCODE", "TDBANK"}, {"read", "QM0003"},
          {"put", "QM0003", "SWPWACTIVE", "1"}, {"update", "QM0003"}, {"post", "QM0003"},
          {"open", "QM0031"}, {"init", "QM0031"}, {"put", "QM0031", "BANKCODE", "TDBANK"},
          {"put", "QM0031", "USERID", "ADMIN"}, {"put", "QM0031", "USEPW", "1"},
          {"put", "QM0031", "BANKPW", "736563726574"}, {"insert", "QM0031"}, {"post", "QM0031"}});
  SetSecurity(false);
  {
    SCOPED_TRACE("company security off: no password asked");
    EftBankCodesScreen* s = Open();
    ASSERT_NE(s, nullptr);
    Choose(*s, "TDBANK");
    EXPECT_EQ(s->state(), RecordScreen::RecordState::kNew);
    s->CloseUIApp();
  }
  SetSecurity(true);
  struct Case {
    const char* typed;  // null: Cancel
    bool taken;
    std::vector<std::string> shown;
  };
  // The refusals come first because they leave the screen without a bank. The accepted password
  // comes last, as it loads TDBANK and ends that state.
  const Case cases[] = {
      {nullptr, false, {}}, {"wrong", false, {"Invalid Password."}}, {"SECRET", true, {}}};
  EftBankCodesScreen* s = Open();
  ASSERT_NE(s, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed == nullptr ? "cancel" : c.typed);
    const std::size_t boxes = user_.boxes_asked().size(), errors = user_.errors_shown().size();
    // Goes through user_ and not Choose, so that the reply to the password window is lined up
    // before DoEvents runs the events.
    user_.Type(kYpCode, "TDBANK", ui::kNoIndex, s->control().window());
    if (c.typed != nullptr) user_.Type("txtPassword", c.typed);
    user_.Click(c.typed != nullptr ? "APP_Save_Button" : "APP_Close_Button");
    desktop_.DoEvents();
    EXPECT_EQ(Shown(boxes, errors), c.shown);
    EXPECT_EQ(s->state() != RecordScreen::RecordState::kNone, c.taken);
    // A refused bank must leave no trace: it is not remembered, and no field or button lets the
    // user work on it.
    if (!c.taken) {
      EXPECT_EQ(s->remembered_bank(), "");
      EXPECT_FALSE(Usable(*s, framework::kSaveButton));
      EXPECT_FALSE(Usable(*s, kDeleteButton));
      EXPECT_FALSE(Usable(*s, kYpFormatField));
    }
  }
  s->CloseUIApp();
  // Security on, the bank's password security off: nothing asked.
  Script({{"open", "QM0003"}, {"put", "QM0003", "BANKCODE", "TDBANK"}, {"read", "QM0003"},
          {"put", "QM0003", "SWPWACTIVE", "0"}, {"update", "QM0003"}, {"post", "QM0003"}});
  // ADMIN's password record is still there, so this shows that the record alone does not bring up
  // the question. Company security and the bank's own switch must both be on.
  s = Open();
  ASSERT_NE(s, nullptr);
  Choose(*s, "TDBANK");
  EXPECT_EQ(s->state(), RecordScreen::RecordState::kNew);
}

TEST_F(EftBankCodes, AnUnknownBankShowsTheViewsErrorAndNothing) {
  EftBankCodesScreen* s = Open();
  ASSERT_NE(s, nullptr);
  // The code contains a double quote, so it also has to get through the lookup as ordinary text.
  Choose(*s, "NOSUCH\"BANK");
  EXPECT_EQ(s->state(), RecordScreen::RecordState::kNone);
  EXPECT_FALSE(Usable(*s, kYpFormatField));
  s->CloseUIApp();
  EXPECT_EQ(Stored("QM0101", {{"BANKCODE", "NOSUCH\"BANK"}}, "BANKCODE"), "<none>");
}

// The fields each format asks for.
TEST_F(EftBankCodes, TheFormatDecidesWhatIsAskedAndRequired) {
  struct Case {
    const char* format;
    // May be listed in any order, since both sides are sorted before they are compared.
    std::vector<const char*> required;
    std::vector<std::pair<const char*, const char*>> captions;
    std::vector<const char*> shown, hidden;
    // Whether the seed can be typed, and whether the format field offers its zoom button.
    bool seed_usable, zoom;
  };
  const Case cases[] = {
      {"GONE", {}, {}, {}, {"fecYPBANK_OPTFIELD1", "fecYPBANK_SWPROOFPAY"}, false, false},
      {"SIGNED",
       {"ACCOUNTNO", "SEEDNO", "TEXTDESC"},
       {{"fecYPBANK_SEEDNO", "*Signing key"}, {"fecYPBANK_TEXTDESC", "*Remark"},
        {"fecYPBANK_SORTCODE", "Other Code"}},
       {},
       {"lSSVSName"},
       true,
       true},
      {"PLAIN",
       {"BRANCHCODE", "OPTFIELD1", "SWPROOFPAY"},
       {{"fecYPBANK_OPTFIELD1", "*Payer ID"}},
       {"fecYPBANK_OPTFIELD1", "fecYPBANK_SWPROOFPAY"},
       {"fecYPBANK_OPTFIELD2"},
       false,
       true},
      {"STDSSVSFREE",
       {"OPTFIELD2"},
       {{"fecYPBANK_OPTFIELD2", "*Second"}, {"lblSSVSName", "Export Account Name"}},
       {"lSSVSName", "lblSSVSName", "fecYPBANK_OPTFIELD2"},
       {"fecYPBANK_OPTFIELD4", "fecYPBANK_OPTFIELD5"},
       false,
       true},
      {"xafricanbank",
       {"ACCOUNTNO", "TEXTDESC"},
       {{"fecYPBANK_TEXTDESC", "*ID/Platform"}},
       {},
       {"lSSVSName"},
       false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // The previous case left a record for TDBANK, and StoreSettings can only insert a new one.
    RemoveSettings();
    if (std::string(c.format) == "GONE") {
      // A format removed after the bank took it.
      AddFormat("GONE", true, {{"D", 10, 7, ""}});
      // Settings first, then the deletion: this leaves a bank that names a format no longer on
      // file. The screen must still load it, but with nothing required, no zoom and its fields
      // closed.
      StoreSettings("GONE");
      Script({{"open", "QM0106"}, {"put", "QM0106", "BANKFORMAT", "GONE"}, {"read", "QM0106"},
              {"delete", "QM0106"}, {"post", "QM0106"}});
    } else {
      StoreSettings(c.format);
    }
    EftBankCodesScreen* s = Open();
    ASSERT_NE(s, nullptr);
    Choose(*s, "TDBANK");
    ASSERT_EQ(s->state(), RecordScreen::RecordState::kStored);
    std::vector<std::string> required;
    // Only these fields are probed. A field the screen newly requires goes unnoticed here until it
    // is added to the list.
    for (const char* f : {"ACCOUNTNO", "BRANCHCODE", "SORTCODE", "TEXTDESC", "REMITNAME",
                          "REFERENCE", "SEEDNO", "OPTFIELD1", "OPTFIELD2", "OPTFIELD3",
                          "OPTFIELD4", "OPTFIELD5", "SWPROOFPAY"}) {
      if (s->required(f)) required.push_back(f);
    }
    std::vector<std::string> expected(c.required.begin(), c.required.end());
    std::sort(expected.begin(), expected.end());
    std::sort(required.begin(), required.end());
    EXPECT_EQ(required, expected);
    for (const auto& [control, caption] : c.captions) EXPECT_EQ(Caption(*s, control), caption) << control;
    for (const char* name : c.shown) EXPECT_TRUE(Visible(*s, name)) << name;
    for (const char* name : c.hidden) EXPECT_FALSE(Visible(*s, name)) << name;
    EXPECT_EQ(Usable(*s, "fecYPBANK_SEEDNO"), c.seed_usable);
    EXPECT_EQ(Usable(*s, "fecYPBANK_FILEEXT"), std::string(c.format) != "GONE");
    // The zoom button belongs to the field edit control, not the general one. The cast is
    // unchecked, so the name must stay that of a field edit.
    EXPECT_EQ(static_cast<ui::FieldEditControl&>(s->control().Item(kYpFormatField)).zoom_button(), c.zoom);
    EXPECT_FALSE(Usable(*s, framework::kSaveButton));
    if (std::string(c.format) == "STDSSVSFREE") {
      EXPECT_EQ(Text(*s, "lSSVSName"), "Batch Entry Description");
    }
    s->CloseUIApp();
  }
}

TEST_F(EftBankCodes, TheIndicatorShowsTheStoredPositionOrTheFirstChoice) {
  // An empty or non-numeric value falls back to the first choice, while "2" picks the second.
  const std::pair<const char*, const char*> cases[] = {
      {"", "Batch Entry Description"}, {"abc", "Batch Entry Description"},
      {"2", "Beneficiary Description"}};
  for (const auto& [stored, shown] : cases) {
    SCOPED_TRACE(stored);
    RemoveSettings();
    StoreSettings("STDSSVSFREE", {{"OPTFIELD5", stored}});
    EftBankCodesScreen* s = Open();
    ASSERT_NE(s, nullptr);
    Choose(*s, "TDBANK");
    EXPECT_EQ(Text(*s, "lSSVSName"), shown);
    // Because a missing position has a fallback, an empty OPTFIELD5 must not block a save.
    EXPECT_FALSE(s->required("OPTFIELD5"));
    s->CloseUIApp();
  }
}

TEST_F(EftBankCodes, AFormatThatDoesNotSignDropsTheSeedAtTheNextSave) {
  StoreSettings("SIGNED", {{"SEEDNO", "K3y"}, {"TEXTDESC", "x"}});
  EXPECT_EQ(StoredSetting("SEEDNO"), "********");
  // The format stops signing.
  Script({{"open", "QM0106"}, {"put", "QM0106", "BANKFORMAT", "SIGNED"}, {"read", "QM0106"},
          {"put", "QM0106", "SWSEEDNO", "0"}, {"update", "QM0106"}, {"post", "QM0106"}});
  EftBankCodesScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Choose(*s, "TDBANK");
  EXPECT_FALSE(s->required("SEEDNO"));
  EXPECT_FALSE(Usable(*s, "fecYPBANK_SEEDNO"));
  EXPECT_EQ(Trimmed(Text(*s, "fecYPBANK_SEEDNO")), "");
  // An unrelated change, needed only to make Save usable. The seed goes because the format no
  // longer signs, not because the user cleared it.
  Type(*s, "fecYPBANK_REFERENCE", "R1");
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(StoredSetting("SEEDNO"), "");
  std::unique_ptr<host::db::Database> db;
  // The view would only ever give the mask or a blank, so the seed store is asked directly whether
  // the old seed is really gone.
  ASSERT_EQ(host::db::Database::Open(company_.path(), &db), 0);
  std::string seed;
  EXPECT_EQ(qm::setup::eft_seed::Reveal(*db, "TDBANK", &seed), host::status::kNotFound);
}

TEST_F(EftBankCodes, TheStatementListsColumns) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> puts;
    std::vector<const char*> shown, hidden;
    const char* ticked;  // the box ticked, or null
  };
  // Two lists show two description columns and the one divider between them. A divider of "6"
  // brings out its own text column, as with colMYOWNDIV1, but only while that divider is in use:
  // BENDIVIDR2 is "6" too, yet with two lists its columns stay hidden.
  const Case cases[] = {
      {{{"MYNOLISTS", "2"}, {"MYDIVIDER1", "6"}},
       {"colMYSTMTDESC", "colMYDIVIDER1", "colMYOWNDIV1", "colMYSTMTDSC2"},
       {"colMYDIVIDER2", "colMYOWNDIV2", "colMYSTMTDSC3"},
       nullptr},
      {{{"BENNOLISTS", "2"}, {"BENDIVIDR2", "6"}},
       {"colBENSTMTDSC", "colBENDIVIDR1", "colBENSTMTDS2"},
       {"colBOWNDIVID2", "colBENDIVIDR2", "colBENSTMTDS3"},
       nullptr},
      {{{"BENNOLISTS", "2"}, {"BENSTMTDS2", "8"}},
       {"fecYPBANK_OPTFIELD1", "fecYPBANK_OPTFIELD5"},
       {"colOWNSTMTDS2"},
       "chkBenOptFields"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.puts.front().first + " " + c.puts.back().first);
    RemoveSettings();
    StoreSettings("SIGNED", c.puts);
    EftBankCodesScreen* s = Open();
    ASSERT_NE(s, nullptr);
    Choose(*s, "TDBANK");
    for (const char* name : c.shown) EXPECT_TRUE(Visible(*s, name)) << name;
    for (const char* name : c.hidden) EXPECT_FALSE(Visible(*s, name)) << name;
    // Both boxes are checked in every case, so a value on the BEN side that also ticked the box of
    // the other side would fail.
    for (const char* box : {"chkStmtOptFields", "chkBenOptFields"}) {
      const bool ticked = c.ticked != nullptr && std::string(box) == c.ticked;
      EXPECT_EQ(s->control().Item(box).Get(ui::props::kValue).Int() != 0, ticked) << box;
    }
    s->CloseUIApp();
  }
}

TEST_F(EftBankCodes, TheZoomOpensTheFormatReadOnlyAndShowsTheBankAgain) {
  StoreSettings("PLAIN", {{"BRANCHCODE", "001"}});
  EftBankCodesScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Choose(*s, "TDBANK");
  // The unsaved branch is what makes the zoom ask its question first.
  Type(*s, "fecYPBANK_BRANCHCODE", "002");
  // Cancel at the question: the formats screen stays closed.
  user_.AnswerBox(ui::kAnswerCancel);
  Press(*s, kYpFormatField, ui::kButtonZoom);
  EXPECT_TRUE(Launched().empty());
  // No: the changes dropped, the format shown read only by its key.
  user_.AnswerBox(ui::kAnswerNo);
  Press(*s, kYpFormatField, ui::kButtonZoom);
  // A single launch in total shows that the cancelled zoom started nothing. The key ends in the
  // format code, here PLAIN.
  EXPECT_EQ(Launched(), (std::vector<std::string>{"YP5100 P_YPBANKPLAIN"}));
  EXPECT_EQ(s->remembered_bank(), "TDBANK");
  // The bank is read again after the zoom, so the branch is back to the stored 001 and the dropped
  // 002 is gone.
  EXPECT_EQ(Trimmed(Text(*s, "fecYPBANK_BRANCHCODE")), "001");
  EXPECT_EQ(Trimmed(Text(*s, kYpFormatField)), "PLAIN");
  EXPECT_FALSE(Usable(*s, framework::kSaveButton));
}

TEST_F(EftBankCodes, UpdateFormatsNoChangesNothingAndAFailedRunKeepsTheFormats) {
  EftBankCodesScreen* s = Open();
  ASSERT_NE(s, nullptr);
  // Counted before the menu is used, so both the declined and the failed run can be held against
  // the same number.
  const int before = host::testing::FilterCount(company_.path(), "QM0106", "");
  user_.AnswerBox(ui::kAnswerNo);
  Click(*s, "mnuFile_Process");
  // Stops the test when no box came up, since back() on an empty list is undefined.
  ASSERT_FALSE(user_.boxes_asked().empty());
  EXPECT_EQ(user_.boxes_asked().back().prompt, "Do you want to run the process to add bank formats? ");
  EXPECT_EQ(host::testing::FilterCount(company_.path(), "QM0106", ""), before);
  // Yes on a desktop without progress meters: the run is refused, said so,
  // and the stored formats stay as they were.
  const std::size_t boxes = user_.boxes_asked().size(), errors = user_.errors_shown().size();
  user_.AnswerBox(ui::kAnswerYes);
  Click(*s, "mnuFile_Process");
  EXPECT_EQ(Stored("QM0106", {{"BANKFORMAT", "SIGNED"}}, "FMTNAME"), "SIGNED format");
  EXPECT_EQ(host::testing::FilterCount(company_.path(), "QM0106", ""), before);
  const auto shown = Shown(boxes, errors);
  ASSERT_FALSE(shown.empty());
  // Other messages may come before this one, so only the last is compared.
  EXPECT_EQ(shown.back(), "Bank formats were not added successfully.");
}

TEST_F(EftBankCodes, PrintOpensThePrintBanksScreenWithThePrintKey) {
  EftBankCodesScreen* s = Open();
  ASSERT_NE(s, nullptr);
  // Printed once before any bank is chosen and once after. The two keys differ only in their sixth
  // part, which is empty the first time and TDBANK the second.
  Click(*s, "mnuFile_Print");
  Choose(*s, "TDBANK");
  Click(*s, "mnuFile_Print");
  const std::string title = "Yarrowpay Bank Setup";
  EXPECT_EQ(Launched(),
            (std::vector<std::string>{
                "YP4100 P_85;ypprbank;{YPBankAccounts.BankCode};" + title + ";" + title + ";;12;true;QMBANK;YP1100",
                "YP4100 P_85;ypprbank;{YPBankAccounts.BankCode};" + title + ";" + title +
                    ";TDBANK;12;true;QMBANK;YP1100"}));
}

TEST_F(EftBankCodes, ExportHoldsTheMaskAndImportKeepsTheSeed) {
  StoreSettings("SIGNED", {{"SEEDNO", "Orig1nal"}, {"TEXTDESC", "x"}});
  host::testing::TempDir dir("qm-eft-export");
  desktop_.set_file_folders({dir.path().string()});
  const std::string file = (dir.path() / "banks.csv").string();
  EftBankCodesScreen* s = Open();
  ASSERT_NE(s, nullptr);
  const std::string text = ExportTo(*s, file);
  EXPECT_EQ(text.find("Orig1nal"), std::string::npos);
  // Proves that the bank really was exported. Without it, an empty file would pass the check
  // above.
  EXPECT_NE(text.find("TDBANK"), std::string::npos);
  // The file now carries the mask in place of the seed, and the import writes it over the same
  // bank. The mask must be taken as "unchanged" and not stored as a new seed.
  ImportFrom(*s, file);
  std::unique_ptr<host::db::Database> db;
  ASSERT_EQ(host::db::Database::Open(company_.path(), &db), 0);
  std::string seed;
  ASSERT_EQ(qm::setup::eft_seed::Reveal(*db, "TDBANK", &seed), 0);
  EXPECT_EQ(seed, "Orig1nal");
}

TEST_F(EftBankCodes, DeleteAsksAndRemovesTheSettings) {
  // No branch or payer ID is stored, so the required values of PLAIN are missing. They must not
  // hold up a delete.
  StoreSettings("PLAIN");
  EftBankCodesScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Choose(*s, "TDBANK");
  user_.AnswerBox(ui::kAnswerYes);
  Click(*s, kDeleteButton);
  EXPECT_EQ(user_.boxes_asked().back().prompt,
            "Are you sure you want to delete the EFT Bank Setup for Bank Code TDBANK?");
  EXPECT_EQ(StoredSetting("BANKCODE"), "<none>");
  // After the delete the screen is back to having no bank, with the code field cleared, and does
  // not offer the same bank again as a new one.
  EXPECT_EQ(s->state(), RecordScreen::RecordState::kNone);
  EXPECT_EQ(Trimmed(Text(*s, kYpCode)), "");
}

TEST_F(EftBankCodes, TheProgramsRightOpensTheScreenAndImportAndExportHaveTheirs) {
  SetSecurity(true);
  const std::size_t errors = user_.errors_shown().size();
  user_.AnswerBox(ui::kAnswerOk);  // the shell's box of a screen that did not open
  EXPECT_EQ(Open("CLERK"), nullptr);
  EXPECT_EQ(Shown(user_.boxes_asked().size(), errors),
            std::vector<std::string>{"You do not have sufficient rights to use this program."});
  // CLERK gets the right to the program and to export, but none to import, so the two menu items
  // must come out differently.
  SetRight("CLERK", "YP1100", true);
  SetRight("CLERK", "QMEXPORT", true);
  EftBankCodesScreen* s = Open("CLERK");
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->control().Item("mnuFile_Import").Get(ui::props::kEnabled).Bool());
  EXPECT_TRUE(s->control().Item("mnuFile_Export").Get(ui::props::kEnabled).Bool());
}

}  // namespace
}  // namespace screens::setup
