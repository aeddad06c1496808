// The detect list of a world's digital description ("detectList": the recognition configuration and the
// region files, each an asset name and an address), as the world manager reads it into the recognition
// orchestrator's download table. The first byte chooses the mode (local or cloud); the rest is the
// description text.
//
// What must hold: the read ends normally or with an exception the callers catch (std::exception); every
// name in the table is the configuration's key or a plain file name (the orchestrator makes file names of
// them); every address is one the list gave that name, as it is in cloud mode and after the content base
// address in local mode; a list read whole (the read ended normally) leaves every usable name with the
// address of its last entry.
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/VireSwitch.h"
#include "fuzz/support/FuzzCheck.h"
#include "platform/io/Json.h"
#include "recognition/DetectManager.h"
#include "world/ResourceManager.h"
#include "world/WorldControl.h"

namespace {

constexpr const char* kContentBase = "http://127.0.0.1:9/content/";

// A name or address as the reader takes it: a text, or a number as its JSON text.
bool TextOf(const nlohmann::ordered_json& value, std::string& out) {
  if (value.is_string()) {
    out = value.get<std::string>();
    return true;
  }
  if (value.is_number()) {
    out = value.dump();
    return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool cloud = (data[0] & 1) != 0;
  const std::string text = vessa::fuzz::Text(data + 1, size - 1);

  vessa::fuzz::FreshApp app(true);
  VireSwitch::switchData().cloudService = cloud ? 1 : 0;
  auto config = std::make_shared<ResourceManager::GameConfig>();
  ResourceManager::ResourcesInfo base;
  base.url = kContentBase;
  config->ResourcesUrl.push_back(base);
  ResourceManager::m_GameConfig = config;

  WorldControl::WorldInfo world;
  bool whole = true;
  try {
    WorldControl::SetWorldInfo(world, 0, text, "fuzz-world");
  } catch (const std::exception&) {
    whole = false;  // the callers log it and keep what was read before
  }

  // What the list gives each name, read here on its own.
  std::map<std::string, std::set<std::string>> given;
  std::map<std::string, std::string> last;
  bool listWhole = false;
  try {
    const auto json = platform::io::Json::Parse(text);
    if (json.is_object() && json.contains("detectList") && json["detectList"].is_array()) {
      listWhole = true;
      for (const auto& entry : json["detectList"]) {
        std::string name, url;
        if (entry.is_object() && entry.contains("assetName") && entry.contains("bundleUrl") &&
            TextOf(entry["assetName"], name) && TextOf(entry["bundleUrl"], url)) {
          given[name].insert(url);
          last[name] = url;
        } else {
          listWhole = false;
        }
      }
    }
  } catch (const std::exception&) {
  }

  const std::string prefix = cloud ? "" : kContentBase;
  for (const auto& [name, url] : DetectManager::detectListDic) {
    FUZZ_REQUIRE(name == DetectManager::kConfigKey || DetectManager::IsPlainFileName(name),
                 "a name of the download table is the configuration's key or a plain file name");
    const auto it = given.find(name);
    FUZZ_REQUIRE(it != given.end(), "a name of the download table comes from the detect list");
    FUZZ_REQUIRE(
        url.compare(0, prefix.size(), prefix) == 0 && it->second.count(url.substr(prefix.size())),
        "an address of the download table is one the list gave its name, after the base in local mode");
    FUZZ_REQUIRE(DetectManager::GetDetectInfo(name) == url, "the table answers its address for the name");
  }
  if (whole && listWhole)
    for (const auto& [name, url] : last)
      if (name == DetectManager::kConfigKey || DetectManager::IsPlainFileName(name))
        FUZZ_REQUIRE(DetectManager::GetDetectInfo(name) == prefix + url,
                     "a list read whole leaves every usable name with its last address");
  return 0;
}
