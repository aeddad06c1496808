// ARTrackable implementation: the one native reference a wrapper holds, given back exactly once.
#include "sdk/ARTrackable.h"

#include <exception>

#include "sdk/ARDebug.h"
#include "sdk/ARTrackbaleAdapter.h"

namespace OrvaneARSDK {

ARTrackable::~ARTrackable() {
  ReleaseNativeReference();
}

void ARTrackable::ReleaseNativeReference() noexcept {
  VxArTrackable* handle = m_trackableHandle;
  m_trackableHandle = nullptr;
  if (handle == nullptr) return;
  try {
    OrvaneARInternal::ARTrackbaleAdapter::Release(handle);
  } catch (const std::exception& e) {
    try {
      ARDebug::LogError("ARTrackable release failed: {0}", e.what());
    } catch (...) {
    }
  } catch (...) {
  }
}

}  // namespace OrvaneARSDK
