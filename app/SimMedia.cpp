/*
 * Polls two values after a frame, the panorama viewer's state and whether the full-screen video
 * panel is active, and appends an entry when one differs from the last value kept. Both reports
 * are built from these two lists alone, so they can be asked for again without touching the viewer
 * or the panel.
 */
#include "app/SimMedia.h"

#include <ostream>
#include <sstream>

#include <fmt/format.h>

#include "platform/engine/SceneObject.h"
#include "world/PanoramaControl.h"
#include "world/VideoPlayController.h"

namespace vessa::app {

// A change that comes and goes between two calls leaves no entry, since just the value found after
// the frame is compared.
void SimMedia::AfterFrame(double t) {
  const PanoramaControl* viewer = PanoramaControl::Existing();
  const std::string state = viewer ? PanoramaControl::StateName(viewer->state()) : "Hidden";
  if (state != panoramaState_) {
    panoramaState_ = state;
    panorama_.push_back({t, state});
  }
  const VideoPlayController* panel = VideoPlayController::Existing();
  const bool shown = panel && panel->gameObject().activeSelf();
  // The flag alone is compared, so a new address in a panel that stays open adds nothing.
  if (shown != videoShown_) {
    videoShown_ = shown;
    video_.push_back({t, shown, shown ? panel->shownUrl : std::string()});
  }
}

std::string SimMedia::Text() const {
  std::ostringstream lines;
  Print(lines);
  return lines.str();
}

SimMedia::Json SimMedia::ToJson() const {
  Json changes = Json::array();
  for (const auto& c : panorama_)
    changes.push_back({{"t", c.t}, {"state", c.state}});
  Json shown = Json::array(), closed = Json::array(), urls = Json::array();
  // Openings and closings alternate, so a video still open at the end leaves "closed" one shorter
  // than "shown", while "urls" keeps the length of "shown".
  for (const auto& v : video_) {
    (v.shown ? shown : closed).push_back(v.t);
    if (v.shown) urls.push_back(v.url);
  }
  return Json{
      {"panorama", std::move(changes)},
      {"video", {{"shown", std::move(shown)}, {"closed", std::move(closed)}, {"urls", std::move(urls)}}}};
}

void SimMedia::Print(std::ostream& out) const {
  std::string states;
  for (const auto& c : panorama_)
    states += fmt::format("{}{} {:.1f} s", states.empty() ? "" : ", ", c.state, c.t);
  out << "panorama       " << (states.empty() ? "never opened" : states) << "\n";
  std::string video;
  for (const auto& v : video_)
    video += fmt::format("{}{} {:.1f} s{}", video.empty() ? "" : ", ", v.shown ? "shown" : "closed", v.t,
                         v.shown ? " (" + v.url + ")" : "");
  out << "full-screen    " << (video.empty() ? "never opened" : video) << "\n";
}

}  // namespace vessa::app
