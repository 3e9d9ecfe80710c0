// qmdesk: an input round trip through the server (a click posted, queued,
// dispatched on the UI thread into the Options screen's data source, the
// new snapshot waited for and received) beside a plain GET of the snapshot
// on the same server. The size of the Options snapshot is a counter.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "tools/qmdesk/desktop_app.h"
#include "host/testing/company.h"
#include "modules/sample/sample_company.h"

namespace {

using nlohmann::json;

// The sample company with qmdesk serving it, Options open, on a UI thread
// of its own.
struct Served {
  host::testing::TestCompany company{MakeSampleCompany};
  std::thread ui;
  std::mutex mutex;
  std::condition_variable ready_cv;
  bool ready = false;
  qmdesk::DesktopApp* app = nullptr;
  std::string token;
  int port = 0;
  std::int32_t form = 0;

  Served() {
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_VIEW_REGISTRY");
    qmdesk::AppOptions options;
    options.settings.company = company.path();
    options.resources = QM_RESOURCES_DIR;
    options.open = "QM4100";
    ui = std::thread([this, options] {
      qmdesk::DesktopApp a(options);
      std::string error;
      const bool ok = a.Start(&error);
      if (!ok) std::fprintf(stderr, "qmdesk_bench: %s\n", error.c_str());
      {
        std::lock_guard<std::mutex> lock(mutex);
        app = ok ? &a : nullptr;
        token = a.token();
        port = a.port();
        ready = true;
      }
      ready_cv.notify_all();
      if (ok) a.Run();
    });
    std::unique_lock<std::mutex> lock(mutex);
    ready_cv.wait(lock, [this] { return ready; });
    if (app == nullptr) std::abort();
  }
  ~Served() {
    app->RequestStop();
    ui.join();
  }
  httplib::Headers Headers() const { return {{"X-QM-Token", token}}; }
};

Served& Desk() {
  static Served served;
  return served;
}

json Snapshot(httplib::Client& c, std::uint64_t after = 0) {
  auto r = c.Get(after == 0 ? "/api/snapshot" : "/api/snapshot?after=" + std::to_string(after),
                 Desk().Headers());
  if (!r || r->status != 200) std::abort();
  return json::parse(r->body);
}

std::int32_t OptionsForm(const json& s) {
  for (const json& f : s["forms"]) {
    if (f["name"] == "AccpacQM4100UICtrl") return f["id"].get<std::int32_t>();
  }
  std::abort();
}

void BM_PlainGet(benchmark::State& state) {
  httplib::Client c("127.0.0.1", Desk().port);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto r = c.Get("/api/snapshot", Desk().Headers());
    if (!r || r->status != 200) std::abort();
    bytes = r->body.size();
  }
  state.counters["snapshot_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PlainGet)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_InputRoundTrip(benchmark::State& state) {
  httplib::Client c("127.0.0.1", Desk().port);
  const std::int32_t form = OptionsForm(Snapshot(c));
  const std::string click =
      json{{"kind", "click"}, {"form", form}, {"control", "SWWARNDATE"}}.dump();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto posted = c.Post("/api/input", Desk().Headers(), click, "application/json");
    if (!posted || posted->status != 202) std::abort();
    const std::uint64_t before = json::parse(posted->body)["revision"].get<std::uint64_t>();
    auto r = c.Get("/api/snapshot?after=" + std::to_string(before), Desk().Headers());
    if (!r || r->status != 200) std::abort();
    bytes = r->body.size();
  }
  state.counters["snapshot_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_InputRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
