// The SDK's own camera background and environmental light in a scene, against the tracking-engine
// stand-in: nothing moves before the session runs; once it runs the camera texture, the display-transformed
// texture coordinates, the tracked pose and the engine's projection reach the material and the camera, the
// drawer is created once; a display rotation recomputes the coordinates; the light estimate becomes the
// global shader value, and an invalid estimate leaves it alone.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneData.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraBackgroundDrawer.h"
#include "platform/render/CpuShaders.h"
#include "platform/render/Material.h"
#include "platform/render/RenderComponentTypes.h"
#include "platform/render/ShaderRegistry.h"
#include "platform/render/Texture2D.h"
#include "sdk/AREnvironmentalLight.h"
#include "sdk/ARFrame.h"
#include "sdk/BackGroundRenderer.h"
#include "tests/sdk/SdkFixture.h"

namespace sdk_test {
namespace {

using namespace OrvaneARSDK;
using platform::engine::Matrix4x4;
using platform::engine::SceneObject;
using platform::engine::ScreenOrientation;
using platform::engine::Vector3;
using platform::engine::Vector4;
using platform::render::Camera;
using platform::render::Material;

// A scene with an engine on the simulated clock; SdkFixture brings the session to each state.
class SceneSdkFixture : public SdkFixture {
 protected:
  // The engine must exist before a derived fixture creates scene objects. The shader registry is a
  // singleton, so it is reset here to keep global values from an earlier test out of this one.
  void SetUp() override {
    engine_ = std::make_unique<platform::engine::Engine>();
    platform::render::ShaderRegistry::Instance().Reset();
    SdkFixture::SetUp();
  }
  // Undoes SetUp in reverse: the session side goes first, and the engine is destroyed last.
  void TearDown() override {
    SdkFixture::TearDown();
    platform::render::ShaderRegistry::Instance().Reset();
    engine_.reset();
  }

  // One frame as a session driver runs it: the session update when it can run, then the engine frame.
  void Frame(bool updateSession = true) {
    // The update comes first so that components running in the engine frame see this frame's
    // session state and not the one before. Passing false holds the session where it is, since an
    // update would take a resumed session to running.
    if (updateSession) ARSession::Update();
    engine_->RunFrame();
  }

  // Owned per test; the scene components created by the derived fixtures are driven by its
  // RunFrame.
  std::unique_ptr<platform::engine::Engine> engine_;
};

// Puts a camera and the renderer under test on one scene object. SetUp opens no session, so each
// test chooses when OpenSession or BringTo is called.
class BackGroundRendererTest : public SceneSdkFixture {
 protected:
  void SetUp() override {
    SceneSdkFixture::SetUp();
    auto object = SceneObject::Create("ARCamera");
    camera_ = &object->AddComponent<Camera>();
    // The planes get explicit values because the expected projection is computed from the same
    // pair, 0.2 and 150. Changing them here means changing them in the running-session test too.
    camera_->nearClipPlane = 0.2f;
    camera_->farClipPlane = 150.0f;
    renderer_ = &object->AddComponent<BackGroundRenderer>();
    material_ = std::make_shared<Material>(platform::render::CpuShaders::kCameraBackground);
    // The fixture shares this material with the renderer, so tests can read back what a frame
    // wrote into it.
    renderer_->BackGroundMaterial = material_;
  }

  // Create, configure, resume, camera texture and a portrait display, as a session driver opens it.
  void OpenSession() {
    // The session has to exist before it can be configured, and it is resumed before the texture
    // and display geometry are set. No update happens here: the session turns RUNNING with the
    // first Frame() after this call.
    ARSession::CreateSession();
    ARSession::Config(config_);
    ARSession::Resume();
    ARSession::SetCameraTextureNameAuto();
    ARSession::SetDisplayGeometryForVideoMode(ScreenOrientation::Portrait, 1080, 1920);
  }

  static std::array<float, 8> EngineUvs() {
    // The expected coordinates come straight from ARFrame and bypass the renderer. They reflect
    // the display geometry at the time of the call, so call this after the frame that applies a
    // new geometry. The eight floats are four corners with two coordinates each.
    const std::vector<float> quad(BackGroundRenderer::QUAD_TEXCOORDS.begin(),
                                  BackGroundRenderer::QUAD_TEXCOORDS.end());
    return ARFrame::GetTransformDisplayUvCoords(quad);
  }

  // The eight values are packed four to a vector: t[0] to t[3] hold corners one and two, t[4] to
  // t[7] corners three and four. The comparison is exact because the renderer should pass the
  // numbers on without further arithmetic.
  void ExpectMaterialUvs(const std::array<float, 8>& t, const std::string& when) const {
    EXPECT_EQ(material_->GetVector("_UvLeftTopBottom"), Vector4(t[0], t[1], t[2], t[3]))
        << "the first two corners' coordinates go to _UvLeftTopBottom " << when;
    EXPECT_EQ(material_->GetVector("_UvRightTopBottom"), Vector4(t[4], t[5], t[6], t[7]))
        << "the last two corners' coordinates go to _UvRightTopBottom " << when;
  }

  // Non-owning pointers to components on the scene object from SetUp. They must not be used once
  // TearDown has destroyed the engine.
  Camera* camera_ = nullptr;
  BackGroundRenderer* renderer_ = nullptr;
  std::shared_ptr<Material> material_;
};

TEST_F(BackGroundRendererTest, NothingChangesBeforeTheSessionRuns) {
  struct Case {
    const char* name;
    ARSessionStatus status;
  };
  const Case cases[] = {
      {"stopped", ARSessionStatus::STOPPED},
      {"created", ARSessionStatus::INIT},
      {"resumed, no frame yet", ARSessionStatus::RESUMED},
  };
  // The cases share one renderer and one material, which are not reset in between. A property
  // written too early in one case would therefore fail the later cases as well.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BringTo(c.status);
    // Naming the texture rules out a missing name as the reason why _MainTex stays unset; what
    // remains is the session status. A stopped session has nothing to name a texture on.
    if (c.status != ARSessionStatus::STOPPED) ARSession::SetCameraTextureNameAuto();
    // A position away from the origin makes an unwanted move visible, even one back to a zero
    // pose.
    renderer_->transform().SetPositionAndRotation(Vector3(1, 2, 3), platform::engine::Quaternion::identity());
    // Engine frames run without a session update, because an update would take the resumed session
    // to RUNNING and spoil the third case.
    for (int i = 0; i < 3; ++i)
      Frame(/*updateSession=*/false);
    EXPECT_FALSE(material_->HasProperty("_MainTex")) << "no texture is set before the session runs";
    EXPECT_FALSE(material_->HasProperty("_UvLeftTopBottom")) << "no coordinates before the session runs";
    EXPECT_FALSE(material_->HasProperty("_UvRightTopBottom")) << "no coordinates before the session runs";
    EXPECT_EQ(renderer_->transform().position(), Vector3(1, 2, 3)) << "the camera is not moved";
    EXPECT_FALSE(camera_->hasCustomProjection()) << "the projection is not touched";
    EXPECT_EQ(renderer_->backgroundRenderer(), nullptr) << "the drawer comes with the first drawn frame";
  }
}

TEST_F(BackGroundRendererTest, RunningSessionDrawsTheCameraImageAtTheTrackedPose) {
  OpenSession();
  Frame();
  // These two are assertions that end the test: without a running session and a real texture, the
  // comparison of _MainTex below could pass with null on both sides.
  ASSERT_EQ(ARSession::SessionStatus(), ARSessionStatus::RUNNING);
  ASSERT_NE(ARFrame::CameraTexture(), nullptr);

  EXPECT_EQ(material_->GetTexture("_MainTex"), ARFrame::CameraTexture())
      << "the material shows the engine's camera texture";
  const std::array<float, 8> uvs = EngineUvs();
  // Guards the next check. If the transform left the quad as it was, a renderer that never
  // transformed its coordinates would pass too.
  EXPECT_NE(uvs, BackGroundRenderer::QUAD_TEXCOORDS) << "a portrait display turns the sensor image";
  EXPECT_EQ(renderer_->transformedUVCoords(), uvs) << "the display geometry set at opening is applied";
  ExpectMaterialUvs(uvs, "in the first frame");

  // Read after the frame, without another update, so this is the same pose the renderer saw while
  // the frame ran.
  const Pose pose = ARFrame::GetPose();
  EXPECT_EQ(renderer_->transform().position(), pose.position) << "the camera sits at the tracked pose";
  EXPECT_EQ(renderer_->transform().rotation(), pose.rotation) << "the camera turns with the tracked pose";
  ASSERT_TRUE(camera_->hasCustomProjection());
  EXPECT_EQ(camera_->projectionMatrix(), ARSession::GetProjectionMatrix(0.2f, 150.0f))
      << "the engine's projection for the camera's own near and far planes";

  // The address is kept and compared again after five more frames; a drawer built anew while the
  // old one still lives would have a different address.
  const platform::render::CameraBackgroundDrawer* drawer = renderer_->backgroundRenderer();
  ASSERT_NE(drawer, nullptr) << "the first drawn frame creates the drawer";
  EXPECT_EQ(drawer->camera(), camera_) << "the drawer draws behind this camera";
  EXPECT_EQ(drawer->backgroundMaterial(), material_) << "the drawer draws this material";

  for (int i = 0; i < 5; ++i)
    Frame();
  EXPECT_EQ(renderer_->backgroundRenderer(), drawer) << "the drawer is created once";
  EXPECT_EQ(renderer_->transform().position(), ARFrame::GetPose().position) << "the pose follows each frame";
}

TEST_F(BackGroundRendererTest, DisplayRotationRecomputesTheCoordinatesOnce) {
  OpenSession();
  Frame();
  // Copied by value, so the portrait numbers stay available after the renderer overwrites its own
  // in the next frame.
  const std::array<float, 8> portrait = renderer_->transformedUVCoords();

  // Width and height are swapped along with the orientation. The session keeps running; nothing is
  // paused or configured again for a rotation.
  ARSession::SetDisplayGeometryForVideoMode(ScreenOrientation::LandscapeLeft, 1920, 1080);
  Frame();
  const std::array<float, 8> landscape = EngineUvs();
  // If both orientations gave the same numbers, the checks below could not tell recomputed
  // coordinates from stale ones.
  EXPECT_NE(landscape, portrait) << "the stand-in turns the image differently in landscape";
  EXPECT_EQ(renderer_->transformedUVCoords(), landscape) << "the first frame after a rotation recomputes";
  ExpectMaterialUvs(landscape, "after the rotation");

  // The geometry stays the same over these frames, so neither the stored coordinates nor the
  // material's vectors may drift, for instance by transforming an already transformed result.
  for (int i = 0; i < 3; ++i)
    Frame();
  EXPECT_EQ(renderer_->transformedUVCoords(), landscape) << "later frames keep the recomputed coordinates";
  ExpectMaterialUvs(landscape, "in later frames");
}

TEST_F(BackGroundRendererTest, PausedSessionFreezesTheBackground) {
  OpenSession();
  Frame();
  ARSession::Pause();
  // One running frame has already set pose and texture, so both are overwritten with markers: (4,
  // 5, 6) and a null texture. If the paused renderer still wrote, the next frame would replace
  // them.
  renderer_->transform().SetPositionAndRotation(Vector3(4, 5, 6), platform::engine::Quaternion::identity());
  material_->SetTexture("_MainTex", nullptr);
  Frame(/*updateSession=*/false);
  EXPECT_EQ(renderer_->transform().position(), Vector3(4, 5, 6)) << "only a running session moves the camera";
  EXPECT_EQ(material_->GetTexture("_MainTex"), nullptr) << "only a running session sets the texture";
}

TEST_F(BackGroundRendererTest, WithoutMaterialNothingIsDrawn) {
  // The renderer's reference is dropped before the first frame, so no drawer exists yet. The
  // session then runs normally, which leaves the missing material as the reason that nothing
  // happens.
  renderer_->BackGroundMaterial.reset();
  OpenSession();
  for (int i = 0; i < 3; ++i)
    Frame();
  EXPECT_EQ(renderer_->backgroundRenderer(), nullptr) << "no material, no drawer";
  EXPECT_FALSE(camera_->hasCustomProjection()) << "no material, nothing is touched";
}

// Uses the base scene fixture because the object with its components comes from data here and not
// from SetUp.
TEST_F(SceneSdkFixture, SceneDataCarriesTheBackgroundAndTheLight) {
  // The tree names component types by text, so the types must be registered before Build is
  // called.
  platform::render::RenderComponentTypes::Register();
  BackGroundRenderer::RegisterType();
  AREnvironmentalLight::RegisterType();
  BackGroundRenderer::RegisterType();  // again: harmless
  // In this brace notation a list made up of pairs that start with a string becomes a JSON object,
  // and other lists become arrays. "components" is therefore an array of three objects; removing a
  // seemingly spare pair of braces changes that shape.
  const nlohmann::ordered_json tree = {
      {"name", "ARCamera"},
      {"components",
       {{{"type", "Camera"}},
        {{"type", "BackGroundRenderer"}, {"fields", {{"BackGroundMaterial", "Vessa/CameraBackground"}}}},
        {{"type", "AREnvironmentalLight"}}}}};
  auto object = platform::engine::SceneData::Build(tree);
  ASSERT_TRUE(object);
  auto* renderer = object->GetComponent<BackGroundRenderer>();
  ASSERT_NE(renderer, nullptr) << "the scene's background renderer is built from data";
  ASSERT_NE(renderer->BackGroundMaterial, nullptr);
  EXPECT_EQ(renderer->BackGroundMaterial->shaderName(), "Vessa/CameraBackground")
      << "material by shader name";
  EXPECT_NE(object->GetComponent<AREnvironmentalLight>(), nullptr);

  // 0.699 over the reference 0.466 gives the 1.5 expected at the end. The scenario is loaded
  // before the session is brought up, and the single frame below serves both the background and
  // the light.
  LoadEngineScenario(R"({"engine": {"lightIntensity": 0.699}})");
  BringTo(ARSessionStatus::RUNNING);
  ARSession::SetCameraTextureNameAuto();
  Frame();
  ASSERT_NE(renderer->backgroundRenderer(), nullptr);
  EXPECT_EQ(renderer->backgroundRenderer()->camera(), object->GetComponent<Camera>())
      << "the data scene's camera gets the camera image";
  EXPECT_NEAR(platform::render::ShaderRegistry::Instance().globals().GetFloat("_GlobalLightEstimation"), 1.5f,
              1e-5f);
}

class EnvironmentalLightTest : public SceneSdkFixture {
 protected:
  void SetUp() override {
    SceneSdkFixture::SetUp();
    // The light component sits on an object of its own with no camera, so the estimate does not
    // depend on a background renderer.
    SceneObject::Create("Light")->AddComponent<AREnvironmentalLight>();
  }
  // Returns a reference to the registry's shared values, so a test can both plant a marker and
  // read the result.
  static platform::render::ShaderProperties& Globals() {
    return platform::render::ShaderRegistry::Instance().globals();
  }
};

TEST_F(EnvironmentalLightTest, ValidEstimateBecomesTheGlobalLightValue) {
  struct Case {
    float intensity;
    float expected;
  };
  // The expected value is intensity / 0.466: 0.233 gives 0.5 and 0.932 gives 2. Zero is a valid
  // estimate as well and must be written as 0, not skipped.
  const Case cases[] = {{0.466f, 1.0f}, {0.233f, 0.5f}, {0.932f, 2.0f}, {0.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.intensity);
    LoadEngineScenario(R"({"engine": {"lightIntensity": )" + std::to_string(c.intensity) + "}}");
    BringTo(ARSessionStatus::RUNNING);
    // No case expects -7, so a frame that fails to write is caught. This matters most for the zero
    // case, where an untouched value might otherwise look right.
    Globals().SetFloat(AREnvironmentalLight::kGlobalLightEstimation, -7.0f);
    Frame();
    EXPECT_NEAR(Globals().GetFloat(AREnvironmentalLight::kGlobalLightEstimation), c.expected, 1e-5f)
        << "the global value is the pixel intensity over 0.466";
  }
}

TEST_F(EnvironmentalLightTest, InvalidEstimateKeepsTheGlobalValue) {
  struct Case {
    const char* name;
    const char* scenario;
    ARSessionStatus status;
    // False for the stopped and the resumed case, which must stay in that state; true for the last
    // one, which needs an updated frame whose tracking state is PAUSED.
    bool updateSession;
  };
  // The three cases cover different reasons for an invalid estimate: no session, a session without
  // a frame, and a running session whose engine is not tracking from frame 0 on.
  const Case cases[] = {
      {"session stopped", R"({"engine": {}})", ARSessionStatus::STOPPED, false},
      {"session resumed, no frame", R"({"engine": {}})", ARSessionStatus::RESUMED, false},
      {"engine not tracking", R"({"engine": {"tracking": [{"from": 0, "state": "PAUSED"}]}})",
       ARSessionStatus::RUNNING, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadEngineScenario(c.scenario);
    BringTo(c.status);
    // Set after BringTo, so nothing done while reaching the state can overwrite the marker. It is
    // compared exactly, since an untouched float keeps its value bit for bit.
    Globals().SetFloat(AREnvironmentalLight::kGlobalLightEstimation, 0.75f);
    Frame(c.updateSession);
    EXPECT_EQ(Globals().GetFloat(AREnvironmentalLight::kGlobalLightEstimation), 0.75f)
        << "an invalid estimate leaves the global value as it was";
  }
}

}  // namespace
}  // namespace sdk_test
