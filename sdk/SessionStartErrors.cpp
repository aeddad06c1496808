/*
 * Turns a captured exception into the text for the user by rethrowing it and letting the catch
 * clauses pick the message by type. The device check and the connect step each have their own
 * table, and the same type can have a different text in each. An empty string means that the type
 * is not in the table asked; the exception itself is swallowed here, so the caller must act on its
 * own exception_ptr.
 */
#include "sdk/SessionStartErrors.h"

#include "sdk/ARCameraPermissionDeniedException.h"
#include "sdk/ARDebug.h"
#include "sdk/ARUnSupportedConfigurationException.h"
#include "sdk/ARUnavailableConnectServerTimeOutException.h"
#include "sdk/ARUnavailableDeviceNotCompatibleException.h"
#include "sdk/ARUnavailableServiceApkTooOldException.h"
#include "sdk/ARUnavailableServiceNotInstalledException.h"
#include "sdk/ARUnavailableUserDeclinedInstallationException.h"
#include "sdk/ARUnavailableZelkNotCompatibleException.h"

namespace Common {

// The pointer must hold an exception: rethrowing a null exception_ptr is undefined behaviour.
std::string SessionStartErrors::InitErrorMessage(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const OrvaneARSDK::ARUnavailableConnectServerTimeOutException&) {
    return "Network is not available, retry later!";
  } catch (const OrvaneARSDK::ARUnavailableDeviceNotCompatibleException&) {
    return "This Device does not support AR!";
  } catch (const OrvaneARSDK::ARUnavailableZelkNotCompatibleException&) {
    return "This ZELK does not support AR!";
  } catch (const OrvaneARSDK::ARUnavailableUserDeclinedInstallationException&) {
    return "User decline installation right now, quit";
  } catch (...) {
    return "";
  }
}

// A connect-server timeout gives "" here although InitErrorMessage has a text for it, so the
// failed step decides which table to ask.
std::string SessionStartErrors::ConnectErrorMessage(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const OrvaneARSDK::ARCameraPermissionDeniedException&) {
    return kCameraPermissionMessage;
  } catch (const OrvaneARSDK::ARUnavailableDeviceNotCompatibleException&) {
    return "This device does not support AR";
  } catch (const OrvaneARSDK::ARUnavailableServiceApkTooOldException&) {
    return "This Trevane is too old, please update";
  } catch (const OrvaneARSDK::ARUnavailableServiceNotInstalledException&) {
    return "This app depend on Trevane.apk, please install it";
  } catch (const OrvaneARSDK::ARUnSupportedConfigurationException&) {
    return "This config is not supported on this device, exit now.";
  } catch (...) {
    return "";
  }
}

std::string SessionStartErrors::ReportConnectError(const std::exception_ptr& error) {
  std::string message = ConnectErrorMessage(error);
  if (message.empty()) return message;
  try {
    // The message doesn't carry the type, so the error is rethrown once more; the empty catch-all
    // keeps the other listed errors from escaping before their message is returned.
    std::rethrow_exception(error);
  } catch (const OrvaneARSDK::ARCameraPermissionDeniedException&) {
    OrvaneARSDK::ARDebug::LogError("camera permission is denied");
  } catch (...) {
  }
  return message;
}

}  // namespace Common
