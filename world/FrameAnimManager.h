// The two frame animations of the user interface (an arrow and a circle), made on first use from the
// built-in template "Prefabs/Frame/FrameAnimManager" (named "FrameAnimManager", kept across scene changes);
// both start hidden.
//
// Threads: main thread.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "world/FrameAnim.h"

class FrameAnimManager : public platform::engine::Component {
 public:
  static constexpr const char* kTemplatePath = "Prefabs/Frame/FrameAnimManager";

  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() { _instance = {}; }
  // Registers the component type "FrameAnimManager" and the frame animation's (idempotent).
  static void RegisterType();

  // The one instance, made on first use; nullptr when the template is missing or has no FrameAnimManager.
  static FrameAnimManager* Instance();

  FrameAnim* m_ArrowAnim = nullptr;
  FrameAnim* m_CircleAnim = nullptr;

  FrameAnimManager() = default;
  // A copy finds its own animations when initialised.
  FrameAnimManager(const FrameAnimManager& other) : Component(other) {}

 private:
  void Init();
  static inline platform::engine::Handle<FrameAnimManager> _instance;
};
