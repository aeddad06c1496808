// A picture sequence: every 6 s (from the start on) the first three children are shown one after the other,
// 2 s apart. Nothing hides them again, so after the first run all three stay shown.
//
// Threads: main thread.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

class PicturesChange : public platform::engine::Component {
 public:
  static constexpr float kRepeatSeconds = 6.0f;
  static constexpr float kStepSeconds = 2.0f;

  // Registers the component type "PicturesChange" (idempotent).
  static void RegisterType();

  void Awake() override;
  void Start() override;
  // Starts one run of the sequence.
  void Init();

 private:
  platform::engine::Routine ShowPictures();
};
