// The Options screen QM4100 on the sample company, in one run: the screen
// opened (its session, data source, start-up and every field shown) and
// closed; and a click on a check box of an open screen (the put, the
// changed events, the Dirty question and every field of the screen shown
// again), beside the same put and a get of each of the view's fields made
// through the view client with the fields looked up once.
//
// Each run also reports `requests`: the view client's requests to the
// runtime per operation (host::client::RequestCount), the figure a change
// to the data source's calls shows first.
//
// At the end the run prints the ratio click / client put and gets.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/client/client.h"
#include "host/desktop/session_manager.h"
#include "host/testing/company.h"
#include "host/ui/script.h"
#include "screens/setup/options_screen.h"
#include "made_once.h"
#include "ratio_reporter.h"
#include "modules/sample/sample_company.h"
#include "screens/framework/screen_table.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "options_screen_bench: %s failed\n", what);
    std::abort();
  }
}

// The check box the click toggles: the batch option "create batches".
constexpr char kBox[] = "CFBTCHCRTE";

struct World {
  World() {
    host::desktop::DesktopSettings settings;
    settings.company = company.path();
    settings.user = "ADMIN";
    std::string error;
    Check(host::desktop::DesktopSignOn::Open(settings, &desk, &error) == 0, error.c_str());
  }

  std::unique_ptr<screens::setup::OptionsScreen> Open() {
    auto screen = std::make_unique<screens::setup::OptionsScreen>(
        *screens::framework::FindScreen("AccpacQM4100"), desktop, libraries);
    screen->SetSessionID(desk->id());
    screen->SetObjectHandle(desk->NewObjectHandle("QM4100", ""));
    screen->Show();
    Check(screen->UIAppIsOpen(), "Options screen open");
    return screen;
  }

  host::testing::TestCompany company{MakeSampleCompany};
  std::unique_ptr<host::desktop::DesktopSignOn> desk;
  host::services::LanguageLibraries libraries{QM_RESOURCES_DIR};
  host::ui::Desktop desktop;
  host::ui::ScriptedDriver user{desktop, [](const std::string& why) { Check(false, why.c_str()); }};
};

World& TheWorld() {
  return qm::bench::MadeOnce<World>();  // removed when the runs are over
}

// Client requests per iteration since `before`.
void ReportRequests(benchmark::State& state, std::uint64_t before) {
  state.counters["requests"] = benchmark::Counter(
      static_cast<double>(host::client::RequestCount() - before), benchmark::Counter::kAvgIterations);
}

void BM_OptionsScreenOpened(benchmark::State& state) {
  World& w = TheWorld();
  const std::uint64_t before = host::client::RequestCount();
  for (auto _ : state) {
    auto screen = w.Open();
    screen->CloseUIApp();
  }
  ReportRequests(state, before);
}

void BM_ClickShowingEveryField(benchmark::State& state) {
  World& w = TheWorld();
  auto screen = w.Open();
  const std::uint64_t before = host::client::RequestCount();
  for (auto _ : state) {
    w.user.Click(kBox, host::ui::kNoIndex, screen->control().window());
    w.desktop.DoEvents();
  }
  ReportRequests(state, before);
  benchmark::DoNotOptimize(screen->options().FieldValue(kBox));
  screen->CloseUIApp();
}

void BM_ClientPutAndGets(benchmark::State& state) {
  World& w = TheWorld();
  host::client::Client client(w.desk->own().session(), w.desk->own().link());
  host::client::View view;
  Check(client.Open("QM0001", &view).ok(), "open QM0001");
  Check(view.Run(QM_OP_FETCH).ok() || view.Run(QM_OP_INIT).ok(), "options record");
  std::vector<host::client::Field> fields;
  for (const auto& [name, number] : view.Fields()) {
    host::client::Field f;
    Check(view.FindField(name, &f).ok(), "field lookup");
    fields.push_back(std::move(f));
  }
  host::client::Field box;
  Check(view.FindField(kBox, &box).ok(), "check box field");
  const std::uint64_t before = host::client::RequestCount();
  int value = 0;
  std::string text;
  for (auto _ : state) {
    value = 1 - value;
    view.Put(box, value != 0 ? "1" : "0");
    for (const host::client::Field& f : fields) view.Get(f, &text);
  }
  ReportRequests(state, before);
}

BENCHMARK(BM_OptionsScreenOpened)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClickShowingEveryField)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClientPutAndGets)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return qm::bench::RunWithRatios(
      argc, argv, {{"click / client put and gets", "BM_ClickShowingEveryField", "BM_ClientPutAndGets"}});
}
