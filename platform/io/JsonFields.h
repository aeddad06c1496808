// Fills a record's fields by name from a JSON object: each key is exactly a field name; keys the record does
// not name are ignored; missing keys and null values leave the field at its default. Nested records and
// arrays of them fill by the same rule. A value whose JSON type does not fit the field throws JsonError with
// the field's path ("QuorServices[1].placelimit: expected a boolean, got string").
//
// A record describes its fields once, in a static function named DescribeJson:
//
//   struct ServiceInfo {
//     std::string name;
//     bool placelimit = false;
//     static const platform::io::JsonFields<ServiceInfo>& DescribeJson() {
//       static const auto fields = platform::io::JsonFields<ServiceInfo>()
//           .Field("name", &ServiceInfo::name)
//           .Field("placelimit", &ServiceInfo::placelimit);
//       return fields;
//     }
//   };
//   ServiceInfo info = platform::io::JsonFields<ServiceInfo>::Read(json);
//
// Field types: bool, integers (from JSON whole numbers the type can hold: 3 and 3.0 fill an int, 3.5 and
// 1e20 throw), float, double (from JSON numbers), std::string (from JSON strings),
// ordered_json (any value, kept as is), records with DescribeJson(), std::vector of any of these (from
// arrays).
#pragma once

#include <cmath>
#include <concepts>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/io/Json.h"

namespace platform::io {

template <class Record>
class JsonFields {
 public:
  template <class T>
  JsonFields&& Field(std::string name, T Record::*member) && {
    Add(std::move(name), member);
    return std::move(*this);
  }
  template <class T>
  JsonFields& Field(std::string name, T Record::*member) & {
    Add(std::move(name), member);
    return *this;
  }

  // Fills `record` from `object` (which must be a JSON object, else JsonError). `path` prefixes error texts.
  void Fill(const ordered_json& object, Record& record, const std::string& path = "") const {
    if (!object.is_object()) throw JsonError(Where(path) + "expected an object, got " + object.type_name());
    for (const auto& field : fields_) {
      auto it = object.find(field.name);
      if (it == object.end() || it->is_null()) continue;
      field.fill(*it, record, path.empty() ? field.name : path + "." + field.name);
    }
  }

  // A default-constructed record filled from `object` through the record's own DescribeJson().
  static Record Read(const ordered_json& object) {
    Record record{};
    Record::DescribeJson().Fill(object, record);
    return record;
  }
  // Parses `text` first (JsonError on invalid JSON). The std::string and const char* forms keep a call with
  // a text literal or a string from meaning the JSON string value.
  static Record Read(std::string_view text) { return Read(Json::Parse(text)); }
  static Record Read(const std::string& text) { return Read(std::string_view(text)); }
  static Record Read(const char* text) { return Read(std::string_view(text)); }

  // Reads one value into `out` by the rules above (used for fields and array elements).
  template <class T>
  static void ReadValue(const ordered_json& value, T& out, const std::string& path) {
    if constexpr (std::is_same_v<T, ordered_json>) {
      out = value;
    } else if constexpr (std::is_same_v<T, bool>) {
      Expect(value.is_boolean(), "a boolean", value, path);
      out = value.template get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
      // Outside data: a fraction or a value the field cannot hold is refused, not cut or wrapped.
      Expect(value.is_number(), "a number", value, path);
      if (value.is_number_float()) {
        const double d = value.template get<double>();
        if (!(d >= -9.2e18 && d <= 9.2e18) || d != std::trunc(d))
          throw JsonError(Where(path) + "expected a whole number, got " + value.dump());
        if (!InRange<T>(static_cast<long long>(d)))
          throw JsonError(Where(path) + "out of range: " + value.dump());
        out = static_cast<T>(static_cast<long long>(d));
      } else if (value.is_number_unsigned()) {
        const auto u = value.template get<unsigned long long>();
        if (u > static_cast<unsigned long long>(std::numeric_limits<T>::max()))
          throw JsonError(Where(path) + "out of range: " + value.dump());
        out = static_cast<T>(u);
      } else {
        const auto i = value.template get<long long>();
        if (!InRange<T>(i)) throw JsonError(Where(path) + "out of range: " + value.dump());
        out = static_cast<T>(i);
      }
    } else if constexpr (std::is_arithmetic_v<T>) {
      Expect(value.is_number(), "a number", value, path);
      out = value.template get<T>();
    } else if constexpr (std::is_same_v<T, std::string>) {
      Expect(value.is_string(), "a string", value, path);
      out = value.template get<std::string>();
    } else if constexpr (IsVector<T>::value) {
      Expect(value.is_array(), "an array", value, path);
      T items;
      items.reserve(value.size());
      for (std::size_t i = 0; i < value.size(); ++i) {
        typename T::value_type item{};
        if (!value[i].is_null()) ReadValue(value[i], item, path + "[" + std::to_string(i) + "]");
        items.push_back(std::move(item));
      }
      out = std::move(items);
    } else {
      static_assert(
          requires { T::DescribeJson(); }, "field type needs a static DescribeJson() description");
      T::DescribeJson().Fill(value, out, path);
    }
  }

 private:
  template <class T>
  struct IsVector : std::false_type {};
  template <class T, class A>
  struct IsVector<std::vector<T, A>> : std::true_type {};

  struct Entry {
    std::string name;
    std::function<void(const ordered_json&, Record&, const std::string&)> fill;
  };

  template <class T>
  void Add(std::string name, T Record::*member) {
    fields_.push_back(
        Entry{std::move(name), [member](const ordered_json& value, Record& record, const std::string& path) {
                ReadValue(value, record.*member, path);
              }});
  }

  template <class T>
  static bool InRange(long long v) {
    if constexpr (std::is_signed_v<T>) {
      return v >= static_cast<long long>(std::numeric_limits<T>::min()) &&
             v <= static_cast<long long>(std::numeric_limits<T>::max());
    } else {
      return v >= 0 && static_cast<unsigned long long>(v) <= std::numeric_limits<T>::max();
    }
  }

  static std::string Where(const std::string& path) { return path.empty() ? "" : path + ": "; }

  static void Expect(bool ok, const char* what, const ordered_json& value, const std::string& path) {
    if (!ok) throw JsonError(Where(path) + "expected " + what + ", got " + value.type_name());
  }

  std::vector<Entry> fields_;
};

}  // namespace platform::io
