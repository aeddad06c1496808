// The engine's display geometry: the display transform covers the display with the turned camera picture,
// and the projection and the hit-test ray agree with what the display shows.
#include <cmath>
#include <string>
#include <vector>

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

// 640 x 480 picture. Portrait shows the picture turned (its top at the display's left, its right edge at the
// display's top), so a 1080 x 2340 display sees 8/13 of the picture's rows; 16:9 landscape sees 3/4 of them.
const TransformCase kTransformCases[] = {
    {"portrait 1080x2340", 0, 1080, 2340, {0, 21 / 26.}, {0, 5 / 26.}, {1, 21 / 26.}, {1, 5 / 26.}},
    {"portrait 3:4, nothing cut", 0, 960, 1280, {0, 1}, {0, 0}, {1, 1}, {1, 0}},
    {"landscape left 1920x1080", 1, 1920, 1080, {0, 0.125}, {1, 0.125}, {0, 0.875}, {1, 0.875}},
    {"landscape left square: columns cut", 1, 1000, 1000, {0.125, 0}, {0.875, 0}, {0.125, 1}, {0.875, 1}},
    {"upside down 1080x1920", 2, 1080, 1920, {1, 0.125}, {1, 0.875}, {0, 0.125}, {0, 0.875}},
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
  const float expected[8] = {1, 1, 0, 1, 1, 0, 0, 0};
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

// Points on the wall and the picture pixel each lies on (500 px focal length, centre 320, 240; rows down).
struct WallPoint {
  double x, y, z;
  double column, row;
};
const WallPoint kWallPoints[] = {
    {1.2, 0.7, -5, 440, 170},
    {-1.5, -0.4, -5, 170, 280},
    {0, 0, -5, 320, 240},
};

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

  // The screen pixel (x right, y up from the bottom) at which the view and projection matrices draw `p`.
  Uv DrawnAt(const WallPoint& p, int32_t width, int32_t height, float projection[16]) {
    VxArCamera* camera = nullptr;
    api().VxArFrame_acquireCamera(session_, frame_, &camera);
    float view[16];
    api().VxArCamera_getViewMatrix(session_, camera, view);
    api().VxArCamera_getProjectionMatrix(session_, camera, 0.1f, 100.f, projection);
    api().VxArCamera_release(camera);
    double eye[4], clip[4];
    const double world[4] = {p.x, p.y, p.z, 1};
    for (int r = 0; r < 4; ++r) {
      eye[r] = 0;
      for (int k = 0; k < 4; ++k)
        eye[r] += view[4 * k + r] * world[k];
    }
    for (int r = 0; r < 4; ++r) {
      clip[r] = 0;
      for (int k = 0; k < 4; ++k)
        clip[r] += projection[4 * k + r] * eye[k];
    }
    return {(clip[0] / clip[3] + 1) / 2 * width, (clip[1] / clip[3] + 1) / 2 * height};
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
      SCOPED_TRACE("wall point at picture pixel " + std::to_string(p.column) + ", " + std::to_string(p.row));
      float projection[16];
      const Uv screen = DrawnAt(p, c.width, c.height, projection);
      ASSERT_TRUE(screen.u >= 0 && screen.u <= c.width && screen.v >= 0 && screen.v <= c.height)
          << "the point is on the display: " << screen.u << ", " << screen.v;
      if (std::string(c.displayPose) == "rotate") {
        // Upright on the display: a plain perspective, the picture's crop only scaling it.
        EXPECT_NEAR(projection[1], 0, 1e-6);
        EXPECT_NEAR(projection[4], 0, 1e-6);
        EXPECT_GT(projection[0], 0) << "the display-oriented camera's x is the display's right";
        EXPECT_GT(projection[5], 0) << "and its y the display's top";
        EXPECT_NEAR(projection[5] / projection[0], static_cast<double>(c.width) / c.height, 1e-4)
            << "square pixels on the display";
      }

      // The background shows the point's picture pixel there.
      const float in[2] = {static_cast<float>(screen.u / c.width), static_cast<float>(screen.v / c.height)};
      float texture[2] = {};
      api().VxArFrame_transformDisplayUvCoords(session_, frame_, 2, in, texture);
      EXPECT_NEAR(texture[0] * 640, p.column, 0.05) << "the content is drawn over its picture pixel";
      EXPECT_NEAR((1 - texture[1]) * 480, p.row, 0.05);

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
