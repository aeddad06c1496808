// The key tables of the scenario sections that the main job's observers read: the taps ("sim.taps") and the
// recognition expectation ("expect.recognition"), with their types and ranges. They live apart from their
// readers so the scenario file's check (SimScenario::Keys) needs none of the observers, which drive the
// engine stand-in.
//
// Any thread (the tables are built once, on first use).
#pragma once

#include "platform/io/JsonShape.h"

namespace vessa::app {

class SimScenarioKeys {
 public:
  // The keys of "sim.taps".
  static const platform::io::JsonShape& Taps();
  // The keys of "expect.recognition".
  static const platform::io::JsonShape& Recognition();
};

}  // namespace vessa::app
