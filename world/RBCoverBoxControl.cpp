// The cover-box trigger (see the header).
#include "world/RBCoverBoxControl.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "world/ResourceManager.h"

namespace {

using platform::engine::Vector3;

// The corners may come in any order: 5, 1 and 3 accept 1 to 5.
bool Within(float value, float a, float b, float c) {
  return std::min({a, b, c}) <= value && value <= std::max({a, b, c});
}

bool InRectangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
  return Within(p.x, a.x, b.x, c.x) && Within(p.z, a.z, b.z, c.z);
}

}  // namespace

RBCoverBoxControl::CoverBox RBCoverBoxControl::CoverBoxFromJson(const nlohmann::ordered_json& value) {
  // An object without "points" is passed on as it is and fails the array check below.
  const nlohmann::ordered_json& list =
      value.is_object() && value.contains("points") ? value.at("points") : value;
  if (!list.is_array()) throw std::runtime_error("a cover box needs an array of points");
  CoverBox box;
  // A new box already holds four origin points, which would otherwise stay ahead of the ones read.
  box.points.clear();
  for (const auto& point : list) {
    if (!point.is_array() || point.size() != 3) throw std::runtime_error("a cover-box point needs x, y, z");
    box.points.emplace_back(point[0].get<float>(), point[1].get<float>(), point[2].get<float>());
  }
  return box;
}

void RBCoverBoxControl::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("RBCoverBoxControl")) return;
  registry.Register<RBCoverBoxControl>("RBCoverBoxControl")
      .Field("coverBox",
             [](RBCoverBoxControl& c, const nlohmann::ordered_json& v) { c.coverBox = CoverBoxFromJson(v); });
}

bool RBCoverBoxControl::CheckPoint(const CoverBox& box, const Vector3& position) {
  if (box.points.size() < 4) return false;
  const auto& p = box.points;
  // Points 0 and 2 belong to both rectangles. With x, z corners (0,0), (6,0), (4,3), (0,3) the
  // first covers x 0 to 6 and the second x 0 to 4, both z 0 to 3.
  return InRectangle(position, p[0], p[1], p[2]) || InRectangle(position, p[0], p[3], p[2]);
}

void RBCoverBoxControl::Awake() {
  children.clear();
  for (platform::engine::Transform* child : transform().children())
    children.emplace_back(&child->gameObject());
  viewer = ResourceManager::m_VireCamera;
}

void RBCoverBoxControl::Update() {
  // CheckPoint would answer false for such a box and hide the children; returning here leaves them
  // as they are.
  if (coverBox.points.size() < 4) return;
  platform::engine::SceneObject* camera = viewer.get();
  if (!camera) return;
  const bool inside = CheckPoint(coverBox, camera->transform().position());
  // SetActive is called only for a child whose own state differs, so nothing is switched while the
  // camera stays on one side.
  for (const auto& child : children)
    if (platform::engine::SceneObject* object = child.get(); object && object->activeSelf() != inside)
      object->SetActive(inside);
}
