// ARLightEstimateAdapter: the engine's light-estimate objects: create, state, pixel intensity, destroy.
// Main thread.
#pragma once

#include "platform/native/abi/TrevaneAbi.h"

namespace OrvaneARInternal {

class NDKSession;

class ARLightEstimateAdapter {
 public:
  explicit ARLightEstimateAdapter(NDKSession& session) : m_ndkSession(session) {}

  VxArLightEstimate* Create();
  // True exactly when the engine's state is 1 (valid).
  bool GetState(const VxArLightEstimate* estimate);
  float GetPixelIntensity(const VxArLightEstimate* estimate);
  void Destroy(VxArLightEstimate* estimate);

 private:
  NDKSession& m_ndkSession;
};

}  // namespace OrvaneARInternal
