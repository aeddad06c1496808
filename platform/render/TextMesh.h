// Text shown in the world (recorded: text, size, colour, anchor). Main thread.
#pragma once

#include <string>

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"

namespace platform::render {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
enum class TextAlignment { Left, Center, Right };

class TextMesh : public platform::engine::Component {
 public:
  std::string text;
  int fontSize = 0;
  float characterSize = 1.0f;
  platform::engine::Color color{1.0f, 1.0f, 1.0f, 1.0f};
  TextAnchor anchor = TextAnchor::UpperLeft;
  TextAlignment alignment = TextAlignment::Left;
};

}  // namespace platform::render
