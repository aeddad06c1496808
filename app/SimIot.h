// What the IoT signs of the content showed during a visit, for vessa-sim's summary: after each frame it
// reads the text labels of every IoT sign placed, keeping for each sign its address, the labels' last texts
// and the first scenario time a label was filled; at the end it adds what the IoT stand-in answered (how
// many requests, how many without the accepted token).
//
// Main thread (AfterFrame after each frame).
#pragma once

#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform::engine {
class Engine;
}
namespace standins::cloud::iot {
class IotService;
}

namespace vessa::app {

struct SimIotSign {
  std::string name, url;
  std::map<std::string, std::string> labels;  // label name -> text shown
  std::optional<double> filled;               // first scenario time a label showed a reading
};

class SimIot {
 public:
  using Json = nlohmann::ordered_json;

  void AfterFrame(platform::engine::Engine& engine, double t);
  // Takes the stand-in's request counts (none: no stand-in ran).
  void Finish(standins::cloud::iot::IotService* service);

  const std::vector<SimIotSign>& signs() const { return signs_; }

  // {"signs": [{"name", "url", "filled", "labels": {...}}], "requests", "refused"}; null without signs.
  Json ToJson() const;
  // One line a sign ("" without signs).
  void Print(std::ostream& out) const;

 private:
  std::vector<SimIotSign> signs_;
  int requests_ = 0;
  int refused_ = 0;
};

}  // namespace vessa::app
