// The stand-in engine's augmented images, objects, faces, bodies and hands at the C level: the image database
// format and its checks, each kind listed only while the session allows it, PAUSED while the camera is not
// tracking, engine-allocated names, and anchors made on a trackable that follow its tracking state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "standins/trevane/scenario/ImageDatabaseFormat.h"
#include "standins/trevane/scenario/ObjectDatabaseFormat.h"
#include "tests/common/EngineScenarios.h"
#include "tests/standins/trevane/TrevaneFixture.h"

namespace standin::trevane::test {
namespace {

using namespace platform::native;

// A still phone; a floor plane A subsumed at frame 3 by plane B; a picture; objects "bell" (index 1) and
// "drum" (index 7, lost at frame 3); a face, a body and a hand; the camera loses tracking at frame 4 (t 4/30
// s).
const std::string kScenario = vessa::test::StillPhoneScenario(R"(
    "trackingLoss": [{"from": 0.13, "to": 0.18}],
    "trackables": {
      "planes": [{"appearFrame": 0, "subsumedFrame": 3, "subsumedBy": 1, "center": [0, -1.4, -2]},
                 {"appearFrame": 3, "center": [0, -1.4, -3], "extentX": 3, "extentZ": 3}],
      "images": [{"name": "poster", "appearFrame": 1, "center": [0.5, 0, -2]}],
      "objects": [{"name": "bell", "appearFrame": 0}, {"name": "drum", "index": 7, "lostFrame": 5}],
      "faces": [{"appearFrame": 0}],
      "bodies": [{"appearFrame": 0}],
      "hands": [{"appearFrame": 0}]
    })");

// Loads the scenario but leaves Start() to the tests: one of them needs no session, and another
// starts with object recognition enabled from the first frame.
class TrackedKindsTest : public TrevaneFixture {
 protected:
  void SetUp() override {
    TrevaneFixture::SetUp();
    Load(kScenario);
  }
  // The database goes before the base class tears down what it was made with. A test that destroys
  // it itself must set database_ to null, or it would be destroyed twice.
  void TearDown() override {
    if (database_ != nullptr) api().VxArAugmentedImageDatabase_destroy(database_);
    TrevaneFixture::TearDown();
  }
  // Changes config_ and applies it to the running session; the setters alone only alter the
  // configuration object. The AR types are bits and may be combined. A failed ASSERT in here
  // leaves only this helper, and the calling test goes on.
  void Reconfigure(int32_t arType, uint64_t enableItems) {
    api().VxArConfig_setArType(session_, config_, arType);
    api().VxArConfig_setEnableItem(session_, config_, enableItems);
    ASSERT_EQ(api().VxArSession_configure(session_, config_), 0);
  }
  // Returns -1 if the engine writes no state, so a failed call is not mistaken for a real one.
  int32_t AnchorState(VxArAnchor* anchor) {
    int32_t state = -1;
    api().VxArAnchor_getTrackingState(session_, anchor, &state);
    return state;
  }
  // Makes an anchor at the identity pose on the trackable and hands it to the caller, who must
  // release it. The pose is destroyed right after the call. The check is an EXPECT because an
  // ASSERT cannot be used in a function that returns a value, so a failure yields whatever the
  // engine left in the pointer, null at the start.
  VxArAnchor* AnchorOn(VxArTrackable* t) {
    const NDKPoseData identity{0, 0, 0, 1, 0, 0, 0};
    VxArPose* pose = nullptr;
    api().VxArPose_create(session_, &identity, &pose);
    VxArAnchor* anchor = nullptr;
    EXPECT_EQ(api().VxArTrackable_acquireNewAnchor(session_, t, pose, &anchor), VXAR_SUCCESS);
    api().VxArPose_destroy(pose);
    return anchor;
  }

  // Owned by the fixture while it is not null.
  VxArAugmentedImageDatabase* database_ = nullptr;
};

TEST_F(TrackedKindsTest, ImageDatabaseBytesAreCheckedBeforeADatabaseIsMade) {
  Start();
  const std::vector<uint8_t> valid = WriteImageDatabase({{"poster", 0.4f}, {"map", 1.5f}});
  // Reads the block back with the format's own reader first, so that the bad cases below start
  // from bytes known to be well formed.
  auto entries = ReadImageDatabase(valid.data(), static_cast<int64_t>(valid.size()));
  ASSERT_TRUE(entries.has_value());
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[1].name, "map");
  EXPECT_EQ((*entries)[1].widthMetres, 1.5f);

  // Most cases spoil one property of the valid block. Byte 0 belongs to the magic, byte 4 to the
  // version, byte 8 to the entry count and byte 12 to the length of the first name. Setting byte 8
  // to 3, for example, announces three entries where two follow.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } bad[] = {
      {"empty", {}},
      {"wrong magic", WithByte(valid, 0, 'W')},
      {"version 2", WithByte(valid, 4, 2)},
      {"more entries than bytes", WithByte(valid, 8, 3)},
      {"too many entries", WriteImageDatabase(std::vector<ImageDatabaseEntry>(1001, {"x", 1}))},
      {"empty name", WriteImageDatabase({{"", 1}})},
      {"name longer than the bytes", WithByte(valid, 12, 200)},
      {"zero width", WriteImageDatabase({{"poster", 0}})},
      {"width not a number", WriteImageDatabase({{"poster", std::numeric_limits<float>::quiet_NaN()}})},
      {"bytes after the last entry", WithTail(valid)},
  };
  // The pointer starts at null in every round, so it shows whether a refused call stored
  // something. The empty case passes size 0 with a data() pointer that may itself be null.
  for (const auto& c : bad) {
    VxArAugmentedImageDatabase* database = nullptr;
    EXPECT_EQ(api().VxArAugmentedImageDatabase_deserialize(session_, c.bytes.data(),
                                                           static_cast<int64_t>(c.bytes.size()), &database),
              VXAR_ERROR_INVALID_ARGUMENT)
        << c.name;
    EXPECT_EQ(database, nullptr) << c.name << ": a refused database makes no handle";
  }
  // The unspoiled bytes are accepted, which shows that the refusals came from the changes. The
  // handle goes into database_ so that TearDown destroys it.
  ASSERT_EQ(api().VxArAugmentedImageDatabase_deserialize(session_, valid.data(),
                                                         static_cast<int64_t>(valid.size()), &database_),
            VXAR_SUCCESS);
  // Exactly one live handle: none of the ten refused blocks left one behind.
  EXPECT_EQ(VxStandin_CountLiveHandles("AugmentedImageDatabase"), 1);
}

// Needs no session, because the scenario is checked while it is loaded.
TEST_F(TrackedKindsTest, MalformedKindsAreRefusedNamingTheKey) {
  // Each case is a bare JSON member, without outer braces, and the key its error must mention. The
  // faults are a missing name, two indices where triangles take three, two blend shape types with
  // one weight, two skeleton types with coordinates for one point, and a box and a centre with too
  // few numbers.
  const struct {
    const char* trackables;
    const char* named;
  } cases[] = {
      {R"("images": [{"appearFrame": 0}])", "name"},
      {R"("faces": [{"triangleIndices": [0, 1]}])", "triangleIndices"},
      {R"("faces": [{"blendShapeTypes": [1, 2], "blendShapeWeights": [0.5]}])", "blendShapeWeights"},
      {R"("bodies": [{"skeletonTypes": [0, 1], "points3D": [0, 0, 0]}])", "points3D"},
      {R"("hands": [{"box": [0, 0, 0]}])", "box"},
      {R"("objects": [{"name": "bell", "center": [1]}])", "center"},
  };
  for (const auto& c : cases) {
    // Wraps the member in the engine and trackables objects; the three closing braces end these
    // two and the document.
    const std::string json = std::string(R"({"engine": {"trackables": {)") + c.trackables + "}}}";
    EXPECT_EQ(VxStandin_LoadScenarioJson(json.c_str()), -1) << c.trackables;
    // Looks for the key anywhere in the message, so its wording can change freely as long as the
    // key stays in it.
    EXPECT_NE(std::string(VxStandin_LastError()).find(c.named), std::string::npos)
        << "the message names the bad key: " << VxStandin_LastError();
  }
}

// The poster appears at frame 1, so after two updates only the missing database can keep it out of
// the list.
TEST_F(TrackedKindsTest, ImagesFollowTheDatabaseTheSessionWasConfiguredWith) {
  Start();
  // The poster is second here although it is the only picture in the scenario. The index 1
  // expected below can therefore only come from the position in the database.
  const std::vector<uint8_t> bytes = WriteImageDatabase({{"map", 1}, {"poster", 0.4f}});
  ASSERT_EQ(api().VxArAugmentedImageDatabase_deserialize(session_, bytes.data(),
                                                         static_cast<int64_t>(bytes.size()), &database_),
            VXAR_SUCCESS);
  ASSERT_EQ(Update(), VXAR_SUCCESS);
  ASSERT_EQ(Update(), VXAR_SUCCESS);  // frame 1
  EXPECT_TRUE(All(kTrackableAugmentedImage).empty()) << "no database configured yet";

  // The database takes effect through configure. The caller's handle is destroyed before the next
  // update, so that update must work from what the session kept.
  api().VxArConfig_setAugmentedImageDatabase(session_, config_, database_);
  ASSERT_EQ(api().VxArSession_configure(session_, config_), 0);
  api().VxArAugmentedImageDatabase_destroy(database_);
  // Keeps TearDown from destroying the same handle again.
  database_ = nullptr;
  ASSERT_EQ(Update(), VXAR_SUCCESS);
  const auto images = All(kTrackableAugmentedImage);
  ASSERT_EQ(images.size(), 1u)
      << "the session keeps what it was configured with after the caller destroys it";
  int32_t index = -1;
  api().VxArAugmentedImage_getIndex(session_, images[0], &index);
  EXPECT_EQ(index, 1);
  char* first = nullptr;
  char* second = nullptr;
  // The name is asked for twice while both buffers are alive. If the first were freed earlier, the
  // allocator could return the same address and the comparison would prove nothing.
  api().VxArAugmentedImage_acquireName(session_, images[0], &first);
  api().VxArAugmentedImage_acquireName(session_, images[0], &second);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "poster");
  EXPECT_NE(first, second) << "every name is a buffer of its own for the caller to free";
  // The engine hands over buffers that std::free can release, so each one is freed here, once.
  std::free(first);
  std::free(second);
}

// The steps run at frames 1 to 4, one update each, after the first update at frame 0.
TEST_F(TrackedKindsTest, ObjectsNeedRecognitionAndAnObjectDatabase) {
  Start();
  ASSERT_EQ(Update(), VXAR_SUCCESS);
  // The order of the steps matters: the database loaded in the third stays with the session, which
  // is why the fourth loads nothing and still finds both objects. The drum has lostFrame 5, so a
  // further step before the last one would make that count fail.
  const struct {
    const char* name;
    uint64_t items;
    bool loadDatabase;
    size_t objects;
  } steps[] = {
      {"neither", kEnableItemDepth, false, 0},
      {"recognition only", kEnableItemObjectRecognition, false, 0},
      {"database only", kEnableItemDepth, true, 0},
      {"both", kEnableItemObjectRecognition, false, 2},
  };
  // Objects match by index, not by name: index 1 is called "vase" here, yet the object is listed
  // and reports "bell", its name in the scenario.
  const std::vector<uint8_t> block = WriteObjectDatabase({{1, "vase"}, {7, "drum"}});
  for (const auto& step : steps) {
    // Applied before the database is loaded, so each step's update sees both settings.
    Reconfigure(kArTypeWorld, step.items);
    if (step.loadDatabase) {
      ASSERT_EQ(api().VxArSession_loadEntityModel(session_, kEntity3DTracking,
                                                  static_cast<int64_t>(block.size()), block.data()),
                VXAR_SUCCESS);
    }
    ASSERT_EQ(Update(), VXAR_SUCCESS);
    EXPECT_EQ(All(kTrackableObject).size(), step.objects) << step.name;
  }
  const auto objects = All(kTrackableObject);
  ASSERT_EQ(objects.size(), 2u);
  int32_t index = 0;
  api().VxArObject_getObjectIndex(session_, objects[1], &index);
  EXPECT_EQ(index, 7);
  char* name = nullptr;
  api().VxArObject_getName(session_, objects[0], &name);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "bell");
  // This name too is a buffer the caller has to free.
  std::free(name);
  // Keeps the handle from the list, which will no longer contain the drum after the next update.
  VxArTrackable* drum = objects[1];
  ASSERT_EQ(Update(), VXAR_SUCCESS);  // frame 5: the drum is lost
  EXPECT_EQ(All(kTrackableObject).size(), 1u);
  EXPECT_EQ(State(drum), kTrackingStateStopped) << "the session still holds a lost object's handle";
}

// Runs from frame 0 to frame 6, across the loss of camera tracking between 0.13 s and 0.18 s.
TEST_F(TrackedKindsTest, PeopleAreListedForTheirArTypeAndPausedWhileTheCameraIsNot) {
  Start();
  ASSERT_EQ(Update(), VXAR_SUCCESS);
  for (int32_t type : {kTrackableFace, kTrackableBody, kTrackableHand})
    EXPECT_TRUE(All(type).empty()) << "a world session tracks no people";
  // Combines three types in one configuration, so a single update must bring up all three kinds.
  Reconfigure(kArTypeFace | kArTypeBody | kArTypeHand, kEnableItemDepth);
  ASSERT_EQ(Update(), VXAR_SUCCESS);  // frame 1
  const auto bodies = All(kTrackableBody);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(All(kTrackableFace).size(), 1u);
  EXPECT_EQ(All(kTrackableHand).size(), 1u);
  // The masks cover the camera texture: one value per pixel of the session's camera configuration.
  VxArCameraConfig* cameraConfig = nullptr;
  // The configuration object is only a container for the size. Both dimensions are checked to be
  // positive because the index of the last pixel is computed from them.
  api().VxArCameraConfig_create(session_, &cameraConfig);
  ASSERT_EQ(api().VxArSession_getCameraConfig(session_, cameraConfig), VXAR_SUCCESS);
  int32_t width = 0, height = 0;
  api().VxArCameraConfig_getTextureDimensions(session_, cameraConfig, &width, &height);
  api().VxArCameraConfig_destroy(cameraConfig);
  ASSERT_GT(width, 0);
  ASSERT_GT(height, 0);
  const float* confidence = nullptr;
  const int16_t* depth = nullptr;
  // The masks are read through pointers the engine supplies. They are not freed here, unlike the
  // names.
  api().VxArBody_getMaskConfidence(session_, bodies[0], &confidence);
  api().VxArBody_getMaskDepth(session_, bodies[0], &depth);
  ASSERT_NE(confidence, nullptr);
  ASSERT_NE(depth, nullptr);
  // Each dimension is widened before multiplying, so that the product is not computed in 32 bits.
  const size_t last = size_t(width) * size_t(height) - 1;
  // The first and last values differ, so a mask laid out for a smaller or larger picture would be
  // noticed at the end.
  EXPECT_EQ(confidence[0], 1.0f);
  EXPECT_EQ(confidence[last], 0.25f) << "the confidence mask ends at the texture's last pixel";
  EXPECT_EQ(depth[last], 2000) << "the depth mask ends at the texture's last pixel";
  int32_t count = 0;
  api().VxArBody_getSkeletonPointCount(session_, bodies[0], &count);
  // The scenario's body gives no skeleton of its own, so this is the number of points in the
  // default one.
  EXPECT_EQ(count, 23);

  // Frame 4 is at 4 / 30 = 0.133 s, just inside the loss.
  for (int f = 2; f <= 4; ++f)
    ASSERT_EQ(Update(), VXAR_SUCCESS);
  ASSERT_EQ(TrackingState(), kTrackingStatePaused);
  EXPECT_EQ(State(bodies[0]), kTrackingStatePaused) << "a listed body is paused while the camera is";
  // Two updates are needed to leave the loss: frame 5 at 0.167 s is still inside it, frame 6 at
  // 0.2 s is past its end.
  ASSERT_EQ(Update(), VXAR_SUCCESS);
  ASSERT_EQ(Update(), VXAR_SUCCESS);  // frame 6 (t 0.2): tracking again
  EXPECT_EQ(State(bodies[0]), kTrackingStateTracking);
}

// Two anchors start out tracking and then part ways: one plane is merged at frame 3, the drum is
// lost at frame 5.
TEST_F(TrackedKindsTest, AnchorsFollowTheTrackableTheyWereMadeOn) {
  Start(kEnableItemObjectRecognition);
  const std::vector<uint8_t> block = WriteObjectDatabase({{1, "vase"}, {7, "drum"}});
  // Loaded before the first update, so that the drum is already listed at frame 0 and can carry an
  // anchor.
  ASSERT_EQ(api().VxArSession_loadEntityModel(session_, kEntity3DTracking, static_cast<int64_t>(block.size()),
                                              block.data()),
            VXAR_SUCCESS);
  ASSERT_EQ(Update(), VXAR_SUCCESS);
  // Plane A is the only plane at frame 0, and the drum is the second object. With at(), a missing
  // entry throws and fails the test where it is looked up.
  VxArTrackable* planeA = All(kTrackablePlane).at(0);
  VxArTrackable* drum = All(kTrackableObject).at(1);
  VxArAnchor* onPlane = AnchorOn(planeA);
  VxArAnchor* onDrum = AnchorOn(drum);
  EXPECT_EQ(AnchorState(onPlane), kTrackingStateTracking);
  EXPECT_EQ(AnchorState(onDrum), kTrackingStateTracking);
  // Ends at frame 5, the first frame at which both events have happened.
  for (int f = 1; f <= 5; ++f)
    ASSERT_EQ(Update(), VXAR_SUCCESS);
  EXPECT_EQ(State(planeA), kTrackingStateStopped);
  EXPECT_EQ(AnchorState(onPlane), kTrackingStateTracking)
      << "a merged plane's anchors follow the plane that merged it";
  EXPECT_EQ(AnchorState(onDrum), kTrackingStateStopped) << "an anchor stops with its lost object";
  // Both anchors are given back while the session exists, because an anchor still held at its end
  // would be a caller fault.
  api().VxArAnchor_release(onPlane);
  api().VxArAnchor_release(onDrum);
  api().VxArSession_destroy(session_);
  // The test has destroyed the session itself; null tells the fixture so.
  session_ = nullptr;
  EXPECT_EQ(VxStandin_CountLiveHandles("Trackable"), 0) << "trackables and their anchors go with the session";
}

// What the session's world hands out belongs to the session: given back before the session is destroyed, it
// is no fault; still held then, each handle is a caller fault, the engine ends it with the session, and a
// release after that is refused as stale (never a crash, never another handle).
TEST_F(TrackedKindsTest, EveryHandleOfTheSessionsWorldEndsWithTheSession) {
  Start();
  // The world type brings the planes and the face type the face. Both are needed to obtain all the
  // handle kinds checked here.
  Reconfigure(kArTypeWorld | kArTypeFace, kEnableItemDepth);
  ASSERT_EQ(Update(), VXAR_SUCCESS);
  // These two carry no reference to give back, so they do not count among the handles held at the
  // end.
  VxArTrackable* face = All(kTrackableFace).at(0);
  VxArTrackable* plane = All(kTrackablePlane).at(0);

  VxArTrackableList* trackables = nullptr;
  api().VxArTrackableList_create(session_, &trackables);
  api().VxArSession_getAllTrackables(session_, kTrackablePlane, trackables);
  // The list and this acquire each refer to the plane, but they count as two held handles of
  // different families.
  VxArTrackable* held = nullptr;
  api().VxArTrackableList_acquireItem(session_, trackables, 0, &held);
  ASSERT_EQ(held, plane);
  VxArAnchor* anchor = AnchorOn(plane);
  VxArAnchorList* anchors = nullptr;
  api().VxArAnchorList_create(session_, &anchors);
  api().VxArSession_getAllAnchors(session_, anchors);
  VxArHitResult* hit = nullptr;
  api().VxArHitResult_create(session_, &hit);
  VxArFaceGeometry* geometry = nullptr;
  api().VxArFace_acquireGeometry(session_, face, &geometry);
  VxArFaceBlendShapes* shapes = nullptr;
  api().VxArFace_acquireBlendShapes(session_, face, &shapes);
  ASSERT_NE(geometry, nullptr);
  ASSERT_NE(shapes, nullptr);
  // Starting from zero, every fault found after the session is destroyed must come from its
  // destruction.
  ASSERT_EQ(VxStandin_CountCallerFaults(), 0);

  api().VxArSession_destroy(session_);
  session_ = nullptr;
  // Copied before the faults are cleared further down, so that the checks and their messages use
  // the state right after the destruction.
  const VxStandinCallerFaults faults = CallerFaults();
  EXPECT_EQ(faults.heldPastSession, 7)
      << "each handle still held (trackable, trackable list, anchor, anchor list, hit result, face geometry, "
         "blend shapes) is a caller fault; the last: "
      << faults.last;
  // No other kind of fault may have been recorded along the way.
  EXPECT_EQ(faults.total, faults.heldPastSession);
  for (const char* family :
       {"Trackable", "TrackableList", "Anchor", "AnchorList", "HitResult", "FaceGeometry", "FaceBlendShapes"})
    EXPECT_EQ(VxStandin_CountLiveHandles(family), 0) << family << " handles end with their session";
  // Covers both the reference taken by acquireItem and the one the list held on its item.
  EXPECT_EQ(VxStandin_CountTrackableReferences(), 0);

  // Resets the counters, so the seven releases that follow account for the whole stale count.
  VxStandin_ClearCallerFaults();
  // One release or destroy for each of the seven handles. They must be refused whichever family
  // they belong to and whichever function is used.
  api().VxArTrackable_release(held);
  api().VxArTrackableList_destroy(trackables);
  api().VxArAnchor_release(anchor);
  api().VxArAnchorList_destroy(anchors);
  api().VxArHitResult_destroy(hit);
  api().VxArFaceGeometry_release(geometry);
  api().VxArFaceBlendShapes_release(shapes);
  EXPECT_EQ(CallerFaults().staleHandles, 7) << "a release after the session ended the handle is stale";
  // The text must say why the handle is gone, which sets this apart from an ordinary double
  // release.
  EXPECT_NE(std::string(CallerFaults().last).find("ended with its session"), std::string::npos)
      << CallerFaults().last;
  // These faults were intended, so none is left on record.
  VxStandin_ClearCallerFaults();
}

}  // namespace
}  // namespace standin::trevane::test
