/*
 * Sorts each HTTP exchange into a named kind by its address, tallies what became of it, and
 * renders the tallies as JSON and as text. Sent fixes the kind under the request's id and Answered
 * looks it up there, so an exchange has to pass through Sent first. The order list, filled on a
 * kind's first request, sets the order of both outputs.
 */
#include "app/SimRequests.h"

#include <fmt/format.h>

#include "world/ResourceManager.h"

namespace vessa::app {

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
  // The size test guards the subtraction, which would wrap for a text shorter than the ending and
  // make compare throw.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool StartsWith(const std::string& text, const std::string& start) {
  // An empty start matches nothing; otherwise an empty IoT address would claim every request that
  // gets as far as that test.
  return !start.empty() && text.rfind(start, 0) == 0;
}

}  // namespace

std::string SimRequests::KindOf(const SimExchange& e) {
  const std::string path = e.Path();
  static const std::pair<const char*, const char*> kBusiness[] = {
      {"/lens/v1/business/resource/list", "resource list"},
      {"/lens/v1/business/poi/around/list", "point-of-interest list"},
      {"/lens/v1/business/apk/config", "campaign config"},
      {"/lens/v1/business/activity/invove", "campaign participation"},
      {"/lens/v1/business/lottery/draw", "lottery draw"}};
  // The endings are tested before the configuration is needed, so these kinds are recognised while
  // it is still null. A route server POST at that time falls through to "other".
  if (EndsWith(path, "/service/signature")) return "signature " + e.Service();
  if (EndsWith(path, "/service/transfer")) return "transfer " + e.Service();
  for (const auto& [end, kind] : kBusiness)
    if (EndsWith(path, end)) return kind;
  if (const auto& config = ResourceManager::m_GameConfig) {
    if (e.method == "POST" && e.url == config->NavigationUrl) return "route server";
    for (const auto& service : config->QuorServices)
      if (e.method == "POST" && !service.url.empty() && e.url == service.url) return "positioning (direct)";
    // A prefix match for any method, placed before the last line so that a GET below this address
    // is not taken for a download.
    if (StartsWith(e.url, config->IotServiceUrl)) return "iot";
  }
  // The app's copies of the files bundled with it (its model files) are read through file:// addresses:
  // no peer sees them.
  if (StartsWith(e.url, "file://")) return "bundled file copy";
  return e.method == "GET" ? "download" : "other";
}

bool SimRequests::AnswersJson(const std::string& kind) {
  // A kind newly added to KindOf counts as JSON unless it is excluded here.
  return kind != "download" && kind != "bundled file copy" && kind != "other";
}

bool SimRequests::IsLocalisation(const std::string& kind) {
  return kind == "transfer QUOR" || kind == "positioning (direct)";
}

void SimRequests::Sent(const SimMoment& now, const SimExchange& e) {
  const std::string kind = KindOf(e);
  // Kept from the sending on: a configuration loaded before the answer cannot move the request to
  // another tally.
  kinds_[e.id] = kind;
  auto [it, added] = tallies_.try_emplace(kind);
  if (added) {
    order_.push_back(kind);
    it->second.first = now.t;
  }
  ++it->second.sent;
  it->second.last = now.t;
  if (kind.rfind("signature ", 0) == 0) signatures_.push_back({e.Service(), now.t, e.id});
}

void SimRequests::Answered(const SimMoment& /*now*/, const SimExchange& e) {
  const auto kind = kinds_.find(e.id);
  // Counting an answer whose sending was not seen would push InFlight below zero.
  if (kind == kinds_.end()) return;
  Tally& tally = tallies_[kind->second];
  // A peer's answer that the system cannot read is no success, whatever its HTTP status.
  std::string outcome = e.OutcomeText();
  // A read marked as cut keeps its HTTP outcome and is not called unreadable.
  if (e.outcome == platform::io::HttpOutcome::Success && AnswersJson(kind->second))
    if (const SimJsonRead read = e.ReadAnswer(); !read.value && !read.cut)
      outcome = "unreadable: " + read.unreadable;
  switch (e.outcome) {
    case platform::io::HttpOutcome::Success:
      ++(outcome == "success" ? tally.succeeded : tally.unreadable);
      break;
    case platform::io::HttpOutcome::HttpError:
      ++tally.httpErrors;
      break;
    case platform::io::HttpOutcome::NetworkError:
      ++tally.networkErrors;
      break;
  }
  for (auto& s : signatures_)
    if (s.id == e.id) s.outcome = outcome;
}

SimObserver::Json SimRequests::ToJson() const {
  // Sent records a kind before any signature, so no kinds means no signatures either.
  if (order_.empty()) return nullptr;
  Json kinds = Json::array();
  for (const auto& kind : order_) {
    const Tally& t = tallies_.at(kind);
    kinds.push_back({{"kind", kind},
                     {"sent", t.sent},
                     {"succeeded", t.succeeded},
                     {"unreadable", t.unreadable},
                     {"httpErrors", t.httpErrors},
                     {"networkErrors", t.networkErrors},
                     {"inFlight", t.InFlight()},
                     {"first", t.first},
                     {"last", t.last}});
  }
  Json signatures = Json::array();
  for (const auto& s : signatures_)
    signatures.push_back({{"service", s.service}, {"t", s.t}, {"outcome", s.outcome}});
  return Json{{"kinds", std::move(kinds)}, {"signatures", std::move(signatures)}};
}

std::string SimRequests::Text() const {
  std::string out;
  for (const auto& kind : order_) {
    const Tally& t = tallies_.at(kind);
    // With 5 sent, 3 succeeded and 1 unreadable, 1 is left in flight and the line reads "5 sent, 3
    // succeeded, 1 unreadable, 1 in flight at the end".
    const int inFlight = t.InFlight();
    std::string failures;
    if (t.unreadable > 0) failures += fmt::format(", {} unreadable", t.unreadable);
    if (t.httpErrors > 0)
      failures += fmt::format(", {} http error{}", t.httpErrors, t.httpErrors == 1 ? "" : "s");
    if (t.networkErrors > 0)
      failures += fmt::format(", {} network error{}", t.networkErrors, t.networkErrors == 1 ? "" : "s");
    if (inFlight > 0) failures += fmt::format(", {} in flight at the end", inFlight);
    out += fmt::format("requests       {}: {} sent, {} succeeded{}; {:.3f} to {:.3f} s\n", kind, t.sent,
                       t.succeeded, failures, t.first, t.last);
  }
  // The time shown is that of the sending; an unanswered request still reads "in flight".
  for (const auto& s : signatures_)
    out += fmt::format("  signature    {} fetched at {:.3f} s: {}\n", s.service, s.t, s.outcome);
  return out;
}

}  // namespace vessa::app
