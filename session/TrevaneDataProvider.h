// The one place where the rest of the system reads what the tracking engine says about the current camera
// frame: the SLAM status, the frame time stamp (ns), the raw SLAM camera pose and the same pose aligned to
// the UTM frame and the current site, the projection and clip planes, the camera intrinsics, three camera
// metadata values, the capture time, the display texture coordinates of the camera image, and the tracking
// engine's last reason to ask for a cloud pose. A thin layer over the SDK's static frame API; a component
// of the AR scene that publishes itself as Instance when it is created.
//
// Threads: main thread, except OnSlamStateCallback and SetSLAMAskVpsReason, which the tracking engine's
// notify thread may call; the reason is one atomic 32-bit value, so an ask written there is never lost
// between a read and a reset (TakeSlamAskVpsReason takes it in one exchange).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Posed.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Vector3.h"
#include "sdk/ARCameraMetadataValue.h"
#include "sdk/Pose.h"
#include "session/ImageBytes.h"
#include "session/ImageTime.h"
#include "session/SlamCameraIntrinsics.h"
#include "session/SlamDisplayUvCoords.h"
#include "session/SlamSessionStatus.h"

namespace platform::render {
class Texture2D;
}

namespace Virelia::Trevane {

class TrevaneDataProvider : public platform::engine::Component {
 public:
  // The tracking engine's reason to ask for a cloud pose: 0 to 3 are the codes of its SLAM-state
  // notification, 4 is set by the yaw check.
  enum class SLAMAskVpsReason : std::int32_t {
    UNDEFINE = -1,
    SHADE = 0,
    SHAKE = 1,
    RESUME = 2,
    FAST_MOTION = 3,
    YAW_OUTOFBOUNDARY = 4,
  };

  // The full-screen quad's texture coordinates: top-left, bottom-left, top-right, bottom-right.
  static constexpr std::array<float, 8> QUAD_TEXCOORDS{0, 1, 0, 0, 1, 1, 1, 0};
  // At most this many frames are remembered by the status memo.
  static constexpr std::size_t kStatusMemoSize = 5;
  static constexpr float kNearClippingPlane = 0.1f;  // metres

  // The scene's provider, or nullptr while the scene holds none.
  static TrevaneDataProvider* Instance() { return _instance.get(); }

  // The SLAM status of the current frame (None, Tracking or LostTracking), the same for every caller within
  // one frame (memo by frame time stamp).
  SlamSessionStatus GetStatus();
  // The scene's provider's status of the current frame; None while the scene holds no provider.
  static SlamSessionStatus CurrentStatus();
  // The frame time stamp in nanoseconds; 0 when the AR session is neither running nor paused.
  std::int64_t GetTimestamp() const;
  // The raw SLAM camera pose of the current frame in the engine's scene frame (metres); identity while the
  // AR session is neither running nor paused.
  OrvaneARSDK::Pose GetSlamPose() const;
  OrvaneARSDK::Pose Get3DPose() const;
  // The SLAM camera pose converted to the UTM frame by the last alignment and then to the scene frame of
  // the current site (metres).
  OrvaneARSDK::Pose GetCameraPose() const;
  // Always the identity pose.
  OrvaneARSDK::Pose GetPhysicsPose() const { return OrvaneARSDK::Pose::identity(); }
  // The tracking engine's projection with near 0.1 m and the far plane of the build switches.
  platform::engine::Matrix4x4 GetProjectionMatrix() const;
  float GetNearClippingPlane() const { return kNearClippingPlane; }
  float GetFarClippingPlane() const;
  // The frame's intrinsics, or those the engine last reported online when that preference is on.
  SlamCameraIntrinsics GetCameraIntrinsics() const;
  SlamCameraIntrinsics GetCameraIntrinsics_New() const;
  // (aperture, ISO sensitivity, exposure time in ns) of the frame's camera metadata; (0, 0, 0) with no frame,
  // and only what was read before an error (which is logged).
  platform::engine::Vector3 VerificationData6() const;
  // The float a camera metadata value list stands for (0 for an empty list or an unknown type).
  static float GetFloatFromMetadata(const std::vector<OrvaneARSDK::ARCameraMetadataValue>& values);
  ImageTime GetImageTime() const;
  // The screen's corners in camera-texture coordinates for the current display geometry. SDK errors pass.
  SlamDisplayUvCoords GetTextureDisplayUvs();
  // The camera texture while the session runs, else nullptr.
  std::shared_ptr<platform::render::Texture2D> GetCurrentFrameForRendering() const;
  bool IsOfflineData() const { return false; }
  int GetDisplayRotation() const { return 0; }
  int GetWidth() const;   // screen, pixels
  int GetHeight() const;  // screen, pixels
  float GetDepth() const { return 0; }
  float GetFOV() const { return 0; }
  bool GetVpsPose() const { return false; }
  // This provider hands out no CPU images (the session manager's frame caches do): ImageBytes::Empty.
  Types::ImageBytes GetImageBytesForCV() const { return Types::ImageBytes::Empty(); }
  Types::ImageBytes GetImageBytesForVPS() const { return Types::ImageBytes::Empty(); }
  // Debug captures: the screen, or the camera texture drawn into a 1920 x 1080 target, as RGB PNG.
  Types::ImageBytes GetImageBytesForVPSUsingMaterial() const;
  Types::ImageBytes GetImageBytesForVPSUsingBlit() const;

  // The last reason to ask for a cloud pose (UNDEFINE when none is pending).
  SLAMAskVpsReason GetSlamAskVpsReason() const {
    return static_cast<SLAMAskVpsReason>(m_slamAskVpsReason.load());
  }
  void ResetSlamAskVpsReason() {
    m_slamAskVpsReason.store(static_cast<std::int32_t>(SLAMAskVpsReason::UNDEFINE));
  }
  // The pending reason, reset to UNDEFINE in the same atomic step, so an ask that the engine thread writes
  // while a caller handles the previous one stays pending.
  SLAMAskVpsReason TakeSlamAskVpsReason() {
    return static_cast<SLAMAskVpsReason>(
        m_slamAskVpsReason.exchange(static_cast<std::int32_t>(SLAMAskVpsReason::UNDEFINE)));
  }
  // Stores the reason and logs it by name. Any thread.
  static void SetSLAMAskVpsReason(SLAMAskVpsReason reason);
  // The handler of the tracking engine's SLAM-state notification: stores the code as the reason. Engine
  // notify thread.
  static void OnSlamStateCallback(int slamState);
  // "UNDEFINE", "SHADE", ...; the number for any other value.
  static std::string ReasonName(SLAMAskVpsReason reason);

  // Debug operations without callers.
  void VerificationData() const {}
  void VerificationData3() const;
  void VerificationData7() const;
  void PerformAlignment(const OrvaneARSDK::Pose& pose, const Posed& posed) const;

  // The last display-transformed texture coordinates (QUAD_TEXCOORDS until the first call).
  const std::vector<float>& transformedUVCoords() const { return transformedUVCoords_; }
  // The status memo: (frame time stamp in ns as a double, status), oldest first.
  const std::deque<std::pair<double, SlamSessionStatus>>& statusMemo() const {
    return m_slamSessionStatusDic;
  }

  // The reason back to UNDEFINE (a new app run, as each test is).
  static void ResetStatics() {
    m_slamAskVpsReason.store(kInitialSlamAskVpsReason);
    _instance = {};
  }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  static constexpr std::int32_t kInitialSlamAskVpsReason =
      static_cast<std::int32_t>(SLAMAskVpsReason::UNDEFINE);
  static inline std::atomic<std::int32_t> m_slamAskVpsReason{kInitialSlamAskVpsReason};

 private:
  static inline platform::engine::Handle<TrevaneDataProvider> _instance;
  std::vector<float> transformedUVCoords_{QUAD_TEXCOORDS.begin(), QUAD_TEXCOORDS.end()};
  std::deque<std::pair<double, SlamSessionStatus>> m_slamSessionStatusDic;
};

}  // namespace Virelia::Trevane
