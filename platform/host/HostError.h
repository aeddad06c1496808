// Failures of host calls. Every failure a host call can report derives from HostError, so a caller can catch
// them all in one place, the way the system catches the host's exceptions on the phone.
#pragma once

#include <stdexcept>
#include <string>

namespace platform::host {

class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// No method (or constructor) of that name accepts the given argument types.
class HostNoSuchMethodError : public HostError {
 public:
  using HostError::HostError;
};

// No field of that name.
class HostNoSuchFieldError : public HostError {
 public:
  using HostError::HostError;
};

// No class of that full name is registered.
class HostClassNotFoundError : public HostError {
 public:
  using HostError::HostError;
};

// A method call or field access on a missing (null) object.
class HostNullObjectError : public HostError {
 public:
  using HostError::HostError;
};

// A value of the wrong type: unboxing a result as another type, storing a field or array element of another
// type.
class HostTypeError : public HostError {
 public:
  using HostError::HostError;
};

// An array index outside the array.
class HostIndexError : public HostError {
 public:
  using HostError::HostError;
};

// The host's own code raised a failure (the host exception's class name and message).
class HostRaisedError : public HostError {
 public:
  HostRaisedError(std::string exceptionClass, const std::string& message)
      : HostError(exceptionClass + ": " + message), exceptionClass_(std::move(exceptionClass)) {}
  const std::string& exceptionClass() const { return exceptionClass_; }

 private:
  std::string exceptionClass_;
};

}  // namespace platform::host
