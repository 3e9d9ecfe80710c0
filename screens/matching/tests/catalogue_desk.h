// The fixture of the statement format screens' tests: a copy of the sample
// company, a desktop with the scripted user, the screens opened on it, and
// records read and written by sessions of their own.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/client/client.h"
#include "host/desktop/desktop_host.h"
#include "host/desktop/desktop_meter.h"
#include "host/runtime/request.h"
#include "host/testing/company.h"
#include "host/testing/language_libraries.h"
#include "host/testing/temp_dir.h"
#include "host/ui/script.h"
#include "modules/sample/testing/company_copies.h"
#include "modules/sample/sample_company.h"
#include "screens/framework/screen_table.h"
#include "screens/framework/shell.h"

namespace screens::matching::testing {

namespace ui = host::ui;
namespace desk = host::desktop;

inline constexpr char kFirstRun[] =
    "This is the first time you are running Pairline. Please wait while all the bank formats "
    "are loaded.";
inline constexpr char kLoaded[] = "New bank formats added successfully.";
inline constexpr char kNotLoaded[] = "Bank formats were not added successfully.";

using Key = std::vector<std::pair<const char*, std::string>>;

// A field of a record stored in the company at `path`, read by ADMIN in a
// session of its own ("(none)" when there is none).
inline std::string StoredField(const std::string& path, const char* roto_id, const Key& key,
                               const char* field) {
  auto on = host::testing::SignOnTo(path, "ADMIN");
  host::client::View view;
  std::string text = "(none)";
  if (on->client.Open(roto_id, &view).ok() && view.Run(QM_OP_INIT).ok()) {
    for (const auto& [name, v] : key) view.Put(name, v);
    if (!view.Run(QM_OP_READ).ok() || !view.Get(field, &text).ok()) text = "(none)";
  }
  view.Close();
  return text;
}

class CatalogueDesk : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_VIEW_REGISTRY");
  }

  // The screen of `deliverable`, opened with the object key.
  template <typename Screen>
  std::unique_ptr<Screen> Open(const char* deliverable, const std::string& key = "") {
    desk::DesktopSettings settings;
    settings.company = company_.path();
    settings.user = "ADMIN";
    // The catalogue's seeding runs under the desktop's progress meter.
    settings.meters = host::meter::DesktopMeters(desktop_);
    if (sign_on_ == nullptr) {
      std::string error;
      EXPECT_EQ(desk::DesktopSignOn::Open(settings, &sign_on_, &error), 0) << error;
    }
    const framework::ScreenRow& row = *framework::FindScreen(deliverable);
    auto screen = std::make_unique<Screen>(row, desktop_, libraries_);
    screen->SetSessionID(sign_on_->id());
    screen->SetObjectHandle(sign_on_->NewObjectHandle(row.program_id, key));
    screen->SetObjectKey(key);
    screen->Show();
    EXPECT_TRUE(screen->UIAppIsOpen());
    return screen;
  }

  void Type(framework::ScreenShell& s, const std::string& control, const std::string& text) {
    user_.Type(control, text, ui::kNoIndex, s.control().window());
    desktop_.DoEvents();
  }
  void Click(framework::ScreenShell& s, const std::string& control) {
    user_.Click(control, ui::kNoIndex, s.control().window());
    desktop_.DoEvents();
  }
  void Cell(framework::ScreenShell& s, const std::string& grid, ui::CellAction action, int row,
            int col, const std::string& text = "") {
    user_.Cell(grid, action, row, col, text, s.control().window());
    desktop_.DoEvents();
  }
  static bool Usable(const ui::Form& f, const std::string& name) {
    const ui::Control& c = f.Item(name);
    return c.EffectiveEnabled() && c.EffectiveVisible();
  }
  // What the error display showed, flattened.
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const auto& list : user_.errors_shown())
      for (const auto& m : list) texts.push_back(m.text);
    return texts;
  }

  // A field of a stored record ("(none)" when there is none).
  std::string Stored(const char* roto_id, const Key& key, const char* field) {
    return StoredField(company_.path(), roto_id, key, field);
  }
  void Store(const char* roto_id, const Key& key, const char* field, const std::string& value) {
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    host::client::View view;
    ASSERT_TRUE(on->client.Open(roto_id, &view).ok());
    ASSERT_TRUE(view.Run(QM_OP_INIT).ok());
    for (const auto& [name, v] : key) ASSERT_TRUE(view.Put(name, v).ok());
    ASSERT_TRUE(view.Run(QM_OP_READ).ok());
    ASSERT_TRUE(view.Put(field, value).ok());
    ASSERT_TRUE(view.Run(QM_OP_UPDATE).ok());
    ASSERT_TRUE(view.Run(QM_OP_POST).ok());
    view.Close();
  }
  // The records of a view that a filter selects.
  std::int32_t Count(const char* roto_id, const std::string& filter = "") {
    return host::testing::FilterCount(company_.path(), roto_id, filter);
  }
  // Runs `step` with the catalogue unreadable, so that a reload fails in
  // the formats' Process.
  void WithoutCatalogue(const std::function<void()>& step) {
    host::testing::TempDir folder;
    const std::string missing = (folder.path() / "no-catalogue.tsv").string();
    ::setenv("QM_STATEMENT_CATALOGUE", missing.c_str(), 1);
    step();
    ::unsetenv("QM_STATEMENT_CATALOGUE");
  }
  // Marks a format, a record type and a code so that a reload that
  // replaced them shows; ExpectMarked checks that they are still there.
  void Mark() {
    Store("QM0049", {{"BANKNO", "1"}}, "BANKACCT", "OURS");
    Store("QM0062", {{"BANKNO", first_record_type_.first}, {"CNTBANK", first_record_type_.second}},
          "SKIPVALUE", "OURS");
    Store("QM0050", {{"BANKNO", "1"}, {"TRANSCODE", first_code_}}, "DESC", "Ours");
  }
  void ExpectMarked() {
    EXPECT_EQ(Stored("QM0049", {{"BANKNO", "1"}}, "BANKACCT"), "OURS");
    EXPECT_EQ(Stored("QM0062",
                     {{"BANKNO", first_record_type_.first}, {"CNTBANK", first_record_type_.second}},
                     "SKIPVALUE"),
              "OURS");
    EXPECT_EQ(Stored("QM0050", {{"BANKNO", "1"}, {"TRANSCODE", first_code_}}, "DESC"), "Ours");
  }
  // Finds the first record type and bank 1's first code of the loaded
  // catalogue for Mark.
  void FindMarks() {
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    host::client::View details, codes;
    ASSERT_TRUE(on->client.Open("QM0062", &details).ok());
    ASSERT_TRUE(details.Browse("CNTBANK > 0", true).ok());
    ASSERT_TRUE(details.Run(QM_OP_FETCH).ok());
    ASSERT_TRUE(details.Get("BANKNO", &first_record_type_.first).ok());
    ASSERT_TRUE(details.Get("CNTBANK", &first_record_type_.second).ok());
    ASSERT_TRUE(on->client.Open("QM0050", &codes).ok());
    ASSERT_TRUE(codes.Browse("BANKNO = 1", true).ok());
    ASSERT_TRUE(codes.Run(QM_OP_FETCH).ok());
    ASSERT_TRUE(codes.Get("TRANSCODE", &first_code_).ok());
    details.Close();
    codes.Close();
  }

  host::testing::TestCompany company_{SampleCompanyCopy};
  host::services::LanguageLibraries libraries_ = host::testing::StrictLanguageLibraries();
  ui::Desktop desktop_;
  ui::ScriptedDriver user_{desktop_, [](const std::string& why) { ADD_FAILURE() << why; }};
  std::unique_ptr<desk::DesktopSignOn> sign_on_;
  std::pair<std::string, std::string> first_record_type_;
  std::string first_code_;
};

}  // namespace screens::matching::testing
