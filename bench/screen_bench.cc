// A screen's life cycle over the runtime's, in one run, on the bank view of a
// sample company: 1,000 times a screen on the bank view shown (its session,
// resources, wrappers, company link, data source, rights, profile and the
// shared start-up) and closed, beside 1,000 times the bank view opened and
// closed through the view client, and 1,000 times a sign-on with the bank
// view opened and closed (what a screen's own session costs).
//
// At the end the run prints the ratios screen / view and screen / sign-on.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "host/desktop/session_manager.h"
#include "host/testing/company.h"
#include "host/ui/data_source.h"
#include "ratio_reporter.h"
#include "sample_company.h"
#include "shell.h"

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
  static World* world = new World();  // lives until the process ends
  return *world;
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

}  // namespace

int main(int argc, char** argv) {
  return qm::bench::RunWithRatios(
      argc, argv,
      {{"1,000 screens / 1,000 views", "BM_ScreenOpenedAndClosed", "BM_ViewOpenedAndClosed"},
       {"1,000 screens / 1,000 sign-ons", "BM_ScreenOpenedAndClosed",
        "BM_SignOnWithViewOpenedAndClosed"}});
}
