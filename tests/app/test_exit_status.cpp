// The exit status a run prints is the one it ends with: "exit status N" is printed once, after the outputs
// are written, and an output that cannot be written (a folder in the way of summary.json or of the
// drawing, found only when the visit has been played) turns it to 2 in the printed line, in summary.json
// when that is written, and in what the run answers. A one-second visit played by the runner in the process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/SimRunner.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// How often `part` is in `text`.
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
    ++n;
  return n;
}

// The last non-empty line of `text`.
std::string LastLine(const std::string& text) {
  std::istringstream lines(text);
  std::string last;
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) last = line;
  return last;
}

TEST(ExitStatus, IsPrintedOnceAfterTheOutputsAndAgreesWithWhatTheRunAnswers) {
  struct Case {
    const char* name;
    const char* blocked;  // the output a folder stands in the way of ("" for none)
    int status;
    bool summaryWritten;
  };
  const Case cases[] = {
      {"both written", "", 0, true},
      {"summary blocked", "summary.json", 2, false},
      {"drawing blocked", "visit.svg", 2, true},
  };
  std::string pattern = (fs::temp_directory_path() / "vessa-exit-XXXXXX").string();
  const fs::path folder = ::mkdtemp(pattern.data());
  const fs::path scenario = folder / "tiny.json";
  std::ofstream(scenario) << R"({"sim": {"duration": 1}})";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = folder / c.name;
    fs::create_directories(out);
    // A folder that is not empty where the file goes: found when the file is renamed into place.
    if (*c.blocked) {
      fs::create_directories(out / c.blocked);
      std::ofstream(out / c.blocked / "keep") << "x";
    }
    vessa::app::SimOptions options;
    options.scenario = scenario.string();
    options.outDir = out.string();
    vessa::app::SimRunner runner(options);
    std::ostringstream printed;
    const int status = runner.Run(printed, false);
    const std::string text = printed.str();
    EXPECT_EQ(status, c.status) << text;
    EXPECT_EQ(runner.summary().exitStatus, c.status);
    EXPECT_EQ(Count(text, "exit status    "), 1) << "the status is printed once\n" << text;
    EXPECT_EQ(LastLine(text), "exit status    " + std::to_string(c.status))
        << "it is printed last, once the outputs are written\n"
        << text;
    ASSERT_EQ(fs::is_regular_file(out / "summary.json"), c.summaryWritten) << text;
    if (c.summaryWritten) {
      std::ifstream in(out / "summary.json");
      EXPECT_EQ(Json::parse(in)["exitStatus"], c.status) << "summary.json holds the status the run ends with";
    }
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace
