// Generic base of components of which the app wants exactly one, reachable from anywhere whether or not a
// scene placed one. One instance per type parameter; the instance survives scene changes, and a second
// component of the same type destroys its own object. Main thread only (Instance may create objects).
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

template <class T>
class SceneSingleton : public platform::engine::Component {
 public:
  // The recorded live instance; else any active loaded T; else a new hidden object carrying a T.
  static T* Instance() {
    if (T* recorded = _instance.get()) return recorded;
    _instance = platform::engine::Handle<T>(platform::engine::EngineObject::FindObjectOfType<T>());
    if (T* found = _instance.get()) return found;
    auto object = platform::engine::SceneObject::Create("");
    object->SetHideFlags(platform::engine::HideFlags::HideAndDontSave);
    // Adding the component runs its creation step at once, which records it.
    T& added = object->template AddComponent<T>();
    if (!_instance) _instance = platform::engine::Handle<T>(&added);
    return _instance.get();
  }

  void Awake() override {
    platform::engine::EngineObject::DontDestroyOnLoad(&gameObject());
    if (_instance) {
      platform::engine::EngineObject::Destroy(&gameObject());
      return;
    }
    _instance = platform::engine::Handle<T>(static_cast<T*>(this));
  }

 protected:
  // Forgets the instance (a new app run records a new one); each singleton's ResetStatics calls it.
  static void ResetInstance() { _instance = {}; }

 private:
  static inline platform::engine::Handle<T> _instance;
};
