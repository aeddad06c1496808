/*
 * Records which destination pages came into view and what was sent, in lists that ToJson and Text
 * render. HostMessage gathers navigate messages in asks_ while a frame runs; AfterFrame then
 * compares page visibility with the previous frame, copies the new product events and moves asks_
 * in behind them. A navigate message therefore reaches the report through the AfterFrame that
 * follows it.
 */
#include "app/SimPanels.h"

#include <fmt/format.h>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Text.h"
#include "standins/host/HostApp.h"
#include "standins/host/MessageHub.h"

namespace vessa::app {

void SimPanels::AfterFrame(double t, const standins::host::HostApp& host) {
  if (auto pages = platform::engine::SceneObject::Find("UILobby/Destination")) {
    const auto& parent = pages->transform();
    // The list grows with the children and new places start as not shown, so a page already open
    // when first seen is recorded too.
    if (wasShown_.size() < static_cast<std::size_t>(parent.childCount()))
      wasShown_.resize(static_cast<std::size_t>(parent.childCount()), false);
    for (int i = 0; i < parent.childCount(); ++i) {
      auto& page = parent.GetChild(i)->gameObject();
      const bool shown = page.activeInHierarchy();
      // Just the change from hidden to shown makes a record: a page open for 100 frames gives one,
      // and reopening it gives a second.
      if (shown && !wasShown_[static_cast<std::size_t>(i)]) {
        SimPanelShown record{t, i, page.name(), ""};
        if (auto* name = page.transform().Find("Name"))
          if (auto* text = name->gameObject().GetComponent<platform::ui::Text>()) record.title = text->text();
        shown_.push_back(std::move(record));
      }
      wasShown_[static_cast<std::size_t>(i)] = shown;
    }
  }
  const auto events = host.ProductEvents();
  // The index carries on where the last frame stopped, so an event is copied once; this relies on
  // the host's list growing at its end.
  for (; productEventsSeen_ < events.size(); ++productEventsSeen_)
    events_.push_back({events[productEventsSeen_].time, "setProductEvent", events[productEventsSeen_].type});
  // The frame's navigate asks after its analytics events.
  events_.insert(events_.end(), asks_.begin(), asks_.end());
  asks_.clear();
}

void SimPanels::HostMessage(const SimMoment& /*now*/, const standins::host::HostMessage& message) {
  if (message.method != "tuneUpNavigate") return;
  const auto& args = message.args;
  // The kind is tested before asText is called. A missing or non-text first argument gives an
  // empty title, and the event is still kept.
  const std::string title =
      !args.empty() && args[0].kind() == platform::host::HostKind::Text ? args[0].asText() : std::string();
  asks_.push_back({message.time, "tuneUpNavigate", title});
}

SimPanels::Json SimPanels::ToJson() const {
  if (shown_.empty() && events_.empty()) return nullptr;
  Json shown = Json::array();
  for (const auto& s : shown_)
    shown.push_back({{"t", s.t}, {"index", s.index}, {"page", s.page}, {"title", s.title}});
  Json events = Json::array();
  for (const auto& e : events_)
    events.push_back({{"t", e.t}, {"kind", e.kind}, {"value", e.value}});
  return Json{{"shown", std::move(shown)}, {"events", std::move(events)}};
}

std::string SimPanels::Text() const {
  std::string out;
  for (const auto& s : shown_)
    out += fmt::format("panel          page {} ({}) \"{}\" at {:.3f} s\n", s.page, s.index, s.title, s.t);
  for (const auto& e : events_)
    out += fmt::format("panel event    {} \"{}\" at {:.3f} s\n", e.kind, e.value, e.t);
  return out;
}

}  // namespace vessa::app
