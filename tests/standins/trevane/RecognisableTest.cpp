// The engine stand-in's object recognition of the scene's recognisable objects: an object is recognised only
// while object recognition is on, the loaded object database (entity type 0, our own format) names it, and
// it is in range and in view; it keeps one trackable, which reads PAUSED when out of view or while
// recognition is off and STOPPED when out of range, and its anchors survive recognition being switched off
// and on. The camera image shows it in its class colour.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "standins/trevane/scenario/ObjectClassColour.h"
#include "standins/trevane/scenario/ObjectDatabaseFormat.h"
#include "tests/standins/trevane/TrevaneFixture.h"

namespace standin::trevane::test {
namespace {

using namespace platform::native;

// The phone stands 1.5 m above the ground looking north at a drum 6 m away (and a gong the database does not
// name beside it), turns east at 1.0-1.2 s (both out of view, still in range) and walks 30 m south at 2.0-2.5
// s (out of range).
const char* kScenario = R"({
  "engine": {
    "slamOrigin": {"position": [500000, 4000000, 1.5], "yawDeg": 0},
    "trajectory": [{"t": 0, "position": [500000, 4000000, 1.5], "yawDeg": 0},
                   {"t": 1.0, "position": [500000, 4000000, 1.5], "yawDeg": 0},
                   {"t": 1.2, "position": [500000, 4000000, 1.5], "yawDeg": 90},
                   {"t": 2.0, "position": [500000, 4000000, 1.5], "yawDeg": 90},
                   {"t": 2.5, "position": [500000, 3999970, 1.5], "yawDeg": 90}],
    "drift": {"positionPerMetre": 0, "yawDegPerMetre": 0},
    "scene": {"groundZ": 0,
              "recognisables": [
                {"name": "drum", "position": [500000, 4000006, 0.75], "size": [1, 1, 1.5], "class2D": 3,
                 "index3D": 1, "range": 12},
                {"name": "gong", "position": [500001.5, 4000006, 0.75], "size": [0.6, 0.6, 1.5], "class2D": 5,
                 "index3D": 2}]}
  }
})";

class RecognisableTest : public TrevaneFixture {
 protected:
  void SetUp() override {
    TrevaneFixture::SetUp();
    Load(kScenario);
  }
  int32_t LoadDatabase(const std::vector<uint8_t>& bytes) {
    return api().VxArSession_loadEntityModel(session_, kEntity3DTracking, static_cast<int64_t>(bytes.size()),
                                             bytes.data());
  }
  void Recognition(bool on) {
    api().VxArConfig_setEnableItem(session_, config_, on ? kEnableItemObjectRecognition : kEnableItemDepth);
    ASSERT_EQ(api().VxArSession_configure(session_, config_), 0);
  }
  // The objects the session lists (updated: those updated in the current frame).
  std::vector<VxArTrackable*> List(bool updated) {
    return updated ? Updated(kTrackableObject) : All(kTrackableObject);
  }
  NDKPoseData Centre(const VxArTrackable* t) {
    const NDKPoseData identity{0, 0, 0, 1, 0, 0, 0};
    VxArPose* pose = nullptr;
    api().VxArPose_create(session_, &identity, &pose);
    api().VxArObject_getCenterPose(session_, t, pose);
    NDKPoseData raw{};
    api().VxArPose_getPoseRaw(session_, pose, &raw);
    api().VxArPose_destroy(pose);
    return raw;
  }
  // Frames until scenario time `t` (30 frames a second, the first at 0), each looked at as the app does: the
  // engine judges what it recognises at the frames it is asked about.
  void Until(double t) {
    while (frames_ / 30.0 < t - 1e-9) {
      ASSERT_EQ(Update(), VXAR_SUCCESS);
      ++frames_;
      List(false);
    }
  }
  int frames_ = 0;
};

TEST_F(RecognisableTest, OnlyAWellFormedObjectDatabaseIsLoaded) {
  Start(kEnableItemObjectRecognition);
  const std::vector<uint8_t> valid = WriteObjectDatabase({{1, "drum"}, {2, "bell"}});
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } bad[] = {
      {"any bytes", std::vector<uint8_t>(64, 7)},
      {"wrong magic", WithByte(valid, 0, 'W')},
      {"version 2", WithByte(valid, 4, 2)},
      {"no entries", WriteObjectDatabase({})},
      {"more entries than bytes", WithByte(valid, 8, 3)},
      {"index 0", WriteObjectDatabase({{0, "drum"}})},
      {"an index twice", WriteObjectDatabase({{1, "drum"}, {1, "bell"}})},
      {"a name twice", WriteObjectDatabase({{1, "drum"}, {2, "drum"}})},
      {"an empty name", WriteObjectDatabase({{1, ""}})},
      {"a name longer than the bytes", WithByte(valid, 16, 200)},
      {"bytes after the last entry", WithTail(valid)},
  };
  for (const auto& c : bad)
    EXPECT_EQ(LoadDatabase(c.bytes), VXAR_ERROR_INVALID_ARGUMENT) << c.name;
  EXPECT_EQ(VxStandin_GetEntityDataSize(kEntity3DTracking), 0) << "nothing refused was kept";
  EXPECT_EQ(LoadDatabase(valid), VXAR_SUCCESS);
  EXPECT_EQ(VxStandin_GetEntityDataSize(kEntity3DTracking), static_cast<int64_t>(valid.size()));
}

TEST_F(RecognisableTest, RecognisedWhileNamedInRangeAndInViewWithOneStableTrackable) {
  Start(kEnableItemObjectRecognition);
  Until(0.1);
  EXPECT_TRUE(List(false).empty()) << "no database: nothing is recognised";
  ASSERT_EQ(LoadDatabase(WriteObjectDatabase({{1, "drum"}})), VXAR_SUCCESS);
  Until(0.2);
  const auto all = List(false);
  ASSERT_EQ(all.size(), 1u) << "the gong is in view but not in the database";
  VxArTrackable* drum = all[0];
  EXPECT_EQ(State(drum), kTrackingStateTracking);
  int32_t index = 0;
  api().VxArObject_getObjectIndex(session_, drum, &index);
  EXPECT_EQ(index, 1) << "the database's index";
  char* name = nullptr;
  api().VxArObject_getName(session_, drum, &name);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "drum");
  std::free(name);
  // SLAM frame of the origin facing north: x east, y up, z south.
  const NDKPoseData c = Centre(drum);
  EXPECT_NEAR(c.Tx, 0, 1e-3);
  EXPECT_NEAR(c.Ty, -0.75, 1e-3);
  EXPECT_NEAR(c.Tz, -6, 1e-3);
  EXPECT_EQ(List(true).size(), 1u) << "updated in every frame it is seen";

  Until(1.3);
  ASSERT_EQ(List(false).size(), 1u);
  EXPECT_EQ(List(false)[0], drum) << "one stable trackable";
  EXPECT_EQ(State(drum), kTrackingStatePaused) << "turned away, still in range";
  EXPECT_TRUE(List(true).empty()) << "not updated while out of view";
  EXPECT_NEAR(Centre(drum).Tz, -6, 1e-3) << "the pose where it was last seen";

  Until(2.6);
  EXPECT_EQ(State(drum), kTrackingStateStopped) << "out of range";
  ASSERT_EQ(List(false).size(), 1u);
  EXPECT_EQ(List(false)[0], drum);
}

TEST_F(RecognisableTest, SwitchingRecognitionOffAndOnKeepsTheObjectAndItsAnchor) {
  Start(kEnableItemObjectRecognition);
  ASSERT_EQ(LoadDatabase(WriteObjectDatabase({{1, "drum"}})), VXAR_SUCCESS);
  Until(0.1);
  ASSERT_EQ(List(false).size(), 1u);
  VxArTrackable* drum = List(false)[0];
  const NDKPoseData at = Centre(drum);
  VxArPose* pose = nullptr;
  api().VxArPose_create(session_, &at, &pose);
  VxArAnchor* anchor = nullptr;
  ASSERT_EQ(api().VxArTrackable_acquireNewAnchor(session_, drum, pose, &anchor), VXAR_SUCCESS);
  api().VxArPose_destroy(pose);
  auto anchorState = [&] {
    int32_t state = -1;
    api().VxArAnchor_getTrackingState(session_, anchor, &state);
    return state;
  };
  EXPECT_EQ(anchorState(), kTrackingStateTracking);

  Recognition(false);
  Until(0.3);
  ASSERT_EQ(List(false).size(), 1u) << "the engine keeps the object while recognition is off";
  EXPECT_EQ(State(drum), kTrackingStatePaused);
  EXPECT_EQ(anchorState(), kTrackingStatePaused) << "the anchor is kept, not stopped";

  Recognition(true);
  Until(0.5);
  ASSERT_EQ(List(false).size(), 1u);
  EXPECT_EQ(List(false)[0], drum) << "the same trackable again";
  EXPECT_EQ(State(drum), kTrackingStateTracking);
  EXPECT_EQ(anchorState(), kTrackingStateTracking) << "the anchor tracks again with its object";
  api().VxArAnchor_release(anchor);
}

TEST_F(RecognisableTest, TheCameraImageShowsTheObjectInItsClassColour) {
  Start();
  Until(0.1);
  std::vector<uint8_t> image(640 * 480 * 3 / 2);
  ASSERT_EQ(VxStandin_CopyLastCameraImage(0, image.data(), static_cast<int64_t>(image.size())),
            static_cast<int64_t>(image.size()));
  // The drum's centre: straight ahead, 0.75 m below the camera at 6 m (fy 500).
  const int u = 320, v = 240 + static_cast<int>(500 * 0.75 / 6);
  const ObjectClassYuv k = ObjectClassColour(3);
  EXPECT_EQ(image[static_cast<size_t>(v) * 640 + u], k.y);
  const uint8_t* vu = image.data() + 640 * 480 + static_cast<size_t>(v / 2) * 640 + (u & ~1);
  EXPECT_EQ(vu[0], k.v);
  EXPECT_EQ(vu[1], k.u);
}

}  // namespace
}  // namespace standin::trevane::test
