// The danger-area reporter: at most once a second casts a ray 20 m straight down from its target against
// the danger-area layer (17: the meshes under a real-world model's child "danger") and reports entering
// (true) and leaving (false), each once, through the class-wide callback; deactivating the target reports
// leaving at once. Checkers keep their own state but share the callback. With no callback installed the
// report is dropped.
//
// Threads: main thread (per-frame update; the callback runs inside it).
#pragma once

#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class DangerAreaChecker : public platform::engine::Component {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() { callback = {}; }
  static constexpr int kDangerLayerMask = 0x20000;  // layer 17 only
  static constexpr float kRayLength = 20.0f;        // metres
  static constexpr float kTestInterval = 1.0f;      // seconds between ground tests

  // Called with true on entering a danger area and false on leaving it; set by the session manager when
  // it is created.
  static inline std::function<void(bool inDangerArea)> callback;

  // Registers the component type "DangerAreaChecker" with its field "target" (idempotent): the path of the
  // target below the checker's object ("." for the object itself) or, when there is no such descendant,
  // the name of an active scene object (such as "VireCamera"), looked up when the checker wakes.
  static void RegisterType();

  void Awake() override;
  void Update() override;

  platform::engine::Handle<platform::engine::SceneObject> target;  // whose ground is tested; none: idle
  std::string targetPath;                                          // content form of the target
  bool isInDangerArea = false;
  float timer = 0.0f;  // seconds until the next ground test
};
