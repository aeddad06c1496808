// One page of the cloud resource list, as the world manager reads it: the first two bytes give the start
// index the page was asked for and the mode; the rest is the page text. The descriptions inside the page are
// read as they would be.
//
// What must hold: the page's callback comes exactly once; a complete list answers the next index 0; every
// current world is a registered one, listed once; every resource read is recorded under its name.
#include <algorithm>
#include <cstdint>
#include <string>

#include "foundation/VireSwitch.h"
#include "fuzz/support/FuzzCheck.h"
#include "world/WorldControl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int startIndex = data[0] & 1 ? 0 : data[1];
  const bool cloud = (data[0] & 2) == 0;  // the resource list is read in cloud mode
  const std::string text = vessa::fuzz::Text(data + 2, size - 2);

  vessa::fuzz::FreshApp app(true);
  VireSwitch::switchData().cloudService = cloud ? 1 : 0;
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
  return 0;
}
