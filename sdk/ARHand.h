// ARHand: a tracked hand (native type Hand): which hand, its gesture (type, box, centre, orientation,
// actions) and a skeleton of 21 named points with their connections. Holds its native trackable reference
// through ARTrackable; neutral answers once the session is gone. Illegal values from the engine are logged
// once and replaced as each method says. Main thread.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/engine/Vector3.h"
#include "platform/engine/Vector4.h"
#include "sdk/ARCoordinateSystemType.h"
#include "sdk/ARTrackable.h"

namespace OrvaneARSDK {

class ARHand : public ARTrackable {
 public:
  using ARTrackable::ARTrackable;

  enum class SkeletonPointName : int32_t {
    Root = 0,
    Pinky_1 = 1,
    Pinky_2 = 2,
    Pinky_3 = 3,
    Pinky_4 = 4,
    Ring_1 = 5,
    Ring_2 = 6,
    Ring_3 = 7,
    Ring_4 = 8,
    Middle_1 = 9,
    Middle_2 = 10,
    Middle_3 = 11,
    Middle_4 = 12,
    Index_1 = 13,
    Index_2 = 14,
    Index_3 = 15,
    Index_4 = 16,
    Thumb_1 = 17,
    Thumb_2 = 18,
    Thumb_3 = 19,
    Thumb_4 = 20,
    SKELETON_LENGTH = 21,
  };
  enum class HandType : int32_t { UNKNOWN = -1, RIGHT = 0, LEFT = 1 };
  struct SkeletonPointEntry {
    platform::engine::Vector3 Coordinate{0, 0, 0};
  };
  using Connection = std::pair<SkeletonPointName, SkeletonPointName>;

  // UNKNOWN when the engine answers an illegal value.
  HandType GetHandType() const;
  // The gesture code; -1 when the engine answers a value below -1.
  int32_t GetGestureType() const;
  // COORDINATE_SYSTEM_TYPE_2D_IMAGE when illegal.
  ARCoordinateSystemType GetGestureCoordinateSystemType() const;
  // COORDINATE_SYSTEM_TYPE_3D_CAMERA when illegal.
  ARCoordinateSystemType GetSkeletonCoordinateSystemType() const;
  // Two corners of the hand's box, each (x, y, -z) of the engine's.
  std::array<platform::engine::Vector3, 2> GetHandBox() const;
  // The gesture's centre and orientation, as the engine gives them.
  platform::engine::Vector3 GetGestureCenter() const;
  platform::engine::Vector4 GetGestureOrientation() const;
  std::vector<int32_t> GetGestureAction() const;
  // 0 when the engine answers a negative count.
  int32_t GetHandSkeletonCount() const;
  // Clears `skeletons` and fills it by point name (z mirrored unless the skeleton is in camera coordinates);
  // points of an illegal type are skipped. A null map raises std::invalid_argument.
  void GetSkeletons(std::map<SkeletonPointName, SkeletonPointEntry>* skeletons) const;
  // Clears `connections` and fills it with pairs of named points; pairs out of range are skipped. A null
  // list raises std::invalid_argument.
  void GetSkeletonConnection(std::vector<Connection>* connections) const;
};

}  // namespace OrvaneARSDK
