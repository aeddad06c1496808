/*
 * Forwards each query to the adapter of a lazily created singleton and casts between int32_t and
 * the enums, unchecked.
 */
#include "sdk/TrevanesSelector.h"

namespace OrvaneARSDK {

std::unique_ptr<TrevanesSelector> TrevanesSelector::s_executorSelector;

TrevanesSelector& TrevanesSelector::Instance() {
  if (!s_executorSelector) s_executorSelector.reset(new TrevanesSelector());
  return *s_executorSelector;
}

TrevanesAvaliblity TrevanesSelector::CheckDeviceExecuteAbility() {
  // Further bits survive the cast: an answer of 3 still passes HasEngine for ORVANE_TREVANE, as 3
  // & 1 is 1.
  return static_cast<TrevanesAvaliblity>(m_adapter.CheckDeviceExecuteAbility());
}

TrevanesType TrevanesSelector::SetTrevane(TrevanesType executor) {
  return static_cast<TrevanesType>(m_adapter.SetTrevane(static_cast<int32_t>(executor)));
}

TrevanesType TrevanesSelector::GetCreatedEngine() {
  return static_cast<TrevanesType>(m_adapter.GetCreatedEngine());
}

}  // namespace OrvaneARSDK
