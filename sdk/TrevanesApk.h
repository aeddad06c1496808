// TrevanesApk: whether the tracking service is installed and recent enough, and the request to install or
// update it. Lazily created singleton over a stateless adapter. Main thread.
#pragma once

#include <memory>

#include "sdk/OrvaneArApkAdapter.h"
#include "sdk/TrevanesAvailabilityEnums.h"

namespace OrvaneARSDK {

class TrevanesApk {
 public:
  static TrevanesApk& Instance();
  // Drops the checker (a new app run makes a new one on first use).
  static void ResetStatics() { m_orvaneArApk.reset(); }

  ARAvailability CheckAvailability();
  // INSTALL_REQUESTED: the service is installing or asking the user (try again when the app is back in the
  // foreground). An unavailable service raises one of the ARUnavailableException errors instead.
  ARInstallStatus RequestInstall(bool userRequestedInstall);
  bool IsTrevaneApkReady();

 private:
  TrevanesApk() = default;

  OrvaneARInternal::OrvaneArApkAdapter m_orvaneArApkAdapter;
  static std::unique_ptr<TrevanesApk> m_orvaneArApk;
};

}  // namespace OrvaneARSDK
