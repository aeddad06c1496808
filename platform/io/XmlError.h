// Thrown when a text is not a well-formed XML document; what() names the reason and the byte offset.
#pragma once

#include <stdexcept>
#include <string>

namespace platform::io {

class XmlError : public std::runtime_error {
 public:
  explicit XmlError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace platform::io
