// What the destination and building panel showed during the visit and what it sent: SimPanels looks at the
// main screen's pages (the children of "UILobby/Destination") after each frame and notes every page that
// opened, with its position and the name it showed, and reads the host's record of the analytics events
// and the "tuneUpNavigate" messages the panel's navigate buttons sent, as the host takes them (a visit's
// frame costs the same at its end as at its start: nothing here goes through every message so far).
//
// Main thread (HostMessage as the host takes a message, AfterFrame after each frame).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/SimObserver.h"

namespace standins::host {
class HostApp;
}

namespace vessa::app {

struct SimPanelShown {
  double t = 0;       // scenario seconds
  int index = 0;      // the page's position under "Destination"
  std::string page;   // its name
  std::string title;  // the text its "Name" showed then ("" when it has none)
};

struct SimPanelEvent {
  double t = 0;
  std::string kind;   // "setProductEvent" or "tuneUpNavigate"
  std::string value;  // the event type, or the destination's title
};

class SimPanels : public SimObserver {
 public:
  using Json = nlohmann::ordered_json;

  // After each frame at scenario time `t`.
  void AfterFrame(double t, const standins::host::HostApp& host);

  // SimObserver.
  std::string Key() const override { return "panels"; }
  void Frame(const SimMoment& now) override { AfterFrame(now.t, now.host); }
  void HostMessage(const SimMoment& now, const standins::host::HostMessage& message) override;

  const std::vector<SimPanelShown>& shown() const { return shown_; }
  const std::vector<SimPanelEvent>& events() const { return events_; }

  // {"shown": [{"t", "index", "page", "title"}], "events": [{"t", "kind", "value"}]}; null when no page
  // opened and nothing was sent.
  Json ToJson() const override;
  // The summary's lines ("" when there is nothing to say).
  std::string Text() const override;

 private:
  std::vector<bool> wasShown_;
  std::vector<SimPanelShown> shown_;
  std::vector<SimPanelEvent> events_;
  std::size_t productEventsSeen_ = 0;
  std::vector<SimPanelEvent> asks_;  // the navigate asks taken since the last frame
};

}  // namespace vessa::app
