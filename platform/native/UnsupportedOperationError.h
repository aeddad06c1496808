// Error raised when a native function is called that its library does not provide (or the library
// itself cannot be opened). Raised at the call, never at load time, so everything else keeps working.
#pragma once

#include <stdexcept>
#include <string>

namespace platform::native {

class UnsupportedOperationError : public std::runtime_error {
 public:
  UnsupportedOperationError(std::string functionName, const std::string& detail);

  // Name of the C function that could not be called.
  const std::string& functionName() const { return functionName_; }

 private:
  std::string functionName_;
};

}  // namespace platform::native
