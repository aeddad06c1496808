// ARBodyAdapter: the native body calls for one NDKSession (the session handle first): skeleton arrays (3D
// points mirrored into the left-handed frame unless they are camera coordinates), connections, action,
// mask buffers and coordinate system, with the range checks of counts and enumerations. Main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Vector3.h"
#include "platform/native/abi/TrevaneAbi.h"
#include "sdk/ARCoordinateSystemType.h"

namespace OrvaneARInternal {

class NDKSession;

class ARBodyAdapter {
 public:
  explicit ARBodyAdapter(NDKSession& session) : m_ndkSession(session) {}

  // 0 (logged) when the engine answers a negative count.
  int32_t GetSkeletonPointCount(const VxArTrackable* body);
  std::vector<int32_t> GetSkeletonTypes(const VxArTrackable* body);
  // A point exists when the engine's flag is exactly 1.
  std::vector<bool> GetSkeletonPointIsExist2D(const VxArTrackable* body);
  std::vector<bool> GetSkeletonPointIsExist3D(const VxArTrackable* body);
  std::vector<platform::engine::Vector3> GetSkeletonPoint2D(const VxArTrackable* body);
  std::vector<platform::engine::Vector3> GetSkeletonPoint3D(const VxArTrackable* body);
  std::vector<float> GetSkeletonConfidence(const VxArTrackable* body);
  // Point indices in pairs; empty (logged) when the engine answers a negative size.
  std::vector<int32_t> GetSkeletonConnection(const VxArTrackable* body);
  int32_t GetBodyAction(const VxArTrackable* body);
  const float* GetMaskConfidence(const VxArTrackable* body);
  const int16_t* GetMaskDepth(const VxArTrackable* body);
  OrvaneARSDK::ARCoordinateSystemType GetCoordinateSystemType(const VxArTrackable* body);

 private:
  std::vector<bool> Flags(const int32_t* flags, int32_t count);
  NDKSession& m_ndkSession;  // non-owning
};

}  // namespace OrvaneARInternal
