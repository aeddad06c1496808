// One page of the cloud resource list, as the world manager reads it: the first two bytes give the start
// index the page was asked for and the mode; the rest is the page text. The descriptions inside the page are
// read as they would be.
//
// What must hold: the page's callback comes exactly once; a complete list answers the next index 0; every
// current world is a registered one, listed once; every resource recorded is an entry of the page, recorded
// under its name with the description of the first entry of that name; a page read through without an
// error records every one of its entries.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "foundation/VireLog.h"
#include "foundation/VireSwitch.h"
#include "fuzz/support/FuzzCheck.h"
#include "platform/engine/EngineLog.h"
#include "platform/io/Json.h"
#include "world/WorldControl.h"

namespace {

using platform::io::ordered_json;

// A scalar as the resource list reads it: a string's characters, a number's JSON text.
std::optional<std::string> Scalar(const ordered_json& entry, const char* key) {
  if (!entry.is_object() || !entry.contains(key)) return std::nullopt;
  const ordered_json& value = entry.at(key);
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number()) return value.dump();
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int startIndex = data[0] & 1 ? 0 : data[1];
  const bool cloud = (data[0] & 2) == 0;  // the resource list is read in cloud mode
  const std::string text = vessa::fuzz::Text(data + 2, size - 2);

  vessa::fuzz::FreshApp app(true);
  VireSwitch::switchData().cloudService = cloud ? 1 : 0;
  VireLog::m_UseLog = true;
  bool unreadable = false;
  const int subscription = platform::engine::EngineLog::Global().Subscribe(
      [&](const std::string& message, const std::string&, platform::engine::LogType) {
        if (message.find("DealCloudServiceResourceList parse json error") != std::string::npos)
          unreadable = true;
      });
  int calls = 0;
  bool complete = false;
  int next = -1;
  WorldControl::DealCloudServiceResourceList(startIndex, text, [&](bool c, int n) {
    ++calls;
    complete = c;
    next = n;
  });
  FUZZ_REQUIRE(calls == 1, "a page calls back exactly once");
  if (complete) FUZZ_REQUIRE(next == 0, "a complete list answers the next index 0");
  const auto& current = WorldControl::CurWorldInfoList();
  for (std::size_t i = 0; i < current.size(); ++i) {
    FUZZ_REQUIRE(current[i] != nullptr, "a current world is a world");
    FUZZ_REQUIRE(WorldControl::FindWorld(current[i]->name) == current[i] ||
                     std::any_of(WorldControl::worldInfoList.begin(), WorldControl::worldInfoList.end(),
                                 [&](const auto& entry) { return entry.second == current[i]; }),
                 "a current world is a registered one");
    FUZZ_REQUIRE(std::count(current.begin(), current.end(), current[i]) == 1,
                 "a current world is listed once");
  }

  platform::engine::EngineLog::Global().Unsubscribe(subscription);
  const auto page = platform::io::Json::TryParse(text);
  const ordered_json* entries =
      page && page->is_object() && page->contains("resourceList") && page->at("resourceList").is_array()
          ? &page->at("resourceList")
          : nullptr;
  // The description of the first entry of each name (a page may be long: one pass over it).
  std::unordered_map<std::string, std::optional<std::string>> firsts;
  if (entries)
    for (const ordered_json& e : *entries)
      if (const auto name = Scalar(e, "resourceName")) firsts.try_emplace(*name, Scalar(e, "json"));
  std::unordered_set<std::string> recordedNames;
  for (const auto& recorded : WorldControl::CloudServiceResourceJsonDic) {
    recordedNames.insert(recorded.first);
    const auto first = firsts.find(recorded.first);
    FUZZ_REQUIRE(first != firsts.end(), "a recorded resource is an entry of the page");
    FUZZ_REQUIRE(first->second == recorded.second,
                 "a resource is recorded with the description of the first entry of its name");
  }
  if (!unreadable && entries && Scalar(*page, "retCode") == "0") {
    for (const ordered_json& e : *entries)
      FUZZ_REQUIRE(recordedNames.count(Scalar(e, "resourceName").value_or("")) == 1,
                   "a page read through records every entry under its name");
  }
  return 0;
}
