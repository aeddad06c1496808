// ARTrackable: the common base of everything the engine tracks in the world besides the camera (planes,
// points, augmented images, objects, faces, bodies, hands). A wrapper holds one native trackable reference,
// which it gives back when it goes (or earlier, when its session goes first); the session's
// ARTrackableManager keeps exactly one wrapper per native trackable. The wrapper holds its session weakly, so
// the cache forms no reference cycle with the NDKSession; once the session is gone the queries answer neutral
// values (STOPPED, no parameters, no anchors). Main thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/native/abi/TrevaneAbi.h"
#include "sdk/Pose.h"

namespace OrvaneARInternal {
class NDKSession;
class ARTrackableManager;
}  // namespace OrvaneARInternal

namespace OrvaneARSDK {

class ARAnchor;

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

  // The engine's tracking state, unchecked.
  virtual TrackingState GetTrackingState() const;
  // The health values by type, in the engine's order. Raises ARFatalException("Unexpected array length!")
  // when the engine's value and type arrays differ in length, std::invalid_argument on a repeated type.
  std::map<ARParameterType, float> GetParameters() const;
  int32_t getParameterCount() const;
  // A new anchor at `pose` on this trackable; none (logged "failed to create anchor on trackbale") when the
  // engine refuses it.
  virtual std::shared_ptr<ARAnchor> CreateAnchor(const Pose& pose);
  // Clears `anchors` and fills it with the anchors made on this trackable that are still attached; a null
  // list raises std::invalid_argument.
  virtual void GetAllAnchors(std::vector<std::shared_ptr<ARAnchor>>* anchors);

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
