/*
 * Implements the parts of a scene object that need the engine: activation, scene membership,
 * attaching components and searching by name or tag. Scene membership is stored on the root, so
 * those queries climb to the root first. AttachComponent keeps the Transform at the front of the
 * component list and keeps transform_ pointing at it, which the hierarchy helpers and searches
 * rely on. Searches walk the engine's object list and return active objects only.
 */
#include "platform/engine/SceneObject.h"

#include <string>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneManager.h"

namespace platform::engine {

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

Handle<SceneObject> SceneObject::Create(std::string name) {
  return Handle<SceneObject>(&Engine::Current().NewObject(std::move(name)));
}

void SceneObject::SetActive(bool active) {
  // Setting the same value again stops here, so no refresh is triggered.
  if (activeSelf_ == active) return;
  // Stored before RefreshActive, which receives only the object and has to read the new state from
  // it.
  activeSelf_ = active;
  Engine::Current().RefreshActive(*this);
}

void SceneObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Engine::Current().log().LogError(
        "A game object can only be in one layer. The layer needs to be in the range [0...31]");
    return;
  }
  layer_ = layer;
}

bool SceneObject::keptAcrossScenes() const {
  const SceneObject* root = &transform().root().gameObject();
  Engine* e = Engine::CurrentOrNull();
  // A handle of 0 is ruled out before keptSceneHandle is called, because that call creates the
  // kept scene's record on first use.
  return e && root->sceneHandle_ != 0 && root->sceneHandle_ == e->scenes().keptSceneHandle();
}

Scene SceneObject::scene() const {
  const SceneObject& root = transform_->root().gameObject();
  if (root.sceneHandle_ == SceneManager::kTemplateSceneHandle) return Scene();
  return Scene(root.sceneHandle_);
}

bool SceneObject::isTemplate() const {
  return transform_->root().gameObject().sceneHandle_ == SceneManager::kTemplateSceneHandle;
}

void SceneObject::AttachComponent(std::unique_ptr<Component> component) {
  Engine& engine = Engine::Current();
  // Taken before the pointer is moved into components_, as the component is still needed after
  // that.
  Component& c = *component;
  c.owner_ = this;
  if (auto* t = dynamic_cast<Transform*>(&c)) {
    c.isTransform_ = true;
    if (transform_) {
      // A Transform subtype replaces the plain transform in place (first component).
      Transform* old = transform_;
      // The old transform must still be alive here, since the new one takes over its state.
      // transform_ is switched before the old one is freed, so it never dangles.
      t->TakeOver(*old);
      transform_ = t;
      // The front slot holds the current transform. Ownership moves to a local so the old
      // component outlives its release from the engine and is destroyed only afterwards.
      std::unique_ptr<Component> oldOwned = std::move(components_.front());
      components_.front() = std::move(component);
      engine.RegisterComponent(c);
      engine.ReleaseComponent(*oldOwned);
      oldOwned.reset();
    } else {
      transform_ = t;
      // Inserted at the front even if other components exist, so that the Transform stays first.
      components_.insert(components_.begin(), std::move(component));
      engine.RegisterComponent(c);
    }
  } else {
    components_.push_back(std::move(component));
    engine.RegisterComponent(c);
  }
  // On an inactive object the component is only registered; Awake and OnEnable wait until the
  // object becomes active.
  if (activeInHierarchy_) engine.AwakeAndEnable(c);
}

// Compares registered names in list order, so the first of several components of one type is
// returned.
Component* SceneObject::GetComponent(std::string_view typeName) const {
  ComponentRegistry& registry = ComponentRegistry::Global();
  for (const auto& c : components_) {
    if (registry.TypeNameOf(*c) == typeName) return c.get();
  }
  return nullptr;
}

std::vector<Component*> SceneObject::components() const {
  std::vector<Component*> out;
  out.reserve(components_.size());
  for (const auto& c : components_)
    out.push_back(c.get());
  return out;
}

int SceneObject::ChildCount(const SceneObject& o) {
  return o.transform_->childCount();
}
const SceneObject& SceneObject::ChildAt(const SceneObject& o, int index) {
  return o.transform_->GetChild(index)->gameObject();
}
// The nullptr for a root is what ends the upward loop in GetComponentInParent.
const SceneObject* SceneObject::ParentOf(const SceneObject& o) {
  Transform* p = o.transform_->parent();
  return p ? &p->gameObject() : nullptr;
}

namespace {
bool Findable(const SceneObject& o) {
  return o.activeInHierarchy();
}
}  // namespace

Handle<SceneObject> SceneObject::Find(std::string_view nameOrPath) {
  Engine& engine = Engine::Current();
  // The leading slash is stripped and remembered. "/Root/Arm/Hand" becomes an anchored search with
  // first "Root" and rest "Arm/Hand"; without the slash, an object named "Root" at any depth can
  // start the path.
  const bool anchored = !nameOrPath.empty() && nameOrPath.front() == '/';
  if (anchored) nameOrPath.remove_prefix(1);
  const auto slash = nameOrPath.find('/');
  if (slash == std::string_view::npos) {
    for (const auto& o : engine.objects()) {
      if (!o || !Findable(*o) || o->name() != nameOrPath) continue;
      if (anchored && o->transform().parent()) continue;
      return Handle<SceneObject>(o.get());
    }
    return {};
  }
  // A path: the first segment names an object (a root when anchored), the rest a path below it.
  const std::string_view first = nameOrPath.substr(0, slash);
  const std::string_view rest = nameOrPath.substr(slash + 1);
  for (const auto& o : engine.objects()) {
    if (!o || !Findable(*o) || o->name() != first) continue;
    if (anchored && o->transform().parent()) continue;
    // If the rest of the path fails below this object, the loop goes on to the next one with the
    // same name.
    Transform* t = o->transform().Find(rest);
    // An active starting object can have inactive descendants, so the target is checked as well.
    if (t && Findable(t->gameObject())) return Handle<SceneObject>(&t->gameObject());
  }
  return {};
}

Handle<SceneObject> SceneObject::FindWithTag(std::string_view tag) {
  for (const auto& o : Engine::Current().objects()) {
    if (o && Findable(*o) && o->CompareTag(tag)) return Handle<SceneObject>(o.get());
  }
  return {};
}

// Results follow the engine's object list; no match gives an empty vector.
std::vector<Handle<SceneObject>> SceneObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<Handle<SceneObject>> out;
  for (const auto& o : Engine::Current().objects()) {
    if (o && Findable(*o) && o->CompareTag(tag)) out.emplace_back(o.get());
  }
  return out;
}

}  // namespace platform::engine
