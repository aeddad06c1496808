// EngineObject: the base of everything the engine owns and hands out handles to (scene objects and
// components): an instance id, the handle token, and the object-wide operations of the engine —
// destroy (deferred to the end of the frame, optionally after a delay), clone, keep across scene
// loads, find by component type. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Handle.h"

namespace platform::engine {

class SceneObject;
class Transform;
class Component;
struct Vector3;
struct Quaternion;

class EngineObject {
 public:
  virtual ~EngineObject();
  EngineObject(const EngineObject&) = delete;
  EngineObject& operator=(const EngineObject&) = delete;

  // Unique among the objects of this process, never reused.
  int GetInstanceID() const { return instanceId_; }
  // A scene object's name; a component answers its object's name.
  virtual const std::string& name() const = 0;
  // Destroy() was called and the object is waiting for the end of the frame (or its delay).
  bool destroyRequested() const { return destroyRequested_; }

  // Destroys `object` at the end of the frame, or at the end of the first frame at least delaySeconds
  // (scaled time) later. Destroying a scene object destroys its children and components. Called
  // between frames, the destroy happens at the end of the next frame. nullptr is ignored.
  static void Destroy(EngineObject* object, float delaySeconds = 0.0f);
  template <class T>
  static void Destroy(const Handle<T>& object, float delaySeconds = 0.0f) {
    Destroy(static_cast<EngineObject*>(object.get()), delaySeconds);
  }
  // Destroys at once (OnDisable/OnDestroy run inside this call). Not for an object whose callback is
  // on the stack; prefer Destroy.
  static void DestroyImmediate(EngineObject* object);

  // Deep clone of a tree: the copy is named "name(Clone)", components are copied field by field,
  // handles inside the tree are pointed at the copies, handles outside and shared assets stay as they
  // are. Without a parent the copy is a root of the active scene at the original's world pose; with a
  // parent it keeps the original's local pose under that parent. Awake/OnEnable of the copy run
  // before this returns (when it is active).
  static Handle<SceneObject> Instantiate(const SceneObject& original, Transform* parent = nullptr);
  static Handle<SceneObject> Instantiate(const SceneObject& original, const Vector3& position,
                                         const Quaternion& rotation, Transform* parent = nullptr);
  // Clones the component's whole object and answers the copy's counterpart of `original`.
  template <class T>
  static T* Instantiate(const T& original, Transform* parent = nullptr);

  // Keeps the object's root (and so the object) across single scene loads.
  static void DontDestroyOnLoad(EngineObject* object);

  // First component of type T on an active object (creation order); with includeInactive also on
  // inactive objects (templates are never found). Defined in Component.h.
  template <class T>
  static T* FindObjectOfType(bool includeInactive = false);
  template <class T>
  static std::vector<T*> FindObjectsOfType(bool includeInactive = false);

 protected:
  EngineObject();

 private:
  friend class Engine;
  friend std::shared_ptr<HandleToken> detail::TokenOf(const EngineObject* object);

  std::shared_ptr<HandleToken> token_;
  int instanceId_;
  bool destroyRequested_ = false;
  bool destroying_ = false;
};

}  // namespace platform::engine
