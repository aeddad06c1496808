// NV21 frames of the tracking stand-in's synthetic scene for the tests and benchmarks of the vision
// libraries and of the checks that use them: any scene seen by a camera 1.6 m above the ground looking north
// (+y), tilted up or down; the usual shots of a 640 x 480 camera (a facade, a crowd, a row of trees, the
// ground); frames of one flat colour.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "standins/trevane/scenario/SyntheticScene.h"

namespace vessa::test {

inline constexpr int kWidth = 640;
inline constexpr int kHeight = 480;

// The camera: its picture size (pixels), its focal length (pixels, the same on both axes, the principal
// point in the middle) and its tilt above the horizon (degrees, negative looks down).
struct ShotCamera {
  int width = kWidth;
  int height = kHeight;
  double focal = 500;
  double tiltDegrees = 12;
};

// `scene` as the camera at (0, 0, 1.6) sees it, frame id 1.
inline std::vector<uint8_t> RenderNv21(const standin::trevane::SyntheticScene& scene,
                                       const ShotCamera& shot = {}) {
  using namespace standin::trevane;
  SyntheticScene::Camera camera;
  const double tilt = Radians(shot.tiltDegrees);
  // Camera axes x right, y down, z forward; world z is up.
  const Vec3 forward{0, std::cos(tilt), std::sin(tilt)};
  const Vec3 right{1, 0, 0};
  const Vec3 down = forward.Cross(right);
  camera.utmPose = {Quat::FromAxes(right, down, forward), {0, 0, 1.6}};
  camera.fx = camera.fy = shot.focal;
  camera.cx = shot.width / 2.0;
  camera.cy = shot.height / 2.0;
  camera.width = shot.width;
  camera.height = shot.height;
  std::vector<uint8_t> nv21(static_cast<size_t>(shot.width) * shot.height * 3 / 2);
  scene.RenderNv21(camera, 1, nv21.data());
  return nv21;
}

enum class Shot { Facade, Crowd, Trees, Ground };

// A 40 m high facade 35 m away; a crowd of people 1.2 m or a row of trees 4 m in front of the camera when
// asked for; Ground looks steeply down (60 degrees) at the same scene.
inline std::vector<uint8_t> RenderShot(Shot shot) {
  standin::trevane::SyntheticScene scene;
  scene.buildings.push_back({-80, 35, 80, 35, 40});
  if (shot == Shot::Crowd)
    for (int i = -6; i <= 6; ++i)
      scene.people.push_back({i * 0.45, 1.2, 0.25, 1.9});
  if (shot == Shot::Trees)
    for (int i = -4; i <= 4; ++i)
      scene.trees.push_back({i * 1.2, 4, 0.8, 8});
  return RenderNv21(scene, {.tiltDegrees = shot == Shot::Ground ? -60.0 : 12.0});
}

// A 640 x 480 frame of one flat colour.
inline std::vector<uint8_t> FlatFrame(uint8_t y, uint8_t u = 128, uint8_t v = 128) {
  std::vector<uint8_t> nv21(static_cast<size_t>(kWidth) * kHeight * 3 / 2, y);
  for (size_t i = static_cast<size_t>(kWidth) * kHeight; i < nv21.size(); i += 2) {
    nv21[i] = v;
    nv21[i + 1] = u;
  }
  return nv21;
}

}  // namespace vessa::test
