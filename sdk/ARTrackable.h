// ARTrackable: the common base of everything the engine tracks in the world besides the camera (planes,
// points, augmented images, objects, faces, bodies, hands). A wrapper holds one native trackable reference,
// which it gives back when it goes (or earlier, when its session goes first); the session's
// ARTrackableManager keeps exactly one wrapper per native trackable. The wrapper holds its session weakly, so
// the cache forms no reference cycle with the NDKSession. The per-kind queries (state, parameters, anchors,
// poses, extents) are added by the trackable side of the SDK. Main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/native/abi/TrevaneAbi.h"

namespace OrvaneARInternal {
class NDKSession;
class ARTrackableManager;
}  // namespace OrvaneARInternal

namespace OrvaneARSDK {

class ARTrackable {
 public:
  enum class TrackingState : int32_t { TRACKING = 0, PAUSED = 1, STOPPED = 2 };
  // Health values of a tracked face.
  enum class ARParameterType : int32_t {
    PARAMETER_INVILID = 0,
    PARAMETER_HEART_RATE = 1,
    PARAMETER_HEART_RATE_SNR = 2,
    PARAMETER_HEART_RATE_CONFIDENCE = 3,
    PARAMETER_BREATH_RATE = 4,
    PARAMETER_BREATH_RATE_SNR = 5,
    PARAMETER_BREATH_RATE_CONFIDENCE = 6,
    PARAMETER_FACE_AGE = 7,
    PARAMETER_GENDER_MALE_WEIGHT = 8,
    PARAMETER_GENDER_FEMALE_WEIGHT = 9,
    PARAMETER_RACE_WHITE_WEIGHT = 10,
    PARAMETER_RACE_YELLOW_WEIGHT = 11,
    PARAMETER_RACE_BLACK_WEIGHT = 12,
    PARAMETER_FACE_HEALTH_STATUS = 13,
    PARAMETER_FACE_HEALTH_PROC_PROGRESS = 14,
    PARAMETER_HEART_WAVE = 15,
  };

  // No native trackable (handle none).
  ARTrackable() = default;
  // Takes over one native reference of `trackableHandle`.
  ARTrackable(VxArTrackable* trackableHandle, std::weak_ptr<OrvaneARInternal::NDKSession> session)
      : m_trackableHandle(trackableHandle), m_ndkSession(std::move(session)) {}
  // Gives the native reference back; a failing release is logged, never thrown.
  virtual ~ARTrackable();
  ARTrackable(const ARTrackable&) = delete;
  ARTrackable& operator=(const ARTrackable&) = delete;

  // None once the reference was given back (the session went first).
  VxArTrackable* Handle() const { return m_trackableHandle; }
  bool Equals(const ARTrackable& other) const { return m_trackableHandle == other.m_trackableHandle; }
  // The low 32 bits of the handle.
  int32_t GetHashCode() const { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(m_trackableHandle)); }

 protected:
  VxArTrackable* m_trackableHandle = nullptr;
  std::weak_ptr<OrvaneARInternal::NDKSession> m_ndkSession;

 private:
  friend class OrvaneARInternal::ARTrackableManager;
  // Gives the native reference back now (the session is going) and leaves the handle none; logged, never
  // thrown.
  void ReleaseNativeReference() noexcept;
};

}  // namespace OrvaneARSDK
