// Reading engine math values from JSON for component fields set by name (internal to the platform layers).
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/engine/Color.h"
#include "platform/engine/Vector3.h"

namespace platform::render {

// [x, y, z] or {"x", "y", "z"}; throws nlohmann's type_error (reported by the registry) for anything else.
inline platform::engine::Vector3 JsonVector3(const nlohmann::ordered_json& v) {
  if (v.is_array() && v.size() == 3) return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
  if (v.is_object()) return {v.at("x").get<float>(), v.at("y").get<float>(), v.at("z").get<float>()};
  throw nlohmann::ordered_json::type_error::create(302, "expected a 3-vector", &v);
}

// [r, g, b] or [r, g, b, a] or {"r", "g", "b", "a"?}; alpha 1 when missing.
inline platform::engine::Color JsonColor(const nlohmann::ordered_json& v) {
  if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(),
            v.size() == 4 ? v[3].get<float>() : 1.0f};
  }
  if (v.is_object()) {
    return {v.at("r").get<float>(), v.at("g").get<float>(), v.at("b").get<float>(), v.value("a", 1.0f)};
  }
  throw nlohmann::ordered_json::type_error::create(302, "expected a colour", &v);
}

}  // namespace platform::render
