#include "sdk/NDKSession.h"

#include <exception>

#include "platform/native/TrevaneBindings.h"
#include "sdk/ARAnchorAdapter.h"
#include "sdk/ARAnchorManager.h"
#include "sdk/ARDebug.h"
#include "sdk/ARSessionAdapter.h"
// --- adapters owned by sdk2 (includes) ---
#include "sdk/ARCameraAdapter.h"
#include "sdk/ARCameraConfigAdapter.h"
#include "sdk/ARCameraMetadataAdapter.h"
#include "sdk/ARConfigBaseAdapter.h"
#include "sdk/ARFrameAdapter.h"
#include "sdk/ARImageAdapter.h"
#include "sdk/ARLightEstimateAdapter.h"
#include "sdk/ARPointCloudAdapter.h"
#include "sdk/ARPoseAdapter.h"
#include "sdk/ARSceneMeshAdapter.h"
#include "sdk/ARVideoSourceAdapter.h"
// --- end of sdk2 includes ---
// --- trackables and hit results (includes) ---
#include "sdk/ARHitResultAdapter.h"
#include "sdk/ARTrackableManager.h"
#include "sdk/ARTrackbaleAdapter.h"
// --- end of trackables and hit results includes ---

namespace OrvaneARInternal {

NDKSession::NDKSession()
    : sessionAdapter_(std::make_unique<ARSessionAdapter>(*this)),
      anchorAdapter_(std::make_unique<ARAnchorAdapter>(*this)),
      anchorManager_(std::make_unique<ARAnchorManager>(*this)),
      // --- adapters owned by sdk2 (construction) ---
      cameraMetadataAdapter_(std::make_unique<ARCameraMetadataAdapter>(*this)),
      pointCloudAdapter_(std::make_unique<ARPointCloudAdapter>(*this)),
      frameAdapter_(std::make_unique<ARFrameAdapter>(*this)),
      cameraAdapter_(std::make_unique<ARCameraAdapter>(*this)),
      poseAdapter_(std::make_unique<ARPoseAdapter>(*this)),
      configBaseAdapter_(std::make_unique<ARConfigBaseAdapter>(*this)),
      lightEstimateAdapter_(std::make_unique<ARLightEstimateAdapter>(*this)),
      imageAdapter_(std::make_unique<ARImageAdapter>(*this)),
      cameraConfigAdapter_(std::make_unique<ARCameraConfigAdapter>(*this)),
      sceneMeshAdapter_(std::make_unique<ARSceneMeshAdapter>(*this)),
      videoSourceAdapter_(std::make_unique<ARVideoSourceAdapter>(*this)),
      // --- end of sdk2 construction ---
      // --- trackables and hit results (construction) ---
      trackableAdapter_(std::make_unique<ARTrackbaleAdapter>(*this)),
      hitResultAdapter_(std::make_unique<ARHitResultAdapter>(*this)),
      trackableManager_(std::make_unique<ARTrackableManager>(*this))
// --- end of trackables and hit results construction ---
{}

std::shared_ptr<NDKSession> NDKSession::Create() {
  std::shared_ptr<NDKSession> session(new NDKSession());
  session->native_->SetHandle(session->sessionAdapter_->Create());
  session->frameHandle_ = nullptr;
  return session;
}

namespace {
template <class F>
void ReleaseLogged(const char* what, F&& release) noexcept {
  try {
    release();
  } catch (const std::exception& e) {
    try {
      OrvaneARSDK::ARDebug::LogError("NDKSession release of {0} failed: {1}", what, e.what());
    } catch (...) {
    }
  } catch (...) {
    try {
      OrvaneARSDK::ARDebug::LogError("NDKSession release of {0} failed", what);
    } catch (...) {
    }
  }
}
}  // namespace

NDKSession::~NDKSession() {
  // Cached wrappers give their anchor references back while the engine session still exists.
  ReleaseLogged("the anchors", [&] { anchorManager_->Clear(); });
  // --- trackables and hit results: the same for the trackable wrappers ---
  ReleaseLogged("the trackables", [&] { trackableManager_->Clear(); });
  // --- end of trackables and hit results ---
  if (frameHandle_ != nullptr) ReleaseLogged("the frame", [&] { frameAdapter_->Destroy(frameHandle_); });
  frameHandle_ = nullptr;
  // The engine session goes now, or when the last anchor or face geometry still held elsewhere lets go.
  native_.reset();
  if (configHandle_ != nullptr)
    ReleaseLogged("the config", [&] { configBaseAdapter_->Destroy(configHandle_); });
  configHandle_ = nullptr;
}

}  // namespace OrvaneARInternal
