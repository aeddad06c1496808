// The synthetic scene's pictures: what each pixel of a drawn picture shows is what a ray through the pixel's
// centre meets (the picture is drawn surface by surface over the pixels each surface's bounds cover, never
// ray by ray), for cameras close to surfaces, inside a column, looking past box corners and upside down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "standins/trevane/scenario/ObjectClassColour.h"
#include "standins/trevane/scenario/SyntheticScene.h"

namespace standin::trevane::test {
namespace {

// Draws one small scene from a set of cameras and recomputes every pixel separately to compare.
// RenderNv21 and RenderDepth fill whole pictures, while PixelRegion gives the expected colour of
// one pixel and Cast the expected depth. The same mark value has to reach RenderNv21, PixelRegion
// and the final decode, because the mark is drawn over part of the scene. Camera poses are worked
// out against the coordinates set here, so moving a surface can empty a case of its point.
SyntheticScene Scene() {
  SyntheticScene s;
  s.groundZ = 10;
  s.buildings = {{499950, 4000040, 500050, 4000040, 12}, {500020, 4000000, 500020, 4000030, 25}};
  s.trees = {{499995, 4000012, 2, 7}};
  s.people = {{500000, 4000008, 0.4, 1.8}, {500001, 4000001.5, 0.3, 1.7}};
  SyntheticScene::Recognisable drum;
  drum.name = "drum";
  // The z of 10.75 is the ground's 10 plus half the 1.5 height, so a box centred there stands on
  // the ground.
  drum.position = {500004, 4000006, 10.75};
  drum.size = {1, 1, 1.5};
  // The test looks up the expected object colour with the same class, 3; change both together.
  drum.class2D = 3;
  s.recognisables = {drum};
  return s;
}

// UTM camera (x right, y down, z forward) at `position` with the optical axis at heading `yaw` (clockwise
// from north), elevation `pitch` and turned `roll` about itself, degrees.
Rigid CameraAt(const Vec3& position, double yaw, double pitch, double roll) {
  const double y = Radians(yaw), p = Radians(pitch);
  const Vec3 forward{std::sin(y) * std::cos(p), std::cos(y) * std::cos(p), std::sin(p)};
  const Vec3 right = Vec3{std::cos(y), -std::sin(y), 0};
  // The order of the cross product gives down and not up: at yaw 0 and pitch 0, (0,1,0) x (1,0,0)
  // is (0,0,-1).
  const Vec3 down = forward.Cross(right);
  const Quat level = Quat::FromAxes(right, down, forward);
  // The roll is multiplied on the right, so it turns about the camera's own z axis and leaves the
  // optical axis where yaw and pitch put it.
  return {(level * Quat::AxisAngle({0, 0, 1}, Radians(roll))).Normalized(), position};
}

struct CameraCase {
  const char* name;
  Rigid pose;
  int width, height;
};

TEST(SceneRenderTest, EveryPixelShowsWhatARayThroughItsCentreMeets) {
  const SyntheticScene scene = Scene();
  const CameraCase cases[] = {
      {"walking north, level", CameraAt({500000, 4000000, 11.5}, 0, 0, 0), 640, 480},
      {"looking down at the person's feet", CameraAt({500000, 4000006, 11.5}, 0, -40, 0), 640, 480},
      {"turned a quarter (portrait sensor)", CameraAt({500000, 4000000, 11.5}, 10, 5, -90), 480, 640},
      {"next to the drum, its corner at the picture's edge", CameraAt({500003, 4000004.4, 11}, 40, -10, 0),
       320, 240},
      {"inside the tree's column", CameraAt({499995, 4000012, 12}, 90, 0, 30), 320, 240},
      {"upside down towards the tall wall", CameraAt({500010, 4000015, 20}, 90, 20, 180), 320, 240},
      {"against the facade", CameraAt({500010, 4000039.5, 13}, 0, 0, 0), 160, 120},
      {"looking up at the sky", CameraAt({500000, 4000000, 11.5}, 0, 80, 0), 160, 120},
      {"HD picture (drawn in bands)", CameraAt({500000, 4000002, 11.5}, 15, 3, 0), 1440, 1080},
  };
  for (const CameraCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Scaling the focal length with the width keeps the horizontal view the same at each size: 640
    // gives 500, 1440 gives 1125.
    const double f = c.width * 500.0 / 640;
    const SyntheticScene::Camera camera{c.pose, f, f, c.width / 2.0, c.height / 2.0, c.width, c.height};
    std::vector<uint8_t> nv21(static_cast<size_t>(c.width) * c.height * 3 / 2);
    scene.RenderNv21(camera, 0xA5A5A5u, nv21.data());
    std::vector<uint16_t> depth(static_cast<size_t>(c.width) * c.height);
    scene.RenderDepth(camera, depth.data(), c.width);
    const Vec3 forward = c.pose.q.Rotate({0, 0, 1});
    int wrong = 0, seen[SyntheticScene::Object + 1] = {};
    std::string first;
    for (int v = 0; v < c.height; ++v)
      for (int u = 0; u < c.width; ++u) {
        const SyntheticScene::Region region = scene.PixelRegion(camera, u, v, 0xA5A5A5u);
        SyntheticScene::Yuv expected = SyntheticScene::RegionColor(region);
        if (region == SyntheticScene::Object) {
          const ObjectClassYuv k = ObjectClassColour(3);
          expected = {k.y, k.u, k.v};
        }
        ++seen[region];
        // The ray is left unnormalised with a forward part of 1, so a distance counted in lengths
        // of d is already depth along the optical axis: a wall 40 m ahead of a level camera gives
        // 40000 mm at the edges too.
        const Vec3 d{c.pose.q.Rotate({(u + 0.5 - camera.cx) / f, (v + 0.5 - camera.cy) / f, 1})};
        const SyntheticScene::Hit hit = scene.Cast(c.pose.t, d);
        const double mm = hit.region == SyntheticScene::Sky ? 0 : hit.distance * d.Dot(forward) * 1000;
        const size_t at = static_cast<size_t>(v) * c.width + u;
        const bool lumaRight = nv21[at] == expected.y;
        // Cast is not told about the mark, so depth is not compared on mark pixels. Elsewhere the
        // clamp matches the 16-bit range and 1 mm is left for rounding.
        const bool depthRight = region == SyntheticScene::MarkOn || region == SyntheticScene::MarkOff ||
                                std::abs(depth[at] - std::clamp(mm, 0.0, 65535.0)) <= 1;
        if (!lumaRight || !depthRight) {
          if (wrong++ == 0)
            first = "pixel " + std::to_string(u) + "," + std::to_string(v) + " region " +
                    std::to_string(region) + " drawn luma " + std::to_string(nv21[at]) + " depth " +
                    std::to_string(depth[at]) + " vs " + std::to_string(mm);
        }
        // NV21 keeps one V/U pair per 2x2 block, judged here by the block's top left pixel: pixel
        // (6,4) reads bytes 6 and 7 of chroma row 2.
        if ((u & 1) == 0 && (v & 1) == 0) {
          const uint8_t* vu = nv21.data() + static_cast<size_t>(c.width) * c.height +
                              static_cast<size_t>(v / 2) * c.width + u;
          if (vu[0] != expected.v || vu[1] != expected.u) ++wrong;
        }
      }
    EXPECT_EQ(wrong, 0) << "a drawn pixel differs from its ray's answer; first: " << first;
    EXPECT_EQ(SyntheticScene::DecodeFrameMark(nv21.data(), c.width, c.height, c.width), 0xA5A5A5u);
    // MarkOn and MarkOff count as regions too, so a camera that sees only sky can still reach
    // three.
    int regions = 0;
    for (int count : seen)
      regions += count > 0 ? 1 : 0;
    EXPECT_GE(regions, 3) << "each camera sees several surfaces, so that the comparison means something";
  }
}

}  // namespace
}  // namespace standin::trevane::test
