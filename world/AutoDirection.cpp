/*
 * Places a label each frame in one of two ways: it copies position and normal from an AutoLook or,
 * when there is none, stays in place and only turns towards the viewer.
 */
#include "world/AutoDirection.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Transform.h"
#include "world/AutoLook.h"

void AutoDirection::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("AutoDirection")) return;
  auto type = registry.Register<AutoDirection>("AutoDirection");
  ContentRef::Field(type, "m_AutoLookCom", &AutoDirection::m_AutoLookCom);
  ContentRef::Field(type, "m_Viewer", &AutoDirection::m_Viewer);
}

void AutoDirection::Start() {
  m_AutoLookCom.Resolve(*this);
  m_Viewer.Resolve(*this);
}

void AutoDirection::Update() {
  if (AutoLook* look = m_AutoLookCom.Get<AutoLook>()) {
    transform().SetPosition(look->m_TargetPostion);
    // A zero normal has no direction to face, so the label keeps its rotation.
    if (look->m_TargetNormal != platform::engine::Vector3::zero())
      transform().SetForward(look->m_TargetNormal);
    return;
  }
  if (!m_Viewer.Resolve(*this)) return;
  platform::engine::Vector3 towards = m_Viewer->transform().position() - transform().position();
  // Dropping the height difference keeps the label upright.
  towards.y = 0.0f;
  transform().SetForward(towards);
}
