// Reading a scenario file as vessa-sim does before a visit (SimScenario::FromText: the JSON text read, the
// whole document checked against every reader's key table, the main job's keys taken), on files of about
// 3 MB, against the platform's JSON reader reading the same text alone:
//  - a file of 100,000 members at its top, which the key check refuses (a reader whose object inserts cost
//    the square of the members took minutes on such a file);
//  - a file that plays, whose one free-form object (the host's permission answers) has 100,000 members, all
//    checked.
// The ratio of each pair is reported after the run (ours / the reader alone), and the time of the second
// against one second: reading must stay far below it. Run the whole file (no filter) so both halves run.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "app/SimScenario.h"
#include "bench/common/RatioGoal.h"
#include "platform/io/Json.h"

namespace {

using vessa::app::SimScenario;

constexpr int kMembers = 100000;

std::string Members(const char* prefix, const char* value) {
  std::string t;
  for (int i = 0; i < kMembers; ++i)
    t += (i ? ",\"" : "\"") + std::string(prefix) + std::to_string(i) + "\":" + value;
  return t;
}

const std::string& WideTop() {
  static const std::string text = "{" + Members("section", "{\"duration\": 10}") + "}";
  return text;
}

const std::string& WideAnswers() {
  static const std::string text = R"({"sim": {"duration": 10}, "host": {"permissions": {"answers": {)" +
                                  Members("android.permission.P", "true") + "}}}}";
  return text;
}

void BM_ScenarioWideTop_Ours(benchmark::State& state) {
  for (auto _ : state) {
    try {
      SimScenario::FromText(WideTop(), "wide.json");
      state.SkipWithError("a file of unknown sections must be refused");
    } catch (const std::runtime_error& e) {
      benchmark::DoNotOptimize(e.what());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * WideTop().size()));
}
BENCHMARK(BM_ScenarioWideTop_Ours)->Unit(benchmark::kMillisecond);

void BM_ScenarioWideTop_JsonReader(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(platform::io::Json::Parse(WideTop()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * WideTop().size()));
}
BENCHMARK(BM_ScenarioWideTop_JsonReader)->Unit(benchmark::kMillisecond);

void BM_ScenarioWideAnswers_Ours(benchmark::State& state) {
  for (auto _ : state) {
    const SimScenario s = SimScenario::FromText(WideAnswers(), "answers.json");
    benchmark::DoNotOptimize(s.duration);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * WideAnswers().size()));
}
BENCHMARK(BM_ScenarioWideAnswers_Ours)->Unit(benchmark::kMillisecond);

void BM_ScenarioWideAnswers_JsonReader(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(platform::io::Json::Parse(WideAnswers()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * WideAnswers().size()));
}
BENCHMARK(BM_ScenarioWideAnswers_JsonReader)->Unit(benchmark::kMillisecond);

VESSA_BENCH_RATIO("a scenario of 100,000 sections, refused, against the JSON reader alone",
                  "BM_ScenarioWideTop_Ours", "BM_ScenarioWideTop_JsonReader", 1.5);
VESSA_BENCH_RATIO("a scenario of 100,000 permission answers, checked, against the JSON reader alone",
                  "BM_ScenarioWideAnswers_Ours", "BM_ScenarioWideAnswers_JsonReader", 2.0);
VESSA_BENCH_BUDGET("a scenario of 100,000 permission answers against one second",
                   "BM_ScenarioWideAnswers_Ours", 1.0, 0.5);

}  // namespace
