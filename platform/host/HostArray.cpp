/*
 * Implements a fixed-length array of HostValue elements that share one element type. Of builds
 * through Create and then set, so its elements pass the same type check as later writes. Element
 * access holds mutex_, while index and type checks run before the lock is taken.
 */
#include "platform/host/HostArray.h"

#include "platform/host/HostError.h"

namespace platform::host {

namespace {

// Gives the starting value of a new element: zero or false for the listed kinds, a
// default-constructed HostValue for the others.
HostValue DefaultOf(const HostType& t) {
  switch (t.kind()) {
    case HostKind::Bool:
      return HostValue(false);
    case HostKind::Int32:
      return HostValue(std::int32_t{0});
    case HostKind::Int64:
      return HostValue(std::int64_t{0});
    case HostKind::Float:
      return HostValue(0.0f);
    case HostKind::Double:
      return HostValue(0.0);
    default:
      return HostValue();
  }
}

}  // namespace

HostArray::HostArray(HostType elementType, std::size_t length)
    : elementType_(std::move(elementType)), length_(length) {
  // Validates the element type (HostType::ArrayOf refuses void, nested arrays and byte[]).
  (void)HostType::ArrayOf(elementType_);
  // Runs only once the check above has accepted the type, since a refusal leaves the constructor
  // by exception.
  values_.assign(length_, DefaultOf(elementType_));
}

std::shared_ptr<HostArray> HostArray::Create(HostType elementType, std::size_t length) {
  return std::shared_ptr<HostArray>(new HostArray(std::move(elementType), length));
}

std::shared_ptr<HostArray> HostArray::Of(HostType elementType, std::vector<HostValue> values) {
  // A value of the wrong type makes set throw, and the partly filled array is released with the
  // local pointer.
  auto a = Create(std::move(elementType), values.size());
  for (std::size_t i = 0; i < values.size(); ++i)
    a->set(i, std::move(values[i]));
  return a;
}

void HostArray::checkIndex(std::size_t index) const {
  if (index >= length_) {
    throw HostIndexError("index " + std::to_string(index) + " outside an array of length " +
                         std::to_string(length_));
  }
}

HostValue HostArray::get(std::size_t index) const {
  checkIndex(index);
  std::lock_guard lock(mutex_);
  return values_[index];
}

void HostArray::set(std::size_t index, HostValue value) {
  checkIndex(index);
  // Checked before anything is written, so a refused value leaves the old element in place.
  if (!value.matches(elementType_)) {
    throw HostTypeError("element of a " + elementType_.name() + "[] array cannot be " +
                        (value.isNull() ? std::string("null") : value.typeName()));
  }
  std::lock_guard lock(mutex_);
  values_[index] = std::move(value);
}

std::vector<HostValue> HostArray::values() const {
  // One lock covers the whole copy, giving a consistent snapshot; a loop over get could see writes
  // made in between.
  std::lock_guard lock(mutex_);
  return values_;
}

}  // namespace platform::host
