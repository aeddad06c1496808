// The sample visit (assets/sim/sample-visit.json) cut to a few seconds, without its taps and expectations,
// for tests of what the main job reports about a short run of it; and the temporary folder such a test plays
// in.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace vessa::test {

// The sample visit `seconds` long, with no taps and nothing expected.
inline nlohmann::ordered_json ShortSampleVisit(double seconds) {
  std::ifstream in(std::string(VESSA_SOURCE_DIR) + "/assets/sim/sample-visit.json");
  nlohmann::ordered_json scenario = nlohmann::ordered_json::parse(in);
  scenario["sim"]["duration"] = seconds;
  scenario["sim"].erase("taps");
  scenario.erase("expect");
  return scenario;
}

// A new folder in the system's temporary folder, named from `prefix` (the caller removes it).
inline std::filesystem::path NewTemporaryFolder(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  return ::mkdtemp(pattern.data());
}

}  // namespace vessa::test
