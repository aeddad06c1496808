// Where --frame-data's capture file goes: in the data folder, which without --data is the run's temporary
// one, removed as the run ends. The run then says so, at its start and where the summary names the file, and
// summary.json tells the file was not kept; with --data the file stays where the summary says. The sample
// visit cut short, played by the runner in the process.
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

TEST(FrameDataFolder, WithoutADataFolderTheRunSaysTheCaptureGoesWithItsTemporaryFolder) {
  const fs::path folder = vessa::test::NewTemporaryFolder("vessa-frames");
  std::ofstream(folder / "short.json") << vessa::test::ShortSampleVisit(6).dump();

  for (const bool ownFolder : {false, true}) {
    SCOPED_TRACE(ownFolder ? "--data" : "no --data");
    const fs::path out = folder / (ownFolder ? "kept" : "temporary");
    vessa::app::SimOptions options;
    options.scenario = (folder / "short.json").string();
    options.outDir = (out / "out").string();
    if (ownFolder) options.dataDir = (out / "data").string();
    options.frameData = true;
    vessa::app::SimRunner runner(options);
    std::ostringstream printed;
    ASSERT_EQ(runner.Run(printed, false), 0) << printed.str();
    const std::string text = printed.str();
    std::ifstream in(out / "out" / "summary.json");
    const Json summary = Json::parse(in);
    ASSERT_EQ(summary["frameData"]["outcome"], "written") << text;
    const fs::path file = summary["frameData"]["file"].get<std::string>();
    EXPECT_EQ(summary["frameData"]["kept"], ownFolder) << "summary.json tells whether the file stays";
    EXPECT_EQ(fs::exists(file), ownFolder) << file;
    const std::string note =
        "(in the run's temporary data folder, removed as the run ends: give --data to keep it)";
    EXPECT_NE(text.find("frame data     " + file.string() + (ownFolder ? "\n" : " " + note)),
              std::string::npos)
        << "the summary names the file, and says when it goes with the run\n"
        << text;
    EXPECT_EQ(text.find("--frame-data without --data") != std::string::npos, !ownFolder)
        << "the run says so as it starts\n"
        << text;
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace
