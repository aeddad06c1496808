// Frame-exact runs: the sample visit played twice at once by the built vessa-sim, each in its own folder,
// must give the same summary, apart from what is measured in real time (the frame costs) and the names of
// the run's folders and of the stand-ins' ports, and the same drawing, byte for byte. Whatever the machine's
// load, the simulated clock waits between frames for the work the frame started off the main thread (HTTP,
// worker jobs, the tracking engine's notify events), so every answer and event lands in the same frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/e2e/SimProcess.h"

namespace {

using Json = nlohmann::ordered_json;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The summary without its real-time measurements, with the run's folder and the loopback ports named alike.
std::string Comparable(Json summary, const std::filesystem::path& folder) {
  summary.erase("frameCostMs");
  std::string text = summary.dump(1);
  for (std::size_t at = text.find(folder.string()); at != std::string::npos;
       at = text.find(folder.string(), at))
    text.replace(at, folder.string().size(), "<run folder>");
  return std::regex_replace(text, std::regex("127\\.0\\.0\\.1:[0-9]+"), "127.0.0.1:<port>");
}

TEST(ExactRuns, TheSampleVisitPlayedTwiceAtOnceGivesOneSummaryAndOneDrawing) {
  SimScratch scratch;
  auto second = std::async(std::launch::async, [&] { return SimVisit::Play(scratch.dir() / "b"); });
  const SimVisit a = SimVisit::Play(scratch.dir() / "a");
  const SimVisit b = second.get();
  ASSERT_EQ(a.run.status, 0) << a.run.output;
  ASSERT_EQ(b.run.status, 0) << b.run.output;
  const std::string sa = Comparable(a.summary, scratch.dir() / "a");
  const std::string sb = Comparable(b.summary, scratch.dir() / "b");
  if (sa != sb) {
    // The first line that differs, for the reader.
    std::size_t at = 0;
    while (at < sa.size() && at < sb.size() && sa[at] == sb[at])
      ++at;
    const std::size_t from = sa.rfind('\n', at) == std::string::npos ? 0 : sa.rfind('\n', at);
    ADD_FAILURE() << "two runs of one visit must give one summary; they part at\n"
                  << sa.substr(from, 400) << "\n--- against ---\n"
                  << sb.substr(from, 400);
  }
  const std::string svgA = ReadFile(scratch.dir() / "a" / "out" / "visit.svg");
  ASSERT_FALSE(svgA.empty());
  EXPECT_TRUE(svgA == ReadFile(scratch.dir() / "b" / "out" / "visit.svg"))
      << "two runs of one visit must draw it byte for byte alike";
}

}  // namespace
