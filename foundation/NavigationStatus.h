// One progress report of a walking navigation, handed by the navigation manager to its progress listener
// (the host link turns it into "navigateMessage" or "navigationComplete"). Distances are metres, as text.
#pragma once

#include <string>

struct NavigationStatus {
  bool isArrive = false;    // the destination is reached
  std::string dirction;     // turn code "0" to "9" (NaviDataStatus); "" counts as 1 (straight)
  std::string distance;     // remaining metres along the route, decimal text
  std::string tips;         // hint text: whole metres + "米" or "米后", or ""
  std::string destination;  // the destination name
};
