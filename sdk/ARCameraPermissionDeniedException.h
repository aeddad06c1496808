// ARCameraPermissionDeniedException: the camera permission is not granted.
#pragma once

#include "sdk/ApplicationException.h"

namespace OrvaneARSDK {

// ARExceptionAdapter::ExtractException throws this, without a message, for
// VXAR_ERROR_CAMERA_PERMISSION_NOT_GRANTED. A handler for ApplicationException catches it as well.
class ARCameraPermissionDeniedException : public ApplicationException {
 public:
  ARCameraPermissionDeniedException() = default;
  explicit ARCameraPermissionDeniedException(const std::string& message) : ApplicationException(message) {}
  ARCameraPermissionDeniedException(const std::string& message, std::exception_ptr inner)
      : ApplicationException(message, std::move(inner)) {}
};

}  // namespace OrvaneARSDK
