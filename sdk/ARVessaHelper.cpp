// ARVessaHelper implementation: what the native engine needs from the running app: the JNI environment of the
// calling thread, the current host activity and the camera texture the render plugin made.
#include "sdk/ARVessaHelper.h"

#include "platform/host/HostRegistry.h"
#include "platform/native/TrevaneBindings.h"

namespace OrvaneARInternal {

using platform::host::HostRegistry;
using platform::native::TrevaneBindings;

ARVessaHelper& ARVessaHelper::Instance() {
  // Process-wide: the render plugin's texture id and the activity, both of the process (the activity is
  // read anew at each call).
  static ARVessaHelper s_vessaHelper;
  return s_vessaHelper;
}

void* ARVessaHelper::GetJEnv() {
  return TrevaneBindings::Get().GetJEnv();
}

void* ARVessaHelper::GetActivityHandle() {
  m_activityHandle = nullptr;
  if (auto player = HostRegistry::Instance().tryFindClass(HostRegistry::kPlayerClassName)) {
    const auto activity = player->getStatic(HostRegistry::kPlayerActivityField);
    if (!activity.isNull()) m_activityHandle = activity.asObject().get();
  }
  return m_activityHandle;
}

int32_t ARVessaHelper::GetTextureId() {
  if (m_textureId == -1) m_textureId = TrevaneBindings::Get().getTextureId();
  return m_textureId;
}

void ARVessaHelper::AttachCurrentThread() {
  TrevaneBindings::Get().AttachCurrentThread();
}

void ARVessaHelper::DetachCurrentThread() {
  TrevaneBindings::Get().DetachCurrentThread();
}

}  // namespace OrvaneARInternal
