// LogoPlacement: the tap-to-place step the world samples share. A touch that just began, while the camera is
// tracking, is hit-tested; the first hit on a plane inside the plane's polygon is taken (and, where the
// sample allows points, failing that the last hit on a feature point); an anchor is made at the hit, a copy
// of the logo template is placed at the anchor's pose and bound to it, and the anchor is remembered. At most
// kMaxAnchors anchors are kept: placing one more first detaches the oldest. Main thread.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/engine/Handle.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneObject.h"
#include "sdk/ARAnchor.h"
#include "sdk/ARHitResult.h"

namespace Common {

class LogoPlacement {
 public:
  // The most anchors a sample keeps.
  static constexpr std::size_t kMaxAnchors = 17;

  enum class HitKind { None, Plane, Point };
  struct Choice {
    OrvaneARSDK::ARHitResult* hit = nullptr;  // one of the hits handed to Pick
    HitKind kind = HitKind::None;
  };

  // The hit to place on among `hits` (engine order): the first on a plane whose polygon holds the hit pose;
  // else, with `allowPoints`, the last on a point; else none.
  static Choice Pick(const std::vector<std::unique_ptr<OrvaneARSDK::ARHitResult>>& hits, bool allowPoints);

  // The touch 0 of this frame when it just began and the camera is tracking; else nullptr.
  static const platform::engine::Touch* BeganTouchWhileTracking();

  // Places a logo for `hit`: an anchor at the hit, then, once it exists, the oldest anchor detached when
  // kMaxAnchors are held, a copy of `logoTemplate` at the anchor's pose bound through its
  // ARDiscoveryLogoVisualizer, and the anchor appended to `anchors`. Answers the copy (empty when the
  // template is missing; the anchor is still kept).
  static platform::engine::Handle<platform::engine::SceneObject> Place(
      OrvaneARSDK::ARHitResult& hit,
      const platform::engine::Handle<platform::engine::SceneObject>& logoTemplate,
      std::vector<std::shared_ptr<OrvaneARSDK::ARAnchor>>& anchors);
};

}  // namespace Common
