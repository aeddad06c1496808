// One page of the cloud point-of-interest list, as the navigation manager reads it.
//
// What must hold: the reader answers "done" or asks for the next page through its callback, exactly once,
// never both; a page that is done never calls back; every entry read is keyed by its object id.
#include <cstdint>
#include <string>

#include "fuzz/support/FuzzCheck.h"
#include "navigation/NavigationManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = vessa::fuzz::Text(data, size);
  vessa::fuzz::FreshApp app(false);
  int calls = 0;
  const bool done = NavigationManager::LoadNavigationJsonNew(text, [&](int) { ++calls; });
  if (done)
    FUZZ_REQUIRE(calls == 0, "a page that ends the list asks for no next page");
  else
    FUZZ_REQUIRE(calls == 1, "a page that does not end the list asks for the next page exactly once");
  for (const auto& [id, info] : NavigationManager::m_NavigationDicNew)
    FUZZ_REQUIRE(id == info.objectID, "an entry is keyed by its object id");
  return 0;
}
