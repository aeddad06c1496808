// The engine stand-in's object recognition of the scene's recognisable objects: an object is recognised only
// while object recognition is on, the loaded object database (entity type 0, our own format) names it, and
// it is in range with enough of it showing in the camera picture; it keeps one trackable, which reads PAUSED
// when not seen or while recognition is off and STOPPED when out of range, and its anchors survive
// recognition being switched off and on. The pose it answers is its own estimate, with an error that grows
// with distance and shrinks with the part of the object in view. The camera image shows the object in its
// class colour.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "standins/trevane/scenario/ObjectClassColour.h"
#include "standins/trevane/scenario/ObjectDatabaseFormat.h"
#include "tests/standins/trevane/TrevaneFixture.h"

namespace standin::trevane::test {
namespace {

using namespace platform::native;

// The phone stands 1.5 m above the ground looking north at a drum 6 m away (and a gong the database does not
// name beside it), turns east at 1.0-1.2 s (both out of view, still in range) and walks 30 m south at 2.0-2.5
// s (out of range). The engine's estimates here carry no error (the error model has tests of its own).
const char* kScenario = R"({
  "engine": {
    "slamOrigin": {"position": [500000, 4000000, 1.5], "yawDeg": 0},
    "trajectory": [{"t": 0, "position": [500000, 4000000, 1.5], "yawDeg": 0},
                   {"t": 1.0, "position": [500000, 4000000, 1.5], "yawDeg": 0},
                   {"t": 1.2, "position": [500000, 4000000, 1.5], "yawDeg": 90},
                   {"t": 2.0, "position": [500000, 4000000, 1.5], "yawDeg": 90},
                   {"t": 2.5, "position": [500000, 3999970, 1.5], "yawDeg": 90}],
    "drift": {"positionPerMetre": 0, "yawDegPerMetre": 0},
    "recognition": {"positionErrorPerMetre": 0, "yawErrorDegPerMetre": 0},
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
  // The drum's centre: straight ahead, 0.75 m below the camera at 6 m (fx 500). Held in portrait, the
  // landscape sensor's columns run down the display: below is towards the picture's last columns.
  const int u = 320 + static_cast<int>(500 * 0.75 / 6), v = 240;
  const ObjectClassYuv k = ObjectClassColour(3);
  EXPECT_EQ(image[static_cast<size_t>(v) * 640 + u], k.y);
  const uint8_t* vu = image.data() + 640 * 480 + static_cast<size_t>(v / 2) * 640 + (u & ~1);
  EXPECT_EQ(vu[0], k.v);
  EXPECT_EQ(vu[1], k.u);
}

// The error model: a still phone 1.5 m above the ground looking north at a drum; where it stands and what
// stands between are the cases. SLAM frame of the origin facing north: x east, y up, z south.
struct ModelCase {
  const char* name;
  double drumNorth;   // metres north of the phone
  double screenEast;  // a screen 1 m wide, 3 m tall, half-way to the drum, this far east (0: none)
};

std::string ModelScenario(const ModelCase& c) {
  std::string people;
  if (c.screenEast != 0) {
    // A wide column standing in as a screen: radius 0.5, right on the line of sight's side.
    people = R"(, "people": [{"position": [)" + std::to_string(500000 + c.screenEast) + ", " +
             std::to_string(4000000 + c.drumNorth / 2) + R"(], "radius": 0.5, "height": 3}])";
  }
  return R"({"engine": {
    "slamOrigin": {"position": [500000, 4000000, 1.5], "yawDeg": 0},
    "trajectory": [{"t": 0, "position": [500000, 4000000, 1.5], "yawDeg": 0}],
    "drift": {"positionPerMetre": 0, "yawDegPerMetre": 0},
    "recognition": {"seed": 7},
    "scene": {"groundZ": 0,
              "recognisables": [{"name": "drum", "position": [500000, )" +
         std::to_string(4000000 + c.drumNorth) + R"(, 0.75], "size": [1, 1, 1.5], "class2D": 3,
                                 "index3D": 1, "range": 12}])" +
         people + "}}}";
}

class RecognitionModelTest : public RecognisableTest {
 protected:
  void SetUp() override { TrevaneFixture::SetUp(); }
  // The share of the drum the camera shows, as the engine measures it.
  static double ShareSeen(const ModelCase& c) {
    const auto scenario = TrevaneScenario::Parse(ModelScenario(c));
    Rigid camera = scenario->GroundTruth(0);
    camera = camera * Rigid{Quat::AxisAngle({0, 0, 1}, Radians(-90)), {}};  // held in portrait
    const SyntheticScene::Camera sensor{camera, 500, 500, 320, 240, 640, 480};
    return scenario->scene.Seen(sensor, 0).share;
  }
  // The drum's centre estimates of `frames` frames in a row (none when it was not recognised in one).
  std::vector<Vec3> Estimates(const ModelCase& c, int frames) {
    Load(ModelScenario(c));
    Start(kEnableItemObjectRecognition);
    EXPECT_EQ(LoadDatabase(WriteObjectDatabase({{1, "drum"}})), VXAR_SUCCESS);
    std::vector<Vec3> out;
    for (int i = 0; i < frames; ++i) {
      EXPECT_EQ(Update(), VXAR_SUCCESS);
      const auto all = List(false);
      if (all.size() != 1 || State(all[0]) != kTrackingStateTracking) return {};
      const NDKPoseData p = Centre(all[0]);
      out.push_back({p.Tx, p.Ty, p.Tz});
    }
    EndSession();
    return out;
  }
};

TEST_F(RecognitionModelTest, TheEstimateErrsByTheModelGrowingWithDistanceAndShrinkingWithTheShareInView) {
  const ModelCase cases[] = {{"6 m, in full view", 6, 0},
                             {"11 m, in full view", 11, 0},
                             {"6 m, a screen hiding part of it", 6, 0.5}};
  constexpr int kFrames = 400;
  for (const ModelCase& c : cases) {
    SCOPED_TRACE(c.name);
    const double share = ShareSeen(c);
    ASSERT_GE(share, 0.3) << "enough of the drum shows to be recognised";
    if (c.screenEast != 0) {
      ASSERT_LT(share, 0.8) << "the screen hides a good part of it";
    } else {
      ASSERT_EQ(share, 1) << "nothing hides it";
    }
    const std::vector<Vec3> estimates = Estimates(c, kFrames);
    ASSERT_EQ(estimates.size(), size_t(kFrames)) << "recognised in every frame";
    // The model: 1 cm a metre over the square root of the share across the line of sight, twice along it.
    const Vec3 truth{0, -0.75, -c.drumNorth};
    const double distance = truth.Norm(), across = 0.01 * distance / std::sqrt(share);
    const Vec3 sight = truth * (1 / distance);
    double sumAlong = 0, sumAlong2 = 0, sumEast = 0, sumEast2 = 0;
    for (const Vec3& e : estimates) {
      const Vec3 error = e - truth;
      const double along = error.Dot(sight);
      sumAlong += along;
      sumAlong2 += along * along;
      sumEast += error.x;
      sumEast2 += error.x * error.x;
    }
    const double n = kFrames;
    EXPECT_NEAR(sumAlong / n, 0, 4 * 2 * across / std::sqrt(n)) << "no bias along the line of sight";
    EXPECT_NEAR(sumEast / n, 0, 4 * across / std::sqrt(n)) << "nor across it";
    EXPECT_NEAR(std::sqrt(sumAlong2 / n), 2 * across, 0.15 * 2 * across)
        << "the spread along the line of sight is the model's";
    EXPECT_NEAR(std::sqrt(sumEast2 / n), across, 0.15 * across) << "and across it";
  }
}

TEST_F(RecognitionModelTest, TooLittleInViewIsNotRecognisedAndTheSameVisitDrawsTheSameErrors) {
  // Less than the 0.3 of it in view that recognition needs: none of it, and a sixth of it.
  struct Hidden {
    ModelCase c;
    double shareAbove;  // the share in view is above this
  };
  const Hidden rows[] = {{{"6 m, a screen hiding all of it", 6, 0.2}, -1},
                         {{"6 m, a screen hiding most of it", 6, 0.36}, 0.1}};
  for (const auto& [c, shareAbove] : rows) {
    SCOPED_TRACE(c.name);
    const double share = ShareSeen(c);
    ASSERT_LT(share, 0.3) << "the screen hides most of the drum";
    ASSERT_GT(share, shareAbove) << "the row's part of the drum shows";
    Load(ModelScenario(c));
    Start(kEnableItemObjectRecognition);
    ASSERT_EQ(LoadDatabase(WriteObjectDatabase({{1, "drum"}})), VXAR_SUCCESS);
    for (int i = 0; i < 5; ++i)
      ASSERT_EQ(Update(), VXAR_SUCCESS);
    EXPECT_TRUE(List(false).empty()) << "an object too little of which shows is never recognised";
    EndSession();
    VxStandin_Reset();
  }

  const ModelCase open{"6 m, in full view", 6, 0};
  const std::vector<Vec3> first = Estimates(open, 20);
  VxStandin_Reset();
  const std::vector<Vec3> second = Estimates(open, 20);
  ASSERT_EQ(first.size(), 20u);
  ASSERT_EQ(second.size(), 20u);
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].x, second[i].x) << "frame " << i << ": the errors are drawn from the scenario's seed";
    EXPECT_EQ(first[i].z, second[i].z);
  }
  EXPECT_NE(first[0].z, first[1].z) << "a new error every frame";
}

}  // namespace
}  // namespace standin::trevane::test
