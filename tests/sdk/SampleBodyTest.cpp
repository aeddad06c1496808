// The body-tracking samples against the tracking-engine stand-in: a skeleton view for each new body, drawn in
// 3D or 2D, hidden while the body is paused and gone once it stops; the body mask reaches the shaders in the
// camera texture's size, one confidence a pixel, and only in frames with a 3D body view; the world-and-body
// sample keeps 17 logos; the video sample drives the engine's video source with the app's pauses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/DeviceChanged.h"
#include "platform/engine/AppLifecycle.h"
#include "platform/engine/TemplateRegistry.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture2D.h"
#include "sdk/ARBodyTrackingConfig.h"
#include "sdk/ARCameraConfig.h"
#include "sdk/ARFrame.h"
#include "sdk/ARWorldBodyTrackingConfig.h"
#include "sdk/samples/ARDiscoveryLogoVisualizer.h"
#include "sdk/samples/TrackedPlaneVisualizer.h"
#include "sdk/samples/scenes/BodyARController.h"
#include "sdk/samples/scenes/BodyMaskHelper.h"
#include "sdk/samples/scenes/BodySkeletonVisualizer.h"
#include "sdk/samples/scenes/SessionComponent.h"
#include "sdk/samples/scenes/WorldBodyARController.h"
#include "sdk/samples/scenes/videoBodyARController.h"
#include "tests/sdk/SampleSceneFixture.h"

namespace sdk_test {
namespace {

using namespace OrvaneARSDK;
using Common::BodyMaskHelper;
using Common::BodySkeletonVisualizer;
using platform::engine::Handle;
using platform::engine::SceneObject;
using platform::engine::Vector3;
using platform::render::Shader;

// Holds what the body samples need around them: a main camera, a session with scripted bodies, and
// view templates. Tests normally start the session, add a controller, then step frames.
class SampleBodyTest : public SampleSceneFixture {
 protected:
  // The base fixture goes first, since the scene objects are created in the engine it prepares.
  // The camera is raised to y = 1.5 so that its camera-to-world transform is not the identity, and
  // a point left in camera space would be noticed.
  void SetUp() override {
    SampleSceneFixture::SetUp();
    ResetShaderGlobals();
    camera_ = SceneObject::Create("Main Camera");
    camera_->SetTag("MainCamera");
    camera_->AddComponent<platform::render::Camera>();
    camera_->transform().SetPosition(Vector3(0, 1.5f, 0));
  }
  void TearDown() override {
    SampleSceneFixture::TearDown();
    ResetShaderGlobals();
  }
  // The samples' own state is reset by the fixture; the shader globals the body mask sets are the engine's.
  static void ResetShaderGlobals() {
    // -1 is neither of the values the tests expect, 0 for off and 1 for on, so a flag that was not
    // written at all can be told from one that was switched off.
    Shader::SetGlobalFloat("_UseBodyMask", -1);
    Shader::SetGlobalTexture("_BodyMaskTex", nullptr);
  }

  // `engineKeys`: more keys of the engine section, each followed by a comma.
  void StartBodySession(const std::string& bodies, bool world = false, const std::string& engineKeys = "") {
    // The scenario has to be loaded before the session is created on top of it. `bodies` is the
    // inside of a JSON array, so an empty string means no bodies and several objects are separated
    // by commas. One 12 by 12 horizontal plane is present in each scenario, for the samples that
    // place things on planes.
    LoadEngineScenario(R"({"engine": {)" + engineKeys + R"("trackables": {"planes": [{"appearFrame": 0,
        "center": [0, -1.4, -3], "extentX": 12, "extentZ": 12}], "bodies": [)" +
                       bodies + "]}}}");
    // Stopping first lets one test call this several times, as the case loop for the mask being
    // off does, with a new session for each scenario.
    ARSession::Stop();
    ARSession::CreateSession();
    // The configuration decides what is tracked: with `world` the session follows planes as well
    // as bodies. It is applied before Resume, so the first frame already runs with it.
    if (world) {
      ARWorldBodyTrackingConfig config;
      ARSession::Config(config);
    } else {
      ARBodyTrackingConfig config;
      ARSession::Config(config);
    }
    ARSession::Resume();
    // The display size comes from the engine's own screen, so the session and the scene camera
    // work with the same picture.
    const auto& screen = engine_->screen();
    ARSession::SetDisplayGeometry(screen.width(), screen.height());
  }

  Handle<SceneObject> SkeletonTemplate() {
    return engine_->templates().CreateTemplate(
        "Samples/BodySkeleton", [](SceneObject& root) { root.AddComponent<BodySkeletonVisualizer>(); });
  }
  Handle<SceneObject> ViewTemplate(const std::string& path, bool plane) {
    // The mesh filter and the renderer are added before the visualizer, so they are already on the
    // object when it arrives. `plane` is captured by value because the builder is kept by the
    // registry and may run after this function has returned.
    return engine_->templates().CreateTemplate(path, [plane](SceneObject& root) {
      root.AddComponent<platform::render::MeshFilter>();
      root.AddComponent<platform::render::MeshRenderer>().SetSharedMaterial(
          std::make_shared<platform::render::Material>("Diffuse"));
      if (plane) {
        root.AddComponent<Common::TrackedPlaneVisualizer>();
      } else {
        root.AddComponent<Common::ARDiscoveryLogoVisualizer>();
      }
    });
  }

  BodyARSample::BodyARController& AddController() {
    auto& controller = SceneObject::Create("BodyAR")->AddComponent<BodyARSample::BodyARController>();
    // The template is assigned after AddComponent but before the caller steps a frame, so the
    // controller has it when the first body turns up.
    controller.bodySkeletonPrefab = SkeletonTemplate();
    return controller;
  }
  static std::vector<BodySkeletonVisualizer*> Views() {
    return platform::engine::EngineObject::FindObjectsOfType<BodySkeletonVisualizer>();
  }
  // Counts the objects that still exist and are active themselves. An empty handle counts as not
  // shown, so pooled or destroyed spheres and lines need no special care in the tests.
  static int Shown(const std::vector<Handle<SceneObject>>& objects) {
    return int(
        std::count_if(objects.begin(), objects.end(), [](const auto& o) { return o && o->activeSelf(); }));
  }

  Handle<SceneObject> camera_;
};

TEST_F(SampleBodyTest, EveryNewBodyGetsOneSkeletonViewDrawnIn3D) {
  // The bodies appear in frames 2 and 4, and six frames cover 0 to 5. A controller that made a
  // view in each frame, rather than once per new body, would end up with more than two.
  StartBodySession(R"({"appearFrame": 2}, {"appearFrame": 4, "center": [1, 0, -4]})");
  auto& controller = AddController();
  for (int i = 0; i < 6; ++i)
    Frame();
  const auto views = Views();
  ASSERT_EQ(views.size(), 2u) << "one view for each body, made when the body is new";
  std::vector<std::shared_ptr<ARBody>> bodies;
  // ALL returns the bodies whatever frame they appeared in; by now neither would count as new.
  ARFrame::GetTrackables(&bodies, ARTrackableQueryFilter::ALL);
  ASSERT_EQ(bodies.size(), 2u);
  std::vector<ARBody::Connection> connections;
  // The first body's connections serve for both views, since neither body in the scenario gives a
  // skeleton of its own.
  bodies[0]->GetSkeletonConnection(&connections);
  ASSERT_FALSE(connections.empty());
  for (auto* view : views) {
    EXPECT_EQ(view->transform().parent(), &controller.transform()) << "views sit under the controller";
    EXPECT_EQ(Shown(view->spheres()), 23) << "one sphere a skeleton point with a 3D coordinate";
    EXPECT_EQ(Shown(view->lines()), int(connections.size())) << "one line a connection";
    EXPECT_NE(view->panelText().find("BodyType: 3D\n\n"), std::string::npos);
    // rfind with start position 0 can match just at the beginning, so this checks that the text
    // starts with the line.
    EXPECT_EQ(view->panelText().rfind("BodyAction: 0\n", 0), 0u);
    EXPECT_NE(view->panelText().find("Head_Top: "), std::string::npos);
  }
  // A 3D point goes through the main camera's camera-to-world transform.
  const std::shared_ptr<ARBody>& body = bodies[0];
  std::map<ARBody::SkeletonPointName, ARBody::SkeletonPointEntry> points;
  body->GetSkeletons(&points);
  // The expected position is computed with the same matrix the camera gives out, which is why an
  // exact comparison is used below.
  const auto toWorld = camera_->GetComponent<platform::render::Camera>()->cameraToWorldMatrix();
  bool found = false;
  // The order in which the views are found is not assumed to follow the order of the bodies, so
  // one matching head sphere in any of the views is enough.
  for (auto* view : Views()) {
    const auto& head = view->spheres()[0];
    if (head->name() == "Head_Top" &&
        head->transform().position() ==
            toWorld.MultiplyPoint(points.at(ARBody::SkeletonPointName::Head_Top).Coordinate3D))
      found = true;
  }
  EXPECT_TRUE(found) << "the head sphere of the first body is at the camera-to-world transform of its point";
}

TEST_F(SampleBodyTest, PausedBodyHidesItsViewAndAStoppedOneRemovesIt) {
  // The camera loses tracking from 0.5 s (frame 15) to 0.7 s: bodies read PAUSED meanwhile.
  StartBodySession(R"({"appearFrame": 1, "lostFrame": 30})", false,
                   R"("trackingLoss": [{"from": 0.5, "to": 0.7}],)");
  AddController();
  for (int i = 0; i < 5; ++i)
    Frame();
  ASSERT_EQ(Views().size(), 1u);
  // A handle turns false once its object is destroyed, while the raw pointer from Views() would
  // dangle. The checks after the loop depend on this.
  Handle<SceneObject> view(&Views()[0]->gameObject());
  bool sawPaused = false;
  // Frames 5 to 28 span the tracking loss but end before frame 30, when the body stops, so the
  // view must still be alive after the loop.
  for (int frame = 5; frame < 29 && view; ++frame) {
    Frame();
    auto* v = view->GetComponent<BodySkeletonVisualizer>();
    // An empty panel marks a frame in which the body was paused. Counting such frames through
    // `sawPaused` keeps the test from passing when the loss never happens.
    if (v->panelText().empty()) {
      sawPaused = true;
      EXPECT_EQ(Shown(v->spheres()) + Shown(v->lines()), 0)
          << "a paused body shows nothing (frame " << frame << ")";
    }
  }
  EXPECT_TRUE(sawPaused) << "the tracking loss pauses the body";
  EXPECT_TRUE(view) << "a paused body keeps its view";
  // Frames 29 to 32, which take in the stop at frame 30 and leave time for the view to be removed.
  for (int i = 0; i < 4; ++i)
    Frame();
  EXPECT_FALSE(view) << "a stopped body destroys its view (spheres and lines with it)";
}

TEST_F(SampleBodyTest, MaskReachesTheShadersInTheCameraTextureSize) {
  StartBodySession(R"({"appearFrame": 1})");
  // The helper is what sets the shader globals; without it in the scene the flag would keep the -1
  // from SetUp.
  SceneObject::Create("mask")->AddComponent<BodyMaskHelper>();
  AddController();
  for (int i = 0; i < 4; ++i)
    Frame();
  const auto config = ARSession::GetCameraConfig();
  ASSERT_TRUE(config);
  // The size is read from the active camera configuration, so the test does not depend on a
  // particular resolution.
  const auto [textureWidth, textureHeight] = config->GetTextureDimensions();
  ASSERT_GT(textureWidth, 0);
  ASSERT_GT(textureHeight, 0);
  EXPECT_EQ(Shader::GetGlobalFloat("_UseBodyMask"), 1.0f) << "a frame with a 3D body view uses the mask";
  auto texture =
      std::dynamic_pointer_cast<platform::render::Texture2D>(Shader::GetGlobalTexture("_BodyMaskTex"));
  ASSERT_TRUE(texture) << "the mask is published as the global texture";
  EXPECT_EQ(texture->width(), textureWidth);
  EXPECT_EQ(texture->height(), textureHeight) << "the mask texture takes the camera texture's size";
  // RFloat is a single 32-bit float channel, which is where the 4 bytes a pixel below come from.
  EXPECT_EQ(texture->format(), platform::render::TextureFormat::RFloat);
  const auto bytes = texture->GetRawTextureData();
  ASSERT_EQ(bytes.size(), std::size_t(textureWidth) * std::size_t(textureHeight) * 4u)
      << "one float a pixel is copied, no more";
  float first, last;
  // The floats are copied out of the byte buffer because its data need not be aligned for a float
  // pointer. The last pixel starts 4 bytes before the end. Both 1 and 0.25 are exact in binary, so
  // they compare without a tolerance.
  std::memcpy(&first, bytes.data(), 4);
  std::memcpy(&last, bytes.data() + bytes.size() - 4, 4);
  EXPECT_EQ(first, 1.0f) << "the mask's first confidence";
  EXPECT_EQ(last, 0.25f) << "the mask's last confidence is the camera texture's last pixel";
  EXPECT_EQ(BodyMaskHelper::UseMask, 0) << "the publication is used once";
}

TEST_F(SampleBodyTest, PanelShowsTheMaskEndsWhileTheSessionEnablesTheMask) {
  // The flag is static and is set before the session starts. No BodyMaskHelper is made in this
  // test: the panel reads the mask ends without the shader path.
  Common::SessionComponent::isEnableMask = true;
  StartBodySession(R"({"appearFrame": 1})");
  AddController();
  for (int i = 0; i < 3; ++i)
    Frame();
  ASSERT_EQ(Views().size(), 1u);
  const auto config = ARSession::GetCameraConfig();
  ASSERT_TRUE(config);
  const auto [textureWidth, textureHeight] = config->GetTextureDimensions();
  const std::string textureLine =
      "TextureSize: " + std::to_string(textureWidth) + ", " + std::to_string(textureHeight) + "\n";
  const std::string& text = Views()[0]->panelText();
  // Each line is searched for on its own, so their order is not checked. For the image size just
  // the label is required, while the texture size must match the camera configuration.
  for (const std::string& line :
       {std::string("Mask_Confidence_first: 1\n"), std::string("Mask_Depth_first: 1000\n"),
        std::string("Mask_Confidence_last: 0.25\n"), std::string("Mask_Depth_last: 2000\n\n"),
        std::string("ImageSize: "), textureLine, std::string("Skeleton Confidence: \n")})
    EXPECT_NE(text.find(line), std::string::npos) << "the panel holds \"" << line << "\" in:\n" << text;
}

TEST_F(SampleBodyTest, WithoutA3DBodyViewTheMaskIsOff) {
  // In a scenario the coordinate system 2 makes a body with 2D points, the one the panel calls
  // "BodyType: 2D".
  const struct {
    const char* name;
    const char* bodies;
  } cases[] = {
      {"no body", ""},
      {"a 2D body", R"({"appearFrame": 1, "coordinateSystem": 2})"},
  };
  for (const auto& c : cases) {
    StartBodySession(c.bodies);
    Handle<SceneObject> helper = SceneObject::Create("mask");
    helper->AddComponent<BodyMaskHelper>();
    Handle<SceneObject> controller(&AddController().gameObject());
    for (int i = 0; i < 3; ++i)
      Frame();
    EXPECT_EQ(Shader::GetGlobalFloat("_UseBodyMask"), 0.0f) << c.name << ": no 3D body view, no mask";
    // Everything made in this round is destroyed, and a frame is run to carry that out, before the
    // next scenario starts. A helper or view left over could otherwise write the shader flag for
    // the wrong case.
    platform::engine::EngineObject::Destroy(helper);
    platform::engine::EngineObject::Destroy(controller);
    for (auto* view : Views())
      platform::engine::EngineObject::Destroy(&view->gameObject());
    EngineFrame();
  }
}

TEST_F(SampleBodyTest, MaskHelperCopiesOneFloatPerPixelOfThePublishedSize) {
  // Confidences 0, 1, 2, ...: the texture shows which of them were copied.
  std::vector<float> buffer(24);
  for (size_t i = 0; i < buffer.size(); ++i)
    buffer[i] = float(i);
  // `use` is the expected shader flag, and it also tells whether a texture should be published.
  // The refused cases are a null buffer, a product of -12 and a product of 0.
  const struct {
    const char* name;
    const float* data;
    int w, h;
    float use;
  } cases[] = {
      {"the whole buffer", buffer.data(), 6, 4, 1},
      {"a buffer longer than the mask", buffer.data(), 4, 3, 1},
      {"no buffer", nullptr, 4, 3, 0},
      {"negative size", buffer.data(), -4, 3, 0},
      {"no rows", buffer.data(), 4, 0, 0},
  };
  // No body scenario is started here; Publish hands the buffer to the helper directly, which
  // allows sizes that a session would not give.
  SceneObject::Create("mask")->AddComponent<BodyMaskHelper>();
  EngineFrame();
  for (const auto& c : cases) {
    // Cleared in each round, or the texture of an accepted case would still be there when a
    // refused one is checked.
    Shader::SetGlobalTexture("_BodyMaskTex", nullptr);
    BodyMaskHelper::Publish(c.data, c.w, c.h);
    EngineFrame();
    EXPECT_EQ(Shader::GetGlobalFloat("_UseBodyMask"), c.use) << c.name;
    auto texture =
        std::dynamic_pointer_cast<platform::render::Texture2D>(Shader::GetGlobalTexture("_BodyMaskTex"));
    EXPECT_EQ(texture != nullptr, c.use > 0) << c.name << ": a mask without buffer or size is not shown";
    if (texture) {
      const auto bytes = texture->GetRawTextureData();
      ASSERT_EQ(bytes.size(), size_t(c.w) * size_t(c.h) * 4u) << c.name << ": width x height floats";
      std::vector<float> copied(bytes.size() / 4);
      std::memcpy(copied.data(), bytes.data(), bytes.size());
      // For 4 x 3 the texture must hold 0 to 11, in order and without gaps between rows.
      EXPECT_EQ(copied, std::vector<float>(buffer.begin(), buffer.begin() + c.w * c.h))
          << c.name << ": the first width x height confidences, row by row";
    }
    // Refused publications are cleared as well, so a bad one is not tried again in the next frame.
    EXPECT_EQ(BodyMaskHelper::UseMask, 0) << c.name << ": the publication is cleared";
  }
}

TEST_F(SampleBodyTest, TwoDPointAtTheOriginLandsMidScreenThreeUnitsAhead) {
  // One point at (0, 0) of the image and one at its top-right corner; a third outside the image is not drawn.
  StartBodySession(R"({"appearFrame": 1, "coordinateSystem": 2, "skeletonTypes": [0, 1, 2],
      "points2D": [0, 0, 0, 1, 1, 0, 1.5, 0, 0], "points3D": [0, 0, -2, 0, 0, -2, 0, 0, -2],
      "connections": [0, 1, 1, 2]})");
  AddController();
  for (int i = 0; i < 3; ++i)
    Frame();
  ASSERT_EQ(Views().size(), 1u);
  BodySkeletonVisualizer& view = *Views()[0];
  const auto* camera = camera_->GetComponent<platform::render::Camera>();
  EXPECT_NE(view.panelText().find("BodyType: 2D\n\n"), std::string::npos);
  EXPECT_EQ(Shown(view.spheres()), 2) << "points outside -1..1 are not drawn";
  EXPECT_EQ(view.spheres()[0]->transform().position(), camera->ViewportToWorldPoint(Vector3(0.5f, 0.5f, 3)))
      << "(0, 0) is the middle of the screen, 3 units in front of the camera";
  // The corner itself counts as inside: the limits -1 and 1 are still drawn.
  EXPECT_EQ(view.spheres()[1]->transform().position(), camera->ViewportToWorldPoint(Vector3(1, 1, 3)));
  EXPECT_EQ(Shown(view.lines()), 1) << "only the connection between two drawn points";
}

TEST_F(SampleBodyTest, ScreenChangesReachTheDisplayGeometry) {
  StartBodySession("");
  AddController();
  // The controller has had one frame to subscribe before the event is looked at.
  Frame();
  EXPECT_FALSE(Common::DeviceChanged::OnDeviceChange.empty()) << "the controller follows screen changes";
  EXPECT_NO_THROW(Common::DeviceChanged::OnDeviceChange.Raise(1920, 1080));
  // Asked without stepping another frame: the handler must pass the size on at once, while the
  // event is raised.
  EXPECT_TRUE(ARFrame::IsDisplayGeometryChanged()) << "the new size is handed to the engine";
}

TEST_F(SampleBodyTest, WorldBodySampleKeepsSeventeenLogosOnPlanes) {
  // `true` selects the world-and-body configuration, because this controller needs planes and
  // bodies in the same session.
  StartBodySession(R"({"appearFrame": 1})", true);
  auto& controller = SceneObject::Create("WorldBodyAR")->AddComponent<BodyARSample::WorldBodyARController>();
  controller.bodySkeletonPrefab = SkeletonTemplate();
  controller.planePrefabs = ViewTemplate("Samples/PlaneView", true);
  controller.arDiscoveryLogoPlanePrefabs = ViewTemplate("Samples/Logo", false);
  // Frames 0 to 2, so the plane from frame 0 and the body from frame 1 both have their views
  // before the first tap.
  for (int i = 0; i < 3; ++i)
    Frame();
  EXPECT_EQ(platform::engine::EngineObject::FindObjectsOfType<Common::TrackedPlaneVisualizer>().size(), 1u)
      << "the new plane got its view";
  EXPECT_EQ(Views().size(), 1u) << "the new body got its view";
  std::shared_ptr<ARAnchor> first;
  // x runs from 550 to 720 in steps of 10, so the logos land at different places on the plane. The
  // count grows up to 17 and stays there at tap 18, which is why min is used.
  for (int tap = 1; tap <= 18; ++tap) {
    // 165 picture pixels below the centre, shown 495 screen pixels below it on the portrait display (the
    // display turns the landscape sensor's picture upright).
    Tap(540 + 10 * tap, 465);
    Frame();
    Frame();
    ASSERT_EQ(controller.anchors().size(), size_t(std::min(tap, 17))) << "tap " << tap;
    // Holding the first anchor here keeps the object alive after the controller has dropped it, so
    // its state can still be read at the end.
    if (tap == 1) first = controller.anchors().front();
  }
  EXPECT_EQ(first->GetTrackingState(), int(ARTrackable::TrackingState::STOPPED))
      << "the 18th logo detaches the first anchor";
}

TEST_F(SampleBodyTest, VideoSampleDrivesTheVideoSourceWithTheAppsPauses) {
  StartBodySession("");
  Frame();
  Handle<SceneObject> object = SceneObject::Create("VideoBodyAR");
  auto& controller = object->AddComponent<BodyARSample::videoBodyARController>();
  controller.bodySkeletonPrefab = SkeletonTemplate();
  Frame();
  // Filled anew by each query. A negative return value is a failure, so the state is read only
  // after that check.
  VxStandinVideoSource video{};
  ASSERT_GE(VxStandin_GetVideoSource(&video), 0);
  EXPECT_EQ(video.playerState, VXSTANDIN_VIDEO_PLAYING) << "the video plays from the start";
  EXPECT_STREQ(video.path, "/storage/emulated/0/DCIM/Camera/test.mp4");
  // Two full rounds of pause and resume, so a handler that worked just the first time would fail.
  const struct {
    bool paused;
    int state;
  } steps[] = {{true, VXSTANDIN_VIDEO_PAUSED},
               {false, VXSTANDIN_VIDEO_PLAYING},
               {true, VXSTANDIN_VIDEO_PAUSED},
               {false, VXSTANDIN_VIDEO_PLAYING}};
  for (const auto& step : steps) {
    // The controller reacts to the app's life cycle, not to a call from the test; the frame that
    // follows gives it time to do so.
    engine_->lifecycle().SimulatePause(step.paused);
    EngineFrame();
    ASSERT_GE(VxStandin_GetVideoSource(&video), 0);
    EXPECT_EQ(video.playerState, step.state) << "each pause or resume flips the video";
  }
  // Checked after all the state changes: none of the calls made so far came at a moment when the
  // player could not accept it.
  EXPECT_EQ(video.refusedCalls, 0);
  platform::engine::EngineObject::Destroy(object);
  EngineFrame();
  // The source can still be queried after its controller is gone, which is how the release is
  // observed.
  ASSERT_GE(VxStandin_GetVideoSource(&video), 0);
  EXPECT_EQ(video.playerState, VXSTANDIN_VIDEO_RELEASED) << "the player goes with the controller";
}

}  // namespace
}  // namespace sdk_test
