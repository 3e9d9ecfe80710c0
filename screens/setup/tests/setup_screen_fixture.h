// What the tests of the setup record screens share: the sample company with
// the options' source codes and the bank TDBANK, a desktop host that opens
// the screen as qmdesk does with the programs it launches as stubs that
// record their keys, the scripted user, and reads and writes of stored
// records through clients of their own.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/client/client.h"
#include "host/db/stored_company_data.h"
#include "host/desktop/desktop_host.h"
#include "host/meter/meter.h"
#include "host/runtime/registry.h"
#include "host/runtime/request.h"
#include "host/testing/chosen_file.h"
#include "host/testing/company.h"
#include "host/testing/language_libraries.h"
#include "host/ui/grid.h"
#include "host/ui/script.h"
#include "options_company.h"
#include "modules/sample/testing/company_copies.h"
#include "modules/sample/sample_company.h"
#include "screens/framework/screen_table.h"
#include "screens/framework/tests/served_as.h"

namespace screens::setup::testing {

namespace desk = host::desktop;

class SetupScreenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_VIEW_REGISTRY");
  }

  void SetUp() override {
    auto on = on_->SignOn();
    std::string why;
    ASSERT_TRUE(PrepareOptionsCompany(on->client, &why)) << why;
  }

  void SetApps(std::map<std::string, bool> on) {
    std::unique_ptr<host::db::StoredCompanyData> data;
    ASSERT_EQ(host::db::StoredCompanyData::Open(on_->path(), &data), 0);
    for (const auto& [app, active] : on) {
      ASSERT_EQ(data->SetApplication({app, active ? "67A" : "68A"}), 0) << app;
    }
  }
  void SetRight(const char* user, const char* resource, bool granted) {
    std::unique_ptr<host::db::StoredCompanyData> data;
    ASSERT_EQ(host::db::StoredCompanyData::Open(on_->path(), &data), 0);
    ASSERT_EQ(data->SetRight(user, resource, granted), 0);
  }

  // The company profile changed by `change` (security, multicurrency).
  void ChangeProfile(const std::function<void(host::services::CompanyProfile&)>& change) {
    std::unique_ptr<host::db::StoredCompanyData> data;
    ASSERT_EQ(host::db::StoredCompanyData::Open(on_->path(), &data), 0);
    host::services::CompanyProfile profile;
    ASSERT_EQ(data->Profile(&profile), 0);
    change(profile);
    ASSERT_EQ(data->SetProfile(profile), 0);
  }
  void SetSecurity(bool on) {
    ChangeProfile([on](host::services::CompanyProfile& p) { p.application_security = on; });
  }

  // The screen of `deliverable` opened by a desktop signed on as `user`
  // (with `key` as its object key), the programs `stubs` registered as
  // stubs; null when the screen did not open.
  template <class Screen>
  Screen* OpenScreen(const char* deliverable, const std::vector<const char*>& stubs,
                     const std::string& user = "ADMIN", const std::string& key = {}) {
    desk::DesktopSettings settings;
    settings.company = on_->path();
    settings.user = user;
    settings.shared_data = shared_data_;
    settings.date = session_date_;
    settings.meters = meters_;
    std::string error;
    host_.reset();
    sign_on_.reset();
    EXPECT_EQ(desk::DesktopSignOn::Open(settings, &sign_on_, &error), 0) << error;
    host_ = std::make_unique<desk::DesktopHost>(desktop_, *sign_on_);
    const framework::ScreenRow* row = framework::FindScreen(deliverable);
    host_->Register(row->program_id,
                    [this, row](host::ui::Desktop& d) { return row->make(*row, d, libraries_); });
    for (const char* stub : stubs) {
      host_->Register(stub, [this, stub](host::ui::Desktop&) {
        return std::make_unique<desk::StubScreen>(stub, &launched_);
      });
    }
    auto* s = dynamic_cast<Screen*>(host_->Open(row->program_id, key));
    if (s == nullptr || !s->UIAppIsOpen()) return nullptr;
    return s;
  }

  // Input as the page sends it, dispatched.
  template <class Screen>
  void Type(Screen& s, const std::string& control, const std::string& text,
            int index = host::ui::kNoIndex) {
    user_.Type(control, text, index, s.control().window());
    desktop_.DoEvents();
  }
  template <class Screen>
  void Click(Screen& s, const std::string& control, int index = host::ui::kNoIndex) {
    user_.Click(control, index, s.control().window());
    desktop_.DoEvents();
  }
  template <class Screen>
  void Press(Screen& s, const std::string& control, std::int32_t kind) {
    user_.Button(control, kind, host::ui::kNoIndex, s.control().window());
    desktop_.DoEvents();
  }
  template <class Screen>
  void Tab(Screen& s, int tab, const std::string& control = "SSTab") {
    user_.Cell(control, host::ui::CellAction::kClick, tab, 0, {}, s.control().window());
    desktop_.DoEvents();
  }
  template <class Screen>
  static std::string Text(Screen& s, const std::string& control, int index = host::ui::kNoIndex) {
    const host::ui::Control& c =
        index == host::ui::kNoIndex ? s.control().Item(control) : s.control().Item(control, index);
    return c.Get(host::ui::props::kText).Text();
  }
  template <class Screen>
  static bool Usable(Screen& s, const std::string& name, int index = host::ui::kNoIndex) {
    const host::ui::Control& c =
        index == host::ui::kNoIndex ? s.control().Item(name) : s.control().Item(name, index);
    return c.EffectiveEnabled() && c.EffectiveVisible();
  }
  static std::string Trimmed(std::string t) {
    const auto e = t.find_last_not_of(' ');
    return e == std::string::npos ? std::string() : t.substr(0, e + 1);
  }
  // A field of a stored row, read through a client of its own; "<none>"
  // when there is no such row.
  std::string Stored(const char* view, const std::vector<std::pair<const char*, std::string>>& key,
                     const char* field) {
    auto on = on_->SignOn();
    host::client::View v;
    if (!on->client.Open(view, &v).ok()) return "<no view>";
    for (const auto& [f, value] : key) v.Put(f, value);
    if (!v.Run(QM_OP_READ).ok()) return "<none>";
    std::string text;
    v.Get(field, &text);
    return Trimmed(text);
  }
  // Runs view requests on the company, each step
  // "open|init|put|read|insert|update|delete|post|process", the view, then
  // a put's field and value.
  void Script(const std::vector<std::vector<std::string>>& steps) {
    auto on = on_->SignOn();
    std::map<std::string, host::client::View> views;
    for (const auto& s : steps) {
      host::client::View& v = views[s[1]];
      static const std::map<std::string, decltype(QM_OP_INIT)> runs = {
          {"init", QM_OP_INIT},     {"read", QM_OP_READ},     {"insert", QM_OP_INSERT},
          {"update", QM_OP_UPDATE}, {"delete", QM_OP_DELETE}, {"post", QM_OP_POST},
          {"process", QM_OP_PROCESS}};
      bool ok = false;
      if (s[0] == "open") {
        ok = on->client.Open(s[1], &v).ok();
      } else if (s[0] == "put") {
        ok = v.Put(s[2], s[3], true).ok();
      } else if (const auto run = runs.find(s[0]); run != runs.end()) {
        ok = v.Run(run->second).ok();
      }
      ASSERT_TRUE(ok) << s[0] << " " << s[1] << (s[0] == "put" ? " " + s[2] + " " + s[3] : "");
    }
  }
  // File > Export into `file` (its dialog answered with it); the file's
  // text.
  template <class Screen>
  std::string ExportTo(Screen& s, const std::string& file) {
    user_.AnswerDialog(host::testing::ChosenFile(file));
    Click(s, "mnuFile_Export");
    return host::testing::FileText(file);
  }
  // File > Import from `file`.
  template <class Screen>
  void ImportFrom(Screen& s, const std::string& file) {
    user_.AnswerDialog(host::testing::ChosenFile(file));
    Click(s, "mnuFile_Import");
  }
  // The fields of one stored row, each as Stored reads it.
  std::vector<std::string> StoredFields(const char* view,
                                        const std::vector<std::pair<const char*, std::string>>& key,
                                        const std::vector<const char*>& fields) {
    std::vector<std::string> values;
    for (const char* f : fields) values.push_back(Stored(view, key, f));
    return values;
  }
  // The texts of the boxes asked and the errors shown from the given counts.
  std::vector<std::string> Shown(std::size_t boxes_from = 0, std::size_t errors_from = 0) const {
    std::vector<std::string> texts;
    for (std::size_t i = boxes_from; i < user_.boxes_asked().size(); ++i) {
      texts.push_back(user_.boxes_asked()[i].prompt);
    }
    for (std::size_t i = errors_from; i < user_.errors_shown().size(); ++i) {
      for (const auto& m : user_.errors_shown()[i]) texts.push_back(m.text);
    }
    return texts;
  }
  // The programs opened by the screen (stubs of the test and of the host).
  std::vector<std::string> Launched() const {
    std::vector<std::string> opened = launched_;
    for (const std::string& l : host_->stub_log()) opened.push_back(l);
    return opened;
  }

  using ServedAs = framework::test_support::ServedAs;

  host::testing::TestCompany company_{SampleCompanyCopy};
  // The company the screens open and the reads and writes go to (company_
  // unless a test moves them to another).
  host::testing::TestCompany* on_ = &company_;
  host::core::Date session_date_;  // the desktop's session date (empty: today)
  host::services::LanguageLibraries libraries_ = host::testing::StrictLanguageLibraries();
  host::ui::Desktop desktop_;
  host::ui::ScriptedDriver user_{desktop_,
                                 [](const std::string& why) { ADD_FAILURE() << why; }};
  std::unique_ptr<desk::DesktopSignOn> sign_on_;
  std::unique_ptr<desk::DesktopHost> host_;
  std::vector<std::string> launched_;
  // The desktop's shared data folder (empty: the company's folder).
  std::string shared_data_;
  // The progress meters of the screens' sessions (none unless a test sets
  // them).
  host::meter::MeterFactory meters_;
};

}  // namespace screens::setup::testing
