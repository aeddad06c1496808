// A failure the cloud kit injects into the next matching requests, before (or instead of) their handler.
#pragma once

#include <string>

namespace standins::cloud::kit {

struct KitFailure {
  // Answer with this status (and `body`) instead of calling the handler; 0: call the handler.
  int status = 0;
  std::string body = {};
  // Wait this long before answering (seconds, real time; cut short when the kit stops).
  double delaySeconds = 0;
  // Close the connection without any answer (the client sees an empty reply).
  bool dropConnection = false;
  // Send the answer with an empty body (status and headers kept).
  bool emptyBody = false;
  // How many matching requests it applies to; negative: every one until cleared.
  int times = 1;
};

}  // namespace standins::cloud::kit
