// The three on-device judgements that gate a localisation request, as tables at their thresholds: the mean
// depth of the SLAM points, the posture of the phone and the semantic content of the camera image. Also the
// page reader of the cloud point-of-interest list that the session manager feeds page by page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navigation/NavigationManager.h"
#include "platform/engine/Vector3.h"
#include "session/QUORSemanticAPI.h"
#include "session/QuorParam.h"
#include "session/VireSessionManager.h"

namespace {

using platform::engine::Vector3;

// The thresholds live in a static set that a test may change. They are restored before each test
// and again after it, so a changed value reaches neither the next test here nor another suite in
// the process.
class JudgeTest : public ::testing::Test {
 protected:
  void SetUp() override { QuorParam::SetData(); }
  void TearDown() override { QuorParam::SetData(); }
};

// `near` points 1 m from the camera, the rest 5 m away.
std::vector<Vector3> Cloud(int count, int near, const Vector3& camera) {
  std::vector<Vector3> points;
  // The near points come first in the list. The offsets are added to the camera position, so the
  // distances stay 1 m and 5 m wherever the camera stands.
  for (int i = 0; i < count; ++i)
    points.push_back(camera + Vector3{0, 0, i < near ? 1.0f : 5.0f});
  return points;
}

TEST_F(JudgeTest, MeanDepthAtItsThresholds) {
  // Away from the origin on purpose: a near point lies about 3.2 m from the origin, so distances
  // measured from there instead of from the camera would let the crowded rows pass.
  const Vector3 camera{2, 1.5f, -3};
  struct Case {
    const char* name;
    std::vector<Vector3> points;
    bool passes;
  };
  std::vector<Vector3> outliers = Cloud(21, 0, camera);
  for (int i = 0; i < 17; ++i)
    outliers[static_cast<std::size_t>(i)] = camera + Vector3{0, 0, 60.0f};  // beyond 50 m: far, not near
  // These points are displaced sideways, with no offset along z. They count as not near only if
  // the full distance is measured; the z offset alone would be 0. The sum 2 + 1.5 is exact in
  // float, so the distance is exactly 1.5.
  std::vector<Vector3> atLimit = Cloud(21, 0, camera);
  for (int i = 0; i < 17; ++i)
    atLimit[static_cast<std::size_t>(i)] = camera + Vector3{1.5f, 0, 0};  // exactly 1.5 m is not near
  // Both limits are tried from either side. The count must exceed 20, so 20 points fail and 21
  // pass. The near share must stay below 80 %: 16 of 21 is 76 % and passes, 17 of 21 is 81 % and
  // fails, and 80 of 100 fails at exactly the limit.
  const Case cases[] = {
      {"no points", {}, false},
      {"20 points all far", Cloud(20, 0, camera), false},
      {"21 points all far", Cloud(21, 0, camera), true},
      {"21 points, 16 near (76 %)", Cloud(21, 16, camera), true},
      {"21 points, 17 near (81 %)", Cloud(21, 17, camera), false},
      {"21 points, 17 beyond 50 m", outliers, true},
      {"21 points, 17 at exactly 1.5 m", atLimit, true},
      {"100 points, 79 near", Cloud(100, 79, camera), true},
      {"100 points, 80 near", Cloud(100, 80, camera), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(VireSessionManager::judgeMeanDepthFromSLAM(c.points, camera), c.passes)
        << c.name << ": more than 20 points and fewer than 80 % nearer than 1.5 m pass";
}

TEST_F(JudgeTest, MeanDepthFollowsTheStoredThresholds) {
  const Vector3 camera{0, 0, 0};
  // Six points exceed the lowered limit of 5 but not the default, so the same cloud passes now and
  // fails once SetData has run again.
  QuorParam::quor_param.slam_mean_distance.number_thre = 5;
  EXPECT_TRUE(VireSessionManager::judgeMeanDepthFromSLAM(Cloud(6, 0, camera), camera))
      << "the point count threshold comes from the stored set";
  QuorParam::SetData();
  EXPECT_FALSE(VireSessionManager::judgeMeanDepthFromSLAM(Cloud(6, 0, camera), camera))
      << "SetData restores the defaults";
}

TEST_F(JudgeTest, PostureAtItsThresholds) {
  struct Case {
    double pitch, roll;
    bool passes;
  };
  // The upper end of a window belongs to it and the lower end does not: pitch 30 passes but 330
  // fails, and roll 120 passes but 60 fails. The values 359.5 and 359.9 check that a window
  // reaches across the jump from 360 to 0.
  const Case cases[] = {
      // pitch: within 30 degrees of level, either side of 0/360
      {0, 0, true},
      {30, 0, true},
      {30.5, 0, false},
      {180, 0, false},
      {330, 0, false},
      {331, 0, true},
      {359.9, 0, true},
      // roll: within 30 degrees of 0, 90, 180 or 270
      {0, 30, true},
      {0, 30.5, false},
      {0, 60, false},
      {0, 61, true},
      {0, 90, true},
      {0, 120, true},
      {0, 121, false},
      {0, 150, false},
      {0, 151, true},
      {0, 211, false},
      {0, 241, true},
      {0, 300, true},
      {0, 301, false},
      {0, 330, false},
      {0, 331, true},
      {0, 359.5, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(VireSessionManager::judgeIMUPosture(c.pitch, c.roll), c.passes)
        << "pitch " << c.pitch << " roll " << c.roll
        << ": the phone must be level within 30 degrees and held within 30 degrees of portrait or landscape";
}

TEST_F(JudgeTest, SemanticContentByEnvironment) {
  struct Case {
    const char* name;
    int env;
    double people, trees, buildings, edges, gray;
    bool passes;
    std::string text;  // the refusal given to the callback
  };
  // Darkness refuses above 0.95, not at it. In environments 0 and 2 people and trees weigh
  // together: 0.35 and 0.3 are refused and both are named. In environment 1 a building share of
  // 0.5 makes up for a crowd of 0.7, while 0.4 does not. The building does not excuse weak
  // texture, though: an edge share of 0.01 is still refused.
  const Case cases[] = {
      {"dark picture", 1, 0, 0, 0.9, 0.5, 0.96, false, "QUOR无法启动，请移动到明亮处再次尝试。"},
      {"grey at the limit", 1, 0, 0, 0.9, 0.5, 0.95, true, ""},
      {"indoors, crowd", 2, 0.6, 0, 0.9, 0.5, 0, false, "启动VPS请远离人群"},
      {"unknown env, trees", 0, 0, 0.6, 0.9, 0.5, 0, false, "启动VPS请远离树木"},
      {"indoors, people and trees", 2, 0.35, 0.3, 0.9, 0.5, 0, false, "启动VPS请远离人群和树木"},
      {"indoors, clear view", 2, 0.1, 0.1, 0.1, 0.5, 0, true, ""},
      {"indoors, weak texture", 2, 0.1, 0.1, 0.1, 0.02, 0, false, "启动VPS请不要面向弱纹理"},
      {"outdoors, crowd before a building", 1, 0.7, 0, 0.5, 0.5, 0, true, ""},
      {"outdoors, crowd and little building", 1, 0.7, 0, 0.4, 0.5, 0, false, "启动VPS请远离人群"},
      {"outdoors, trees and little building", 1, 0, 0.7, 0.4, 0.5, 0, false, "启动VPS请远离树木"},
      {"outdoors, crowd before a building, no edges", 1, 0.7, 0, 0.5, 0.01, 0, false,
       "启动VPS请不要面向弱纹理"},
      {"other env passes without the edge test", 3, 0.9, 0, 0, 0, 0, true, ""},
  };
  for (const Case& c : cases) {
    QUORSemanticAPI::OutputSegResult result;
    result.nPeopleRatio = c.people;
    result.nTreeRatio = c.trees;
    result.nBuildingRatio = c.buildings;
    result.nEdgeRatio = c.edges;
    result.grayRatio = c.gray;
    std::string text;
    int calls = 0;
    // The callback runs before judgeSematic returns, so the text and the count can be checked
    // straight after the call.
    const bool passed = VireSessionManager::judgeSematic(result, c.env, [&](const std::string& t) {
      text = t;
      ++calls;
    });
    EXPECT_EQ(passed, c.passes) << c.name;
    EXPECT_EQ(text, c.text) << c.name << ": the refusal names what to avoid";
    EXPECT_EQ(calls, c.passes ? 0 : 1) << c.name << ": the callback hears each refusal once, never a pass";
  }
}

TEST(PoiListPage, PagesAccumulateUntilTheLastAndUnreadableTextsEndTheList) {
  // The dictionary is static and pages add to it, so it is emptied first and again at the end.
  NavigationManager::ResetNavigationDicNew();
  const std::string poi = R"({"title": "Gate", "utmX": "351200.5", "utmY": 3456780, "utmZ": 4,
      "titleKeyword": "gate", "otherAttrs": {"objectId": "p1"},
      "poiContent": {"description": "The old gate", "imageList": [
          {"identifier": "backGroundImage", "originalImageFile": {"downloadURL": "http://127.0.0.1/b.png"}}],
        "audioList": [{"originalAudioFile": {"downloadURL": "http://127.0.0.1/a.mp3"}}]}})";
  // -1 stands for "not called", since the indices used here are not negative.
  int next = -1;
  EXPECT_FALSE(NavigationManager::LoadNavigationJsonNew(
      R"({"poiList": [)" + poi + R"(], "nextStartIndex": "20"})", [&next](int index) { next = index; }))
      << "a page naming a next start index is not the end of the list";
  EXPECT_EQ(next, 20);
  ASSERT_EQ(NavigationManager::m_NavigationDicNew.count("p1"), 1u);
  const auto& entry = NavigationManager::m_NavigationDicNew.at("p1");
  EXPECT_DOUBLE_EQ(entry.utmX, 351200.5) << "numbers may come as texts";
  EXPECT_EQ(entry.backGroundImageUrl, "http://127.0.0.1/b.png");
  EXPECT_EQ(entry.AudiodownloadURL, "http://127.0.0.1/a.mp3");

  next = -1;
  // Same id, different title: this page tells whether a repeated id overwrites the stored entry or
  // is ignored.
  std::string second = poi;
  second.replace(second.find("Gate"), 4, "Other");
  EXPECT_TRUE(NavigationManager::LoadNavigationJsonNew(R"({"poiList": [)" + second + "]}", [&next](
                                                                                               int index) {
    next = index;
  })) << "a page without a next index ends the list";
  EXPECT_EQ(next, -1);
  EXPECT_EQ(NavigationManager::m_NavigationDicNew.at("p1").title, "Gate")
      << "the first entry for an id stays";

  // No callback is needed where the list ends, because it is called only to ask for a further
  // page.
  EXPECT_TRUE(NavigationManager::LoadNavigationJsonNew("http error 500", nullptr))
      << "a text that is not JSON ends the list";
  EXPECT_TRUE(NavigationManager::LoadNavigationJsonNew(R"({"poiList": [{"title": "x"}]})", nullptr))
      << "a point without its required keys ends the list";
  EXPECT_EQ(NavigationManager::m_NavigationDicNew.size(), 1u) << "entries read before a failure stay";
  NavigationManager::ResetNavigationDicNew();
  EXPECT_TRUE(NavigationManager::m_NavigationDicNew.empty());
}

TEST(PoiListPage, NextStartIndexIsA32BitIntegerAndAnyOtherValueEndsTheList) {
  const std::string poi = R"({"title": "Gate", "utmX": 1, "utmY": 2, "utmZ": 3, "titleKeyword": "gate",
      "otherAttrs": {"objectId": "p1"}, "poiContent": {}})";
  // The values are pasted into the page as raw JSON, so the quoted ones arrive as texts and the
  // bare ones as numbers. 3000000000 is whole but exceeds the 32-bit maximum of 2147483647, and
  // "1e3" is refused although it could be read as 1000. A leading plus sign is accepted.
  const struct {
    const char* next;  // the JSON value of "nextStartIndex"
    bool complete;
    int index;  // asked for when the list goes on
  } cases[] = {
      {R"("20")", false, 20},  {"40", false, 40},     {R"("+7")", false, 7},
      {R"("")", true, 0},      {R"("abc")", true, 0}, {R"("3000000000")", true, 0},
      {"3000000000", true, 0}, {R"("nan")", true, 0}, {R"("1e3")", true, 0},
      {"2.5", true, 0},
  };
  for (const auto& c : cases) {
    // Emptied for each row, so that finding "p1" afterwards proves that this very page was read,
    // even when its next index is unusable.
    NavigationManager::ResetNavigationDicNew();
    int calls = 0;
    int asked = -1;
    const bool complete = NavigationManager::LoadNavigationJsonNew(
        R"({"poiList": [)" + poi + R"(], "nextStartIndex": )" + c.next + "}", [&](int index) {
          ++calls;
          asked = index;
        });
    EXPECT_EQ(complete, c.complete) << c.next << ": a page with a whole next index goes on, any other ends";
    EXPECT_EQ(calls, c.complete ? 0 : 1) << c.next << ": the next page is asked for only with a whole index";
    if (!c.complete) {
      EXPECT_EQ(asked, c.index) << c.next;
    }
    EXPECT_EQ(NavigationManager::m_NavigationDicNew.count("p1"), 1u) << c.next << ": the page's entries stay";
  }
  NavigationManager::ResetNavigationDicNew();
}

}  // namespace
