// ARObject implementation: the recognised-object queries.
#include "sdk/ARObject.h"

#include "platform/native/TrevaneBindings.h"
#include "sdk/NDKSession.h"
#include "sdk/NativePoseRead.h"
#include "sdk/NativeString.h"

namespace OrvaneARSDK {

using platform::native::TrevaneBindings;

// Answers queries about one recognised object by locking the weak session pointer and passing the
// trackable handle to the native API. The locked pointer lives until the method returns, so the
// session cannot be destroyed during the call. Without a session or handle the answers are the
// identity pose, 0 and an empty string.
Pose ARObject::GetCenterPose() const {
  auto session = m_ndkSession.lock();
  if (!session || m_trackableHandle == nullptr) return Pose::identity();
  return OrvaneARInternal::ReadNativePose(*session, [&](VxArPose* pose) {
    TrevaneBindings::Get().VxArObject_getCenterPose(session->SessionHandle(), m_trackableHandle, pose);
  });
}

int32_t ARObject::GetObjectId() const {
  auto session = m_ndkSession.lock();
  // Indexes in the database start at 1, so 0 cannot be mistaken for a real object.
  int32_t index = 0;
  if (session && m_trackableHandle != nullptr)
    TrevaneBindings::Get().VxArObject_getObjectIndex(session->SessionHandle(), m_trackableHandle, &index);
  return index;
}

std::string ARObject::GetName() const {
  auto session = m_ndkSession.lock();
  if (!session || m_trackableHandle == nullptr) return {};
  char* name = nullptr;
  TrevaneBindings::Get().VxArObject_getName(session->SessionHandle(), m_trackableHandle, &name);
  return OrvaneARInternal::TakeNativeString(name);
}

}  // namespace OrvaneARSDK
