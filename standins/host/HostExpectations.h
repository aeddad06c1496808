// Checks the host messages a run produced against the scenario's expected host messages.
#pragma once

#include <string>
#include <vector>

#include "standins/host/HostScenario.h"
#include "standins/host/MessageHub.h"

namespace standins::host {

class HostExpectations {
 public:
  // One text per expectation that does not hold, named by its key ("expect.hostMessages[1]: host message
  // ... never arrived"); empty: all hold.
  static std::vector<std::string> Check(const std::vector<ExpectedMessage>& expected,
                                        const std::vector<HostMessage>& messages);
  // True when the message's leading arguments equal `args` (numbers by value within 1e-6 relative, texts,
  // booleans and null exactly).
  static bool ArgsMatch(const Json& args, const platform::host::HostArgs& actual);
};

}  // namespace standins::host
