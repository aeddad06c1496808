// Frames of the tracking stand-in's synthetic scene for the vision tests: a facade in front of the
// camera, a crowd, a row of trees, a flat grey frame, a dark frame. NV21, 640 x 480.
#pragma once

#include <cstdint>
#include <vector>

#include "standins/trevane/scenario/SyntheticScene.h"

namespace standin::vision::test {

inline constexpr int kWidth = 640;
inline constexpr int kHeight = 480;

enum class Shot { Facade, Crowd, Trees, Ground };

// A camera 1.6 m above the ground looking north (+y) at a 40 m high facade 35 m away; a crowd of
// people or a row of trees 3 m in front of it when asked for; Ground looks steeply down.
inline std::vector<uint8_t> RenderShot(Shot shot) {
  using namespace standin::trevane;
  SyntheticScene scene;
  scene.buildings.push_back({-80, 35, 80, 35, 40});
  if (shot == Shot::Crowd)
    for (int i = -6; i <= 6; ++i)
      scene.people.push_back({i * 0.45, 1.2, 0.25, 1.9});
  if (shot == Shot::Trees)
    for (int i = -4; i <= 4; ++i)
      scene.trees.push_back({i * 1.2, 4, 0.8, 8});
  SyntheticScene::Camera camera;
  const double tilt = shot == Shot::Ground ? Radians(-60) : Radians(12);
  // Camera axes x right, y down, z forward; world z is up.
  const Vec3 forward{0, std::cos(tilt), std::sin(tilt)};
  const Vec3 right{1, 0, 0};
  const Vec3 down = forward.Cross(right);
  camera.utmPose = {Quat::FromAxes(right, down, forward), {0, 0, 1.6}};
  camera.fx = camera.fy = 500;
  camera.cx = kWidth / 2.0;
  camera.cy = kHeight / 2.0;
  camera.width = kWidth;
  camera.height = kHeight;
  std::vector<uint8_t> nv21(static_cast<size_t>(kWidth) * kHeight * 3 / 2);
  scene.RenderNv21(camera, 1, nv21.data());
  return nv21;
}

// A frame of one flat colour.
inline std::vector<uint8_t> FlatFrame(uint8_t y, uint8_t u = 128, uint8_t v = 128) {
  std::vector<uint8_t> nv21(static_cast<size_t>(kWidth) * kHeight * 3 / 2, y);
  for (size_t i = static_cast<size_t>(kWidth) * kHeight; i < nv21.size(); i += 2) {
    nv21[i] = v;
    nv21[i + 1] = u;
  }
  return nv21;
}

}  // namespace standin::vision::test
