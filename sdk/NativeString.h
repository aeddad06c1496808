// TakeNativeString: the engine hands texts out as NUL-terminated 8-bit strings it allocates with malloc();
// the SDK copies one into a std::string and frees the engine's buffer at once.
#pragma once

#include <cstdlib>
#include <string>

namespace OrvaneARInternal {

// The text of `text` ("" for none); `text` is freed.
inline std::string TakeNativeString(char* text) {
  if (text == nullptr) return {};
  std::string copy(text);
  std::free(text);
  return copy;
}

}  // namespace OrvaneARInternal
