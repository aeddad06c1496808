// ARBody: a tracked human body (native type Body): a skeleton of 23 named points in 2D (image, -1..1) and 3D
// (metres, in the body's coordinate system), their connections, a body action code and the engine's mask
// buffers. Holds its native trackable reference through ARTrackable; neutral answers once the session is
// gone. Illegal values from the engine are logged once and replaced as each method says. Main thread.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/engine/Vector3.h"
#include "sdk/ARCoordinateSystemType.h"
#include "sdk/ARTrackable.h"

namespace OrvaneARSDK {

class ARBody : public ARTrackable {
 public:
  using ARTrackable::ARTrackable;

  enum class SkeletonPointName : int32_t {
    Head_Top = 0,
    Neck = 1,
    Right_Shoulder = 2,
    Right_Elbow = 3,
    Right_Wrist = 4,
    Left_Shoulder = 5,
    Left_Elbow = 6,
    Left_Wrist = 7,
    Right_Hip = 8,
    Right_Knee = 9,
    Right_Ankle = 10,
    Left_Hip = 11,
    Left_Knee = 12,
    Left_Ankle = 13,
    Body_Center = 14,
    Right_Ear = 15,
    Right_Eye = 16,
    Body_Nose = 17,
    Left_Eye = 18,
    Left_Ear = 19,
    Body_Spine = 20,
    Right_Toe = 21,
    Left_Toe = 22,
    SKELETON_LENGTH = 23,
  };
  struct SkeletonPointEntry {
    bool Is2DValid = false;
    platform::engine::Vector3 Coordinate2D{0, 0, 0};  // z always 0
    bool Is3DValid = false;
    platform::engine::Vector3 Coordinate3D{0, 0, 0};
    float Confidence = 0;
  };
  using Connection = std::pair<SkeletonPointName, SkeletonPointName>;

  // The number of skeleton points; 0 when the engine answers a negative count.
  int32_t GetSkeletonPointCount() const;
  // Clears `skeletons` and fills it by point name; points of an illegal type are skipped. A null map raises
  // std::invalid_argument.
  void GetSkeletons(std::map<SkeletonPointName, SkeletonPointEntry>* skeletons) const;
  // Clears `connections` and fills it with the pairs of named points; a pair naming a point out of range is
  // skipped. A null list raises std::invalid_argument.
  void GetSkeletonConnection(std::vector<Connection>* connections) const;
  // One confidence a skeleton point.
  std::vector<float> GetSkeletonConfidence() const;
  // The engine's action code, unchecked.
  int32_t GetBodyAction() const;
  // The engine's mask buffers (owned by the engine, valid while the body is): one value per pixel of the
  // camera texture (ARCameraConfig::GetTextureDimensions, width x height); nullptr when there is none.
  const float* GetMaskConfidence() const;
  const int16_t* GetMaskDepth() const;
  // The frame of the 3D coordinates; COORDINATE_SYSTEM_TYPE_2D_IMAGE when the engine answers an illegal
  // value.
  ARCoordinateSystemType GetCoordinateSystemType() const;
};

}  // namespace OrvaneARSDK
