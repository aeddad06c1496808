// The CPU-limit panel of a test scene: four input fields ("Middle_Low", "Middle_High", "Big_Low",
// "Big_High", kHz) and two buttons ("Start", "Stop") that ask the host's location service to bind the
// phone's middle and big CPU cores to the typed frequency limits, and to release them. No component of the
// app refers to it.
//
// Threads: main thread.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"

class LimitCpu : public platform::engine::Component {
 public:
  // Registers the component type "LimitCpu" for panels made from data (idempotent).
  static void RegisterType();

  // A button the scene may hold; the panel does not bind it.
  platform::engine::Handle<platform::ui::Button> BtnExit;

  // Finds the six children and binds the two buttons.
  void Start() override;

  // "Start": stores the four limits in the location-service provider, in field order, and asks for them.
  // A field whose text is not a whole number stops it there (the limits before it stay stored) and no
  // limit is asked for.
  void StartLimit();
  // "Stop": releases the limits.
  void StopLimit();

 private:
  platform::engine::Handle<platform::ui::InputField> m_MiddleLow;
  platform::engine::Handle<platform::ui::InputField> m_MiddleHigh;
  platform::engine::Handle<platform::ui::InputField> m_BigLow;
  platform::engine::Handle<platform::ui::InputField> m_BigHigh;
};
