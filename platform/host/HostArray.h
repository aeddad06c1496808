// A host array: a fixed length and an element type, elements stored as boxed values. Shared by reference
// between the system and the host (the host fills arrays the system made). Element access is thread-safe.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host/HostType.h"
#include "platform/host/HostValue.h"

namespace platform::host {

class HostArray {
 public:
  // `length` elements at the element type's default (0, false, or null for reference types).
  static std::shared_ptr<HostArray> Create(HostType elementType, std::size_t length);
  // An array holding `values`, each checked against the element type (HostTypeError otherwise).
  static std::shared_ptr<HostArray> Of(HostType elementType, std::vector<HostValue> values);

  const HostType& elementType() const { return elementType_; }
  // The array's own type (elementType()[]).
  HostType type() const { return HostType::ArrayOf(elementType_); }
  std::size_t length() const { return length_; }

  // HostIndexError outside [0, length).
  HostValue get(std::size_t index) const;
  // HostIndexError outside the array, HostTypeError for a value of another type.
  void set(std::size_t index, HostValue value);
  std::vector<HostValue> values() const;

 private:
  HostArray(HostType elementType, std::size_t length);
  void checkIndex(std::size_t index) const;

  HostType elementType_;
  std::size_t length_;
  mutable std::mutex mutex_;
  std::vector<HostValue> values_;
};

}  // namespace platform::host
