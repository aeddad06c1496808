// OrvaneArApkAdapter: the availability and install calls of the tracking service, with the JNI environment
// and the current activity. Stateless. Main thread.
#pragma once

#include <cstdint>

namespace OrvaneARInternal {

class OrvaneArApkAdapter {
 public:
  // The service's availability (an ARAvailability value, 0 when the engine leaves it), unchecked.
  int32_t CheckAvailability() const;
  // One step of the install flow: the install status (INSTALLED when the engine leaves it); a failing status
  // is raised as its typed error first.
  int32_t RequestInstall(bool userRequestedInstall) const;
  bool IsTrevaneApkReady() const;
};

}  // namespace OrvaneARInternal
