/*
 * Builds a single shared object from a template on demand and looks up two animations under it.
 * Instance stores the handle only after the copy has proved usable, so a failed attempt is tried
 * again on the next call. Since it is a handle, a destroyed manager reads as null and a new one is
 * made.
 */
#include "world/FrameAnimManager.h"

#include "foundation/VireLog.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Transform.h"
#include "world/TemplateCopy.h"

using platform::engine::Handle;
using platform::engine::SceneObject;

void FrameAnimManager::RegisterType() {
  FrameAnim::RegisterType();
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (!registry.HasType("FrameAnimManager")) registry.Register<FrameAnimManager>("FrameAnimManager");
}

FrameAnimManager* FrameAnimManager::Instance() {
  if (FrameAnimManager* manager = _instance.get()) return manager;
  // Registered before the copy is made, so the template's components can be recognised by name.
  RegisterType();
  Handle<SceneObject> copy = TemplateCopy::Make(kTemplatePath);
  if (!copy) {
    VireLog::LogError(std::string("FrameAnimManager: no template ") + kTemplatePath);
    return nullptr;
  }
  FrameAnimManager* manager = copy->GetComponent<FrameAnimManager>();
  if (!manager) {
    VireLog::LogError("FrameAnimManager: the template has no FrameAnimManager");
    // The unusable copy is destroyed, or each failed call would leave another one in the scene.
    platform::engine::EngineObject::Destroy(copy.get());
    return nullptr;
  }
  copy->SetName("FrameAnimManager");
  platform::engine::EngineObject::DontDestroyOnLoad(copy.get());
  _instance = Handle<FrameAnimManager>(manager);
  manager->Init();
  return manager;
}

void FrameAnimManager::Init() {
  auto find = [this](const char* path) -> FrameAnim* {
    platform::engine::Transform* found = transform().Find(path);
    return found ? found->gameObject().GetComponent<FrameAnim>() : nullptr;
  };
  m_ArrowAnim = find("Grid/ArrowAnim");
  m_CircleAnim = find("Grid/CircleAnim");
  // Either pointer stays null when its path or component is missing, so users have to test it.
  // FrameAnim's Init is what hides each object.
  if (m_ArrowAnim) m_ArrowAnim->Init();
  if (m_CircleAnim) m_CircleAnim->Init();
}
