// The SDK's sample views against the tracking-engine stand-in, frame by frame: the plane view follows its
// plane's polygon (and leaves the mesh alone while the polygon stays), takes the next of five colours, and
// goes with a merged plane; the tap-to-place samples keep at most 17 logos; the logo follows its anchor; the
// point cloud view shows the frame's points and gives the cloud back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateRegistry.h"
#include "platform/engine/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextMesh.h"
#include "sdk/ARAnchor.h"
#include "sdk/ARFrame.h"
#include "sdk/ARPlane.h"
#include "sdk/samples/ARDiscoveryLogoVisualizer.h"
#include "sdk/samples/LogoPlacement.h"
#include "sdk/samples/PlaneLabelVisualizer.h"
#include "sdk/samples/PointcloudVisualizer.h"
#include "sdk/samples/SampleComponentTypes.h"
#include "sdk/samples/SceneMeshARController.h"
#include "sdk/samples/TrackedPlaneVisualizer.h"
#include "sdk/samples/WorldARController.h"
#include "tests/sdk/SampleSceneFixture.h"

namespace sdk_test {
namespace {

using namespace OrvaneARSDK;
using Common::ARDiscoveryLogoVisualizer;
using Common::TrackedPlaneVisualizer;
using platform::engine::Handle;
using platform::engine::SceneObject;
using platform::engine::Vector3;

// One wide floor plane under the camera from the first frame on, and a feature point above it.
constexpr const char* kFloorScenario = R"({"engine": {"trackables": {
    "planes": [{"appearFrame": 0, "center": [0, -1.4, -3], "extentX": 12, "extentZ": 12, "polygonVertices": 12}],
    "points": [{"appearFrame": 0, "position": [0, 0, -3]}]}}})";
// Screen pixels (origin bottom-left of the 1080 x 1920 portrait screen) of a tap that hits the floor. The
// portrait display shows the landscape sensor's picture turned upright and covering it, 3 screen pixels a
// picture pixel: 495 pixels below the centre is 165 picture pixels below it, 18 degrees down.
constexpr float kFloorTapX = 540, kFloorTapY = 465;

// Drives the session from the test through Frame, without a driver component. StartSession opens
// it, Template and PlaneView build the objects under test, and AllPlanes reads what the session
// tracks.
class SampleVisualizersTest : public SampleSceneFixture {
 protected:
  void StartSession() {
    BringTo(ARSessionStatus::RUNNING);
    const auto& screen = engine_->screen();
    // The session needs the screen size to turn a touch in pixels into a ray. Tests that tap run a
    // frame after this call, so that the frame they hit-test already uses the geometry.
    ARSession::SetDisplayGeometry(screen.width(), screen.height());
  }

  // A template object kept outside the scene: a mesh and a renderer with a material, and component T.
  template <class T>
  Handle<SceneObject> Template(const std::string& path) {
    // T is added last, so the mesh filter, the renderer with its material and, for the label view,
    // the text mesh are already on the object when T arrives.
    return engine_->templates().CreateTemplate(path, [](SceneObject& root) {
      root.AddComponent<platform::render::MeshFilter>();
      root.AddComponent<platform::render::MeshRenderer>().SetSharedMaterial(
          std::make_shared<platform::render::Material>("Diffuse"));
      if constexpr (std::is_same_v<T, Common::PlaneLabelVisualizer>)
        root.AddComponent<platform::render::TextMesh>();
      root.AddComponent<T>();
    });
  }

  // A plane view on a new object, bound to `plane`.
  TrackedPlaneVisualizer& PlaneView(const std::shared_ptr<ARPlane>& plane) {
    Handle<SceneObject> object = SceneObject::Create("plane view");
    auto& view = object->AddComponent<TrackedPlaneVisualizer>();
    // Initialize also builds the mesh and picks the colour at once, which is why tests read both
    // directly after this call without running a frame.
    view.Initialize(plane);
    return view;
  }

  static std::vector<std::shared_ptr<ARPlane>> AllPlanes() {
    // The ALL filter returns planes already reported in earlier frames as well as new ones. A
    // merged plane can therefore still be listed beside the plane that took it over, and callers
    // have to tell them apart.
    return ARFrame::GetPlanes(ARTrackableQueryFilter::ALL);
  }
};

TEST_F(SampleVisualizersTest, PlaneViewDrawsThePolygonAtTheCentrePose) {
  LoadEngineScenario(kFloorScenario);
  StartSession();
  const auto planes = AllPlanes();
  ASSERT_EQ(planes.size(), 1u);
  TrackedPlaneVisualizer& view = PlaneView(planes[0]);

  std::vector<Vector3> local;
  // The polygon comes in the plane's local space, while the mesh is expected in world space, so
  // the test applies the centre pose itself before comparing.
  planes[0]->GetPlanePolygon(&local);
  const Pose center = planes[0]->GetCenterPose();
  const auto& mesh = *view.mesh();
  ASSERT_EQ(mesh.vertexCount(), int(local.size())) << "one mesh vertex per polygon vertex";
  for (size_t i = 0; i < local.size(); ++i)
    EXPECT_EQ(mesh.vertices()[i], center.rotation * local[i] + center.position)
        << "vertex " << i << " is the plane-local vertex turned and moved by the centre pose";
  // A simple polygon of n vertices splits into n - 2 triangles of three indices each. For 12
  // vertices that is 10 triangles and 30 indices.
  EXPECT_EQ(mesh.triangles().size(), 3u * (local.size() - 2)) << "the polygon is triangulated whole";
  auto material = view.meshRenderer()->sharedMaterial();
  ASSERT_TRUE(material);
  const auto normal = material->GetVector("_PlaneNormal");
  EXPECT_EQ(Vector3(normal.x, normal.y, normal.z), center.rotation * Vector3::up())
      << "the material gets the plane's normal";
  EXPECT_TRUE(view.meshRenderer()->enabled());
}

TEST_F(SampleVisualizersTest, EachViewTakesTheNextOfFiveColours) {
  LoadEngineScenario(kFloorScenario);
  StartSession();
  const auto plane = AllPlanes().at(0);
  // Seven views go past the five colours: i = 5 gives index 0 and i = 6 gives index 1. The first
  // view gets colour 0 only because the static count was reset in SetUp.
  for (int i = 0; i < 7; ++i) {
    TrackedPlaneVisualizer& view = PlaneView(plane);
    EXPECT_EQ(view.meshRenderer()->sharedMaterial()->GetColor("_GridColor"),
              TrackedPlaneVisualizer::k_planeColors[i % 5])
        << "view " << i << ": the sixth view starts the colours again";
  }
  EXPECT_EQ(TrackedPlaneVisualizer::s_planeCount, 7);
}

// The built-in scenario: plane 0 appears at frame 3 and grows until plane 1 merges it at frame 10; plane 1
// (from frame 10) keeps its size.
TEST_F(SampleVisualizersTest, GrowingPlaneRebuildsTheMeshAndASteadyOneKeepsIt) {
  StartSession();
  while (AllPlanes().empty())
    Frame();
  auto growing = AllPlanes().at(0);
  TrackedPlaneVisualizer& grower = PlaneView(growing);
  // The view destroys its object when its plane is merged, which leaves the reference grower
  // dangling. The handle turns false at that point, so it has to be tested after a frame before
  // grower is used again.
  Handle<SceneObject> growerObject(&grower.gameObject());
  auto version = grower.mesh()->version();
  float extent = growing->GetExtentX();
  while (AllPlanes().size() < 2) {
    Frame();
    if (!growerObject) break;
    // The mesh version is compared only in frames where the extent really grew, because a frame
    // without growth may leave the mesh as it is.
    if (growing->GetExtentX() > extent) {
      EXPECT_NE(grower.mesh()->version(), version) << "a grown polygon rebuilds the mesh";
      version = grower.mesh()->version();
      extent = growing->GetExtentX();
    }
  }
  // Without this check the loop could end without a single growth step, and the rebuild
  // expectation inside it would have tested nothing.
  ASSERT_GT(extent, 1.0f) << "the first plane grew before it was merged";

  // Both planes are listed by now, and only the one that no other plane has subsumed is still its
  // own plane.
  std::shared_ptr<ARPlane> steady;
  for (const auto& p : AllPlanes())
    if (p->GetSubsumedBy() == nullptr) steady = p;
  ASSERT_TRUE(steady);
  TrackedPlaneVisualizer& keeper = PlaneView(steady);
  const auto steadyVersion = keeper.mesh()->version();
  for (int i = 0; i < 5; ++i)
    Frame();
  EXPECT_EQ(keeper.mesh()->version(), steadyVersion) << "an unchanged polygon leaves the mesh untouched";
  // The vertex count shows that the untouched mesh holds the steady plane's eight-sided polygon,
  // so the equal versions do not come from a mesh that was never filled.
  EXPECT_EQ(keeper.mesh()->vertexCount(), 8);
}

TEST_F(SampleVisualizersTest, MergedPlaneViewGoesInTheNextFrame) {
  StartSession();
  while (AllPlanes().empty())
    Frame();
  auto first = AllPlanes().at(0);
  // Only a handle is kept, not the view's reference, because the object is expected to vanish
  // during the loop and the handle can still be asked afterwards.
  Handle<SceneObject> object(&PlaneView(first).gameObject());
  bool merged = false;
  // The object is checked before each frame, when the last known state was still unmerged. The
  // limit of 30 frames ends the loop if no merge comes, and the assertion after it then reports
  // that.
  for (int frame = 0; frame < 30 && !merged; ++frame) {
    EXPECT_TRUE(object) << "the view stays while its plane is tracked (frame " << frame << ")";
    Frame();
    merged =
        first->GetSubsumedBy() != nullptr || first->GetTrackingState() == ARTrackable::TrackingState::STOPPED;
  }
  ASSERT_TRUE(merged) << "the built-in scenario merges its first plane";
  EXPECT_FALSE(object) << "the view of a merged plane destroys its object in the frame that reports it";
}

TEST_F(SampleVisualizersTest, WorldControllerSpawnsViewsForNewPlanesOnly) {
  StartSession();
  Common::SampleComponentTypes::Register();
  auto& controller = SceneObject::Create("controller")->AddComponent<Common::WorldARController>();
  controller.planePrefabs = Template<TrackedPlaneVisualizer>("Samples/PlaneView");
  controller.planeLabelPrefabs = Template<Common::PlaneLabelVisualizer>("Samples/PlaneLabel");
  // Twelve frames carry the session past frame 10, where the second plane appears and takes over
  // the first.
  for (int i = 0; i < 12; ++i)
    Frame();
  const auto views = platform::engine::EngineObject::FindObjectsOfType<TrackedPlaneVisualizer>();
  EXPECT_EQ(views.size(), 1u) << "two planes appeared (frames 3 and 10); the first one's view went with it";
  // The static counter counts views ever created, while the search above finds those still alive.
  // Two created and one alive shows one spawn for each plane and the removal of the merged one.
  EXPECT_EQ(TrackedPlaneVisualizer::s_planeCount, 2) << "one view a new plane, never one a frame";
  const auto labels = platform::engine::EngineObject::FindObjectsOfType<Common::PlaneLabelVisualizer>();
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0]->gameObject().GetComponent<platform::render::TextMesh>()->text, "PLANE_FLOOR");
  // The controller logs this line in each update, so twelve frames must leave at least twelve
  // entries.
  EXPECT_GE(log_->Errors("worldARController Update TEST"), 12);
}

TEST_F(SampleVisualizersTest, EighteenTapsLeaveSeventeenLogos) {
  LoadEngineScenario(kFloorScenario);
  StartSession();
  auto& controller = SceneObject::Create("controller")->AddComponent<Common::WorldARController>();
  controller.arPlaneLogoPrefabs = Template<ARDiscoveryLogoVisualizer>("Samples/PlaneLogo");
  controller.arPointLogoPrefabs = Template<ARDiscoveryLogoVisualizer>("Samples/PointLogo");
  Frame();
  std::shared_ptr<ARAnchor> first;
  for (int tap = 1; tap <= 18; ++tap) {
    // The taps move right by 10 pixels each, from x = 550 to x = 720, so the anchors land at
    // different places on the wide floor.
    Tap(kFloorTapX + 10 * tap, kFloorTapY);
    Frame();
    Frame();  // the finger lifts
    ASSERT_EQ(controller.anchors().size(), size_t(std::min(tap, 17)))
        << "tap " << tap << ": one logo a tap, at most 17 kept";
    // The first anchor is held here by shared pointer, so its state can still be read after the
    // controller has dropped it.
    if (tap == 1) first = controller.anchors().front();
    // The limit is checked before adding: the 17th tap finds 16 anchors and removes none, while
    // the 18th finds 17 and drops the oldest first, so the count stays at 17.
    if (tap == 17) {
      EXPECT_EQ(first->GetTrackingState(), 0) << "with 16 held a new anchor is simply added";
    }
  }
  EXPECT_EQ(first->GetTrackingState(), int(ARTrackable::TrackingState::STOPPED))
      << "the 18th placement detaches the first anchor";
  EXPECT_FALSE(controller.anchors().front()->Equals(*first));
  EXPECT_EQ(ARSession::GetAllAnchors().size(), 17u) << "the session keeps the 17 attached anchors";
  Frame();
  EXPECT_EQ(platform::engine::EngineObject::FindObjectsOfType<ARDiscoveryLogoVisualizer>().size(), 17u)
      << "the detached anchor's logo destroyed itself";
}

TEST_F(SampleVisualizersTest, LogoFollowsItsAnchor) {
  LoadEngineScenario(kFloorScenario);
  StartSession();
  auto& controller = SceneObject::Create("controller")->AddComponent<Common::SceneMeshARController>();
  // Only the point logo template is set, and that is enough for a tap on the floor: this
  // controller does not need a separate plane logo.
  controller.arPointLogoPrefabs = Template<ARDiscoveryLogoVisualizer>("Samples/PointLogo");
  Frame();
  Tap(kFloorTapX, kFloorTapY);
  Frame();
  ASSERT_EQ(controller.anchors().size(), 1u) << "a tap on the floor places a logo";
  auto views = platform::engine::EngineObject::FindObjectsOfType<ARDiscoveryLogoVisualizer>();
  ASSERT_EQ(views.size(), 1u);
  ARDiscoveryLogoVisualizer* logo = views[0];
  const Pose pose = controller.anchors()[0]->GetPose();
  EXPECT_EQ(logo->transform().position(), pose.position);
  const auto expected = pose.rotation * platform::engine::Quaternion::Euler(0, 225, 0);
  // A quaternion and its negative describe the same rotation, so the absolute value of the dot
  // product is compared. A value above 0.9999 allows a difference of about 1.6 degrees.
  EXPECT_GT(std::abs(platform::engine::Quaternion::Dot(logo->transform().rotation(), expected)), 0.9999f)
      << "the logo is turned 225 degrees about its own y axis";
  EXPECT_TRUE(logo->meshRenderer()->enabled());

  // The handle is taken while the logo still exists. After the next frame the pointer logo is no
  // longer valid, and only the handle may be used.
  Handle<SceneObject> object(&logo->gameObject());
  controller.anchors()[0]->Detach();
  Frame();
  EXPECT_FALSE(object) << "a stopped anchor's logo destroys its object";
}

TEST_F(SampleVisualizersTest, LogoWithoutAnchorStaysHidden) {
  Handle<SceneObject> object = SceneObject::Create("logo");
  auto& renderer = object->AddComponent<platform::render::MeshRenderer>();
  auto& logo = object->AddComponent<ARDiscoveryLogoVisualizer>();
  logo.Initialize(nullptr);
  // No session is opened in this test, so only the engine frame runs. The logo must hide itself
  // and keep its object, unlike a logo whose anchor has stopped.
  EngineFrame();
  EXPECT_FALSE(renderer.enabled()) << "no anchor: hidden";
  EXPECT_TRUE(object);
}

TEST_F(SampleVisualizersTest, TapsPickAPlaneInsideItsPolygonElseAPoint) {
  LoadEngineScenario(kFloorScenario);
  StartSession();
  Frame();  // a frame with the display geometry
  platform::engine::Touch touch;
  touch.position = platform::engine::Vector2(kFloorTapX, kFloorTapY);
  const auto onFloor = ARFrame::HitTest(touch);
  ASSERT_FALSE(onFloor.empty()) << "the test tap must hit the floor";
  const auto choice = Common::LogoPlacement::Pick(onFloor, false);
  EXPECT_EQ(choice.kind, Common::LogoPlacement::HitKind::Plane);
  const std::vector<std::unique_ptr<ARHitResult>> none;
  // An empty hit list gives a choice whose hit is null, so a caller has to test hit before it
  // places anything.
  EXPECT_EQ(Common::LogoPlacement::Pick(none, true).hit, nullptr) << "no hit, nothing placed";
}

TEST_F(SampleVisualizersTest, PointCloudViewShowsTheFramesPointsAndGivesTheCloudBack) {
  StartSession();
  Frame();
  Handle<SceneObject> object = SceneObject::Create("points");
  // The view is added after one frame has run, and the next frame gives it its first update with
  // feature points to copy.
  auto& view = object->AddComponent<Common::PointcloudVisualizer>();
  Frame();
  EXPECT_GT(view.mesh()->vertexCount(), 0) << "the frame's feature points are shown";
  EXPECT_LE(view.mesh()->vertexCount(), Common::PointcloudVisualizer::k_maxPointCount);
  EXPECT_TRUE(view.mesh()->triangles().empty()) << "drawn as points";
  // The count is taken directly after the frame, so it catches a cloud held over to the next one.
  // The handle check in TearDown would come too late to show that.
  EXPECT_EQ(VxStandin_CountLiveHandles("PointCloud"), 0) << "the cloud is given back within the frame";
}

}  // namespace
}  // namespace sdk_test
