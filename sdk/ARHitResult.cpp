// ARHitResult implementation: the native hit result, destroyed exactly once.
#include "sdk/ARHitResult.h"

#include <exception>

#include "sdk/ARDebug.h"
#include "sdk/ARHitResultAdapter.h"

namespace OrvaneARSDK {

ARHitResult::~ARHitResult() {
  if (m_hitResultHandle == nullptr) return;
  try {
    OrvaneARInternal::ARHitResultAdapter::Destroy(m_hitResultHandle);
  } catch (const std::exception& e) {
    try {
      ARDebug::LogError("ARHitResult destroy failed: {0}", e.what());
    } catch (...) {
    }
  } catch (...) {
  }
}

}  // namespace OrvaneARSDK
