// ARSessionManager: the state gate of the one AR session. It holds the NDKSession and the session status,
// refuses calls made in the wrong state (an engine-log warning ending in ", ignore it") and forwards the
// others to the session adapter. Calls that are allowed in any state answer neutral values, with a warning,
// while no native session exists. The status changes only after the engine call succeeded. Stop drops the
// instance, so the next access starts a fresh manager (and the old native session is released). Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Screen.h"
#include "sdk/ARSessionStatus.h"
#include "sdk/ARSharedData.h"

namespace platform::render {
class Texture2D;
}
namespace OrvaneARSDK {
class ARConfigBase;
class ARCameraConfig;
class ARAnchor;
class ARCameraImageRead;
struct Pose;
}  // namespace OrvaneARSDK

namespace OrvaneARInternal {

class NDKSession;

class ARSessionManager {
 public:
  // The manager, created on first access with no native session and status STOPPED.
  static ARSessionManager& Instance();
  // True when a manager exists right now (without creating one).
  static bool HasInstance() { return s_sessionManager != nullptr; }

  ~ARSessionManager();
  ARSessionManager(const ARSessionManager&) = delete;
  ARSessionManager& operator=(const ARSessionManager&) = delete;

  OrvaneARSDK::ARSessionStatus SessionStatus() const { return m_sessionStatus; }
  void SetSessionStatus(OrvaneARSDK::ARSessionStatus status) { m_sessionStatus = status; }
  // The native session; nullptr before CreateSession and after Stop.
  const std::shared_ptr<NDKSession>& NdkSession() const { return m_ndkSession; }
  // Set by every accepted display-geometry call; the frame API reports it once and clears it.
  bool DisplayGeometrySet() const { return m_displayGeometrySet; }
  void SetDisplayGeometrySet(bool set) { m_displayGeometrySet = set; }
  // The external texture on the engine's camera texture; nullptr until SetCameraTextureNameAuto.
  const std::shared_ptr<platform::render::Texture2D>& BackgroundTexture() const {
    return m_backgroundTexture;
  }
  // A native session exists and the status is not STOPPED.
  bool IsCreated() const;

  void CreateSession();
  void Config(OrvaneARSDK::ARConfigBase& config);
  void Resume();
  void Update();
  void Pause();
  void Stop();
  void SetDisplayGeometry(platform::engine::ScreenOrientation orientation, int width, int height);
  void SetCameraTextureNameAuto();
  platform::engine::Matrix4x4 GetProjectionMatrix(float nearClipPlane, float farClipPlane);
  // RUNNING only: elsewhere logs "add anchor when session is not running, ignore it" and raises
  // ARNotYetAvailableException.
  std::shared_ptr<OrvaneARSDK::ARAnchor> AddAnchor(const OrvaneARSDK::Pose& pose);
  std::shared_ptr<OrvaneARSDK::ARSharedData> SerializeAnchors(
      const std::vector<std::shared_ptr<OrvaneARSDK::ARAnchor>>* anchors, bool isNeedAlign);
  void DeSerializeAnchors(const OrvaneARSDK::ARSharedData* sharedData,
                          std::vector<std::shared_ptr<OrvaneARSDK::ARAnchor>>* anchors);
  std::shared_ptr<OrvaneARSDK::ARSharedData> SaveSharedData();
  void LoadSharedData(const OrvaneARSDK::ARSharedData* sharedData);
  void LoadEntityData(const std::vector<uint8_t>* byteBuffer, int32_t entityType);
  std::shared_ptr<OrvaneARSDK::ARCameraConfig> GetCameraConfig();
  int32_t GetSupportedSemanticMode();

  // An image read of the current session made later, maybe on another thread: given back (a read under way
  // waited for) before the native session is let go, by Stop, a CreateSession that replaces it, or this
  // manager's end.
  void AddPendingRead(const std::shared_ptr<OrvaneARSDK::ARCameraImageRead>& read);

 private:
  ARSessionManager() = default;
  // Logs "<operation> when there is no session, ignore it" and answers false when no native session exists.
  bool RequireSession(const char* operation) const;
  void GiveBackPendingReads();

  // Process-wide: the AR session itself. ARSession::Stop ends it, and a reset runs only after the last run's
  // session stopped.
  static std::unique_ptr<ARSessionManager> s_sessionManager;

  std::shared_ptr<NDKSession> m_ndkSession;
  OrvaneARSDK::ARSessionStatus m_sessionStatus = OrvaneARSDK::ARSessionStatus::STOPPED;
  bool m_displayGeometrySet = false;
  std::shared_ptr<platform::render::Texture2D> m_backgroundTexture;
  std::vector<std::weak_ptr<OrvaneARSDK::ARCameraImageRead>> m_pendingReads;
};

}  // namespace OrvaneARInternal
