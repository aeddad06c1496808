/*
 * Forwards one reset call to the SDK's statics, then to the plane visualiser's.
 */
#include "sdk/samples/SampleStatics.h"

#include "sdk/SdkStatics.h"
#include "sdk/samples/TrackedPlaneVisualizer.h"

namespace Common {

void SampleStatics::ResetAll() {
  OrvaneARInternal::SdkStatics::ResetAll();
  TrackedPlaneVisualizer::ResetStatics();
}

}  // namespace Common
