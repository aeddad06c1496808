// Small readers shared by the bundle's manifest and description parsers: fixed-size number arrays and
// required texts, throwing JsonError that names the owner ("material \"Wood\": ...").
#pragma once

#include <array>
#include <string>

#include "platform/io/Json.h"

namespace platform::io {

class BundleJson {
 public:
  template <std::size_t N>
  static std::array<float, N> Floats(const ordered_json& value, const std::string& owner) {
    if (!value.is_array() || value.size() != N) {
      throw JsonError(owner + ": expected " + std::to_string(N) + " numbers");
    }
    std::array<float, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
      if (!value[i].is_number()) throw JsonError(owner + ": expected numbers");
      out[i] = value[i].get<float>();
    }
    return out;
  }
  template <std::size_t N>
  static ordered_json Array(const std::array<float, N>& values) {
    ordered_json out = ordered_json::array();
    for (float v : values)
      out.push_back(v);
    return out;
  }
  static std::string Text(const ordered_json& object, const char* key, const std::string& owner) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) throw JsonError(owner + ": no text \"" + key + "\"");
    return it->get<std::string>();
  }
};

}  // namespace platform::io
