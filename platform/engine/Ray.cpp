/*
 * Formats a ray as its origin and direction on one line; stream output asks for five decimals
 * instead of two.
 */
#include "platform/engine/Ray.h"

#include <ostream>

#include "platform/engine/MathText.h"

namespace platform::engine {

std::string Ray::ToString(int decimals) const {
  return "Origin: " + origin_.ToString(decimals) + ", Dir: " + direction_.ToString(decimals);
}

std::ostream& operator<<(std::ostream& os, const Ray& v) {
  return os << v.ToString(5);
}

}  // namespace platform::engine
