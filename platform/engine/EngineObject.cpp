#include "platform/engine/EngineObject.h"

#include <atomic>

#include "platform/engine/Engine.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Vector3.h"

namespace platform::engine {

namespace detail {
// Process-wide: each thread's recorder of handles, set and put back around the scope that records.
constinit thread_local HandleRecorder* activeHandleRecorder = nullptr;

std::shared_ptr<HandleToken> TokenOf(const EngineObject* object) {
  return object->token_;
}
}  // namespace detail

namespace {
// Process-wide: instance ids name objects over the process, as the engine's do; a new run's objects get new
// ones.
std::atomic<int> nextInstanceId{1};
}  // namespace

EngineObject::EngineObject()
    : token_(std::make_shared<HandleToken>()), instanceId_(nextInstanceId.fetch_add(1)) {
  token_->object = this;
}

EngineObject::~EngineObject() {
  token_->object = nullptr;
}

void EngineObject::Destroy(EngineObject* object, float delaySeconds) {
  if (!object) return;
  Engine::Current().RequestDestroy(object, delaySeconds);
}

void EngineObject::DestroyImmediate(EngineObject* object) {
  if (!object) return;
  Engine::Current().DestroyNow(object);
}

Handle<SceneObject> EngineObject::Instantiate(const SceneObject& original, Transform* parent) {
  return Engine::Current().Clone(original, parent, nullptr, nullptr, nullptr);
}

Handle<SceneObject> EngineObject::Instantiate(const SceneObject& original, const Vector3& position,
                                              const Quaternion& rotation, Transform* parent) {
  return Engine::Current().Clone(original, parent, &position, &rotation, nullptr);
}

void EngineObject::DontDestroyOnLoad(EngineObject* object) {
  if (!object) return;
  SceneObject* o = dynamic_cast<SceneObject*>(object);
  if (!o) {
    if (auto* c = dynamic_cast<Component*>(object)) o = &c->gameObject();
  }
  if (o) Engine::Current().KeepAcrossScenes(*o);
}

}  // namespace platform::engine
