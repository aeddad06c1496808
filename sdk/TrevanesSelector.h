// TrevanesSelector: which tracking engines the device can run and which one the session is created with.
// Lazily created singleton over a stateless adapter. Main thread.
#pragma once

#include <memory>

#include "sdk/TrevanesAvailabilityEnums.h"
#include "sdk/TrevanesSelectorAdapter.h"

namespace OrvaneARSDK {

class TrevanesSelector {
 public:
  static TrevanesSelector& Instance();
  // Drops the selector (a new app run makes a new one on first use).
  static void ResetStatics() { s_executorSelector.reset(); }

  // The engines the device can run, as bits (ORVANE_TREVANE is bit 1).
  TrevanesAvaliblity CheckDeviceExecuteAbility();
  // The engine type the service answers for the request.
  TrevanesType SetTrevane(TrevanesType executor);
  // The engine type in use.
  TrevanesType GetCreatedEngine();

 private:
  TrevanesSelector() = default;

  OrvaneARInternal::TrevanesSelectorAdapter m_adapter;
  static std::unique_ptr<TrevanesSelector> s_executorSelector;
};

// True when the device's answer has the bit of `engine`.
inline bool HasEngine(TrevanesAvaliblity ability, TrevanesAvaliblity engine) {
  return (static_cast<int32_t>(ability) & static_cast<int32_t>(engine)) != 0;
}

}  // namespace OrvaneARSDK
