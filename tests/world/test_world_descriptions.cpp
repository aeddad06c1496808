// World descriptions: real-world and digital descriptions read into the records, the GPS cover box, the
// local-mode fetch of the configured worlds from the content-server stand-in, the pages of the cloud
// resource list (read directly and paged through the business-service stand-in).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>

#include "WorldFixture.h"
#include "foundation/CloudServiceApi.h"
#include "recognition/DetectManager.h"
#include "standins/cloud/business/BusinessService.h"
#include "ui/RedPackageService.h"

namespace {

using Json = nlohmann::ordered_json;
using Box = std::vector<std::vector<double>>;

// Reduces a cover box to its bare point vectors so it can be compared with nested number lists in
// one EXPECT_EQ. The order of the points is kept, so a comparison also checks which corner comes
// first, and an empty box gives an empty list.
Box Points(const std::vector<WorldControl::coverBox>& box) {
  Box out;
  for (const auto& b : box)
    out.push_back(b.point);
  return out;
}

// Shared set-up for reading descriptions: builders for description and resource texts, and a
// helper that feeds one cloud page to the reader and captures its answer. The records themselves
// live in static members of WorldControl, so the tests look at them there or through FindWorld.
class WorldDescriptionTest : public worldtest::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    // These members are static and outlive a single test. Without the clearing, a rain address
    // stored by the cloud-mode test could still be there when the local-mode test expects
    // RedPackageRainUrl to be empty, and the result would depend on the test order.
    DetectManager::detectListDic.clear();
    RedPackageService::RedPackageRainUrl.clear();
    RedPackageService::yanhuaUrl.clear();
    RedPackageService::RedPackageRainUploadTime.clear();
    RedPackageService::yanhuaUploadTime.clear();
  }
  void TearDown() override { WorldFixture::TearDown(); }
  // Builds a real-world description with irregular input on purpose: a repeated asset name,
  // mixed-case addresses, a numeric utm, an offset given as text, and model points with four, two
  // and three numbers. The expectations on bundle addresses, utm, offsets and model points depend
  // on exactly these values.
  static std::string Realworld(const Json& box = Json::array({{{"point", {2.1, 45.5}}},
                                                              {{"point", {2.3, 45.7}}}})) {
    // In nlohmann's initializer syntax a braced list whose elements are all pairs starting with a
    // string becomes an object. Json::array spells out the places where a list is meant, so an
    // edit to the elements cannot turn a list into an object.
    return Json{
        {"loadList",
         Json::array(
             {{{"assetName", "realworld"}, {"bundleUrl", "http://h/Model_A/Model_A"}, {"uploadTime", "111"}},
              {{"assetName", "realworld"}, {"bundleUrl", "http://h/second"}, {"uploadTime", "0"}},
              {{"assetName", "realworld_lodlow"}, {"bundleUrl", "w/Low.AB"}, {"uploadTime", "112"}}})},
        {"utm", 51},
        {"utmOffset", Json::array({500000.5, "3300000.25"})},
        {"gpsCoverBox", box},
        {"modelCoverBox",
         Json::array({{{"point", {1, 2, 3, 4}}}, {{"point", {1, 2}}}, {{"point", {-5, 0, 5}}}})}}
        .dump();
  }
  // The description goes in as a string inside the resource, not as a nested object, so it has to
  // be parsed a second time after the page. That is why a page can be valid JSON while one of its
  // descriptions is broken, and the type is sent as decimal text.
  static std::string Resource(const std::string& name, int type, const std::string& description) {
    return Json{{"resourceName", name}, {"json", description}, {"resourceType", std::to_string(type)}}.dump();
  }
  // The start values differ from a real answer: next is -1 until the callback runs, while a
  // finished pass reports 0. A callback that was not called therefore cannot pass for a completed
  // page.
  struct Reply {
    int calls = 0;
    bool complete = false;
    int next = -1;
  };
  // The callback writes into a local through a reference, which works because it has to run before
  // DealCloudServiceResourceList returns. The call count is checked immediately afterwards, so a
  // callback that is skipped, repeated or postponed fails here for whichever page is being read.
  Reply Page(int start, const std::string& text) {
    Reply r;
    WorldControl::DealCloudServiceResourceList(start, text, [&r](bool complete, int next) {
      ++r.calls;
      r.complete = complete;
      r.next = next;
    });
    EXPECT_EQ(r.calls, 1) << "a page always ends in exactly one callback";
    return r;
  }
  // Names are returned in list order, so comparisons check the order of the current worlds as well
  // as their presence. That order matters because the first current world with a real-world record
  // supplies the utm code.
  static std::vector<std::string> CurrentNames() {
    std::vector<std::string> names;
    for (const auto& w : WorldControl::curWorldInfoList)
      names.push_back(w->name);
    return names;
  }
};

TEST_F(WorldDescriptionTest, GpsCoverBoxIsTheBoundingBoxOfUsablePoints) {
  // Each row holds the input points and the expected pair of corners. In the first row the
  // longitudes 2.1, 2.3, 2.2 and latitudes 45.5, 45.7, 45.4 give (2.1, 45.4) and (2.3, 45.7): the
  // lower corner mixes two points, so returning an input point would fail. The rows with -1.0 make
  // sure that this value is not taken for "not set".
  const std::vector<std::pair<const char*, std::pair<Box, Box>>> cases = {
      {"example", {{{2.1, 45.5}, {2.3, 45.7}, {2.2, 45.4}}, {{2.1, 45.4}, {2.3, 45.7}}}},
      {"point with one number skipped", {{{2.1, 45.5}, {9.0}, {2.3, 45.7}}, {{2.1, 45.5}, {2.3, 45.7}}}},
      {"unusable first point skipped", {{{}, {2.1, 45.5}, {2.3, 45.7}}, {{2.1, 45.5}, {2.3, 45.7}}}},
      {"single point: zero size", {{{2.1, 45.5}}, {{2.1, 45.5}, {2.1, 45.5}}}},
      {"extreme exactly -1.0", {{{-1.0, 51.4}, {0.5, 51.6}}, {{-1.0, 51.4}, {0.5, 51.6}}}},
      {"all extremes -1.0", {{{-1.0, -1.0}, {-1.0, -1.0}}, {{-1.0, -1.0}, {-1.0, -1.0}}}},
      {"west and south", {{{-0.5, -1.0}, {-2.0, -3.5}}, {{-2.0, -3.5}, {-0.5, -1.0}}}},
      {"third number ignored", {{{1, 2, 99}, {3, 4}}, {{1, 2}, {3, 4}}}},
      {"no usable point: empty", {{{1.0}, {}}, {}}},
      {"no points: empty", {{}, {}}},
  };
  for (const auto& [name, c] : cases) {
    // All rows fail on the same source line, so the trace is what tells a reader which row went
    // wrong.
    SCOPED_TRACE(name);
    EXPECT_EQ(Points(WorldControl::BoundingBoxOf(c.first)), c.second)
        << "[min lon, min lat], [max lon, max lat] of the points with two numbers; empty only without one";
  }
}

TEST_F(WorldDescriptionTest, RealworldDescriptionLocalMode) {
  // The mode has to be chosen before the description is read, because reading itself depends on
  // it: upload times, for example, are left empty here and filled in cloud mode.
  LocalMode();
  WorldControl::AddWorldInfoList(1, Realworld(), "site", 3);
  auto world = WorldControl::FindWorld("site");
  ASSERT_TRUE(world);
  EXPECT_EQ(world->name, "site");
  EXPECT_EQ(world->id, 3) << "local mode: the index of the configuration entry";
  ASSERT_TRUE(world->realworld_info);
  // This reference points into the current record. The second description further down replaces
  // that record, so the later checks go through world->realworld_info again instead of using info.
  const auto& info = *world->realworld_info;
  ASSERT_EQ(info.sceneobjectDataDic.size(), 2u) << "the first entry of a name wins";
  const auto* high = info.sceneobjectDataDic.Find("realworld");
  ASSERT_NE(high, nullptr);
  EXPECT_EQ(high->bundleUrl, "http://h/model_a/model_a")
      << "the last segment and its earlier copy lower-cased";
  EXPECT_EQ(high->uploadTime, "") << "upload times are read in cloud mode only";
  EXPECT_EQ(info.sceneobjectDataDic.Find("realworld_lodlow")->bundleUrl, "w/low.ab");
  EXPECT_EQ(info.utm, "51") << "a number reads as its decimal text";
  EXPECT_EQ(info.utmOffset, (std::vector<double>{500000.5, 3300000.25})) << "numeric strings read as numbers";
  EXPECT_EQ(Points(info.gpsCoverBox), (Box{{2.1, 45.5}, {2.3, 45.7}}));
  // The point {1, 2, 3, 4} is cut to three numbers, {1, 2} is dropped and {-5, 0, 5} stays. Unlike
  // the GPS box this is a plain list of points: a bounding box of the two would have been {-5, 0,
  // 3} and {1, 2, 5}.
  EXPECT_EQ(Points(info.modelCoverBox), (Box{{1, 2, 3}, {-5, 0, 5}})) << "points of three numbers or more";

  // A second real-world description replaces the record whole; a broken one leaves it as it was.
  WorldControl::AddWorldInfoList(1, R"({"utm": "50N"})", "site", 7);
  EXPECT_EQ(world->id, 3) << "an existing world keeps its id";
  EXPECT_EQ(world->realworld_info->utm, "50N");
  // The new text has only a utm, so the assets and the box of the first description must be gone.
  // Merging the two texts would leave the old values here. The absent lists are logged and do not
  // make the reading fail.
  EXPECT_TRUE(world->realworld_info->sceneobjectDataDic.empty());
  EXPECT_TRUE(world->realworld_info->gpsCoverBox.empty());
  for (const char* line : {"WorldControl:: SetWorldInfo: realworld_json loadList == null",
                           "WorldControl:: SetWorldInfo: realworld_json utmOffset == null",
                           "WorldControl:: SetWorldInfo: realworld_json gpsCoverBox == null"})
    EXPECT_TRUE(Logged(line)) << line;
  // The parse exception leaves AddWorldInfoList, so a direct caller has to deal with it. The
  // local-mode fetch further down shows the other path, where a broken text ends as a log line.
  EXPECT_THROW(WorldControl::AddWorldInfoList(1, "{not json", "site", 0), std::exception);
  EXPECT_EQ(world->realworld_info->utm, "50N")
      << "a text that is not JSON stops before the record is replaced";
  WorldControl::AddWorldInfoList(5, Realworld(), "site", 0);
  EXPECT_EQ(world->realworld_info->utm, "50N") << "another type reads nothing";
}

// Offsets and corners that are no finite number ("inf", "nan", beyond a float) make the description a
// reading failure: a cover box of infinities would contain every position, an infinite offset place content
// nowhere.
TEST_F(WorldDescriptionTest, NonFiniteOffsetsAndCornersAreReadingFailures) {
  LocalMode();
  struct Case {
    const char* what;
    int type;  // 1 real world, 0 digital pack
    std::string description;
  };
  // There is no loadList in this text, which on its own is no failure, as the description with
  // only a utm shows above. The parameters are Json values so that a row can put text where a
  // number belongs.
  auto realworld = [](const Json& offset, const Json& box, const Json& model) {
    return Json{{"utm", "51"}, {"utmOffset", offset}, {"gpsCoverBox", box}, {"modelCoverBox", model}}.dump();
  };
  // A valid box and a valid model box are kept ready so that each real-world row spoils one field
  // and leaves the others readable. A throw can then be traced to that field.
  const Json box = Json::array({{{"point", {2.1, 45.5}}}, {{"point", {2.3, 45.7}}}});
  const Json model = Json::array({{{"point", {1, 2, 3}}}, {{"point", {-5, 0, 5}}}});
  // JSON has no literal for infinity or NaN, so they are written as strings, which the reader
  // otherwise accepts as numbers. The value 1e300 is different: it is finite as a double but far
  // above the largest float, about 3.4e38, and must be refused too.
  const Case cases[] = {
      {"an infinite offset", 1, realworld(Json::array({"inf", 3300000}), box, model)},
      {"an offset that is no number", 1, realworld(Json::array({500000, "nan"}), box, model)},
      {"an offset beyond a float", 1, realworld(Json::array({500000, 1e300}), box, model)},
      {"corners of infinities", 1,
       realworld(Json::array({500000, 3300000}),
                 Json::array({{{"point", {"-inf", "-inf"}}}, {{"point", {"inf", "infinity"}}}}), model)},
      {"a model corner that is no number", 1,
       realworld(Json::array({500000, 3300000}), box, Json::array({{{"point", {1, "nan", 3}}}}))},
      {"a digital pack's corners of infinities", 0,
       Json{{"loadList", Json::array()},
            {"gpsCoverBox", Json::array({{{"point", {"-inf", "-inf"}}}, {{"point", {"inf", "inf"}}}})}}
           .dump()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A separate record is filled directly through SetWorldInfo instead of the world table. It
    // stays in reach after the exception, so whatever was stored before the failure can be
    // examined.
    WorldControl::WorldInfo world;
    EXPECT_THROW(WorldControl::SetWorldInfo(world, c.type, c.description, "w"), std::exception)
        << "a description with a number that is not finite is a reading failure";
    // The rules do not say how much of a refused description is stored: there may be no record, a
    // partly filled one or a pack. The pointers collect the boxes that do exist, and they stay
    // valid because world lives until the end of the iteration.
    std::vector<const std::vector<WorldControl::coverBox>*> boxes;
    if (world.realworld_info) {
      for (const double v : world.realworld_info->utmOffset)
        EXPECT_TRUE(std::isfinite(v)) << "no offset read is infinite";
      boxes = {&world.realworld_info->gpsCoverBox, &world.realworld_info->modelCoverBox};
    }
    for (const auto& pack : world.digital_info)
      boxes.push_back(&pack->gpsCoverBox);
    for (const auto* read : boxes)
      for (const auto& corner : *read)
        for (const double v : corner.point)
          EXPECT_TRUE(std::isfinite(v)) << "no corner read is infinite";
    if (world.realworld_info) {
      // The position is far from the box used in these rows, around longitude 2 and latitude 45. A
      // box running from minus to plus infinity would contain it strictly, which is the harm this
      // check looks for.
      EXPECT_FALSE(WorldControl::CheckInCoverBox(world.realworld_info->gpsCoverBox, 121.47, 31.23))
          << "a refused description covers no far position";
    }
    for (const auto& pack : world.digital_info)
      EXPECT_FALSE(WorldControl::CheckInCoverBox(pack->gpsCoverBox, 121.47, 31.23))
          << "a refused description covers no far position";
  }
}

TEST_F(WorldDescriptionTest, DigitalDescriptions) {
  LocalMode();
  // The pack combines cases that need a decision: a repeated atlas, a repeated video key, both
  // forms of video list at once, and hongbaoyu, which is handled differently in the two modes.
  const Json pack = {
      {"loadList", Json::array({{{"assetName", "digital"}, {"bundleUrl", "w/Digital.AB"}},
                                {{"assetName", "atlas_cn"}, {"bundleUrl", "w/Atlas_CN"}},
                                {{"assetName", "atlas_cn"}, {"bundleUrl", "w/other"}},
                                {{"assetName", "hongbaoyu"}, {"bundleUrl", "w/rain"}}})},
      {"gpsCoverBox", Json::array({{{"point", {-1.0, 51.5}}}, {{"point", {-0.9, 51.6}}}})},
      {"videoList", Json::array({{{"assetName", "v1"}, {"bundleUrl", "http://v/1.mp4"}},
                                 {{"assetName", "v1"}, {"bundleUrl", "http://v/1b.mp4"}}})},
      {"videoUrls", Json::array({{{"video", "v2"}, {"url", "http://v/2.mp4"}}})},
      {"detectList",
       Json::array({{{"assetName", "gate"}, {"bundleUrl", "d/gate.bin"}, {"uploadTime", "1"}}})},
      {"naviList", Json::array({{{"assetName", "n"}, {"bundleUrl", "n/x"}, {"uploadTime", "1"}}})}};
  WorldControl::AddWorldInfoList(0, pack.dump(), "site", 0);
  auto world = WorldControl::FindWorld("site");
  ASSERT_TRUE(world);
  EXPECT_FALSE(world->realworld_info) << "no real-world record until one is read";
  ASSERT_EQ(world->digital_info.size(), 1u);
  const auto& d = *world->digital_info[0];
  // Of the four load entries, digital and hongbaoyu land here, while the two atlas_cn entries go
  // to the atlas dictionary and collapse into one.
  EXPECT_EQ(d.sceneobjectDataDic.size(), 2u) << "local mode keeps hongbaoyu as a plain asset";
  EXPECT_EQ(d.sceneobjectDataDic.Find("digital")->bundleUrl, "w/Digital.AB")
      << "digital URLs are used as written";
  ASSERT_EQ(d.atlasDataDic.size(), 1u);
  EXPECT_EQ(d.atlasDataDic.Find("atlas_cn")->bundleUrl, "w/Atlas_CN") << "the first atlas entry wins";
  EXPECT_EQ(Points(d.gpsCoverBox), (Box{{-1.0, 51.5}, {-0.9, 51.6}}))
      << "a -1.0 degree extreme is a real value";
  // A size of one proves two things: v2 from videoUrls was not added, and the two v1 entries share
  // a key. Note the opposite rules for duplicates: the later entry wins for videos, the first one
  // for bundles.
  ASSERT_EQ(d.videoUrlDic.size(), 1u) << "videoUrls is ignored when videoList is present";
  EXPECT_EQ(*d.videoUrlDic.Find("v1"), "http://v/1b.mp4") << "a later video entry replaces the earlier";
  EXPECT_EQ(DetectManager::GetDetectInfo("gate"), server_.contentUrl() + "d/gate.bin")
      << "local mode: recognition files relative to the content address";
  EXPECT_TRUE(RedPackageService::RedPackageRainUrl.empty());

  // videoUrls alone, in local mode; a pack without loadList only hands on its detection list.
  WorldControl::AddWorldInfoList(
      0,
      Json{{"loadList", Json::array()}, {"videoUrls", Json::array({{{"video", "v2"}, {"url", "u2"}}})}}
          .dump(),
      "site", 0);
  // The second pack had an empty loadList and was still added. What decides is whether the key is
  // present, as the description without loadList shows next: it leaves the count at two.
  ASSERT_EQ(world->digital_info.size(), 2u) << "digital descriptions add packs";
  EXPECT_EQ(*world->digital_info[1]->videoUrlDic.Find("v2"), "u2");
  EXPECT_TRUE(Logged("WorldControl:: SetWorldInfo: digital_info gpsCoverBox == null"));
  WorldControl::AddWorldInfoList(
      0,
      Json{{"detectList",
            Json::array({{{"assetName", "hall"}, {"bundleUrl", "d/hall.bin"}, {"uploadTime", ""}}})}}
          .dump(),
      "site", 0);
  EXPECT_EQ(world->digital_info.size(), 2u) << "without loadList no pack is made";
  EXPECT_EQ(DetectManager::GetDetectInfo("hall"), server_.contentUrl() + "d/hall.bin");
}

// LocalMode() is not called here, so the description is read in cloud mode. The same kind of pack
// is then treated differently: effect bundles leave the pack, videoUrls is skipped and detection
// addresses are taken as complete.
TEST_F(WorldDescriptionTest, DigitalDescriptionCloudMode) {
  const Json pack = {
      {"loadList",
       Json::array({{{"assetName", "digital"}, {"bundleUrl", "http://c/D"}, {"uploadTime", "7"}},
                    {{"assetName", "hongbaoyu"}, {"bundleUrl", "http://c/rain"}, {"uploadTime", "8"}},
                    {{"assetName", "xiexiecanyu"}, {"bundleUrl", "http://c/fire"}, {"uploadTime", "9"}}})},
      {"gpsCoverBox", Json::array({{{"point", {2, 3}}}, {{"point", {4, 5}}}})},
      {"videoUrls", Json::array({{{"video", "v2"}, {"url", "u2"}}})},
      {"detectList",
       Json::array({{{"assetName", "gate"}, {"bundleUrl", "http://c/gate.bin"}, {"uploadTime", "1"}}})}};
  WorldControl::AddWorldInfoList(0, pack.dump(), "site", 4);
  // The world table keeps the world alive, so the reference outlasts the pointer returned by
  // FindWorld. Using at(0) turns a missing pack into an exception that fails the test, where an
  // index would read past the end.
  const auto& d = *WorldControl::FindWorld("site")->digital_info.at(0);
  EXPECT_EQ(d.sceneobjectDataDic.size(), 1u) << "the effect bundles are not stored in the pack";
  EXPECT_EQ(d.sceneobjectDataDic.Find("digital")->uploadTime, "7");
  EXPECT_EQ(RedPackageService::RedPackageRainUrl, "http://c/rain");
  EXPECT_EQ(RedPackageService::yanhuaUrl, "http://c/fire");
  EXPECT_TRUE(Logged("assetName hongbaoyu"));
  EXPECT_TRUE(Logged("bundleUrl http://c/fire"));
  EXPECT_TRUE(d.videoUrlDic.empty()) << "videoUrls is ignored in cloud mode";
  EXPECT_EQ(DetectManager::GetDetectInfo("gate"), "http://c/gate.bin") << "cloud addresses are whole";
}

TEST_F(WorldDescriptionTest, LocalModeFetchesTheConfiguredWorlds) {
  LocalMode();
  Hub();
  server_.Put("a/real.json", Realworld());
  server_.Put("a/d1.json",
              Json{{"loadList", Json::array({{{"assetName", "digital"}, {"bundleUrl", "a/d1"}}})},
                   {"gpsCoverBox", Json::array({{{"point", {1, 1}}}, {{"point", {2, 2}}}})}}
                  .dump());
  server_.Put("a/d2.json", "{broken");
  server_.Put("b/real.json", Realworld());
  // Each entry gives a name, the path of the real-world description and the paths of the digital
  // ones. World A appears at index 0 and again at index 2, and B names a document the server does
  // not have, so the list covers a shared world as well as a failed fetch.
  std::vector<ResourceManager::PreWorldInfo> list = {
      {"A", "a/real.json", {"a/d1.json", "a/d2.json", "a/missing.json"}},
      {"B", "b/missing.json", {}},
      {"A", "a/real.json", {}},
      {"C", "b/real.json", {}}};
  WorldControl::InitWorldInfoList(list);
  EXPECT_EQ(WorldControl::m_PreWorldInfos.size(), 4u) << "the configured list is kept";
  // The answers arrive over several frames and in no fixed order, so the wait combines request
  // counts with the records expected to appear. For A this includes its one valid pack, which may
  // arrive before or after its real-world text.
  ASSERT_TRUE(RunUntil([&] {
    return server_.RequestCount("a/real.json") == 2 && server_.RequestCount("b/missing.json") == 1 &&
           server_.RequestCount("a/missing.json") == 1 && WorldControl::FindWorld("C") &&
           WorldControl::FindWorld("A") && WorldControl::FindWorld("A")->digital_info.size() == 1;
  }));
  // A request count tells that the server was asked, not that the answer has been handled. The
  // extra frames give late answers time to arrive, so a pack wrongly made from the broken text
  // would show up in the count below.
  Frames(10);
  auto a = WorldControl::FindWorld("A");
  ASSERT_TRUE(a->realworld_info);
  EXPECT_TRUE(a->id == 0 || a->id == 2) << "the id of the entry whose description arrived first";
  EXPECT_EQ(a->digital_info.size(), 1u) << "the broken pack adds nothing, the missing one is dropped";
  EXPECT_FALSE(WorldControl::FindWorld("B")) << "a failed GET leaves its world undescribed";
  EXPECT_EQ(WorldControl::FindWorld("C")->id, 3);
  // Four entries leave two worlds: both A entries share one record, C has its own, and B gets none
  // because its description could not be fetched.
  EXPECT_EQ(WorldControl::worldInfoList.size(), 2u);
  EXPECT_TRUE(LoggedStartingWith("WorldControl:: SetWorldInfo error: A "))
      << "a broken description is logged";
}

TEST_F(WorldDescriptionTest, ResourceListPages) {
  const std::string real = Realworld();
  const std::string digital = Json{{"loadList", Json::array()}, {"gpsCoverBox", Json::array()}}.dump();
  // Leaving next at null omits nextStartIndex entirely, which is a different input from an empty
  // string. Both mean the last page, and the tests need to send each of them.
  auto pageOf = [](const std::vector<std::string>& resources, const Json& next = nullptr,
                   const std::string& retCode = "0") {
    Json page = {{"retCode", retCode}, {"retMsg", "went wrong"}, {"resourceList", Json::array()}};
    for (const auto& r : resources)
      page["resourceList"].push_back(Json::parse(r));
    if (!next.is_null()) page["nextStartIndex"] = next;
    return page.dump();
  };

  Reply r = Page(0, pageOf({Resource("a/b/c/x.json", 1, real), Resource("a/b/c/y.json", 0, digital),
                            Resource("plain", 0, digital)},
                           "20"));
  EXPECT_FALSE(r.complete);
  EXPECT_EQ(r.next, 20) << "nextStartIndex as text";
  // The world name is the last folder of the resource name, or the whole name when it has no
  // slash. Three resources therefore give two worlds, listed in the order in which they first
  // appear.
  EXPECT_EQ(CurrentNames(), (std::vector<std::string>{"c", "plain"}))
      << "world c from a/b/c/x.json, once for two of its resources; plain for a name without /";
  auto c = WorldControl::FindWorld("c");
  EXPECT_EQ(c->id, 0);
  EXPECT_EQ(c->realworld_info->sceneobjectDataDic.Find("realworld")->uploadTime, "111")
      << "upload times are read in cloud mode";
  EXPECT_EQ(WorldControl::UTMCode(), "51") << "the utm of the first current world with a real-world record";

  // A start index other than 0 continues the running pass, so the worlds of the earlier page must
  // survive. The index goes in as a JSON number this time, where the first page used text.
  r = Page(20, pageOf({Resource("d/x", 1, real)}, 40));
  EXPECT_FALSE(r.complete);
  EXPECT_EQ(r.next, 40) << "nextStartIndex as a number";
  EXPECT_EQ(CurrentNames(), (std::vector<std::string>{"c", "plain", "d"})) << "later pages append";

  r = Page(40, pageOf({}, ""));
  EXPECT_TRUE(r.complete) << "an empty nextStartIndex ends the pass";
  EXPECT_EQ(r.next, 0);

  // A new pass: page 0 empties the list; a changed description of a known resource has no effect.
  r = Page(0, pageOf({Resource("d/x", 1, Json{{"utm", "changed"}}.dump())}));
  EXPECT_TRUE(r.complete) << "no nextStartIndex: the last page";
  EXPECT_EQ(CurrentNames(), (std::vector<std::string>{"d"})) << "worlds no longer listed drop out";
  // Resources are remembered by name. Listing d/x again makes world d current, but its new text
  // with utm "changed" is not read, so the value from the earlier page remains.
  EXPECT_EQ(WorldControl::FindWorld("d")->realworld_info->utm, "51") << "a resource is read once per run";
  EXPECT_EQ(WorldControl::worldInfoList.size(), 3u) << "the world table never shrinks";

  // The start index is 0, which would normally empty the list. With retCode "1" neither the
  // emptying nor the reading may happen, so d stays current and e is not created.
  r = Page(0, pageOf({Resource("e/x", 1, real)}, "20", "1"));
  EXPECT_FALSE(r.complete);
  EXPECT_EQ(r.next, 20) << "a failed page still reports its next index";
  EXPECT_EQ(CurrentNames(), (std::vector<std::string>{"d"}))
      << "retCode 1 keeps the current worlds, even at 0";
  EXPECT_FALSE(WorldControl::FindWorld("e"));
  EXPECT_TRUE(Logged("WorldControl:: DealCloudServiceResourceList get resource list failed: went wrong"));

  // Failures: the page ends with (true, 0); what came before stays; a broken description stays read.
  const std::string broken =
      pageOf({Resource("f/x", 1, real), Resource("g/x", 1, "{bad"), Resource("h/x", 1, real)}, "20");
  // The page offers "20" as its next index, yet the failure in g/x overrides it and ends the pass.
  // Being recorded as read before its text is parsed also means that g/x falls under the rule that
  // a known resource is not read again.
  r = Page(20, broken);
  EXPECT_TRUE(r.complete);
  EXPECT_EQ(r.next, 0);
  EXPECT_TRUE(LoggedStartingWith("WorldControl:: DealCloudServiceResourceList parse json error :"));
  EXPECT_EQ(CurrentNames(), (std::vector<std::string>{"d", "f"})) << "resources before the failing one count";
  EXPECT_TRUE(WorldControl::CloudServiceResourceJsonDic.Contains("g/x")) << "recorded as read";
  EXPECT_FALSE(WorldControl::FindWorld("h"));
  // The four texts fail at different depths: no JSON at all, a missing resource list, a null
  // retCode, and a resource whose description is null. Each must still produce (true, 0), because
  // a pager waiting for the callback would otherwise stop for good.
  for (const char* bad :
       {"not json", R"({"retCode": "0"})", R"({"retCode": null})",
        R"({"retCode": "0", "resourceList": [{"resourceName": "k/x", "json": null, "resourceType": 1}]})"}) {
    SCOPED_TRACE(bad);
    r = Page(0, bad);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.next, 0);
  }
  WorldControl::DealCloudServiceResourceList(0, "{}", nullptr);  // no callback given: nothing to call
}

TEST_F(WorldDescriptionTest, ResourceListPagedThroughTheBusinessService) {
  // With 20 resources per page, the 45 resources below make pages of 20, 20 and 5, so the pass
  // covers a first, a middle and a short last page.
  standins::cloud::business::BusinessService business({.apiKey = "", .accessTokens = {}, .pageSize = 20});
  business.Start();
  auto config = std::make_shared<ResourceManager::GameConfig>();
  config->CloudServiceUrl = business.baseUrl();
  config->CloudServiceUrl2 = business.baseUrl();
  ResourceManager::m_GameConfig = config;
  Json resources = Json::array();
  // Resources 0 to 29 describe the real-world part of w0 to w29. Resources 30 to 44 wrap around
  // and add a digital pack to w0 to w14, so w3 is described by number 3 on the first page and
  // number 33 on the second.
  for (int i = 0; i < 45; ++i)
    resources.push_back(
        Json::parse(Resource("site/w" + std::to_string(i % 30) + "/r" + std::to_string(i) + ".json",
                             i < 30 ? 1 : 0, i < 30 ? Realworld() : R"({"loadList": []})")));
  business.SetResources(resources);

  // The session manager's pass: request at the start index, hand the answer over, follow the callback.
  std::vector<int> starts;
  bool passDone = false;
  int start = 0;
  // The function has to call itself for the next page, which is why it is a std::function captured
  // by reference. The local variables it uses must stay in scope until the pass is over.
  std::function<void()> request = [&] {
    starts.push_back(start);
    CloudServiceApi::Instance()->GetResourceList(
        120.1, 30.2,
        [&](bool ok, const std::string& text) {
          // An ASSERT inside a callback leaves only the callback. The pass would then not reach
          // its end, and the wait below would report the failure to the test.
          ASSERT_TRUE(ok) << text;
          WorldControl::DealCloudServiceResourceList(start, text, [&](bool complete, int next) {
            // The index is stored before the next request starts, so the request and the reading
            // of its answer use the same value. A mismatch would matter: reading with 0 empties
            // the current list, any other index appends.
            start = next;
            if (complete)
              passDone = true;
            else
              request();
          });
        },
        start);
  };
  request();
  ASSERT_TRUE(RunUntil([&] { return passDone; }));
  business.Stop();
  EXPECT_EQ(starts, (std::vector<int>{0, 20, 40})) << "pages of 20 followed by nextStartIndex";
  // The second and third pages bring w0 to w14 again with their digital packs. These worlds are
  // already current, so the list stays at 30 while the dictionary of read resources holds all 45.
  EXPECT_EQ(WorldControl::curWorldInfoList.size(), 30u) << "each world current once, in listing order";
  EXPECT_EQ(WorldControl::curWorldInfoList.front()->name, "w0");
  EXPECT_EQ(WorldControl::FindWorld("w3")->digital_info.size(), 1u);
  EXPECT_EQ(WorldControl::CloudServiceResourceJsonDic.size(), 45u);
}

}  // namespace
