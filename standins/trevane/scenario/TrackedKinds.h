// Reads the augmented images, objects, faces, bodies and hands of a scenario's "trackables" section into
// the scenario, filling every array a kind leaves out with a plausible default (a face mesh, a standing
// body's 23-point skeleton with its mask, a hand's 21-point skeleton).
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace standin::trevane {

class TrevaneScenario;

// Throws std::runtime_error naming the bad key.
void ParseTrackedKinds(const nlohmann::json& trackables, TrevaneScenario& scenario);

}  // namespace standin::trevane
