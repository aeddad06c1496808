// The face, health, hand, augmented-image and scene-mesh samples against the tracking-engine stand-in: each
// controller makes one view for each new trackable; the views show the engine's values, go quiet ("No Data",
// hidden) while their trackable is paused and destroy themselves once it stops.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/TemplateRegistry.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshFilter.h"
#include "sdk/ARAugmentedImageDatabase.h"
#include "sdk/ARFaceTrackingConfig.h"
#include "sdk/ARFrame.h"
#include "sdk/ARHandTrackingConfig.h"
#include "sdk/ARWorldTrackingConfig.h"
#include "sdk/samples/ARFaceMeshManager.h"
#include "sdk/samples/AugmentedImageExampleController.h"
#include "sdk/samples/AugmentedImageVisualizer.h"
#include "sdk/samples/FaceARController.h"
#include "sdk/samples/FaceVisualizer.h"
#include "sdk/samples/HandARController.h"
#include "sdk/samples/HandVisualizer.h"
#include "sdk/samples/HealthARContorller.h"
#include "sdk/samples/HealthVisualizer.h"
#include "sdk/samples/SceneMeshVisualizer.h"
#include "standins/trevane/scenario/ImageDatabaseFormat.h"
#include "tests/sdk/SampleSceneFixture.h"

namespace sdk_test {
namespace {

using namespace OrvaneARSDK;
using platform::engine::Handle;
using platform::engine::SceneObject;
using platform::engine::Vector3;

// Each test picks its own tracking configuration, so the session is started by the test through
// Start and not in SetUp. SetUp just adds the main camera that the views project through.
class SampleKindsTest : public SampleSceneFixture {
 protected:
  void SetUp() override {
    SampleSceneFixture::SetUp();
    camera_ = SceneObject::Create("Main Camera");
    camera_->SetTag("MainCamera");
    camera_->AddComponent<platform::render::Camera>();
  }

  // A session on `config` over a scenario with these trackables; `engineKeys` adds keys (each with a comma).
  void Start(ARConfigBase& config, const std::string& trackables, const std::string& engineKeys = "") {
    // `trackables` holds the members of a JSON object without its braces, such as `"faces":
    // [...]`. The scenario must be in place before the session is created.
    LoadEngineScenario(R"({"engine": {)" + engineKeys + R"("trackables": {)" + trackables + "}}}");
    ARSession::Stop();
    ARSession::CreateSession();
    // The configuration is applied between creation and Resume, so the first frame is already
    // tracked with it.
    ARSession::Config(config);
    ARSession::Resume();
    ARSession::SetDisplayGeometry(engine_->screen().width(), engine_->screen().height());
  }

  template <class V>
  Handle<SceneObject> ViewTemplate(const std::string& path) {
    // V is the view component under test, and the template's root gets nothing else from here. A
    // test whose view needs child objects, like the image frame, builds its own template.
    return engine_->templates().CreateTemplate(path, [](SceneObject& root) { root.AddComponent<V>(); });
  }
  template <class V>
  static std::vector<V*> Views() {
    return platform::engine::EngineObject::FindObjectsOfType<V>();
  }

  Handle<SceneObject> camera_;
};

// The first face lives from frame 1 to 12 and the second appears in frame 3, so one run covers a
// face that is new, one that is paused and one that has stopped.
constexpr const char* kTwoFaces = R"("faces": [{"appearFrame": 1, "lostFrame": 12}, {"appearFrame": 3}])";

TEST_F(SampleKindsTest, FacePanelsShowPoseBlendShapesAndTriangles) {
  ARFaceTrackingConfig config;
  Start(config, kTwoFaces, R"("trackingLoss": [{"from": 0.2, "to": 0.3}],)");
  auto& controller = SceneObject::Create("FaceAR")->AddComponent<Common::FaceARController>();
  controller.facePrefabs = ViewTemplate<Common::FaceVisualizer>("Samples/Face");
  // Frames 0 to 3, which just reach the second face's first frame.
  for (int i = 0; i < 4; ++i)
    Frame();
  auto views = Views<Common::FaceVisualizer>();
  ASSERT_EQ(views.size(), 2u) << "one panel a new face";
  const std::string& text = views[0]->text();
  // The parts are looked up separately, so other lines of the panel may change. The numbers are
  // expected with four decimals.
  for (const char* part : {"Face Pose: ((", "Animoji_Eye_Blink_Left: 0.1000\n", "Animoji_Jaw_Open: 0.5000\n",
                           "Face Geometry triangle count: 4"})
    EXPECT_NE(text.find(part), std::string::npos) << "\"" << part << "\" in:\n" << text;
  EXPECT_EQ(views[0]->transform().parent(), &controller.transform());

  // Frames 6 to 9 lose tracking: faces read PAUSED.
  bool sawNoData = false;
  // A handle is used because this view may be destroyed while the test is still running; it then
  // tests false.
  Handle<SceneObject> first(&views[0]->gameObject());
  // Frames 4 to 10 cover the loss and a frame after it, but stop before the first face goes away
  // at 12. The text is checked in each frame, as "No Data" is gone again once tracking returns.
  for (int frame = 4; frame < 11; ++frame) {
    Frame();
    if (first && first->GetComponent<Common::FaceVisualizer>()->text() == "No Data") sawNoData = true;
  }
  EXPECT_TRUE(sawNoData) << "a paused face shows \"No Data\"";
  // Frames 11 to 13, past the stop at 12. The second face has no lost frame, so its panel is the
  // one that remains.
  for (int i = 0; i < 3; ++i)
    Frame();
  EXPECT_EQ(Views<Common::FaceVisualizer>().size(), 1u) << "the face that stopped took its panel with it";
}

TEST_F(SampleKindsTest, HealthPanelListsTheFacesHealthValues) {
  ARFaceTrackingConfig config;
  // The second face carries empty parameter lists. It must still get a view, and its text must not
  // mix with that of the first.
  Start(config,
        R"("faces": [{"appearFrame": 1}, {"appearFrame": 1, "parameterTypes": [], "parameterValues": []}])");
  auto& controller = SceneObject::Create("HealthAR")->AddComponent<Common::HealthARContorller>();
  controller.healthPrefabs = ViewTemplate<Common::HealthVisualizer>("Samples/Health");
  for (int i = 0; i < 3; ++i)
    Frame();
  auto views = Views<Common::HealthVisualizer>();
  ASSERT_EQ(views.size(), 2u);
  std::vector<std::string> texts{views[0]->text(), views[1]->text()};
  // Sorting makes the check independent of the order in which the views are found.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts[0], "Health parameters:\nPARAMETER_HEART_RATE: 72.0000\nPARAMETER_FACE_AGE: 30.0000");
}

TEST_F(SampleKindsTest, FaceMeshFollowsTheFirstTrackedFace) {
  ARFaceTrackingConfig config;
  Start(config, R"("faces": [{"appearFrame": 1, "lostFrame": 5, "center": [0, 0, 0.4]}])");
  Handle<SceneObject> object = SceneObject::Create("FaceMesh");
  auto& manager = object->AddComponent<Common::ARFaceMeshManager>();
  // Frames 0 to 2: the face has appeared in frame 1 and is tracked.
  for (int i = 0; i < 3; ++i)
    Frame();
  EXPECT_EQ(manager.mesh()->vertexCount(), 5) << "the face geometry's vertices";
  EXPECT_EQ(manager.mesh()->uv().size(), 5u);
  // Twelve indices are four triangles, the same count the face panel prints for the scenario's
  // default face. There is one texture coordinate for each of the five vertices.
  EXPECT_EQ(manager.mesh()->triangles().size(), 12u);
  std::vector<std::shared_ptr<ARFace>> faces;
  ARFrame::GetTrackables(&faces, ARTrackableQueryFilter::ALL);
  ASSERT_EQ(faces.size(), 1u);
  // The manager places its own object, so the transform is read from there. The sign differs
  // because the face pose and the mesh object use opposite z directions.
  EXPECT_FLOAT_EQ(object->transform().position().z, -faces[0]->GetPose().position.z)
      << "placed at the face pose with the position's z negated";
  // Frames 3 to 6, past the stop in frame 5. The mesh has to be emptied, or the last shape of the
  // face would stay in the scene.
  for (int i = 0; i < 4; ++i)
    Frame();
  EXPECT_EQ(manager.mesh()->vertexCount(), 0) << "no tracked face, no mesh";
}

TEST_F(SampleKindsTest, HandViewDrawsBoxAndSkeletonInFrontOfTheCamera) {
  ARHandTrackingConfig config;
  Start(config, R"("hands": [{"appearFrame": 1, "lostFrame": 8, "center": [0, 0, -0.5]}])");
  auto& controller = SceneObject::Create("HandAR")->AddComponent<Common::HandARController>();
  controller.handPrefabs = ViewTemplate<Common::HandVisualizer>("Samples/Hand");
  for (int i = 0; i < 3; ++i)
    Frame();
  auto views = Views<Common::HandVisualizer>();
  ASSERT_EQ(views.size(), 1u);
  Common::HandVisualizer& view = *views[0];
  ASSERT_NE(view.handBox(), nullptr);
  EXPECT_TRUE(view.handBox()->gameObject().activeSelf()) << "the hand's box is drawn";
  // Four corners and the first one again, which closes the outline.
  EXPECT_EQ(view.handBox()->positionCount(), 5);
  EXPECT_EQ(view.handBox()->GetPosition(0), view.handBox()->GetPosition(4)) << "the box line is closed";
  std::vector<std::shared_ptr<ARHand>> hands;
  ARFrame::GetTrackables(&hands, ARTrackableQueryFilter::ALL);
  ASSERT_EQ(hands.size(), 1u);
  // The hand gives its box in screen coordinates from -1 to 1, and the viewport runs from 0 to 1.
  // So (x + 1) / 2 takes -1 to 0, 0 to 0.5 and 1 to 1.
  const auto corner = hands[0]->GetHandBox()[0];
  const auto* camera = camera_->GetComponent<platform::render::Camera>();
  EXPECT_EQ(view.handBox()->GetPosition(0),
            camera->ViewportToWorldPoint(Vector3((corner.x + 1) / 2, (corner.y + 1) / 2, 3)))
      << "box corners from normalised screen coordinates, 3 units ahead";
  int spheres = 0;
  // The active spheres are counted, not the size of the list, since a view may keep spheres that
  // it does not show.
  for (const auto& s : view.spheres())
    spheres += s->activeSelf() ? 1 : 0;
  EXPECT_EQ(spheres, 21) << "one sphere a skeleton point";
  EXPECT_EQ(
      view.text().rfind("GuestureType:1\n HandType:RIGHT\n GuestureCoord:COORDINATE_SYSTEM_TYPE_2D_IMAGE", 0),
      0u)
      << view.text();
  // This entry belongs to a normal run: the view writes the number of box corners to the error
  // log, so an error here does not mean that the hand failed.
  EXPECT_GE(log_->Errors("handbox's length is 2"), 1);
  Handle<SceneObject> object(&view.gameObject());
  // Frames 3 to 9, which include the stop at frame 8.
  for (int i = 0; i < 7; ++i)
    Frame();
  EXPECT_FALSE(object) << "a stopped hand destroys its view";
}

TEST_F(SampleKindsTest, ImageControllerKeepsOneFramePerImageAndTheOverlayWhileNoneIsTracked) {
  ARWorldTrackingConfig config;
  // The entry list and the serialised database describe the same image, with the name "poster" and
  // the width 0.4. The scenario's image uses that name too, which ties the tracked image to the
  // database.
  config.AugmentedImageDatabase = std::make_shared<ARAugmentedImageDatabase>(
      std::vector<ARAugmentedImageDatabaseEntry>{{"poster", 0.4f, "", ""}},
      standin::trevane::WriteImageDatabase({{"poster", 0.4f}}));
  Start(config, R"("images": [{"name": "poster", "appearFrame": 3, "lostFrame": 8, "center": [0.5, 0, -2],
                               "extentX": 0.4, "extentZ": 0.6}])");
  auto& controller = SceneObject::Create("Images")->AddComponent<Common::AugmentedImageExampleController>();
  controller.AugmentedImageVisualizerPrefab =
      engine_->templates().CreateTemplate("Samples/ImageFrame", [](SceneObject& root) {
        auto& visualizer = root.AddComponent<Common::AugmentedImageVisualizer>();
        const char* names[] = {"LowerLeft", "LowerRight", "UpperLeft", "UpperRight"};
        // Runs parallel to `names`: slot i receives the child called names[i], so the two arrays
        // must keep the same order.
        Handle<SceneObject>* slots[] = {&visualizer.FrameLowerLeft, &visualizer.FrameLowerRight,
                                        &visualizer.FrameUpperLeft, &visualizer.FrameUpperRight};
        for (int i = 0; i < 4; ++i) {
          Handle<SceneObject> corner = SceneObject::Create(names[i]);
          // The corners hang under the frame's root, so they move with the image and their local
          // positions can be compared directly with its extents.
          corner->transform().SetParent(&root.transform(), false);
          *slots[i] = corner;
        }
      });
  Handle<SceneObject> overlay = SceneObject::Create("FitToScan");
  controller.FitToScanOverlay = overlay;
  Frame();
  EXPECT_TRUE(overlay->activeSelf()) << "no image tracked: the overlay asks to fit one in view";
  // Frames 1 to 4. The image appears in frame 3, so by the end it has its frame and the overlay
  // has been switched off.
  for (int i = 0; i < 4; ++i)
    Frame();
  ASSERT_EQ(controller.visualizerCount(), 1u) << "one frame for the poster";
  EXPECT_FALSE(overlay->activeSelf());
  auto frames = Views<Common::AugmentedImageVisualizer>();
  ASSERT_EQ(frames.size(), 1u);
  Frame();  // the new frame view's first update
  ASSERT_TRUE(frames[0]->FrameUpperRight);
  // 0.4 / 2 = 0.2 along x and 0.6 / 2 = 0.3 along z. The image lies in the view's x-z plane, so y
  // stays 0.
  EXPECT_EQ(frames[0]->FrameUpperRight->transform().localPosition(), Vector3(0.2f, 0, 0.3f))
      << "corners at half the image's extents";
  EXPECT_TRUE(frames[0]->FrameLowerLeft->activeSelf());
  // Frames 6 to 10, past the stop in frame 8. The overlay has to come back once no image is
  // tracked.
  for (int i = 0; i < 5; ++i)
    Frame();
  EXPECT_EQ(controller.visualizerCount(), 0u) << "a stopped image loses its frame";
  EXPECT_TRUE(overlay->activeSelf());
}

TEST_F(SampleKindsTest, SceneMeshViewShowsTheEnginesSurfacesWhileTracking) {
  ARWorldTrackingConfig config;
  // The mesh has to be requested in the configuration before Start hands it to the session.
  config.EnableMesh = true;
  // The plane list is empty, so the surfaces shown come from the scene mesh and not from detected
  // planes.
  Start(config, R"("planes": [])", R"("capabilities": 839,)");
  Handle<SceneObject> object = SceneObject::Create("SceneMesh");
  auto& view = object->AddComponent<Common::SceneMeshVisualizer>();
  Frame();
  Frame();
  EXPECT_GT(view.mesh()->vertexCount(), 0) << "the scene mesh's vertices are shown";
  EXPECT_FALSE(view.mesh()->triangles().empty());
  // One normal for each vertex; a list left over from an earlier mesh of another size would not
  // match.
  EXPECT_EQ(view.mesh()->normals().size(), size_t(view.mesh()->vertexCount())) << "normals recomputed";
  // A mesh is acquired from the engine while a frame is handled, and each one has to be released
  // again, or the handles would pile up frame after frame.
  EXPECT_EQ(VxStandin_CountLiveHandles("SceneMesh"), 0) << "the scene mesh is given back within the frame";
}

}  // namespace
}  // namespace sdk_test
