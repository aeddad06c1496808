/*
 * Passes each call straight to the native bindings and returns the number untouched, keeping no
 * state between calls.
 */
#include "sdk/TrevanesSelectorAdapter.h"

#include "platform/native/TrevaneBindings.h"
#include "sdk/ARVessaHelper.h"

namespace OrvaneARInternal {

using platform::native::TrevaneBindings;

int32_t TrevanesSelectorAdapter::CheckDeviceExecuteAbility() const {
  // Of the three calls only this one takes the JNI environment and the activity, both asked from
  // the helper on each call.
  auto& helper = ARVessaHelper::Instance();
  return TrevaneBindings::Get().VxTrevanesSelector_checkAllAvailableEngines(helper.GetJEnv(),
                                                                            helper.GetActivityHandle());
}

int32_t TrevanesSelectorAdapter::SetTrevane(int32_t executor) const {
  return TrevaneBindings::Get().VxTrevanesSelector_setTrevane(executor);
}

int32_t TrevanesSelectorAdapter::GetCreatedEngine() const {
  return TrevaneBindings::Get().VxTrevanesSelector_getCreatedEngine();
}

}  // namespace OrvaneARInternal
