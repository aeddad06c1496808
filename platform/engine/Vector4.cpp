/*
 * Formats Vector4 values as text: the stream operator goes through ToString, which hands the four
 * components to math_text::Parenthesized.
 */
#include "platform/engine/Vector4.h"

#include <ostream>

#include "platform/engine/MathText.h"

namespace platform::engine {

std::string Vector4::ToString(int decimals) const {
  return math_text::Parenthesized({x, y, z, w}, decimals);
}

std::ostream& operator<<(std::ostream& os, const Vector4& v) {
  return os << v.ToString(5);
}

}  // namespace platform::engine
