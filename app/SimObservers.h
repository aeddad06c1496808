// The observers of a visit (SimObserver), one registration each, in the order their sections appear in the
// summary. Each reads its own keys of the scenario when it is made.
//
// Main thread.
#pragma once

#include <memory>
#include <vector>

#include "app/SimObserver.h"

namespace vessa::app {

class SimObservers {
 public:
  // Makes every registered observer for the visit. Throws std::runtime_error naming the scenario file and
  // the key of a malformed value.
  static std::vector<std::unique_ptr<SimObserver>> Make(const SimScenario& scenario);
};

}  // namespace vessa::app
