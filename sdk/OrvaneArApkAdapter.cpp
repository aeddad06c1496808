/*
 * Queries the engine's APK through the native bindings and requests its installation, passing the
 * JNI environment and activity that ARVessaHelper holds on each call.
 */
#include "sdk/OrvaneArApkAdapter.h"

#include "platform/native/TrevaneBindings.h"
#include "sdk/ARExceptionAdapter.h"
#include "sdk/ARVessaHelper.h"

namespace OrvaneARInternal {

using platform::native::TrevaneBindings;

int32_t OrvaneArApkAdapter::CheckAvailability() const {
  auto& helper = ARVessaHelper::Instance();
  // Stays 0 for the caller if the native call writes nothing.
  int32_t availability = 0;
  TrevaneBindings::Get().VxArApk_checkAvailability(helper.GetJEnv(), helper.GetActivityHandle(),
                                                   &availability);
  return availability;
}

int32_t OrvaneArApkAdapter::RequestInstall(bool userRequestedInstall) const {
  auto& helper = ARVessaHelper::Instance();
  int32_t installStatus = platform::native::kInstallStatusInstalled;
  const int32_t status = TrevaneBindings::Get().VxArApk_requestInstall(
      helper.GetJEnv(), helper.GetActivityHandle(), userRequestedInstall ? 1 : 0, &installStatus);
  // The status goes through the error check first; the install state comes back separately,
  // through the out parameter.
  ARExceptionAdapter::ExtractException(status);
  return installStatus;
}

bool OrvaneArApkAdapter::IsTrevaneApkReady() const {
  auto& helper = ARVessaHelper::Instance();
  // The native answer is an integer; any non-zero value counts as ready.
  return TrevaneBindings::Get().VxTrevanesApk_isTrevaneApkReady(helper.GetJEnv(),
                                                                helper.GetActivityHandle()) != 0;
}

}  // namespace OrvaneARInternal
