// Numbers of the engine scenario read into the types of the fields that hold them. A JSON number beyond an
// integer field's range (1e30 for an int32, 2^63 for an int64), a fraction for an integer field, or a number
// beyond a float's range would make the conversion undefined or silently wrong: each is refused instead, as
// a runtime_error "engine: "<key>" must be a whole number from MIN to MAX" (or "a number a float holds").
// Values of other types go through the JSON library, whose type errors the scenario reader reports.
#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace standin::trevane {

class ScenarioNumbers {
 public:
  using json = nlohmann::json;

  template <class T>
  static T As(const json& value, const char* key) {
    if constexpr (IsVector<T>::value) {
      if (!value.is_array()) return value.get<T>();  // the library's type error
      T out;
      out.reserve(value.size());
      for (const json& element : value)
        out.push_back(As<typename T::value_type>(element, key));
      return out;
    } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
      return Whole<T>(value, key);
    } else if constexpr (std::is_same_v<T, float>) {
      if (!value.is_number()) return value.get<float>();
      const double d = value.get<double>();
      if (std::isfinite(d) && std::abs(d) > std::numeric_limits<float>::max())
        throw std::runtime_error(std::string("engine: \"") + key + "\" must be a number a float holds");
      return static_cast<float>(d);
    } else {
      return value.get<T>();
    }
  }

  // Reads object[key] into target when the object has the key.
  template <class T>
  static void ReadIf(const json& object, const char* key, T& target) {
    if (object.contains(key)) target = As<T>(object.at(key), key);
  }

  // object[key] when the object has the key, else fallback.
  template <class T>
  static T ValueOr(const json& object, const char* key, T fallback) {
    return object.contains(key) ? As<T>(object.at(key), key) : fallback;
  }

 private:
  template <class T>
  struct IsVector : std::false_type {};
  template <class T, class A>
  struct IsVector<std::vector<T, A>> : std::true_type {};

  template <class Int>
  static Int Whole(const json& value, const char* key) {
    using Limits = std::numeric_limits<Int>;
    const auto refuse = [key]() -> Int {
      throw std::runtime_error(std::string("engine: \"") + key + "\" must be a whole number from " +
                               std::to_string(Limits::min()) + " to " + std::to_string(Limits::max()));
    };
    if (value.is_number_unsigned()) {
      const auto u = value.get<std::uint64_t>();
      return std::in_range<Int>(u) ? static_cast<Int>(u) : refuse();
    }
    if (value.is_number_integer()) {
      const auto i = value.get<std::int64_t>();
      return std::in_range<Int>(i) ? static_cast<Int>(i) : refuse();
    }
    if (!value.is_number_float()) return value.get<Int>();  // the library's type error
    // The range as doubles: [min, -min) for a signed type (-min is a power of two, exact), [0, max + 1) for
    // an unsigned one (max + 1 is a power of two; max itself may round up to it).
    const double d = value.get<double>();
    const double lowest = static_cast<double>(Limits::min());
    const double above = std::is_signed_v<Int> ? -lowest : static_cast<double>(Limits::max()) + 1.0;
    if (!(std::floor(d) == d && d >= lowest && d < above)) return refuse();
    return static_cast<Int>(d);
  }
};

}  // namespace standin::trevane
