// The engine's display geometry: the display transform covers the display with the turned camera picture,
// and the projection and the hit-test ray agree with what the display shows.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "standins/trevane/scenario/SyntheticScene.h"
#include "tests/standins/trevane/TrevaneFixture.h"

namespace standin::trevane::test {
namespace {

using namespace platform::native;

using DisplayTest = TrevaneFixture;

struct Uv {
  double u, v;
};

// Display corners and centre (display UV from the bottom-left, v up) and where the camera texture (UV from
// the picture's bottom-left, v up) is sampled there.
struct TransformCase {
  const char* name;
  int32_t rotation, width, height;  // 0 x 0: no display size given
  Uv bottomLeft, bottomRight, topLeft, topRight;
};

// 640 x 480 picture. Portrait shows the picture turned a quarter clockwise, as a phone shows its back
// camera's (its top at the display's right, its left edge at the display's top), so a 1080 x 2340 display
// sees 8/13 of the picture's rows; 16:9 landscape sees 3/4 of them.
const TransformCase kTransformCases[] = {
    {"portrait 1080x2340", 0, 1080, 2340, {1, 5 / 26.}, {1, 21 / 26.}, {0, 5 / 26.}, {0, 21 / 26.}},
    {"portrait 3:4, nothing cut", 0, 960, 1280, {1, 0}, {1, 1}, {0, 0}, {0, 1}},
    {"landscape left 1920x1080", 1, 1920, 1080, {0, 0.125}, {1, 0.125}, {0, 0.875}, {1, 0.875}},
    {"landscape left square: columns cut", 1, 1000, 1000, {0.125, 0}, {0.875, 0}, {0.125, 1}, {0.875, 1}},
    {"upside down 1080x1920", 2, 1080, 1920, {0, 0.875}, {0, 0.125}, {1, 0.875}, {1, 0.125}},
    {"landscape right 2340x1080", 3, 2340, 1080, {1, 21 / 26.}, {0, 21 / 26.}, {1, 5 / 26.}, {0, 5 / 26.}},
    {"landscape left without a size: stretched", 1, 0, 0, {0, 0}, {1, 0}, {0, 1}, {1, 1}},
};

TEST_F(DisplayTest, TheDisplayTransformCoversTheDisplayWithTheTurnedPicture) {
  for (const TransformCase& c : kTransformCases) {
    SCOPED_TRACE(c.name);
    VxStandin_Reset();
    Load(kStillScenario);
    Start();
    api().VxArSession_setDisplayGeometry(session_, c.rotation, c.width, c.height);
    ASSERT_EQ(Update(), VXAR_SUCCESS);
    const float in[10] = {0, 0, 1, 0, 0, 1, 1, 1, 0.5f, 0.5f};
    float out[10] = {};
    api().VxArFrame_transformDisplayUvCoords(session_, frame_, 10, in, out);
    const Uv expected[5] = {c.bottomLeft, c.bottomRight, c.topLeft, c.topRight, {0.5, 0.5}};
    const char* corner[5] = {"bottom left", "bottom right", "top left", "top right", "centre"};
    for (int i = 0; i < 5; ++i) {
      EXPECT_NEAR(out[2 * i], expected[i].u, 1e-5) << corner[i];
      EXPECT_NEAR(out[2 * i + 1], expected[i].v, 1e-5) << corner[i];
    }
    if (c.width > 0) {
      // In picture pixels the shown part has the display's own aspect: nothing is stretched.
      const double across = std::hypot((out[6] - out[4]) * 640, (out[7] - out[5]) * 480);
      const double up = std::hypot((out[4] - out[0]) * 640, (out[5] - out[1]) * 480);
      EXPECT_NEAR(across / up, static_cast<double>(c.width) / c.height, 1e-4)
          << "the picture keeps its aspect on the display";
    }
    EndSession();
  }
}

TEST_F(DisplayTest, WithoutADisplayGeometryTheTransformKeepsThePortraitTurn) {
  Load(kStillScenario);
  Start();
  ASSERT_EQ(Update(), VXAR_SUCCESS);
  const float in[8] = {0, 1, 0, 0, 1, 1, 1, 0};
  float out[8] = {};
  api().VxArFrame_transformDisplayUvCoords(session_, frame_, 8, in, out);
  const float expected[8] = {0, 0, 1, 0, 0, 1, 1, 1};
  for (int i = 0; i < 8; ++i)
    EXPECT_FLOAT_EQ(out[i], expected[i]) << "coordinate " << i;
}

// A vertical plane 5 m ahead of a camera at the SLAM origin looking along -z (y up).
const char* kWallScenario = R"({
  "engine": {
    "slamOrigin": {"position": [500000, 4000000, 11.5], "yawDeg": 0},
    "trajectory": [{"t": 0, "position": [500000, 4000000, 11.5], "yawDeg": 0, "pitchDeg": 0}],
    "drift": {"positionPerMetre": 0, "yawDegPerMetre": 0},
    "displayOrientedPose": "%MODE%",
    "trackables": {"planes": [{"appearFrame": 0, "type": 2, "center": [0, 0, -5], "extentX": 4, "extentZ": 4}]}
  }
})";

struct GeometryCase {
  const char* name;
  int32_t rotation, width, height;
  const char* displayPose;  // "sensor" or "rotate"
};

const GeometryCase kGeometryCases[] = {
    {"portrait", 0, 1080, 2340, "sensor"},
    {"portrait, display-oriented pose turned", 0, 1080, 2340, "rotate"},
    {"landscape left", 1, 2340, 1080, "sensor"},
    {"landscape left, display-oriented pose turned", 1, 2340, 1080, "rotate"},
    {"upside down", 2, 1080, 1920, "sensor"},
    {"upside down, display-oriented pose turned", 2, 1080, 1920, "rotate"},
    {"landscape right", 3, 1920, 1080, "sensor"},
    {"landscape right, display-oriented pose turned", 3, 1920, 1080, "rotate"},
};

// Points on the wall (SLAM frame; the upright camera sits at the origin).
struct WallPoint {
  double x, y, z;
};
const WallPoint kWallPoints[] = {{1.2, 0.7, -5}, {-1.3, -0.4, -5}, {0, 0, -5}};

// The sensor's picture axes in the upright camera's frame (x right, y up on the display): where its columns
// run (x) and where its rows run down (y). The sensor is landscape and fixed in the phone as a back camera
// is, so in portrait its columns run down the display and its rows' tops are at the display's right.
struct SensorAxes {
  Vec3 columns, rowsDown;
};
SensorAxes SensorAxesAt(int32_t rotation) {
  switch (rotation) {
    case 0:
      return {{0, -1, 0}, {-1, 0, 0}};
    case 2:
      return {{0, 1, 0}, {1, 0, 0}};
    case 3:
      return {{-1, 0, 0}, {0, 1, 0}};
    default:
      return {{1, 0, 0}, {0, -1, 0}};
  }
}
// The picture pixel (500 px focal length, centre 320, 240; rows down) the sensor films `p` at.
Uv PicturePixel(const WallPoint& p, int32_t rotation) {
  const SensorAxes a = SensorAxesAt(rotation);
  const Vec3 v{p.x, p.y, p.z};
  return {320 + 500 * v.Dot(a.columns) / -p.z, 240 + 500 * v.Dot(a.rowsDown) / -p.z};
}

class DisplayGeometryTest : public TrevaneFixture {
 protected:
  void Begin(const GeometryCase& c) {
    std::string json = kWallScenario;
    json.replace(json.find("%MODE%"), 6, c.displayPose);
    Load(json);
    Start();
    api().VxArSession_setDisplayGeometry(session_, c.rotation, c.width, c.height);
    ASSERT_EQ(Update(), VXAR_SUCCESS);
  }
  void End() {
    EndSession();
    VxStandin_Reset();
  }

  // The camera an app draws its content with, upright on the display. An engine that turns its
  // display-oriented pose answers it; one that leaves that pose as the sensor's leaves the turn to the app,
  // which turns the camera pose by the display's fixed quarter turns about its own view axis (a quarter in
  // portrait, a half in landscape right).
  Rigid DrawingCamera(const GeometryCase& c) {
    static constexpr double kAppTurnDegrees[4] = {90, 0, -90, 180};  // engine axes: x right, y up, z back
    const Rigid turned =
        ToRigid(CameraPose()) * Rigid{Quat::AxisAngle({0, 0, 1}, Radians(kAppTurnDegrees[c.rotation])), {}};
    if (std::string(c.displayPose) != "rotate") return turned;
    const Rigid display = ToRigid(CameraPose(true));
    EXPECT_NEAR(std::abs(display.q.x * turned.q.x + display.q.y * turned.q.y + display.q.z * turned.q.z +
                         display.q.w * turned.q.w),
                1, 1e-9)
        << "the turned display-oriented pose is the camera pose turned as the display turns the picture";
    return display;
  }

  // The screen pixel (x right, y up from the bottom) at which the camera an app draws with and the engine's
  // projection matrix draw `p`.
  Uv DrawnAt(const WallPoint& p, const GeometryCase& c, float projection[16]) {
    VxArCamera* camera = nullptr;
    api().VxArFrame_acquireCamera(session_, frame_, &camera);
    api().VxArCamera_getProjectionMatrix(session_, camera, 0.1f, 100.f, projection);
    api().VxArCamera_release(camera);
    const Vec3 local = DrawingCamera(c).Inverse().Apply({p.x, p.y, p.z});
    const double eye[4] = {local.x, local.y, local.z, 1};
    double clip[4];
    for (int r = 0; r < 4; ++r) {
      clip[r] = 0;
      for (int k = 0; k < 4; ++k)
        clip[r] += projection[4 * k + r] * eye[k];
    }
    return {(clip[0] / clip[3] + 1) / 2 * c.width, (clip[1] / clip[3] + 1) / 2 * c.height};
  }

  // The first hit's position of a tap at the screen pixel, false without a hit.
  bool FirstHit(const Uv& screen, NDKPoseData* hitPose) {
    VxArHitResultList* list = nullptr;
    api().VxArHitResultList_create(session_, &list);
    api().VxArFrame_hitTest(session_, frame_, static_cast<float>(screen.u), static_cast<float>(screen.v),
                            list);
    int32_t size = 0;
    api().VxArHitResultList_getSize(session_, list, &size);
    if (size > 0) {
      VxArHitResult* hit = nullptr;
      api().VxArHitResult_create(session_, &hit);
      api().VxArHitResultList_getItem(session_, list, 0, hit);
      VxArPose* pose = nullptr;
      const NDKPoseData identity{0, 0, 0, 1, 0, 0, 0};
      api().VxArPose_create(session_, &identity, &pose);
      api().VxArHitResult_getHitPose(session_, hit, pose);
      api().VxArPose_getPoseRaw(session_, pose, hitPose);
      api().VxArPose_destroy(pose);
      api().VxArHitResult_destroy(hit);
    }
    api().VxArHitResultList_destroy(list);
    return size > 0;
  }
};

TEST_F(DisplayGeometryTest, ContentIsDrawnAndTapsHitWhereTheDisplayShowsThePoint) {
  for (const GeometryCase& c : kGeometryCases) {
    SCOPED_TRACE(c.name);
    Begin(c);
    for (const WallPoint& p : kWallPoints) {
      const Uv pixel = PicturePixel(p, c.rotation);
      SCOPED_TRACE("wall point at picture pixel " + std::to_string(pixel.u) + ", " + std::to_string(pixel.v));
      float projection[16];
      const Uv screen = DrawnAt(p, c, projection);
      ASSERT_TRUE(screen.u >= 0 && screen.u <= c.width && screen.v >= 0 && screen.v <= c.height)
          << "the point is on the display: " << screen.u << ", " << screen.v;
      // For the camera upright on the display, whichever pose the engine calls display-oriented: a plain
      // perspective, the picture's crop only scaling it.
      EXPECT_NEAR(projection[1], 0, 1e-6);
      EXPECT_NEAR(projection[4], 0, 1e-6);
      EXPECT_GT(projection[0], 0) << "the drawing camera's x is the display's right";
      EXPECT_GT(projection[5], 0) << "and its y the display's top";
      EXPECT_NEAR(projection[5] / projection[0], static_cast<double>(c.width) / c.height, 1e-4)
          << "square pixels on the display";

      // The background shows the point's picture pixel there.
      const float in[2] = {static_cast<float>(screen.u / c.width), static_cast<float>(screen.v / c.height)};
      float texture[2] = {};
      api().VxArFrame_transformDisplayUvCoords(session_, frame_, 2, in, texture);
      EXPECT_NEAR(texture[0] * 640, pixel.u, 0.05) << "the content is drawn over its picture pixel";
      EXPECT_NEAR((1 - texture[1]) * 480, pixel.v, 0.05);

      // And a tap there hits it.
      NDKPoseData hit{};
      ASSERT_TRUE(FirstHit(screen, &hit)) << "a tap where the wall shows hits the wall";
      EXPECT_NEAR(hit.Tx, p.x, 2e-3);
      EXPECT_NEAR(hit.Ty, p.y, 2e-3);
      EXPECT_NEAR(hit.Tz, p.z, 2e-3);
    }
    End();
  }
}

}  // namespace
}  // namespace standin::trevane::test

namespace standin::trevane::test {
namespace {

// A thin pole 2.4 m tall, 5 m north of a phone held 1 m above the ground and looking north, with a feature
// point on its face halfway up (SLAM frame: the phone at the origin, y up).
const char* kPoleScenario = R"({
  "engine": {
    "slamOrigin": {"position": [500000, 4000000, 1.0], "yawDeg": 0},
    "trajectory": [{"t": 0, "position": [500000, 4000000, 1.0], "yawDeg": 0, "pitchDeg": 0}],
    "drift": {"positionPerMetre": 0, "yawDegPerMetre": 0},
    "scene": {"groundZ": 0, "people": [{"position": [500000.6, 4000005], "radius": 0.06, "height": 2.4}]},
    "trackables": {"points": [{"appearFrame": 0, "position": [0.6, 0.2, -4.94]}]}
  }
})";

class PoleTest : public DisplayGeometryTest {
 protected:
  // What the display shows at screen pixel (x right, y up from the bottom): the region of the camera
  // picture's pixel that the display transform samples there.
  std::vector<SyntheticScene::Region> Screen(int32_t width, int32_t height, int step) {
    VxArImage* image = nullptr;
    EXPECT_EQ(api().VxArFrame_acquireCameraImage(session_, frame_, &image), VXAR_SUCCESS);
    const AImage* ndk = nullptr;
    api().VxArImage_getNdkImage(image, &ndk);
    uint8_t* luma = nullptr;
    int32_t length = 0;
    api().AImage_getPlaneData(ndk, 0, &luma, &length);
    std::vector<float> uv;
    for (int y = 0; y < height; y += step)
      for (int x = 0; x < width; x += step)
        uv.insert(uv.end(), {(x + 0.5f) / width, (y + 0.5f) / height});
    std::vector<float> texture(uv.size());
    api().VxArFrame_transformDisplayUvCoords(session_, frame_, static_cast<int32_t>(uv.size()), uv.data(),
                                             texture.data());
    std::vector<SyntheticScene::Region> regions;
    for (size_t i = 0; i < texture.size(); i += 2) {
      const int column = std::clamp(static_cast<int>(texture[i] * 640), 0, 639);
      const int row = std::clamp(static_cast<int>((1 - texture[i + 1]) * 480), 0, 479);
      const uint8_t y = luma[row * 640 + column];
      regions.push_back(y == SyntheticScene::RegionColor(SyntheticScene::Person).y ? SyntheticScene::Person
                        : y == SyntheticScene::RegionColor(SyntheticScene::Sky).y  ? SyntheticScene::Sky
                        : y == SyntheticScene::RegionColor(SyntheticScene::Ground).y
                            ? SyntheticScene::Ground
                            : SyntheticScene::MarkOn);
    }
    api().VxArImage_release(image);
    return regions;
  }
};

TEST_F(PoleTest, AVerticalPoleStandsUprightOnTheDisplayInEveryRotationAndATapOnItHitsIt) {
  const GeometryCase cases[] = {{"portrait", 0, 1080, 2340, "sensor"},
                                {"landscape left", 1, 2340, 1080, "sensor"},
                                {"upside down", 2, 1080, 1920, "sensor"},
                                {"landscape right", 3, 1920, 1080, "sensor"}};
  constexpr int kStep = 4;
  for (const GeometryCase& c : cases) {
    SCOPED_TRACE(c.name);
    Load(kPoleScenario);
    Start();
    api().VxArSession_setDisplayGeometry(session_, c.rotation, c.width, c.height);
    ASSERT_EQ(Update(), VXAR_SUCCESS);
    const int columns = (c.width + kStep - 1) / kStep, rows = (c.height + kStep - 1) / kStep;
    const std::vector<SyntheticScene::Region> screen = Screen(c.width, c.height, kStep);
    const auto at = [&](int x, int y) { return screen[static_cast<size_t>(y) * columns + x]; };
    // The horizon lies across the display: sky along its top, ground along its bottom.
    for (int x = 0; x < columns; x += 8) {
      EXPECT_EQ(at(x, rows - 1), SyntheticScene::Sky) << "sky at the top, column " << x * kStep;
      EXPECT_EQ(at(x, 0), SyntheticScene::Ground) << "ground at the bottom, column " << x * kStep;
    }
    // The pole: the same columns in every screen row it shows in (its rounded ends aside), over a height many
    // times its width.
    std::vector<std::pair<int, int>> spans(static_cast<size_t>(rows), {-1, -1});
    int top = -1, bottom = -1;
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < columns; ++x)
        if (at(x, y) == SyntheticScene::Person) {
          auto& [first, last] = spans[static_cast<size_t>(y)];
          if (first < 0) first = x;
          last = x;
          if (bottom < 0) bottom = y;
          top = y;
        }
    ASSERT_GE(top, 0) << "the pole shows on the display";
    int left = columns, right = -1;
    for (int y = bottom + (top - bottom) / 10; y <= top - (top - bottom) / 10; ++y) {
      const auto [first, last] = spans[static_cast<size_t>(y)];
      ASSERT_GE(first, 0) << "the pole shows in every screen row along it, row " << y * kStep;
      left = std::min(left, first);
      right = std::max(right, last);
    }
    const auto [midFirst, midLast] = spans[static_cast<size_t>((top + bottom) / 2)];
    EXPECT_LE(right - left, midLast - midFirst + 1)
        << "every screen row shows the pole in the same columns: it stands vertical";
    EXPECT_GT(top - bottom, 8 * (right - left + 1)) << "and it is far taller than wide on the screen";
    EXPECT_GT((left + right) / 2.0 * kStep, c.width / 2.0)
        << "east of the view's centre: right on the screen";

    // A tap halfway up the pole, where the display shows it, hits the feature point on it.
    const Uv tap{((left + right) / 2.0 + 0.5) * kStep, ((top + bottom) / 2.0 + 0.5) * kStep};
    NDKPoseData hit{};
    ASSERT_TRUE(FirstHit(tap, &hit)) << "a tap on the pole's screen point hits it";
    EXPECT_NEAR(hit.Tx, 0.6, 1e-3);
    EXPECT_NEAR(hit.Ty, 0.2, 1e-3);
    EXPECT_NEAR(hit.Tz, -4.94, 1e-3);
    End();
  }
}

}  // namespace
}  // namespace standin::trevane::test
