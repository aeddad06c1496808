/*
 * Answers queries about a scene by looking its integer handle up in the current engine at each
 * call, so the results follow the engine's present state. Without a current engine the answers are
 * false, an empty name, zero or an empty list.
 */
#include "platform/engine/Scene.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

namespace platform::engine {

namespace {
SceneManager* Manager() {
  Engine* e = Engine::CurrentOrNull();
  return e ? &e->scenes() : nullptr;
}
}  // namespace

bool Scene::IsValid() const {
  SceneManager* m = Manager();
  return m && m->IsValidHandle(handle_);
}

bool Scene::isLoaded() const {
  SceneManager* m = Manager();
  return m && m->IsLoadedHandle(handle_);
}

std::string Scene::name() const {
  SceneManager* m = Manager();
  return m ? m->NameOf(handle_) : std::string();
}

int Scene::rootCount() const {
  return static_cast<int>(GetRootGameObjects().size());
}

// Walks every object of the engine at each call, and rootCount pays the same cost.
std::vector<Handle<SceneObject>> Scene::GetRootGameObjects() const {
  std::vector<Handle<SceneObject>> roots;
  Engine* e = Engine::CurrentOrNull();
  if (!e || handle_ == 0) return roots;
  for (const auto& o : e->objects()) {
    if (o && !o->transform().parent() && o->scene() == *this) roots.emplace_back(o.get());
  }
  return roots;
}

}  // namespace platform::engine
