// What the visit's panoramas and full-screen videos did, for vessa-sim's summary: after each frame SimMedia
// reads the panorama viewer's state (Hidden, Loading, Shown) and whether the full-screen video panel is
// open, and records each change with its scenario time (and, for the video, the address it plays).
//
// Main thread (AfterFrame after each frame). It never makes the viewer or the panel: until the system makes
// them, the panorama counts as Hidden and the video as closed.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/SimObserver.h"

namespace vessa::app {

struct SimPanoramaChange {
  double t = 0;       // scenario seconds
  std::string state;  // "Hidden", "Loading", "Shown"
};

struct SimVideoChange {
  double t = 0;
  bool shown = false;  // opened (true) or closed
  std::string url;     // the full-screen address playing when it opened
};

class SimMedia : public SimObserver {
 public:
  using Json = nlohmann::ordered_json;

  void AfterFrame(double t);

  // SimObserver.
  std::string Key() const override { return "media"; }
  void Frame(const SimMoment& now) override { AfterFrame(now.t); }
  std::string Text() const override;
  const std::vector<SimPanoramaChange>& panorama() const { return panorama_; }
  const std::vector<SimVideoChange>& video() const { return video_; }

  // {"panorama": [{"t", "state"}], "video": {"shown": [t...], "closed": [t...], "urls": [...]}}
  Json ToJson() const override;
  // The summary's lines.
  void Print(std::ostream& out) const;

 private:
  std::string panoramaState_ = "Hidden";
  bool videoShown_ = false;
  std::vector<SimPanoramaChange> panorama_;
  std::vector<SimVideoChange> video_;
};

}  // namespace vessa::app
