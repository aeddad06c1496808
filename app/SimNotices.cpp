/*
 * Turns the texts the message service reports into a timeline and, when scans led to no
 * localisation request, into a list of likely reasons. The hook hands each text to Told, which
 * parks it until EndFrame stamps it with the frame's time, tallies it as a reason while no
 * localisation has been counted, and folds it into the run before it. Sent must precede Frame
 * within a frame, as the observer order has it, so texts of the frame that sent the first
 * localisation are not reasons. Finish flushes what is parked and counts the scans; ToJson and
 * Text read the result afterwards.
 */
#include "app/SimNotices.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "app/SimRequests.h"
#include "platform/engine/EngineObject.h"
#include "session/AutoVpsScanCom.h"
#include "standins/host/HostApp.h"
#include "ui/UIMessageBox.h"

namespace vessa::app {

namespace {

// The hook in the message service: the observer it reports to, so that the observer can take its own hook
// out again (and leave another's alone).
struct Hook {
  SimNotices* observer;
  void operator()(UIMessageBox::Said said, const std::string& text, bool drawn) const {
    observer->Told(said == UIMessageBox::Said::Box ? "box" : "notice", text, drawn);
  }
};

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

}  // namespace

SimNotices::SimNotices() = default;

SimNotices::~SimNotices() {
  // target gives null when the service holds no hook or a callable of another type, so a hook is
  // taken out only when it is a Hook pointing at this observer. Without this the service would
  // keep a pointer to a destroyed object.
  if (const Hook* hook = UIMessageBox::Told.target<Hook>(); hook && hook->observer == this)
    UIMessageBox::Told = nullptr;
}

void SimNotices::Install() {
  UIMessageBox::Told = Hook{this};
}

void SimNotices::Begin(const SimMoment& /*now*/) {
  Install();
}

void SimNotices::Told(const std::string& kind, const std::string& text, bool drawn) {
  // Parked because the frame's time and number are not known while the frame still runs.
  pending_.push_back({kind, text, drawn});
}

void SimNotices::Sent(const SimMoment& /*now*/, const SimExchange& exchange) {
  if (SimRequests::IsLocalisation(SimRequests::KindOf(exchange))) ++localisations_;
}

void SimNotices::Frame(const SimMoment& now) {
  EndFrame(now.t, now.frame);
}

// With nothing parked this does nothing, so Finish may call it again after the quit frame's own
// Frame without doubling a count.
void SimNotices::EndFrame(double t, std::int64_t frame) {
  for (Pending& p : pending_) {
    ++told_;
    if (localisations_ == 0) {
      // Matched by text alone, so the same words told as a notice and as a box add to one reason.
      // The list stays in first-told order, which Reasons relies on for ties.
      auto same = std::find_if(beforeFirstRequest_.begin(), beforeFirstRequest_.end(),
                               [&p](const auto& reason) { return reason.first == p.text; });
      if (same == beforeFirstRequest_.end())
        beforeFirstRequest_.emplace_back(p.text, 1);
      else
        ++same->second;
    }
    // Compares with the last run only: A, A, B, A becomes three runs with counts 2, 1 and 1. A
    // change of kind or of drawn also starts a new run.
    if (!runs_.empty() && runs_.back().kind == p.kind && runs_.back().text == p.text &&
        runs_.back().drawn == p.drawn) {
      SimNoticeRun& run = runs_.back();
      ++run.count;
      run.lastT = t;
      run.lastFrame = frame;
      continue;
    }
    // The strings are moved out here, so the reason tally above, which copies the text, has to
    // come first.
    runs_.push_back({std::move(p.kind), std::move(p.text), p.drawn, t, frame, 1, t, frame});
  }
  pending_.clear();
}

void SimNotices::Finish(const SimMoment& now) {
  // Texts told in the quit frame.
  EndFrame(now.t, now.frame);
  int scans = 0;
  // A startScan that was delivered but came back with an error is not counted as a scan.
  for (const auto& command : now.host.DeliveredCommands())
    if (command.method == "startScan" && command.error.empty()) ++scans;
  if (const auto* automatic = platform::engine::EngineObject::FindObjectOfType<AutoVpsScanCom>(true))
    scans += automatic->m_ScanCount;
  scans_ = scans;
}

std::vector<std::pair<std::string, int>> SimNotices::Reasons() const {
  std::vector<std::pair<std::string, int>> reasons = beforeFirstRequest_;
  // Stable, so equal counts keep their order: A 1, B 3, C 1 gives B, A, C.
  std::stable_sort(reasons.begin(), reasons.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  return reasons;
}

SimObserver::Json SimNotices::ToJson() const {
  if (runs_.empty() && !ScansUnsent()) return nullptr;
  Json runs = Json::array();
  for (const auto& r : runs_)
    runs.push_back({{"kind", r.kind},
                    {"text", r.text},
                    {"drawn", r.drawn},
                    {"t", r.t},
                    {"frame", r.frame},
                    {"count", r.count},
                    {"lastT", r.lastT},
                    {"lastFrame", r.lastFrame}});
  Json unsent = nullptr;
  if (ScansUnsent()) {
    Json why = Json::array();
    for (const auto& [text, count] : Reasons())
      why.push_back({{"text", text}, {"count", count}});
    unsent = Json{{"scans", scans_}, {"why", std::move(why)}};
  }
  return Json{{"told", told_}, {"runs", std::move(runs)}, {"scansUnsent", std::move(unsent)}};
}

std::string SimNotices::Text() const {
  std::string out;
  for (const auto& r : runs_) {
    // The kind is padded to 15 characters, the width of the labels in the lines below, so the
    // columns line up.
    out += fmt::format("{:<15}{:.3f} s {}{}", r.kind, r.t, Quoted(r.text), r.drawn ? "" : " (not drawn)");
    if (r.count > 1)
      out +=
          fmt::format(", repeated {} more time{} to {:.3f} s", r.count - 1, r.count == 2 ? "" : "s", r.lastT);
    out += "\n";
  }
  // none_of holds for an empty list, hence the check that something was told at all.
  if (!runs_.empty() &&
      std::none_of(runs_.begin(), runs_.end(), [](const SimNoticeRun& r) { return r.drawn; }))
    out += fmt::format(
        "notices        {} told, none drawn: this build's message-box switch is off, so the phone only logs "
        "them\n",
        told_);
  if (ScansUnsent()) {
    const auto reasons = Reasons();
    std::string why;
    // The text line names the three most told reasons at most; ToJson lists them all.
    for (std::size_t i = 0; i < reasons.size() && i < 3; ++i)
      why += fmt::format("{}{} ({} time{})", why.empty() ? "" : ", ", Quoted(reasons[i].first),
                         reasons[i].second, reasons[i].second == 1 ? "" : "s");
    out += fmt::format("scans          {} made, no localisation request went out; {}\n", scans_,
                       why.empty() ? "the system told the user nothing" : "the system told the user " + why);
  }
  return out;
}

}  // namespace vessa::app
