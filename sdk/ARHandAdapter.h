// ARHandAdapter: the native hand calls for one NDKSession (the session handle first): hand type, gesture
// values, skeleton arrays (mirrored into the left-handed frame unless they are camera coordinates) and
// connections, with the range checks of counts and enumerations. Main thread.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/engine/Vector3.h"
#include "platform/engine/Vector4.h"
#include "platform/native/abi/TrevaneAbi.h"
#include "sdk/ARCoordinateSystemType.h"
#include "sdk/ARHand.h"

namespace OrvaneARInternal {

class NDKSession;

class ARHandAdapter {
 public:
  explicit ARHandAdapter(NDKSession& session) : m_ndkSession(session) {}

  OrvaneARSDK::ARHand::HandType GetHandType(const VxArTrackable* hand);
  int32_t GetGestureType(const VxArTrackable* hand);
  OrvaneARSDK::ARCoordinateSystemType GetGestureCoordinateSystem(const VxArTrackable* hand);
  OrvaneARSDK::ARCoordinateSystemType GetSkeletonCoordinateSystem(const VxArTrackable* hand);
  std::array<platform::engine::Vector3, 2> GetGestureHandBox(const VxArTrackable* hand);
  platform::engine::Vector3 GetGestureCenter(const VxArTrackable* hand);
  platform::engine::Vector4 GetGestureOrientation(const VxArTrackable* hand);
  std::vector<int32_t> GetGestureAction(const VxArTrackable* hand);
  int32_t GetHandSkeletonCount(const VxArTrackable* hand);
  std::vector<int32_t> GetHandSkeletonType(const VxArTrackable* hand);
  std::vector<platform::engine::Vector3> GetHandSkeletonArray(const VxArTrackable* hand);
  std::vector<int32_t> GetHandSkeletonConnection(const VxArTrackable* hand);

 private:
  NDKSession& m_ndkSession;  // non-owning
};

}  // namespace OrvaneARInternal
