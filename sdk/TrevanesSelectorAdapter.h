// TrevanesSelectorAdapter: the engine-selection calls of the tracking service (which engines the device can
// run, which one to create, which one is in use). Stateless. Main thread.
#pragma once

#include <cstdint>

namespace OrvaneARInternal {

class TrevanesSelectorAdapter {
 public:
  // Bits of the engines the device can run (TrevanesAvaliblity), unchecked.
  int32_t CheckDeviceExecuteAbility() const;
  // Asks for engine `executor`; the engine type the service answers, unchecked.
  int32_t SetTrevane(int32_t executor) const;
  int32_t GetCreatedEngine() const;
};

}  // namespace OrvaneARInternal
