// The red-envelope campaign component placed in the scene: a tap on the campaign's content starts the
// campaign ("RedPackageEnvove") or makes one draw ("DrawRedPackage"). Here the component, its published
// instance and the two entry points the click dispatch reaches; they log until the campaign flow (cloud
// requests, rain, prize panel) is built.
//
// Threads: main thread.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class RedPackageInterface : public platform::engine::Component {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() { instance = {}; }
  // The component, published when it is first enabled; empty once it is destroyed.
  static inline platform::engine::Handle<RedPackageInterface> instance;

  // Registers the component type "RedPackageInterface" (idempotent).
  static void RegisterType();

  // The campaign start.
  void CheckEnvove();
  // One draw.
  void DoLuckyDraw();
  // The debug overlay's red-envelope test switch (true: place the test cube in front of the camera).
  void TestTrigger(bool tag);

  void OnEnable() override;
};
