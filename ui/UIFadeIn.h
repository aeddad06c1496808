// The full-screen fade-in overlay put on the screen at app start. Only what the start needs is here: the
// template path, the component and the alpha it holds; the overlay's picture and its fading come with the
// user-interface panels.
//
// Threads: main thread.
#pragma once

#include "platform/engine/Component.h"

class UIFadeIn : public platform::engine::Component {
 public:
  static constexpr const char* kTemplatePath = "Prefabs/UI/UIFadeIn";

  // Registers the type with the component registry (once).
  static void RegisterType();

  // Sets the overlay's alpha (0 transparent .. 1 opaque).
  void FadeIn(float alpha) { alpha_ = alpha; }
  float alpha() const { return alpha_; }

 private:
  float alpha_ = 1.0f;
};
