/*
 * Formats a rectangle from its stored corner and size, not its edges, so a negative width or
 * height shows up as negative.
 */
#include "platform/engine/Rect.h"

#include <ostream>

#include "platform/engine/MathText.h"

namespace platform::engine {

std::string Rect::ToString(int decimals) const {
  using math_text::Number;
  return "(x:" + Number(x, decimals) + ", y:" + Number(y, decimals) + ", width:" + Number(width, decimals) +
         ", height:" + Number(height, decimals) + ")";
}

std::ostream& operator<<(std::ostream& os, const Rect& v) {
  return os << v.ToString(5);
}

}  // namespace platform::engine
