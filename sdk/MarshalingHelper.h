// MarshalingHelper: copies elements of a native array (base address + count, element size = sizeof(T)) into
// values, arrays and lists. Checks nothing beyond a null address and the count: callers pass the count the
// engine reported for the same array.
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace OrvaneARInternal {

class MarshalingHelper {
 public:
  template <class T>
  static T GetValueOfUnmanagedArrayElement(const void* arrayPtr, int arrayIndex) {
    static_assert(std::is_trivially_copyable_v<T>);
    T value;
    std::memcpy(
        &value,
        static_cast<const std::uint8_t*>(arrayPtr) + static_cast<std::ptrdiff_t>(arrayIndex) * sizeof(T),
        sizeof(T));
    return value;
  }

  // An empty array for a length 0 or a null address; a negative length throws std::length_error.
  template <class T>
  static std::vector<T> GetArrayOfUnmanagedArrayElement(const void* arrayPtr, int arrayLength) {
    if (arrayLength < 0)
      throw std::length_error("Arithmetic operation resulted in an overflow: negative array size");
    std::vector<T> out;
    if (arrayLength == 0 || arrayPtr == nullptr) return out;
    out.reserve(static_cast<std::size_t>(arrayLength));
    for (int i = 0; i < arrayLength; ++i)
      out.push_back(GetValueOfUnmanagedArrayElement<T>(arrayPtr, i));
    return out;
  }

  // Appends elements 0..arrayLength-1 after what the list holds; nothing for a length <= 0, a missing list or
  // a null address.
  template <class T>
  static void AppendUnManagedArray2List(const void* arrayPtr, int arrayLength, std::vector<T>* list) {
    if (arrayLength <= 0 || list == nullptr || arrayPtr == nullptr) return;
    for (int i = 0; i < arrayLength; ++i)
      list->push_back(GetValueOfUnmanagedArrayElement<T>(arrayPtr, i));
  }
};

}  // namespace OrvaneARInternal
