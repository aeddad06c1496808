// The sample background renderer on the background camera against the tracking-engine stand-in: the fade
// timeline (black screen, cosine fade-in, camera image), the return to black when the session or the
// component is disabled, the session driver's enabled event, the transition icon, the camera image at the
// tracked pose once it shows, and the virtual-world camera hidden while the session is not Tracking.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/SceneData.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/CpuShaders.h"
#include "platform/render/Material.h"
#include "platform/render/RenderComponentTypes.h"
#include "platform/render/Texture2D.h"
#include "sdk/ARFrame.h"
#include "session/VireSampleBackgroundRenderer.h"
#include "session/VireSessionManager.h"
#include "tests/session/SessionFixture.h"
#include "world/PanoramaControl.h"

namespace session_test {
namespace {

using State = VireSampleBackgroundRenderer::BackgroundTransitionState;
using platform::engine::Vector3;
using platform::engine::Vector4;
using platform::render::Camera;
using platform::render::Material;

// Runs a real VireSampleBackgroundRenderer in simulated 1/8 s frames and reads the outcome back
// from its state, the material's properties and the camera. Tests that reach the camera image add
// a data provider and open the session first, then call AddRenderer, then enable the session
// through the handler or the driver's event, and then let Frame() move the fade along. The flags
// session_enabled and isActive are static and outlive a test, so both SetUp and TearDown clear
// them. The two static helpers, _TextureTransform and _CosineLerp, are also checked directly with
// tables of values.
class SampleBackgroundRendererTest : public SessionFixture {
 protected:
  // Frames of 1/8 s: the state times (0.5 s) fall exactly on frame boundaries.
  static constexpr double kFrame = 0.125;

  // The base set-up comes first because engine_ is used right after it. The frame time is fixed
  // before the host starts, so the frames that follow have the same length whatever the speed of
  // the machine.
  void SetUp() override {
    SessionFixture::SetUp();
    VireSessionManager::session_enabled = false;
    PanoramaControl::isActive = false;
    // 0.125 is a power of two and has an exact floating-point value, so four frames add up to
    // exactly 0.5 with no rounding error. A step such as 0.1 would make the frame in which a state
    // changes depend on rounding.
    engine_->clock().SetSimulatedFrameTime(kFrame);
    StartHost();
  }
  void TearDown() override {
    VireSessionManager::session_enabled = false;
    PanoramaControl::isActive = false;
    SessionFixture::TearDown();
  }

  // The background camera with the renderer (enabled when added) and the camera-image material.
  void AddRenderer(bool withMaterial = true) {
    auto object = SceneObject::Create("ARCamera");
    camera_ = &object->AddComponent<Camera>();
    object->SetActive(false);  // the material is set in the scene before the renderer is enabled
    renderer_ = &object->AddComponent<VireSampleBackgroundRenderer>();
    if (withMaterial) {
      material_ = std::make_shared<Material>(platform::render::CpuShaders::kCameraBackground);
      renderer_->BackgroundMaterial = material_;
    }
    // Activating the object is what enables the renderer, with BackgroundMaterial already in
    // place. If the object stayed active throughout, the renderer would be enabled inside
    // AddComponent, before the material could be assigned, and would report it as missing.
    object->SetActive(true);
  }

  float Brightness() const { return material_->GetFloat("_Brightness"); }

  Camera* camera_ = nullptr;
  VireSampleBackgroundRenderer* renderer_ = nullptr;
  std::shared_ptr<Material> material_;
};

// Walks the whole fade one frame at a time and checks four things that must change together: the
// state, the brightness, the presence of the camera texture and the refresh flag of the virtual
// camera.
TEST_F(SampleBackgroundRendererTest, FadeTimelineAfterTheSessionIsEnabled) {
  AddProvider();
  OpenSession();
  AddRenderer();
  renderer_->_OnSessionSetEnabled(true);  // enabled at time 0
  EXPECT_TRUE(VireSessionManager::session_enabled) << "the handler sets the session manager's flag";

  // Frame k ends at k/8 s. Black until the state time passes 0.5 s, then the fade's cosine curve over
  // 0.5 s, then the camera image.
  struct Step {
    State state;
    float brightness;
  };
  // The curve is cos((t / 0.5 - 1) * pi / 2) for a time t in the fading state. At t = 0.125 the
  // factor is -0.75, which gives about 0.383; t = 0.25 gives about 0.707 and t = 0.375 about
  // 0.924. The rise is steep at first and flattens towards 1.
  const float c1 = std::cos(-0.75f * 1.5707964f), c2 = std::cos(-0.5f * 1.5707964f),
              c3 = std::cos(-0.25f * 1.5707964f);
  // A state ends only when its time exceeds 0.5 s. After frame 4 the black screen has lasted
  // exactly 0.5 s and stays; frame 5 switches to the fade, whose own time starts at 0, hence
  // brightness 0. Frame 9 reaches 0.5 s of fading and brightness 1 but is still FadingIn, and
  // frame 10 is the first with CameraImage. That is why other tests run 10 frames to get there.
  const std::vector<Step> timeline = {
      {State::BlackScreen, 0}, {State::BlackScreen, 0}, {State::BlackScreen, 0}, {State::BlackScreen, 0},
      {State::FadingIn, 0},    {State::FadingIn, c1},   {State::FadingIn, c2},   {State::FadingIn, c3},
      {State::FadingIn, 1},    {State::CameraImage, 1}, {State::CameraImage, 1}, {State::CameraImage, 1},
  };
  for (std::size_t k = 0; k < timeline.size(); ++k) {
    SCOPED_TRACE("frame " + std::to_string(k + 1));
    Frame();
    EXPECT_EQ(renderer_->transitionState(), timeline[k].state) << "one state change per step, after 0.5 s";
    EXPECT_NEAR(Brightness(), timeline[k].brightness, 1e-5f) << "brightness follows the fade";
    const bool black = timeline[k].state == State::BlackScreen;
    EXPECT_EQ(material_->HasProperty("_MainTex"), !black) << "the camera image is set only after the black";
    EXPECT_EQ(renderer_->refreshVireCamera(), !black) << "the virtual camera is refreshed only when drawn";
  }
  EXPECT_EQ(material_->GetTexture("_MainTex"), OrvaneARSDK::ARFrame::CameraTexture());
}

// Checks the values handed over for drawing once the fade is over: texture coordinates and
// projection from the data provider, the pose from ARFrame, and the link between the drawer, the
// camera and the material.
TEST_F(SampleBackgroundRendererTest, ShowsTheCameraImageAtTheTrackedPose) {
  AddProvider();
  OpenSession();
  AddRenderer();
  renderer_->_OnSessionSetEnabled(true);
  for (int i = 0; i < 10; ++i)
    Frame();
  ASSERT_EQ(renderer_->transitionState(), State::CameraImage);

  const Virelia::Trevane::SlamDisplayUvCoords uv = provider_->GetTextureDisplayUvs();
  // One vector carries two corners: x and y hold the left corner, z and w the right one. The
  // bottom pair below is packed the same way, so a change of this order has to be made in both
  // vectors and in whatever reads them.
  EXPECT_EQ(material_->GetVector("_UvTopLeftRight"),
            Vector4(uv.TopLeft.x, uv.TopLeft.y, uv.TopRight.x, uv.TopRight.y))
      << "the top corners' coordinates of the data provider";
  EXPECT_EQ(material_->GetVector("_UvBottomLeftRight"),
            Vector4(uv.BottomLeft.x, uv.BottomLeft.y, uv.BottomRight.x, uv.BottomRight.y))
      << "the bottom corners' coordinates of the data provider";
  const OrvaneARSDK::Pose pose = OrvaneARSDK::ARFrame::GetPose();
  EXPECT_EQ(renderer_->transform().position(), pose.position) << "the camera object sits at the tracked pose";
  EXPECT_EQ(renderer_->transform().rotation(), pose.rotation);
  // The flag is asserted before the matrix is compared, so that the comparison below concerns a
  // projection set by the renderer and not the one the camera computes for itself.
  ASSERT_TRUE(camera_->hasCustomProjection());
  EXPECT_EQ(camera_->projectionMatrix(), provider_->GetProjectionMatrix())
      << "the data provider's projection";

  const platform::render::CameraBackgroundDrawer* drawer = renderer_->backgroundRenderer();
  ASSERT_NE(drawer, nullptr);
  EXPECT_EQ(drawer->camera(), camera_) << "the image is drawn behind the renderer's own camera";
  EXPECT_EQ(drawer->backgroundMaterial(), material_);
}

// Disabling has no fade-out: state, brightness and refresh flag are all checked before another
// frame runs, so the handler itself has to reset them.
TEST_F(SampleBackgroundRendererTest, SessionDisabledShowsBlackAtOnce) {
  AddProvider();
  OpenSession();
  AddRenderer();
  renderer_->_OnSessionSetEnabled(true);
  for (int i = 0; i < 10; ++i)
    Frame();
  ASSERT_EQ(renderer_->transitionState(), State::CameraImage);
  ASSERT_FLOAT_EQ(Brightness(), 1.0f);

  renderer_->_OnSessionSetEnabled(false);
  EXPECT_FALSE(VireSessionManager::session_enabled) << "the handler clears the session manager's flag";
  EXPECT_EQ(renderer_->transitionState(), State::BlackScreen) << "disabling the session drops to black";
  EXPECT_FLOAT_EQ(Brightness(), 0.0f) << "black at once, without waiting for the next frame";
  EXPECT_FALSE(renderer_->refreshVireCamera());

  // These ten frames last 1.25 s, well over the 0.5 s of the black screen. They show that time
  // passing does not start a fade while the session is disabled.
  for (int i = 0; i < 10; ++i)
    Frame();
  EXPECT_EQ(renderer_->transitionState(), State::BlackScreen) << "black while the session stays disabled";

  renderer_->_OnSessionSetEnabled(true);
  // The 1.25 s spent disabled must not count towards the new black screen. Four frames bring its
  // time to exactly 0.5 s, which is not yet past the limit, and the fifth frame below starts the
  // fade.
  for (int i = 0; i < 4; ++i) {
    Frame();
    EXPECT_EQ(renderer_->transitionState(), State::BlackScreen)
        << "the black screen lasts its 0.5 s again after the session is enabled anew";
  }
  Frame();
  EXPECT_EQ(renderer_->transitionState(), State::FadingIn);
}

// Raises the driver's event instead of calling the handler, so the renderer's subscription is
// tested too. The subscription lasts only while the component is enabled, and the last step shows
// that an event raised after disabling is not heard.
TEST_F(SampleBackgroundRendererTest, FollowsTheSessionDriversEnabledEvent) {
  AddProvider();
  OpenSession();
  AddRenderer();
  Virelia::Trevane::TrevaneSession::OnSessionSetEnabled.Raise(true);
  EXPECT_TRUE(renderer_->sessionEnabled()) << "the renderer hears the driver's enabled event";
  for (int i = 0; i < 10; ++i)
    Frame();
  EXPECT_EQ(renderer_->transitionState(), State::CameraImage);

  // A renderer enabled after the session was opened starts as enabled.
  renderer_->SetEnabled(false);
  // No event is raised between disabling and enabling here, so the renderer cannot learn the
  // session's state from one. It has to take it from the session already opened by OpenSession.
  renderer_->SetEnabled(true);
  EXPECT_TRUE(renderer_->sessionEnabled()) << "a session opened earlier counts as enabled";

  renderer_->SetEnabled(false);
  Virelia::Trevane::TrevaneSession::OnSessionSetEnabled.Raise(false);
  // Two rules meet here: the false event does not arrive, and disabling the component does not
  // itself clear the flag. The value therefore stays true from the last time the renderer was
  // enabled.
  EXPECT_TRUE(renderer_->sessionEnabled()) << "a disabled renderer no longer listens";
}

// Disabling has to undo what the renderer did to the camera, which lives on without it: the custom
// projection is removed and the drawer is detached, while the drawer object itself is kept for the
// next enabling.
TEST_F(SampleBackgroundRendererTest, DisablingTheComponentRestoresTheCamera) {
  AddProvider();
  OpenSession();
  AddRenderer();
  renderer_->_OnSessionSetEnabled(true);
  for (int i = 0; i < 10; ++i)
    Frame();
  ASSERT_TRUE(camera_->hasCustomProjection());

  renderer_->SetEnabled(false);
  EXPECT_EQ(renderer_->transitionState(), State::BlackScreen);
  EXPECT_FLOAT_EQ(renderer_->currentStateElapsed(), 0.0f);
  EXPECT_FALSE(camera_->hasCustomProjection()) << "the camera's own projection is back";
  const platform::render::CameraBackgroundDrawer* drawer = renderer_->backgroundRenderer();
  ASSERT_NE(drawer, nullptr);
  EXPECT_EQ(drawer->camera(), nullptr) << "the camera's standard background is back";
  // Looks from the camera's side as well: the drawer no longer names the camera, and the lookup by
  // camera no longer finds a drawer.
  EXPECT_TRUE(platform::render::CameraBackgroundDrawer::For(*camera_).empty());

  renderer_->SetEnabled(true);
  // The pointer taken before enabling is compared with the one now, so enabling reattaches the
  // same drawer and does not create a second one.
  EXPECT_EQ(renderer_->backgroundRenderer(), drawer) << "the drawer is kept";
  EXPECT_EQ(drawer->camera(), camera_) << "enabled again, it draws behind the camera again";
  Frame();
  EXPECT_EQ(renderer_->transitionState(), State::BlackScreen) << "and starts from the black screen";
}

// Runs without opening the session, so the renderer stays on the black screen, where the icon's
// transform is already set by the first frame.
TEST_F(SampleBackgroundRendererTest, TransitionIconIsCentredAtItsPixelSize) {
  AddProvider();
  AddRenderer();
  const std::shared_ptr<platform::render::Texture2D>& icon = renderer_->transitionImageTexture();
  ASSERT_NE(icon, nullptr) << "the built-in icon is loaded when the renderer is enabled";
  EXPECT_GT(icon->width(), 0);
  EXPECT_EQ(material_->GetTexture("_TransitionIconTex"), icon);

  Frame();
  const auto& screen = engine_->screen();
  const float sw = float(screen.width()), sh = float(screen.height());
  const float tw = float(icon->width()), th = float(icon->height());
  // The vector holds scale and offset for x, then scale and offset for y. A screen coordinate u
  // becomes u * sw / tw + (tw - sw) / (2 * tw), which maps 0.5 to 0.5 for any sizes and so keeps
  // the icon centred.
  EXPECT_EQ(material_->GetVector("_TransitionIconTexTransform"),
            Vector4(sw / tw, (tw - sw) / (2 * tw), sh / th, (th - sh) / (2 * th)))
      << "screen coordinates map onto the icon shown at its size in the middle of the screen";
  EXPECT_FLOAT_EQ(Brightness(), 0.0f) << "black while the session is not enabled";

  struct Case {
    int sw, sh, tw, th;
    Vector4 expected;
  };
  // In the second case a 1080 pixel wide screen and a 540 pixel icon give scale 2 and offset -0.5:
  // u = 0.25 maps to 0 and u = 0.75 to 1, so the icon covers the middle 540 pixels. In the third
  // the icon is wider than the screen: u = 0 maps to 0.25 and u = 1 to 0.75, so only its middle
  // half is visible across.
  const Case cases[] = {
      {100, 100, 100, 100, Vector4(1, 0, 1, 0)},
      {1080, 1920, 540, 960, Vector4(2, -0.5f, 2, -0.5f)},
      {50, 200, 100, 100, Vector4(0.5f, 0.25f, 2, -0.5f)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VireSampleBackgroundRenderer::_TextureTransform(c.sw, c.sh, c.tw, c.th), c.expected)
        << c.sw << "x" << c.sh << " screen, " << c.tw << "x" << c.th << " icon";
  }
}

TEST_F(SampleBackgroundRendererTest, CosineLerpRisesFromZeroToOne) {
  struct Case {
    float elapsed, expected;
  };
  // The inputs cover a time before the start, both ends, the middle and a time beyond the
  // duration. In the middle, 0.25 of 0.5 s gives cos(-pi / 4), about 0.707, which tells this curve
  // from a linear one with 0.5.
  const Case cases[] = {
      {-1.0f, 0.0f}, {0.0f, 0.0f}, {0.25f, std::cos(-0.5f * 1.5707964f)}, {0.5f, 1.0f}, {2.0f, 1.0f}};
  for (const Case& c : cases) {
    EXPECT_NEAR(VireSampleBackgroundRenderer::_CosineLerp(c.elapsed, 0.5f), c.expected, 1e-6f)
        << "elapsed " << c.elapsed << " clamps to 0..0.5 s";
  }
}

// Goes through the failures in the order in which the set-up meets them. The material is missing
// from the start; StartRender is then called by hand, before any provider exists, to reach the
// second error.
TEST_F(SampleBackgroundRendererTest, MissingMaterialOrProviderIsReported) {
  AddRenderer(/*withMaterial=*/false);
  EXPECT_TRUE(LoggedStartingWith("ArCameraBackground:: No material assigned.", LogType::Error))
      << "a missing material is reported when the renderer is enabled";
  EXPECT_EQ(renderer_->camera(), nullptr) << "the set-up stops at the missing material";
  renderer_->StartRender();
  EXPECT_TRUE(LoggedStartingWith("data provider is null", LogType::Error))
      << "a shader update without a data provider is reported";
  AddProvider();
  // With provider, session and enough frames for the camera image all present, the material is the
  // one thing still missing, so it alone accounts for the refresh flag staying false.
  OpenSession();
  renderer_->_OnSessionSetEnabled(true);
  for (int i = 0; i < 10; ++i)
    Frame();
  EXPECT_FALSE(renderer_->refreshVireCamera()) << "nothing is drawn without a material";
}

TEST_F(SampleBackgroundRendererTest, SceneDataSetsTheMaterialBeforeTheRendererStarts) {
  // The component types must be registered before Build, because the tree names them only by
  // strings. The material is given by its shader name too and becomes a Material object in the
  // renderer's field.
  platform::render::RenderComponentTypes::Register();
  VireSampleBackgroundRenderer::RegisterType();
  const nlohmann::ordered_json tree = {
      {"name", "ARCamera"},
      {"components",
       {{{"type", "Camera"}},
        {{"type", "VireSampleBackgroundRenderer"},
         {"fields", {{"BackgroundMaterial", platform::render::CpuShaders::kCameraBackground}}}}}}};
  auto object = platform::engine::SceneData::Build(tree);
  ASSERT_TRUE(object);
  auto* renderer = object->GetComponent<VireSampleBackgroundRenderer>();
  ASSERT_NE(renderer, nullptr);
  EXPECT_FALSE(LoggedStartingWith("ArCameraBackground:: No material assigned.", LogType::Error))
      << "the scene's material is there when the renderer is enabled";
  ASSERT_NE(renderer->backgroundRenderer(), nullptr);
  EXPECT_EQ(renderer->backgroundRenderer()->camera(), object->GetComponent<Camera>());
  EXPECT_EQ(renderer->BackgroundMaterial->shaderName(), platform::render::CpuShaders::kCameraBackground);
}

TEST_F(SampleBackgroundRendererTest, VirtualCameraIsHiddenUnlessTracking) {
  auto vireObject = SceneObject::Create("VireCamera");
  vireObject->AddComponent<Camera>();
  vireObject->AddComponent<VireCameraCom>();
  AddProvider();
  OpenSession();
  AddRenderer();

  renderer_->_OnSessionSetEnabled(true);
  // Three frames end at 0.375 s, still within the black screen, so no image is drawn and the
  // object keeps its active state.
  for (int i = 0; i < 3; ++i)
    Frame();
  EXPECT_TRUE(vireObject->activeSelf()) << "frames without a drawn image leave the virtual camera alone";

  // Frames 4 to 6 cross into the fade, which starts in frame 5. From then on the image is drawn
  // and the virtual camera is refreshed, which hides it here.
  for (int i = 0; i < 3; ++i)
    Frame();
  ASSERT_TRUE(renderer_->refreshVireCamera());
  EXPECT_FALSE(vireObject->activeSelf()) << "no session manager in Tracking: the virtual camera is hidden";

  // The object is made active again by hand. Otherwise it would still be hidden from the earlier
  // frames and the check below would pass whatever the panorama did.
  vireObject->SetActive(true);
  PanoramaControl::isActive = true;
  Frame();
  EXPECT_FALSE(vireObject->activeSelf()) << "an open panorama hides the virtual camera";
  ASSERT_NE(PanoramaControl::Instance(), nullptr);
  ASSERT_TRUE(PanoramaControl::Instance()->m_Camera) << "the viewer's template holds its camera";
  // Quaternion products do not commute, so the order matters: the roll for the screen orientation
  // is the right-hand factor, combined with the tracked rotation on its left.
  const auto expected =
      OrvaneARSDK::ARFrame::GetPose().rotation *
      platform::engine::Quaternion::AngleAxis(
          PanoramaControl::RollFor(platform::engine::Engine::Current().screen().currentOrientation()),
          platform::engine::Vector3::forward());
  const auto turned = PanoramaControl::Instance()->m_Camera->transform().rotation();
  // A quaternion and its negative describe the same rotation, hence the absolute value of the dot
  // product. The product is the cosine of half the angle between the two, so 0.9999 allows a
  // difference of about 1.6 degrees.
  EXPECT_GT(std::abs(platform::engine::Quaternion::Dot(turned, expected)), 0.9999f)
      << "the open panorama turns with the tracked pose, rolled for the screen";
}

}  // namespace
}  // namespace session_test
