// The fixture of the statement matching screen's tests: the sample company
// set up by modules/sample/setup.qms with the statement catalogue loaded and
// rules templates for its banks, the screen opened on a desktop of the
// scripted user, and the matching editor opened over a bank's lines.
#pragma once

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "host/client/client.h"
#include "host/db/process_log_file.h"
#include "host/db/stored_company_data.h"
#include "host/desktop/desktop_host.h"
#include "host/desktop/desktop_meter.h"
#include "host/meter/scripted_meter.h"
#include "host/runtime/request.h"
#include "host/testing/chosen_file.h"
#include "host/testing/company.h"
#include "host/testing/company_template.h"
#include "host/testing/language_libraries.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"
#include "host/ui/script.h"
#include "catalogue_desk.h"
#include "screens/matching/matching_editor.h"
#include "screens/matching/matching_texts.h"
#include "screens/framework/resource_locks.h"
#include "screens/framework/screen_table.h"
#include "screens/matching/statement_matching_screen.h"

namespace screens::matching::testing {

namespace ui = host::ui;
namespace desk = host::desktop;
namespace fs = std::filesystem;
using host::testing::Shell;
using host::testing::ShellQuote;

constexpr char kFirstRunText[] =
    "This is the first time you are running Pairline. Please wait while all the bank formats "
    "are loaded.";

// The tables statement matching works on.
constexpr char kTables[] =
    "create QM0042\ncreate QM0049\ncreate QM0062\ncreate QM0050\ncreate QM0051\n"
    "create QM0405\ncreate QM0406\ncreate QM0407\ncreate QM0408\ncreate QM0070\n"
    "create QM0090\ncreate QM0069\ncreate BK0870\n";

// The catalogue loaded and a rules template per format the tests choose:
// GENERIC (301, the project's delimited statement files), and F1, F2, F3,
// F5, F39, F222.
inline std::string Templates() {
  std::string text =
      "open f QM0049\nopen r QM0062\ncompose f r -\ncompose r f\nprocess f\nexpect 0\n"
      "open d QM0051\n";
  const std::pair<const char*, int> templates[] = {{"GENERIC", 301}, {"F1", 1},   {"F2", 2},
                                                   {"F3", 3},        {"F5", 5},   {"F39", 39},
                                                   {"F222", 222}};
  for (const auto& [code, format] : templates) {
    text += std::string("init d\nput d DFAULTCODE ") + code + "\nput d BANKNO " +
            std::to_string(format) +
            "\nput d CATEGORY OTHER\nput d TRANSCODE DEFAULTCODE\nput d DFAULTDESC \"Rules " +
            code + "\"\ninsert d\nexpect 0\n";
  }
  return text + "post d\nexpect 0\n";
}

// The companies made once per build and copied into the process's folder:
// the sample set up (bare), with the catalogue and templates (ready), that
// with the sample's batch posted (posted); each test works on a copy.
class Companies {
 public:
  Companies() {
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_VIEW_REGISTRY");
    Keep("bare.db", [this](const std::string& path, std::string* error) {
      return Steps(error, [&] {
        Run(qm_ + " company create " + ShellQuote(path) + " --sample");
        Run(qm_ + " run " + ShellQuote(std::string(QM_SOURCE_DIR) + "/modules/sample/setup.qms") +
            " --company " + ShellQuote(path) + " --date 2026-03-02");
        Script(path, kTables);
      });
    });
    Keep("ready.db", [this](const std::string& path, std::string* error) {
      return Steps(error, [&] {
        fs::copy_file(Path("bare.db"), path);
        Script(path, Templates());
        // The project's statement files are dated 2024: the calendar takes
        // that year and the next.
        std::unique_ptr<host::db::StoredCompanyData> data;
        ASSERT_EQ(host::db::StoredCompanyData::Open(path, &data), 0);
        for (int year : {2025, 2024}) {
          host::services::FiscalYear fy{year, {}};
          for (int m = 1; m <= 12; ++m) {
            fy.periods.push_back({host::core::Date{year * 10000 + m * 100 + 1},
                                  host::core::Date{year * 10000 + m * 100 +
                                                   host::core::DaysInMonth(year, m)},
                                  {}});
          }
          data->AddFiscalYear(fy);  // a year the company has already stays
        }
      });
    });
    Keep("posted.db", [this](const std::string& path, std::string* error) {
      return Steps(error, [&] {
        fs::copy_file(Path("ready.db"), path);
        Module(path, "batch.qms");
        Module(path, "post.qms");
      });
    });
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // Puts the company `make` makes at Path(name), made once per build.
  void Keep(const std::string& name, const host::testing::TestCompany::Maker& make) const {
    const auto copy = host::testing::ProgramTemplated(
        "matching-" + fs::path(name).stem().string(), make,
        {QM_PROGRAM, std::string(QM_SOURCE_DIR) + "/modules/sample",
         std::string(QM_SOURCE_DIR) + "/resources/eft",
         std::string(QM_SOURCE_DIR) + "/resources/statements"});
    std::string error;
    EXPECT_EQ(copy(Path(name), &error), 0) << error;
  }
  void Script(const std::string& company, const std::string& text) const {
    const std::string script = (dir_ / "script.qms").string();
    std::ofstream(script) << text;
    Run(qm_ + " run " + ShellQuote(script) + " --company " + ShellQuote(company) +
        " --user ADMIN --date 2026-03-02");
  }
  // A maker's answer: 0 when `steps` ran without a fatal failure (each
  // failure is the test's own, reported where it happened).
  static host::Status Steps(std::string* error, const std::function<void()>& steps) {
    steps();
    if (!::testing::Test::HasFatalFailure()) return 0;
    *error = "the company's steps failed";
    return host::status::kHostFailure;
  }
  // One of the sample module's scripts run on `company`.
  void Module(const std::string& company, const char* name) const {
    Run(qm_ + " run " + ShellQuote(std::string(QM_SOURCE_DIR) + "/modules/sample/" + name) +
        " --brief --company " + ShellQuote(company) + " --date 2026-03-02");
  }

 private:
  static void Run(const std::string& command) {
    const auto r = Shell(command);
    ASSERT_EQ(r.exit, 0) << command << "\n" << r.output;
  }
  host::testing::TempDir dir_{"qm-statement-matching-screen"};
  std::string qm_ = ShellQuote(QM_PROGRAM);
};

class StatementMatching : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (companies_ == nullptr) companies_ = std::make_unique<Companies>();
  }

  void SetUp() override { UseCompany("ready.db"); }
  // A copy of the company `name` of the process's folder, and of its
  // process log.
  void UseCompany(const char* name) {
    sign_ons_.clear();
    fs::copy_file(companies_->Path(name), path_, fs::copy_options::overwrite_existing);
    const std::string log = host::db::ProcessLogFilePath(companies_->Path(name));
    std::error_code ec;
    fs::remove(host::db::ProcessLogFilePath(path_), ec);
    if (fs::exists(log))
      fs::copy_file(log, host::db::ProcessLogFilePath(path_), fs::copy_options::overwrite_existing);
  }

  // The sign-on of `user` on the company, made at the first call (`desk`
  // names another desktop of the same user).
  desk::DesktopSignOn& SignedOn(const std::string& user, const std::string& desk) {
    auto& sign_on = sign_ons_[user + "/" + desk];
    if (sign_on == nullptr) {
      desk::DesktopSettings settings;
      settings.company = path_;
      settings.user = user;
      settings.date = host::core::Date{20260302};
      settings.meters = meters_ != nullptr ? host::meter::ScriptedMeterFactory(meters_)
                                           : host::meter::DesktopMeters(desktop_);
      std::string error;
      EXPECT_EQ(desk::DesktopSignOn::Open(settings, &sign_on, &error), 0) << error;
    }
    return *sign_on;
  }
  // The screen on the desktop signed on as `user` (`desk` names another
  // desktop of the same user).
  std::unique_ptr<StatementMatchingScreen> Open(const std::string& key = "",
                                                const std::string& user = "ADMIN",
                                                const std::string& desk = "") {
    desk::DesktopSignOn* sign_on = &SignedOn(user, desk);
    const framework::ScreenRow& row = *framework::FindScreen("AccpacQM6200");
    auto s = std::make_unique<StatementMatchingScreen>(row, desktop_, libraries_);
    s->SetSessionID(sign_on->id());
    s->SetObjectHandle(sign_on->NewObjectHandle(row.program_id, key));
    s->SetObjectKey(key);
    s->Show();
    EXPECT_TRUE(s->UIAppIsOpen());
    return s;
  }

  void Type(StatementMatchingScreen& s, const std::string& control, const std::string& text) {
    user_.Type(control, text, ui::kNoIndex, s.control().window());
    desktop_.DoEvents();
  }
  void Click(StatementMatchingScreen& s, const std::string& control) {
    user_.Click(control, ui::kNoIndex, s.control().window());
    desktop_.DoEvents();
  }
  static bool Usable(const ui::Form& f, const std::string& name, int index = ui::kNoIndex) {
    const ui::Control& c = index == ui::kNoIndex ? f.Item(name) : f.Item(name, index);
    return c.EffectiveEnabled() && c.EffectiveVisible();
  }
  static bool Visible(const ui::Form& f, const std::string& name, int index = ui::kNoIndex) {
    return (index == ui::kNoIndex ? f.Item(name) : f.Item(name, index)).EffectiveVisible();
  }
  static std::string Field(StatementMatchingScreen& s, const char* field) {
    std::string text = s.plin().FieldValue(field).Text();
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const auto& list : user_.errors_shown())
      for (const auto& m : list) texts.push_back(m.text);
    return texts;
  }
  std::vector<std::string> ShownSince(std::size_t from) const {
    const auto all = Shown();
    return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
  }
  std::vector<std::string> BoxesSince(std::size_t from) const {
    std::vector<std::string> texts;
    for (std::size_t i = from; i < user_.boxes_asked().size(); ++i)
      texts.push_back(user_.boxes_asked()[i].prompt);
    return texts;
  }

  std::string Stored(const char* roto_id, const testing::Key& key, const char* field) {
    return testing::StoredField(path_, roto_id, key, field);
  }
  std::int32_t Lines(const std::string& bank = "TDBANK") {
    return host::testing::FilterCount(path_, "QM0042", "BANKCODE = \"" + bank + "\"");
  }
  void Script(const std::string& text) { companies_->Script(path_, text); }
  // TDBANK's password on (its bank security flag and ADMIN's password
  // "secret"; `asked`: ADMIN's USEPW 1, the password asked), and the
  // company's application security on.
  void SetPassword(bool asked) {
    Script("open b QM0003\nput b BANKCODE TDBANK\nread b\nput b 999999997 10\nput b SWPWACTIVE 1\n"
           "update b\nexpect 0\npost b\nopen k QM0031\ninit k\nput k BANKCODE TDBANK\n"
           "put k USERID ADMIN\nput k USEPW " + std::string(asked ? "1" : "0") +
           "\nput k BANKPW 736563726574\ninsert k\nexpect 0\npost k\n");
    SecurityOn();
  }
  // The company's application security on: rights and bank passwords.
  void SecurityOn() {
    std::unique_ptr<host::db::StoredCompanyData> data;
    ASSERT_EQ(host::db::StoredCompanyData::Open(path_, &data), 0);
    host::services::CompanyProfile profile;
    ASSERT_EQ(data->Profile(&profile), 0);
    profile.application_security = true;
    ASSERT_EQ(data->SetProfile(profile), 0);
  }
  // Bank statement file of the project's samples.
  static std::string Sample(const char* name) {
    return std::string(QM_STATEMENT_FILES) + "/" + name;
  }
  // Chooses the template and the file and imports (the answers queued).
  void Import(StatementMatchingScreen& s, const std::string& file,
              const std::string& rules = "GENERIC") {
    if (Field(s, "DFAULTCODE") != rules) Type(s, "fecQMPLIN_DFAULTCODE", rules);
    Type(s, "fecQMPLIN_IMPORTFILE", file);
    Click(s, framework::kSaveButton);
  }

  // The screen opened by the desktop's host, the programs in `stubs`
  // registered as stubs that record their launches in `launched`.
  struct HostedDesk {
    std::unique_ptr<desk::DesktopSignOn> sign_on;
    std::unique_ptr<desk::DesktopHost> host;
    std::vector<std::string> launched;
  };
  std::unique_ptr<HostedDesk> OpenHosted(StatementMatchingScreen** screen,
                                         std::initializer_list<const char*> stubs) {
    auto d = std::make_unique<HostedDesk>();
    desk::DesktopSettings settings;
    settings.company = path_;
    settings.user = "ADMIN";
    settings.date = host::core::Date{20260302};
    settings.meters = host::meter::DesktopMeters(desktop_);
    std::string error;
    EXPECT_EQ(desk::DesktopSignOn::Open(settings, &d->sign_on, &error), 0) << error;
    d->host = std::make_unique<desk::DesktopHost>(desktop_, *d->sign_on);
    const framework::ScreenRow& row = *framework::FindScreen("AccpacQM6200");
    d->host->Register(row.program_id,
                      [this, r = &row](ui::Desktop& dk) { return r->make(*r, dk, libraries_); });
    for (const char* stub : stubs) {
      d->host->Register(stub, [launched = &d->launched, stub](ui::Desktop&) {
        return std::make_unique<desk::StubScreen>(stub, launched);
      });
    }
    *screen = dynamic_cast<StatementMatchingScreen*>(d->host->Open(row.program_id, "P_TDBANK;GENERIC"));
    return d;
  }

  // Kept for the process, its folder removed at exit.
  inline static std::unique_ptr<Companies> companies_;
  // Meters that record and cancel as told (null: the desktop's).
  std::shared_ptr<host::meter::MeterScript> meters_;
  host::testing::TempDir dir_{"qm-statement-matching-run"};
  std::string path_ = (fs::path(dir_.path()) / "company.db").string();
  host::services::LanguageLibraries libraries_ = host::testing::StrictLanguageLibraries();
  ui::Desktop desktop_;
  ui::ScriptedDriver user_{desktop_, [](const std::string& why) { ADD_FAILURE() << why; }};
  std::map<std::string, std::unique_ptr<desk::DesktopSignOn>> sign_ons_;
};


// ---- The matching editor

// Opens the editor over TDBANK's four imported lines (generic.csv) and
// runs `body` on it while it is open (not modally, so the scripted user
// works on its form directly); the editor closes afterwards.
class MatchingEditorTest : public StatementMatching {
 protected:
  void WithEditor(StatementMatchingScreen& s, const std::function<void(MatchingEditor&)>& body,
                  const std::function<void(MatchingState&)>& before = {}) {
    s.show_editor = [&](StatementMatchingScreen& screen) {
      if (before) before(screen.state());
      MatchingEditor editor(screen);
      loaded_ = editor.Load();
      editor.form().Show(false, &screen.control());
      body(editor);
      editor.Close();
    };
    Click(s, "APP_Plin_Button");
  }
  void EClick(MatchingEditor& e, const std::string& control, int index = ui::kNoIndex) {
    user_.Click(control, index, e.form().window());
    desktop_.DoEvents();
  }
  void Pick(MatchingEditor& e, const std::string& list, int row) {
    user_.Cell(list, ui::CellAction::kClick, row, 0, {}, e.form().window());
    desktop_.DoEvents();
  }
  // Moves the statement grid to `row` as the user does (from another row
  // when it stands there already: the candidates follow a change of line).
  void Visit(MatchingEditor& e, int row) {
    if (e.lines().current_row() == row && e.lines().RowCount() > 1) {
      user_.Cell("avlcQMRIMP", ui::CellAction::kClick, row == 1 ? 2 : 1, 11, {}, e.form().window());
    }
    user_.Cell("avlcQMRIMP", ui::CellAction::kClick, row, 11, {}, e.form().window());
    desktop_.DoEvents();
  }
  static bool Shows(MatchingEditor& e, const char* field) {
    return e.lines().Column(field).visible;
  }
  static std::vector<std::string> Column(ui::ViewGrid& g, const char* field) {
    std::vector<std::string> out;
    for (int row = 1; row <= g.RowCount(); ++row) out.push_back(g.CellText(row, g.ColumnOf(field)));
    return out;
  }
  // generic.csv imported; the bank's next group number 5 and the line
  // 00042 of 174.50 (the sample's two transactions, 250.00 and -75.50,
  // balance it).
  std::unique_ptr<StatementMatchingScreen> GroupReadyBank() {
    auto s = Open("P_TDBANK;GENERIC");
    Import(*s, Sample("generic.csv"));
    Script("open b QM0003\nput b BANKCODE TDBANK\nread b\nput b 999999997 10\nput b ZQMTMUNIQ 5\n"
           "update b\nexpect 0\npost b\nexpect 0\n"
           "open l QM0042\nbrowse l \"REFERENCE = \\\"00042\\\"\"\nfetch l\nput l AMOUNT 174.50\n"
           "update l\nexpect 0\n");
    return s;
  }
  bool loaded_ = false;
};


}  // namespace screens::matching::testing
