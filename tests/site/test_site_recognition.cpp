// The sample site's recognition region as built: the marker in the world's digital pack, the detection list
// of its description, and the recognition files the content server serves, read as the orchestrator reads
// them. The sample visit's walk stays out of the marker's range.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/io/bundle/ContentBundle.h"
#include "recognition/DetectManager.h"
#include "ui/AppStatics.h"
#include "world/DigitalContentTypes.h"
#include "world/ObjectVisibleControl.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Root of the built site, given at build time: the tests read bundles, worlds and detection
// beneath it, while the description they compare against comes from the source tree under
// VESSA_SOURCE_DIR.
const fs::path kSite = VESSA_SITE_DIR;

// A file that cannot be opened reads as empty text, which Json::parse refuses by throwing, so a
// missing file fails the test instead of passing as an empty object.
Json ReadJson(const fs::path& path) {
  std::ifstream in(path);
  return Json::parse(in);
}
// Reads the bytes unchanged. A missing file comes back as an empty string, so the emptiness check
// on the 3D database catches that case too.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class SiteRecognition : public ::testing::Test {
 protected:
  // The component types are registered before a test loads a bundle, since the marker is then
  // asked for its ObjectVisibleControl.
  void SetUp() override {
    AppStatics::ResetAll();
    DigitalContentTypes::Register();
    ObjectVisibleControl::RegisterType();
  }
  void TearDown() override { AppStatics::ResetAll(); }
  // Flattens the regions of the worlds into one array and copies the world's name and origin into
  // each entry. Worlds without regions are skipped, so the result can be empty; both tests assert
  // its size first, as their loops would otherwise pass without checking anything.
  static Json Regions() {
    Json regions = Json::array();
    const Json site = ReadJson(fs::path(VESSA_SOURCE_DIR) / "assets/site/site.json");
    for (const auto& w : site["worlds"]) {
      if (!w.contains("regions")) continue;
      for (const auto& r : w["regions"]) {
        Json entry = r;
        entry["world"] = w["name"];
        entry["origin"] = w["origin"];
        regions.push_back(entry);
      }
    }
    return regions;
  }
  platform::engine::Engine engine_;
};

TEST_F(SiteRecognition, TheRegionMarkerStandsInItsWorldsPackWithItsRange) {
  const Json regions = Regions();
  ASSERT_GE(regions.size(), 1u) << "the sample site has a recognition region";
  const Json site = ReadJson(fs::path(VESSA_SOURCE_DIR) / "assets/site/site.json");
  // The first world's origin serves as the site origin, the zero point of scene coordinates.
  const double siteE = site["worlds"][0]["origin"][0], siteN = site["worlds"][0]["origin"][1];
  for (const auto& r : regions) {
    const std::string name = r["name"];
    SCOPED_TRACE(name);
    std::string why;
    auto bundle = platform::io::ContentBundle::LoadFromFile(
        kSite / "bundles" / (r["world"].get<std::string>() + "_digital.bundle"), &why);
    ASSERT_TRUE(bundle) << why;
    auto pack = bundle->LoadObject("digital");
    ASSERT_TRUE(pack);
    // Placed as the world check places a pack: at (world origin - site origin) in scene coordinates.
    const double worldE = r["origin"][0], worldN = r["origin"][1];
    // Scene axes run against UTM: a world whose origin lies 30 m east of the site's is placed at x
    // = -30.
    pack->transform().SetPosition(
        {static_cast<float>(siteE - worldE), 0, static_cast<float>(siteN - worldN)});
    auto* marker = pack->transform().Find("region_" + name);
    ASSERT_NE(marker, nullptr) << "the pack carries the region marker";
    auto* control = marker->gameObject().GetComponent<ObjectVisibleControl>();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->type, name) << "the marker reports its region's name";
    EXPECT_FLOAT_EQ(control->visibleRange, r["range"].get<float>());
    const auto at = marker->position();
    // Undoes the placement: site origin minus scene coordinate gives UTM again, to within a
    // centimetre.
    EXPECT_NEAR(siteE - at.x, r["position"][0].get<double>(), 0.01) << "the marker stands at its UTM point";
    EXPECT_NEAR(siteN - at.z, r["position"][1].get<double>(), 0.01);
    // The sample visit walks north along E 351200 to N 3456812, back to N 3456786 and east to E 351218.
    const double range = r["range"], e = r["position"][0], n = r["position"][1];
    // Samples the leg along E 351200 every half metre, 85 points with both ends, and wants 2 m to
    // spare beyond the marker's range.
    for (double y = 3456770; y <= 3456812; y += 0.5)
      EXPECT_GT(std::hypot(351200 - e, y - n), range + 2) << "the sample walk at N " << y << " stays outside";
  }
}

TEST_F(SiteRecognition, TheDescriptionListsTheConfigurationAndTheRegionsFiles) {
  ASSERT_GE(Regions().size(), 1u) << "the sample site has a recognition region";
  for (const auto& r : Regions()) {
    const std::string name = r["name"];
    SCOPED_TRACE(name);
    const Json digital = ReadJson(kSite / "worlds" / r["world"].get<std::string>() / "digital.json");
    ASSERT_TRUE(digital.contains("detectList"));
    std::set<std::string> names;
    for (const auto& entry : digital["detectList"]) {
      names.insert(entry["assetName"].get<std::string>());
      const std::string url = entry["bundleUrl"];
      // The configuration's address is listed without its extension; the other entries name their
      // files in full.
      if (entry["assetName"] == "config")
        EXPECT_TRUE(fs::is_regular_file(kSite / (url + ".json")))
            << "the configuration is served at " << url << " + .json";
      else
        EXPECT_TRUE(fs::is_regular_file(kSite / url)) << url << " is served";
    }
    const Json config = ReadJson(kSite / "detection" / "detectionInfo.json");
    // ReadRegionInfo takes text, so the parsed configuration is turned back into a string.
    const DetectManager::regionInfo record = DetectManager::ReadRegionInfo(config.dump(), name);
    EXPECT_EQ(record.name, name);
    EXPECT_EQ(record.classNum3D, r["classNum3D"].get<int>());
    EXPECT_EQ(record.mapping2D, r["mapping2D"].get<std::vector<int>>());
    for (const std::string* file : {&record.file2D, &record.file3D, &record.effectBundleName})
      EXPECT_TRUE(names.count(*file)) << "the detection list names " << *file;
    EXPECT_TRUE(names.count("config"));
    std::string why;
    auto effects =
        platform::io::ContentBundle::LoadFromFile(kSite / "detection" / record.effectBundleName, &why);
    ASSERT_TRUE(effects) << "the effect bundle loads: " << why;
    for (const auto& effect : record.effectNameList) {
      // Guards the substr below: a name of 20 characters is looked up by its first 12, but one
      // shorter than 8 would wrap the unsigned length.
      ASSERT_GT(effect.size(), 8u);
      EXPECT_TRUE(effects->LoadObject(effect.substr(0, effect.size() - 8)))
          << "the bundle holds the effect " << effect << " less its 8-character ending";
    }
    EXPECT_FALSE(ReadText(kSite / "detection" / record.file3D).empty()) << "a 3D database is never empty";
  }
}

}  // namespace
