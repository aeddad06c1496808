// ARExceptionAdapter: turns a status code of the tracking engine into the matching typed SDK error.
#pragma once

#include <cstdint>

namespace OrvaneARInternal {

class ARExceptionAdapter {
 public:
  // Returns for 0 (success); otherwise throws the error of the status (no message): -1 std::invalid_argument,
  // -2 std::runtime_error (a system error), the named statuses their SDK error, anything else a plain
  // OrvaneARSDK::ApplicationException.
  static void ExtractException(int32_t status);
};

}  // namespace OrvaneARInternal
