// ARLightEstimateAdapter implementation: the engine's light-estimate objects: create, state, pixel intensity,
// destroy.
#include "sdk/ARLightEstimateAdapter.h"

#include "platform/native/TrevaneBindings.h"
#include "sdk/NDKSession.h"

namespace OrvaneARInternal {

using platform::native::TrevaneBindings;

// Creates, reads and destroys native light-estimate objects. The caller keeps the pointer from
// Create, passes it to the two reads and ends with Destroy; the adapter keeps no record of it.
// Outputs are preset, so a read that writes nothing gives false or 0.
VxArLightEstimate* ARLightEstimateAdapter::Create() {
  VxArLightEstimate* estimate = nullptr;
  TrevaneBindings::Get().VxArLightEstimate_create(m_ndkSession.SessionHandle(), &estimate);
  return estimate;
}

bool ARLightEstimateAdapter::GetState(const VxArLightEstimate* estimate) {
  int32_t state = 0;
  TrevaneBindings::Get().VxArLightEstimate_getState(m_ndkSession.SessionHandle(), estimate, &state);
  // Only 1 counts as valid: the preset 0 and any other number, such as 2, give false.
  return state == 1;
}

float ARLightEstimateAdapter::GetPixelIntensity(const VxArLightEstimate* estimate) {
  float intensity = 0;
  TrevaneBindings::Get().VxArLightEstimate_getPixelIntensity(m_ndkSession.SessionHandle(), estimate,
                                                             &intensity);
  return intensity;
}

void ARLightEstimateAdapter::Destroy(VxArLightEstimate* estimate) {
  TrevaneBindings::Get().VxArLightEstimate_destroy(estimate);
}

}  // namespace OrvaneARInternal
