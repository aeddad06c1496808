// How much of the traffic the cloud stand-ins keep: every request is recorded, but only the most recent
// kWhole records keep their long texts (a localisation image is a megabyte of Base64) whole; in older ones a
// text longer than kLongText keeps its first kKeptPrefix bytes followed by a note of its length. So a long
// visit's memory stays flat while tests still see the recent requests as they came.
#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

namespace standins::cloud::kit {

class RecordBound {
 public:
  static constexpr std::size_t kWhole = 4;
  static constexpr std::size_t kLongText = 64 * 1024;
  static constexpr std::size_t kKeptPrefix = 4096;

  // Cuts `text` when it is long; true when it was cut.
  static bool Cut(std::string& text);
  // Cuts every long text inside `value` (object members and array elements too).
  static void Cut(nlohmann::ordered_json& value);
  // For a list of records that has just grown by one: the index of the record to cut now (the one that
  // left the most recent kWhole), or none (npos).
  static std::size_t Leaving(std::size_t size) { return size > kWhole ? size - kWhole - 1 : npos; }
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
};

}  // namespace standins::cloud::kit
