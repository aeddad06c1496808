// Two app runs in one process: each built-in visit, played a second time, must give the first run's whole
// summary. Class-wide state left over from the first run (counters, held signatures, switches, the SDK's
// notify state, the engine's render settings, a stand-in's last session) would change when the second run
// reaches Ready and Tracking, what it asks the cloud, what it places, draws, records and reports. Only the
// process's own names differ from run to run, as a phone's GPU and network name them: the frame costs (wall
// time), the data folder, the stand-ins' ports and the texture ids.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/SimReport.h"
#include "app/SimRunner.h"

namespace {

using Json = nlohmann::ordered_json;

// The built-in visits, each played twice.
const std::vector<std::string> kVisits = {"sample-visit",    "turn-visit",       "capture-visit",
                                          "occlusion-visit", "navigation-visit", "destination-visit",
                                          "panorama-visit",  "campaign-visit",   "iot-visit",
                                          "detect-visit",    "recognition-visit"};

// The summary without the names the process gives: each texture id becomes its rank of first appearance
// (so that two recordings into one texture still show it), the ports and the data folder placeholders.
class ProcessNames {
 public:
  Json Scrub(Json value, const std::string& key = "") {
    static const std::regex kPort(R"(127\.0\.0\.1:[0-9]+)");
    static const std::regex kDataFolder(std::filesystem::temp_directory_path().string() +
                                        R"(/vessa-sim-[A-Za-z0-9]+)");
    if ((key == "textureId" || key == "textureIds") && !value.is_structured() && value.is_number_integer())
      return TextureRank(value.get<std::int64_t>());
    if (value.is_string()) {
      std::string text = value.get<std::string>();
      text = std::regex_replace(text, kPort, "127.0.0.1:{port}");
      text = std::regex_replace(text, kDataFolder, "{data}");
      return text;
    }
    if (value.is_object()) {
      for (auto it = value.begin(); it != value.end(); ++it)
        it.value() = Scrub(it.value(), it.key());
    } else if (value.is_array()) {
      for (auto& element : value)
        element = Scrub(element, key);
    }
    return value;
  }

 private:
  std::int64_t TextureRank(std::int64_t id) {
    const auto found = ranks_.try_emplace(id, static_cast<std::int64_t>(ranks_.size()) + 1);
    return found.first->second;
  }
  std::map<std::int64_t, std::int64_t> ranks_;
};

struct PlayedVisit {
  int status = 0;
  std::string printed;
  Json summary;
};

PlayedVisit Play(const std::string& visit) {
  vessa::app::SimOptions options;
  options.scenario = std::string(VESSA_SOURCE_DIR) + "/assets/sim/" + visit + ".json";
  vessa::app::SimRunner runner(options);
  std::ostringstream out;
  PlayedVisit played;
  played.status = runner.Run(out, false);
  played.printed = out.str();
  Json summary = vessa::app::SimReport::ToJson(runner.summary());
  summary.erase("frameCostMs");
  played.summary = ProcessNames().Scrub(std::move(summary));
  return played;
}

class RepeatedAppRun : public ::testing::TestWithParam<std::string> {};

TEST_P(RepeatedAppRun, SecondRunSummarisesAsTheFirst) {
  const PlayedVisit first = Play(GetParam());
  ASSERT_EQ(first.status, 0) << "the visit holds:\n" << first.printed;
  const PlayedVisit second = Play(GetParam());
  EXPECT_EQ(second.status, 0) << "a new app run in the same process starts afresh:\n" << second.printed;
  EXPECT_TRUE(second.summary == first.summary)
      << "the second run must summarise as the first; what differs (a patch from the first run's summary):\n"
      << Json::diff(first.summary, second.summary).dump(1);
}

INSTANTIATE_TEST_SUITE_P(BuiltInVisits, RepeatedAppRun, ::testing::ValuesIn(kVisits),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return std::regex_replace(info.param, std::regex("-"), "_");
                         });

TEST(RepeatedAppRunTable, HoldsEveryBuiltInVisit) {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(VESSA_SOURCE_DIR) + "/assets/sim"))
    if (entry.path().extension() == ".json") files.insert(entry.path().stem().string());
  EXPECT_EQ(files, std::set<std::string>(kVisits.begin(), kVisits.end()))
      << "every built-in visit in assets/sim is played twice above";
}

}  // namespace
