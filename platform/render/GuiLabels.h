// Immediate-mode labels: what OnGUI code draws in a frame (text, rectangle, font size, colour) is recorded
// so that tests can read it after the frame. A new frame starts before input (RenderSystem), so after
// RunFrame() labels() holds that frame's labels. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Rect.h"

namespace platform::render {

struct GuiLabel {
  std::string text;
  // Screen rectangle in GUI coordinates (pixels, y down from the top).
  platform::engine::Rect rect;
  int fontSize = 0;
  platform::engine::Color color{1.0f, 1.0f, 1.0f, 1.0f};
  // Engine frame it was drawn in.
  std::int64_t frame = 0;
};

class GuiLabels {
 public:
  // Style of the next labels (as a GUI skin's label style): font size 0 means the default size.
  static void SetFontSize(int size);
  static int fontSize();
  static void SetColor(const platform::engine::Color& color);
  static platform::engine::Color color();

  // Records a label with the current style.
  static void Label(const platform::engine::Rect& rect, const std::string& text);
  // Records a label with its own size and colour.
  static void Label(const platform::engine::Rect& rect, const std::string& text, int fontSize,
                    const platform::engine::Color& color);
  // Labels of the current (or just finished) frame, in drawing order.
  static const std::vector<GuiLabel>& labels();
  // Starts a new frame: forgets the labels (the style stays).
  static void BeginFrame();
  // Forgets labels and resets the style (tests).
  static void Reset();
};

}  // namespace platform::render
