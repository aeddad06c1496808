// The summary's count of the system's requests agrees with what its peers received: the downloads the
// system sent are the requests the content stand-in received, and the app's file:// copies of the files
// bundled with it (its model files), which no peer sees, are counted apart. The sample visit cut short,
// played by the runner in the process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/SimRunner.h"
#include "tests/common/SampleVisit.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

TEST(RequestSummary, DownloadsAreWhatTheContentStandInReceivedAndBundledCopiesAreApart) {
  const fs::path folder = vessa::test::NewTemporaryFolder("vessa-requests");
  std::ofstream(folder / "short.json") << vessa::test::ShortSampleVisit(6).dump();
  vessa::app::SimOptions options;
  options.scenario = (folder / "short.json").string();
  options.outDir = (folder / "out").string();
  vessa::app::SimRunner runner(options);
  std::ostringstream printed;
  ASSERT_EQ(runner.Run(printed, false), 0) << printed.str();
  std::ifstream in(folder / "out" / "summary.json");
  const Json summary = Json::parse(in);

  int received = 0;
  for (const auto& [path, n] : summary["contentRequests"].items())
    received += n.get<int>();
  int downloads = -1, copies = -1;
  for (const Json& kind : summary["requests"]["kinds"]) {
    if (kind["kind"] == "download") downloads = kind["sent"].get<int>();
    if (kind["kind"] == "bundled file copy") copies = kind["sent"].get<int>();
  }
  EXPECT_GT(received, 0) << printed.str();
  EXPECT_EQ(downloads, received) << "the downloads sent are the requests the content stand-in received\n"
                                 << printed.str();
  EXPECT_GT(copies, 0) << "the app copies its bundled model files through file:// addresses, counted apart\n"
                       << printed.str();
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace
