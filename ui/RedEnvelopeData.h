// One participation answer of the red-envelope campaign: the lottery it entered and the draws left.
#pragma once

#include <string>

#include "platform/engine/Vector3.h"

struct RedEnvelopeData {
  std::string Id;                      // the lottery id
  int TotalLotteryCount = 0;           // the answer's draw count
  int current_available_count = 0;     // draws left
  bool RriggerByAera = false;          // false for a campaign started by a tap
  platform::engine::Vector3 Position;  // the virtual-world camera's position when the answer arrived (scene)
};
