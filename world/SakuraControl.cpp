/*
 * Swaps a full tree model for a billboard: Awake looks up the camera, model and billboard once,
 * and Update then keeps their visibility right and turns the billboard each frame.
 */
#include "world/SakuraControl.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Transform.h"
#include "session/VireSessionManager.h"

using platform::engine::Handle;
using platform::engine::SceneObject;

void SakuraControl::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (!registry.HasType("SakuraControl")) registry.Register<SakuraControl>("SakuraControl");
}

void SakuraControl::Awake() {
  vire_camera = VireSessionManager::Instance() ? Handle<SceneObject>(VireSessionManager::m_VireCamera())
                                               : SceneObject::Find("VireCamera");
  if (platform::engine::Transform* first = transform().GetChild(0)) root = &first->gameObject();
  if (platform::engine::Transform* board = transform().Find("billboard")) billboard = &board->gameObject();
}

void SakuraControl::ShowTree() {
  if (root) root->SetActive(true);
  if (billboard) billboard->SetActive(false);
}

void SakuraControl::Update() {
  // Without a camera there is no direction to face, so both objects are left as they are.
  if (!vire_camera) return;
  if (root && root->activeSelf()) root->SetActive(false);
  if (billboard) {
    if (!billboard->activeSelf()) billboard->SetActive(true);
    // The opposite of the camera's view direction keeps the billboard parallel to the view plane:
    // a camera looking along (0, 0, 1) gives (0, 0, -1).
    billboard->transform().SetForward(-vire_camera->transform().forward());
  }
}
