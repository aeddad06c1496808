// SceneObject: a named object of a scene with a Transform and components. Owned by the engine; code
// holds Handle<SceneObject>. Active self / active in the hierarchy, layer (0-31), tag, static flag,
// hide flags and the kept-across-scene-loads flag. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/EngineObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Scene.h"

namespace platform::engine {

class Transform;

// Bit flags, as the engine numbers them.
enum class HideFlags : std::uint32_t {
  None = 0,
  HideInHierarchy = 1,
  HideInInspector = 2,
  DontSaveInEditor = 4,
  NotEditable = 8,
  DontSaveInBuild = 16,
  DontUnloadUnusedAsset = 32,
  DontSave = 52,
  HideAndDontSave = 61,
};
constexpr HideFlags operator|(HideFlags a, HideFlags b) {
  return static_cast<HideFlags>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr HideFlags operator&(HideFlags a, HideFlags b) {
  return static_cast<HideFlags>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}

class SceneObject final : public EngineObject {
 public:
  static constexpr const char* kDefaultName = "New Game Object";
  static constexpr const char* kUntagged = "Untagged";

  // A new active root object in the scene being built (during a scene load or template build) or else
  // in the active scene.
  static Handle<SceneObject> Create(std::string name = kDefaultName);
  ~SceneObject() override;

  const std::string& name() const override { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // Activating runs Awake/OnEnable of the components that become active; deactivating runs OnDisable
  // and stops their routines (timers keep running).
  void SetActive(bool active);
  bool activeSelf() const { return activeSelf_; }
  // Active itself, all parents active, and part of a loaded scene (templates never are).
  bool activeInHierarchy() const { return activeInHierarchy_; }

  int layer() const { return layer_; }
  void SetLayer(int layer);  // 0..31; others are logged and ignored
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  bool isStatic() const { return isStatic_; }
  void SetStatic(bool isStatic) { isStatic_ = isStatic; }
  HideFlags hideFlags() const { return hideFlags_; }
  void SetHideFlags(HideFlags flags) { hideFlags_ = flags; }
  // Its root was given to DontDestroyOnLoad.
  bool keptAcrossScenes() const;
  // The scene of its root (templates answer an invalid scene).
  Scene scene() const;
  bool isTemplate() const;

  Transform& transform() const { return *transform_; }

  // Constructs T(args...) on this object. Awake and OnEnable run inside the call when the object is
  // active in the hierarchy. A Transform subtype replaces the current transform (keeping the hierarchy
  // and the local pose).
  template <class T, class... A>
  T& AddComponent(A&&... args);
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  // Self first, then children depth-first; without includeInactive only objects active in the
  // hierarchy are searched.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // Self first, then parents up to the root.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  // By registered type name (ComponentRegistry), or nullptr.
  Component* GetComponent(std::string_view typeName) const;
  // All components, the Transform first.
  std::vector<Component*> components() const;
  std::size_t componentCount() const { return components_.size(); }

  // An active object by name, or by path "root/child/grandchild" ("/root/..." anchors at a root).
  static Handle<SceneObject> Find(std::string_view nameOrPath);
  static Handle<SceneObject> FindWithTag(std::string_view tag);
  static std::vector<Handle<SceneObject>> FindGameObjectsWithTag(std::string_view tag);

 private:
  friend class Engine;
  friend class Transform;
  friend class Component;
  friend class SceneManager;
  explicit SceneObject(std::string name);

  // Hierarchy walks for the templates below (so this header does not need Transform's).
  static int ChildCount(const SceneObject& o);
  static const SceneObject& ChildAt(const SceneObject& o, int index);
  static const SceneObject* ParentOf(const SceneObject& o);
  template <class T>
  static void CollectInChildren(const SceneObject& o, bool includeInactive, bool firstOnly,
                                std::vector<T*>& out);
  // Takes ownership, links it into the engine and runs Awake/OnEnable when due.
  void AttachComponent(std::unique_ptr<Component> component);

  std::string name_;
  std::string tag_ = kUntagged;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool isStatic_ = false;
  HideFlags hideFlags_ = HideFlags::None;
  int sceneHandle_ = 0;  // meaningful for roots; children belong to their root's scene
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  std::size_t objectIndex_ = 0;  // position in the engine's object list
};

// ---------------------------------------------------------------------------------------------------

template <class T, class... A>
T& SceneObject::AddComponent(A&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent<T>: T must derive from Component");
  auto component = std::make_unique<T>(std::forward<A>(args)...);
  T& ref = *component;
  if constexpr (detail::ComponentCloneable<T>()) component->SetCloner(&detail::CloneByCopy<T>);
  AttachComponent(std::move(component));
  return ref;
}

template <class T>
T* SceneObject::GetComponent() const {
  for (const auto& c : components_) {
    if (T* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_) {
    if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  return out;
}

template <class T>
void SceneObject::CollectInChildren(const SceneObject& o, bool includeInactive, bool firstOnly,
                                    std::vector<T*>& out) {
  if (!includeInactive && !o.activeInHierarchy()) return;
  for (const auto& c : o.components_) {
    if (T* t = dynamic_cast<T*>(c.get())) {
      out.push_back(t);
      if (firstOnly) return;
    }
  }
  const int n = ChildCount(o);
  for (int i = 0; i < n; ++i) {
    CollectInChildren(ChildAt(o, i), includeInactive, firstOnly, out);
    if (firstOnly && !out.empty()) return;
  }
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren(*this, includeInactive, true, out);
  return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren(*this, includeInactive, false, out);
  return out;
}

template <class T>
T* SceneObject::GetComponentInParent(bool includeInactive) const {
  for (const SceneObject* p = this; p; p = ParentOf(*p)) {
    const SceneObject& o = *p;
    if (!includeInactive && !o.activeInHierarchy()) continue;
    if (T* found = o.GetComponent<T>()) return found;
  }
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return owner_->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return owner_->GetComponentInParent<T>(includeInactive);
}

namespace detail {
// Clones the original's whole object and answers the copy of `original` (nullptr when not copied).
Component* InstantiateComponent(const Component& original, Transform* parent);
}  // namespace detail

template <class T>
T* EngineObject::Instantiate(const T& original, Transform* parent) {
  static_assert(std::is_base_of_v<Component, T>, "Instantiate of a component: T must derive from Component");
  return dynamic_cast<T*>(detail::InstantiateComponent(original, parent));
}

}  // namespace platform::engine

// Users of SceneObject work with its Transform.
#include "platform/engine/Transform.h"
