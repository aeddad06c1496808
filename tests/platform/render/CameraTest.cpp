// Cameras: projection and conversions, rendering on demand and in the frame, after-render image hooks,
// background drawers and what a render records.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraBackgroundDrawer.h"
#include "platform/render/CpuShaders.h"
#include "platform/render/ExternalTextureRegistry.h"
#include "platform/render/Graphics.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderTexturePool.h"
#include "platform/render/ShaderRegistry.h"
#include "platform/render/Texture2D.h"

namespace platform::render {
namespace {

using platform::engine::Color;
using platform::engine::Engine;
using platform::engine::Quaternion;
using platform::engine::SceneObject;
using platform::engine::Vector3;

// An image effect: records what it was given and writes the source through a tint into the destination.
class TintEffect : public platform::engine::Component {
 public:
  // Set per effect, so that each hook leaves its own mark in the picture; the default white leaves
  // the colours as they were.
  Color tint{1, 1, 1, 1};
  // A log owned by the test and shared by several effects, each adding its object's name when its
  // hook runs; null turns the logging off. The vector must outlive the frames in which the effect
  // renders.
  std::vector<std::string>* order = nullptr;
  int calls = 0;
  // Bare addresses, not owned. The tests compare them to see which picture one hook handed to the
  // next and whether the camera's own target was the last one written.
  RenderTexture* lastSource = nullptr;
  RenderTexture* lastDestination = nullptr;
  // A copy taken during the call, so the test can check the source as the hook saw it, whatever
  // happens to that picture afterwards.
  Rgba sourcePixel{};

  void OnRenderImage(RenderTexture& source, RenderTexture& destination) override {
    ++calls;
    lastSource = &source;
    lastDestination = &destination;
    // One corner pixel stands for the whole picture, because the tests that check it fill the
    // source with a single clear colour.
    sourcePixel = source.pixels().Read(0, 0);
    if (order) order->push_back(gameObject().name());
    Material m(Shader::Find(ShaderRegistry::kTint));
    m.SetColor("_Color", tint);
    Graphics::Blit(&source, &destination, m);
  }
};

// A component on the camera's object without an image hook.
class Bystander : public platform::engine::Component {};

// An image hook that looks at the picture and writes nothing (it leaves the picture as it was).
class Onlooker : public platform::engine::Component {
 public:
  // Compared as an address and not read through: equal addresses mean that the same pixel storage
  // was passed on, which equal colours alone could not show.
  const std::uint8_t* seen = nullptr;  // where the source's pixels lay
  void OnRenderImage(RenderTexture& source, RenderTexture& destination) override {
    (void)destination;
    seen = source.pixels().data();
  }
};

// The fixture builds a new engine for each test, while the texture pool and the shader registry
// are singletons that outlive it. TearDown therefore empties those two, and does so before the
// engine member is destroyed.
class CameraTest : public ::testing::Test {
 protected:
  void TearDown() override {
    RenderTexturePool::Instance().Clear();
    // Tests register shaders of their own by name, such as Test/OnePixel; the reset keeps them
    // from reaching the next test.
    ShaderRegistry::Instance().Reset();
  }

  // The local handle ends with this function while callers go on using the returned reference, so
  // the camera's object has to be kept alive by the engine rather than by the test. The name
  // matters too: SceneObject::Find and the effects' order log go by it.
  Camera& MakeCamera(const std::string& name) {
    auto obj = SceneObject::Create(name);
    return obj->AddComponent<Camera>();
  }

  Engine engine;
};

TEST_F(CameraTest, ScreenCentreRayIsTheCameraForward) {
  Camera& camera = MakeCamera("cam");
  camera.transform().SetPosition({1, 2, 3});
  camera.transform().SetRotation(Quaternion::Euler(10, 30, 5));
  // Half the pixel size is the exact centre, so the ray must equal the forward direction whatever
  // the field of view; the rotation about all three axes would show a wrong order of turns.
  const auto ray = camera.ScreenPointToRay({camera.pixelWidth() / 2.0f, camera.pixelHeight() / 2.0f, 0});
  const Vector3 forward = camera.transform().forward();
  EXPECT_LT((ray.direction() - forward).magnitude(), 1e-4f)
      << "the screen centre looks along the camera's forward";
  EXPECT_LT((ray.origin() - (Vector3(1, 2, 3) + forward * camera.nearClipPlane)).magnitude(), 1e-3f)
      << "rays start on the near plane";

  // A corner ray leans by half the vertical field of view.
  const auto top = camera.ViewportPointToRay({0.5f, 1.0f, 0});
  // With x at 0.5 the ray leans only upwards, and y at 1 is the top edge, so the angle is half the
  // vertical field of view: 30 degrees for the default 60.
  EXPECT_NEAR(Vector3::Angle(top.direction(), forward), camera.fieldOfView / 2, 0.01f);
}

TEST_F(CameraTest, ViewportAndWorldConversionsAreInverse) {
  Camera& camera = MakeCamera("cam");
  camera.transform().SetPosition({-4, 1, 0});
  camera.transform().SetRotation(Quaternion::Euler(0, 90, 0));
  // A yaw of 90 degrees turns forward to +x, so 10 metres ahead of (-4, 1, 0) is (6, 1, 0).
  const Vector3 centre = camera.ViewportToWorldPoint({0.5f, 0.5f, 10});
  EXPECT_LT((centre - Vector3(6, 1, 0)).magnitude(), 1e-3f) << "z is the distance in front of the camera";
  const Vector3 viewport(0.1f, 0.9f, 5);
  const Vector3 world = camera.ViewportToWorldPoint(viewport);
  EXPECT_LT((camera.WorldToViewportPoint(world) - viewport).magnitude(), 1e-4f);
  const Vector3 screen = camera.WorldToScreenPoint(world);
  // Viewport coordinates are fractions of the screen: 0.1 of the 1080 pixel width is pixel 108.
  // The z of 5 is carried through the conversion, which is what lets the way back find the same
  // world point.
  EXPECT_NEAR(screen.x, 0.1f * 1080, 0.05f);
  EXPECT_LT((camera.ScreenToWorldPoint(screen) - world).magnitude(), 1e-3f);
  // The camera stands at x = -4 and looks along +x, so x = -10 is 6 metres behind it.
  EXPECT_LT(camera.WorldToViewportPoint({-10, 1, 0}).z, 0) << "a point behind the camera has negative z";
}

TEST_F(CameraTest, ProjectionMatrixSetByHandUntilReset) {
  Camera& camera = MakeCamera("cam");
  const auto computed = camera.projectionMatrix();
  // Field of view, aspect, near and far plane of an untouched camera; the aspect is width over
  // height of the portrait screen, 1080 / 1920 = 0.5625.
  EXPECT_EQ(computed, platform::engine::Matrix4x4::Perspective(60, 1080.0f / 1920.0f, 0.3f, 1000));
  // All four values differ from the computed matrix, so a camera that went on using its own fields
  // would be noticed.
  const auto narrow = platform::engine::Matrix4x4::Perspective(20, 0.5f, 0.1f, 50);
  camera.SetProjectionMatrix(narrow);
  EXPECT_EQ(camera.projectionMatrix(), narrow);
  camera.fieldOfView = 90;  // ignored while a matrix is set
  const auto top = camera.ViewportPointToRay({0.5f, 1.0f, 0});
  // Half of the set matrix's 20 degrees. The field of view of 90 written just before would give
  // 45.
  EXPECT_NEAR(Vector3::Angle(top.direction(), Vector3::forward()), 10.0f, 0.01f) << "rays use the set matrix";
  camera.ResetProjectionMatrix();
  EXPECT_FALSE(camera.hasCustomProjection());
  // The field of view changed while the custom matrix was set was kept, and takes effect on the
  // reset: 90 here, not the 60 from the start.
  EXPECT_EQ(camera.projectionMatrix(),
            platform::engine::Matrix4x4::Perspective(90, 1080.0f / 1920.0f, 0.3f, 1000));
}

TEST_F(CameraTest, RenderOnDemandCallsTheAfterRenderHook) {
  Camera& camera = MakeCamera("cam");
  // Disabling takes the camera out of the frame's rendering, but an explicit Render() still works,
  // as the counts below show.
  camera.SetEnabled(false);  // rendered only when asked
  camera.clearFlags = CameraClearFlags::SolidColor;
  camera.backgroundColor = Color(1, 0, 0, 1);
  auto target = std::make_shared<RenderTexture>(8, 4);
  camera.SetTargetTexture(target);
  auto& effect = camera.gameObject().AddComponent<TintEffect>();
  effect.tint = Color(0.5f, 1, 1, 1);

  engine.RunFrame();
  EXPECT_EQ(effect.calls, 0) << "a disabled camera does not render in the frame";
  camera.Render();
  ASSERT_EQ(effect.calls, 1) << "Render() runs the image hook once";
  EXPECT_EQ(effect.lastDestination, target.get()) << "the last hook writes the camera's target";
  ASSERT_NE(effect.lastSource, nullptr);
  EXPECT_EQ(effect.lastSource->width(), 8);
  EXPECT_EQ(effect.sourcePixel[0], 1.0f) << "the source holds what the camera rendered (the clear colour)";
  // The red clear of 1 times the tint's 0.5; the tolerance leaves room for rounding in the stored
  // pixels.
  EXPECT_NEAR(target->pixels().Read(3, 2)[0], 0.5f, 0.01f) << "the target holds the hook's output";
  // The frame run while the camera was disabled did not count as a render.
  EXPECT_EQ(camera.renderCount(), 1u);
}

TEST_F(CameraTest, HooksChainAndSilentComponentsPassThePictureOn) {
  Camera& camera = MakeCamera("cam");
  camera.clearFlags = CameraClearFlags::SolidColor;
  camera.backgroundColor = Color(0.8f, 0.8f, 0.8f, 1);
  auto target = std::make_shared<RenderTexture>(4, 4);
  camera.SetTargetTexture(target);
  // Hooks run in the order in which their components were added. The Bystanders after each effect
  // check that a component without a hook neither breaks the chain nor takes the place of the last
  // hook, which must write the target.
  auto& first = camera.gameObject().AddComponent<TintEffect>();
  first.tint = Color(0.5f, 1, 1, 1);
  camera.gameObject().AddComponent<Bystander>();
  auto& second = camera.gameObject().AddComponent<TintEffect>();
  second.tint = Color(1, 0.5f, 1, 1);
  camera.gameObject().AddComponent<Bystander>();

  engine.RunFrame();
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 1);
  EXPECT_NE(first.lastDestination, target.get()) << "an earlier hook writes an intermediate picture";
  EXPECT_EQ(second.lastSource, first.lastDestination) << "the next hook reads the previous one's output";
  const Rgba p = target->pixels().Read(0, 0);
  // Each effect halves a different channel: red 0.8 * 0.5 = 0.4 comes from the first, green 0.8 *
  // 0.5 = 0.4 from the second. Had the second read the camera's picture instead of the first's
  // output, red would still be 0.8.
  EXPECT_NEAR(p[0], 0.4f, 0.01f) << "both tints reached the target";
  EXPECT_NEAR(p[1], 0.4f, 0.01f);

  // Without any image hook the rendered picture goes straight to the target.
  first.SetEnabled(false);
  // Disabled components are skipped as hooks, so the new blue must arrive untinted and exact.
  second.SetEnabled(false);
  camera.backgroundColor = Color(0, 0, 1, 1);
  engine.RunFrame();
  EXPECT_EQ(target->pixels().Read(1, 1)[2], 1.0f);
}

TEST_F(CameraTest, CamerasRenderInTheFrameByDepth) {
  std::vector<std::string> order;
  // Created in an order that is neither rising nor falling in depth, so that neither creation
  // order nor its reverse could pass for sorting.
  for (auto [name, depth] : {std::pair{"front", 5.0f}, {"back", -1.0f}, {"middle", 0.0f}}) {
    Camera& c = MakeCamera(name);
    c.depth = depth;
    c.SetTargetTexture(std::make_shared<RenderTexture>(2, 2));
    c.gameObject().AddComponent<TintEffect>().order = &order;
  }
  engine.RunFrame();
  EXPECT_EQ(order, (std::vector<std::string>{"back", "middle", "front"})) << "lower depth renders first";
  // The effects append to the same vector in each frame, so it is emptied before the next one is
  // checked.
  order.clear();
  SceneObject::Find("middle")->SetActive(false);
  engine.RunFrame();
  EXPECT_EQ(order, (std::vector<std::string>{"back", "front"}))
      << "cameras on inactive objects do not render";
}

TEST_F(CameraTest, CameraWithoutTargetRendersToTheScreenAndLayersOverIt) {
  Camera& background = MakeCamera("bg");
  // The lower depth makes this camera draw first; the overlay needs its picture to be there
  // already.
  background.depth = -1;
  background.clearFlags = CameraClearFlags::SolidColor;
  background.backgroundColor = Color(0, 1, 0, 1);
  Camera& overlay = MakeCamera("ar");
  // Clears depth but keeps the colours, so this camera adds to the background camera's picture
  // instead of replacing it.
  overlay.clearFlags = CameraClearFlags::Depth;
  auto& effect = overlay.gameObject().AddComponent<TintEffect>();
  engine.RunFrame();
  EXPECT_EQ(Graphics::screenBuffer().width(), engine.screen().width());
  EXPECT_EQ(effect.sourcePixel[1], 1.0f) << "a depth-only camera's source starts from what was already drawn";
  // The overlay's hook has the default white tint, so the green comes through its blit unchanged.
  EXPECT_EQ(Graphics::screenBuffer().pixels().Read(10, 10)[1], 1.0f);
}

TEST_F(CameraTest, BackgroundDrawerDrawsItsMaterialAndMoves) {
  // The camera picture: an external texture written by id, converted by a CPU shader.
  const std::int32_t id = ExternalTextureRegistry::Instance().Create();
  // One channel holding brightness only; reading 0.6 in green further down therefore proves that
  // the shader converted it.
  PixelBuffer frame(4, 4, TextureFormat::R8);
  frame.Fill({0.6f, 0, 0, 1});
  ExternalTextureRegistry::Instance().Write(id, frame);
  ShaderRegistry::Instance().Register("Test/GreyToRgba", [](const ShaderPassArgs& args) {
    const PixelBuffer* grey = args.Pixels("_MainTex");
    // Without a main texture the shader leaves the destination as it was.
    if (!grey) return;
    PixelBuffer& out = args.destination.pixels();
    for (int y = 0; y < out.height(); ++y) {
      for (int x = 0; x < out.width(); ++x) {
        // The half steps sample at pixel centres: in a target 2 pixels wide, x = 0 and 1 read at
        // 0.25 and 0.75, away from the texture's edges.
        const float g = grey->Sample((x + 0.5f) / out.width(), (y + 0.5f) / out.height())[0];
        out.Write(x, y, {g, g, g, 1});
      }
    }
  });
  auto material = std::make_shared<Material>(Shader::Find("Test/GreyToRgba"));
  // The texture refers to the registry's picture by id, so the id must stay registered until the
  // last frame that draws it.
  material->SetMainTexture(Texture2D::CreateExternalTexture(4, 4, TextureFormat::R8, false, false, id));

  Camera& first = MakeCamera("first");
  first.clearFlags = CameraClearFlags::SolidColor;
  first.backgroundColor = Color(0, 0, 0, 1);
  auto firstTarget = std::make_shared<RenderTexture>(2, 2);
  first.SetTargetTexture(firstTarget);
  Camera& second = MakeCamera("second");
  second.clearFlags = CameraClearFlags::SolidColor;
  second.backgroundColor = Color(0, 0, 0, 1);
  auto secondTarget = std::make_shared<RenderTexture>(2, 2);
  second.SetTargetTexture(secondTarget);

  CameraBackgroundDrawer drawer;
  drawer.SetBackgroundMaterial(material);
  drawer.SetCamera(&first);
  engine.RunFrame();
  EXPECT_NEAR(firstTarget->pixels().Read(0, 0)[1], 0.6f, 0.01f)
      << "the background is drawn behind the first camera";
  // The second camera keeps its black clear colour: the drawer serves the camera it was given, not
  // each camera in the frame.
  EXPECT_EQ(secondTarget->pixels().Read(0, 0)[1], 0.0f);

  drawer.SetCamera(&second);
  engine.RunFrame();
  EXPECT_EQ(firstTarget->pixels().Read(0, 0)[1], 0.0f) << "moved away: the first camera no longer draws it";
  EXPECT_NEAR(secondTarget->pixels().Read(1, 1)[0], 0.6f, 0.01f);
  // One draw in each of the two frames, first for one camera and then for the other; a drawer
  // still attached to the first would have counted three.
  EXPECT_EQ(drawer.drawCount(), 2u);
  // TearDown does not clear this registry, so the test gives its id back itself.
  ExternalTextureRegistry::Instance().Release(id);
}

TEST_F(CameraTest, RenderRecordsRenderersInTheCullingMask) {
  Camera& camera = MakeCamera("cam");
  camera.SetTargetTexture(std::make_shared<RenderTexture>(2, 2));
  // One bit for each layer: bit 12 lets the object on layer 12 through and leaves out the one on
  // layer 10.
  camera.cullingMask = 1 << 12;
  auto content = SceneObject::Create("content");
  content->SetLayer(12);
  auto& shown = content->AddComponent<MeshRenderer>();
  auto world = SceneObject::Create("world");
  world->SetLayer(10);
  auto& hidden = world->AddComponent<MeshRenderer>();
  engine.RunFrame();
  // Neither renderer was given a mesh; the record goes by layer and state, so the one on layer 12
  // is listed all the same.
  ASSERT_EQ(camera.lastRenderedRenderers().size(), 1u);
  EXPECT_EQ(camera.lastRenderedRenderers()[0].get(), &shown);
  EXPECT_TRUE(shown.isVisible());
  EXPECT_FALSE(hidden.isVisible()) << "layers outside the culling mask are not drawn";
  EXPECT_EQ(shown.lastRenderedFrame(), engine.clock().frameCount());
}

// Cameras draw from the engine's list of enabled renderers: it must follow enabling, activation and
// destruction exactly as a scan of every live component would.
TEST_F(CameraTest, RenderedRenderersFollowEnablingActivationAndDestruction) {
  Camera& camera = MakeCamera("cam");
  camera.SetTargetTexture(std::make_shared<RenderTexture>(2, 2));
  auto parent = SceneObject::Create("parent");
  std::vector<MeshRenderer*> renderers;
  for (int i = 0; i < 5; ++i) {
    auto child = SceneObject::Create("child" + std::to_string(i));
    child->transform().SetParent(&parent->transform());
    renderers.push_back(&child->AddComponent<MeshRenderer>());
  }
  // Each call runs a whole frame, so changes made between two calls show up in the second. A set
  // is returned because the order of the renderers is not what is tested.
  auto drawn = [&] {
    engine.RunFrame();
    std::set<const Renderer*> out;
    for (const auto& r : camera.lastRenderedRenderers())
      out.insert(r.get());
    return out;
  };
  EXPECT_EQ(drawn().size(), 5u);
  // Two ways of leaving the list: renderer 1 is disabled as a component, renderer 3 goes with its
  // inactive object. Each must later come back by its own way.
  renderers[1]->SetEnabled(false);
  renderers[3]->gameObject().SetActive(false);
  EXPECT_EQ(drawn(), (std::set<const Renderer*>{renderers[0], renderers[2], renderers[4]}));
  EXPECT_FALSE(renderers[1]->isVisible()) << "a disabled renderer is no longer visible";
  // From here on renderers[0] points to a destroyed component and must not be used again.
  platform::engine::EngineObject::DestroyImmediate(&renderers[0]->gameObject());
  renderers[1]->SetEnabled(true);
  EXPECT_EQ(drawn(), (std::set<const Renderer*>{renderers[1], renderers[2], renderers[4]}));
  parent->SetActive(false);
  EXPECT_TRUE(drawn().empty()) << "an inactive parent hides every child";
  // Child 3 was made inactive by itself, so the parent's return alone does not bring it back; it
  // is activated separately. With child 0 destroyed, four remain.
  parent->SetActive(true);
  renderers[3]->gameObject().SetActive(true);
  EXPECT_EQ(drawn().size(), 4u);
  auto copy = platform::engine::EngineObject::Instantiate(renderers[2]->gameObject());
  EXPECT_EQ(drawn().size(), 5u) << "a copy's renderer is drawn too";
}

// A camera whose object has no image hook draws straight into its target, also when components without a
// hook sit on it; the picture is the same either way.
TEST_F(CameraTest, WithoutImageHooksTheCameraDrawsIntoItsTarget) {
  Camera& camera = MakeCamera("cam");
  camera.clearFlags = CameraClearFlags::SolidColor;
  camera.backgroundColor = Color(0, 0, 1, 1);
  auto target = std::make_shared<RenderTexture>(4, 4);
  camera.SetTargetTexture(target);
  camera.gameObject().AddComponent<Bystander>();
  engine.RunFrame();  // learns that a Bystander has no hook
  // The first frame may have left a picture in the pool while the camera was still learning.
  // Emptied now, the pool shows whether the two frames that follow put one there.
  RenderTexturePool::Instance().Clear();
  engine.RunFrame();
  engine.RunFrame();
  EXPECT_EQ(RenderTexturePool::Instance().size(), 0u) << "no picture in between";
  EXPECT_EQ(target->pixels().Read(2, 2)[2], 1.0f);
  // Added after several frames drawn straight into the target: what the camera learned about
  // Bystander must not make it pass over a hook that arrives later.
  auto& effect = camera.gameObject().AddComponent<TintEffect>();
  effect.tint = Color(1, 1, 0.5f, 1);
  engine.RunFrame();
  EXPECT_EQ(effect.calls, 1) << "a real hook still runs";
  EXPECT_NEAR(target->pixels().Read(2, 2)[2], 0.5f, 0.01f);
}

// The camera background writes every pixel: the camera does not clear first, and the picture is the same.
TEST_F(CameraTest, ACoveringBackgroundIsNotClearedFirst) {
  Camera& camera = MakeCamera("cam");
  camera.clearFlags = CameraClearFlags::SolidColor;
  camera.backgroundColor = Color(1, 0, 0, 1);
  auto target = std::make_shared<RenderTexture>(4, 4);
  camera.SetTargetTexture(target);
  auto picture = std::make_shared<Texture2D>(4, 4, TextureFormat::RGBA32, false);
  // Opaque green over a red clear colour, so any pixel the background missed would show up red.
  picture->pixels().Fill({0, 1, 0, 1});
  picture->Apply();
  auto background = std::make_shared<Material>(Shader::Find(CpuShaders::kCameraBackground));
  background->SetMainTexture(picture);
  CameraBackgroundDrawer drawer;
  drawer.SetBackgroundMaterial(background);
  drawer.SetCamera(&camera);
  // The answer depends on the material's shader: true for the camera background, false for the
  // registered shader set further down on the same drawer.
  EXPECT_TRUE(drawer.coversTarget());
  engine.RunFrame();
  EXPECT_EQ(target->pixels().Read(1, 1), (Rgba{0, 1, 0, 1}));

  // Another shader may leave pixels untouched: the clear stays.
  ShaderRegistry::Instance().Register("Test/OnePixel", [](const ShaderPassArgs& args) {
    // Writes a single pixel, so the other fifteen of the 4 x 4 target show whether the camera
    // cleared.
    args.destination.pixels().Write(0, 0, {0, 0, 1, 1});
  });
  // The material is swapped while the drawer stays attached, so the choice to skip the clear has
  // to follow the current material.
  drawer.SetBackgroundMaterial(std::make_shared<Material>(Shader::Find("Test/OnePixel")));
  EXPECT_FALSE(drawer.coversTarget());
  engine.RunFrame();
  EXPECT_EQ(target->pixels().Read(0, 0), (Rgba{0, 0, 1, 1}));
  EXPECT_EQ(target->pixels().Read(3, 3), (Rgba{1, 0, 0, 1})) << "cleared where the drawer wrote nothing";
}

// Hooks that change nothing copy nothing: the picture a depth-only camera draws over is handed to its hooks'
// source, and a source no hook rewrote becomes the final picture as it is, the same pixels, not a copy.
TEST_F(CameraTest, APictureNoHookChangesMovesOnUncopied) {
  Camera& background = MakeCamera("bg");
  background.depth = -1;
  background.clearFlags = CameraClearFlags::SolidColor;
  background.backgroundColor = Color(0, 1, 0, 1);
  // A hook on the background camera too, so its picture also has to pass through a hook that
  // writes nothing before the overlay draws over it.
  auto& looking = background.gameObject().AddComponent<Onlooker>();
  Camera& overlay = MakeCamera("ar");
  overlay.clearFlags = CameraClearFlags::Depth;
  auto& first = overlay.gameObject().AddComponent<Onlooker>();
  auto& second = overlay.gameObject().AddComponent<Onlooker>();
  // Repeated because the pictures change hands: what one frame leaves behind is what the next one
  // starts with, and the hand-over must hold then too.
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    engine.RunFrame();
    // Fetched anew in each frame, since the storage behind the screen's picture may be a different
    // one each time.
    const PixelBuffer& screen = Graphics::screenBuffer().pixels();
    EXPECT_EQ(screen.Read(5, 5), (Rgba{0, 1, 0, 1})) << "the background camera's picture reaches the screen";
    ASSERT_NE(first.seen, nullptr);
    EXPECT_EQ(second.seen, first.seen) << "a picture no hook wrote goes on to the next hook as it is";
    // Equal addresses rule out a copy; the colour check above would pass with one.
    EXPECT_EQ(screen.data(), second.seen) << "and becomes the screen's picture, not a copy of it";
    EXPECT_NE(looking.seen, nullptr);
  }
}

TEST_F(CameraTest, MainCameraIsTheTaggedOne) {
  MakeCamera("other");
  // An untagged camera is not taken as a substitute: without the tag the result is null, which
  // callers have to expect.
  EXPECT_EQ(Camera::main(), nullptr);
  Camera& main = MakeCamera("main");
  main.gameObject().SetTag("MainCamera");
  EXPECT_EQ(Camera::main(), &main);
  // The count takes in both cameras, tagged or not.
  EXPECT_EQ(Camera::allCamerasCount(), 2);
}

}  // namespace
}  // namespace platform::render
