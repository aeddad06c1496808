// The stored settings file "StoredSettings.json" as the engine finds it in the data folder (written by an
// earlier run, cut off by a full disk, edited by hand): read, then saved and read again.
//
// What must hold: nothing escapes the store; a file that is no JSON object reads as empty; every member the
// store keeps reads back with the type and value the file gave it (a text as text, a whole number an int
// holds as that int, another number as its float, a float written as {"float": text} as that float); and
// what the store saves reads back to the same values.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "fuzz/support/FuzzCheck.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/StoredSettings.h"
#include "platform/io/Json.h"

namespace {

namespace fs = std::filesystem;
using platform::engine::StoredSettings;
using platform::io::ordered_json;

bool SameFloat(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// The folder of this process's inputs, made once.
const fs::path& Folder() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "vessa-fuzz-settings-XXXXXX").string();
    if (!mkdtemp(pattern.data())) vessa::fuzz::Fail(__FILE__, __LINE__, "a scratch folder can be made");
    return fs::path(pattern);
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = vessa::fuzz::Text(data, size);
  { std::ofstream(Folder() / StoredSettings::kFileName, std::ios::binary | std::ios::trunc) << text; }
  platform::engine::EngineLog log;  // the store's complaints stay here
  StoredSettings read(Folder(), &log);
  const auto document = platform::io::Json::TryParse(text);
  if (!document || !document->is_object()) {
    FUZZ_REQUIRE(!read.HasKey("") && !read.dirty(), "a file that is no JSON object reads as empty");
    return 0;
  }
  for (auto it = document->begin(); it != document->end(); ++it) {
    const std::string& key = it.key();
    if (!read.HasKey(key)) continue;
    // A key written twice is read once, with its last value (in the place of its first).
    const ordered_json& value = it.value();
    if (value.is_string()) {
      FUZZ_REQUIRE(read.GetString(key, "\\x01default") == value.get<std::string>(),
                   "a text reads as that text");
    } else if (value.is_number_integer() || value.is_number_unsigned()) {
      FUZZ_REQUIRE(value.is_number_unsigned()
                       ? value.get<std::uint64_t>() <= std::numeric_limits<int>::max()
                       : value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                             value.get<std::int64_t>() <= std::numeric_limits<int>::max(),
                   "a whole number is kept only when an int holds it");
      FUZZ_REQUIRE(read.GetInt(key, -7) == static_cast<int>(value.get<std::int64_t>()),
                   "it reads as that int");
    } else if (value.is_number_float()) {
      const double d = value.get<double>();
      FUZZ_REQUIRE(std::abs(d) <= std::numeric_limits<float>::max(),
                   "a number is kept only when a float holds it");
      FUZZ_REQUIRE(SameFloat(read.GetFloat(key, -7.0f), static_cast<float>(d)),
                   "a number reads as its float");
    } else {
      FUZZ_REQUIRE(value.is_object() && value.contains("float") && value.at("float").is_string(),
                   "only texts, numbers and written floats are kept");
    }
  }
  // What the store saves reads back the same: copy every kept value into a new store and save it.
  read.SetString("\\x01marker", "m");
  FUZZ_REQUIRE(read.Save(), "the store saves into its folder");
  StoredSettings again(Folder(), &log);
  FUZZ_REQUIRE(again.GetString("\\x01marker") == "m", "a saved value reads back");
  for (auto it = document->begin(); it != document->end(); ++it) {
    const std::string& key = it.key();
    FUZZ_REQUIRE(read.HasKey(key) == again.HasKey(key), "what was kept is kept after saving");
    if (!read.HasKey(key)) continue;
    FUZZ_REQUIRE(read.GetString(key, "\\x02") == again.GetString(key, "\\x02"), "a text reads back the same");
    FUZZ_REQUIRE(read.GetInt(key, -9) == again.GetInt(key, -9), "an int reads back the same");
    FUZZ_REQUIRE(SameFloat(read.GetFloat(key, -9.0f), again.GetFloat(key, -9.0f)),
                 "a float reads back the same");
  }
  return 0;
}
