// The one loopback business-service stand-in of a fuzz target's process: started at first use and serving
// until the process ends, so inputs share it instead of each starting a server (answers are set per input).
#pragma once

#include "standins/cloud/kit/CloudKit.h"

namespace vessa::fuzz {

inline standins::cloud::kit::CloudKit& LoopbackServer() {
  static auto* kit = [] {
    auto* k = new standins::cloud::kit::CloudKit();  // never destroyed: inputs run until the process ends
    k->Start();
    return k;
  }();
  return *kit;
}

}  // namespace vessa::fuzz
