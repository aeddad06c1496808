/*
 * Turns a Vector2 into text through the shared math_text helper, for direct calls and for streams
 * alike.
 */
#include "platform/engine/Vector2.h"

#include <ostream>

#include "platform/engine/MathText.h"

namespace platform::engine {

std::string Vector2::ToString(int decimals) const {
  return math_text::Parenthesized({x, y}, decimals);
}

std::ostream& operator<<(std::ostream& os, const Vector2& v) {
  return os << v.ToString(5);
}

}  // namespace platform::engine
