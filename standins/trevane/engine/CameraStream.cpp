/*
 * Produces one camera picture per frame, taking the cheapest source that fits: the picture drawn
 * ahead, a copy of the last one, or a fresh render. Matches() decides by exact comparison of
 * scenario and camera, and Take() stamps the frame's mark afterwards. Take() then remembers its
 * picture in last_, which DrawAhead() checks, so DrawAhead() belongs after the Take() of the
 * current frame.
 */
#include "standins/trevane/engine/CameraStream.h"

#include <cstring>

namespace standin::trevane {

using platform::render::PixelBuffer;
using platform::render::TextureFormat;

SyntheticScene::Camera CameraStream::CameraAt(const TrevaneScenario& scenario, const Rigid& sensorUtm) {
  // The scenario's intrinsics are for a 640-wide picture; a width of 1280 would double all four.
  const double scale = kWidth / 640.0;
  return {
      sensorUtm, scenario.fx * scale, scenario.fy * scale, scenario.cx * scale, scenario.cy * scale, kWidth,
      kHeight};
}

bool CameraStream::Matches(const Drawn& drawn, const TrevaneScenario* scenario,
                           const SyntheticScene::Camera& camera) {
  if (!drawn.picture || drawn.scenario.get() != scenario) return false;
  const SyntheticScene::Camera& a = drawn.camera;
  const Rigid &p = a.utmPose, &q = camera.utmPose;
  return p.q.x == q.q.x && p.q.y == q.q.y && p.q.z == q.q.z && p.q.w == q.q.w && p.t.x == q.t.x &&
         p.t.y == q.t.y && p.t.z == q.t.z && a.fx == camera.fx && a.fy == camera.fy && a.cx == camera.cx &&
         a.cy == camera.cy && a.width == camera.width && a.height == camera.height;
}

std::shared_ptr<const PixelBuffer> CameraStream::Take(const FrameData& frame) {
  const SyntheticScene::Camera camera = CameraAt(*frame.scenario, frame.sensorUtm);
  std::shared_ptr<PixelBuffer> picture;
  if (Matches(ahead_, frame.scenario.get(), camera)) {
    picture = std::move(ahead_.picture);
    ++aheadTaken_;
  } else if (Matches(last_, frame.scenario.get(), camera)) {
    picture = std::make_shared<PixelBuffer>(kWidth, kHeight * 3 / 2, TextureFormat::R8);
    // Copied, not reused: the last picture is shared with its reader, and the new mark is about to
    // be written.
    std::memcpy(picture->data(), last_.picture->data(), picture->byteSize());
  } else {
    picture = std::make_shared<PixelBuffer>(kWidth, kHeight * 3 / 2, TextureFormat::R8);
    frame.scenario->scene.RenderNv21(camera, frame.frameId, picture->data());
  }
  // An unused ahead picture is dropped too, since it was drawn for this frame alone.
  ahead_ = {};
  // Written last because a picture drawn ahead was rendered with frame id 0.
  SyntheticScene::DrawFrameMark(kWidth, kHeight, frame.frameId, picture->data());
  last_ = {picture, frame.scenario, camera};
  return picture;
}

void CameraStream::DrawAhead(std::shared_ptr<const TrevaneScenario> scenario, const Rigid& nextSensorUtm) {
  const SyntheticScene::Camera camera = CameraAt(*scenario, nextSensorUtm);
  // A camera standing still takes the last picture again: nothing to draw.
  if (Matches(last_, scenario.get(), camera)) return;
  auto picture = std::make_shared<PixelBuffer>(kWidth, kHeight * 3 / 2, TextureFormat::R8);
  scenario->scene.RenderNv21(camera, 0, picture->data());
  ahead_ = {std::move(picture), std::move(scenario), camera};
}

}  // namespace standin::trevane
