// A guide for a series of three photos taken from one spot: three targets 3 m in front of the user at
// 35-degree steps about the vertical axis, which follow the camera while the series has no first photo;
// when the user walks more than 1.5 m away from the spot after the first photo, the series is cleared and
// a notice asks for a retake. Every frame while it is shown it also puts the virtual-world camera at the AR
// camera's pose with the projection stored at start, so it is not part of the AR scene (whose virtual-world
// camera the alignment places); a capture flow reaches it through Instance. Nothing fills the result slots:
// recording a photo into a slot is the capture flow's.
//
// Poses are scene coordinates (metres). Threads: main thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/VxGPSLocation.h"
#include "foundation/VxLbsEvent.h"
#include "foundation/VxOrientation.h"
#include "foundation/VxSensorEvent.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Matrix4x4.h"
#include "sdk/Pose.h"
#include "session/ImageBytes.h"

namespace platform::render {
class Camera;
class Sprite;
class Texture2D;
}  // namespace platform::render

class PhotoTarget : public platform::engine::Component {
 public:
  static constexpr const char* kTemplatePath = "Prefabs/3D/PhotoTarget";
  static constexpr int kTargetCount = 3;
  static constexpr float kTargetDistance = 3.0f;  // metres in front of the spot
  static constexpr float kMaxShiftMetres = 1.5f;  // farther from the spot: the series is retaken
  static constexpr float kNoticeSeconds = 3.0f;
  static constexpr const char* kRetakeNotice = "Too wide shifting coverage, please retake a photo";

  struct PhotoInfo {
    std::string utcTime;
    std::string timeStamp;
    Virelia::Types::ImageBytes image;
    std::vector<std::uint8_t> bytes;
    std::shared_ptr<platform::render::Texture2D> texture;
    std::shared_ptr<platform::render::Sprite> sprite;
  };
  struct TargetResult {
    int m_LODVPSPredetectorRet = 0;  // pre-detection result
    OrvaneARSDK::Pose m_SlamPose;    // the SLAM camera pose
    PhotoInfo m_Image;
    Virelia::VxApi::VxLbsEvent m_Lbs;
    Virelia::VxApi::VxGPSLocation m_Gps;
    Virelia::VxApi::VxOrientation m_Orientation;
    Virelia::VxApi::VxSensorEvent m_RotationVector;
  };
  using Results = std::array<std::optional<TargetResult>, kTargetCount>;

  static inline int PHOTO_ANGLE = 35;  // degrees between neighbouring targets

  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() {
    instance = {};
    PHOTO_ANGLE = 35;
  }
  // Registers the component type "PhotoTarget" (idempotent).
  static void RegisterType();

  // On first use copies the template (an empty object when there is none), names the copy "PhotoTarget",
  // publishes it and runs Init.
  static PhotoTarget* Instance();
  static inline platform::engine::Handle<PhotoTarget> instance;

  // Takes the two cameras, stores the virtual-world camera's projection and hides the object.
  void Init();
  void Show();
  void Hide();
  void ResetTargets();
  // Moves `object` by the turn of `angle` degrees about `axis` through `centre`, then turns it to look at
  // `centre`.
  static void RotateAround(platform::engine::Transform& object, const platform::engine::Vector3& centre,
                           const platform::engine::Vector3& axis, float angle);
  // Empties every filled slot (its photo texture freed) and moves the object to the virtual-world camera.
  void ClearImages();
  void SetPosition(float x, float y, float z);
  void SetRotation(float x, float y, float z);
  // The result slots; records nothing.
  Results& TakeShoot(int index);

  platform::engine::Handle<platform::render::Camera> m_ARCamera;
  platform::engine::Handle<platform::render::Camera> m_VireCamera;
  platform::engine::Matrix4x4 cameraMatrix;
  std::vector<platform::engine::Handle<platform::engine::SceneObject>> m_Targets;
  Results m_TargetResults;

  void Update() override;
  void OnDestroy() override;

 private:
  void FollowCamera();
};
