/*
 * Keeps the one current session and its status, and decides from them whether a request is
 * forwarded to the session's adapter, ignored with a warning or refused with an exception. The
 * status moves to INIT on creation, RESUMED after a resume, RUNNING after the first update and
 * PAUSED after a pause, and changes only once the engine call has returned without throwing.
 * Stopping ends the manager itself, so the next Instance call builds a new one. Unfinished camera
 * image reads are tracked weakly and given back before their session is replaced or stopped.
 */
#include "sdk/ARSessionManager.h"

#include <stdexcept>
#include <utility>

#include "platform/engine/MainThreadCheck.h"
#include "platform/engine/Permissions.h"
#include "platform/render/Texture2D.h"
#include "sdk/ARAnchor.h"
#include "sdk/ARCameraImageRead.h"
#include "sdk/ARCameraPermissionDeniedException.h"
#include "sdk/ARDebug.h"
#include "sdk/ARNotYetAvailableException.h"
#include "sdk/ARSessionAdapter.h"
#include "sdk/ARVessaHelper.h"
#include "sdk/AndroidPermissionsRequest.h"
#include "sdk/ApplicationException.h"
#include "sdk/NDKSession.h"

namespace OrvaneARInternal {

using OrvaneARSDK::ARDebug;
using OrvaneARSDK::ARSessionStatus;

std::unique_ptr<ARSessionManager> ARSessionManager::s_sessionManager;

// Creates the manager on first use and again after Stop. Do not keep the returned reference across
// a Stop, because it then refers to a deleted object.
ARSessionManager& ARSessionManager::Instance() {
  VESSA_ASSERT_MAIN_THREAD("ARSessionManager::Instance");
  if (!s_sessionManager) s_sessionManager.reset(new ARSessionManager());
  return *s_sessionManager;
}

// Runs while the members are still alive, so reads are given back before m_ndkSession is released.
// After Stop the list has normally been emptied already.
ARSessionManager::~ARSessionManager() {
  GiveBackPendingReads();
}

// Entries are weak, so the manager does not keep a read alive. Expired ones are pruned first to
// stop the list growing: with three entries of which two have expired, two remain after the call.
void ARSessionManager::AddPendingRead(const std::shared_ptr<OrvaneARSDK::ARCameraImageRead>& read) {
  std::erase_if(m_pendingReads, [](const auto& pending) { return pending.expired(); });
  m_pendingReads.push_back(read);
}

// The list is moved out before the loop, so a GiveBack that leads back here or adds a read cannot
// disturb the iteration, and no entry is handled twice.
void ARSessionManager::GiveBackPendingReads() {
  // A read's engine image (and the session it keeps alive) must not outlive the session.
  for (const auto& pending : std::exchange(m_pendingReads, {})) {
    if (auto read = pending.lock()) read->GiveBack();
  }
}

bool ARSessionManager::IsCreated() const {
  return m_ndkSession != nullptr && m_sessionStatus != ARSessionStatus::STOPPED;
}

// Checks only that a session exists, not its status: a paused session passes. Callers return an
// empty result when this is false.
bool ARSessionManager::RequireSession(const char* operation) const {
  if (m_ndkSession) return true;
  ARDebug::LogWarning("{0} when there is no session, ignore it", operation);
  return false;
}

void ARSessionManager::CreateSession() {
  // The new session is complete before the previous one is let go; an engine error leaves everything as it
  // was.
  std::shared_ptr<NDKSession> session = NDKSession::Create();
  // Reads belong to the old session and must be given back while it is still held. The assignment
  // below drops only the manager's reference; other holders can keep the old session alive longer.
  GiveBackPendingReads();
  m_ndkSession = std::move(session);
  m_sessionStatus = ARSessionStatus::INIT;
}

void ARSessionManager::Config(OrvaneARSDK::ARConfigBase& config) {
  if (m_sessionStatus != ARSessionStatus::INIT && m_sessionStatus != ARSessionStatus::PAUSED)
    ARDebug::LogWarning("config when session is not init or paused, ignore it");
  if (!RequireSession("config")) return;
  m_ndkSession->SessionAdapter().Config(config);
}

void ARSessionManager::Resume() {
  if (m_sessionStatus == ARSessionStatus::STOPPED || !m_ndkSession) {
    ARDebug::LogWarning("Session is stopped when resume, ignore it");
    return;
  }
  // Checked before the engine is touched, so a denied permission leaves both the session and its
  // status unchanged, and Resume can be called again once it is granted.
  if (!OrvaneARSDK::AndroidPermissionsRequest::IsPermissionGranted(platform::engine::Permissions::Camera))
    throw OrvaneARSDK::ARCameraPermissionDeniedException();
  m_ndkSession->SessionAdapter().Resume();
  m_sessionStatus = ARSessionStatus::RESUMED;
}

// Needs a preceding Resume. The first successful update turns RESUMED into RUNNING, the status
// AddAnchor insists on; if the adapter throws, the status stays as it was.
void ARSessionManager::Update() {
  if ((m_sessionStatus != ARSessionStatus::RESUMED && m_sessionStatus != ARSessionStatus::RUNNING) ||
      !m_ndkSession) {
    ARDebug::LogWarning("update when state is not resumed or running, ignore it");
    return;
  }
  m_ndkSession->SessionAdapter().Update();
  m_sessionStatus = ARSessionStatus::RUNNING;
}

void ARSessionManager::Pause() {
  if (m_sessionStatus == ARSessionStatus::STOPPED || !m_ndkSession) {
    ARDebug::LogWarning("session is stopped when pause, ignore it");
    return;
  }
  m_ndkSession->SessionAdapter().Pause();
  // From here Update is ignored and AddAnchor refused until Resume and, for anchors, another
  // Update have succeeded.
  m_sessionStatus = ARSessionStatus::PAUSED;
}

// The order matters: pending reads go back while the engine session still runs, then the engine
// stops, then the manager is deleted. Nothing may use a member after the reset.
void ARSessionManager::Stop() {
  if (m_sessionStatus == ARSessionStatus::STOPPED) return;
  GiveBackPendingReads();
  if (m_ndkSession) m_ndkSession->SessionAdapter().Stop();
  m_sessionStatus = ARSessionStatus::STOPPED;
  // Dropping the manager lets go of the native session; this object is gone after the reset.
  s_sessionManager.reset();
}

void ARSessionManager::SetDisplayGeometry(platform::engine::ScreenOrientation orientation, int width,
                                          int height) {
  if (m_sessionStatus == ARSessionStatus::STOPPED || !m_ndkSession) {
    ARDebug::LogWarning("Session is stopped when SetDisplayGeometry, ignore it");
    return;
  }
  m_ndkSession->SessionAdapter().SetDisplayGeometry(orientation, width, height);
  // Set only when the geometry really reached the engine; an ignored call leaves the flag alone.
  m_displayGeometrySet = true;
}

void ARSessionManager::SetCameraTextureNameAuto() {
  if (!RequireSession("SetCameraTextureNameAuto")) return;
  const int32_t textureId = ARVessaHelper::Instance().GetTextureId();
  m_ndkSession->SessionAdapter().SetCameraTextureName(textureId);
  // The first call wraps the texture id; later calls point the same Texture2D object at the new
  // id, so code already holding that object follows the change.
  if (!m_backgroundTexture) {
    m_backgroundTexture = platform::render::Texture2D::CreateExternalTexture(
        0, 0, platform::render::TextureFormat::RGBA32, /*mipChain=*/false, /*linear=*/false, textureId);
  } else {
    m_backgroundTexture->UpdateExternalTexture(textureId);
  }
}

platform::engine::Matrix4x4 ARSessionManager::GetProjectionMatrix(float nearClipPlane, float farClipPlane) {
  // Answers identity without a warning, the same value the adapter gives while no frame is held.
  if (!m_ndkSession) return platform::engine::Matrix4x4::identity();
  return m_ndkSession->SessionAdapter().GetProjectionMatrix(nearClipPlane, farClipPlane);
}

// Throws instead of returning null when not RUNNING, so right after Resume an Update has to
// succeed first.
std::shared_ptr<OrvaneARSDK::ARAnchor> ARSessionManager::AddAnchor(const OrvaneARSDK::Pose& pose) {
  if (m_sessionStatus != ARSessionStatus::RUNNING || !m_ndkSession) {
    ARDebug::LogWarning("add anchor when session is not running, ignore it");
    throw OrvaneARSDK::ARNotYetAvailableException();
  }
  return m_ndkSession->SessionAdapter().CreateAnchor(pose);
}

// A null list is an argument error even without a session. A missing session gives nullptr, which
// callers must check for.
std::shared_ptr<OrvaneARSDK::ARSharedData> ARSessionManager::SerializeAnchors(
    const std::vector<std::shared_ptr<OrvaneARSDK::ARAnchor>>* anchors, bool isNeedAlign) {
  if (anchors == nullptr) throw std::invalid_argument("anchors");
  if (!RequireSession("SerializeAnchors")) return nullptr;
  return m_ndkSession->SessionAdapter().SerializeAnchors(*anchors, isNeedAlign);
}

void ARSessionManager::DeSerializeAnchors(const OrvaneARSDK::ARSharedData* sharedData,
                                          std::vector<std::shared_ptr<OrvaneARSDK::ARAnchor>>* anchors) {
  if (sharedData == nullptr) throw std::invalid_argument("sharedData");
  if (anchors == nullptr) throw std::invalid_argument("anchors");
  if (sharedData->RawData.DataSize < 0) throw std::invalid_argument("sharedData.RawData.DataSize");
  // Cleared after the argument checks, so a bad argument leaves the caller's list intact, while a
  // missing session leaves it empty.
  anchors->clear();
  if (!RequireSession("DeSerializeAnchors")) return;
  m_ndkSession->SessionAdapter().DeSerializeAnchors(*sharedData, *anchors);
}

std::shared_ptr<OrvaneARSDK::ARSharedData> ARSessionManager::SaveSharedData() {
  if (!RequireSession("SaveSharedData")) return nullptr;
  return m_ndkSession->SessionAdapter().SaveSharedData();
}

void ARSessionManager::LoadSharedData(const OrvaneARSDK::ARSharedData* sharedData) {
  if (sharedData == nullptr) throw std::invalid_argument("sharedData");
  // The adapter takes only the smaller of size and capacity, so a DataSize of -1 would pass
  // through it unchanged to the engine.
  if (sharedData->RawData.DataSize < 0) throw std::invalid_argument("sharedData.RawData.DataSize");
  if (!RequireSession("LoadSharedData")) return;
  m_ndkSession->SessionAdapter().LoadSharedData(*sharedData);
}

// Null raises ApplicationException, not invalid_argument as in the other methods. An empty vector
// is accepted and forwarded with size 0.
void ARSessionManager::LoadEntityData(const std::vector<uint8_t>* byteBuffer, int32_t entityType) {
  if (byteBuffer == nullptr) {
    ARDebug::LogWarning("loadObjectData: input bytebuffer is null");
    throw OrvaneARSDK::ApplicationException();
  }
  if (!RequireSession("LoadEntityData")) return;
  m_ndkSession->SessionAdapter().LoadEntityData(*byteBuffer, entityType);
}

std::shared_ptr<OrvaneARSDK::ARCameraConfig> ARSessionManager::GetCameraConfig() {
  if (!RequireSession("GetCameraConfig")) return nullptr;
  return m_ndkSession->SessionAdapter().GetCameraConfig();
}

// 0 can mean either that there is no session or that the engine reported no mode.
int32_t ARSessionManager::GetSupportedSemanticMode() {
  if (!RequireSession("GetSupportedSemanticMode")) return 0;
  return m_ndkSession->SessionAdapter().GetSupportedSemanticMode();
}

}  // namespace OrvaneARInternal
