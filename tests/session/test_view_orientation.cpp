// What the user sees in every display rotation, through the whole app on the tracking-engine stand-in: once
// a scan has aligned the view, a sign placed at a post of the scene is drawn by the app's own camera on the
// post's pixels in the photo the app takes, and a tap on the post through the app's input hits the sign;
// with either kind of display-oriented pose the engine answers. The panorama viewer, turned with the phone,
// shows its picture upright: the zenith at the top of the screen and the picture's columns running the way
// the view turns.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "VpsAppFixture.h"
#include "foundation/StaticEventCall.h"
#include "platform/engine/Input.h"
#include "platform/host/HostValue.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RaycastResult.h"
#include "tests/common/PhotoPixels.h"
#include "ui/TakePhoto.h"
#include "ui/UILobby.h"
#include "world/DigitalOnClickInfo.h"
#include "world/PanoramaControl.h"

namespace session_test {
namespace {

using platform::engine::ScreenOrientation;
using platform::engine::Vector2;
using platform::engine::Vector3;
using platform::host::HostValue;
using vessa::test::PhotoPixels;
using Region = PhotoPixels::Region;

// The phone stands 1.5 m above the ground looking north, pitched up 4 degrees, with a post 5 m tall (drawn in
// a person's colour) 10 m ahead and 1.5 m to the right, a tall facade far behind it; no drift, so the scan's
// alignment is exact. After 10 s the phone turns 30 degrees to the right.
constexpr double kPostEast = 351201.5, kPostNorth = 3456790.0, kGround = 4.0, kPostHeight = 5.0;
std::string Scenario(const std::string& displayPose) {
  return R"({"engine": {
    "slamOrigin": {"position": [351200.4, 3456779.7, 5.5], "yawDeg": 0},
    "trajectory": [{"t": 0, "position": [351200, 3456780, 5.5], "yawDeg": 0, "pitchDeg": 4},
                   {"t": 10, "position": [351200, 3456780, 5.5], "yawDeg": 0, "pitchDeg": 4},
                   {"t": 11, "position": [351200, 3456780, 5.5], "yawDeg": 30, "pitchDeg": 4}],
    "drift": {"positionPerMetre": 0, "yawDegPerMetre": 0},
    "displayOrientedPose": ")" +
         displayPose + R"(",
    "scene": {"groundZ": 4.0,
              "buildings": [{"from": [351100, 3456860], "to": [351300, 3456860], "height": 40}],
              "people": [{"position": [351201.5, 3456790], "radius": 0.2, "height": 5}]}}})";
}

struct Rotation {
  const char* name;
  ScreenOrientation orientation;
};

class ViewOrientationFixture : public VpsAppFixture {
 protected:
  void SetUp() override {
    VpsAppFixture::SetUp();
    TakePhoto::SetPhotoStorageRoot((folder_ / "storage").string());
  }
  void TearDown() override {
    StaticEventCall::OnClickCall = {};
    TakePhoto::SetPhotoStorageRoot("");
    VpsAppFixture::TearDown();
  }

  // The app started in `orientation` on the scenario, a scan answered, and the view shown at Tracking.
  void StartTracking(ScreenOrientation orientation, const std::string& displayPose) {
    // A phone's screen as small as the visits' (180 x 320): a pixel of the 320 x 240 camera texture covers
    // one pixel of it.
    engine_->screen().SetResolution(180, 320);
    engine_->screen().SetOrientation(orientation);
    const std::string scenario = Scenario(displayPose);
    UsePositioningScenario(scenario);
    StartToReady(GoodLocation(), scenario);
    Manager().MunualVpsRequest(Virelia::QuorModule::RequestType::MunualClick);
    const bool tracking = Within(
        10, [] { return VireSessionManager::Instance()->SessionStatus() == VireSessionStatus::Tracking; });
    std::string notices;
    for (const std::string& n : Notices())
      notices += "\n  " + n;
    ASSERT_TRUE(tracking) << "the scan's answer arrives and is handled; the notices:" << notices;
    RunFor(0.5);  // past the view's short hold after a localisation
  }

  // RunUntil for at most `seconds` of simulated time.
  bool Within(double seconds, const std::function<bool()>& done) {
    const double end = engine_->clock().time() + seconds;
    return RunUntil([&] { return done() || engine_->clock().time() > end; }) && done();
  }

  // A photo taken through the host's command, decoded.
  std::optional<PhotoPixels> Photo() {
    const std::size_t before = host_->MessagesOf("taskComplete").size();
    host_->ScheduleCommand(
        engine_->clock().time(), "shootPhoto",
        {HostValue::Int(engine_->screen().width()), HostValue::Int(engine_->screen().height())});
    if (!Within(1, [&] { return host_->MessagesOf("taskComplete").size() > before; })) return std::nullopt;
    const auto done = host_->MessagesOf("taskComplete").back();
    if (done.args.size() != 2 || done.args[0].asInt() != 0) return std::nullopt;
    return PhotoPixels::Read(done.args[1].asText());
  }

  static platform::render::Camera* AppCamera() {
    platform::engine::SceneObject* object = ResourceManager::m_VireCamera.get();
    return object != nullptr ? object->GetComponent<platform::render::Camera>() : nullptr;
  }

  // Scene coordinates of a UTM point, as the system places the site's content.
  static Vector3 ScenePoint(double east, double north, double height) {
    const Vector2 offset = ResourceManager::m_PositionOffset.offset;
    return {static_cast<float>(offset.x - east), static_cast<float>(height),
            static_cast<float>(offset.y - north)};
  }
};

// ---- Content and taps ----

struct ContentCase {
  Rotation rotation;
  const char* displayPose;  // what the engine answers as the display-oriented pose
};
void PrintTo(const ContentCase& c, std::ostream* os) {
  *os << c.rotation.name << ", display-oriented pose " << c.displayPose;
}

class ContentInEveryRotation : public ViewOrientationFixture,
                               public ::testing::WithParamInterface<ContentCase> {};

INSTANTIATE_TEST_SUITE_P(
    Rotations, ContentInEveryRotation,
    ::testing::Values(ContentCase{{"Portrait", ScreenOrientation::Portrait}, "sensor"},
                      ContentCase{{"Portrait", ScreenOrientation::Portrait}, "rotate"},
                      ContentCase{{"LandscapeLeft", ScreenOrientation::LandscapeLeft}, "sensor"},
                      ContentCase{{"LandscapeLeft", ScreenOrientation::LandscapeLeft}, "rotate"},
                      ContentCase{{"LandscapeRight", ScreenOrientation::LandscapeRight}, "sensor"},
                      ContentCase{{"LandscapeRight", ScreenOrientation::LandscapeRight}, "rotate"}),
    [](const auto& info) { return std::string(info.param.rotation.name) + "_" + info.param.displayPose; });

TEST_P(ContentInEveryRotation, ASignAtAPostIsDrawnOnThePostAndATapOnThePostHitsIt) {
  StartTracking(GetParam().rotation.orientation, GetParam().displayPose);
  if (HasFatalFailure()) return;

  // The sign: a clickable box around the post, as tall as the post, standing where the post stands.
  const Vector3 centre = ScenePoint(kPostEast, kPostNorth, kGround + kPostHeight / 2);
  platform::engine::Handle<platform::engine::SceneObject> sign =
      platform::engine::SceneObject::Create("post_sign");
  if (platform::engine::SceneObject* root = ResourceManager::m_VitualWorldRoot.get())
    sign->transform().SetParent(&root->transform());
  sign->transform().SetPosition(centre);
  sign->AddComponent<platform::physics::BoxCollider>().SetSize({0.6f, kPostHeight, 0.6f});
  DigitalOnClickInfo& info = sign->AddComponent<DigitalOnClickInfo>();
  info.onClickMethod = "postsign";
  std::vector<const platform::engine::SceneObject*> clicked;
  auto relay = StaticEventCall::OnClickCall;
  StaticEventCall::OnClickCall = [&clicked, relay](const std::string& method, const std::string& args,
                                                   platform::engine::SceneObject* object) {
    clicked.push_back(object);
    if (relay) relay(method, args, object);
  };
  RunFor(0.1);

  const std::optional<PhotoPixels> photo = Photo();
  ASSERT_TRUE(photo) << "the app takes the photo the host asked for";
  const int width = engine_->screen().width(), height = engine_->screen().height();
  ASSERT_EQ(photo->width(), width);
  ASSERT_EQ(photo->height(), height);
  // The post's pixels in the photo, on the screen (y up from the bottom, pixel centres), and their middle.
  std::vector<Vector2> post;
  Vector2 middle{0, 0};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (photo->RegionAt(x, y) == Region::Person) {
        post.push_back({x + 0.5f, height - y - 0.5f});
        middle.x += post.back().x;
        middle.y += post.back().y;
      }
  ASSERT_GT(post.size(), 100u) << "the photo shows the post";
  middle = {middle.x / post.size(), middle.y / post.size()};

  platform::render::Camera* camera = AppCamera();
  ASSERT_NE(camera, nullptr) << "the app's virtual-world camera";
  const Vector3 drawn = camera->WorldToScreenPoint(centre);
  EXPECT_GT(drawn.z, 0) << "the sign is in front of the app's camera";
  // Within a few pixels of the middle of the post's pixels (the camera texture's colours come in blocks of
  // two by two of its pixels).
  EXPECT_NEAR(drawn.x, middle.x, 3.0) << "the app's camera draws the sign on the post the photo shows";
  EXPECT_NEAR(drawn.y, middle.y, 3.0) << "the app's camera draws the sign on the post the photo shows";
  EXPECT_EQ(photo->RegionAt(static_cast<int>(drawn.x), static_cast<int>(height - drawn.y)), Region::Person)
      << "the sign's point lies on the post's pixels";

  // A tap on the post where the main screen lets taps through to the view (its logo takes those on it):
  // the post's pixel nearest its middle there.
  const platform::engine::SceneObject* mask = &UILobby::Instance()->m_MaskBtn->gameObject();
  const auto toView = [mask](const Vector2& p) {
    const auto hits = platform::ui::EventSystem::current()->RaycastAll(p);
    return !hits.empty() && hits.front().gameObject.get() == mask;
  };
  std::optional<Vector2> tap;
  for (const Vector2& p : post)
    if (toView(p) && (!tap || std::hypot(p.x - middle.x, p.y - middle.y) <
                                  std::hypot(tap->x - middle.x, tap->y - middle.y)))
      tap = p;
  ASSERT_TRUE(tap) << "some of the post shows where taps reach the view";
  engine_->input().QueueClick(*tap);
  RunFor(0.1);
  ASSERT_FALSE(clicked.empty()) << "a tap on the post the screen shows hits content";
  EXPECT_EQ(clicked.front(), sign.get()) << "the tap hits the sign that stands at the post";
}

// ---- The panorama ----

class PanoramaInEveryRotation : public ViewOrientationFixture,
                                public ::testing::WithParamInterface<Rotation> {
 protected:
  // A panorama picture whose colours name their coordinates: red the column (0 at the left edge, 1 at the
  // right: once round, the middle straight ahead), green the height (0 at the nadir, 1 at the zenith).
  static std::shared_ptr<platform::render::Texture2D> CoordinatePicture() {
    constexpr int kWidth = 512, kHeight = 256;
    auto picture = std::make_shared<platform::render::Texture2D>(
        kWidth, kHeight, platform::render::TextureFormat::RGB24, false);
    for (int y = 0; y < kHeight; ++y)  // y up from the bottom row
      for (int x = 0; x < kWidth; ++x)
        picture->pixels().Write(x, y, {(x + 0.5f) / kWidth, (y + 0.5f) / kHeight, 0.5f, 1.0f});
    picture->Apply();
    return picture;
  }
  // Red and green (0..1) of the photo at a fraction of its width, and of its height from the top.
  static std::pair<double, double> Coordinates(const PhotoPixels& photo, double across, double down) {
    const auto rgb =
        photo.Rgb(static_cast<int>(across * photo.width()), static_cast<int>(down * photo.height()));
    return {rgb[0] / 255.0, rgb[1] / 255.0};
  }
};

INSTANTIATE_TEST_SUITE_P(Rotations, PanoramaInEveryRotation,
                         ::testing::Values(Rotation{"Portrait", ScreenOrientation::Portrait},
                                           Rotation{"LandscapeLeft", ScreenOrientation::LandscapeLeft},
                                           Rotation{"LandscapeRight", ScreenOrientation::LandscapeRight}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(PanoramaInEveryRotation, TheZenithIsAtTheTopAndTheColumnsRunAsTheViewTurns) {
  StartTracking(GetParam().orientation, "sensor");
  if (HasFatalFailure()) return;
  PanoramaControl* viewer = PanoramaControl::Instance();
  viewer->panoramaTexture = CoordinatePicture();
  viewer->panoramaTextureUrl = "http://127.0.0.1:1/panorama/coordinates.jpg";
  viewer->showPanoramaNew(true, "coordinates", viewer->panoramaTextureUrl);
  ASSERT_TRUE(PanoramaControl::isActive) << "the held picture shows at once";
  RunFor(0.2);

  const std::optional<PhotoPixels> ahead = Photo();
  ASSERT_TRUE(ahead) << "the app photographs the panorama the user sees";
  // The phone is pitched up a little: the middle of the screen shows a little above the horizon.
  for (double across : {0.3, 0.5, 0.7}) {
    SCOPED_TRACE("at " + std::to_string(across) + " of the width");
    const double top = Coordinates(*ahead, across, 0.1).second,
                 middle = Coordinates(*ahead, across, 0.5).second,
                 bottom = Coordinates(*ahead, across, 0.9).second;
    EXPECT_GT(top, middle + 0.03) << "towards the zenith at the top of the screen";
    EXPECT_GT(middle, bottom + 0.03) << "towards the nadir at the bottom";
    EXPECT_NEAR(middle, 0.5 + 4.0 / 180.0, 0.02) << "the middle of the screen 4 degrees above the horizon";
  }
  const double left = Coordinates(*ahead, 0.3, 0.5).first, centre = Coordinates(*ahead, 0.5, 0.5).first,
               right = Coordinates(*ahead, 0.7, 0.5).first;
  EXPECT_NEAR(centre, 0.5, 0.02) << "the phone looks along the picture's middle column";
  EXPECT_LT(left, centre - 0.01) << "the picture's columns run from the screen's left";
  EXPECT_GT(right, centre + 0.01) << "to its right";

  // The phone turns 30 degrees to the right: the view moves on along the columns the same way.
  ASSERT_TRUE(Within(15, [] {
    VxStandinFrameTruth truth{};
    return VxStandin_GetLastFrameTruth(&truth) == 0 && truth.scenarioSeconds > 11.2;
  }));
  const std::optional<PhotoPixels> turned = Photo();
  ASSERT_TRUE(turned);
  EXPECT_NEAR(Coordinates(*turned, 0.5, 0.5).first, 0.5 + 30.0 / 360.0, 0.02)
      << "turning right brings the columns from the screen's right to its middle";
  EXPECT_GT(Coordinates(*turned, 0.5, 0.1).second, Coordinates(*turned, 0.5, 0.9).second + 0.06)
      << "and the zenith stays at the top";
}

}  // namespace
}  // namespace session_test
