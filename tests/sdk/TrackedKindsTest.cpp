// Augmented images, recognised objects, faces, bodies and hands of the SDK over the stand-in engine: each
// kind is listed only while the session asks for it (an image database, object recognition with a loaded
// object database, the AR type), one wrapper per native trackable with extra references given back at once,
// engine-allocated names copied and freed, the mirror into the left-handed frame with its exceptions, illegal
// values from the engine logged and neutralised, and anchors on a trackable that follow it and detach.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "sdk/ARAnchor.h"
#include "sdk/ARAugmentedImage.h"
#include "sdk/ARBody.h"
#include "sdk/ARBodyTrackingConfig.h"
#include "sdk/ARCameraConfig.h"
#include "sdk/ARFace.h"
#include "sdk/ARFaceTrackingConfig.h"
#include "sdk/ARFrame.h"
#include "sdk/ARHand.h"
#include "sdk/ARHandTrackingConfig.h"
#include "sdk/ARObject.h"
#include "sdk/ARPlane.h"
#include "sdk/ARWorldTrackingConfig.h"
#include "standins/trevane/scenario/ImageDatabaseFormat.h"
#include "standins/trevane/scenario/ObjectDatabaseFormat.h"
#include "tests/sdk/SdkFixture.h"

namespace sdk_test {
namespace {

using namespace OrvaneARSDK;
using standin::trevane::ImageDatabaseEntry;
using standin::trevane::WriteImageDatabase;
using Coord = ARCoordinateSystemType;

// 65 blend-shape types: one more than a face can have.
std::string TooManyBlendShapes() {
  // The types run from 0 to 63 and entry 64 wraps round to 0, so each type is legal by itself and
  // the count of 65 is what the SDK has to refuse. The fragment carries its own keys and brackets,
  // since it is spliced into the middle of a JSON object.
  std::string types, weights;
  for (int i = 0; i < 65; ++i) {
    types += (i ? "," : "") + std::to_string(i % 64);
    weights += (i ? "," : "") + std::string("0.5");
  }
  return R"("blendShapeTypes": [)" + types + R"(], "blendShapeWeights": [)" + weights + "]";
}

// A phone standing still at the SLAM origin without drift. A floor plane; two pictures ("poster" from frame
// 2, "stranger"); objects "bell" (index 1) and "drum" (index 7, lost at frame 4); two faces, two bodies and
// two hands, the second of each carrying values the engine should never answer.
std::string Scenario() {
  // The order of entries matters, because the tests pick trackables by position: faces[0] has the
  // illegal type 64 among legal ones and faces[1] the 65 weights, bodies[1] has coordinate system
  // 9, and hands[0] has the illegal hand values. In these engine coordinates forward is negative
  // z, so a centre at z = -3 is expected as 3 wherever the SDK mirrors. The raw string is closed
  // and reopened around the second face to insert the generated blend shapes.
  return R"({
  "engine": {
    "slamOrigin": {"position": [500000, 4000000, 11.5], "yawDeg": 0},
    "trajectory": [{"t": 0, "position": [500000, 4000000, 11.5], "yawDeg": 0, "pitchDeg": 0}],
    "drift": {"positionPerMetre": 0, "yawDegPerMetre": 0},
    "trackables": {
      "planes": [{"appearFrame": 0, "center": [0, -1.4, -2], "extentX": 2, "extentZ": 2}],
      "images": [{"name": "poster", "appearFrame": 2, "center": [0.5, 0, -2], "extentX": 0.4, "extentZ": 0.6},
                 {"name": "stranger", "appearFrame": 0, "center": [-1, 0, -2]}],
      "objects": [{"name": "bell", "appearFrame": 1, "center": [1, 0.5, -3]},
                  {"name": "drum", "index": 7, "appearFrame": 0, "lostFrame": 4, "center": [0, 0, -4]}],
      "faces": [{"appearFrame": 0, "center": [0, 0, 0.4], "triangleLabels": [7, 12, 1, -1],
                 "blendShapeTypes": [17, 64, 3], "blendShapeWeights": [0.5, 0.9, 0.25]},
                {"appearFrame": 0, )" +
         TooManyBlendShapes() + R"(}],
      "bodies": [{"appearFrame": 0, "center": [0, 0, -3], "connections": [0, 1, 3, 40, 2, 3, -1, 2]},
                 {"appearFrame": 0, "center": [0, 0, -3], "coordinateSystem": 9}],
      "hands": [{"appearFrame": 0, "handType": 5, "gestureType": -4, "gestureCoordinateSystem": 8},
                {"appearFrame": 0, "handType": 1, "skeletonCoordinateSystem": 0, "center": [0, 0, -0.5]}]
    }
  }
})";
}

// Gives the wrappers of kind T listed in the current frame. The returned shared pointers keep
// their wrappers alive, so a test can go on reading one after it has left the list.
template <class T>
std::vector<std::shared_ptr<T>> All() {
  std::vector<std::shared_ptr<T>> list;
  ARFrame::GetTrackables(&list, ARTrackableQueryFilter::ALL);
  return list;
}
// As All, but limited to trackables that are new in the current frame, so the answer depends on
// being asked straight after the Step in which they appear.
template <class T>
std::vector<std::shared_ptr<T>> New() {
  std::vector<std::shared_ptr<T>> list;
  ARFrame::GetTrackables(&list, ARTrackableQueryFilter::NEW);
  return list;
}

// Rebuilds the range checker's log text, which the tests match. CheckerWarning("getHandType", 5,
// -1, 1) gives "getHandType: value is 5, while legal min value is -1, max value is 1". The method
// part must be the exact prefix the SDK logs, which is why one caller passes "GetTriangleLabels:
// value".
std::string CheckerWarning(const std::string& method, int value, int min, int max) {
  return method + ": value is " + std::to_string(value) + ", while legal min value is " +
         std::to_string(min) + ", max value is " + std::to_string(max);
}

// Every test here runs against the one scenario and differs in its session configuration and in
// the number of frames it steps. Frame numbers in the tests count from Start, which produces frame
// 0, so the first Step reaches frame 1.
class TrackedKindsTest : public SdkFixture {
 protected:
  // The base fixture is set up first and the scenario is loaded on top of it, before a test
  // creates its session in Start.
  void SetUp() override {
    SdkFixture::SetUp();
    LoadEngineScenario(Scenario());
  }
  // Creates, configures, resumes and produces engine frame 0.
  void Start(ARConfigBase& config) {
    // The session is configured before it is resumed, and the engine frame runs after Update as it
    // does in Step. The ASSERT at the end leaves only this helper when it fails, not the calling
    // test, which then carries on and reports further failures.
    ARSession::CreateSession();
    ARSession::Config(config);
    ARSession::Resume();
    ARSession::Update();
    engine_.RunFrame();
    ASSERT_EQ(ARSession::SessionStatus(), ARSessionStatus::RUNNING);
  }
  // One round is one session update followed by one engine frame, so Step(n) moves the scenario on
  // by n frames and appearFrame and lostFrame can be counted from the calls.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      ARSession::Update();
      engine_.RunFrame();
    }
  }
  // The cache holds one native reference per wrapper (every trackable listed so far: the cache never drops
  // one), and callers hold none beyond.
  void ExpectOneReferencePerWrapper(const char* when) {
    // Adds what is listed now to what earlier calls saw, because a lost trackable leaves the list
    // while the cache still holds its reference. The bell and the drum seen at frame 3 both still
    // count at frame 4, when only the bell is listed. A trackable that came and went between two
    // calls would be missing from the set and make the comparison fail, so call this while each
    // one is still listed.
    for (const auto& t : All<ARTrackable>())
      seen_.insert(t.get());
    EXPECT_EQ(VxStandin_CountTrackableReferences(), static_cast<int64_t>(seen_.size()))
        << when << ": every extra native reference must be given back at once";
  }

  // Wrappers serve here as identities and are not dereferenced. The set belongs to one session and
  // has to be emptied before the next one starts.
  std::set<const ARTrackable*> seen_;
  platform::engine::Engine engine_;
};

TEST_F(TrackedKindsTest, EachKindIsListedOnlyWhileTheConfigurationAsksForIt) {
  struct Case {
    const char* name;
    // A factory rather than a finished configuration: the cases are copied out of an initializer
    // list, which a unique_ptr member would not allow, and each session gets a configuration of
    // its own.
    std::function<std::unique_ptr<ARConfigBase>()> config;
    // The expected numbers are the two faces, two bodies and two hands of the scenario, or none
    // where the configuration asks for another kind.
    size_t faces, bodies, hands;
  };
  const std::vector<Case> cases = {
      {"world", [] { return std::make_unique<ARWorldTrackingConfig>(); }, 0, 0, 0},
      {"face", [] { return std::make_unique<ARFaceTrackingConfig>(); }, 2, 0, 0},
      {"body", [] { return std::make_unique<ARBodyTrackingConfig>(); }, 0, 2, 0},
      {"hand", [] { return std::make_unique<ARHandTrackingConfig>(); }, 0, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto config = c.config();
    Start(*config);
    // By frame 1 "stranger", "bell" and "drum" have all appeared in the scenario, so the empty
    // image and object lists below are due to the configuration and not to nothing being there
    // yet.
    Step();
    EXPECT_EQ(All<ARFace>().size(), c.faces);
    EXPECT_EQ(All<ARBody>().size(), c.bodies);
    EXPECT_EQ(All<ARHand>().size(), c.hands);
    EXPECT_TRUE(All<ARAugmentedImage>().empty()) << "no image database configured";
    EXPECT_TRUE(All<ARObject>().empty()) << "no object recognition";
    ExpectOneReferencePerWrapper(c.name);
    ARSession::Stop();
    // The next case starts a new session with new wrappers; addresses left over from this one
    // would raise the expected count.
    seen_.clear();
  }
}

TEST_F(TrackedKindsTest, ObjectsAppearOnlyOnceRecognitionIsEnabledAndADatabaseIsLoaded) {
  ARWorldTrackingConfig config;
  Start(config);
  Step();
  EXPECT_TRUE(All<ARObject>().empty()) << "neither recognition nor a database";

  // Index 1 is called "vase" here but "bell" in the scenario. The wrapper is expected to answer
  // "bell" with id 1, so the name comes from the recognised object and the database entry is tied
  // to it by index.
  const std::vector<uint8_t> database = standin::trevane::WriteObjectDatabase({{1, "vase"}, {7, "drum"}});
  ARSession::LoadEntityData(&database, ARSession::AREntityType::ENTITY_3DTRACKING);
  Step();
  EXPECT_TRUE(All<ARObject>().empty()) << "a database alone recognises nothing";

  // The same configuration object is changed and passed to Config again; the lists are read after
  // a further Step, once a frame has run with the new setting.
  config.EnableObjectRecognition = true;
  ARSession::Config(config);
  Step();  // frame 3
  // The bell has been in the scenario since frame 1 and the drum since frame 0, yet both count as
  // new at frame 3, because newness is measured from when the session first lists them.
  const auto fresh = New<ARObject>();
  ASSERT_EQ(fresh.size(), 2u) << "both objects appear in the first frame that allows them";
  std::map<std::string, std::shared_ptr<ARObject>> byName;
  for (const auto& o : All<ARObject>())
    byName[o->GetName()] = o;
  ASSERT_EQ(byName.size(), 2u);
  EXPECT_EQ(byName["bell"]->GetObjectId(), 1) << "indices in the database are 1-based";
  EXPECT_EQ(byName["drum"]->GetObjectId(), 7);
  const Pose bell = byName["bell"]->GetCenterPose();
  EXPECT_NEAR(bell.position.x, 1, 1e-5);
  EXPECT_NEAR(bell.position.y, 0.5, 1e-5);
  EXPECT_NEAR(bell.position.z, 3, 1e-5) << "the centre is mirrored into the left-handed frame";
  EXPECT_EQ(byName["drum"]->GetTrackingState(), ARTrackable::TrackingState::TRACKING);
  ExpectOneReferencePerWrapper("objects listed");

  Step();  // frame 4: the drum is lost
  // The map still owns the drum's wrapper, which lets its STOPPED state be read although the drum
  // is no longer in the list.
  const auto listed = All<ARObject>();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0], byName["bell"]) << "the same wrapper object every frame";
  EXPECT_EQ(byName["drum"]->GetTrackingState(), ARTrackable::TrackingState::STOPPED);

  config.EnableObjectRecognition = false;
  ARSession::Config(config);
  Step();
  EXPECT_TRUE(All<ARObject>().empty()) << "objects go when recognition is switched off";
  EXPECT_EQ(byName["bell"]->GetTrackingState(), ARTrackable::TrackingState::STOPPED);
  // Nothing is listed any more, so the expected count rests entirely on the wrappers collected by
  // the earlier call.
  ExpectOneReferencePerWrapper("recognition off");
}

TEST_F(TrackedKindsTest, AugmentedImagesComeFromTheConfiguredDatabase) {
  ARWorldTrackingConfig config;
  // Only "poster" is in this database. "stranger" is in view from frame 0, so the empty list after
  // Start already shows that it is left out.
  config.AugmentedImageDatabase = std::make_shared<ARAugmentedImageDatabase>(
      std::vector<ARAugmentedImageDatabaseEntry>{{"poster", 0.4f, "", ""}},
      WriteImageDatabase({{"poster", 0.4f}}));
  Start(config);
  EXPECT_TRUE(All<ARAugmentedImage>().empty()) << "the poster appears at frame 2";
  Step(2);
  const auto images = All<ARAugmentedImage>();
  ASSERT_EQ(images.size(), 1u) << "an image the database does not name is never listed";
  // Refers into the images vector, which keeps the wrapper alive to the end of the test; the same
  // wrapper is asked for its index again after the database is replaced.
  const auto& poster = images[0];
  EXPECT_EQ(poster->AcquireName(), "poster");
  EXPECT_EQ(poster->GetDataBaseIndex(), 0);
  EXPECT_FLOAT_EQ(poster->GetExtentX(), 0.4f);
  EXPECT_FLOAT_EQ(poster->GetExtentZ(), 0.6f);
  EXPECT_NEAR(poster->GetCenterPose().position.z, 2, 1e-5);

  // "stranger" is put first on purpose: it moves "poster" from index 0 to index 1, which tells an
  // index looked up in the current database from one remembered when the image was first seen.
  config.AugmentedImageDatabase =
      std::make_shared<ARAugmentedImageDatabase>(WriteImageDatabase({{"stranger", 1.0f}, {"poster", 0.4f}}));
  ARSession::Config(config);
  Step();
  EXPECT_EQ(All<ARAugmentedImage>().size(), 2u);
  EXPECT_EQ(poster->GetDataBaseIndex(), 1) << "the index follows the database now configured";
  ExpectOneReferencePerWrapper("two images");

  ARWorldTrackingConfig broken;
  broken.AugmentedImageDatabase = std::make_shared<ARAugmentedImageDatabase>(std::vector<uint8_t>{'V', 'X'});
  EXPECT_THROW(ARSession::Config(broken), std::invalid_argument)
      << "a database the engine cannot read is its invalid argument";
}

TEST_F(TrackedKindsTest, FacePoseKeepsTheEngineZAndItsMeshIsMirroredWithLabelsChecked) {
  ARFaceTrackingConfig config;
  config.EnableHealth = true;
  Start(config);
  auto faces = All<ARFace>();
  ASSERT_EQ(faces.size(), 2u);
  const auto& face = faces[0];
  // The scenario puts this face at z = 0.4, so a mirrored pose would read -0.4 here. The mesh
  // below follows the opposite rule.
  EXPECT_NEAR(face->GetPose().position.z, 0.4, 1e-5) << "the face pose keeps the engine's z";

  auto geometry = face->GetFaceGeometry();
  ASSERT_NE(geometry, nullptr);
  EXPECT_EQ(VxStandin_CountLiveHandles("FaceGeometry"), 1);
  const auto vertices = geometry->Vertices();
  ASSERT_EQ(vertices.size(), 5u);
  EXPECT_NEAR(vertices[0].z, -0.03, 1e-6) << "vertices are mirrored in z";
  EXPECT_NEAR(vertices[1].x, -0.07, 1e-6);
  EXPECT_EQ(geometry->TextureCoordinates().size(), 5u);
  EXPECT_EQ(geometry->TriangleCount(), 4);
  const std::vector<int32_t> indices = geometry->TriangleIndices();
  ASSERT_EQ(indices.size(), 12u);
  // Mirroring one axis turns each triangle inside out, so the corner order is reversed to keep the
  // same side facing out: the engine's 0, 1, 2 is read as 2, 1, 0 and its 0, 2, 3 as 3, 2, 0.
  EXPECT_EQ(std::vector<int32_t>(indices.begin(), indices.begin() + 6),
            (std::vector<int32_t>{2, 1, 0, 3, 2, 0}))
      << "each triangle's winding is reversed";
  // Emptied so that the count below covers this one read of the labels.
  log_->Clear();
  using L = ARFaceGeometry::Label;
  // The scenario's labels are 7, 12, 1 and -1. Both 12 and -1 end up as Label_Non_Face, but -1 is
  // inside the legal range of -1 to 8, so a single warning is expected, for 12.
  EXPECT_EQ(geometry->TriangleLabel(),
            (std::vector<L>{L::Label_Brow_Center, L::Label_Non_Face, L::Label_Lower_Lip, L::Label_Non_Face}))
      << "a label out of range reads as Label_Non_Face";
  EXPECT_EQ(log_->Warnings(CheckerWarning("GetTriangleLabels: value", 12, -1, 8)), 1);
  // Letting go of the last shared pointer is what releases the engine's geometry object, so the
  // live count falls from 1 to 0 at this point.
  geometry.reset();
  EXPECT_EQ(VxStandin_CountLiveHandles("FaceGeometry"), 0) << "the geometry gives its reference back";

  const auto parameters = face->GetParameters();
  EXPECT_EQ(parameters.at(ARTrackable::ARParameterType::PARAMETER_HEART_RATE), 72.0f);
  EXPECT_EQ(parameters.at(ARTrackable::ARParameterType::PARAMETER_FACE_AGE), 30.0f);
}

TEST_F(TrackedKindsTest, BlendShapesSkipIllegalTypesAndRefuseAnIllegalCount) {
  ARFaceTrackingConfig config;
  Start(config);
  auto faces = All<ARFace>();
  ASSERT_EQ(faces.size(), 2u);
  log_->Clear();
  // Types 17, 64 and 3 come with weights 0.5, 0.9 and 0.25. Dropping type 64 has to drop its
  // weight too: if the weights closed up, type 3 would wrongly read 0.9 in place of 0.25.
  const auto shapes = faces[0]->GetBlendShape();
  EXPECT_EQ(shapes, (std::map<ARFace::BlendShapeLocation, float>{
                        {ARFace::BlendShapeLocation::Animoji_Jaw_Open, 0.5f},
                        {ARFace::BlendShapeLocation::Animoji_Eye_Look_Out_Left, 0.25f}}))
      << "type 64 is skipped";
  EXPECT_EQ(log_->Warnings(CheckerWarning("GetBlendShapeData", 64, 0, 63)), 1);
  EXPECT_EQ(faces[0]->GetBlendShapeWithBlendName().at("Animoji_Jaw_Open"), 0.5f);

  log_->Clear();
  // A count above 64 empties the whole result; it is not cut down to the first 64 entries.
  EXPECT_TRUE(faces[1]->GetBlendShape().empty()) << "65 weights are more than a face has";
  EXPECT_EQ(log_->Warnings("VxArFaceBlendShapes_getCount return value:65, while the legal max value is 64"),
            1);
  // Checked after both a normal read and a refused one, so the early way out has to release its
  // engine object as well.
  EXPECT_EQ(VxStandin_CountLiveHandles("FaceBlendShapes"), 0) << "blend-shape objects are given back at once";
}

TEST_F(TrackedKindsTest, BodySkeletonConnectionsMaskAndCoordinateSystems) {
  ARBodyTrackingConfig config;
  Start(config);
  auto bodies = All<ARBody>();
  ASSERT_EQ(bodies.size(), 2u);
  const auto& camera = bodies[0];
  EXPECT_EQ(camera->GetCoordinateSystemType(), Coord::COORDINATE_SYSTEM_TYPE_3D_CAMERA);
  EXPECT_EQ(camera->GetSkeletonPointCount(), 23);
  std::map<ARBody::SkeletonPointName, ARBody::SkeletonPointEntry> skeleton;
  camera->GetSkeletons(&skeleton);
  ASSERT_EQ(skeleton.size(), 23u);
  const auto& head = skeleton.at(ARBody::SkeletonPointName::Head_Top);
  EXPECT_TRUE(head.Is2DValid);
  EXPECT_TRUE(head.Is3DValid);
  // The body's centre is (0, 0, -3) and the head sits 0.3 above it. Both bodies share this centre,
  // so the sign of z is what distinguishes their coordinate systems.
  EXPECT_NEAR(head.Coordinate3D.z, -3, 1e-5) << "camera coordinates keep their z";
  EXPECT_NEAR(head.Coordinate3D.y, 0.3, 1e-5);
  EXPECT_EQ(head.Coordinate2D.z, 0);
  EXPECT_FLOAT_EQ(head.Confidence, 0.9f);

  log_->Clear();
  std::vector<ARBody::Connection> connections;
  camera->GetSkeletonConnection(&connections);
  using P = ARBody::SkeletonPointName;
  // The flat list 0, 1, 3, 40, 2, 3, -1, 2 is read two at a time as (0, 1), (3, 40), (2, 3) and
  // (-1, 2). One illegal end discards its whole pair, so the legal point 3 in (3, 40) is not
  // joined to anything there, and the pairs after it stay aligned.
  EXPECT_EQ(connections,
            (std::vector<ARBody::Connection>{{P::Head_Top, P::Neck}, {P::Right_Shoulder, P::Right_Elbow}}))
      << "pairs naming points 40 and -1 are skipped";

  const auto cameraConfig = ARSession::GetCameraConfig();
  ASSERT_TRUE(cameraConfig);
  // The mask getters return bare pointers with no length, so the size has to come from the camera
  // texture. The checks for positive dimensions and non-null pointers keep width * height - 1 a
  // usable index into them.
  const auto [width, height] = cameraConfig->GetTextureDimensions();
  ASSERT_GT(width, 0);
  ASSERT_GT(height, 0);
  const float* confidence = camera->GetMaskConfidence();
  const int16_t* depth = camera->GetMaskDepth();
  ASSERT_NE(confidence, nullptr);
  ASSERT_NE(depth, nullptr);
  EXPECT_EQ(confidence[0], 1.0f);
  EXPECT_EQ(confidence[width * height - 1], 0.25f) << "the mask holds one value per camera-texture pixel";
  EXPECT_EQ(depth[0], 1000);
  EXPECT_EQ(depth[width * height - 1], 2000);

  const auto& odd = bodies[1];
  log_->Clear();
  EXPECT_EQ(odd->GetCoordinateSystemType(), Coord::COORDINATE_SYSTEM_TYPE_2D_IMAGE)
      << "an illegal coordinate system reads as 2D image";
  EXPECT_EQ(log_->Warnings(CheckerWarning("GetCoordinateSystemType", 9, -1, 3)), 1);
  // The map is filled again for the second body. Its coordinate system 9 has been neutralised to
  // 2D image, which is not the camera system, so the same engine z of -3 now comes out as 3.
  odd->GetSkeletons(&skeleton);
  EXPECT_NEAR(skeleton.at(P::Head_Top).Coordinate3D.z, 3, 1e-5) << "other systems are mirrored in z";
  EXPECT_NE(odd->GetMaskConfidence(), nullptr) << "every body has its mask";
  EXPECT_THROW(odd->GetSkeletons(nullptr), std::invalid_argument);
  EXPECT_THROW(odd->GetSkeletonConnection(nullptr), std::invalid_argument);
}

TEST_F(TrackedKindsTest, HandIllegalValuesAreLoggedAndNeutralised) {
  ARHandTrackingConfig config;
  Start(config);
  auto hands = All<ARHand>();
  ASSERT_EQ(hands.size(), 2u);
  struct Check {
    std::string warning;
    // Performs the read when called and says whether the neutral value came back. Each is called
    // once, after the log is cleared, so exactly one warning can be demanded.
    std::function<bool()> neutral;
  };
  const auto& odd = hands[0];
  // The upper limit for gesture types is the largest 32-bit integer, so in practice only values
  // below -1, such as the -4 here, are refused. Each kind has its own neutral value: UNKNOWN, -1
  // and the 2D image system.
  const std::vector<Check> checks = {
      {CheckerWarning("getHandType", 5, -1, 1),
       [&] { return odd->GetHandType() == ARHand::HandType::UNKNOWN; }},
      {CheckerWarning("getGestureType", -4, -1, 2147483647), [&] { return odd->GetGestureType() == -1; }},
      {CheckerWarning("getGestureCoordinateSystem", 8, -1, 3),
       [&] { return odd->GetGestureCoordinateSystemType() == Coord::COORDINATE_SYSTEM_TYPE_2D_IMAGE; }},
  };
  for (const Check& check : checks) {
    log_->Clear();
    EXPECT_TRUE(check.neutral()) << check.warning << " must read as the neutral value";
    EXPECT_EQ(log_->Warnings(check.warning), 1) << "one warning a read";
  }

  std::map<ARHand::SkeletonPointName, ARHand::SkeletonPointEntry> skeleton;
  odd->GetSkeletons(&skeleton);
  ASSERT_EQ(skeleton.size(), 21u);
  EXPECT_NEAR(skeleton.at(ARHand::SkeletonPointName::Root).Coordinate.z, -0.5, 1e-6)
      << "a skeleton in camera coordinates keeps its z";
  std::vector<ARHand::Connection> connections;
  odd->GetSkeletonConnection(&connections);
  // Twenty connections link the 21 points, starting from the root.
  EXPECT_EQ(connections.size(), 20u);
  EXPECT_EQ(connections.front(),
            (ARHand::Connection{ARHand::SkeletonPointName::Root, ARHand::SkeletonPointName::Pinky_1}));

  const auto& left = hands[1];
  EXPECT_EQ(left->GetHandType(), ARHand::HandType::LEFT);
  EXPECT_EQ(left->GetGestureType(), 1);
  // The scenario gives this hand's skeleton coordinate system 0 and a centre at z = -0.5, which is
  // expected as 0.5. The first hand's root keeps -0.5, so the choice to mirror is made per hand
  // from its skeleton system.
  left->GetSkeletons(&skeleton);
  EXPECT_NEAR(skeleton.at(ARHand::SkeletonPointName::Root).Coordinate.z, 0.5, 1e-6)
      << "a skeleton in world coordinates is mirrored";
  const auto box = left->GetHandBox();
  EXPECT_NEAR(box[0].z, 0.5, 1e-6) << "box corners are mirrored";
  // Box corners and gesture centre follow different rules within one hand: -0.5 in the engine
  // becomes 0.5 for the box but stays -0.5 here.
  EXPECT_NEAR(left->GetGestureCenter().z, -0.5, 1e-6) << "the gesture centre is unchanged";
  EXPECT_EQ(left->GetGestureAction(), std::vector<int32_t>{1});
}

TEST_F(TrackedKindsTest, AnchorsOnATrackableFollowItsStateAndDetach) {
  ARWorldTrackingConfig config;
  config.EnableObjectRecognition = true;
  Start(config);
  const std::vector<uint8_t> database = standin::trevane::WriteObjectDatabase({{1, "vase"}, {7, "drum"}});
  ARSession::LoadEntityData(&database, ARSession::AREntityType::ENTITY_3DTRACKING);
  Step();  // frame 1
  // Picked by id, so the test does not depend on the order in which the bell and the drum are
  // listed.
  std::shared_ptr<ARObject> drum;
  for (const auto& o : All<ARObject>())
    if (o->GetObjectId() == 7) drum = o;
  ASSERT_NE(drum, nullptr);
  auto onDrum = drum->CreateAnchor(drum->GetCenterPose());
  // Placed away from the drum's centre; an anchor belongs to the trackable that created it,
  // whatever its pose.
  auto second = drum->CreateAnchor(Pose::identity());
  ASSERT_NE(onDrum, nullptr);
  EXPECT_EQ(onDrum->GetTrackingState(), 0) << "TRACKING while the drum is";
  std::vector<std::shared_ptr<ARAnchor>> anchors;
  drum->GetAllAnchors(&anchors);
  EXPECT_EQ(anchors, (std::vector<std::shared_ptr<ARAnchor>>{onDrum, second})) << "the same wrapper objects";

  second->Detach();
  // The list still holds two anchors from the previous call. Getting exactly one back shows that
  // the call replaces the contents and does not append to them.
  drum->GetAllAnchors(&anchors);
  EXPECT_EQ(anchors, std::vector<std::shared_ptr<ARAnchor>>{onDrum}) << "a detached anchor is not listed";
  EXPECT_EQ(ARSession::GetAllAnchors(), std::vector<std::shared_ptr<ARAnchor>>{onDrum});
  EXPECT_EQ(second->GetTrackingState(), 2) << "STOPPED once detached";
  log_->Clear();
  // The injected value applies to one engine call: the next read sees 7, outside the legal 0 to 2,
  // and the read after it gets the real state. Another state read placed in between would use it
  // up.
  VxStandin_InjectStatus("VxArAnchor_getTrackingState", 7);
  EXPECT_EQ(onDrum->GetTrackingState(), 2) << "an illegal anchor state reads as STOPPED";
  EXPECT_EQ(log_->Warnings(CheckerWarning("GetTrackingState", 7, 0, 2)), 1);
  EXPECT_EQ(onDrum->GetTrackingState(), 0) << "the next read is the engine's own again";

  // The test stood at frame 1, and three more frames reach the drum's lostFrame of 4.
  Step(3);  // frame 4: the drum is lost
  EXPECT_EQ(onDrum->GetTrackingState(), 2) << "an anchor stops with the trackable it was made on";
  log_->Clear();
  EXPECT_EQ(drum->CreateAnchor(Pose::identity()), nullptr) << "no anchor on a stopped trackable";
  EXPECT_EQ(log_->Errors("failed to create anchor on trackbale"), 1);
}

// The engine ends every handle of a session's world with the session, so whatever an app keeps past Stop
// (a face, a detached anchor, a face geometry) must be given back before the engine session is destroyed:
// in any order of letting go, no release reaches the engine after its session.
TEST_F(TrackedKindsTest, WorldHandlesKeptPastStopAreGivenBackBeforeTheEngineSessionGoes) {
  // The geometry and the anchor each have to keep the engine session alive on their own, so both
  // orders of letting go are tried, each in a new session.
  for (const bool geometryLast : {true, false}) {
    SCOPED_TRACE(geometryLast ? "the geometry let go last" : "the anchor let go last");
    ARFaceTrackingConfig config;
    Start(config);
    auto faces = All<ARFace>();
    ASSERT_FALSE(faces.empty());
    std::shared_ptr<ARFace> face = faces[0];
    // The vector shares ownership of the wrappers; emptied here, it cannot keep the face alive
    // past face.reset() below.
    faces.clear();
    auto geometry = face->GetFaceGeometry();
    ASSERT_NE(geometry, nullptr);
    auto anchor = face->CreateAnchor(Pose::identity());
    ASSERT_NE(anchor, nullptr);
    anchor->Detach();  // out of the session's anchor cache: only the app holds it now
    ARSession::Stop();

    EXPECT_EQ(face->Handle(), nullptr) << "a cached trackable gives its reference back as the session goes";
    EXPECT_EQ(VxStandin_CountLiveHandles("Session"), 1) << "the engine session waits for what is still held";
    // The face gave up its native reference at Stop, so dropping its wrapper releases nothing more
    // in the engine; the anchor and the geometry are what still hold the session.
    face.reset();
    if (geometryLast) {
      anchor.reset();
      EXPECT_EQ(VxStandin_CountLiveHandles("Session"), 1);
      geometry.reset();
    } else {
      geometry.reset();
      EXPECT_EQ(VxStandin_CountLiveHandles("Session"), 1);
      anchor.reset();
    }
    // A null kind counts live handles of every kind, so this covers the session together with
    // everything that was made in it.
    EXPECT_EQ(VxStandin_CountLiveHandles(nullptr), 0) << "the last handle given back lets the session go";
    VxStandinCallerFaults faults{};
    VxStandin_GetCallerFaults(&faults);
    EXPECT_EQ(faults.total, 0) << "nothing is given back after its session: " << faults.last;
  }
}

}  // namespace
}  // namespace sdk_test
