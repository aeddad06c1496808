// The download cache: 10,000 stores and look-ups with the index saved once at the end of the frame, the save
// of a 10,000-entry index against writing the same bytes once, and a cached 50 MB bundle load against
// reading the file.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "foundation/GlobalStatic.h"
#include "platform/engine/Engine.h"
#include "platform/io/Files.h"
#include "platform/io/bundle/ContentBundleWriter.h"
#include "ui/AppStatics.h"
#include "world/ResourceLoader.h"
#include "world/ResourceManager.h"

namespace {

constexpr int kEntries = 10000;

// The same index gives the same URL every time, which is how the look-ups find what Fill stored.
// The text serves as a cache key here; nothing in these benchmarks downloads it.
std::string UrlOf(int i) {
  return "http://127.0.0.1:8080/content/bundle_" + std::to_string(i) + ".bundle";
}

// Fills the cache of a fresh hub with kEntries bundles of 256 bytes.
void Fill(ResourceLoader& loader, int entries = kEntries) {
  // All entries share this payload, so they differ only in URL and in the hash made from it.
  const std::vector<std::uint8_t> bytes(256, 7);
  const std::string folder = loader.GetSaveCachePath(ResourceLoader::CacheSaveType::Bundle);
  for (int i = 0; i < entries; ++i)
    loader.AddToCache(bytes, GlobalStatic::StrToMD5(UrlOf(i)), folder, "T", UrlOf(i), "0", "0");
  // Saving after the loop gives one index save for the whole batch instead of one per entry.
  loader.SaveIndex();
}

// Each pass starts with a new engine and reset statics, set up while the timer is paused. The
// timed part is the whole of Fill: building and hashing the URLs, the stores and the single index
// save.
void BM_CacheStores10k(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    platform::engine::Engine engine;
    AppStatics::ResetAll();
    ResourceLoader& loader = *ResourceManager::Instance()->m_ResourceLoader;
    state.ResumeTiming();
    Fill(loader);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_CacheStores10k)->Unit(benchmark::kMillisecond);

// Runs with 1,000 and with 10,000 entries; since the rate is per look-up, comparing the two shows
// how the cost of one look-up grows with the size of the index.
void BM_CacheLookups(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  platform::engine::Engine engine;
  AppStatics::ResetAll();
  ResourceLoader& loader = *ResourceManager::Instance()->m_ResourceLoader;
  Fill(loader, entries);
  for (auto _ : state) {
    // Counting the hits and handing the total to DoNotOptimize keeps the results of the look-ups
    // in use.
    int fresh = 0;
    for (int i = 0; i < entries; ++i)
      fresh += loader.CheckCache(ResourceLoader::CacheSaveType::Bundle, UrlOf(i), "T") ? 1 : 0;
    benchmark::DoNotOptimize(fresh);
  }
  state.SetItemsProcessed(state.iterations() * entries);
}
BENCHMARK(BM_CacheLookups)->Arg(1000)->Arg(kEntries)->Unit(benchmark::kMillisecond);

// One save of a 10,000-entry index (what every store cost when each store rewrote the index) ...
void BM_IndexSave10k(benchmark::State& state) {
  platform::engine::Engine engine;
  AppStatics::ResetAll();
  ResourceLoader& loader = *ResourceManager::Instance()->m_ResourceLoader;
  Fill(loader);
  for (auto _ : state) {
    // Entry 0 is already in the index from Fill, and the size given matches its 256-byte payload.
    loader.WriteXML(GlobalStatic::StrToMD5(UrlOf(0)), "T", "256", "0", "0");  // marks the index changed
    loader.SaveIndex();
  }
  // The index is read back once, after timing, for its size; multiplied by the iterations, this
  // gives a byte rate comparable with the plain write below.
  state.SetBytesProcessed(
      state.iterations() *
      static_cast<std::int64_t>(platform::io::Files::ReadText(loader.IndexPath())->size()));
}
BENCHMARK(BM_IndexSave10k)->Unit(benchmark::kMillisecond);

// ... against writing the same bytes once.
void BM_IndexBytesWrittenOnce(benchmark::State& state) {
  platform::engine::Engine engine;
  AppStatics::ResetAll();
  ResourceLoader& loader = *ResourceManager::Instance()->m_ResourceLoader;
  Fill(loader);
  // Read before the loop, so that only the write is timed.
  const std::string text = *platform::io::Files::ReadText(loader.IndexPath());
  // A sibling of the index, so both writes go to the same folder and the index itself stays
  // untouched.
  const auto target = loader.IndexPath().parent_path() / "same_bytes.xml";
  for (auto _ : state)
    platform::io::Files::WriteAtomically(target, text);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_IndexBytesWrittenOnce)->Unit(benchmark::kMillisecond);

// 52,428,800 bytes.
constexpr std::size_t kBundleBytes = 50u * 1024u * 1024u;

void BM_CachedBundleLoad50MB(benchmark::State& state) {
  platform::engine::Engine engine;
  AppStatics::ResetAll();
  ResourceLoader& loader = *ResourceManager::Instance()->m_ResourceLoader;
  // The bundle is built and stored once, before the loop, so the timing covers loading alone.
  platform::io::ContentBundleWriter writer("big");
  writer.AddBytes("blob", std::vector<std::uint8_t>(kBundleBytes, 0x5a));
  const auto bytes = writer.Build();
  const std::string url = "http://127.0.0.1:8080/big.bundle";
  loader.AddToCache(bytes, GlobalStatic::StrToMD5(url),
                    loader.GetSaveCachePath(ResourceLoader::CacheSaveType::Bundle), "T", url, "0", "0");
  for (auto _ : state) {
    // Empty again on every pass, so the check below proves that this pass's callback ran before
    // GetCache returned. If the callback were given another type, any_cast would throw.
    std::shared_ptr<platform::io::ContentBundle> bundle;
    loader.GetCache(ResourceLoader::CacheSaveType::Bundle, url, [&](const std::any& v) {
      bundle = std::any_cast<std::shared_ptr<platform::io::ContentBundle>>(v);
    });
    if (!bundle) state.SkipWithError("the cached bundle must load");
    benchmark::DoNotOptimize(bundle);
  }
  // Counts the whole built bundle, not just the blob inside it.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_CachedBundleLoad50MB)->Unit(benchmark::kMillisecond);

void BM_ReadFile50MB(benchmark::State& state) {
  platform::engine::Engine engine;
  AppStatics::ResetAll();
  ResourceLoader& loader = *ResourceManager::Instance()->m_ResourceLoader;
  // 52,429,824 bytes, 1,024 more than the blob in the cached bundle.
  const std::vector<std::uint8_t> bytes(kBundleBytes + 1024, 0x5a);
  // The name is appended without a separator, so the folder string has to end in one for this path
  // to lie inside the folder.
  const std::string path = loader.GetSaveCachePath(ResourceLoader::CacheSaveType::Bundle) + "plain";
  GlobalStatic::CreateFile(loader.GetSaveCachePath(ResourceLoader::CacheSaveType::Bundle), "plain", bytes);
  for (auto _ : state) {
    // The result lives for one pass, so every read produces its own buffer and its release is
    // timed too.
    auto read = platform::io::Files::ReadBytes(path);
    benchmark::DoNotOptimize(read);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadFile50MB)->Unit(benchmark::kMillisecond);

}  // namespace
