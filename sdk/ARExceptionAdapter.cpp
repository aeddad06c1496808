/*
 * Maps an engine status number to a C++ exception through a single switch. Success returns to the
 * caller, and every other status leaves by a throw, so code after the call runs only on success.
 * The exceptions are thrown without any text, which means the type alone tells a handler what went
 * wrong.
 */
#include "sdk/ARExceptionAdapter.h"

#include <stdexcept>

#include "platform/native/abi/TrevaneAbi.h"
#include "sdk/ARCameraPermissionDeniedException.h"
#include "sdk/ARDeadlineExceededException.h"
#include "sdk/ARNotYetAvailableException.h"
#include "sdk/ARResourceExhaustedException.h"
#include "sdk/ARSessionNotPausedException.h"
#include "sdk/ARSessionPausedException.h"
#include "sdk/ARTextureNotSetException.h"
#include "sdk/ARUnSupportedConfigurationException.h"
#include "sdk/ARUnavailableClientSdkTooOldException.h"
#include "sdk/ARUnavailableConnectServerTimeOutException.h"
#include "sdk/ARUnavailableDeviceNotCompatibleException.h"
#include "sdk/ARUnavailableServiceApkTooOldException.h"
#include "sdk/ARUnavailableServiceNotInstalledException.h"
#include "sdk/ARUnavailableUserDeclinedInstallationException.h"
#include "sdk/ARUnavailableZelkNotCompatibleException.h"

namespace OrvaneARInternal {

using namespace OrvaneARSDK;
using namespace platform::native;

void ARExceptionAdapter::ExtractException(int32_t status) {
  switch (status) {
    case VXAR_SUCCESS:
      return;
    // This status and the fatal one below become standard library exceptions, which do not derive
    // from ApplicationException, so a handler for that type alone misses them.
    case VXAR_ERROR_INVALID_ARGUMENT:
      throw std::invalid_argument("");
    case VXAR_ERROR_FATAL:
      throw std::runtime_error("");
    case VXAR_ERROR_SESSION_PAUSED:
      throw ARSessionPausedException();
    case VXAR_ERROR_SESSION_NOT_PAUSED:
      throw ARSessionNotPausedException();
    case VXAR_ERROR_TEXTURE_NOT_SET:
      throw ARTextureNotSetException();
    case VXAR_ERROR_UNSUPPORTED_CONFIGURATION:
      throw ARUnSupportedConfigurationException();
    case VXAR_ERROR_CAMERA_PERMISSION_NOT_GRANTED:
      throw ARCameraPermissionDeniedException();
    case VXAR_ERROR_DEADLINE_EXCEEDED:
      throw ARDeadlineExceededException();
    case VXAR_ERROR_RESOURCE_EXHAUSTED:
      throw ARResourceExhaustedException();
    case VXAR_ERROR_NOT_YET_AVAILABLE:
      throw ARNotYetAvailableException();
    case VXAR_UNAVAILABLE_AREXECUTOR_NOT_INSTALLED:
      throw ARUnavailableServiceNotInstalledException();
    case VXAR_UNAVAILABLE_DEVICE_NOT_COMPATIBLE:
      throw ARUnavailableDeviceNotCompatibleException();
    case VXAR_UNAVAILABLE_APK_TOO_OLD:
      throw ARUnavailableServiceApkTooOldException();
    case VXAR_UNAVAILABLE_SDK_TOO_OLD:
      throw ARUnavailableClientSdkTooOldException();
    case VXAR_UNAVAILABLE_USER_DECLINED_INSTALLATION:
      throw ARUnavailableUserDeclinedInstallationException();
    case VXAR_UNAVAILABLE_ZELK_NOT_CAPABLE:
      throw ARUnavailableZelkNotCompatibleException();
    case VXAR_UNAVAILABLE_CONNECT_SERVER_TIME_OUT:
      throw ARUnavailableConnectServerTimeOutException();
    // Catches whatever number has no case above, so a status new to the engine still stops the
    // caller. It throws the base class itself, which handlers for the specific SDK errors do not
    // catch; a status that needs its own handling needs its own case.
    default:
      throw ApplicationException();
  }
}

}  // namespace OrvaneARInternal
