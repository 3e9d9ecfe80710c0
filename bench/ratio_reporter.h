// A console reporter that also keeps each benchmark's time (the median when
// repeated) so a benchmark program can print ratios of two runs measured
// side by side in one process. A run's CPU time is kept as "NAME:cpu" and
// each of its counters as "NAME:COUNTER"; a run with arguments is kept
// under NAME (the last run) and under NAME/ARGS (e.g. "BM_CacheMerge/16000").
//
// Two sides that are measured in turn, round by round (registered as
// "A/run:0", "B/run:0", "A/run:1", ...; RegisterRounds), are compared by
// the median of the rounds' own ratios: each A is divided by the B run
// beside it, so a shared machine whose speed drifts moves both sides of a
// ratio, where medians taken side after side would compare different
// moments of the machine.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "made_once.h"

namespace qm::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.run_type != Run::RT_Iteration && !median) continue;
      Keep(r, r.run_name.function_name);
      if (!r.run_name.args.empty()) Keep(r, r.run_name.function_name + "/" + r.run_name.args);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Prints `label` and time(numerator) / time(denominator) when both ran.
  void PrintRatio(const char* label, const std::string& numerator,
                  const std::string& denominator) const {
    const auto a = times_.find(numerator), b = times_.find(denominator);
    if (a != times_.end() && b != times_.end())
      std::printf("%-34s %.2f\n", label, a->second / b->second);
  }

  // Prints, for the rounds of `a` and `b` (RegisterRounds) that both ran:
  // the median of a/b over the rounds, wall and CPU, and each side's
  // median wall and CPU time and, when its runs report it, peak memory.
  void PrintRoundRatio(const char* label, const std::string& a, const std::string& b,
                       int rounds) const {
    std::vector<double> wall, cpu, a_wall, a_cpu, b_wall, b_cpu, a_peak, b_peak;
    for (int k = 0; k < rounds; ++k) {
      const std::string ak = RoundName(a, k), bk = RoundName(b, k);
      const auto aw = times_.find(ak), bw = times_.find(bk);
      if (aw == times_.end() || bw == times_.end()) continue;
      const double ac = times_.at(ak + ":cpu"), bc = times_.at(bk + ":cpu");
      wall.push_back(aw->second / bw->second);
      cpu.push_back(ac / bc);
      a_wall.push_back(aw->second);
      a_cpu.push_back(ac);
      b_wall.push_back(bw->second);
      b_cpu.push_back(bc);
      if (auto p = times_.find(ak + ":peak_MiB"); p != times_.end()) a_peak.push_back(p->second);
      if (auto p = times_.find(bk + ":peak_MiB"); p != times_.end()) b_peak.push_back(p->second);
    }
    if (wall.empty()) return;
    std::printf("%-34s %.2f (CPU %.2f), median of %zu rounds\n", label, Median(wall), Median(cpu),
                wall.size());
    std::printf("  %-32s wall %.0f ms, CPU %.0f ms", a.c_str(), Median(a_wall), Median(a_cpu));
    if (!a_peak.empty()) std::printf(", peak %.1f MiB", Median(a_peak));
    std::printf("\n  %-32s wall %.0f ms, CPU %.0f ms", b.c_str(), Median(b_wall), Median(b_cpu));
    if (!b_peak.empty()) std::printf(", peak %.1f MiB", Median(b_peak));
    std::printf("\n");
  }

  static std::string RoundName(const std::string& side, int round) {
    return side + "/run:" + std::to_string(round);
  }

 private:
  void Keep(const Run& r, const std::string& name) {
    times_[name] = r.GetAdjustedRealTime();
    times_[name + ":cpu"] = r.GetAdjustedCPUTime();
    for (const auto& [counter, value] : r.counters) times_[name + ":" + counter] = value;
  }

  static double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }

  std::map<std::string, double> times_;
};

// Registers `rounds` runs of each side, in turn: a/run:0, b/run:0,
// a/run:1, ... each one iteration, timed in milliseconds. Under
// --benchmark_enable_random_interleaving the order is shuffled; the rounds
// still pair by number.
inline void RegisterRounds(const std::string& a, const std::function<void(benchmark::State&)>& run_a,
                           const std::string& b, const std::function<void(benchmark::State&)>& run_b,
                           int rounds) {
  for (int k = 0; k < rounds; ++k)
    for (const auto& [name, run] : {std::pair{&a, &run_a}, std::pair{&b, &run_b}})
      benchmark::RegisterBenchmark(RatioReporter::RoundName(*name, k).c_str(), *run)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1);
}

// A size of a benchmark's run, or its number of rounds: the environment
// variable `name` when it holds a positive number, else `otherwise`.
inline int SizeFromEnvironment(const char* name, int otherwise) {
  const char* n = std::getenv(name);
  return n != nullptr && std::atoi(n) > 0 ? std::atoi(n) : otherwise;
}

// One ratio a benchmark program prints after its runs: of two benchmarks,
// or, with `rounds`, of two sides measured round by round (RegisterRounds).
struct Ratio {
  const char* label;
  const char* numerator;
  const char* denominator;
  int rounds = 0;
};

// The main of a benchmark over the view runtime: the company and registry
// of the environment are not the benchmark's; runs, removes what the runs
// made once (RemoveMadeOnce), then prints `ratios`.
inline int RunWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
  ::unsetenv("QM_COMPANY");
  ::unsetenv("QM_VIEW_REGISTRY");
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  RemoveMadeOnce();
  for (const Ratio& r : ratios) {
    if (r.rounds > 0)
      reporter.PrintRoundRatio(r.label, r.numerator, r.denominator, r.rounds);
    else
      reporter.PrintRatio(r.label, r.numerator, r.denominator);
  }
  benchmark::Shutdown();
  return 0;
}
inline int RunWithRatios(int argc, char** argv, std::initializer_list<Ratio> ratios) {
  return RunWithRatios(argc, argv, std::vector<Ratio>(ratios));
}

}  // namespace qm::bench
