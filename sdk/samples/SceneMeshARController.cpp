/*
 * Runs touch, hit test, choice and placement in one update, stopping at the first step that yields
 * nothing.
 */
#include "sdk/samples/SceneMeshARController.h"

#include "sdk/ARFrame.h"
#include "sdk/samples/LogoPlacement.h"

namespace Common {

void SceneMeshARController::Update() {
  const platform::engine::Touch* touch = LogoPlacement::BeganTouchWhileTracking();
  if (touch == nullptr) return;
  const auto hits = OrvaneARSDK::ARFrame::HitTest(*touch);
  // The choice points into hits, which therefore stays alive until Place returns.
  const LogoPlacement::Choice choice = LogoPlacement::Pick(hits, true);
  if (choice.hit == nullptr) return;
  LogoPlacement::Place(*choice.hit, arPointLogoPrefabs, addedAnchors);
}

}  // namespace Common
