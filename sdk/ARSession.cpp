/*
 * Forwards static session calls to the objects that do the work and keeps no state of its own.
 * Lifecycle, display, shared data and anchor creation go to the single ARSessionManager, which
 * decides what the current state allows. Listing anchors and planes goes through ARFrame,
 * detaching is done by each anchor, and the event callbacks are set directly on ARSessionAdapter.
 * The usual order is CreateSession, Config, Resume and then Update once per frame, with Pause or
 * Stop at the end.
 */
#include "sdk/ARSession.h"

#include <stdexcept>

#include "platform/engine/Engine.h"
#include "sdk/ARAnchor.h"
#include "sdk/ARFrame.h"
#include "sdk/ARSessionAdapter.h"
#include "sdk/ARSessionManager.h"
// --- trackables (includes) ---
#include "platform/engine/MainThreadCheck.h"
#include "sdk/ARPlane.h"
// --- end of trackables includes ---

namespace OrvaneARSDK {

using OrvaneARInternal::ARSessionAdapter;
using OrvaneARInternal::ARSessionManager;

void ARSession::CreateSession() {
  ARSessionManager::Instance().CreateSession();
}

void ARSession::Config(ARConfigBase& config) {
  ARSessionManager::Instance().Config(config);
}

void ARSession::Resume() {
  ARSessionManager::Instance().Resume();
}

void ARSession::Resume(ARConfigBase& config) {
  // The configuration has to reach the engine before the session starts running. If Config throws,
  // Resume is not reached and the session is not resumed.
  Config(config);
  Resume();
}

void ARSession::Update() {
  ARSessionManager::Instance().Update();
}

void ARSession::Pause() {
  ARSessionManager::Instance().Pause();
}

void ARSession::Stop() {
  ARSessionManager::Instance().Stop();
}

void ARSession::SetDisplayGeometry(int width, int height) {
  // Portrait is the fallback for when no engine object exists yet, so the display size can still
  // be set at that stage.
  auto orientation = platform::engine::ScreenOrientation::Portrait;
  if (auto* engine = platform::engine::Engine::CurrentOrNull())
    orientation = engine->screen().currentOrientation();
  ARSessionManager::Instance().SetDisplayGeometry(orientation, width, height);
}

// Takes the orientation from the caller and does not consult the screen, unlike
// SetDisplayGeometry.
void ARSession::SetDisplayGeometryForVideoMode(platform::engine::ScreenOrientation orientation, int width,
                                               int height) {
  ARSessionManager::Instance().SetDisplayGeometry(orientation, width, height);
}

void ARSession::SetCameraTextureNameAuto() {
  ARSessionManager::Instance().SetCameraTextureNameAuto();
}

platform::engine::Matrix4x4 ARSession::GetProjectionMatrix(float nearClipPlane, float farClipPlane) {
  return ARSessionManager::Instance().GetProjectionMatrix(nearClipPlane, farClipPlane);
}

std::shared_ptr<ARAnchor> ARSession::AddAnchor(const Pose& pose) {
  return ARSessionManager::Instance().AddAnchor(pose);
}

// Null entries in the list are skipped. The list itself is not changed, so the caller still holds
// the detached anchors. If a Detach throws, the anchors after it stay attached.
void ARSession::RemoveAnchors(const std::vector<std::shared_ptr<ARAnchor>>* anchors) {
  if (anchors == nullptr) throw std::invalid_argument("anchors");
  for (const auto& anchor : *anchors)
    if (anchor) anchor->Detach();
}

std::vector<std::shared_ptr<ARAnchor>> ARSession::GetAllAnchors() {
  // Goes through ARFrame and not the manager, so the state rules of the frame API decide whether
  // the list is filled.
  return ARFrame::GetAnchors(ARTrackableQueryFilter::ALL);
}

// --- trackables ---
std::vector<std::shared_ptr<ARPlane>> ARSession::GetAllPlanes() {
  return ARFrame::GetPlanes(ARTrackableQueryFilter::ALL);
}
// --- end of trackables ---

std::shared_ptr<ARSharedData> ARSession::SerializeAnchors(
    const std::vector<std::shared_ptr<ARAnchor>>* anchors, bool isNeedAlign) {
  return ARSessionManager::Instance().SerializeAnchors(anchors, isNeedAlign);
}

void ARSession::DeSerializeAnchors(const ARSharedData* sharedData,
                                   std::vector<std::shared_ptr<ARAnchor>>* anchors) {
  ARSessionManager::Instance().DeSerializeAnchors(sharedData, anchors);
}

std::shared_ptr<ARSharedData> ARSession::SaveSharedData() {
  return ARSessionManager::Instance().SaveSharedData();
}

void ARSession::LoadSharedData(const ARSharedData* sharedData) {
  ARSessionManager::Instance().LoadSharedData(sharedData);
}

void ARSession::LoadEntityData(const std::vector<uint8_t>* byteBuffer, AREntityType arEntityType) {
  // The manager takes the entity type as a plain number, so the enumerator values are part of the
  // contract: ENTITY_SLAM_VPS arrives as 2. Renumbering the enum would change what is requested.
  ARSessionManager::Instance().LoadEntityData(byteBuffer, static_cast<int32_t>(arEntityType));
}

std::shared_ptr<ARCameraConfig> ARSession::GetCameraConfig() {
  return ARSessionManager::Instance().GetCameraConfig();
}

int32_t ARSession::GetSupportedSemanticMode() {
  return ARSessionManager::Instance().GetSupportedSemanticMode();
}

ARSessionStatus ARSession::SessionStatus() {
  return ARSessionManager::Instance().SessionStatus();
}

void ARSession::SetSlamStateCallback(OnSlamState callback) {
  // The callback is stored through a static call on the adapter, without passing the manager's
  // state checks, so it can be set before a session is created. The assertion covers only the
  // setting; the callback itself runs on the engine's notify thread.
  VESSA_ASSERT_MAIN_THREAD("ARSession::SetSlamStateCallback");
  ARSessionAdapter::SetSlamStateCallback(std::move(callback));
}

void ARSession::SetOnlineCameraIntrinsicsCallback(OnOnlineCameraIntrinsics callback) {
  VESSA_ASSERT_MAIN_THREAD("ARSession::SetOnlineCameraIntrinsicsCallback");
  ARSessionAdapter::SetOnlineCameraIntrinsicsCallback(std::move(callback));
}

void ARSession::SetMaskInfoCallback(OnMaskInfo callback) {
  VESSA_ASSERT_MAIN_THREAD("ARSession::SetMaskInfoCallback");
  ARSessionAdapter::SetOnMaskInfoCallback(std::move(callback));
}

}  // namespace OrvaneARSDK
