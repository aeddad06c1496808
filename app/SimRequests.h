// The system's own view of its peers during a visit, for vessa-sim's summary: every request the system
// sent, by kind (the signatures and signed transfers of each service, the lists, the campaign endpoints,
// the direct positioning door, the route server, the IoT service, content downloads, and apart from them the
// app's file:// copies of its bundled files), how many were answered, succeeded or failed and when (an
// answer the system cannot read is no success: it is counted unreadable), and each signature it fetched.
// Against an outside business service (--cloud-url) it shows what that service was asked and how it answered,
// as the system saw it.
//
// Main thread (an observer, see SimObserver.h).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/SimObserver.h"

namespace vessa::app {

class SimRequests : public SimObserver {
 public:
  // The kind of a request, by its address and (for signatures and transfers) the service its body names:
  // "signature QUOR", "transfer NAVI", "resource list", "route server", "download", "bundled file copy", ...
  // Reads the system's configuration for its route server, positioning and IoT addresses.
  static std::string KindOf(const SimExchange& exchange);
  // A localisation request: a "QUOR" transfer or a post to the direct positioning door.
  static bool IsLocalisation(const std::string& kind);
  // The answers of a kind are JSON the system reads (downloads are files).
  static bool AnswersJson(const std::string& kind);

  std::string Key() const override { return "requests"; }
  void Sent(const SimMoment& now, const SimExchange& exchange) override;
  void Answered(const SimMoment& now, const SimExchange& exchange) override;
  // {"kinds": [{"kind", "sent", "succeeded", "unreadable", "httpErrors", "networkErrors", "inFlight",
  // "first",
  //  "last"}],
  //  "signatures": [{"service", "t", "outcome"}]}; null when nothing was sent.
  Json ToJson() const override;
  std::string Text() const override;

 private:
  struct Tally {
    // succeeded: answered with a status under 400 and, for a kind that answers JSON, readable by the
    // system; unreadable: answered so, but not readable.
    int sent = 0, succeeded = 0, unreadable = 0, httpErrors = 0, networkErrors = 0;
    double first = 0, last = 0;
    int InFlight() const { return sent - succeeded - unreadable - httpErrors - networkErrors; }
  };
  struct Signature {
    std::string service;
    double t = 0;
    std::uint64_t id = 0;
    std::string outcome = "in flight";
  };
  std::vector<std::string> order_;  // kinds in the order first sent
  std::map<std::string, Tally> tallies_;
  std::map<std::uint64_t, std::string> kinds_;  // request id -> kind
  std::vector<Signature> signatures_;
};

}  // namespace vessa::app
