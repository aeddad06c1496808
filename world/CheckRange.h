// Hides its object while `m_Target` is farther than `m_CheckRange` metres and shows it again when the target
// comes back within range. The check runs every frame on a frame hook of the engine, so it goes on while the
// object is hidden.
//
// Threads: main thread.
#pragma once

#include "platform/engine/Component.h"
#include "world/ContentRef.h"

class CheckRange : public platform::engine::Component {
 public:
  // Registers the component type "CheckRange" with its content fields (idempotent).
  static void RegisterType();

  ContentRef m_Target;
  int m_CheckRange = 20;

  CheckRange() = default;
  // A copy has its own frame hook (made when it wakes).
  CheckRange(const CheckRange& other);
  ~CheckRange() override;

  // Activate or deactivate the object (only when its state differs).
  void Show();
  void Hide();
  // One check (the frame hook runs it).
  void Check();

  void Awake() override;
  void OnDestroy() override;

 private:
  void RemoveHook();
  int hook_ = 0;
};
