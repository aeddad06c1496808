// The main screen's full-screen picture window (child "PictureWindow"): shows one sprite at a whole-number
// scale until its close button is pressed. Its children are "Image" (the picture element) and "ExitBtn"
// (the close button). Opened by a click on a picture sign ("picturewindow") and by the building panels.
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

  // Makes the child button "ExitBtn" hide the window, and hides the window. Run once, by the main screen
  // when it is made.
  void Init();
  // Puts `sprite` into the child "Image", scales that element to `size` in all three axes and shows the
  // window.
  void Show(std::shared_ptr<platform::render::Sprite> sprite, int size);
  void Hide();
};
