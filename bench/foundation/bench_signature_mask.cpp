// Cost of masking the signatures in a logged line of a large business answer: 2 MB of "signature=a"
// followed by ",a" a million times, where the value found after the key occurs a million times more.
// Compared with one copy of the same text that looks at every byte (the least a mask that reads the whole
// answer can cost); the goal is a small multiple of it, whatever the answer holds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "bench/common/RatioGoal.h"
#include "foundation/CloudServiceApi.h"

namespace {

const std::string& LongAnswer() {
  static const std::string text = [] {
    std::string t = "signature=a";
    t.reserve(2'000'020);
    for (int i = 0; i < 1'000'000; ++i)
      t += ",a";
    return t;
  }();
  return text;
}

void BM_MaskSignaturesOfLongAnswer(benchmark::State& state) {
  const std::string& text = LongAnswer();
  for (auto _ : state) {
    std::string masked = CloudServiceApi::RedactSignature(text);
    benchmark::DoNotOptimize(masked);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_MaskSignaturesOfLongAnswer)->Unit(benchmark::kMillisecond);

void BM_CopyEveryByteOfLongAnswer(benchmark::State& state) {
  const std::string& text = LongAnswer();
  for (auto _ : state) {
    std::string copy;
    copy.reserve(text.size());
    for (const char c : text)
      copy += c == ',' ? ';' : c;
    benchmark::DoNotOptimize(copy);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CopyEveryByteOfLongAnswer)->Unit(benchmark::kMillisecond);

VESSA_BENCH_RATIO("masking the signatures of a 2 MB answer, against one pass over its bytes",
                  "BM_MaskSignaturesOfLongAnswer", "BM_CopyEveryByteOfLongAnswer", 40);

}  // namespace
