// The desk the clearing screens' tests drive: the sample company with
// TDBANK, a UI desktop with the scripted user, the screen opened on a
// desktop sign-on of its own (by name), and what the tests read of its
// bank list and of the bank records.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "screens/clearing/bank_range.h"
#include "host/desktop/desktop_host.h"
#include "host/desktop/desktop_meter.h"
#include "host/meter/scripted_meter.h"
#include "host/testing/company.h"
#include "host/testing/language_libraries.h"
#include "host/ui/script.h"
#include "screens/reconciliation/tests/reconciliation_company.h"
#include "modules/sample/testing/company_copies.h"
#include "modules/sample/sample_company.h"
#include "screens/framework/screen_table.h"

namespace screens::clearing::testing {

namespace rt = screens::reconciliation::testing;

template <class Screen>
class ClearingDesk : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_VIEW_REGISTRY");
  }

  // The sample company with TDBANK and the banks of `banks` (each with its
  // fields, a March 2024 period unless given).
  void AddBanks(const std::vector<std::pair<std::string, rt::Fields>>& banks,
                bool bank_services = false) {
    std::string why;
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    ASSERT_TRUE(rt::AddSourcesAndTdBank(on->client, &why)) << why;
    for (const auto& [code, fields] : banks) {
      ASSERT_TRUE(rt::CopyRecord(on->on->database(), "QMBANK", rt::MarchBank(code, fields), &why))
          << why;
      // The Bank Services bank it clears in.
      if (bank_services)
        ASSERT_TRUE(rt::CopyRecord(on->on->database(), "BKACCT", {{"BANK", code}}, &why)) << why;
    }
  }

  // The screen of `deliverable` on the desktop sign-on named `desk` (its
  // views' meters `meters`, else the desktop's); `prepare` runs before it
  // is shown.
  std::unique_ptr<Screen> OpenScreen(const char* deliverable, const std::string& desk,
                                     bool expect_open,
                                     const std::function<void(Screen&)>& prepare = {},
                                     host::meter::MeterFactory meters = {}) {
    host::desktop::DesktopSettings settings;
    settings.company = company_.path();
    settings.user = "ADMIN";
    settings.meters = meters ? std::move(meters) : host::meter::DesktopMeters(desktop_);
    auto& sign_on = sign_ons_[desk];
    if (sign_on == nullptr) {
      std::string error;
      EXPECT_EQ(host::desktop::DesktopSignOn::Open(settings, &sign_on, &error), 0) << error;
    }
    auto screen =
        std::make_unique<Screen>(*framework::FindScreen(deliverable), desktop_, libraries_);
    screen->SetSessionID(sign_on->id());
    screen->SetObjectHandle(sign_on->NewObjectHandle("QM3100", ""));
    if (prepare) prepare(*screen);
    screen->Show();
    desktop_.DoEvents();
    EXPECT_EQ(screen->UIAppIsOpen(), expect_open);
    return screen;
  }

  void Click(Screen& s, const std::string& control, int index = host::ui::kNoIndex) {
    user_.Click(control, index, s.control().window());
    desktop_.DoEvents();
  }
  void Cell(Screen& s, host::ui::CellAction action, const std::string& bank, const char* field,
            const std::string& text = {}) {
    user_.Cell(s.list().name(), action, RowOf(s, bank), s.list().ColumnOf(field), text,
               s.control().window());
    desktop_.DoEvents();
  }
  static int RowOf(Screen& s, const std::string& bank) {
    host::ui::ViewGrid& g = s.list();
    for (int r = 1; r <= g.RowCount(); ++r)
      if (host::core::TrimmedTrailingBlanksAndNuls(g.CellText(r, g.ColumnOf("BANKCODE"))) == bank) return r;
    return 0;
  }
  // A cell of a bank's row as the list shows it.
  static std::string Shown(Screen& s, const std::string& bank, const char* field) {
    const int row = RowOf(s, bank);
    return row == 0 ? "(no row)" : s.list().CellText(row, s.list().ColumnOf(field));
  }
  // A stored field of a bank, read through the bank view.
  std::string Stored(const std::string& bank, const char* field) {
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    host::client::View v;
    std::string text;
    EXPECT_TRUE(on->client.Open("QM0003", &v).ok());
    EXPECT_TRUE(v.Put("BANKCODE", bank).ok() && v.Run(QM_OP_READ).ok()) << bank;
    v.Get(field, &text);
    return text;
  }
  static bool Usable(Screen& s, const std::string& name) {
    const host::ui::Control& c = s.control().Item(name);
    return c.EffectiveEnabled() && c.EffectiveVisible();
  }
  // Another session holds `bank` through the clearing view's command 10
  // until `held` closes.
  void HoldBank(const std::string& bank, std::unique_ptr<host::testing::SignedOn>* other,
                host::client::View* held) {
    *other = host::testing::SignOnTo(company_.path(), "ADMIN");
    ASSERT_TRUE((*other)->client.Open("QM0092", held).ok());
    ASSERT_TRUE(held->Put("BANKCODE", bank).ok() && held->Put("PROCESSCMD", "10").ok() &&
                held->Run(QM_OP_PROCESS).ok());
  }

  host::testing::TestCompany company_{SampleCompanyCopy};
  host::services::LanguageLibraries libraries_ = host::testing::StrictLanguageLibraries();
  host::ui::Desktop desktop_;
  host::ui::ScriptedDriver user_{desktop_, [](const std::string& why) { ADD_FAILURE() << why; }};
  std::map<std::string, std::unique_ptr<host::desktop::DesktopSignOn>> sign_ons_;
};

}  // namespace screens::clearing::testing
