/*
 * Chains three static resets in a fixed order, samples first and body mask last, and holds no
 * state itself.
 */
#include "sdk/samples/scenes/SampleSceneStatics.h"

#include "sdk/samples/SampleStatics.h"
#include "sdk/samples/scenes/BodyMaskHelper.h"
#include "sdk/samples/scenes/SessionComponent.h"

namespace Common {

void SampleSceneStatics::ResetAll() {
  SampleStatics::ResetAll();
  SessionComponent::ResetStatics();
  BodyMaskHelper::ResetStatics();
}

}  // namespace Common
