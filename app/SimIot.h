// What the IoT signs of the content showed during a visit, for vessa-sim's summary: after each frame it
// reads the text labels of every IoT sign placed, keeping for each sign its address, the labels' last texts
// and the first scenario time a label was filled; it also counts the requests the system sent to its IoT
// service address and those the service refused (HTTP 401: without the accepted token).
//
// Main thread (AfterFrame after each frame).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/SimObserver.h"

namespace platform::engine {
class Engine;
}

namespace vessa::app {

struct SimIotSign {
  std::string name, url;
  std::map<std::string, std::string> labels;  // label name -> text shown
  std::optional<double> filled;               // first scenario time a label showed a reading
};

class SimIot : public SimObserver {
 public:
  using Json = nlohmann::ordered_json;

  void AfterFrame(platform::engine::Engine& engine, double t);

  // SimObserver.
  std::string Key() const override { return "iot"; }
  void Frame(const SimMoment& now) override { AfterFrame(now.engine, now.t); }
  void Sent(const SimMoment& now, const SimExchange& exchange) override;
  void Answered(const SimMoment& now, const SimExchange& exchange) override;
  std::string Text() const override;

  const std::vector<SimIotSign>& signs() const { return signs_; }

  // {"signs": [{"name", "url", "filled", "labels": {...}}], "requests", "refused"}; null without signs.
  Json ToJson() const override;
  // One line a sign ("" without signs).
  void Print(std::ostream& out) const;

 private:
  std::vector<SimIotSign> signs_;
  std::vector<std::uint64_t> ids_;  // the requests to the IoT service
  int requests_ = 0;
  int refused_ = 0;
};

}  // namespace vessa::app
