// A scenario file, as vessa-sim and its stand-ins read it: the main job's reader (SimScenario), the host
// stand-in's (HostScenario) and the tracking-engine stand-in's (TrevaneScenario) each read the whole text.
// Scenario files are written by hand: every mistake in one must come back as a refusal, never as undefined
// behaviour (a number too big for its integer field) or as an exception of the JSON library.
//
// What must hold: each reader reads the text or refuses it with std::runtime_error; the main job's refusal
// names the file it read and holds no text of the library; what it reads keeps its bounds (a duration above
// 0 and at most the longest visit, pauses in order); the engine's frame rate is above 0.
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>

#include "app/SimScenario.h"
#include "fuzz/support/FuzzCheck.h"
#include "standins/host/HostScenario.h"
#include "standins/trevane/scenario/TrevaneScenario.h"

namespace {

// Runs `read`; answers the refusal's text, or "" when it read the text. Any other exception is a broken
// promise.
template <class Read>
std::string Refusal(const char* reader, Read read) {
  try {
    read();
    return "";
  } catch (const std::runtime_error& e) {
    return std::string(e.what()).empty() ? "(empty)" : e.what();
  } catch (const std::exception& e) {
    vessa::fuzz::Fail(
        __FILE__, __LINE__,
        std::string(reader) + " refuses a scenario with std::runtime_error only, not: " + e.what());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = vessa::fuzz::Text(data, size);
  const std::string sim = Refusal("SimScenario", [&] {
    const vessa::app::SimScenario s = vessa::app::SimScenario::FromText(text, "visit.json");
    FUZZ_REQUIRE(
        std::isfinite(s.duration) && s.duration > 0 && s.duration <= vessa::app::SimScenario::kMaxDuration,
        "a duration read is above 0 and at most the longest visit");
    for (std::size_t i = 1; i < s.pauses.size(); ++i)
      FUZZ_REQUIRE(s.pauses[i - 1].to <= s.pauses[i].from, "pauses are in order and do not overlap");
  });
  if (!sim.empty()) {
    FUZZ_REQUIRE(sim.rfind("visit.json: ", 0) == 0, "the main job's refusal names the file: " + sim);
    FUZZ_REQUIRE(sim.find("json.exception") == std::string::npos,
                 "the refusal holds no library text: " + sim);
  }
  Refusal("HostScenario", [&] { standins::host::HostScenario::FromText(text); });
  Refusal("TrevaneScenario", [&] {
    const auto s = standin::trevane::TrevaneScenario::Parse(text);
    FUZZ_REQUIRE(s && s->frameRate > 0, "the engine's frame rate is above 0");
  });
  return 0;
}
