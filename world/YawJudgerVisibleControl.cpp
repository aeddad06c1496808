// The yaw-check marker (see the header).
#include "world/YawJudgerVisibleControl.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "world/ResourceManager.h"

void YawJudgerVisibleControl::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  // The registry is global, so a repeated call must leave before registering the name a second
  // time.
  if (registry.HasType("YawJudgerVisibleControl")) return;
  registry.Register<YawJudgerVisibleControl>("YawJudgerVisibleControl")
      .Field("coverBox", [](YawJudgerVisibleControl& c, const nlohmann::ordered_json& v) {
        c.coverBox = RBCoverBoxControl::CoverBoxFromJson(v);
      });
}

void YawJudgerVisibleControl::Awake() {
  // Update never looks the camera up again, so one assigned to the hub after this point does not
  // reach this marker.
  viewer = ResourceManager::m_VireCamera;
}

void YawJudgerVisibleControl::Update() {
  // The area needs four corners: with three points the marker returns here and stays silent.
  if (coverBox.points.size() < 4) return;
  platform::engine::SceneObject* camera = viewer.get();
  if (!camera || !CheckPoint(coverBox, camera->transform().position())) return;
  if (callback) callback();
}
