// The full-screen fade-in overlay put on the screen at app start: a white picture (its child "Image")
// whose alpha the start screen sets.
//
// Threads: main thread.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace platform::ui {
class Image;
}

class UIFadeIn : public platform::engine::Component {
 public:
  static constexpr const char* kTemplatePath = "Prefabs/UI/UIFadeIn";
  static constexpr const char* kImagePath = "Image";

  // Registers the type with the component registry (once).
  static void RegisterType();

  // Colours the overlay's picture white with that alpha (0 transparent .. 1 opaque).
  void FadeIn(float alpha);
  float alpha() const { return alpha_; }

  // The picture of the child "Image", found on first use.
  platform::engine::Handle<platform::ui::Image> img;

 private:
  float alpha_ = 1.0f;
};
