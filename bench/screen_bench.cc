// A screen's life cycle over the runtime's, in one run, on the bank view of a
// sample company: 1,000 times a screen on the bank view shown (its session,
// resources, wrappers, company link, data source, rights, profile and the
// shared start-up) and closed, beside 1,000 times the bank view opened and
// closed through the view client, and 1,000 times a sign-on with the bank
// view opened and closed (what a screen's own session costs).
//
// Then what every open screen uses: 100,000 increments of the progress form's
// gauge (each letting the desktop dispatch its input) beside the same loop
// without the form; and a browse of 100,000 transaction headers of 1,000
// banks through the filter BankSecurityFilter builds for a user who may use
// them all (password-protected banks, one security row each) beside the
// same browse without a filter.
//
// At the end the run prints the ratios screen / view and screen / sign-on,
// gauge / plain loop and filtered / plain browse.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "screens/framework/defaults.h"
#include "host/core/field_text.h"
#include "host/db/cursor.h"
#include "host/db/database.h"
#include "host/db/table.h"
#include "host/desktop/session_manager.h"
#include "host/runtime/request.h"
#include "host/testing/company.h"
#include "host/ui/data_source.h"
#include "made_once.h"
#include "ratio_reporter.h"
#include "modules/sample/sample_company.h"
#include "screens/framework/shell.h"
#include "screens/framework/small_forms.h"
#include "screens/framework/view_access.h"

namespace {

constexpr int kTimes = 1000;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "screen_bench: %s failed\n", what);
    std::abort();
  }
}

// The bank accounts screen's shell with one data source on the bank view.
class BankScreen final : public screens::framework::ScreenShell {
 public:
  BankScreen(host::ui::Desktop& desktop, const host::services::LanguageLibraries& libraries)
      : ScreenShell(*screens::framework::FindScreen("AccpacQM4200"), desktop, libraries) {
    control().Make<host::ui::DataSource>("dsBanks", host::ui::kNoIndex, nullptr)
        .Set("ViewID", "QM0003");
    Initialize();
  }
};

struct World {
  World() {
    host::desktop::DesktopSettings settings;
    settings.company = company.path();
    std::string error;
    Check(host::desktop::DesktopSignOn::Open(settings, &desk, &error) == 0, error.c_str());
  }
  host::testing::TestCompany company{MakeSampleCompany};
  std::unique_ptr<host::desktop::DesktopSignOn> desk;
  host::services::LanguageLibraries libraries{QM_RESOURCES_DIR};
  host::ui::Desktop desktop;
};

World& TheWorld() {
  return qm::bench::MadeOnce<World>();  // removed when the runs are over
}

void BM_ScreenOpenedAndClosed(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    for (int i = 0; i < kTimes; ++i) {
      BankScreen screen(w.desktop, w.libraries);
      screen.SetSessionID(w.desk->id());
      screen.SetObjectHandle(w.desk->NewObjectHandle("QM4200", ""));
      screen.Show();
      Check(screen.UIAppIsOpen(), "screen open");
      screen.CloseUIApp();
    }
  }
}

void BM_ViewOpenedAndClosed(benchmark::State& state) {
  World& w = TheWorld();
  host::client::Client client(w.desk->own().session(), w.desk->own().link());
  for (auto _ : state) {
    for (int i = 0; i < kTimes; ++i) {
      host::client::View view;
      Check(client.Open("QM0003", &view).ok(), "open QM0003");
      view.Close();
    }
  }
}

void BM_SignOnWithViewOpenedAndClosed(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    for (int i = 0; i < kTimes; ++i) {
      host::signon::SignOnOptions options;
      options.company = w.company.path();
      options.meters = [] { return std::unique_ptr<host::meter::Meter>(); };
      std::unique_ptr<host::signon::SignOn> on;
      Check(host::signon::SignOn::Open(options, &on) == 0, "sign on");
      host::client::Client client(on->session(), on->link());
      host::client::View view;
      Check(client.Open("QM0003", &view).ok(), "open QM0003");
      view.Close();
    }
  }
}

BENCHMARK(BM_ScreenOpenedAndClosed)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ViewOpenedAndClosed)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SignOnWithViewOpenedAndClosed)->Unit(benchmark::kMillisecond)->Iterations(1);


// ---- What every open screen uses: the progress form and the bank filter ----

constexpr int kIncrements = 100000;

// 100,000 gauge increments of the progress form, each letting the desktop
// dispatch its input, inside the shown form.
void BM_GaugeIncrements(benchmark::State& state) {
  for (auto _ : state) {
    host::ui::Desktop desktop;
    screens::framework::ScreenServices services;
    services.desktop = &desktop;
    services.deliverable = "AccpacQM1100";
    screens::framework::ProgressForm form(services);
    int done = 0;
    form.UIProcess = [&](const std::string&, screens::framework::ProgressForm& f) {
      f.fGaugeShow(kIncrements, "Run");
      for (int i = 0; i < kIncrements; ++i)
        if (f.fGaugeIncr(1)) ++done;
      f.fGaugeClose();
    };
    form.Show();
    Check(done == kIncrements, "gauge increments");
  }
}

// The same loop without the form: each pass lets the desktop dispatch.
void BM_LoopWithoutForm(benchmark::State& state) {
  for (auto _ : state) {
    host::ui::Desktop desktop;
    int done = 0;
    for (int i = 0; i < kIncrements; ++i) {
      desktop.DoEvents();
      benchmark::DoNotOptimize(++done);
    }
    Check(done == kIncrements, "plain loop");
  }
}

constexpr int kBanks = 1000, kTransactions = 100000;

// The sample company with 1,000 password-protected banks, each open to the
// user CLERK through a security row, and 100,000 transaction headers spread
// over them. The first bank and its security row go through the views; the
// other banks, rows and the headers are their copies written through the
// table store (the views' own checks are not what is measured).
struct BankWorld {
  BankWorld() {
    auto on = host::testing::SignOnTo(company.path(), "ADMIN");
    host::client::View source, bank, security;
    Check(on->client.Open("QM0004", &source).ok(), "open source codes");
    Check(source.Run(QM_OP_INIT).ok() && source.Put("SRCECODE", "VD").ok() &&
              source.Run(QM_OP_INSERT).ok() && source.Run(QM_OP_POST).ok(),
          "source code VD");
    source.Close();
    Check(on->client.Open("QM0003", &bank).ok(), "open banks");
    // Process command 2: a new bank from its Bank Services bank.
    Check(bank.Put("PROCESSCMD", "2").ok() && bank.Run(QM_OP_PROCESS).ok(), "bank command 2");
    Check(bank.Run(QM_OP_INIT).ok(), "bank init");
    for (auto [field, value] : {std::pair{"BANKCODE", "TDBANK"}, {"GLSOURCE", "BK"},
                                {"VDSOURCE", "VD"}, {"SWPWACTIVE", "1"}})
      Check(bank.Put(field, value).ok(), field);
    Check(bank.Run(QM_OP_INSERT).ok() && bank.Run(QM_OP_POST).ok(), "bank insert");
    bank.Close();
    Check(on->client.Open("QM0031", &security).ok(), "open bank security");
    Check(security.Run(QM_OP_INIT).ok() && security.Put("BANKCODE", "TDBANK").ok() &&
              security.Put("USERID", "CLERK").ok() && security.Run(QM_OP_INSERT).ok() &&
              security.Run(QM_OP_POST).ok(),
          "security row");
    security.Close();

    host::db::Database& db = on->on->database();
    Check(db.Begin() == 0, "begin");
    // Every other bank and its security row: copies of TDBANK's.
    for (const char* name : {"QMBANK", "QMBNKSEC"}) {
      Rows rows(db, name);
      Check(rows.cursor->First(0, 0, rows.record.data()) == 0, name);
      for (int i = 1; i < kBanks; ++i) {
        rows.Put("BANKCODE", BankCode(i));
        Check(rows.cursor->Insert(rows.record.data()) == 0, "bank copy");
      }
    }
    Rows headers(db, "QMTRHD");
    for (const host::db::FieldDef& f : headers.table->def().fields)
      host::core::FieldBlank({f.type, f.size, f.decimals}, headers.record.data() + f.offset);
    for (int i = 0; i < kTransactions; ++i) {
      headers.Put("BANKCODE", BankCode(i % kBanks));
      headers.Put("REFERENCE", "REF" + std::to_string(i));
      headers.Put("UNIQUIFIER", std::to_string(i + 1));
      headers.Put("DATE", "20240115");
      Check(headers.cursor->Insert(headers.record.data()) == 0, "transaction insert");
    }
    Check(db.Commit() == 0, "commit");
  }
  // A table's cursor and one record to write.
  struct Rows {
    Rows(host::db::Database& db, const char* name) {
      Check(db.OpenTable(name, &table) == 0, name);
      cursor = std::make_unique<host::db::Cursor>(*table);
      record.resize(table->def().record_length);
    }
    void Put(const char* field, const std::string& text) {
      const host::db::TableDef& def = table->def();
      const int at = def.FieldIndex(field);
      Check(at >= 0, field);
      const host::db::FieldDef& f = def.fields[at];
      std::vector<std::uint8_t> bytes;
      std::string error;
      Check(host::core::FieldFromText({f.type, f.size, f.decimals}, text, &bytes, &error), field);
      std::copy(bytes.begin(), bytes.end(), record.begin() + f.offset);
    }
    std::unique_ptr<host::db::Table> table;
    std::unique_ptr<host::db::Cursor> cursor;
    std::vector<std::uint8_t> record;
  };
  static std::string BankCode(int i) {
    if (i == 0) return "TDBANK";
    char code[16];
    std::snprintf(code, sizeof code, "B%05d", i);
    return code;
  }
  host::testing::TestCompany company{MakeSampleCompany};
};

BankWorld& TheBankWorld() {
  return qm::bench::MadeOnce<BankWorld>();  // removed when the runs are over
}

// CLERK's screen services on a desktop of its own.
struct ClerkDesk {
  explicit ClerkDesk(const std::string& company) : manager(libraries) {
    host::desktop::DesktopSettings settings;
    settings.company = company;
    settings.user = "CLERK";
    std::string error;
    Check(host::desktop::DesktopSignOn::Open(settings, &sign_on, &error) == 0, error.c_str());
    session = manager.CreateSession(sign_on->NewObjectHandle("QM1200", ""), sign_on->id(), &error);
    Check(session != nullptr, error.c_str());
    link = session->OpenDBLink(1, 0);
    services.desktop = &desktop;
    services.session = session.get();
    services.company_link = link.get();
    services.views = &views;
  }
  ~ClerkDesk() {
    views.Clear();
    link.reset();
    session->Close();
  }
  host::services::LanguageLibraries libraries{QM_RESOURCES_DIR};
  host::desktop::SessionManager manager;
  std::unique_ptr<host::desktop::DesktopSignOn> sign_on;
  std::unique_ptr<host::desktop::UiSession> session;
  std::unique_ptr<host::desktop::DbLink> link;
  host::ui::Desktop desktop;
  screens::framework::ViewTable views;
  screens::framework::ScreenServices services;
};

// Browses every transaction header the filter selects; answers the count.
int BrowseTransactions(ClerkDesk& desk, const std::string& filter) {
  host::client::Client client(desk.session->session(), desk.link->handle());
  host::client::View view;
  Check(client.Open("QM0018", &view).ok(), "open QM0018");
  Check(view.Browse(filter, true).ok(), "browse");
  int count = 0;
  while (view.Run(QM_OP_FETCH).status == 0) ++count;
  view.Close();
  return count;
}

void BM_BrowseWithBankFilter(benchmark::State& state) {
  BankWorld& w = TheBankWorld();
  ClerkDesk desk(w.company.path());
  for (auto _ : state) {
    std::string field;
    const screens::framework::BankFilter f =
        screens::framework::BankSecurityFilter(desk.services, "", "", &field, "");
    Check(!f.used_default, "bank filter built");
    Check(BrowseTransactions(desk, f.filter) == kTransactions, "browse with the filter");
  }
}

void BM_BrowseWithoutBankFilter(benchmark::State& state) {
  BankWorld& w = TheBankWorld();
  ClerkDesk desk(w.company.path());
  for (auto _ : state) Check(BrowseTransactions(desk, "") >= kTransactions, "browse");
}

BENCHMARK(BM_GaugeIncrements)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoopWithoutForm)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BrowseWithBankFilter)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BrowseWithoutBankFilter)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return qm::bench::RunWithRatios(
      argc, argv,
      {{"1,000 screens / 1,000 views", "BM_ScreenOpenedAndClosed", "BM_ViewOpenedAndClosed"},
       {"1,000 screens / 1,000 sign-ons", "BM_ScreenOpenedAndClosed",
        "BM_SignOnWithViewOpenedAndClosed"},
       {"gauge increments / plain loop", "BM_GaugeIncrements", "BM_LoopWithoutForm"},
       {"browse, bank filter / none", "BM_BrowseWithBankFilter", "BM_BrowseWithoutBankFilter"}});
}
