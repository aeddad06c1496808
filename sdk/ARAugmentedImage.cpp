// ARAugmentedImage implementation: the augmented-image queries.
#include "sdk/ARAugmentedImage.h"

#include "platform/native/TrevaneBindings.h"
#include "sdk/NDKSession.h"
#include "sdk/NativePoseRead.h"
#include "sdk/NativeString.h"

namespace OrvaneARSDK {

using platform::native::TrevaneBindings;

// The local shared_ptr keeps the session alive until the read is done, so the lambda can capture
// it by reference.
Pose ARAugmentedImage::GetCenterPose() const {
  auto session = m_ndkSession.lock();
  if (!session || m_trackableHandle == nullptr) return Pose::identity();
  return OrvaneARInternal::ReadNativePose(*session, [&](VxArPose* pose) {
    TrevaneBindings::Get().VxArAugmentedImage_getCenterPose(session->SessionHandle(), m_trackableHandle,
                                                            pose);
  });
}

// The extent starts at 0 and stays 0 when the session is gone, the handle is null or the engine
// writes nothing.
float ARAugmentedImage::GetExtentX() const {
  auto session = m_ndkSession.lock();
  float x = 0;
  if (session && m_trackableHandle != nullptr)
    TrevaneBindings::Get().VxArAugmentedImage_getExtentX(session->SessionHandle(), m_trackableHandle, &x);
  return x;
}

float ARAugmentedImage::GetExtentZ() const {
  auto session = m_ndkSession.lock();
  float z = 0;
  if (session && m_trackableHandle != nullptr)
    TrevaneBindings::Get().VxArAugmentedImage_getExtentZ(session->SessionHandle(), m_trackableHandle, &z);
  return z;
}

// 0 is both the neutral answer and the index of the first entry, so the result alone does not tell
// the two apart.
int32_t ARAugmentedImage::GetDataBaseIndex() const {
  auto session = m_ndkSession.lock();
  int32_t index = 0;
  if (session && m_trackableHandle != nullptr)
    TrevaneBindings::Get().VxArAugmentedImage_getIndex(session->SessionHandle(), m_trackableHandle, &index);
  return index;
}

std::string ARAugmentedImage::AcquireName() const {
  auto session = m_ndkSession.lock();
  if (!session || m_trackableHandle == nullptr) return {};
  // Starts null so that TakeNativeString receives null, not an indeterminate pointer, if the
  // engine writes no name.
  char* name = nullptr;
  TrevaneBindings::Get().VxArAugmentedImage_acquireName(session->SessionHandle(), m_trackableHandle, &name);
  return OrvaneARInternal::TakeNativeString(name);
}

}  // namespace OrvaneARSDK
