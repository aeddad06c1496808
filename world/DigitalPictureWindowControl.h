// The main screen's full-screen picture window (child "PictureWindow"): shows one sprite at a whole-number
// scale. Its children are "Image" (the picture element) and "ExitBtn" (the close button).
//
// This is the window's entry points only, with the least behaviour the main screen needs (hidden at start,
// shown with the picture); the close button's wiring and the picture signs that open it come with the
// digital-content work.
//
// Threads: main thread.
#pragma once

#include <memory>

#include "platform/engine/Component.h"

namespace platform::render {
class Sprite;
}

class DigitalPictureWindowControl : public platform::engine::Component {
 public:
  // Registers the component type "DigitalPictureWindowControl" (idempotent).
  static void RegisterType();

  // Hides the window.
  void Init();
  // Puts `sprite` into the child "Image", scales that element to `size` in all three axes and shows the
  // window.
  void Show(std::shared_ptr<platform::render::Sprite> sprite, int size);
};
