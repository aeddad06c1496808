// The sample visit over the sample site, end to end: the built vessa-sim runs as a separate process with
// the real stand-ins (content and business services on 127.0.0.1, the tracking engine and the host) and
// --out. Its summary must show both worlds' content placed as the walk crosses from one world's GPS cover
// box into the other's, at the positions the site file gives them, and the visit's taps reaching the
// handlers of the signs they hit; the drawing of the visit must show the same. The visit is played once,
// for one test that makes every check on it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <pugixml.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/e2e/SimProcess.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

struct Played {
  int status = -1;
  std::string output;
  Json summary;  // null when none was written
  fs::path out;
};

fs::path g_scratch;
Played* g_visit = nullptr;

Json ReadJson(const fs::path& path) {
  std::ifstream in(path);
  return Json::parse(in, nullptr, false);
}

class SiteVisit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "vessa-site-visit-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    g_scratch = pattern;
    g_visit = new Played;
    g_visit->out = g_scratch / "out";
    const SimProcess run =
        SimProcess::Run({"--out", g_visit->out.string(), "--data", (g_scratch / "data").string()});
    ASSERT_TRUE(run.started) << "vessa-sim must start";
    g_visit->status = run.status;
    g_visit->output = run.output;
    if (fs::exists(g_visit->out / "summary.json")) g_visit->summary = ReadJson(g_visit->out / "summary.json");
  }
  static void TearDownTestSuite() {
    delete g_visit;
    g_visit = nullptr;
    std::error_code ec;
    fs::remove_all(g_scratch, ec);
  }

  void SetUp() override {
    ASSERT_TRUE(g_visit->summary.is_object()) << "vessa-sim must write its summary:\n" << g_visit->output;
    ASSERT_TRUE(g_visit->summary.contains("content") && g_visit->summary["content"].is_object())
        << "the summary must hold the content placed:\n"
        << g_visit->output;
    content_ = g_visit->summary["content"];
    site_ = ReadJson(fs::path(VESSA_SOURCE_DIR) / "assets/site/site.json");
    ASSERT_TRUE(site_.is_object());
  }

  const Json* World(const std::string& name) const {
    for (const auto& w : content_["worlds"])
      if (w["name"] == name) return &w;
    return nullptr;
  }
  static const Json* Object(const Json& list, const std::string& name, const std::string& asset = "") {
    for (const auto& o : list)
      if (o["name"] == name && (asset.empty() || o["asset"] == asset)) return &o;
    return nullptr;
  }

  // The checks of the one played visit.
  void TheVisitPlaysToItsEndWithItsExpectationsHeld();
  void BothWorldsShowTheirModelsAtTheDetailTheWalkCallsFor();
  void DigitalContentOfBothWorldsStandsWhereTheSitePutsIt();
  void TheVisitsTapsReachTheHandlersOfTheSignsTheyHit();
  void TheDrawingShowsTheBoxesPathsAndContent();

  Json content_;
  Json site_;
};

void SiteVisit::TheVisitPlaysToItsEndWithItsExpectationsHeld() {
  EXPECT_EQ(g_visit->status, 0) << "vessa-sim exits 0 when the visit's expectations hold:\n"
                                << g_visit->output;
  EXPECT_NE(g_visit->output.find("taps: "), std::string::npos) << "the text summary lists the taps";
}

void SiteVisit::BothWorldsShowTheirModelsAtTheDetailTheWalkCallsFor() {
  const Json* south = World("gate-court");
  const Json* north = World("hall-garden");
  ASSERT_TRUE(south && north) << "both worlds of the site are described:\n" << content_.dump(2);
  EXPECT_TRUE((*south)["current"].get<bool>());
  EXPECT_TRUE((*north)["current"].get<bool>());
  // The walk starts in gate-court's box and crosses into hall-garden's: gate-court's high-detail model is
  // shown first, hall-garden's only after the crossing (its low-detail model stands in before).
  auto shown = [&](const Json& world, const std::string& asset) -> std::optional<double> {
    for (const auto& m : world["models"])
      if (m["asset"] == asset && m["firstShown"].is_number()) return m["firstShown"].get<double>();
    return std::nullopt;
  };
  const auto southHigh = shown(*south, "realworld");
  const auto northHigh = shown(*north, "realworld");
  const auto northLow = shown(*north, "realworld_lodlow");
  const auto southLow = shown(*south, "realworld_lodlow");
  ASSERT_TRUE(southHigh) << "gate-court's high-detail model is shown while the walk is in its box";
  ASSERT_TRUE(northHigh) << "hall-garden's high-detail model is shown once the walk is in its box";
  ASSERT_TRUE(northLow) << "hall-garden's low-detail model is shown while the walk is outside its box";
  ASSERT_TRUE(southLow) << "gate-court's low-detail model is shown once the walk has left its box";
  EXPECT_LT(*southHigh, *northHigh);
  EXPECT_LT(*northLow, *northHigh);
  EXPECT_LT(*southHigh, *southLow);
}

void SiteVisit::DigitalContentOfBothWorldsStandsWhereTheSitePutsIt() {
  for (const auto& world : site_["worlds"]) {
    const std::string name = world["name"];
    const Json* placed = World(name);
    ASSERT_TRUE(placed) << name;
    for (const auto& sign : world["signs"]) {
      const std::string signName = sign["name"];
      const Json* o = Object((*placed)["digital"], signName);
      ASSERT_TRUE(o) << name << "'s sign " << signName << " must be placed";
      EXPECT_TRUE((*o)["firstShown"].is_number()) << signName << " was shown";
      // UTM through the site offset, as the aligned camera sees it.
      EXPECT_NEAR((*o)["utm"][0].get<double>(), sign["position"][0].get<double>(), 0.05)
          << signName << " east";
      EXPECT_NEAR((*o)["utm"][1].get<double>(), sign["position"][1].get<double>(), 0.05)
          << signName << " north";
      EXPECT_NEAR((*o)["utm"][2].get<double>(),
                  site_["groundHeight"].get<double>() + sign["position"][2].get<double>(), 0.05)
          << signName << " height";
    }
  }
}

void SiteVisit::TheVisitsTapsReachTheHandlersOfTheSignsTheyHit() {
  // In gate-court a tap opens the gate sign's picture, which covers the screen until its exit button is
  // pressed; then, in hall-garden, a tap on the hall sign opens its destination page.
  const struct {
    bool hit;
    const char* object;  // content hit, or the UI element that took the tap
    const char* method;
    const char* handler;
  } expected[] = {{true, "sign_gate/Sprite1", "picturewindow", "UILobby.ShowPictureWindow"},
                  {false, "PictureWindow/ExitBtn", "", ""},
                  {true, "sign_hall/Sprite1", "signclickevent", "UILobby.ShowDestinationInfo"}};
  const Json& taps = content_["taps"];
  ASSERT_EQ(taps.size(), std::size(expected)) << "every planned tap is made:\n" << taps.dump(2);
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].object);
    const auto& e = expected[i];
    EXPECT_EQ(taps[i]["hit"].get<bool>(), e.hit)
        << (e.hit ? "the tap hits clickable content" : "a panel takes it");
    if (e.hit) {
      EXPECT_EQ(taps[i]["ui"].get<std::string>(), "Mask") << "taps reach content through the AR view's mask";
      EXPECT_EQ(taps[i]["object"].get<std::string>(), e.object);
      EXPECT_EQ(taps[i]["method"].get<std::string>(), e.method);
      EXPECT_EQ(taps[i]["handler"].get<std::string>(), e.handler) << "the operation the tap reached";
    } else {
      EXPECT_EQ(taps[i]["ui"].get<std::string>(), e.object);
    }
  }
}

void SiteVisit::TheDrawingShowsTheBoxesPathsAndContent() {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file((g_visit->out / "visit.svg").c_str())) << "--out holds the drawing visit.svg";
  auto count = [&](const char* cls) {
    return doc.select_nodes((std::string("//*[@class='") + cls + "']").c_str()).size();
  };
  EXPECT_EQ(count("cover-box"), 2u) << "one cover box a world";
  EXPECT_EQ(count("path-truth"), 1u);
  EXPECT_EQ(count("path-tracked"), 1u);
  EXPECT_GE(count("path-aligned"), 1u);
  std::size_t digital = 0;
  for (const auto& w : content_["worlds"])
    digital += w["digital"].size();
  EXPECT_EQ(count("digital"), digital) << "every digital object is drawn";
  EXPECT_EQ(count("tap-label"), content_["taps"].size());
}

// One play of the visit (it takes a while under the sanitizers), every check on it.
TEST_F(SiteVisit, PlacesBothWorldsContentAsTheWalkCrossesTheirBoxesAndTapsReachTheirHandlers) {
  {
    SCOPED_TRACE("TheVisitPlaysToItsEndWithItsExpectationsHeld");
    TheVisitPlaysToItsEndWithItsExpectationsHeld();
  }
  {
    SCOPED_TRACE("BothWorldsShowTheirModelsAtTheDetailTheWalkCallsFor");
    BothWorldsShowTheirModelsAtTheDetailTheWalkCallsFor();
  }
  {
    SCOPED_TRACE("DigitalContentOfBothWorldsStandsWhereTheSitePutsIt");
    DigitalContentOfBothWorldsStandsWhereTheSitePutsIt();
  }
  {
    SCOPED_TRACE("TheVisitsTapsReachTheHandlersOfTheSignsTheyHit");
    TheVisitsTapsReachTheHandlersOfTheSignsTheyHit();
  }
  {
    SCOPED_TRACE("TheDrawingShowsTheBoxesPathsAndContent");
    TheDrawingShowsTheBoxesPathsAndContent();
  }
}

}  // namespace
