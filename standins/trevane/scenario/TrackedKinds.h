// Reads the augmented images, objects, faces, bodies and hands of a scenario's "trackables" section into
// the scenario, filling every array a kind leaves out with a plausible default (a face mesh, a standing
// body's 23-point skeleton with its mask, a hand's 21-point skeleton).
#pragma once

#include <vector>

#include "platform/io/JsonShape.h"

namespace standin::trevane {

class TrevaneScenario;

// The keys of "trackables" these kinds take ("images", "objects", "faces", "bodies", "hands").
std::vector<platform::io::JsonShape::Key> TrackedKindKeys();

// Reads a "trackables" section checked against TrackedKindKeys(). Throws std::runtime_error naming the key
// of arrays that do not fit together (a face's blend-shape weights not one per type).
void ParseTrackedKinds(const platform::io::ordered_json& trackables, TrevaneScenario& scenario);

}  // namespace standin::trevane
