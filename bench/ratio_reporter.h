// A console reporter that also keeps each benchmark's time (the median when
// repeated) so a benchmark program can print ratios of two runs measured
// side by side in one process. A run's CPU time is kept as "NAME:cpu" and
// each of its counters as "NAME:COUNTER"; a run with arguments is kept
// under NAME (the last run) and under NAME/ARGS (e.g. "BM_CacheMerge/16000").
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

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

 private:
  void Keep(const Run& r, const std::string& name) {
    times_[name] = r.GetAdjustedRealTime();
    times_[name + ":cpu"] = r.GetAdjustedCPUTime();
    for (const auto& [counter, value] : r.counters) times_[name + ":" + counter] = value;
  }

  std::map<std::string, double> times_;
};

// One ratio a benchmark program prints after its runs.
struct Ratio {
  const char* label;
  const char* numerator;
  const char* denominator;
};

// The main of a benchmark over the view runtime: the company and registry
// of the environment are not the benchmark's; runs, then prints `ratios`.
inline int RunWithRatios(int argc, char** argv, std::initializer_list<Ratio> ratios) {
  ::unsetenv("QM_COMPANY");
  ::unsetenv("QM_VIEW_REGISTRY");
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const Ratio& r : ratios) reporter.PrintRatio(r.label, r.numerator, r.denominator);
  benchmark::Shutdown();
  return 0;
}

}  // namespace qm::bench
