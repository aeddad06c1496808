// The exception every JSON helper of the platform throws: parse errors, and values whose type does not fit
// the record field they are read into. what() is a message for logs.
#pragma once

#include <stdexcept>
#include <string>

namespace platform::io {

class JsonError : public std::runtime_error {
 public:
  explicit JsonError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace platform::io
