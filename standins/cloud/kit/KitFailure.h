// A failure the cloud kit injects into the next matching requests, before (or instead of) their handler.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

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

// Thrown by a handler, or by what a handler calls (a transfer handler behind the business service, say),
// to fail the one request it serves as an injected failure would: answered with `failure.status` (500 when
// 0) and its body (none with emptyBody), or the connection dropped. Its delay is the thrower's to wait.
struct KitFault : std::runtime_error {
  explicit KitFault(KitFailure f)
      : std::runtime_error("the handler failed the request"), failure(std::move(f)) {}
  KitFailure failure;
};

}  // namespace standins::cloud::kit
