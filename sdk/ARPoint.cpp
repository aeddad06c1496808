// ARPoint implementation: the point queries.
#include "sdk/ARPoint.h"

#include "platform/native/TrevaneBindings.h"
#include "sdk/NDKSession.h"
#include "sdk/NativePoseRead.h"

namespace OrvaneARSDK {

using platform::native::TrevaneBindings;

Pose ARPoint::GetPose() const {
  // The session is held weakly; locking it once gives a strong reference that keeps it alive until
  // the native read below has finished.
  auto session = m_ndkSession.lock();
  if (!session || m_trackableHandle == nullptr) return Pose::identity();
  return OrvaneARInternal::ReadNativePose(*session, [&](VxArPose* pose) {
    TrevaneBindings::Get().VxArPoint_getPose(session->SessionHandle(), m_trackableHandle, pose);
  });
}

ARPoint::OrientationMode ARPoint::GetOrientationMode() const {
  auto session = m_ndkSession.lock();
  // Without a session or handle, or when the engine writes nothing, mode stays 0 and the result is
  // INITIALIZED_TO_IDENTITY.
  int32_t mode = 0;
  if (session && m_trackableHandle != nullptr)
    TrevaneBindings::Get().VxArPoint_getOrientationMode(session->SessionHandle(), m_trackableHandle, &mode);
  return static_cast<OrientationMode>(mode);
}

}  // namespace OrvaneARSDK
