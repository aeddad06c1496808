// HandVisualizer: the sample view of one tracked hand: a "HandBox" line around the hand's box and a
// "HandSkeleton" of up to 50 spheres joined by up to 50 lines, placed from the hand's normalised screen
// coordinates 3 units in front of the main camera, and a red panel with the gesture, the hand type and the
// two coordinate systems. Hidden while the hand is not tracking; a stopped hand destroys the view. Main
// thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "sdk/ARHand.h"

namespace Common {

class HandVisualizer : public platform::engine::Component {
 public:
  static constexpr int kMaxSkeletonPoints = 50;
  static constexpr int kMaxSkeletonLines = 50;
  static constexpr float kBoxWidth = 0.03f;
  static constexpr float kSphereScale = 0.008f;
  static constexpr float kLineWidth = 0.003f;
  static constexpr float kDepth = 3.0f;  // units in front of the camera

  // Binds the hand and builds the box, spheres and lines (hidden).
  void Initialize(std::shared_ptr<OrvaneARSDK::ARHand> hand);

  void Update() override;
  void OnGUI() override;

  const std::string& text() const { return m_text; }
  platform::render::LineRenderer* handBox() const { return m_handBox.get(); }
  const std::vector<platform::engine::Handle<platform::engine::SceneObject>>& spheres() const {
    return m_spheres;
  }
  const std::vector<platform::engine::Handle<platform::engine::SceneObject>>& lines() const {
    return m_lines;
  }

 private:
  void HideAll();
  // The world point of a normalised screen coordinate (-1..1).
  platform::engine::Vector3 ScreenPoint(const platform::engine::Vector3& normalised) const;

  std::shared_ptr<OrvaneARSDK::ARHand> m_hand;
  std::string m_text;
  std::shared_ptr<platform::render::Material> m_material;
  platform::engine::Handle<platform::render::LineRenderer> m_handBox;
  platform::engine::Handle<platform::engine::SceneObject> m_skeleton;
  std::vector<platform::engine::Handle<platform::engine::SceneObject>> m_spheres;
  std::vector<platform::engine::Handle<platform::engine::SceneObject>> m_lines;
};

}  // namespace Common
