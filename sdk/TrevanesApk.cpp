/*
 * Creates the checker on first use and passes each call to its adapter, turning raw int32_t
 * answers into enums without a range check.
 */
#include "sdk/TrevanesApk.h"

namespace OrvaneARSDK {

std::unique_ptr<TrevanesApk> TrevanesApk::m_orvaneArApk;

TrevanesApk& TrevanesApk::Instance() {
  // The constructor is private, so std::make_unique could not call it.
  if (!m_orvaneArApk) m_orvaneArApk.reset(new TrevanesApk());
  return *m_orvaneArApk;
}

ARAvailability TrevanesApk::CheckAvailability() {
  return static_cast<ARAvailability>(m_orvaneArApkAdapter.CheckAvailability());
}

ARInstallStatus TrevanesApk::RequestInstall(bool userRequestedInstall) {
  return static_cast<ARInstallStatus>(m_orvaneArApkAdapter.RequestInstall(userRequestedInstall));
}

bool TrevanesApk::IsTrevaneApkReady() {
  return m_orvaneArApkAdapter.IsTrevaneApkReady();
}

}  // namespace OrvaneARSDK
