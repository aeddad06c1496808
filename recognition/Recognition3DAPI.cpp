#include "recognition/Recognition3DAPI.h"

#include "foundation/VireLog.h"
#include "recognition/Recognition3DManager.h"
#include "sdk/ARConfigBase.h"
#include "sdk/ARSession.h"

Recognition3DAPI* Recognition3DAPI::CreateInstance(std::shared_ptr<OrvaneARSDK::ARConfigBase> config) {
  _instance = std::make_unique<Recognition3DAPI>();
  _instance->mConfig = std::move(config);
  return _instance.get();
}

void Recognition3DAPI::DisableConfigReco3D() {
  if (Recognition3DManager* manager = Recognition3DManager::Instance()) manager->APIStarted = false;
  if (!mConfig) {
    VireLog::Log("Object3DTrackingAPI.stop:  mConfig is null...");
    return;
  }
  mConfig->EnableObjectRecognition = false;
  OrvaneARSDK::ARSession::Config(*mConfig);
}
