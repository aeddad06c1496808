/*
 * Fans one call out to the static reset of six SDK classes, each of which clears its own state.
 */
#include "sdk/SdkStatics.h"

#include "sdk/ARAugmentedImageDatabase.h"
#include "sdk/ARSessionAdapter.h"
#include "sdk/AndroidPermissionsRequest.h"
#include "sdk/AsyncTask.h"
#include "sdk/TrevanesApk.h"
#include "sdk/TrevanesSelector.h"

namespace OrvaneARInternal {

void SdkStatics::ResetAll() {
  ARSessionAdapter::ResetNotifyState();
  OrvaneARSDK::AndroidPermissionsRequest::Reset();
  // References taken earlier from TrevanesSelector::Instance() or TrevanesApk::Instance() dangle
  // after these two calls.
  OrvaneARSDK::TrevanesSelector::ResetStatics();
  OrvaneARSDK::TrevanesApk::ResetStatics();
  OrvaneARSDK::ARAugmentedImageDatabase::ResetStatics();
  OrvaneARSDK::AsyncTask<>::ResetStatics();
}

}  // namespace OrvaneARInternal
