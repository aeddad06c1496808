// ApplicationException: the common base of every SDK error, apart from the standard library's error families
// (an engine's generic invalid argument and system error are raised as std::invalid_argument and
// std::runtime_error, so catching those never catches an SDK error by accident). Built with no message, a
// message, or a message and the inner error that caused it.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace OrvaneARSDK {

class ApplicationException : public std::exception {
 public:
  ApplicationException() = default;
  explicit ApplicationException(std::string message) : message_(std::move(message)) {}
  ApplicationException(std::string message, std::exception_ptr inner)
      : message_(std::move(message)), inner_(std::move(inner)) {}

  const char* what() const noexcept override { return message_.c_str(); }
  // The error this one wraps, if any.
  const std::exception_ptr& innerException() const { return inner_; }

 private:
  std::string message_;
  std::exception_ptr inner_;
};

}  // namespace OrvaneARSDK
