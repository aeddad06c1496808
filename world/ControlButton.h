// A hold-to-repeat button: while the pointer holds it down, `PressOnUpdate` runs every frame (the test
// movement pad's "Forward", "Back", "Left", "Right", "Up" and "Down" buttons move the view this way).
//
// Threads: main thread (pointer events come from the event system during the frame).
#pragma once

#include <functional>

#include "platform/engine/Component.h"
#include "platform/ui/PointerHandlers.h"

class ControlButton : public platform::engine::Component,
                      public platform::ui::IPointerDownHandler,
                      public platform::ui::IPointerUpHandler {
 public:
  // Registers the component type "ControlButton" (idempotent).
  static void RegisterType();

  bool m_IsDown = false;
  std::function<void()> PressOnUpdate;

  void OnPointerDown(platform::ui::PointerEventData& eventData) override;
  void OnPointerUp(platform::ui::PointerEventData& eventData) override;
  void Update() override;
};
