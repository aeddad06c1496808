// A sprite-sheet animation on the object's own material: the cell shown advances `fps` cells a second (on
// the engine's time since start) through `totalCells` cells of a sheet of `colCount` x `rowCount`, counted
// from the top-left, shifted by `colNumber` and `rowNumber`. Cell counts of 0 or less would divide by zero:
// they are refused with a log line and the animation stays idle.
//
// Threads: main thread.
#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Vector2.h"
#include "platform/render/Texture.h"

class AnimatedTextures : public platform::engine::Component {
 public:
  // Registers the component type "AnimatedTextures" with its content fields (idempotent).
  static void RegisterType();

  int colCount = 4;
  int rowCount = 4;
  int rowNumber = 0;
  int colNumber = 0;
  int totalCells = 4;
  int fps = 10;
  std::shared_ptr<platform::render::Texture> m_texture;  // of the raw image at "Canvas/RawImage"
  bool noVideoPlay = false;                              // content data, not used
  platform::engine::Vector2 offset;                      // content data, not used

  // The texture scale and offset of the cell shown at `seconds` (false when the settings are refused).
  bool CellAt(double seconds, platform::engine::Vector2& scale, platform::engine::Vector2& cellOffset) const;
  bool configured() const { return configured_; }

  void OtherVideoControl() {}

  void Start() override;
  void Update() override;

 private:
  bool configured_ = true;
};
