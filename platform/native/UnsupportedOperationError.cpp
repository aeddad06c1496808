/*
 * Composes the what() text at construction and keeps the bare function name beside it.
 */
#include "platform/native/UnsupportedOperationError.h"

namespace platform::native {

// The base is initialised before the member, so the message has copied functionName before it is
// moved from.
UnsupportedOperationError::UnsupportedOperationError(std::string functionName, const std::string& detail)
    : std::runtime_error("unsupported operation: native function " + functionName + " is not available (" +
                         detail + ")"),
      functionName_(std::move(functionName)) {}

}  // namespace platform::native
