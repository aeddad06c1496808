// One page of the cloud point-of-interest list, as the navigation manager reads it.
//
// What must hold: the reader answers "done" or asks for the next page through its callback, exactly once,
// never both; a page that is done never calls back; every entry read is keyed by its object id, is one of
// the page's (the first of its id: a later one of the same id is not read), with that entry's title, and
// has finite coordinates.
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "fuzz/support/FuzzCheck.h"
#include "navigation/NavigationManager.h"
#include "platform/io/Json.h"

using platform::io::Json;

namespace {

// The page's first entry of each object id (as its text reads): a later one of the same id is not read.
std::unordered_map<std::string, const platform::io::ordered_json*> FirstOfEachId(
    const platform::io::ordered_json& list) {
  std::unordered_map<std::string, const platform::io::ordered_json*> first;
  for (const auto& poi : list) {
    if (!poi.is_object() || !poi.contains("otherAttrs")) continue;
    const auto& attributes = poi["otherAttrs"];
    if (attributes.is_object() && attributes.contains("objectId"))
      first.try_emplace(Json::AsText(attributes["objectId"]), &poi);
  }
  return first;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = vessa::fuzz::Text(data, size);
  vessa::fuzz::FreshApp app(false);
  int calls = 0;
  const bool done = NavigationManager::LoadNavigationJsonNew(text, [&](int) { ++calls; });
  if (done)
    FUZZ_REQUIRE(calls == 0, "a page that ends the list asks for no next page");
  else
    FUZZ_REQUIRE(calls == 1, "a page that does not end the list asks for the next page exactly once");
  const auto& table = NavigationManager::m_NavigationDicNew;
  if (table.empty()) return 0;
  const auto page = Json::TryParse(text);
  FUZZ_REQUIRE(page && page->is_object() && page->contains("poiList") && (*page)["poiList"].is_array(),
               "entries are read only from a page with a list");
  const auto first = FirstOfEachId((*page)["poiList"]);
  for (const auto& [id, info] : table) {
    FUZZ_REQUIRE(id == info.objectID, "an entry is keyed by its object id");
    const auto found = first.find(id);
    FUZZ_REQUIRE(found != first.end(), "an entry read is one of the page's");
    const auto* poi = found->second;
    FUZZ_REQUIRE(poi->contains("title") && Json::AsText((*poi)["title"]) == info.title,
                 "an entry read has the title of the page's first entry of its id");
    FUZZ_REQUIRE(std::isfinite(info.utmX) && std::isfinite(info.utmY) && std::isfinite(info.utmZ),
                 "an entry read has finite coordinates");
  }
  return 0;
}
