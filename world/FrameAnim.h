// A frame animation of a user-interface image: while its object is shown the image steps through
// `SpriteArray` at `animSpeed` frames a second. `Init` takes the image and hides the object; `Show`,
// `Hide` and `Reset` drive it. The frames come with the content or template as
// {"atlas": "<built-in atlas resource>" | {"asset": "<bundle atlas>"}, "sprites": ["<name>", ...]}. No
// frames, or a speed of 0 or less, would index out of range or divide by zero: they are refused with a log
// line and the animation stays idle.
//
// Threads: main thread.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"

class FrameAnim : public platform::engine::Component {
 public:
  // Registers the component type "FrameAnim" with its content fields (idempotent).
  static void RegisterType();

  float animSpeed = 10.0f;  // frames per second
  float animTimeInterval = 0.1f;
  std::vector<std::shared_ptr<platform::render::Sprite>> SpriteArray;
  int frameIndex = 0;
  int animLength = 0;
  float animTimer = 0.0f;
  platform::ui::Image* image = nullptr;

  FrameAnim() = default;
  // A copy finds its own image at Init.
  FrameAnim(const FrameAnim& other);

  bool configured() const { return configured_; }

  void Init();
  void Show(bool reset);
  void Hide();
  void Reset();

  void Update() override;

 private:
  void ShowFrame();
  bool configured_ = false;
};
