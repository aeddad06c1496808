/*
 * Formats the byte channels for logs; std::to_string promotes each to int, so they print as
 * numbers, not characters.
 */
#include "platform/engine/Color32.h"

#include <ostream>

namespace platform::engine {

std::string Color32::ToString() const {
  return "RGBA(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ", " +
         std::to_string(a) + ")";
}

std::ostream& operator<<(std::ostream& os, const Color32& v) {
  return os << v.ToString();
}

}  // namespace platform::engine
